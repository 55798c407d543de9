#include "ui/insights/BatteryInsightsView.h"

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/insights/BatteryLevelChart.h"
#include "ui/insights/ChargersCard.h"
#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/TemperatureCard.h"
#include "ui/insights/WearCards.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/FoldingBox.h"
#include "ui/settings/InfoCaption.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <variant>

using namespace energy;
using namespace foundation;
using namespace battery;
using namespace power;
using namespace settings;
using namespace kit;
using namespace insights;

namespace {

using namespace std::chrono_literals;
using Rollup = EnergyStore::DailyBatterySnapshot;
using Level = EnergyStore::LevelSample;
using Temp = EnergyStore::TempSample;
using Section = BatteryInsightsView::Section;

// The sampler as the page observes it: each publish is a new completed sample.
class PublishingSampler final : public EnergySamplerService {
public:
    void start(BatteryService&) override {}
    void sampleNow() override {}
    void publish(const QDateTime& at) { setLastSampleAt(at); }
};

// Reads that hold every request until the test answers it, so the order and timing of answers are the test's.
class HeldReads {
public:
    struct Request {
        QString kind;   // "rollups", "temp" or "level"
        int amount = 0; // days or hours
        std::variant<BatteryHistoryReads::Done<Rollup>, BatteryHistoryReads::Done<Temp>,
                     BatteryHistoryReads::Done<Level>>
            done;
        platform::WorkOwner owner;
    };

    BatteryHistoryReads reads()
    {
        BatteryHistoryReads reads;
        reads.dailyBatteryRollups = [this](int days, platform::WorkOwner owner,
                                           BatteryHistoryReads::Done<Rollup> done) {
            held.push_back({QStringLiteral("rollups"), days, std::move(done), std::move(owner)});
        };
        reads.tempSamples = [this](int hours, platform::WorkOwner owner, BatteryHistoryReads::Done<Temp> done) {
            held.push_back({QStringLiteral("temp"), hours, std::move(done), std::move(owner)});
        };
        reads.levelSamples = [this](int hours, platform::WorkOwner owner, BatteryHistoryReads::Done<Level> done) {
            held.push_back({QStringLiteral("level"), hours, std::move(done), std::move(owner)});
        };
        return reads;
    }

    // Answers the oldest held request with the rows given for its kind (the 14-day list for a 336-hour read).
    void answerNext()
    {
        ASSERT_FALSE(held.empty());
        Request request = std::move(held.front());
        held.pop_front();
        ++answered;
        if (!request.owner.alive()) return;
        if (auto* rollupsDone = std::get_if<0>(&request.done)) return (*rollupsDone)(rollups);
        if (auto* tempDone = std::get_if<1>(&request.done)) return (*tempDone)(temps);
        std::get<2>(request.done)(request.amount == 336 ? fortnight : day);
    }
    void answerAll()
    {
        while (!held.empty())
            answerNext();
    }

    std::deque<Request> held;
    int answered = 0;
    std::vector<Rollup> rollups;
    std::vector<Temp> temps;
    std::vector<Level> day;
    std::vector<Level> fortnight;
};

// Every `step` minutes from `from` for `minutes`: the level from `pct`, rising by `delta` per sample.
std::vector<Level> levels(const QDateTime& from, int minutes, int step, int pct, int delta, bool charging, bool plugged)
{
    std::vector<Level> rows;
    for (int m = 0; m <= minutes; m += step) {
        rows.push_back({from.addSecs(m * 60LL), std::clamp(pct, 0, 100), charging, plugged});
        pct += delta;
    }
    return rows;
}

class BatteryInsightsViewTest : public testing::Test {
protected:
    BatteryInsightsViewTest()
        : battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler, *mac.logger)
    {
        settle();
    }

    void settle()
    {
        do
            battery.readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }

    std::unique_ptr<BatteryInsightsView> makePage()
    {
        auto page = std::make_unique<BatteryInsightsView>(
            BatteryInsightsView::Dependencies{battery, sampler, reads.reads(), mac.scheduler, QTimeZone::utc()});
        page->resize(720, 1200);
        // The cards below the level card are built on later passes.
        settle();
        return page;
    }

