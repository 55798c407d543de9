/*
 * Builds the explanatory panels for battery health, cycle count and temperature, each an
 * introduction, a table of bands and closing notes. A threshold list supplies the rows, and a band
 * index computed from the live fields picks the row to highlight; the two meet only by position,
 * so the order of a list has to match the index its rule function returns. The fields are read
 * while the panel is being built and not kept, so new values need a new panel. Row colours stay
 * dynamic until painting, which lets an open panel follow a change of colour scheme.
 */
#include "ui/insights/InsightExplainers.h"

#include "foundation/Localized.h"
#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/InteractiveTrendChart.h"
#include "ui/insights/model/InsightCardRules.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace insights {

namespace {

// Shared by the second row of the health and the cycle tables. It is built from a hex value as a
// fixed colour, so that it fits the same ThresholdRow field as the system colours.
DynamicColor lime()
{
    return DynamicColor::fixed(colorFromHex(u"A3E635"));
}

// The row's 8-point dot in its colour.
class BandDot final : public QWidget {
public:
    BandDot(DynamicColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw an outline around the dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_.resolve(colorSchemeOf(this)));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DynamicColor color_;
};

// The tier's name in its band colour, which is not always a system colour (the lime row), resolved at every paint.
class BandLabel final : public QWidget {
public:
    // A plain QWidget that paints its own text has no size hint from it, so the height is fixed
    // here from the font and the width by thresholdRow(). The name is neither wrapped nor
    // shortened, so the column width has to fit the longest one.
    BandLabel(QString text, DynamicColor color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), color_(color)
    {
        setObjectName(QStringLiteral("thresholdLabel"));
        setFixedHeight(QFontMetrics(labelFont()).height());
    }
    QString text() const { return text_; }

protected:
    // Used for measuring in the constructor and for painting, so the fixed height fits the drawn
    // text. Being static, it needs nothing from the object.
    static QFont labelFont() { return systemFont(11, FontWeight::semibold); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(labelFont());
        painter.setPen(color_.resolve(colorSchemeOf(this)));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    DynamicColor color_;
};

// The table's ground: secondary at 6 % in a 10-point rounded rectangle, padded 12, rows 2 points apart.
class ThresholdTable final : public Card {
public:
    explicit ThresholdTable(QWidget* parent) : Card(style(), parent)
    {
        setObjectName(QStringLiteral("thresholdTable"));
        contentLayout()->setSpacing(2);
    }

private:
    // Static because the constructor calls it for the base class's argument, before the table
    // itself is constructed.
    static Style style()
    {
        Style style;
        style.material.reset();
        style.cornerRadius = 10;
        style.fill = dynamicColor(SystemColor::secondaryLabel).opacity(0.06);
        // A clear stroke of width 0 leaves the table without an outline, unlike the explainer
        // panel around it.
        style.stroke = dynamicColor(SystemColor::clear);
        style.strokeWidth = 0;
        style.padding = QMargins(12, 12, 12, 12);
        return style;
    }
};

QLabel* wrappingText(const QString& text, const QFont& font, SystemColor color, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel otherwise guesses the format from the text, and a string that looks like markup would
    // be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    setTextSystemColor(label, color, opacity);
    return label;
}

// One band row; `labelWidth` 0 leaves the label column out (the cycle table).
QWidget* thresholdRow(int index, const ThresholdRow& row, int rangeWidth, int labelWidth, int bandIndex,
                      QWidget* parent)
{
    // Created without a parent because it is handed to the ActiveBandHighlight made at the end,
    // and that highlight is the widget the caller places.
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new BandDot(row.color, content), 0, Qt::AlignVCenter);
    auto* range = systemColorLabel(row.range, systemFont(11, FontWeight::semibold, FontDesign::rounded),
                                   SystemColor::label, content);
    // Each row has its own layout, so the columns line up only because every row of a table gets
    // the same fixed widths. In the health table the detail starts at 8 + 10 + 64 + 10 + 68 + 10 =
    // 170 points; in the cycle table, without a label, at 8 + 10 + 90 + 10 = 118.
    range->setFixedWidth(rangeWidth);
    line->addWidget(range, 0, Qt::AlignVCenter);
    if (labelWidth > 0) {
        auto* label = new BandLabel(row.label, row.color, content);
        label->setFixedWidth(labelWidth);
        line->addWidget(label, 0, Qt::AlignVCenter);
    }
    auto* detail = wrappingText(row.detail, systemFont(11), SystemColor::secondaryLabel, 1.0, content);
    // The only item with a stretch, so the detail takes the width left over and wraps inside it.
    line->addWidget(detail, 1, Qt::AlignVCenter);

