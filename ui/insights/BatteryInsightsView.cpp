/*
 * Builds the battery page's widgets and moves data into them along two paths. Live values arrive
 * through live_, whose callback redraws the tiles and every lower card that exists by then.
 * History starts in reloadData, gathers in a PendingReload shared by four reads, and lands in
 * state_ through applyReload, which redraws the level card at once and marks three lower cards
 * stale. Posted passes then build or refresh those cards one at a time. state_ is the single
 * source the cards are filled from, so a choice made before a card exists is picked up when
 * buildCard creates it.
 */
#include "ui/insights/BatteryInsightsView.h"

#include "battery/BatteryService.h"
#include "energy/EnergySamplerService.h"
#include "ui/insights/BatteryLevelChart.h"
#include "ui/insights/ChargersCard.h"
#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/TemperatureCard.h"
#include "ui/insights/WearCards.h"
#include "ui/insights/model/ChargeIntervals.h"
#include "ui/insights/model/InsightsHeader.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/InfoCaption.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace kit;
using namespace settings;
using namespace energy;

namespace insights {

namespace {

constexpr int kSectionSpacing = 18;
constexpr int kBottomMargin = 24;
constexpr int kTileSpacing = 12;
constexpr int kChartHeight = 178;

// Passing the owner to the constructor installs the layout on it, so the owner must not have a
// layout yet, and it deletes the layout with itself. The margins are zeroed because Qt otherwise
// takes them from the style.
QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// One stat tile: a header row (symbol and upper-case title), the value and the label, 6 points apart, inset 14 in
// the cards' fill and stroke. It takes all the width it is offered.
class StatTileView final : public Card {
public:
    // The labels start empty and the heart is merely a first symbol: the page's constructor calls
    // refreshTiles before it returns, which gives each tile its real content.
    explicit StatTileView(QWidget* parent) : Card(tileStyle(), parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        contentLayout()->setSpacing(6);
        auto* header = new QWidget(this);
        auto* headerRow = bareRow(header, 6);
        glyph_ = new SymbolGlyph("heart.fill"_sym, {11, FontWeight::semibold}, SystemColor::secondaryLabel,
                                 SymbolGlyph::Fill::plain, header);
        headerRow->addWidget(glyph_, 0, Qt::AlignVCenter);
        QFont titleFont = systemFont(10, FontWeight::semibold);
        // Half a point of extra tracking for the small title, which setTile turns to upper case.
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        title_ = systemColorLabel({}, titleFont, SystemColor::secondaryLabel, header);
        title_->setObjectName(QStringLiteral("statTileTitle"));
        headerRow->addWidget(title_, 0, Qt::AlignVCenter);
        headerRow->addStretch(1);
        contentLayout()->addWidget(header);
        value_ = systemColorLabel({}, systemFont(24, FontWeight::semibold), SystemColor::label, this);
        value_->setObjectName(QStringLiteral("statTileValue"));
        contentLayout()->addWidget(value_);
        label_ = systemColorLabel({}, systemFont(11, FontWeight::medium), SystemColor::secondaryLabel, this);
        label_->setObjectName(QStringLiteral("statTileLabel"));
        contentLayout()->addWidget(label_);
    }

    // The tint goes to the symbol and to the label under the value; the title and the value keep
    // the colours given at construction. Can be called any number of times, as it replaces
    // everything that varies between tiles.
    void setTile(const insights::StatTile& tile)
    {
        const SystemColor tint = insights::systemColorOf(tile.tint);
        glyph_->setSymbol(SymbolName::fromString(tile.symbol));
        glyph_->setColor(tint);
        title_->setText(tile.title.toUpper());
        value_->setText(tile.value);
        label_->setText(tile.label);
        setTextSystemColor(label_, tint);
    }

private:
    // Static because the constructor calls it for the base class argument, when no member of the
    // tile exists yet.
    static Style tileStyle()
    {
        Style style = insights::insightCardStyle();
        style.padding = QMargins(14, 14, 14, 14);
        return style;
    }

