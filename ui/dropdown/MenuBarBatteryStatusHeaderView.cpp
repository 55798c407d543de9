/*
 * Builds the battery card and refreshes it as a whole. The constructor arranges the parts once;
 * after that render takes one snapshot of the battery and charging services and hands each part
 * its text, colours and visibility. It runs at construction, when the card is shown, on a change
 * of either service while shown, and on a palette change. The parts measure and paint themselves,
 * and several ignore values equal to those they hold, which keeps frequent renders cheap. Data
 * flows one way, from the services through inputs_ to the parts; the draining link answers a click
 * by posting a notification.
 */
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/ChargeLimitInlineFooter.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace charging;
using namespace foundation;
using namespace battery;
namespace dropdown {

using namespace batteryheader;
using namespace kit;

namespace {

// Scales tried between 1 and the minimum, as the system's text shrinks in small steps.
constexpr double kScaleStep = 0.01;

// Room the level bar's ticks, marker and glow need above its 8-point area; taken from the top row's bottom inset so
// the bar sits where the card's insets put it.
constexpr int kBarOverhangAbove = 6;

// The label colour at a chosen opacity, shared by the header's texts and the thin rule.
QColor primary(ColorScheme scheme, double opacity = 1)
{
    return withOpacity(systemColor(SystemColor::label, scheme), opacity);
}

// Rounds up but forgives tiny floating-point excess: 17.0000001 gives 17 rather than 18, while
// 17.2 still gives 18.
int ceilToInt(double value)
{
    return static_cast<int>(std::ceil(value - 1e-6));
}

} // namespace

// --- ShrinkingLabel

ShrinkingLabel::ShrinkingLabel(const QFont& font, int maxLines, double minimumScale, QWidget* parent)
    : QWidget(parent), font_(font), maxLines_(std::max(1, maxLines)), minimumScale_(std::clamp(minimumScale, 0.1, 1.0))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The text decides the size hint, so a change must reach the layout too; a new colour needs only a
// repaint. Equal values return early because render sets both each time it runs.
void ShrinkingLabel::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void ShrinkingLabel::setColor(const QColor& color)
{
    if (color == color_) return;
    color_ = color;
    update();
}

// Scales the original font each time, so repeated calls do not compound. That font needs a size in
// points, as Qt reports -1 for one set in pixels.
QFont ShrinkingLabel::scaledFont(double scale) const
{
    QFont font = font_;
    font.setPointSizeF(font_.pointSizeF() * scale);
    return font;
}

// Breaks the text at the given width and returns at most maxLines_ strings, the last one elided if
// needed. `fits`, which may be null, tells whether the whole text went in without cutting;
// fittingScale looks only at that, while painting uses the strings.
QStringList ShrinkingLabel::layoutLines(const QFont& font, double width, bool* fits) const
{
    QTextLayout layout(text_, font, const_cast<ShrinkingLabel*>(this));
    QTextOption option;
    option.setWrapMode(maxLines_ > 1 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    bool fitting = true;
    QList<QTextLine> lines;
    layout.beginLayout();
    // Goes on past maxLines_ until the text is used up, since the total number of lines is what
    // reveals an overflow below.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Word wrap cannot break a single long word, so a line may be wider than the space even
        // when the line count is right. The 0.01 absorbs rounding.
        if (line.naturalTextWidth() > width + 0.01) fitting = false;
        lines.append(line);
    }
    layout.endLayout();
    if (lines.size() > maxLines_) fitting = false;
    if (fits) *fits = fitting;

    QStringList out;
    const QFontMetricsF metrics(font, const_cast<ShrinkingLabel*>(this));
    for (int i = 0; i < std::min<int>(maxLines_, static_cast<int>(lines.size())); ++i) {
        const QTextLine& line = lines[i];
        // The last line shown takes the rest of the text, elided.
        const bool last = i == maxLines_ - 1;
        // With two lines allowed and three needed, the second string runs from the second line's
        // start to the end of the text, so the ellipsis stands for everything left out.
        const QString part = last ? text_.mid(line.textStart()) : text_.mid(line.textStart(), line.textLength());
        // Trimming removes the space left at a wrap. The same 0.01 as above keeps text that was
        // judged to fit from being elided.
        out << metrics.elidedText(part.trimmed(), Qt::ElideRight, width + 0.01);
    }
    return out;
}

// Tries full size first and goes down in steps of 0.01, so the largest step that fits wins; a
// minimum of 0.65 means up to 36 layouts. If none fits, the minimum is returned and layoutLines
// elides.
double ShrinkingLabel::fittingScale(double width) const
{
    // The 1e-9 makes sure the minimum itself is tried, although repeated subtraction may land
    // slightly below it.
    for (double scale = 1; scale > minimumScale_ - 1e-9; scale -= kScaleStep) {
        bool fits = false;
        layoutLines(scaledFont(scale), width, &fits);
        if (fits) return scale;
    }
    return minimumScale_;
}

// The width is that of the whole text on one line at full size, but the height is for the width
// the label has now, because wrapping and shrinking depend on it. With no width yet, one full-size
// line is assumed.
QSize ShrinkingLabel::sizeHint() const
{
    const QFontMetricsF metrics(font_, this);
    const int height = width() > 0 ? heightAt(width()) : ceilToInt(metrics.height());
    return {ceilToInt(metrics.horizontalAdvance(text_)), height};
}

// A one-line label asks for its whole text at the smallest scale. One that can wrap needs no more
// than 40 points: a shrunk text of 65 gives 40, one of 30 stays 30.
QSize ShrinkingLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(scaledFont(minimumScale_), this);
    const double shrunk = metrics.horizontalAdvance(text_);
    return {ceilToInt(maxLines_ > 1 ? std::min(shrunk, 40.0) : shrunk), sizeHint().height()};
}