    // Rows count from 0, so a band index of 2 lights the third row, and an index that matches no
    // row, such as -1, lights none. The same number goes into the object name.
    auto* highlight = new ActiveBandHighlight(content, index == bandIndex, row.color, parent);
    highlight->setObjectName(QStringLiteral("thresholdRow%1").arg(index));
    return highlight;
}

// Keeps the order of `rows`, since the position in the vector is also the index compared with
// `bandIndex`. Reordering, adding or removing a threshold therefore has to go together with the
// function that computes the band.
QWidget* table(const std::vector<ThresholdRow>& rows, int rangeWidth, int labelWidth, int bandIndex, QWidget* parent)
{
    auto* frame = new ThresholdTable(parent);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        frame->contentLayout()->addWidget(
            thresholdRow(i, rows[static_cast<std::size_t>(i)], rangeWidth, labelWidth, bandIndex, frame));
    return frame;
}

QLabel* intro(const QString& text, QWidget* parent)
{
    return wrappingText(text, systemFont(12), SystemColor::secondaryLabel, 1.0, parent);
}

QLabel* note(const QString& text, QWidget* parent)
{
    return wrappingText(text, systemFont(11), SystemColor::secondaryLabel, 0.9, parent);
}

InsightExplainerPanel* panel(SystemColor tint, QWidget* parent)
{
    return new InsightExplainerPanel(tint, parent);
}

} // namespace

// Runs from the best band to the worst, so by the printed ranges 85% belongs to row 1 and 55% to
// row 4. The ranges are display text and decide nothing: the highlighted row comes from
// healthBandIndex(), so moving a limit means changing both places. The fields of a row are range,
// label, detail and colour, in that order.
std::vector<ThresholdRow> healthThresholds()
{
    const char* label = "Health threshold label";
    const char* detail = "Health threshold detail";
    return {
        {QStringLiteral("90\u2013100%"), localized(QStringLiteral("Excellent"), label),
         localized(QStringLiteral("No noticeable impact"), detail), dynamicColor(SystemColor::green)},
        {QStringLiteral("80\u201389%"), localized(QStringLiteral("Good"), label),
         localized(QStringLiteral("Slight reduction in battery life"), detail), lime()},
        {QStringLiteral("70\u201379%"), localized(QStringLiteral("Fair"), label),
         localized(QStringLiteral("Noticeably shorter battery life"), detail), dynamicColor(SystemColor::yellow)},
        {QStringLiteral("60\u201369%"), localized(QStringLiteral("Poor"), label),
         localized(QStringLiteral("Significantly reduced battery life"), detail), dynamicColor(SystemColor::orange)},
        {QStringLiteral("< 60%"), localized(QStringLiteral("Very Poor"), label),
         localized(QStringLiteral("May cause unexpected shutdowns"), detail), dynamicColor(SystemColor::red)},
    };
}

// The empty second field is the label; it goes with the label width of 0 that cyclesExplainer()
// passes, which leaves that column out. Neighbouring ranges print the same limit, as 300 in the
// first two rows, and cycleBandIndex() settles which row such a count lights.
std::vector<ThresholdRow> cycleThresholds()
{
    const char* detail = "Cycle threshold detail";
    return {
        {QStringLiteral("0\u2013300"),
         {},
         localized(QStringLiteral("Practically new, plenty of life left"), detail),
         dynamicColor(SystemColor::green)},
        {QStringLiteral("300\u2013800"),
         {},
         localized(QStringLiteral("Healthy mid-life for daily use"), detail),
         lime()},
        {QStringLiteral("800\u20131000"),
         {},
         localized(QStringLiteral("Approaching the rated limit"), detail),
         dynamicColor(SystemColor::orange)},
        {QStringLiteral("1000+"),
         {},
         localized(QStringLiteral("Past rated life, watch for shorter runtimes"), detail),
         dynamicColor(SystemColor::red)},
    };
}

// Runs from cool to hot. Unlike in the other two lists the ranges go through localized() too,
// because they carry a unit. The printed limits 38 and 43 each appear in two rows, and
// temperatureBandIndex() decides between them.
std::vector<ThresholdRow> temperatureThresholds()
{
    const char* range = "Temperature threshold range";
    const char* label = "Temperature threshold label";
    const char* detail = "Temperature threshold detail";
    return {
        {localized(QStringLiteral("< 30°C"), range), localized(QStringLiteral("Cool"), label),
         localized(QStringLiteral("Ideal, minimal wear"), detail), dynamicColor(SystemColor::blue)},
        {localized(QStringLiteral("30–38°C"), range), localized(QStringLiteral("Normal"), label),
         localized(QStringLiteral("Healthy everyday range"), detail), dynamicColor(SystemColor::green)},
        {localized(QStringLiteral("38–43°C"), range), localized(QStringLiteral("Warm"), label),
         localized(QStringLiteral("Fine under load or charging"), detail), dynamicColor(SystemColor::orange)},
        {localized(QStringLiteral("> 43°C"), range), localized(QStringLiteral("Hot"), label),
         localized(QStringLiteral("Avoid sustained heat, it ages the battery"), detail),
         dynamicColor(SystemColor::red)},
    };
}

