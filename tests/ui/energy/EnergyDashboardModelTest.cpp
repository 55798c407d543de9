/*
 * Drives an EnergyDashboardModel on a test scheduler and checks when it loads, what it applies and
 * which answers it drops. Showing the model starts a load and the refresh timer; the store's
 * answers land in settle(), and dataChanged tells that a load was applied. generation() goes up by
 * one with each load asked for, so the tests count loads without waiting for answers. The model
 * shares the fixture's sampler and scheduler, so a new sample time or a step of the clock is what
 * makes it reload.
 */
#include "ui/energy/EnergyDashboardModel.h"

#include "tests/ui/energy/EnergyDashboardFixture.h"

#include <QtTest/QSignalSpy>

#include <future>

using namespace energy;
using namespace energyui;

namespace {

using namespace std::chrono_literals;

class EnergyDashboardModelTest : public EnergyDashboardFixture {
protected:
    // Keeps the model's order, so a comparison checks the ranking as well as the set of apps.
    std::vector<QString> rowIds() const
    {
        std::vector<QString> ids;
        for (const EnergyAppAggregate& row : model.rows())
            ids.push_back(row.bundleId);
        return ids;
    }

    // Built from members of the base fixture, which are constructed before it and destroyed after
    // it.
    EnergyDashboardModel model{reads, sampler, scheduler};
};

TEST_F(EnergyDashboardModelTest, ShowingLoadsTheWindowsRowsCountAndOldestSampleTogether)
{
    // Connected before the model is shown, so the first load's signal is counted too.
    QSignalSpy applied(&model, &EnergyDashboardModel::dataChanged);
    model.setShown(true);
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.rows().empty()) << "nothing is applied before the store answers";
    settle();
    EXPECT_EQ(applied.count(), 1) << "three answers, one change";
    EXPECT_EQ(rowIds(), std::vector<QString>{"com.a"});
    EXPECT_EQ(model.totalSamples(), 6);
    ASSERT_TRUE(model.earliestSample());
    // Compared in whole seconds, so milliseconds play no part.
    EXPECT_EQ(model.earliestSample()->toSecsSinceEpoch(), scheduler.now().addDays(-3).toSecsSinceEpoch());
    EXPECT_FALSE(model.isLoading());
}

TEST_F(EnergyDashboardModelTest, ForcedEmptyDataLoadsNothing)
{
    // Set before the model is shown, so that the first load already meets it.
    setForceEmpty(true);
    model.setShown(true);
    settle();
    EXPECT_TRUE(model.rows().empty());
    EXPECT_EQ(model.totalSamples(), 0);
    EXPECT_EQ(model.earliestSample(), std::nullopt);
}

TEST_F(EnergyDashboardModelTest, AWindowChangeReloadsAtOnceAndRestartsTheRefreshTimer)
{
    model.setShown(true);
    settle();
    // Uses up 10 s of the 15 s period, so a timer that was not restarted would fire 5 s after the
    // change.
    scheduler.advance(10s);
    const auto before = model.generation();
    model.setWindow(EnergyTimeWindow::last7d);
    EXPECT_EQ(model.generation(), before + 1) << "the change loads at once";
    settle();
    EXPECT_EQ(rowIds(), (std::vector<QString>{"com.b", "com.a"}));
    // The cadence starts again from the change: nothing at the old timer's 15 s, a load 15 s after the change.
    scheduler.advance(10s);
    settle();
    EXPECT_EQ(model.generation(), before + 1);
    // 10 s and 5 s make the full 15 s since the change.
    scheduler.advance(5s);
    EXPECT_EQ(model.generation(), before + 2);
    EXPECT_TRUE(model.isRefreshTimerActive());
}

