/*
 * Drives AppTerminator and DisplayBrightness against fakes, with a real LogManager writing to a
 * temporary home so that the log lines can be checked too. The terminator tests control time by
 * hand: work goes to a background worker, its outcomes come back through the manual scheduler, and
 * a test has to settle both before it looks at the fake workspace. The brightness tests need no
 * clock and check return values, the fake's call counters and the log.
 */
#include "foundation/AppTerminator.h"
#include "foundation/DisplayBrightness.h"
#include "support/LogLines.h"

#include "fakes/FakeDisplays.h"
#include "fakes/FakeWorkspace.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using namespace foundation;

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TempHome;
using Obeys = FakeWorkspace::OnTerminate;

// A logger writing under a temporary home, read back without its version prefix.
class LoggedTest : public testing::Test {
protected:
    LoggedTest()
    {
        LogManager::Environment environment;
        // The folder is copied into the callback, so the logger's environment holds no reference
        // to this local or to the fixture.
        const QString folder = home.paths().applicationSupport();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
    }

    std::vector<QString> logLines() { return testing_support::loggedMessageVector(*logger); }

    // Declared before the logger, so the logger is destroyed while the temporary home still
    // exists.
    TempHome home;
    std::unique_ptr<LogManager> logger;
};

class AppTerminatorTest : public LoggedTest {
protected:
    // The workspace's calls made on the worker, and their outcomes handed back.
    void settle()
    {
        // The order matters: once the worker is idle its outcomes are waiting in the scheduler,
        // and runPending() then delivers them. The other way round, outcomes posted late would
        // stay undelivered and the checks after settle() would depend on thread timing.
        work.waitUntilIdle();
        scheduler.runPending();
    }
    void advance(platform::Duration duration)
    {
        // A timer that comes due here may hand new calls to the worker, hence the settle()
        // afterwards.
        scheduler.advance(duration);
        settle();
    }

    // Comes first because the terminator and the worker are both constructed from it, and members
    // are initialised in declaration order.
    platform::ManualScheduler scheduler;
    FakeWorkspace workspace;
    AppTerminator terminator{workspace, scheduler, *logger};
    platform::BackgroundWork work{scheduler}; // after the workspace its calls use
};

// `running` is the order in which apps are added, and `expected` is compared as a sequence, so
// order and repeats both count.
struct MatchCase {
    const char* name;
    std::vector<const char*> running;
    const char* asked;
    std::vector<const char*> expected;
};

TEST_F(AppTerminatorTest, RunningAppsPreferExactMatchesThenParentsAndChildrenByDot)
{
    // Related apps count when there is no exact match. Related means that one identifier followed
    // by a dot begins the other, in either direction: com.a.Editor plus a dot begins
    // com.a.Editor.Helper, but not com.a.EditorPro. An empty identifier matches nothing, not even
    // another empty one.
    const MatchCase cases[] = {
        {"exact match wins over its helper", {"com.a.Editor.Helper", "com.a.Editor"}, "com.a.Editor", {"com.a.Editor"}},
        {"every exact match, in list order",
         {"com.a.Editor", "com.b.Other", "com.a.Editor"},
         "com.a.Editor",
         {"com.a.Editor", "com.a.Editor"}},
        {"a child helper when the app itself is not running",
         {"com.b.Other", "com.a.Editor.Helper"},
         "com.a.Editor",
         {"com.a.Editor.Helper"}},
        {"the parent of the asked identifier", {"com.a.Editor"}, "com.a.Editor.Helper", {"com.a.Editor"}},
        {"related apps keep list order",
         {"com.a.Editor.B", "com.b.Other", "com.a.Editor.A"},
         "com.a.Editor",
         {"com.a.Editor.B", "com.a.Editor.A"}},
        {"a longer name without a dot is not related", {"com.a.EditorPro", "com.a.Edit"}, "com.a.Editor", {}},
        {"apps without an identifier never match", {""}, "", {}},
        {"an empty identifier matches nothing", {"com.a.Editor"}, "", {}},
        {"nothing running", {}, "com.a.Editor", {}},
    };
    for (const MatchCase& c : cases) {
        // A fresh workspace for each case keeps apps of earlier cases out of the list.
        FakeWorkspace apps;
        for (const char* id : c.running)
            apps.addApp(QString::fromLatin1(id));
        std::vector<QString> found;
        for (const platform::RunningApplication& app :
             AppTerminator::matchingApps(apps.runningApplications(), QString::fromLatin1(c.asked)))
            found.push_back(app.bundleIdentifier);
        std::vector<QString> expected;
        for (const char* id : c.expected)
            expected.push_back(QString::fromLatin1(id));
        EXPECT_EQ(found, expected) << c.name;
    }
}

