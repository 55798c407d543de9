/*
 * Draws the daily usage card and keeps it in step with the energy sampler and the stored battery
 * rollups. Showing the card, picking another range or receiving a new sample starts an
 * asynchronous fetch, whose answer replaces the held rows and then decides between the two charts
 * and the collecting state. Thresholds, texts and chart contents come from the dailyusage
 * functions, so the widgets here only lay out, tint and paint. The status line runs on its own
 * path, refreshed by samples and a repeating timer without any rows being fetched. All of it hangs
 * on one shown flag, which the show and hide events must keep paired.
 */
#include "ui/energy/DailyUsageView.h"

#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "foundation/Localized.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/InfoCaption.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace settings;
using namespace foundation;
using namespace energy;

namespace energyui {

using dailyusage::ChartKind;
using dailyusage::Range;

namespace {

constexpr int kChartHeight = 130;

// Installs the layout on the owner, with the style's default margins cleared. Callers that want
// insets set them afterwards.
QHBoxLayout* hbox(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* vbox(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// SymbolGlyph follows a system colour only at full opacity; these symbols are dimmed, so they are tinted anew
// whenever the appearance may have changed.
void tintGlyph(SymbolGlyph* glyph, SystemColor color, double opacity)
{
    // The scheme is resolved once, into a fixed colour, which is why both the show and the palette
    // change handlers have to call this again.
    glyph->setColor(withOpacity(systemColor(color, colorSchemeOf(glyph)), opacity));
}

// Word wrap makes the label's height depend on its width, so the layouts around it must pass
// height for width through.
QLabel* wrappingLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
{
    QLabel* label = systemColorLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

// A rounded backdrop in the secondary colour: filled at `fill`, outlined 1 point at 0.12; a capsule without a radius.
class TintedFrame final : public QWidget {
public:
    TintedFrame(std::optional<double> radius, double fill, QWidget* parent = nullptr)
        : QWidget(parent), radius_(radius), fill_(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
        // The half-point inset keeps the outline inside the widget: for a width of 100 the path
        // runs from 0.5 to 99.5, and a 1-point stroke centred on it covers 0 to 100.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The test is whether a radius was given, not its value, so a radius of 0 would still take
        // the rounded rectangle branch.
        const QPainterPath shape = radius_ ? continuousRoundedRect(box, *radius_) : capsulePath(box);
        painter.fillPath(shape, withOpacity(tint, fill_));
        // Only the frame with a radius is outlined; the capsule is just filled.
        if (radius_) painter.strokePath(shape, QPen(withOpacity(tint, 0.12), 1));
    }

private:
    std::optional<double> radius_;
    double fill_;
};

} // namespace

// --- the bar chart ---

DailyUsageBarChart::DailyUsageBarChart(ChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedHeight(kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DailyUsageBarChart::setRows(dailyusage::Rows rows)
{
    // The rows are only stored here. The chart is built from them at the next paint, so several
    // calls before that paint cost one drawing.
    rows_ = std::move(rows);
    update();
}

void DailyUsageBarChart::paintEvent(QPaintEvent*)
{
    // Building the chart anew at each paint picks up the current colour scheme, so an appearance
    // change needs a repaint and no cached state to clear.
    const charts::Chart chart = dailyusage::dailyUsageChart(kind_, rows_, colorSchemeOf(this));
    const auto proxy = charts::layoutChart(chart, QRectF(rect()));
    // Without a layout there is nothing to place marks on, and the widget stays blank.
    if (!proxy) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    charts::paintChart(painter, chart, *proxy);
}

// --- one chart section ---

DailyUsageChartSection::DailyUsageChartSection(ChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const dailyusage::ChartTexts texts = dailyusage::chartTexts(kind);
    QVBoxLayout* column = vbox(this, 6);

    auto* titleRow = new QWidget(this);
    QHBoxLayout* titleLayout = hbox(titleRow, 8);
    // The labels are made without a parent and get titleRow as theirs from its layout. Baseline
    // alignment puts the 14-point title and the 11-point total on one line of text.
    titleLayout->addWidget(systemColorLabel(texts.title, systemFont(14, FontWeight::semibold), SystemColor::label), 0,
                           Qt::AlignBaseline);
    titleLayout->addStretch(1);
    total_ = systemColorLabel(QString(), systemFont(11, FontWeight::regular, FontDesign::monospacedDigits),
                              SystemColor::secondaryLabel);
    titleLayout->addWidget(total_, 0, Qt::AlignBaseline);
    column->addWidget(titleRow);

    chart_ = new DailyUsageBarChart(kind, this);
    column->addWidget(chart_);
    caption_ = new InfoCaption(texts.caption, this);
    column->addWidget(caption_);

    emptyCard_ = new TintedFrame(8.0, 0.06, this);
    QHBoxLayout* cardRow = hbox(emptyCard_, 12);
    cardRow->setContentsMargins(14, 14, 14, 14);
    auto* symbolBox = new QWidget(emptyCard_);
    symbolBox->setFixedSize(32, 34); // a 32-point box with 2 points above it
    QVBoxLayout* symbolLayout = vbox(symbolBox, 0);
    symbolLayout->setContentsMargins(0, 2, 0, 0);
    emptySymbol_ =
        new SymbolGlyph(dailyusage::emptySymbol(kind), {22, FontWeight::light}, SymbolGlyph::Fill::plain, symbolBox);
    symbolLayout->addWidget(emptySymbol_, 0, Qt::AlignCenter);
    cardRow->addWidget(symbolBox, 0, Qt::AlignTop);
    auto* textBox = new QWidget(emptyCard_);
    QVBoxLayout* textColumn = vbox(textBox, 3);
    textColumn->addWidget(
        wrappingLabel(texts.emptyTitle, systemFont(12, FontWeight::semibold), SystemColor::label, textBox));
    textColumn->addWidget(wrappingLabel(texts.emptyBody, systemFont(11), SystemColor::secondaryLabel, textBox));
    // Takes any spare height, so the two texts stay together at the top beside the symbol.
    textColumn->addStretch(1);
    cardRow->addWidget(textBox, 1); // not aligned: an aligned item loses its height for width

    column->addWidget(emptyCard_);
    // Must come last, since it uses the total, chart, caption and card made above. It also settles
    // the first visibility; without it the chart and the empty card would both appear until rows
    // arrive.
    setRows({});
}

// Switches between chart and empty card. The total is written in both cases: days that each used
// 0.4 % stay under the 0.5 % needed for an energy chart, yet their sum still goes into the title
// row.
void DailyUsageChartSection::setRows(const dailyusage::Rows& rows)
{
    total_->setText(dailyusage::totalText(kind_, rows));
    const bool charted = dailyusage::showsChart(kind_, rows);
    // A hidden chart is given no rows, so it does not hold on to those of an earlier period.
    chart_->setRows(charted ? rows : dailyusage::Rows{});
    chart_->setVisible(charted);
    caption_->setVisible(charted);
    emptyCard_->setVisible(!charted);
}

void DailyUsageChartSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tintGlyph(emptySymbol_, SystemColor::secondaryLabel, 0.7);
}

void DailyUsageChartSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This is also the symbol's first tint, as the constructor sets none.
    tintGlyph(emptySymbol_, SystemColor::secondaryLabel, 0.7);
}

bool DailyUsageChartSection::isShowingChart() const
{
    // Asks for the chart's own hidden flag rather than isVisible(), which would be false whenever
    // a parent is hidden, even with the chart chosen.
    return !chart_->isHidden();
}

// --- a range chip ---

DailyUsageRangeChip::DailyUsageRangeChip(Range range, QWidget* parent) : QAbstractButton(parent), range_(range)
{
    setText(dailyusage::displayName(range));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DailyUsageRangeChip::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    // The selected label is semibold and the other medium, so the size hint changes with the
    // selection and the layout has to ask for it again.
    updateGeometry();
    update();
}

QFont DailyUsageRangeChip::labelFont() const
{
    return systemFont(10, selected_ ? FontWeight::semibold : FontWeight::medium);
}

QSize DailyUsageRangeChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Adds 7 points on each side and 3 above and below, then rounds up so the text is not cut: an
    // advance of 12.3 gives 26.3, so 27. The font must be the one paintEvent uses.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 14)),
                 static_cast<int>(std::ceil(metrics.height() + 6)));
}

void DailyUsageRangeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor fill = selected_ ? systemColor(SystemColor::controlAccent, scheme)
                                  : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12);
    painter.fillPath(capsulePath(QRectF(rect())), fill);
    painter.setFont(labelFont());
    painter.setPen(systemColor(selected_ ? SystemColor::white : SystemColor::secondaryLabel, scheme));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

// --- the section ---

class DailyUsageView::StatusDotWidget final : public QWidget {
public:
    explicit StatusDotWidget(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }
    void setColor(SystemColor color)
    {
        if (color == color_) return;
        color_ = color;
        update();
    }
    // Resolved at each call, so both painting and the view's statusDotColor() follow the current
    // appearance.
    QColor resolved() const { return systemColor(color_, colorSchemeOf(this)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw an outline around the dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolved());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    SystemColor color_ = SystemColor::gray;
};

DailyUsageView::Fetch DailyUsageView::fetchFrom(EnergyReads& reads)
{
    return [&reads](int days, platform::WorkOwner owner, std::function<void(Rows)> done) {
        reads.fetchStoredDailyBatteryRollups(days, std::move(owner), std::move(done));
    };
}

// The order matters: the header, charts and collecting state must exist before the two refreshes
// at the end, which use their widgets unchecked. No rows are requested here; that waits for the
// first show. The parameter has been moved from, so the body uses deps_.
DailyUsageView::DailyUsageView(Dependencies dependencies, QWidget* parent)
    : EnergyCardFrame(Look{SystemColor::secondaryLabel, 0.05, 0.12}, parent), deps_(std::move(dependencies))
{
    column()->setContentsMargins(16, 16, 16, 16);
    column()->setSpacing(18);
    column()->addWidget(buildHeader());

    charts_ = new QWidget(this);
    QVBoxLayout* chartsColumn = vbox(charts_, 18);
    energy_ = new DailyUsageChartSection(ChartKind::energy, charts_);
    screen_ = new DailyUsageChartSection(ChartKind::screenOn, charts_);
    chartsColumn->addWidget(energy_);
    chartsColumn->addWidget(screen_);
    column()->addWidget(charts_);
    column()->addWidget(buildCollectingState());

    // With this view as context the connection ends when the view is destroyed. While hidden, a
    // sample still updates the status line but loads nothing, as the next show reloads anyway.
    connect(&deps_.sampler, &EnergySamplerService::lastSampleAtChanged, this, [this] {
        refreshStatus();
        // A new sample may have closed or updated a day; only a shown section loads.
        if (shown_) reloadRollups();
    });
    refreshStatus();
    // There are no rows yet, so this starts the card in its collecting state.
    refreshBody();
}

DailyUsageView::~DailyUsageView() = default;

QWidget* DailyUsageView::buildHeader()
{
    auto* header = new QWidget(this);
    QHBoxLayout* row = hbox(header, 6);
    row->addWidget(new SymbolGlyph("chart.bar.fill"_sym, {11, FontWeight::medium}, SystemColor::green,
                                   SymbolGlyph::Fill::plain, header),
                   0, Qt::AlignVCenter);
    QFont titleFont = systemFont(10, FontWeight::semibold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    row->addWidget(systemColorLabel(localized(QStringLiteral("DAILY USAGE"), "Daily usage section header"), titleFont,
                                    SystemColor::secondaryLabel, header),
                   0, Qt::AlignVCenter);

    statusLine_ = new QWidget(header);
    QHBoxLayout* statusRow = hbox(statusLine_, 4);
    // The 8 points add to the row's spacing of 6, which sets the dot 14 points from the title.
    statusRow->setContentsMargins(8, 0, 0, 0);
    statusDot_ = new StatusDotWidget(statusLine_);
    statusRow->addWidget(statusDot_, 0, Qt::AlignVCenter);
    statusText_ =
        systemColorLabel(QString(), systemFont(10, FontWeight::medium), SystemColor::secondaryLabel, statusLine_);
    statusRow->addWidget(statusText_, 0, Qt::AlignVCenter);
    // Set on the container, so it answers for both the dot and the text, which have no tooltips of
    // their own.
    statusLine_->setToolTip(dailyusage::statusTooltip());
    row->addWidget(statusLine_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    chipRow_ = new QWidget(header);
    QHBoxLayout* chipLayout = hbox(chipRow_, 4);
    for (std::size_t index = 0; index < dailyusage::kAllRanges.size(); ++index) {
        const Range range = dailyusage::kAllRanges[index];
        auto* chip = new DailyUsageRangeChip(range, chipRow_);
        chip->setSelected(range == range_);
        // A click does not select the chip itself; setRange() updates all chips, which keeps
        // exactly one selected.
        connect(chip, &QAbstractButton::clicked, this, [this, range] { setRange(range); });
        chipLayout->addWidget(chip, 0, Qt::AlignVCenter);
        chips_[index] = chip;
    }
    row->addWidget(chipRow_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* DailyUsageView::buildCollectingState()
{
    collecting_ = new QWidget(this);
    QVBoxLayout* column = vbox(collecting_, 14);
    column->setContentsMargins(0, 32, 0, 32);

    auto* symbolBox = new QWidget(collecting_);
    QVBoxLayout* symbolLayout = vbox(symbolBox, 0);
    symbolLayout->setContentsMargins(0, 0, 0, 2);
    collectingSymbol_ =
        new SymbolGlyph("calendar.badge.clock"_sym, {36, FontWeight::light}, SymbolGlyph::Fill::plain, symbolBox);
    symbolLayout->addWidget(collectingSymbol_, 0, Qt::AlignHCenter);
    column->addWidget(symbolBox, 0, Qt::AlignHCenter);

    QLabel* title = systemColorLabel(localized(QStringLiteral("Building your daily usage"), "Collecting state title"),
                                     systemFont(14, FontWeight::semibold), SystemColor::label, collecting_);
    column->addWidget(title, 0, Qt::AlignHCenter);

    QLabel* body = wrappingLabel(localized(QStringLiteral("Ambrel tracks battery discharge and screen-on time across "
                                                          "each day. Come back in a couple of days to see your charts "
                                                          "fill in."),
                                           "Collecting state body"),
                                 systemFont(12), SystemColor::secondaryLabel, collecting_);
    body->setAlignment(Qt::AlignHCenter);
    body->setMaximumWidth(380);
    QSizePolicy bodyPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A newly made size policy has height for width off, so replacing the label's policy would
    // otherwise lose what word wrap needs.
    bodyPolicy.setHeightForWidth(true);
    body->setSizePolicy(bodyPolicy);
    // Centred by stretches rather than by alignment: an aligned item loses its height for width and gets cut.
    auto* bodyRow = new QWidget(collecting_);
    QHBoxLayout* bodyLayout = hbox(bodyRow, 0);
    bodyLayout->addStretch(1);
    // In a row 600 points wide the text takes its 380 and the stretches get 110 each.
    bodyLayout->addWidget(body, 100); // up to its 380 points before the stretches take the rest
    bodyLayout->addStretch(1);
    body->setParent(bodyRow);
    column->addWidget(bodyRow);

    auto* pill = new TintedFrame(std::nullopt, 0.12, collecting_);
    QHBoxLayout* pillRow = hbox(pill, 6);
    pillRow->setContentsMargins(10, 5, 10, 5);
    pillRow->addWidget(new SymbolGlyph("circle.dotted"_sym, {9, FontWeight::medium}, SystemColor::secondaryLabel,
                                       SymbolGlyph::Fill::plain, pill),
                       0, Qt::AlignVCenter);
    // Starts empty; refreshBody() writes the count whenever the collecting state is shown.
    daysPill_ = systemColorLabel(QString(), systemFont(11, FontWeight::medium), SystemColor::secondaryLabel, pill);
    pillRow->addWidget(daysPill_, 0, Qt::AlignVCenter);
    column->addSpacing(4);
    column->addWidget(pill, 0, Qt::AlignHCenter);
    return collecting_;
}

// The new range is stored before the chips and the reload read it. While hidden only the choice
// changes, and the next show fetches for it. The old rows stay on display until the answer comes.
void DailyUsageView::setRange(Range range)
{
    if (range == range_) return;
    range_ = range;
    for (DailyUsageRangeChip* chip : chips_)
        chip->setSelected(chip->range() == range_);
    if (shown_) reloadRollups();
}

void DailyUsageView::reloadRollups()
{
    // Each request remembers its own number. If 7 days was request 4 and 30 days request 5, a late
    // answer to 4 finds generation_ at 5 and is dropped. Hiding does not raise the number, so an
    // answer that arrives after a hide is still applied.
    const std::uint64_t generation = ++generation_;
    deps_.fetchDailyBatteryRollups(dailyusage::days(range_), this, [this, generation](Rows rows) {
        // A slower answer for a range the user has left never overwrites the newer one.
        if (generation != generation_) return;
        rollups_ = std::move(rows);
        ++applied_;
        // The body is brought up to date before the signal, so listeners find the new rows and the
        // matching visibility.
        refreshBody();
        Q_EMIT rollupsChanged();
    });
}

void DailyUsageView::startStatusTicker()
{
    // Assigning the handle cancels the previous timer, so a second start leaves one ticker.
    ticker_ = deps_.scheduler.scheduleRepeating(kStatusTickInterval, [this] {
        // A tick only ages the status line; it never fetches rows.
        ++statusTick_;
        refreshStatus();
    });
}

void DailyUsageView::stopStatusTicker()
{
    ticker_.cancel();
    // Leaves an empty handle behind, so nothing of the cancelled timer is kept.
    ticker_ = platform::TimerHandle();
}

QColor DailyUsageView::statusDotColor() const
{
    return statusDot_->resolved();
}

void DailyUsageView::refreshStatus()
{
    const auto& last = deps_.sampler.lastSampleAt();
    // One reading of the scheduler's clock serves both dot and text, so they cannot fall on
    // different sides of an age limit.
    const QDateTime now = deps_.scheduler.now();
    statusDot_->setColor(dailyusage::statusDotColor(dailyusage::statusDot(last, now)));
    statusText_->setText(dailyusage::statusText(last, now));
}

// Shows either the charts with their chips or the collecting state, never both. The pill counts
// days by a looser rule than the charts need: three days with 5 screen-on minutes and 0.5 % used
// each count as 3 collected, but none passes the 15-minute or 1 % mark, so the charts stay hidden.
void DailyUsageView::refreshBody()
{
    const bool enough = dailyusage::hasEnoughData(rollups_);
    chipRow_->setVisible(enough);
    charts_->setVisible(enough);
    collecting_->setVisible(!enough);
    if (enough) {
        energy_->setRows(rollups_);
        screen_->setRows(rollups_);
    } else {
        daysPill_->setText(
            formatLocalized(localized(QStringLiteral("days_collected_so_far"), "N days collected so far"),
                            {dailyusage::daysCollected(rollups_)}));
    }
}

void DailyUsageView::changeEvent(QEvent* event)
{
    EnergyCardFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tintGlyph(collectingSymbol_, SystemColor::green, 0.7);
}

void DailyUsageView::showEvent(QShowEvent* event)
{
    EnergyCardFrame::showEvent(event);
    // Done before the early return below, so a window that comes back also gets the tint of the
    // current appearance.
    tintGlyph(collectingSymbol_, SystemColor::green, 0.7);
    // A window coming back from the Dock is not the section appearing again.
    if (event->spontaneous() || shown_) return;
    // Set before the work starts and cleared only by hideEvent(), so a repeated show event neither
    // fetches again nor restarts the ticker.
    shown_ = true;
    // The last status may have aged while the section was hidden, so it is renewed without waiting
    // for a tick.
    refreshStatus();
    reloadRollups();
    startStatusTicker();
}

void DailyUsageView::hideEvent(QHideEvent* event)
{
    EnergyCardFrame::hideEvent(event);
    // Minimising the window sends a spontaneous hide, which leaves shown_ and the ticker as they
    // are. This mirrors the test in showEvent(); if the two differed, the ticker could stop and
    // not be started again.
    if (event->spontaneous() || !shown_) return;
    shown_ = false;
    stopStatusTicker();
}

} // namespace energyui
