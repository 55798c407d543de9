/*
 * Checks how a process picks its platform and how a lost simulator is started again. The factory
 * tests create the simulated platform in a temporary home, where the first create starts a
 * simulator and the second finds it by the same socket path. The supervisor tests replace the
 * start with a lambda that records the virtual time, so waits of minutes pass at once. There,
 * linkChanged() is the only input, and the log and the recorded start times are what is checked.
 */
#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSupervisor.h"
#include "platform/sim/SocketSimChannel.h"
#include "support/TempHome.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// --- the one choice of a process -----------------------------------------------------------------

TEST(PlatformFactoryTest, KindsByNameAndTheLinuxPlatformIsNotThereYet)
{
    // Names map to kinds whether or not the kind can be created: "linux" is recognised here and
    // refused by create() below, while an unknown name gives no kind.
    EXPECT_EQ(PlatformFactory::kindFromName(QStringLiteral("sim")), PlatformKind::simulatedMac);
    EXPECT_EQ(PlatformFactory::kindFromName(QStringLiteral("linux")), PlatformKind::linuxDesktop);
    EXPECT_EQ(PlatformFactory::kindFromName(QStringLiteral("mac")), std::nullopt);

    testing_support::TempHome home;
    ManualScheduler scheduler;
    const auto linuxPlatform =
        PlatformFactory::create({PlatformKind::linuxDesktop, std::nullopt, {}, {}}, home.paths(), scheduler);
    ASSERT_FALSE(linuxPlatform);
    EXPECT_TRUE(linuxPlatform.error().contains(QStringLiteral("not available yet")));
}

TEST(PlatformFactoryTest, SimPlatformStartsASimulatorWhenNoneServesAndSharesARunningOne)
{
    testing_support::TempHome home;
    ManualScheduler scheduler;
    QStringList log;
    auto logSink = [&log](const QString& line) { log << line; };
    const PlatformChoice choice{PlatformKind::simulatedMac, std::nullopt, {}, {}};
    auto first = PlatformFactory::create(choice, home.paths(), scheduler, logSink);
    ASSERT_TRUE(first) << first.error().toStdString();
    // Derived from the home's runtime folder. Both create() calls use the same home, so both lead
    // to this one socket.
    const QString socketPath = SocketSimChannel::socketPath(home.paths().runtime());
    // Whatever happens below, the simulator started here does not outlive the test by its idle time.
    const auto shutdown =
        qScopeGuard([&] { (void)SocketSimChannel(socketPath).call(QString::fromLatin1(simproto::kShutdown)); });

    // Starting the simulator is reported with a single line. The second create() must leave the
    // count at 1, which is how the sharing is seen.
    EXPECT_EQ(log.size(), 1);
    const auto snapshot = first.value()->powerSources().copySnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->descriptions.empty());
    EXPECT_GE(first.value()->systemInfo().operatingSystemVersion().major, 15);
    EXPECT_EQ(first.value()->statusBar(), nullptr) << "none was chosen";
    EXPECT_FALSE(first.value()->mailComposer().isAvailable());

    // The first platform is still alive here, so its simulator is serving when the second one
    // looks for it.
    auto second = PlatformFactory::create(choice, home.paths(), scheduler, logSink);
    ASSERT_TRUE(second) << second.error().toStdString();
    EXPECT_EQ(log.size(), 1) << "the running simulator is used, not a second one";
    EXPECT_TRUE(second.value()->powerSources().copySnapshot());
}

// --- bringing a lost simulator back ----------------------------------------------------------------

// A supervisor whose starts run on a queue the test drains, over virtual time.
class SimSupervisorTest : public ::testing::Test {
protected:
    // Lets the queued starts finish and their outcomes reach the main thread.
    void settle()
    {
        // Three steps are needed: the first run handles what is already posted and may queue a
        // start, the sync waits for that start, and the second run delivers its outcome.
        scheduler.runPending();
        queue.sync([] {});
        scheduler.runPending();
    }
    // Moves virtual time a second at a time, letting each start's outcome arrive before the next second.
    void runFor(std::chrono::seconds span)
    {
        // Steps of a second divide the waits of 1 to 30 s evenly, so the recorded times come out
        // as exact whole seconds.
        for (auto passed = 0s; passed < span; passed += 1s) {
            scheduler.advance(1s);
            settle();
        }
    }
    // The virtual times (ms since the start) at which a simulator was asked for.
    std::vector<long long> startTimes() const
    {
        // The list is filled on the starts queue and read on the test's thread, so both sides take
        // the lock and the caller gets a copy.
        std::lock_guard lock(mutex);
        return starts;
    }