    template <typename T = QWidget> T* child(const QWidget& page, const char* name)
    {
        return page.findChild<T*>(QString::fromLatin1(name));
    }

    FakeMac mac;
    // Before the battery service, which reads it when made.
    platform::RegistryEntryId smartBattery =
        mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                               {"NominalChargeCapacity", 4600},
                                                               {"AppleRawCurrentCapacity", 3000},
                                                               {"CycleCount", 120},
                                                               {"Temperature", 3025}});
    BatteryService battery;
    PublishingSampler sampler;
    HeldReads reads;
};

// An empty history: all eight sections stand in their order, the level card collecting, the tiles without values.
TEST_F(BatteryInsightsViewTest, AnEmptyHistoryStillShowsEverySectionInOrder)
{
    auto page = makePage();
    page->show();
    reads.answerAll();

    auto* column = page->layout();
    ASSERT_EQ(column->count(), 8);
    EXPECT_EQ(column->spacing(), 18);
    EXPECT_EQ(column->contentsMargins().bottom(), 24);
    for (int i = 0; i < 8; ++i) {
        const Section section = BatteryInsightsView::kSections[static_cast<std::size_t>(i)];
        QWidget* slot = page->sectionSlot(section);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(column->itemAt(i)->widget(), slot) << "section " << i;
        // Only a slot that nobody filled (the daily usage; the chargers without their services) takes no room.
        const bool filled = section != Section::dailyUsage && section != Section::chargers;
        EXPECT_EQ(slot->isHidden(), !filled) << "section " << i;
    }
    // The daily usage slot is left empty and without margins; a second widget does not displace the first.
    QWidget* usage = page->sectionSlot(Section::dailyUsage);
    EXPECT_EQ(usage->layout()->count(), 0);
    EXPECT_EQ(usage->layout()->contentsMargins(), QMargins());
    auto* card = new QLabel(QStringLiteral("daily usage"));
    page->placeInSlot(Section::dailyUsage, card);
    page->placeInSlot(Section::dailyUsage, new QLabel(QStringLiteral("another"), page.get()));
    EXPECT_EQ(usage->layout()->count(), 1);
    EXPECT_EQ(card->parentWidget(), usage);
    EXPECT_FALSE(usage->isHidden());
    // The page's own cards fill theirs, each in its empty state; the chargers card needs its services.
    EXPECT_EQ(page->healthCard()->parentWidget(), page->sectionSlot(Section::health));
    EXPECT_EQ(page->cyclesCard()->parentWidget(), page->sectionSlot(Section::cycles));
    EXPECT_EQ(page->temperatureCard()->parentWidget(), page->sectionSlot(Section::temperature));
    EXPECT_EQ(page->healthCard()->chart(), nullptr);
    EXPECT_EQ(page->cyclesCard()->chart(), nullptr);
    EXPECT_EQ(page->temperatureCard()->chart(), nullptr);
    EXPECT_EQ(page->chargersCard(), nullptr);
    EXPECT_EQ(page->sectionSlot(Section::chargers)->layout()->count(), 0);

    EXPECT_EQ(reads.answered, 4);
    EXPECT_EQ(page->reloadsApplied(), 1);
    EXPECT_TRUE(child(*page, "levelCollecting")->isVisibleTo(page.get()));
    EXPECT_FALSE(child(*page, "levelChartPane")->isVisibleTo(page.get()));
    EXPECT_FALSE(child(*page, "lastCharged")->isVisibleTo(page.get()));
    EXPECT_TRUE(page->healthSeries().points.empty());
}