    SymbolGlyph* glyph_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* label_ = nullptr;
};

// One entry of the level chart's legend: the symbol at 9 points bold in its colour, 4 points before the label at
// 11 points in the secondary colour.
QWidget* legendItem(const SymbolName& symbol, SystemColor color, const QString& label, QWidget* parent)
{
    // The item belongs to `parent`, and the glyph and label to the item, so hiding the returned
    // widget hides the whole entry.
    auto* item = new QWidget(parent);
    auto* row = bareRow(item, 4);
    row->addWidget(new SymbolGlyph(symbol, {9, FontWeight::bold}, color, SymbolGlyph::Fill::plain, item), 0,
                   Qt::AlignVCenter);
    row->addWidget(systemColorLabel(label, systemFont(11), SystemColor::secondaryLabel, item), 0, Qt::AlignVCenter);
    return item;
}

} // namespace

// The caption and the legend under the level chart: in one row (caption, at least 8 points of space, the legend)
// when the caption fits there unwrapped, else the legend above the caption.
class BatteryInsightsView::LevelFooter final : public QWidget {
public:
    explicit LevelFooter(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("levelHistoryFooter"));
        caption_ = new InfoCaption({}, this);
        caption_->setObjectName(QStringLiteral("levelHistoryCaption"));
        legend_ = new QWidget(this);
        legend_->setObjectName(QStringLiteral("levelLegend"));
        auto* row = bareRow(legend_, 12);
        row->addWidget(legendItem("bolt.fill"_sym, SystemColor::green, insights::chargingLegendText(), legend_));
        // Kept in a member, unlike the charging entry, because setContent hides it when no
        // interval drains.
        draining_ = legendItem("powerplug.fill"_sym, SystemColor::orange, insights::drainingLegendText(), legend_);
        draining_->setObjectName(QStringLiteral("levelLegendDraining"));
        row->addWidget(draining_);
        // A fixed policy holds the legend at its size hint, so in the row all spare width goes to
        // the caption, which has the stretch.
        legend_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        // inRow_ is already true here, but the layout is still empty, so arrange does not return
        // early and places both widgets.
        arrange(true);
    }

    // The text and the draining entry are set before the fit is measured, since both change the
    // width needed: a hidden entry no longer counts in the legend's size hint, so the row may fit
    // again without any resize.
    void setContent(const QString& caption, bool anyDraining)
    {
        caption_->textLabel()->setText(caption);
        draining_->setVisible(anyDraining);
        legend_->adjustSize();
        arrange(fitsInRow(width()));
    }

    bool inRow() const { return inRow_; }
    InfoCaption* caption() const { return caption_; }
    QWidget* drainingEntry() const { return draining_; }

protected:
    // The arrangement depends on the width, so it is chosen again at each resize; arrange returns
    // at once while the choice stays the same.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(fitsInRow(width()));
    }

private:
    // Compares the width needed in one row with the width at hand. With a caption text of 300 and
    // a legend of 120 the row needs 15 + 300 + 20 + 120 = 455: at 455 it stays a row, at 454 the
    // legend moves above.
    bool fitsInRow(int width) const
    {
        // Before the first layout there may be no width to judge by, so the row is kept until a
        // resize brings one.
        if (width <= 0) return true;
        // The caption's glyph (about 10 points) and its 5-point gap, the text unwrapped, 12 + 8 points to the legend.
        const int caption = 15 + QFontMetrics(caption_->textLabel()->font()).horizontalAdvance(caption_->text());
        return caption + 20 + legend_->sizeHint().width() <= width;
    }

    void arrange(bool inRow)
    {
        // Skips the rebuild when nothing changes; the count lets the very first call through.
        if (inRow == inRow_ && layout_->count() > 0) return;
        inRow_ = inRow;
        // takeAt hands the layout item over to the caller, which must delete it. Deleting the item
        // leaves its widget alive, so caption and legend can be added again below; the 8-point
        // spacer goes with its item.
        while (layout_->count() > 0)
            delete layout_->takeAt(0);
        if (inRow) {
            layout_->setDirection(QBoxLayout::LeftToRight);
            layout_->setSpacing(12);
            layout_->addWidget(caption_, 1, Qt::AlignTop);
            layout_->addSpacing(8);
            layout_->addWidget(legend_, 0, Qt::AlignTop);
        } else {
            layout_->setDirection(QBoxLayout::TopToBottom);
            layout_->setSpacing(6);
            layout_->addWidget(legend_, 0, Qt::AlignLeft);
            layout_->addWidget(caption_);
        }
    }

    QBoxLayout* layout_ = nullptr;
    InfoCaption* caption_ = nullptr;
    QWidget* legend_ = nullptr;
    QWidget* draining_ = nullptr;
    bool inRow_ = true;
};