// Measures with the shrunken font, so a label scaled down may be lower than its full-size line. At
// least one line is counted, which keeps the height above zero.
int ShrinkingLabel::heightAt(int width) const
{
    const QFont font = scaledFont(fittingScale(width));
    const auto lines = std::max<qsizetype>(1, layoutLines(font, width).size());
    return ceilToInt(static_cast<double>(lines) * QFontMetricsF(font, this).height());
}

// For a label that wraps, a new width may mean a new line count, so the layout is asked again.
// Comparing with the present height ends the exchange once the two agree.
void ShrinkingLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (maxLines_ > 1 && heightAt(width()) != height()) updateGeometry();
}

void ShrinkingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = fittingScale(width());
    const QFont font = scaledFont(scale);
    const QFontMetricsF metrics(font, this);
    // Repeats the layout at the scale just found, so the strings drawn are broken for this font
    // and width.
    const QStringList lines = layoutLines(font, width());
    painter.setFont(font);
    painter.setPen(color_);
    const double total = static_cast<double>(lines.size()) * metrics.height();
    // Centres the lines as a block; if they are taller than the widget, they start at the top so
    // the first line stays visible.
    double y = std::max(0.0, (height() - total) / 2);
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

// --- the header's parts

namespace batteryheader {

// The big number: the percent at 36 bold rounded and "%" at 20 medium rounded, 70 % opacity, 6 apart on one
// baseline with the "%" lifted 2 points.
class PercentageLine final : public QWidget {
public:
    static constexpr double kSpacing = 6;