// The four fetches of one reload: 30 days, then 24, 24 and 336 hours, applied together once the last is in, with
// the time the reload was asked for as the chart's present.
TEST_F(BatteryInsightsViewTest, AReloadAppliesItsFourAnswersTogetherAtTheRequestTime)
{
    const QDateTime asked = mac.scheduler.now();
    reads.day = levels(asked.addSecs(-4 * 3600), 240, 5, 40, 1, true, true);
    reads.fortnight = reads.day;
    reads.temps = {{asked.addSecs(-600), 31.5}};
    Rollup rollup = Rollup::empty(QStringLiteral("2026-01-04"));
    rollup.maxCapacityMah = 4800;
    reads.rollups = {rollup};

    auto page = makePage();
    int changes = 0;
    QObject::connect(page.get(), &BatteryInsightsView::historyChanged, [&] { ++changes; });
    page->show();

    ASSERT_EQ(reads.held.size(), 4u);
    const std::pair<QString, int> expected[] = {{"rollups", 30}, {"temp", 24}, {"level", 24}, {"level", 336}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reads.held[i].kind, expected[i].first) << i;
        EXPECT_EQ(reads.held[i].amount, expected[i].second) << i;
    }

    mac.scheduler.advance(5s);
    for (int i = 0; i < 3; ++i)
        reads.answerNext();
    EXPECT_EQ(changes, 0) << "nothing is applied before the fourth answer";
    EXPECT_TRUE(page->state().rollups.empty());
    EXPECT_TRUE(page->state().levelSamples.empty());

    reads.answerNext();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(page->state().rollups, reads.rollups);
    EXPECT_EQ(page->state().tempSamples, reads.temps);
    EXPECT_EQ(page->state().levelSamples, reads.day);
    EXPECT_EQ(page->state().historyLevelSamples, reads.fortnight);
    EXPECT_EQ(page->state().levelNow, asked) << "the request's time, not the answer's";
    EXPECT_EQ(page->levelChart()->inputs().now, asked);
}

// A reload replaced by a newer one before its answers are in is dropped, whichever order the answers come in.
TEST_F(BatteryInsightsViewTest, AnOlderReloadsAnswersAreDropped)
{
    auto page = makePage();
    page->show();
    ASSERT_EQ(reads.held.size(), 4u);
    reads.day = levels(mac.scheduler.now().addSecs(-4 * 3600), 240, 5, 50, 0, false, false);

    mac.scheduler.advance(60s);
    const QDateTime second = mac.scheduler.now();
    page->reloadData();
    ASSERT_EQ(reads.held.size(), 8u);
    for (int i = 0; i < 4; ++i)
        reads.answerNext();
    EXPECT_EQ(page->reloadsApplied(), 0) << "the first reload's answers arrived after the second was asked";
    EXPECT_TRUE(page->state().levelSamples.empty());

    reads.answerAll();
    EXPECT_EQ(page->reloadsApplied(), 1);
    EXPECT_EQ(page->state().levelSamples, reads.day);
    EXPECT_EQ(page->state().levelNow, second);
}

// Each new sample while shown reloads; choosing a range or a temperature scale never queries; a hidden page waits.
TEST_F(BatteryInsightsViewTest, ANewSampleReloadsAndTheChoicesDoNot)
{
    auto page = makePage();
    page->show();
    reads.answerAll();
    ASSERT_EQ(reads.answered, 4);

    mac.scheduler.advance(60s);
    sampler.publish(mac.scheduler.now());
    EXPECT_EQ(reads.held.size(), 4u);
    reads.answerAll();
    EXPECT_EQ(page->reloadsApplied(), 2);
    EXPECT_EQ(page->state().levelNow, mac.scheduler.now());

    auto* pills = child<InsightChipRow>(*page, "levelRangePills");
    ASSERT_NE(pills, nullptr);
    QTest::mouseClick(pills->chip(4), Qt::LeftButton);
    EXPECT_EQ(page->state().levelRange, BatteryLevelRange::fortnight);
    page->setTempScale(TempScale::trend);
    EXPECT_EQ(page->state().tempScale, TempScale::trend);
    EXPECT_TRUE(reads.held.empty()) << "the choices pick from what is loaded";

    page->hide();
    sampler.publish(mac.scheduler.now().addSecs(60));
    EXPECT_TRUE(reads.held.empty());
    page->show();
    EXPECT_EQ(reads.held.size(), 4u) << "showing the page again reloads";
}