// One reload's four answers, kept until the last is in.
struct BatteryInsightsView::PendingReload {
    // The value of generation_ when this reload started; a different generation_ later means a
    // newer reload has taken over.
    int generation = 0;
    QDateTime requestedAt;
    // Counts the reads that have answered, whether or not they brought rows: an empty answer
    // counts like any other.
    int answers = 0;
    std::vector<EnergyStore::DailyBatterySnapshot> rollups;
    std::vector<EnergyStore::TempSample> tempSamples;
    std::vector<EnergyStore::LevelSample> levelSamples;
    std::vector<EnergyStore::LevelSample> historyLevelSamples;
};

// Each function captures `reads` by reference and passes its arguments straight on; owner and
// callback are moved, as neither is needed here afterwards.
BatteryHistoryReads BatteryHistoryReads::from(EnergyReads& reads)
{
    BatteryHistoryReads history;
    history.dailyBatteryRollups = [&reads](int days, platform::WorkOwner owner,
                                           Done<EnergyStore::DailyBatterySnapshot> done) {
        reads.fetchDailyBatteryRollups(days, std::move(owner), std::move(done));
    };
    history.tempSamples = [&reads](int hours, platform::WorkOwner owner, Done<EnergyStore::TempSample> done) {
        reads.fetchTempSamples(hours, std::move(owner), std::move(done));
    };
    history.levelSamples = [&reads](int hours, platform::WorkOwner owner, Done<EnergyStore::LevelSample> done) {
        reads.fetchLevelSamples(hours, std::move(owner), std::move(done));
    };
    return history;
}