    explicit PercentageLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("percentage"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The widget's size policy is fixed, so going from "9" to "10" has to be announced to the
    // layout or the wider number would be cut.
    void set(const QString& number, const QString& sign, const QColor& color)
    {
        if (number == number_ && sign == sign_ && color == color_) return;
        number_ = number;
        sign_ = sign;
        color_ = color;
        updateGeometry();
        update();
    }
    const QString& number() const { return number_; }
    QSize sizeHint() const override
    {
        const QFontMetricsF big(numberFont(), this);
        const QFontMetricsF small(signFont(), this);
        return {ceilToInt(big.horizontalAdvance(number_) + kSpacing + small.horizontalAdvance(sign_)),
                ceilToInt(big.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF big(numberFont(), this);
        // Both texts hang from the big font's baseline, not from their own tops. The sign is then
        // raised by 2 and starts 6 points after the number's advance, matching sizeHint.
        const double baseline = big.ascent();
        painter.setFont(numberFont());
        painter.setPen(color_);
        painter.drawText(QPointF(0, baseline), number_);
        painter.setFont(signFont());
        painter.setPen(withOpacity(color_, 0.7));
        painter.drawText(QPointF(big.horizontalAdvance(number_) + kSpacing, baseline - 2), sign_);
    }

private:
    static QFont numberFont() { return systemFont(36, FontWeight::bold, FontDesign::rounded); }
    static QFont signFont() { return systemFont(20, FontWeight::medium, FontDesign::rounded); }

    QString number_;
    QString sign_;
    QColor color_;
};

// "Draining": an orange link without chrome, underlined while the pointer is over it.
class DrainingLink final : public QAbstractButton {
public:
    // Hovering changes nothing but the underline, so the tracker's signal leads straight to a
    // repaint.
    explicit DrainingLink(QWidget* parent) : QAbstractButton(parent), hover_(new HoverTracker(this))
    {
        setObjectName(QStringLiteral("drainingLink"));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(hover_, &HoverTracker::hoveredChanged, this, [this] { update(); });
    }
    bool isUnderlined() const { return hover_->isHovered(); }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font13(), this);
        return {ceilToInt(metrics.horizontalAdvance(text())), ceilToInt(metrics.height())};
    }
    // Matches the smallest scale paintEvent applies, so at this width the text is shrunk about as
    // far as it goes.
    QSize minimumSizeHint() const override
    {
        const QSize full = sizeHint();
        return {ceilToInt(full.width() * 0.65), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor orange = systemColor(SystemColor::orange, scheme);
        QFont font = font13();
        const double natural = QFontMetricsF(font, this).horizontalAdvance(text());
        // Finds the scale in one step from the ratio of widths: text 100 wide in 80 points is
        // drawn at 0.8. In 50 points the ratio is held at 0.65 and the text is elided below.
        if (natural > width()) font.setPointSizeF(font.pointSizeF() * std::max(0.65, width() / natural));
        const QFontMetricsF metrics(font, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(orange);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, width() + 0.01);
        const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPointF(0, baseline), shown);
        if (isUnderlined()) {
            const double y = baseline + metrics.underlinePos();
            // As long as the text actually shown, ellipsis included, and at least 1 point thick so
            // a thin font metric does not make it vanish.
            painter.fillRect(QRectF(0, y, metrics.horizontalAdvance(shown), std::max(1.0, metrics.lineWidth())),
                             withOpacity(orange, 0.6));
        }
    }

private:
    static QFont font13() { return systemFont(13, FontWeight::medium); }
    HoverTracker* hover_;
};

// The 1 × 12 rule between "Plugged In" and "Draining".
class VerticalRule final : public QWidget {
public:
    explicit VerticalRule(QWidget* parent) : QWidget(parent) { setFixedSize(1, 12); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), primary(colorSchemeOf(this), 0.25)); }
};

// The "Low Power" capsule under the time block.
class LowPowerBadge final : public QWidget {
public:
    static constexpr double kHorizontal = 8;
    static constexpr double kVertical = 3;
    static constexpr double kSpacing = 4;