// The pills hand the chart the range's cut of the loaded lists, or leave the card collecting when it is too short.
TEST_F(BatteryInsightsViewTest, TheRangePillsSwitchTheChartBetweenTheLoadedLists)
{
    const QDateTime now = mac.scheduler.now();
    // A day: 20 hours on battery; a fortnight adds three days before it.
    reads.day = levels(now.addSecs(-20 * 3600), 20 * 60, 10, 100, 0, false, false);
    reads.fortnight = levels(now.addSecs(-4 * 86400), 4 * 1440, 10, 100, 0, false, false);
    auto page = makePage();
    page->show();
    reads.answerAll();
    auto* pills = child<InsightChipRow>(*page, "levelRangePills");
    BatteryLevelChart* chart = page->levelChart();

    EXPECT_TRUE(pills->chip(2)->isSelected()) << "a new page starts on 24 hours";
    EXPECT_EQ(chart->inputs().samples, reads.day);
    EXPECT_EQ(chart->inputs().windowHours, 24);

    const struct {
        int pill;
        BatteryLevelRange range;
        const std::vector<Level>* source;
        double hours;
    } cases[] = {
        {4, BatteryLevelRange::fortnight, &reads.fortnight, 336},
        {3, BatteryLevelRange::week, &reads.fortnight, 168},
        {0, BatteryLevelRange::sixHours, &reads.day, 6},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(pills->chip(c.pill), Qt::LeftButton);
        EXPECT_EQ(page->state().levelRange, c.range);
        EXPECT_TRUE(pills->chip(c.pill)->isSelected());
        EXPECT_EQ(chart->inputs().samples, insights::recentSamples(*c.source, c.hours)) << c.pill;
        EXPECT_EQ(chart->inputs().windowHours, c.hours);
        EXPECT_EQ(child<InfoCaption>(*page, "levelHistoryCaption")->text(),
                  insights::historyExplanation(c.range, chart->inputs().samples));
    }

    // Two hours of history are too few for 12 hours: the placeholder, no caption.
    reads.day = levels(now.addSecs(-2 * 3600), 120, 10, 80, 0, false, false);
    page->reloadData();
    reads.answerAll();
    QTest::mouseClick(pills->chip(1), Qt::LeftButton);
    EXPECT_TRUE(child(*page, "levelCollecting")->isVisibleTo(page.get()));
    EXPECT_FALSE(child(*page, "levelChartPane")->isVisibleTo(page.get()));
}

// The card's last-charged line and its draining legend entry come from the loaded day.
TEST_F(BatteryInsightsViewTest, TheLevelCardShowsTheLastChargeAndTheDrainingLegend)
{
    const QDateTime now = mac.scheduler.now(); // 09:00 UTC
    // 03:00–05:00 charging from 60 % to 84 %.
    std::vector<Level> day = levels(now.addSecs(-6 * 3600), 120, 5, 60, 1, true, true);
    // Then held at 100 % on the adapter without charging: plugged in but draining.
    for (const Level& held : levels(now.addSecs(-3 * 3600), 120, 5, 100, 0, false, true))
        day.push_back(held);
    reads.day = day;
    reads.fortnight = day;
    auto page = makePage();
    page->show();
    reads.answerAll();

    ASSERT_TRUE(child(*page, "lastCharged")->isVisibleTo(page.get()));
    EXPECT_EQ(child<QLabel>(*page, "lastChargedLevel")->text(), insights::lastChargedText(84));
    EXPECT_TRUE(child<QLabel>(*page, "lastChargedDate")->text().startsWith(QStringLiteral("Today, ")));
    EXPECT_TRUE(child(*page, "levelLegendDraining")->isVisibleTo(page.get()));
}

