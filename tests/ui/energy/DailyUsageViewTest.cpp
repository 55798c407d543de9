/*
 * Drives the daily usage section from both ends. The first suite hands it a scripted fetch, so a
 * test decides when and in which order the answers arrive; the second runs it through the engine's
 * reads over a real store, where settle() has to deliver each read. In both, section() builds and
 * shows the view, and showing is what sends the first request, so anything the first load or first
 * status text should see must be set up before that call. Time comes from a manual scheduler,
 * which moves the status ticker when a test advances it.
 */
#include "ui/energy/DailyUsageView.h"

#include "tests/ui/energy/EnergyDashboardFixture.h"
#include "ui/settings/InfoCaption.h"

#include <QtWidgets/QLabel>

#include <memory>

using namespace energy;
using namespace settings;
using namespace kit;
using namespace energyui;

namespace {

using dailyusage::Range;
using Rows = DailyUsageView::Rows;

// Starts from the empty row for the key, so fields other than these two keep the value that
// empty() gives them.
EnergyStore::DailyBatterySnapshot day(const QString& key, int screenMinutes, double pct)
{
    EnergyStore::DailyBatterySnapshot row = EnergyStore::DailyBatterySnapshot::empty(key);
    row.screenOnMinutes = screenMinutes;
    row.batteryConsumedPct = pct;
    return row;
}

// Both days carry screen time and battery use. For tests that need an answer but don't look at its
// figures.
Rows twoGoodDays()
{
    return {day(QStringLiteral("2026-01-04"), 120, 30), day(QStringLiteral("2026-01-05"), 90, 12)};
}

// Asks whether the widget would show if its window did: a hidden ancestor below the window counts,
// the window's own state does not.
bool shown(const QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

// The store's fetch as the section sees it: requests wait until the test answers them, in any order.
struct ScriptedFetch {
    struct Request {
        int days;
        platform::WorkOwner owner;
        // Kept with the owner so that a test can answer long after the view asked, or after the
        // view has gone.
        std::function<void(Rows)> done;
    };
    std::vector<Request> requests;

    // The returned function captures this object, so the script must outlive the view that holds
    // the function.
    DailyUsageView::Fetch fetch()
    {
        return [this](int days, platform::WorkOwner owner, std::function<void(Rows)> done) {
            requests.push_back({days, std::move(owner), std::move(done)});
        };
    }
    // Answered requests stay in the list, so an index names the same request for the whole test.
    // An index without a request makes at() throw.
    void answer(std::size_t index, Rows rows)
    {
        Request& request = requests.at(index);
        // Stands in for the platform's delivery, which checks the owner before it calls back.
        if (request.owner.alive()) request.done(std::move(rows));
    }
    void answerLast(Rows rows) { answer(requests.size() - 1, std::move(rows)); }
};

class DailyUsageViewTest : public testing::Test {
protected:
    // A second call replaces the view. The size is fixed before show() so that the layout is the
    // same in each test.
    DailyUsageView& section()
    {
        view = std::make_unique<DailyUsageView>(DailyUsageView::Dependencies{fetch.fetch(), sampler, scheduler});
        view->resize(640, 600);
        view->show();
        return *view;
    }

    EnglishTables english;
    platform::ManualScheduler scheduler;
    FakeEnergySamplerService sampler;
    ScriptedFetch fetch;
    // Declared last and so destroyed first, while the scheduler, sampler and fetch it was given
    // still exist.
    std::unique_ptr<DailyUsageView> view;
};

TEST_F(DailyUsageViewTest, FreshInstallShowsTheCollectingStateWithNoChips)
{
    DailyUsageView& v = section();
    ASSERT_EQ(fetch.requests.size(), 1u);
    EXPECT_EQ(fetch.requests[0].days, 7);
    // An answer without rows still counts as an answer: the count reads 0 and the charts stay
    // away.
    fetch.answerLast({});
    EXPECT_TRUE(shown(v.collectingState()));
    EXPECT_FALSE(shown(v.chartsBox()));
    EXPECT_FALSE(shown(v.chipRow()));
    EXPECT_EQ(v.daysCollectedLabel()->text(), QStringLiteral("Days collected so far: 0"));
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Waiting for first sample"));
    EXPECT_EQ(v.statusDotColor(), systemColor(SystemColor::gray, ColorScheme::light));
    EXPECT_FALSE(v.statusLine()->toolTip().isEmpty());
}

TEST_F(DailyUsageViewTest, ASecondQualifyingDayTurnsTheCollectingStateIntoTheCharts)
{
    DailyUsageView& v = section();
    // A day without screen time qualifies through its battery use alone, but one such day is not
    // enough for charts.
    fetch.answerLast({day(QStringLiteral("2026-01-05"), 0, 5.0)});
    EXPECT_TRUE(shown(v.collectingState()));
    EXPECT_EQ(v.daysCollectedLabel()->text(), QStringLiteral("Days collected so far: 1"));

    // Publishing a sample time is the only trigger here; the test calls nothing on the view.
    sampler.setLastSampleAt(scheduler.now());
    ASSERT_EQ(fetch.requests.size(), 2u) << "a new sample reloads";
    fetch.answerLast({day(QStringLiteral("2026-01-04"), 0, 5.0), day(QStringLiteral("2026-01-05"), 0, 5.0)});
    EXPECT_FALSE(shown(v.collectingState()));
    EXPECT_TRUE(shown(v.chartsBox()));
    EXPECT_TRUE(shown(v.chipRow()));
    EXPECT_TRUE(v.chips()[0]->isSelected());
    // 5 + 5 = 10. The two charts decide separately whether they have something to draw, so energy
    // can show bars beside an empty screen-time card.
    EXPECT_EQ(v.energySection()->totalLabel()->text(), QStringLiteral("10% total"));
    EXPECT_TRUE(v.energySection()->isShowingChart());
    EXPECT_EQ(v.energySection()->chart()->rows().size(), 2u);
    EXPECT_EQ(v.screenSection()->totalLabel()->text(), QStringLiteral("0h total"));
    EXPECT_FALSE(v.screenSection()->isShowingChart()) << "no screen-on minute: its empty card";
    EXPECT_TRUE(shown(v.screenSection()->emptyCard()));
}

TEST_F(DailyUsageViewTest, AChartWithNothingToDrawKeepsItsTotalOverTheEmptyCard)
{
    DailyUsageView& v = section();
    // Energy adds up to 0.5 + 0.5 = 1 %, yet neither day is enough for a bar, so the total and the
    // empty card appear together. Screen time is 60 + 30 = 90 minutes, which reads 1h 30m.
    fetch.answerLast({day(QStringLiteral("2026-01-04"), 60, 0.5), day(QStringLiteral("2026-01-05"), 30, 0.5)});
    EXPECT_EQ(v.energySection()->totalLabel()->text(), QStringLiteral("1% total"));
    EXPECT_FALSE(v.energySection()->isShowingChart());
    EXPECT_TRUE(shown(v.energySection()->emptyCard()));
    EXPECT_TRUE(v.screenSection()->isShowingChart());
    EXPECT_EQ(v.screenSection()->totalLabel()->text(), QStringLiteral("1h 30m total"));
    v.grab(); // both states paint
}

TEST_F(DailyUsageViewTest, ChoosingARangeQueriesAtOnceAndOnlyWhenItChanges)
{
    DailyUsageView& v = section();
    fetch.answerLast(twoGoodDays());
    // Chips 0, 1 and 2 stand for 7, 30 and 90 days. The request goes out within the click, with no
    // timer to advance first.
    v.chips()[1]->click();
    EXPECT_EQ(v.range(), Range::last30d);
    ASSERT_EQ(fetch.requests.size(), 2u);
    EXPECT_EQ(fetch.requests[1].days, 30);
    EXPECT_TRUE(v.chips()[1]->isSelected());
    EXPECT_FALSE(v.chips()[0]->isSelected());
    v.chips()[1]->click();
    EXPECT_EQ(fetch.requests.size(), 2u) << "the selected chip again changes nothing";
    v.chips()[2]->click();
    EXPECT_EQ(fetch.requests.back().days, 90);
}

TEST_F(DailyUsageViewTest, OnlyTheLatestRequestsAnswerIsApplied)
{
    DailyUsageView& v = section();
    v.setRange(Range::last30d);
    ASSERT_EQ(fetch.requests.size(), 2u);
    const Rows thirty = {day(QStringLiteral("2025-12-10"), 200, 40), day(QStringLiteral("2026-01-05"), 100, 20)};
    // The newer request is answered first. Were the empty 7-day answer applied after it, the rows
    // would vanish and the collecting state would come back, so the count of applied reloads must
    // stop at 1.
    fetch.answer(1, thirty);
    fetch.answer(0, {}); // the 7-day answer arrives late
    EXPECT_EQ(v.rollups(), thirty);
    EXPECT_EQ(v.reloadsApplied(), 1);
    EXPECT_TRUE(shown(v.chartsBox()));
}

TEST_F(DailyUsageViewTest, TheStatusLineAgesOnTheTickerWithoutANewSample)
{
    // Set before the section exists, so its very first status text already has a sample to
    // describe.
    sampler.setLastSampleAt(scheduler.now());
    DailyUsageView& v = section();
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Just collected"));
    EXPECT_EQ(v.statusDotColor(), systemColor(SystemColor::green, ColorScheme::light));
    scheduler.advance(DailyUsageView::kStatusTickInterval);
    EXPECT_EQ(v.statusTick(), 1);
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Collected 15 seconds ago"));
    // Five more ticks make six: 6 x 15 = 90 seconds, shown as one whole minute. The dot has left
    // green by then although no sample or reload came in between.
    scheduler.advance(DailyUsageView::kStatusTickInterval * 5);
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Collected 1 min ago"));
    EXPECT_EQ(v.statusDotColor(), systemColor(SystemColor::yellow, ColorScheme::light));
    EXPECT_EQ(v.statusTick(), 6);
}

TEST_F(DailyUsageViewTest, TheTickerRunsOnceAndOnlyWhileShown)
{
    DailyUsageView& v = section();
    EXPECT_TRUE(v.isStatusTickerRunning());
    // show() has already started the ticker, so this call must find it running and add no second
    // timer.
    v.startStatusTicker(); // appearing again without disappearing
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
    scheduler.advance(DailyUsageView::kStatusTickInterval);
    EXPECT_EQ(v.statusTick(), 1) << "one ticker, not two";

    v.hide();
    EXPECT_FALSE(v.isStatusTickerRunning());
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    scheduler.advance(DailyUsageView::kStatusTickInterval * 4);
    EXPECT_EQ(v.statusTick(), 1);
    // Counted before the two changes that would each reload a visible section: a new sample and
    // another range.
    const std::size_t asked = fetch.requests.size();
    sampler.setLastSampleAt(scheduler.now());
    v.setRange(Range::last90d);
    EXPECT_EQ(fetch.requests.size(), asked) << "a hidden section loads nothing";

    v.show();
    // One request covers both changes missed while hidden, and it asks for the newer range.
    EXPECT_EQ(fetch.requests.size(), asked + 1);
    EXPECT_EQ(fetch.requests.back().days, 90) << "the range chosen while hidden is kept";
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
    // Destroyed while still shown, so hide() is not what stops the timer here.
    view.reset();
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "the ticker goes with the section";
}

TEST_F(DailyUsageViewTest, AnAnswerForASectionThatHasGoneIsDropped)
{
    int changes = 0;
    // Outlives nothing it needs: the counter is a local of this test, and the connection ends with
    // the section.
    QObject::connect(&section(), &DailyUsageView::rollupsChanged, [&changes] { ++changes; });
    ASSERT_EQ(fetch.requests.size(), 1u);
    ASSERT_TRUE(fetch.requests[0].owner.alive());
    view.reset();
    // The platform's delivery drops an answer whose owner has gone; one that outlived the section would be applied
    // to freed memory.
    ASSERT_FALSE(fetch.requests[0].owner.alive()) << "the request's owner goes with the section";
    fetch.answerLast(twoGoodDays());
    EXPECT_EQ(changes, 0);
}

// Through the engine's reads over a real store: the day window and the developer switches.
class DailyUsageStoreTest : public EnergyDashboardFixture {
protected:
    // The reads finish in the background, so settle() runs before the view is returned; without it
    // the rows would not be there yet.
    DailyUsageView& section()
    {
        view = std::make_unique<DailyUsageView>(
            DailyUsageView::Dependencies{DailyUsageView::fetchFrom(reads), sampler, scheduler});
        view->show();
        settle();
        return *view;
    }
    // Takes offsets back from the scheduler's today, 0 being today itself. Keys come from the
    // store's own day keys, so they match what its queries look for, and the write runs on the
    // store's queue and is finished on return.
    void storeDays(std::initializer_list<int> daysAgo)
    {
        store.queue().sync([&] {
            for (int ago : daysAgo)
                store.upsertDailyBattery(day(store.dayKeys().key(scheduler.now().addDays(-ago)), 60, 8.0));
        });
    }
    // Belongs to the derived class, so it is destroyed before the fixture's store, reads and
    // scheduler.
    std::unique_ptr<DailyUsageView> view;
};

TEST_F(DailyUsageStoreTest, SevenDaysCountOnlyTheRowsOfTheLastSevenCalendarDays)
{
    // The 7-day range holds day 0 alone and leaves out 10 and 20; the 30-day range below holds all
    // three.
    storeDays({0, 10, 20});
    DailyUsageView& v = section();
    EXPECT_EQ(v.rollups().size(), 1u);
    EXPECT_TRUE(shown(v.collectingState()));
    EXPECT_EQ(v.daysCollectedLabel()->text(), QStringLiteral("Days collected so far: 1"));

    // Longer ranges are only offered with the charts; the range itself still reaches further.
    v.setRange(Range::last30d);
    settle();
    EXPECT_EQ(v.rollups().size(), 3u);
    EXPECT_TRUE(shown(v.chartsBox()));
    EXPECT_EQ(v.rollups().front().date, store.dayKeys().key(scheduler.now().addDays(-20))) << "oldest first";
}

TEST_F(DailyUsageStoreTest, ForcedEmptyDataShowsTheCollectingStateWithZeroDays)
{
    storeDays({0, 1, 2});
    // Switched on before the first read. The three stored days would be enough for charts, so a
    // count of 0 shows that the reads hold them back.
    setForceEmpty(true);
    DailyUsageView& v = section();
    EXPECT_TRUE(v.rollups().empty());
    EXPECT_EQ(v.daysCollectedLabel()->text(), QStringLiteral("Days collected so far: 0"));
}

} // namespace