// The initialisers read deps_, not the parameter, which has been moved from. This relies on the
// header declaring deps_ before state_ and live_, since members are initialised in declaration
// order.
BatteryInsightsView::BatteryInsightsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), state_(BatteryInsightsPageState::initial(deps_.scheduler.now())),
      live_(std::make_unique<InsightLiveFields>(deps_.battery, deps_.scheduler))
{
    setObjectName(QStringLiteral("BatteryInsightsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomMargin);
    column->setSpacing(kSectionSpacing);
    column->setAlignment(Qt::AlignTop);

    // The three sections built here go into their slots directly; the loop below makes empty
    // containers for the remaining five.
    slots_[static_cast<std::size_t>(Section::header)] = buildHeader();
    slots_[static_cast<std::size_t>(Section::statTiles)] = buildStatTiles();
    slots_[static_cast<std::size_t>(Section::batteryLevel)] = buildLevelCard();
    static const char* const kSlotNames[] = {"dailyUsageSlot", "healthSlot", "cyclesSlot", "temperatureSlot",
                                             "chargersSlot"};
    // The names start at the first container, so the index is shifted by dailyUsage: i = 4 is
    // health and takes kSlotNames[1], "healthSlot".
    for (std::size_t i = static_cast<std::size_t>(Section::dailyUsage); i < slots_.size(); ++i) {
        auto* slot = new QWidget(this);
        slot->setObjectName(QString::fromLatin1(kSlotNames[i - static_cast<std::size_t>(Section::dailyUsage)]));
        bareColumn(slot, 0);
        // Empty, it would add a second gap between its neighbours; it shows once it holds its section.
        slot->hide();
        slots_[i] = slot;
    }
    // slots_ is indexed by Section, so the enum's order is the order on the page.
    for (QWidget* section : slots_)
        column->addWidget(section);
    // None of the four cards is built yet, so this posts the first pass; each pass that builds or
    // refreshes a card then asks for the next.
    postNextCardPass();

    // Cards that do not exist yet are skipped here and read the same live values when buildCard
    // makes them. The signal goes out last, when the page's own widgets already show the new
    // values.
    live_->setOnAssigned([this] {
        refreshTiles();
        showLiveOnCards();
        Q_EMIT liveChanged(live_->live());
    });
    // A new sample while the page is on screen brings its rows; a hidden page reloads when it is next shown.
    connect(&deps_.sampler, &EnergySamplerService::lastSampleAtChanged, this, [this] {
        if (isVisible()) reloadData();
    });
    // Fills the tiles and the level card from the initial state, so both have defined content
    // before the first reload is applied.
    refreshTiles();
    refreshLevelCard();
}

// Child widgets are deleted by the QWidget base destructor, after state_ has been destroyed, and
// the slot connected to the chargers card writes state_.chargersCardVisible.
BatteryInsightsView::~BatteryInsightsView()
{
    // The chargers card lets go of live power as it goes, after this page's members: it must not call back.
    if (chargers_) chargers_->disconnect(this);
}

QWidget* BatteryInsightsView::sectionSlot(Section section) const
{
    return slots_[static_cast<std::size_t>(section)];
}

void BatteryInsightsView::placeInSlot(Section section, QWidget* widget)
{
    // The sections before dailyUsage are finished widgets, not containers, so they are refused, as
    // is a null widget.
    if (section < Section::dailyUsage || !widget) return;
    QWidget* slot = sectionSlot(section);
    if (slot->layout()->count() > 0) return;
    slot->layout()->addWidget(widget);
    slot->show();
}

const InsightBatteryFields& BatteryInsightsView::live() const
{
    return live_->live();
}

// Computed afresh from the loaded rollups at each call, with the scheduler's current time as the
// end of reference; nothing is cached, so callers should keep the result if they need it twice.
TrendSeries BatteryInsightsView::healthSeries() const
{
    return insights::healthTrendSeries(state_.rollups, deps_.zone, deps_.scheduler.now());
}

TrendSeries BatteryInsightsView::cycleSeries() const
{
    return insights::cycleTrendSeries(state_.rollups, deps_.zone, deps_.scheduler.now());
}

// The state changes before the pills are told, so a call that comes back with the same range ends
// at the first check. The chip index is the position in kLevelRanges, the order in which
// buildLevelCard added the labels.
void BatteryInsightsView::setLevelRange(BatteryLevelRange range)
{
    if (range == state_.levelRange) return;
    state_.levelRange = range;
    const auto index =
        std::find(insights::kLevelRanges.begin(), insights::kLevelRanges.end(), range) - insights::kLevelRanges.begin();
    rangePills_->setSelectedIndex(static_cast<int>(index));
    refreshLevelCard();
    Q_EMIT levelRangeChanged(range);
}

// Called by outside code and by the temperature card's own control. Without a card the choice is
// just stored, and buildCard hands it over later; the equality check ends the round trip between
// card and page.
void BatteryInsightsView::setTempScale(TempScale scale)
{
    if (scale == state_.tempScale) return;
    state_.tempScale = scale;
    if (temperature_) temperature_->selectScale(scale);
    Q_EMIT tempScaleChanged(scale);
}

// Each of the three cards with an explainer maps to its flag in state_; any other section leaves
// the pointer null and the call does nothing. The flag is stored even if the card is not built,
// and buildCard then opens the explainer.
void BatteryInsightsView::setExplainerShown(Section card, bool shown)
{
    bool* flag = nullptr;
    if (card == Section::health) flag = &state_.showHealthExplainer;
    if (card == Section::cycles) flag = &state_.showCyclesExplainer;
    if (card == Section::temperature) flag = &state_.showTempExplainer;
    if (!flag || *flag == shown) return;
    *flag = shown;
    if (card == Section::health && health_) health_->setExplainerOpen(shown);
    if (card == Section::cycles && cycles_) cycles_->setExplainerOpen(shown);
    if (card == Section::temperature && temperature_) temperature_->setExplainerOpen(shown);
    Q_EMIT explainerChanged(card, shown);
}

// Qt marks a show event as spontaneous when it comes from the window system and not from a call
// such as show().
void BatteryInsightsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is not the page appearing again.
    if (!event->spontaneous()) handleAppear();
}

void BatteryInsightsView::handleAppear()
{
    live_->appeared();
    reloadData();
}

// The four callbacks share one PendingReload, which lives until the last of them is released.
// Example: reload 1 has three answers when reload 2 starts and generation_ becomes 2; the fourth
// answer of reload 1 brings its count to 4, but 1 differs from 2, so it is not applied.
void BatteryInsightsView::reloadData()
{
    auto pending = std::make_shared<PendingReload>();
    pending->generation = ++generation_;
    // Taken when the reads are asked for, not when they answer; applyReload makes it the levelNow
    // that goes with these samples.
    pending->requestedAt = deps_.scheduler.now();
    // Each answer is kept until the fourth is in; answers of a reload that a newer one replaced are dropped.
    const auto arrived = [this, pending] {
        // The increment stands first in the condition so that it runs for every answer; each
        // callback stores its rows before calling this, so at the count of 4 all lists are in
        // place.
        if (++pending->answers < 4 || pending->generation != generation_) return;
        applyReload(*pending);
    };
    const BatteryHistoryReads& reads = deps_.reads;
    reads.dailyBatteryRollups(insights::days(state_.window), this,
                              [pending, arrived](std::vector<EnergyStore::DailyBatterySnapshot> rows) {
                                  pending->rollups = std::move(rows);
                                  arrived();
                              });
    reads.tempSamples(24, this, [pending, arrived](std::vector<EnergyStore::TempSample> rows) {
        pending->tempSamples = std::move(rows);
        arrived();
    });
    // The last day of levels, from which refreshLevelCard finds the last charge; the longer
    // history is a read of its own, 14 × 24 = 336 hours.
    reads.levelSamples(24, this, [pending, arrived](std::vector<EnergyStore::LevelSample> rows) {
        pending->levelSamples = std::move(rows);
        arrived();
    });
    reads.levelSamples(336, this, [pending, arrived](std::vector<EnergyStore::LevelSample> rows) {
        pending->historyLevelSamples = std::move(rows);
        arrived();
    });
}

// Replaces all four lists in one go, so the page does not mix rows of two reloads. The lists are
// moved out, which leaves `answers` spent.
void BatteryInsightsView::applyReload(PendingReload& answers)
{
    state_.rollups = std::move(answers.rollups);
    state_.tempSamples = std::move(answers.tempSamples);
    state_.levelSamples = std::move(answers.levelSamples);
    state_.historyLevelSamples = std::move(answers.historyLevelSamples);
    state_.levelNow = answers.requestedAt;
    ++applied_;
    // The level card takes the new history right away, while the lower cards wait for their
    // passes.
    refreshLevelCard();
    // The chargers card shows no history.
    cardStale_[static_cast<std::size_t>(Card::health)] = true;
    cardStale_[static_cast<std::size_t>(Card::cycles)] = true;
    cardStale_[static_cast<std::size_t>(Card::temperature)] = true;
    // If a pass is already posted this does nothing, and that pass finds the flags just set.
    postNextCardPass();
    // Listeners may run before the lower cards have redrawn, but state(), healthSeries() and
    // cycleSeries() already give the new history.
    Q_EMIT historyChanged();
}

QWidget* BatteryInsightsView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("insightsHeader"));
    auto* row = bareRow(header, 0);
    QLabel* subtitle =
        systemColorLabel(insights::headerSubtitle(), systemFont(12), SystemColor::secondaryLabel, header);
    subtitle->setObjectName(QStringLiteral("insightsSubtitle"));
    subtitle->setWordWrap(true);
    row->addWidget(subtitle, 1);
    return header;
}