// The caption and the legend share a row where the caption fits unwrapped beside it, else the legend goes above.
TEST_F(BatteryInsightsViewTest, TheFooterStacksTheLegendAboveTheCaptionWhenTheRowIsTooNarrow)
{
    const QDateTime now = mac.scheduler.now();
    reads.day = levels(now.addSecs(-5 * 3600), 5 * 60, 5, 100, 0, false, true); // held on the adapter
    reads.fortnight = reads.day;
    auto page = makePage();
    page->show();
    reads.answerAll();
    QWidget* legend = child(*page, "levelLegend");
    QWidget* caption = child(*page, "levelHistoryCaption");
    ASSERT_TRUE(child(*page, "levelLegendDraining")->isVisibleTo(page.get()));

    const auto placed = [&](int width) {
        page->resize(width, 1200);
        QApplication::processEvents();
        return std::pair(legend->mapTo(page.get(), QPoint()), caption->mapTo(page.get(), QPoint()));
    };
    const auto [wideLegend, wideCaption] = placed(900);
    EXPECT_EQ(wideLegend.y(), wideCaption.y()) << "one row";
    EXPECT_GT(wideLegend.x(), wideCaption.x()) << "the legend after the caption";
    const auto [narrowLegend, narrowCaption] = placed(380);
    EXPECT_LT(narrowLegend.y(), narrowCaption.y()) << "the legend above the caption";
    EXPECT_EQ(narrowLegend.x(), narrowCaption.x());
}

// The tiles: the placeholder before the page is shown, a capture when it is, then at most one refresh per 2 s.
TEST_F(BatteryInsightsViewTest, TheTilesCaptureOnAppearThenFollowThroughTheThrottle)
{
    auto page = makePage();
    EXPECT_EQ(page->live(), InsightBatteryFields()) << "the placeholder until shown";
    int assigned = 0;
    QObject::connect(page.get(), &BatteryInsightsView::liveChanged, [&] { ++assigned; });

    page->show();
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(page->live(), InsightBatteryFields::capture(battery));
    auto* cycles = child(*page, "cyclesTile")->findChild<QLabel*>(QStringLiteral("statTileValue"));
    EXPECT_EQ(cycles->text(), QStringLiteral("120"));

    // Changes that leave the seven values alone redraw nothing, however many.
    for (int i = 0; i < 10; ++i)
        Q_EMIT battery.changed();
    mac.scheduler.advance(3s);
    EXPECT_EQ(assigned, 1);

    // A warmer battery reaches the tile on the next health read, through the throttle.
    mac.registry.setProperty(smartBattery, QStringLiteral("Temperature"), 3400);
    for (int i = 0; i < 12 && page->live().temperature != 34.0; ++i) {
        mac.scheduler.advance(30s);
        settle();
    }
    EXPECT_EQ(page->live().temperature, 34.0);
    EXPECT_EQ(assigned, 2);
    auto* temperature = child(*page, "temperatureTile")->findChild<QLabel*>(QStringLiteral("statTileValue"));
    EXPECT_EQ(temperature->text(), QStringLiteral("34.0°C"));
}