TEST_F(AppTerminatorTest, QuitAppsForcesOnlyTheAppThatIgnoredThePoliteQuitAfterOneAndAHalfSeconds)
{
    // Neither app is an exact match for com.a.Editor, so both are reached as its children. One
    // obeys the polite request and the other ignores it, which separates the two outcomes of a
    // single call.
    const std::int64_t renderer = workspace.addApp(QStringLiteral("com.a.Editor.Renderer"), Obeys::obey);
    const std::int64_t indexer = workspace.addApp(QStringLiteral("com.a.Editor.Indexer"), Obeys::ignore);
    const std::int64_t unrelated = workspace.addApp(QStringLiteral("com.b.Other"), Obeys::ignore);

    terminator.quitApps(QStringLiteral("com.a.Editor"), work);
    settle();
    EXPECT_THAT(workspace.politeRequests(), ElementsAre(renderer, indexer));

    // 1499 ms is one millisecond short of the 1500 ms delay, and the next step of 1 ms reaches it,
    // so the two checks together pin the deadline exactly.
    advance(1499ms);
    EXPECT_THAT(workspace.forcedRequests(), IsEmpty());

    advance(1ms);
    EXPECT_THAT(workspace.forcedRequests(), ElementsAre(indexer));
    EXPECT_TRUE(workspace.isTerminated(indexer));
    EXPECT_FALSE(workspace.isTerminated(unrelated));
    // The line names the app that was forced, not the identifier that was asked for.
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("⚡️ AppTerminator: force-quitting com.a.Editor.Indexer")));
}

TEST_F(AppTerminatorTest, AppThatQuitsWithinTheDelayIsNeitherForcedNorLogged)
{
    // Ignoring the request keeps the app running until finish() ends it by hand.
    const std::int64_t slow = workspace.addApp(QStringLiteral("com.a.Editor"), Obeys::ignore);
    terminator.quitApps(QStringLiteral("com.a.Editor"), work);
    settle();
    advance(1s);
    workspace.finish(slow); // quit late, but before the deadline
    // Now 2 s have passed, beyond the 1.5 s deadline, so the check for survivors has had its
    // chance to run and found none.
    advance(1s);
    EXPECT_THAT(workspace.forcedRequests(), IsEmpty());
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(AppTerminatorTest, QuitAppsWithNoMatchOnlyLogs)
{
    workspace.addApp(QStringLiteral("com.b.Other"));
    terminator.quitApps(QStringLiteral("com.a.Editor"), work);
    settle();
    EXPECT_THAT(workspace.politeRequests(), IsEmpty());
    // With nobody asked to quit, no deadline is scheduled either.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("⚡️ AppTerminator: no running app matched com.a.Editor")));
}

TEST_F(AppTerminatorTest, TerminateLogsTheReasonThenQuitsOnALaterTurn)
{
    terminator.terminate(QStringLiteral("user chose Quit"));
    // The reason is already in the log while the quit is still queued, so the line does not depend
    // on anything that runs after the app begins to terminate.
    EXPECT_EQ(workspace.terminateSelfCalls(), 0);
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("🛑 Terminating app: user chose Quit")));
    scheduler.runPending();
    EXPECT_EQ(workspace.terminateSelfCalls(), 1);
}