// Position ties a tile to its content: refreshTiles gives tiles_[i] entry i of
// insights::statTiles, so names and entries must keep the same order. The equal stretch shares the
// row's width evenly.
QWidget* BatteryInsightsView::buildStatTiles()
{
    auto* tiles = new QWidget(this);
    tiles->setObjectName(QStringLiteral("statTiles"));
    auto* row = bareRow(tiles, kTileSpacing);
    static const char* const kNames[] = {"healthTile", "temperatureTile", "cyclesTile"};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        auto* tile = new StatTileView(tiles);
        tile->setObjectName(QString::fromLatin1(kNames[i]));
        row->addWidget(tile, 1, Qt::AlignVCenter);
        tiles_[i] = tile;
    }
    return tiles;
}

// Creates the widgets that refreshLevelCard fills, so it has to run before the first call of that
// method. Texts are left empty here.
QWidget* BatteryInsightsView::buildLevelCard()
{
    auto* card = new InsightCard(this);
    card->setObjectName(QStringLiteral("batteryLevelCard"));
    QVBoxLayout* content = card->contentLayout();

    auto* header = new QWidget(card);
    auto* headerRow = bareRow(header, 0);
    headerRow->addWidget(
        insights::cardTitle("battery.100"_sym, SystemColor::green, insights::batteryLevelTitle(), header), 0,
        Qt::AlignVCenter);
    headerRow->addStretch(1);
    QStringList labels;
    for (const BatteryLevelRange range : insights::kLevelRanges)
        labels << insights::displayName(range);
    // The chip's index leads back into kLevelRanges, which works because the labels were added by
    // walking that same array.
    rangePills_ = new InsightChipRow(
        labels, 2, SystemColor::green,
        [this](int index) { setLevelRange(insights::kLevelRanges[static_cast<std::size_t>(index)]); }, header);
    rangePills_->setObjectName(QStringLiteral("levelRangePills"));
    rangePills_->setSelectedIndex(
        static_cast<int>(std::find(insights::kLevelRanges.begin(), insights::kLevelRanges.end(), state_.levelRange) -
                         insights::kLevelRanges.begin()));
    headerRow->addWidget(rangePills_, 0, Qt::AlignVCenter);
    content->addWidget(header);

    lastCharged_ = new QWidget(card);
    lastCharged_->setObjectName(QStringLiteral("lastCharged"));
    auto* lines = bareColumn(lastCharged_, 1);
    lastChargedLevel_ = systemColorLabel({}, systemFont(15, FontWeight::semibold), SystemColor::label, lastCharged_);
    lastChargedLevel_->setObjectName(QStringLiteral("lastChargedLevel"));
    lines->addWidget(lastChargedLevel_);
    lastChargedDate_ = systemColorLabel({}, systemFont(11), SystemColor::secondaryLabel, lastCharged_);
    lastChargedDate_->setObjectName(QStringLiteral("lastChargedDate"));
    lines->addWidget(lastChargedDate_);
    content->addWidget(lastCharged_);

    // The chart with its footer, or the collecting placeholder; only the one shown takes room.
    history_ = new QWidget(card);
    history_->setObjectName(QStringLiteral("levelHistory"));
    auto* historyColumn = bareColumn(history_, 0);
    placeholder_ = insights::framedEmptyStateView(insights::levelCollectingText(), history_);
    placeholder_->setObjectName(QStringLiteral("levelCollecting"));
    historyColumn->addWidget(placeholder_);
    chartPane_ = new QWidget(history_);
    chartPane_->setObjectName(QStringLiteral("levelChartPane"));
    auto* chartColumn = bareColumn(chartPane_, 12);
    chart_ = new BatteryLevelChart(deps_.scheduler, chartPane_);
    chart_->setObjectName(QStringLiteral("batteryLevelChart"));
    chart_->setFixedHeight(kChartHeight);
    chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    chartColumn->addWidget(chart_);
    footer_ = new LevelFooter(chartPane_);
    chartColumn->addWidget(footer_);
    historyColumn->addWidget(chartPane_);
    content->addWidget(history_);
    return card;
}