// End to end: the real reads over a store in a temporary home, answered through its queue and the scheduler.
TEST(BatteryInsightsViewOnTheStore, ShowsTheStoredHistory)
{
    FakeMac mac;
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    testing_support::TempHome home;
    LogManager log(testing_support::testLogEnvironment(home.paths().applicationSupport()));
    const auto clock = [&mac] { return mac.scheduler.now(); };
    EnergyStore store(home.paths(), log, clock);
    EnergyReads energyReads(store, *mac.defaults, mac.scheduler, clock);
    PublishingSampler sampler;
    const QDateTime now = mac.scheduler.now();
    store.queue().sync([&] {
        for (const Level& row : levels(now.addSecs(-5 * 3600), 5 * 60, 5, 40, 1, true, true))
            store.insertLevelSample(row.ts, row.pct, row.charging, *row.plugged);
        const int capacities[] = {5000, 4990, 5010, 4980};
        for (int i = 0; i < 4; ++i) {
            Rollup rollup = Rollup::empty(store.dayKeys().key(now.toLocalTime().date().addDays(i - 3)));
            rollup.maxCapacityMah = capacities[i];
            rollup.cycleCountEnd = 100 + i;
            store.upsertDailyBattery(rollup);
        }
    });
    const auto settle = [&] {
        do {
            battery.readQueue().sync([] {});
            store.queue().sync([] {});
        } while (mac.scheduler.runPending() > 0);
    };
    settle();

    BatteryInsightsView page({battery, sampler, BatteryHistoryReads::from(energyReads), mac.scheduler});
    page.resize(720, 1200);
    page.show();
    settle();

    EXPECT_EQ(page.reloadsApplied(), 1);
    EXPECT_EQ(page.state().levelSamples.size(), 61u);
    EXPECT_EQ(page.healthSeries().values, (std::vector<double>{5000, 4990, 4990, 4980}));
    EXPECT_EQ(page.cycleSeries().values, (std::vector<double>{100, 101, 102, 103}));
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("levelChartPane"))->isVisibleTo(&page));
    EXPECT_EQ(page.levelChart()->inputs().samples, page.state().levelSamples);
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("lastCharged"))->isVisibleTo(&page));

    // A sample brings a new row with the next reload.
    store.queue().sync([&] { store.insertLevelSample(now.addSecs(-60), 70, true, true); });
    mac.scheduler.advance(60s);
    sampler.publish(mac.scheduler.now());
    settle();
    EXPECT_EQ(page.reloadsApplied(), 2);
    EXPECT_EQ(page.state().levelSamples.size(), 62u);
}

// The page with every card: the chargers card over the charger check and the USB devices of the fake Mac, the page
// in a scroll area 400 points high so that the chargers card starts out of view.
class BatteryInsightsCardsTest : public BatteryInsightsViewTest {
protected:
    BatteryInsightsCardsTest()
    {
        scroll.setWidgetResizable(true);
        scroll.resize(720, 400);
    }
    ~BatteryInsightsCardsTest() override
    {
        delete scroll.takeWidget();
        settleWork();
    }

    BatteryInsightsView* showPage()
    {
        auto* page = new BatteryInsightsView(BatteryInsightsView::Dependencies{
            battery, sampler, reads.reads(), mac.scheduler, QTimeZone::utc(),
            BatteryInsightsView::Dependencies::Chargers{chargerCheck, peripherals, *mac.defaults, {}}});
        scroll.setWidget(page);
        scroll.show();
        reads.answerAll();
        // The cards are built and fed on later passes, then the page is laid out with all of them.
        settleWork();
        QCoreApplication::sendPostedEvents();
        page->layout()->activate();
        settleWork();
        return page;
    }
    void settleWork()
    {
        do {
            battery.readQueue().sync([] {});
            work.waitUntilIdle();
        } while (mac.scheduler.runPending() > 0);
    }

    AnimationTestClock clock{mac.scheduler};
    platform::BackgroundWork work{mac.scheduler};
    ChargerCheckService chargerCheck{
        {*mac.defaults, mac.scheduler, *mac.logger, mac.registry, mac.systemInfo, work, [] { return false; }}};
    USBPeripheralService peripherals{{mac.registry, mac.scheduler, *mac.logger, work}};
    QScrollArea scroll;
};