// The caller picks the tint, while the other two explainers fix theirs. The pieces are children of
// `frame` and are deleted with it; the order of the addWidget() calls is the order from top to
// bottom. The returned panel is of the kind InsightExplainerSlot::open() takes.
QWidget* healthExplainer(const InsightBatteryFields& live, SystemColor tint, QWidget* parent)
{
    auto* frame = panel(tint, parent);
    QVBoxLayout* body = frame->contentLayout();
    body->addWidget(
        intro(localized(QStringLiteral("Think of this like your Mac's fitness level. When new, your battery holds 100% "
                                       "of its designed charge. Daily use slowly wears it down so it holds a little "
                                       "less over time. That percentage is its health."),
                        "Health explainer intro"),
              frame));
    // Range column 64 points, label column 68; longer translated labels need a wider second value.
    body->addWidget(table(healthThresholds(), 64, 68, insights::healthBandIndex(live), frame));
    body->addWidget(
        note(localized(QStringLiteral("Most experts suggest servicing the battery once health drops below 80%, or "
                                      "sooner if you hit unexpected shutdowns."),
                       "Health explainer note"),
             frame));
    // Calls wrappingText() directly because the subheading needs a semibold face in the label
    // colour, which neither intro() nor note() offers.
    body->addWidget(
        wrappingText(localized(QStringLiteral("Why this differs from macOS"), "Health explainer subheading"),
                     systemFont(11, FontWeight::semibold), SystemColor::label, 0.85, frame));
    body->addWidget(
        note(localized(
                 QStringLiteral(
                     "Ambrel and System Settings can show slightly different numbers, and both are correct, just "
                     "measured differently. macOS shows a smoothed figure that Apple filters over time, while Ambrel "
                     "reads your battery's raw maximum capacity directly and compares it to the original design "
                     "capacity. That raw value reads a little lower and more conservatively, so Ambrel often sits a "
                     "few points under the System Settings number. Neither is more “true” than the other. What matters "
                     "is the trend over time, and both track downward together as the battery ages."),
                 "Health explainer macOS-difference body"),
             frame));
    return frame;
}

QWidget* cyclesExplainer(const InsightBatteryFields& live, QWidget* parent)
{
    auto* frame = panel(SystemColor::blue, parent);
    QVBoxLayout* body = frame->contentLayout();
    body->addWidget(intro(
        localized(QStringLiteral("A charge cycle is one full battery's worth of use, not one plug-in. Draining 50% "
                                 "today and 50% tomorrow counts as a single cycle. So cycles tick up based on how "
                                 "much energy you actually use, which is why the line climbs steadily rather than "
                                 "jumping each time you charge."),
                  "Cycles explainer intro"),
        frame));
    // The range column is 90 points wide, and the 0 drops the label column, as the cycle rows have
    // no label to show.
    body->addWidget(table(cycleThresholds(), 90, 0, insights::cycleBandIndex(live), frame));
    body->addWidget(note(
        localized(QStringLiteral("Modern Apple silicon Macs are rated for 1000 cycles before the battery is "
                                 "expected to drop to 80% health. Hitting that count doesn't mean the battery stops "
                                 "working. It just means it's reached the end of its rated life and you may notice "
                                 "shorter runtimes."),
                  "Cycles explainer note"),
        frame));
    return frame;
}

QWidget* temperatureExplainer(const InsightBatteryFields& live, QWidget* parent)
{
    auto* frame = panel(SystemColor::green, parent);
    QVBoxLayout* body = frame->contentLayout();
    body->addWidget(intro(
        localized(QStringLiteral("Battery temperature is one of the biggest factors in long-term health. Heat is "
                                 "what actually wears a lithium battery down, so cooler is better. It's perfectly "
                                 "normal to warm up under heavy load, while gaming, or during fast charging. What "
                                 "matters is that it isn't running hot for long stretches."),
                  "Temperature explainer intro"),
        frame));
    // Here the range column is wider than in the health table, 78 against 64, and the label column
    // narrower, 58 against 68, so the detail starts at 174 points instead of 170.
    body->addWidget(table(temperatureThresholds(), 78, 58, insights::temperatureBandIndex(live), frame));
    body->addWidget(
        note(localized(QStringLiteral("Occasional warm spikes are nothing to worry about. If you regularly sit in the "
                                      "hot range, try improving airflow, avoiding direct sun, and not charging under "
                                      "heavy load. Your battery will age more slowly for it."),
                       "Temperature explainer note"),
             frame));
    return frame;
}

} // namespace insights