TEST_F(EnergyDashboardModelTest, ANewSampleReloadsAndEveryTickLoadsWhileShown)
{
    model.setShown(true);
    settle();
    const auto first = model.generation();
    scheduler.advance(15s);
    // The load has to be answered before the next tick, because a tick during an unanswered load
    // asks for nothing.
    settle();
    scheduler.advance(15s);
    settle();
    EXPECT_EQ(model.generation(), first + 2);
    scheduler.advance(7s);
    // Loads at once, 7 s into the period, without waiting for the tick.
    sampler.setLastSampleAt(scheduler.now());
    EXPECT_EQ(model.generation(), first + 3);
    settle();
    // Restarted by the sample: 8 s on (where the old timer was due) nothing, 15 s after the sample a tick.
    scheduler.advance(8s);
    EXPECT_EQ(model.generation(), first + 3);
    scheduler.advance(7s);
    EXPECT_EQ(model.generation(), first + 4);
}

TEST_F(EnergyDashboardModelTest, HiddenStopsTheTimerAndIgnoresSamples)
{
    model.setShown(true);
    settle();
    model.setShown(false);
    EXPECT_FALSE(model.isRefreshTimerActive());
    const auto generation = model.generation();
    // Long enough for four ticks of 15 s, had the timer kept running.
    scheduler.advance(60s);
    sampler.setLastSampleAt(scheduler.now());
    model.setWindow(EnergyTimeWindow::last30d);
    settle();
    EXPECT_EQ(model.generation(), generation);
    // Showing again loads the window chosen meanwhile and starts a new timer.
    model.setShown(true);
    EXPECT_TRUE(model.isRefreshTimerActive());
    settle();
    EXPECT_EQ(rowIds(), (std::vector<QString>{"com.b", "com.a"}));
}

TEST_F(EnergyDashboardModelTest, AnOlderLoadsAnswersAreDropped)
{
    model.setShown(true);
    settle();
    // Made after the first load has settled, so it counts only what the two window changes apply.
    QSignalSpy applied(&model, &EnergyDashboardModel::dataChanged);
    // The 30-day load is asked for first, then the 24-hour one, before either has answered; a sample lands between
    // the two, so the older load's count differs from the newer one's.
    model.setWindow(EnergyTimeWindow::last30d);
    store.queue().async([this] {
        store.insertSamples(scheduler.now().addSecs(-30), 60, true, {{"com.a", {}, 1.0, {}}});
    });
    model.setWindow(EnergyTimeWindow::last24h);
    settle();
    EXPECT_EQ(applied.count(), 1) << "only the latest load is applied";
    EXPECT_EQ(rowIds(), std::vector<QString>{"com.a"});
    // The first load counted 6 samples. The older load is asked for before the insert and the
    // newer one after it, so 7 can only come from the newer.
    EXPECT_EQ(model.totalSamples(), 7) << "no answer of the older load is mixed in";
}

TEST_F(EnergyDashboardModelTest, ASlowStoreKeepsTheLastRowsAndTicksDoNotPileUp)
{
    model.setShown(true);
    settle();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Holds up the store's queue, so reads asked for later wait behind this block until the
    // promise is set. The block has its own copy of the shared future.
    store.queue().async([released] { released.wait(); });

    model.setWindow(EnergyTimeWindow::last7d);
    const auto asked = model.generation();
    // Runs only what the main side has waiting; the store cannot answer yet.
    scheduler.runPending();
    EXPECT_EQ(rowIds(), std::vector<QString>{"com.a"}) << "the last rows stay while the store is busy";
    // Ticks while that load is out ask for nothing more.
    scheduler.advance(45s);
    EXPECT_EQ(model.generation(), asked);

    release.set_value();
    settle();
    EXPECT_EQ(rowIds(), (std::vector<QString>{"com.b", "com.a"}));
    EXPECT_FALSE(model.isLoading());
}

TEST_F(EnergyDashboardModelTest, SelectionIsKeptAcrossLoads)
{
    QSignalSpy selections(&model, &EnergyDashboardModel::selectionChanged);
    model.selectApp(QStringLiteral("com.b"));
    // Choosing the same app again changes nothing and sends no signal.
    model.selectApp(QStringLiteral("com.b"));
    EXPECT_EQ(selections.count(), 1);
    model.setShown(true);
    settle();
    EXPECT_EQ(model.selectedBundleId(), QStringLiteral("com.b")); // not among the 24-hour rows, still kept
    model.selectApp(std::nullopt);
    EXPECT_EQ(model.selectedBundleId(), std::nullopt);
}

} // namespace