// The cards take the page's history and live values: the health line never rises, the cycles follow the counts,
// the temperature card charts the day's samples, and every card shows the throttled snapshot.
TEST_F(BatteryInsightsCardsTest, TheCardsShowThePagesHistoryAndLiveValues)
{
    const QDateTime now = mac.scheduler.now();
    const struct {
        const char* day;
        std::optional<int> capacity;
        std::optional<int> cycles;
    } days[] = {{"2026-01-01", 5000, 100},
                {"2026-01-02", 4990, std::nullopt},
                {"2026-01-03", 5010, 102},
                {"2026-01-04", std::nullopt, 103}};
    for (const auto& day : days) {
        Rollup rollup = Rollup::empty(QString::fromLatin1(day.day));
        rollup.maxCapacityMah = day.capacity;
        rollup.cycleCountEnd = day.cycles;
        reads.rollups.push_back(rollup);
    }
    reads.temps = {{now.addSecs(-900), 30.0}, {now.addSecs(-600), 31.0}, {now.addSecs(-300), 32.0}};

    BatteryInsightsView* page = showPage();
    ASSERT_NE(page->healthCard()->chart(), nullptr);
    EXPECT_EQ(page->healthCard()->chart()->inputs().points, page->healthSeries().points);
    EXPECT_EQ(page->healthSeries().values, (std::vector<double>{5000, 4990, 4990}));
    ASSERT_NE(page->cyclesCard()->chart(), nullptr);
    EXPECT_EQ(page->cyclesCard()->chart()->inputs().points, page->cycleSeries().points);
    ASSERT_NE(page->temperatureCard()->chart(), nullptr);
    EXPECT_EQ(page->temperatureCard()->chart()->inputs().points.size(), 3u);
    EXPECT_EQ(page->temperatureCard()->statTexts().front(), QStringLiteral("31.0\u00b0"));

    ASSERT_NE(page->chargersCard(), nullptr);
    EXPECT_EQ(page->chargersCard()->parentWidget(), page->sectionSlot(Section::chargers));
    // The fake battery reads 120 cycles and 30.25 °C.
    EXPECT_EQ(page->live().cycleCount, 120);
    EXPECT_EQ(page->cyclesCard()->live(), page->live());
    EXPECT_EQ(page->temperatureCard()->liveText(), QStringLiteral("30.3\u00b0C"));
    EXPECT_EQ(page->healthCard()->live(), page->live());
}