// A card both unbuilt and stale counts once. Example: with health and cycles built, a reload just
// applied and the chart's picture pending, the two stale cards, the two unbuilt ones and the
// picture give 5.
int BatteryInsightsView::sectionsPending() const
{
    int pending = 0;
    for (std::size_t i = 0; i < kCards; ++i)
        if (!cardBuilt_[i] || cardStale_[i]) ++pending;
    // The level chart's picture is drawn off the main thread; the page is complete once it is shown.
    if (chart_ && chart_->picturePending()) ++pending;
    return pending;
}

void BatteryInsightsView::postNextCardPass()
{
    // At most one pass is queued at a time. If the chart's picture is all that is pending, a pass
    // is still posted, but it finds no card to work on and posts no other, so the chain ends.
    if (cardPassPosted_ || sectionsPending() == 0) return;
    cardPassPosted_ = true;
    // The page may be deleted between posting and running; the QPointer is then null and the pass
    // does nothing.
    deps_.scheduler.post([page = QPointer<BatteryInsightsView>(this)] {
        if (page) page->runCardPass();
    });
}

// One card per pass, in page order: the first still to build, else the first whose history is stale.
void BatteryInsightsView::runCardPass()
{
    // Cleared first, or postNextCardPass below would take this pass for one still waiting and the
    // chain would stop.
    cardPassPosted_ = false;
    for (std::size_t i = 0; i < kCards; ++i) {
        if (cardBuilt_[i]) continue;
        buildCard(static_cast<Card>(i));
        return postNextCardPass();
    }
    // Reached once every card is built, so refreshCard can use the card pointers without checking
    // them.
    for (std::size_t i = 0; i < kCards; ++i) {
        if (!cardStale_[i]) continue;
        refreshCard(static_cast<Card>(i));
        return postNextCardPass();
    }
}