    explicit LowPowerBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("lowPowerBadge"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Mirrors the positions in paintEvent: with a leaf 10 wide and text 50 wide the badge is 16 +
    // 10 + 4 + 50 = 80 wide. The higher of leaf and text sets the height.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont(), this);
        const QSizeF leaf = SymbolProvider::shared().naturalSize("leaf.fill"_sym, {10, FontWeight::regular, {}});
        return {ceilToInt(2 * kHorizontal + leaf.width() + kSpacing + metrics.horizontalAdvance(lowPower())),
                ceilToInt(2 * kVertical + std::max(leaf.height(), metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const bool light = scheme == ColorScheme::light;
        const QColor yellow = systemColor(SystemColor::yellow, scheme);
        // The light appearance uses separate fixed colours for the content and the fill; otherwise
        // both come from the system yellow.
        const QColor tint = light ? colorFromHex(u"C28E00") : yellow;
        const QColor fill = light ? withOpacity(colorFromHex(u"FFCC00"), 0.22) : withOpacity(yellow, 0.15);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect()), fill);
        const SymbolStyle leafStyle{10, FontWeight::regular, tint};
        // Measured with the same point size and weight as in sizeHint, so the text starts where
        // the size calculation put it.
        const QSizeF leaf = SymbolProvider::shared().naturalSize("leaf.fill"_sym, leafStyle);
        SymbolProvider::shared().paint(painter,
                                       QRectF(kHorizontal, (height() - leaf.height()) / 2, leaf.width(), leaf.height()),
                                       "leaf.fill"_sym, leafStyle);
        painter.setFont(textFont());
        painter.setPen(tint);
        // The rectangle reaches past the badge's right edge; with left alignment only its left
        // edge places the text.
        painter.drawText(QRectF(kHorizontal + leaf.width() + kSpacing, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lowPower());
    }

private:
    static QFont textFont() { return systemFont(10, FontWeight::medium); }
};

// The level bar section: its insets, the track, the animated fill, the quarter ticks and the limit marker.
class LevelBar final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal displayedPercent READ displayedPercent WRITE setDisplayedPercent)

public:
    static constexpr int kInset = 20;

    explicit LevelBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("levelBar"));
        // The bar's 8-point area plus the room above it and the inset below: 6 + 8 + 20 = 34.
        setFixedHeight(kBarOverhangAbove + static_cast<int>(LevelBarGeometry::kBarHeight) + kInset);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void set(std::int64_t percent, std::pair<QColor, QColor> colors, std::optional<std::int64_t> limit)
    {
        // The header renders on every publish of its two services; an equal one paints nothing.
        if (percent_ == percent && colors_ == colors && limit_ == limit) return;
        // Colours and limit take effect at once; only the percentage is animated.
        colors_ = std::move(colors);
        limit_ = limit;
        // An empty percent_ means no value has been shown yet, so the first one is placed directly
        // instead of growing from zero. If 80 comes first and 79 next, the bar opens at 80 and
        // then moves to 79.
        if (!percent_) {
            displayed_ = static_cast<qreal>(percent);
        } else if (*percent_ != percent) {
            animateProperty(this, "displayedPercent", static_cast<qreal>(percent), Motion::levelBar());
        }
        // Stored only after the comparison above. From here percent_ is the target and displayed_
        // the value on screen, and the two differ while the animation runs.
        percent_ = percent;
        update();
    }

    // The bar's 8-point area in the widget.
    QRectF area() const
    {
        return {static_cast<qreal>(kInset), static_cast<qreal>(kBarOverhangAbove),
                std::max(0.0, static_cast<qreal>(width() - 2 * kInset)), LevelBarGeometry::kBarHeight};
    }
    // Uses displayed_, not percent_, so the fill follows the animation step by step.
    LevelBarGeometry geometry() const { return levelBarGeometry(area().width(), displayed_, limit_); }

    qreal displayedPercent() const { return displayed_; }
    // Called through the property by animateProperty, so each step of the animation asks for a
    // repaint.
    void setDisplayedPercent(qreal percent)
    {
        displayed_ = percent;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor separator = systemColor(SystemColor::separator, scheme);
        const LevelBarGeometry g = geometry();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The geometry is computed from the area's width alone and has its origin at the bar's
        // corner, so the painter is moved there before any of its rectangles is drawn.
        painter.translate(area().topLeft());

        painter.fillPath(capsulePath(g.track),
                         linearGradient(g.track, {withOpacity(separator, 0.2), withOpacity(separator, 0.4)},
                                        UnitPoint::leading(), UnitPoint::trailing()));
        if (g.fill.width() > 0)
            painter.fillPath(capsulePath(g.fill), linearGradient(g.fill, {colors_.first, colors_.second},
                                                                 UnitPoint::leading(), UnitPoint::trailing()));
        // Drawn after the fill so the ticks remain visible across it; the marker comes last and
        // lies on top of both.
        for (const QRectF& tick : g.ticks)
            painter.fillRect(tick, separator);
        if (g.markerGlow && g.markerCore) {
            const QColor marker = colorFromHex(u"8FC866");
            // The glow goes first so that the solid core stays sharp above it.
            paintGlow(painter, capsulePath(*g.markerGlow), withOpacity(marker, 0.35), 3);
            painter.fillPath(capsulePath(*g.markerCore), marker);
        }
    }