// The page's state owns the explainer flags and the temperature scale: the cards' own controls change it, the
// page's setters move the cards, and each change is told once.
TEST_F(BatteryInsightsCardsTest, TheExplainerFlagsAndTheScaleBelongToThePage)
{
    BatteryInsightsView* page = showPage();
    std::vector<std::pair<Section, bool>> told;
    QObject::connect(page, &BatteryInsightsView::explainerChanged,
                     [&](Section card, bool shown) { told.emplace_back(card, shown); });

    QTest::mouseClick(page->healthCard()->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(page->state().showHealthExplainer);
    EXPECT_TRUE(page->healthCard()->isExplainerOpen());
    page->setExplainerShown(Section::cycles, true);
    EXPECT_TRUE(page->cyclesCard()->isExplainerOpen());
    EXPECT_TRUE(page->cyclesCard()->infoButton()->isOpen());
    page->setExplainerShown(Section::health, false);
    EXPECT_FALSE(page->healthCard()->isExplainerOpen());
    QTest::mouseClick(page->temperatureCard()->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(page->state().showTempExplainer);
    const std::vector<std::pair<Section, bool>> expected{
        {Section::health, true}, {Section::cycles, true}, {Section::health, false}, {Section::temperature, true}};
    EXPECT_EQ(told, expected);

    // The card's change of layout runs along the 0.2 s ease-out.
    FoldingBox* box = page->cyclesCard()->explainer()->box();
    clock.advance(100ms);
    EXPECT_GT(box->openAmount(), 0.5);
    EXPECT_LT(box->openAmount(), 1.0);
    clock.settle();

    int scaleChanges = 0;
    QObject::connect(page, &BatteryInsightsView::tempScaleChanged, [&] { ++scaleChanges; });
    QTest::mouseClick(page->temperatureCard()->chip(TempScale::trend), Qt::LeftButton);
    EXPECT_EQ(page->state().tempScale, TempScale::trend);
    page->setTempScale(TempScale::today);
    EXPECT_EQ(page->temperatureCard()->scale(), TempScale::today);
    EXPECT_TRUE(page->temperatureCard()->chip(TempScale::today)->isSelected());
    EXPECT_EQ(scaleChanges, 2);
    EXPECT_EQ(reads.held.size(), 0u) << "neither the explainers nor the scale query";
}

// The chargers card holds live power only while scrolled into view, which the page's state mirrors, and shows the
// charger history while the stored developer mode is on, following the setting as it changes.
TEST_F(BatteryInsightsCardsTest, TheChargersCardFollowsTheScrollAndTheDeveloperMode)
{
    chargerCheck.setHistory({});
    BatteryInsightsView* page = showPage();
    ChargersCard* chargers = page->chargersCard();
    EXPECT_FALSE(page->state().chargersCardVisible) << "below the fold";
    EXPECT_FALSE(battery.isLivePowerRunning());

    scroll.ensureWidgetVisible(chargers, 0, 0);
    settleWork();
    EXPECT_TRUE(chargers->holdsLivePower());
    EXPECT_TRUE(page->state().chargersCardVisible);
    EXPECT_TRUE(battery.isLivePowerRunning());

    EXPECT_FALSE(chargers->isDeveloperModeVisible());
    developersettings::kDeveloperModeVisible.writeTo(*mac.defaults, true);
    EXPECT_TRUE(chargers->isDeveloperModeVisible());
    EXPECT_NE(chargers->findChild<QWidget*>(QStringLiteral("insightPlaceholder")), nullptr) << "no chargers yet";
    developersettings::kDeveloperModeVisible.writeTo(*mac.defaults, false);
    EXPECT_FALSE(chargers->isDeveloperModeVisible());

    scroll.verticalScrollBar()->setValue(0);
    settleWork();
    EXPECT_FALSE(page->state().chargersCardVisible);
    EXPECT_FALSE(battery.isLivePowerRunning());
}

// The chips and the info button of the card pieces.
TEST(InsightCardPieces, ChipsSelectOneAndReportOnlyAChange)
{
    std::vector<int> chosen;
    InsightChipRow row({QStringLiteral("6h"), QStringLiteral("12h"), QStringLiteral("24h")}, 2, SystemColor::green,
                       [&](int index) { chosen.push_back(index); });
    row.show();
    QTest::mouseClick(row.chip(0), Qt::LeftButton);
    QTest::mouseClick(row.chip(0), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<int>{0}) << "choosing the selected chip again is no change";
    EXPECT_TRUE(row.chip(0)->isSelected());
    EXPECT_FALSE(row.chip(2)->isSelected());

    const InsightChip& on = *row.chip(0);
    const InsightChip& off = *row.chip(1);
    EXPECT_EQ(on.fillColor(ColorScheme::light), systemColor(SystemColor::green, ColorScheme::light));
    EXPECT_EQ(on.textColor(ColorScheme::dark), systemColor(SystemColor::white, ColorScheme::dark));
    EXPECT_EQ(on.font().weight(), systemFont(12, FontWeight::semibold).weight());
    EXPECT_EQ(off.fillColor(ColorScheme::dark),
              withOpacity(systemColor(SystemColor::secondaryLabel, ColorScheme::dark), 0.12));
    EXPECT_EQ(off.textColor(ColorScheme::light), systemColor(SystemColor::secondaryLabel, ColorScheme::light));
    EXPECT_EQ(off.font().weight(), systemFont(12, FontWeight::medium).weight());
    const QSize selectedSize = row.chip(0)->sizeHint();
    row.setSelectedIndex(1);
    EXPECT_FALSE(row.chip(0)->isSelected());
    EXPECT_EQ(row.chip(0)->sizeHint(), selectedSize) << "the row does not shift as the selection moves";
}

TEST(InsightCardPieces, TheInfoButtonFlipsItsFlagAndSymbol)
{
    InsightInfoButton button(SystemColor::blue);
    std::vector<bool> flags;
    QObject::connect(&button, &QAbstractButton::toggled, [&](bool on) { flags.push_back(on); });
    button.show();
    EXPECT_EQ(button.symbol(), "info.circle"_sym);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.symbol(), "info.circle.fill"_sym);
    EXPECT_EQ(button.color(), systemColor(SystemColor::blue, colorSchemeOf(&button)));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.symbol(), "info.circle"_sym);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(button.toolTip(), insights::infoButtonTooltip());
}

} // namespace