// Each card gets the page's stored choices and live values before its signals are connected, so
// restoring an open explainer is not reported back as a change by the user. Cards with history
// then leave the switch and are filled by refreshCard.
void BatteryInsightsView::buildCard(Card card)
{
    cardBuilt_[static_cast<std::size_t>(card)] = true;
    const InsightBatteryFields& fields = live_->live();
    switch (card) {
    case Card::health:
        health_ = new HealthCard(this);
        if (state_.showHealthExplainer) health_->setExplainerOpen(true);
        health_->setLive(fields);
        placeInSlot(Section::health, health_);
        // The cards' controls change the page's flags, which the cards then follow.
        connect(health_, &WearTrendCard::explainerOpenChanged, this,
                [this](bool open) { setExplainerShown(Section::health, open); });
        break;
    case Card::cycles:
        cycles_ = new CyclesCard(this);
        if (state_.showCyclesExplainer) cycles_->setExplainerOpen(true);
        cycles_->setLive(fields);
        placeInSlot(Section::cycles, cycles_);
        connect(cycles_, &WearTrendCard::explainerOpenChanged, this,
                [this](bool open) { setExplainerShown(Section::cycles, open); });
        break;
    case Card::temperature:
        temperature_ = new TemperatureCard(this);
        temperature_->setWindow(state_.window);
        temperature_->selectScale(state_.tempScale);
        if (state_.showTempExplainer) temperature_->setExplainerOpen(true);
        temperature_->setLive(fields);
        placeInSlot(Section::temperature, temperature_);
        connect(temperature_, &TemperatureCard::explainerOpenChanged, this,
                [this](bool open) { setExplainerShown(Section::temperature, open); });
        connect(temperature_, &TemperatureCard::scaleChanged, this, [this](TempScale scale) { setTempScale(scale); });
        break;
    case Card::chargers: {
        // Without the services no card is made and its slot stays hidden, but the card already
        // counts as built, so sectionsPending can still reach 0.
        if (!deps_.chargers) return;
        const Dependencies::Chargers& services = *deps_.chargers;
        chargers_ = new ChargersCard(
            {deps_.battery, services.chargerCheck, services.peripherals, deps_.scheduler, services.isDischargingByUs},
            this);
        chargers_->setLive(fields);
        placeInSlot(Section::chargers, chargers_);
        connect(chargers_, &ChargersCard::livePowerHeldChanged, this,
                [this](bool held) { state_.chargersCardVisible = held; });
        // Held in a member because the observer below has to last as long as the page. The current
        // value is passed on by hand first; the observer covers later changes.
        developerMode_ =
            std::make_unique<platform::Setting<bool>>(services.defaults, developersettings::kDeveloperModeVisible);
        chargers_->setDeveloperModeVisible(developerMode_->get());
        developerModeToken_ =
            developerMode_->onChange([this](bool, bool visible) { chargers_->setDeveloperModeVisible(visible); });
        return;
    }
    }
    // Gives the new card whatever history is loaded, possibly none yet, and clears its stale flag,
    // so a card built after a reload needs no second pass.
    refreshCard(card);
}