    ManualScheduler scheduler;
    SerialQueue queue{QStringLiteral("test-starts")};
    QStringList log;
    mutable std::mutex mutex;
    std::vector<long long> starts;
    // Read under the lock on the starts queue. A test that wants failures sets it before the first
    // loss, while no start is under way.
    Result<void, QString> nextOutcome = Result<void, QString>::success();
    // Declared last because it uses the scheduler, the queue and, through its lambdas, the members
    // above; it is therefore destroyed before them.
    SimSupervisor supervisor{QStringLiteral("/home/me/run"), scheduler, queue,
                             [this](const std::atomic<bool>&) {
                                 std::lock_guard lock(mutex);
                                 starts.push_back(scheduler.elapsed().count());
                                 return nextOutcome;
                             },
                             [this](const QString& line) { log << line; }};
};

TEST_F(SimSupervisorTest, ALossIsLoggedOnceAndStartsBackOffUntilTheChannelIsBack)
{
    // Three reports of the same loss count as one: one log line and one series of starts.
    for (int i = 0; i < 3; ++i)
        supervisor.linkChanged(false);
    settle();
    EXPECT_TRUE(supervisor.isLost());
    EXPECT_EQ(log, QStringList{QStringLiteral("⚠️ Lost the simulated Mac at /home/me/run; reconnecting")});

    // Each start finds no channel back yet, so the next one waits twice as long, at most 30 s.
    runFor(125s);
    // The waits are 1, 2, 4, 8 and 16 s, and then 30 s since 32 is over the limit: 1, 3, 7, 15,
    // 31, 61, 91 and 121 s. The next would be at 151 s, past the 125 s that ran. The starts
    // themselves succeed here, yet the series goes on, because only linkChanged(true) ends a loss.
    EXPECT_EQ(startTimes(), (std::vector<long long>{1000, 3000, 7000, 15000, 31000, 61000, 91000, 121000}));

    supervisor.linkChanged(true);
    settle();
    EXPECT_FALSE(supervisor.isLost());
    EXPECT_EQ(log.last(), QStringLiteral("✅ The simulated Mac at /home/me/run is back"));
    // Four times the longest wait, so a start that was still pending would show up.
    runFor(120s);
    EXPECT_EQ(startTimes().size(), 8u) << "no start once the Mac is back";
    EXPECT_EQ(log.size(), 2);
}

TEST_F(SimSupervisorTest, EveryLossIsLoggedAndAFailedStartOncePerLoss)
{
    // The line break in the text checks that a message stays on one log line.
    nextOutcome = Result<void, QString>::failure(QStringLiteral("cannot find ambrel-sim\nbeside this program"));
    supervisor.linkChanged(false);
    settle();
    runFor(8s);
    // Eight seconds cover the starts at 1, 3 and 7 s. All three fail, but the log holds only the
    // loss and one failure.
    ASSERT_EQ(startTimes().size(), 3u);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], QStringLiteral("⚠️ Could not start a simulated Mac: cannot find ambrel-sim\\nbeside this "
                                     "program; trying again"))
        << "escaped: one line per message";

    // The link returns and drops again with no settling in between, and both changes are still
    // logged: two earlier lines plus "back" and "lost" make 4.
    supervisor.linkChanged(true);
    supervisor.linkChanged(false);
    settle();
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(log[3], QStringLiteral("⚠️ Lost the simulated Mac at /home/me/run; reconnecting"));
}

TEST_F(SimSupervisorTest, NothingHappensWhileTheLinkHolds)
{
    // Reporting a working link that was never lost is not a return, so no line is written and no
    // start is made.
    supervisor.linkChanged(true);
    settle();
    runFor(60s);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(startTimes().empty());
}

} // namespace