class DisplayBrightnessTest : public LoggedTest {
protected:
    FakeDisplays displays;
    DisplayBrightness brightness{displays, *logger};
};

TEST_F(DisplayBrightnessTest, MissingLibraryIsLoggedOnceAndLeavesBrightnessAlone)
{
    displays.addDisplay(1, true, 0.4f);
    displays.setLibraryMissing(true);

    // The failed load is remembered. Two explicit loads, one read and one write follow, yet the
    // fake counts a single load attempt and the log holds a single line.
    EXPECT_FALSE(brightness.loadDisplayServices());
    EXPECT_FALSE(brightness.loadDisplayServices());
    EXPECT_EQ(brightness.brightness(1).error(), BrightnessError::servicesUnavailable);
    EXPECT_EQ(brightness.setBrightness(1, 0.9f).error(), BrightnessError::servicesUnavailable);

    EXPECT_EQ(displays.loadCalls(), 1);
    EXPECT_EQ(displays.brightnessCalls(), 0);
    EXPECT_EQ(displays.brightnessValue(1), 0.4f);
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Brightness: DisplayServices not available")));
}

TEST_F(DisplayBrightnessTest, MissingSymbolsHaveTheirOwnLineAndDropBothEntryPoints)
{
    displays.addDisplay(1, true, 0.4f);
    // Here the library is present but its functions are not. Callers get the same
    // servicesUnavailable error as for a missing library, and just the log line tells the two
    // apart.
    displays.setSymbolsMissing(true);

    EXPECT_FALSE(brightness.loadDisplayServices());
    EXPECT_EQ(brightness.brightness(1).error(), BrightnessError::servicesUnavailable);
    EXPECT_EQ(displays.brightnessCalls(), 0);
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Brightness: DisplayServices brightness symbols missing")));
}

TEST_F(DisplayBrightnessTest, BuiltInDisplayIsTheFirstOnlineOneThatIsBuiltIn)
{
    // The same object is asked again after each display is added, so finding nothing must not be
    // remembered.
    EXPECT_EQ(brightness.builtInDisplayID(), std::nullopt);
    displays.addDisplay(7, false);
    EXPECT_EQ(brightness.builtInDisplayID(), std::nullopt);
    displays.addDisplay(2, true);
    displays.addDisplay(3, true);
    EXPECT_EQ(brightness.builtInDisplayID(), 2u);
}

TEST_F(DisplayBrightnessTest, ReadsAndSetsClampedBrightnessAndReportsFailedCalls)
{
    displays.addDisplay(1, true, 0.25f);
    // Stops the test before value() is asked of a failed result.
    ASSERT_TRUE(brightness.brightness(1).ok());
    EXPECT_EQ(brightness.brightness(1).value(), 0.25f);

    // Out-of-range values succeed and are clamped to 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    // NaN has no nearest bound, so it is rejected and the display keeps the 0.0 set just before.
    EXPECT_TRUE(brightness.setBrightness(1, 1.7f).ok());
    EXPECT_EQ(displays.brightnessValue(1), 1.0f);
    EXPECT_TRUE(brightness.setBrightness(1, -0.2f).ok());
    EXPECT_EQ(displays.brightnessValue(1), 0.0f);
    EXPECT_EQ(brightness.setBrightness(1, std::numeric_limits<float>::quiet_NaN()).error(),
              BrightnessError::invalidBrightness);
    EXPECT_EQ(displays.brightnessValue(1), 0.0f);

    // From here on the fake's calls report failure. Reads and writes both turn that into
    // callFailed, and the error is the sole report, since the log stays empty.
    displays.setCallStatus(-536870201);
    EXPECT_EQ(brightness.brightness(1).error(), BrightnessError::callFailed);
    EXPECT_EQ(brightness.setBrightness(1, 0.5f).error(), BrightnessError::callFailed);
    EXPECT_THAT(logLines(), IsEmpty());
}

} // namespace