private:
    std::optional<std::int64_t> percent_;
    qreal displayed_ = 0;
    std::pair<QColor, QColor> colors_;
    std::optional<std::int64_t> limit_;
};

} // namespace batteryheader

// --- the header

namespace {

// No padding from the card, because the top row and the level bar bring their own insets and the
// bar needs the full width.
Card::Style headerCardStyle()
{
    Card::Style style;
    style.padding = QMargins(0, 0, 0, 0);
    return style;
}

} // namespace

MenuBarBatteryStatusHeaderView::MenuBarBatteryStatusHeaderView(DropdownEnvironment& env, QWidget* parent)
    : Card(headerCardStyle(), parent), env_(env)
{
    setObjectName(QStringLiteral("MenuBarBatteryStatusHeaderView"));
    // With no spacing the sections touch, which the shared inset between the top row and the bar
    // relies on.
    contentLayout()->setSpacing(0);

    // Left column: the big number and the state line.
    percentage_ = new PercentageLine(this);
    stateSymbol_ = new SymbolGlyph("bolt.fill"_sym, {13, FontWeight::medium}, SymbolGlyph::Fill::plain, this);
    stateSymbol_->setObjectName(QStringLiteral("stateSymbol"));
    stateLabel_ = new ShrinkingLabel(systemFont(13, FontWeight::medium), 2, 0.65, this);
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));

    // Takes the same place as stateLabel_ in the state line; render shows exactly one of the two.
    drainingRow_ = new QWidget(this);
    drainingRow_->setObjectName(QStringLiteral("drainingRow"));
    drainingRow_->setAccessibleName(pluggedIn() + QStringLiteral(", ") + draining());
    pluggedIn_ = new ShrinkingLabel(systemFont(13, FontWeight::medium), 1, 0.65, drainingRow_);
    // Replaces the label's own policy so it can shrink but not grow past its text. The stretch at
    // the row's end takes the spare width and keeps both texts and the rule together on the left.
    pluggedIn_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    pluggedIn_->setText(pluggedIn());
    drainingLink_ = new DrainingLink(drainingRow_);
    drainingLink_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    drainingLink_->setText(draining());
    drainingLink_->setToolTip(drainingTooltip());
    auto* drainingLayout = new QHBoxLayout(drainingRow_);
    drainingLayout->setContentsMargins(0, 0, 0, 0);
    drainingLayout->setSpacing(7);
    drainingLayout->addWidget(pluggedIn_, 0, Qt::AlignVCenter);
    drainingLayout->addWidget(new VerticalRule(drainingRow_), 0, Qt::AlignVCenter);
    drainingLayout->addWidget(drainingLink_, 0, Qt::AlignVCenter);
    drainingLayout->addStretch(1);

    auto* stateLine = new QHBoxLayout;
    stateLine->setSpacing(6);
    stateLine->addWidget(stateSymbol_, 0, Qt::AlignVCenter);
    // The label and the draining row have equal stretch, so whichever is visible gets the whole
    // line after the symbol.
    stateLine->addWidget(stateLabel_, 1, Qt::AlignVCenter);
    stateLine->addWidget(drainingRow_, 1, Qt::AlignVCenter);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(percentage_, 0, Qt::AlignLeft);
    left->addLayout(stateLine);

    // Right column: the time block and the Low Power badge.
    timeLabel_ = new ShrinkingLabel(systemFont(10, FontWeight::semibold), 1, 1.0, this);
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    timeLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timeValue_ = new ShrinkingLabel(systemFont(14, FontWeight::semibold, FontDesign::rounded), 1, 1.0, this);
    timeValue_->setObjectName(QStringLiteral("timeValue"));
    lowPowerBadge_ = new LowPowerBadge(this);
    auto* timeBlock = new QVBoxLayout;
    timeBlock->setSpacing(2);
    timeBlock->addWidget(timeLabel_, 0, Qt::AlignRight);
    timeBlock->addWidget(timeValue_, 0, Qt::AlignRight);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addLayout(timeBlock);
    right->addWidget(lowPowerBadge_, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout;
    // The bottom margin is 16 - 6 = 10; the 6 points the level bar keeps free above its area bring
    // the visible distance back to 16.
    top->setContentsMargins(20, 20, 20, 16 - kBarOverhangAbove);
    top->setSpacing(16);
    // The left column keeps its width before the right one gives way.
    top->addLayout(left, 1);
    top->addStretch(0);
    top->addLayout(right, 0);
    // Both columns start at the same top edge, even when one is shorter, for example while the
    // badge is hidden.
    top->setAlignment(left, Qt::AlignTop);
    top->setAlignment(right, Qt::AlignTop);

    levelBar_ = new LevelBar(this);
    // The order counts: render appends the charge-limit footer later, which puts it under the bar.
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(levelBar_);

    connect(drainingLink_, &QAbstractButton::clicked, this,
            [this] { env_.notifications.post(QString::fromLatin1(kExpandBatteryInfoNotification)); });
    // Off screen (a closed dropdown) the header follows nothing; it renders afresh when it shows.
    auto* whileShown = new WhileShown(this, [this] { render(); });
    // Either service triggers a full render, as the snapshot mixes values from both.
    whileShown->connect(&env_.battery, &BatteryService::changed, [this] { render(); });
    whileShown->connect(&env_.charging, &ChargingService::changed, [this] { render(); });
    // The charging settings shown here are the service's: a change from any writer ends in its changed().
    render();
}