// The card must exist. The chargers card matches no branch, and its stale flag is never set in the
// first place.
void BatteryInsightsView::refreshCard(Card card)
{
    cardStale_[static_cast<std::size_t>(card)] = false;
    if (card == Card::health) {
        const TrendSeries health = healthSeries();
        health_->setData(health.points, health.values);
    } else if (card == Card::cycles) {
        const TrendSeries cycles = cycleSeries();
        cycles_->setData(cycles.points, cycles.values);
    } else if (card == Card::temperature) {
        temperature_->setData(state_.tempSamples, state_.rollups, state_.levelNow);
    }
}

// The pointers are null until the card's pass has run, and the chargers card's stays null without
// its services.
void BatteryInsightsView::showLiveOnCards()
{
    const InsightBatteryFields& fields = live_->live();
    if (health_) health_->setLive(fields);
    if (cycles_) cycles_->setLive(fields);
    if (temperature_) temperature_->setLive(fields);
    if (chargers_) chargers_->setLive(fields);
}

void BatteryInsightsView::refreshTiles()
{
    const std::array<insights::StatTile, 3> tiles = insights::statTiles(live_->live());
    // The cast holds because buildStatTiles puts nothing but StatTileView objects in tiles_; the
    // header can name them just as QWidget, since the class is local to this source.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        static_cast<StatTileView*>(tiles_[i])->setTile(tiles[i]);
}

// The last charge and the chart are decided separately: the line above the chart depends on the
// last day's samples alone, so it can be shown while the chart still gives way to the placeholder.
void BatteryInsightsView::refreshLevelCard()
{
    const std::optional<insights::LastCharge> charge = insights::lastCharge(state_.levelSamples);
    lastCharged_->setVisible(charge.has_value());
    if (charge) {
        lastChargedLevel_->setText(insights::lastChargedText(charge->pct));
        lastChargedDate_->setText(
            insights::lastChargedDateText(charge->at, deps_.scheduler.now(), deps_.zone, QLocale()));
    }

    std::optional<LevelChartInputs> inputs = insights::levelChartInputs(state_);
    placeholder_->setVisible(!inputs);
    chartPane_->setVisible(inputs.has_value());
    // With nothing to draw, the hidden chart and footer keep their former content until inputs
    // exist again.
    if (!inputs) return;
    // The footer reads the samples and intervals before they are moved into the chart, so these
    // two steps must stay in this order.
    footer_->setContent(insights::historyExplanation(state_.levelRange, inputs->samples),
                        insights::anyDraining(inputs->intervals));
    // The chart ignores inputs equal to the ones it draws, so an unchanged reload redraws nothing.
    chart_->setInputs(std::move(*inputs));
}

} // namespace insights