// The parts hold finished colours rather than a scheme, so a repaint alone would keep the old ones
// for most of them; render works them out again.
void MenuBarBatteryStatusHeaderView::changeEvent(QEvent* event)
{
    Card::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

void MenuBarBatteryStatusHeaderView::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    // One snapshot serves the whole pass, so the number, the label, the symbol and the bar all
    // describe the same moment.
    inputs_ = inputsFrom(env_.battery, env_.charging, scheme);
    const Inputs& in = inputs_;
    const bool drainingOnAC = showsDrainingOnAC(in);

    percentage_->set(percentText(in.percent), localized(QStringLiteral("%"), ""), levelColor(in));
    stateSymbol_->setSymbol(powerSourceSymbol(in));
    stateSymbol_->setColor(powerSourceSymbolColor(in));
    stateLabel_->setVisible(!drainingOnAC);
    drainingRow_->setVisible(drainingOnAC);
    // Set even while the label is hidden, so the text is already right when it returns.
    stateLabel_->setText(powerSourceLabel(in));
    stateLabel_->setColor(primary(scheme));
    pluggedIn_->setColor(primary(scheme));

    timeLabel_->setText(timeLabel(in).toUpper());
    timeLabel_->setColor(scheme == ColorScheme::light
                             ? primary(scheme, 0.75)
                             : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.9));
    timeValue_->setText(timeValue(in));
    timeValue_->setColor(primary(scheme));
    lowPowerBadge_->setVisible(in.lowPowerMode);

    // Without charge management no limit is passed, whatever value the settings still hold.
    levelBar_->set(in.percent, levelGradientColors(in),
                   in.manageEnabled ? std::optional<std::int64_t>(in.limitPercent) : std::nullopt);

    // The footer exists only while charge management is on. Testing the pointer as well makes
    // repeated renders leave an existing footer alone.
    if (in.manageEnabled && !footer_) {
        footer_ = new ChargeLimitInlineFooter(env_, this);
        contentLayout()->addWidget(footer_);
        // Needed because a child created after its parent is already on screen starts out hidden.
        footer_->show();
    } else if (!in.manageEnabled && footer_) {
        // Later: this render may run inside a signal the footer itself receives.
        footer_->hide();
        footer_->deleteLater();
        // Cleared while the deletion is still pending, so a render with management on again builds
        // a new footer instead of keeping the one about to go.
        footer_ = nullptr;
    }
}

} // namespace dropdown

#include "MenuBarBatteryStatusHeaderView.moc"
