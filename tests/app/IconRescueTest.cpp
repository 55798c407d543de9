/*
 * Drives whole app runs through the shell harness to check what happens when the menu bar icon is
 * missing: the rescue card after a removal, the celebration after a relaunch, and the help offered
 * at launch. Each test prepares defaults and system state, launches, then moves the scheduler's
 * clock past the checks and reads the log, the card and the counters. The relaunch leaves a
 * timestamp in the defaults, and the next start reads it, which ties the rescue tests to the
 * celebration tests. State that the launch reads must be set before launch() is called.
 */
#include "ShellHarness.h"

#include "app/MenuBarPreferences.h"
#include "app/OnboardingManager.h"
#include "app/RegisteredDefaults.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/iconhelp/MenuBarIconHelpPanel.h"
#include "ui/iconhelp/MenuBarIconHelpView.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include <QtWidgets/QAbstractButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace menubar;
using namespace iconhelp;

namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;

const QString kPendingKey = QString::fromLatin1(MenuBarIconVisibility::kCelebrationPending.name);

// The pending key holds seconds since 1970 as a double. Taking them from the scheduler's clock and
// not the system's keeps ages exact: 1500 ms after the epoch gives 1.5.
double secondsSince1970(const platform::ManualScheduler& scheduler)
{
    return static_cast<double>(scheduler.now().toMSecsSinceEpoch()) / 1000.0;
}

// For lines that go on with details the tests leave open; a full match would break whenever those
// details change.
bool anyStartsWith(const QStringList& lines, const QString& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&prefix](const QString& line) { return line.startsWith(prefix); });
}

MenuBarIconHelpManager& help(ShellRun& run)
{
    return run.shared->menuBarIconHelp();
}

// Finds a card button by its object name. The result is null both when no card is open and when
// the card has no such button, so callers assert on it before they click.
QAbstractButton* cardButton(ShellRun& run, const char* name)
{
    QWidget* panel = help(run).panel();
    return panel ? panel->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

TEST(RemovedIconRescue, DraggingTheIconOffShowsTheRescueCardAndPutItBackRelaunchesOnce)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    // Drops the lines of the launch, so the next call returns only what the removal logged.
    run.newLogLines();
    run.item()->removeByUser();
    run.scheduler.runPending();

    const QStringList lines = run.newLogLines();
    EXPECT_THAT(lines, Contains(QStringLiteral("⚠️ Menu bar icon removed by user (⌘-drag off)")));
    EXPECT_THAT(lines, Contains(QStringLiteral("Menu bar help card: showing removal rescue")));
    ASSERT_TRUE(help(run).isShowingRemovalRescue());
    ASSERT_EQ(help(run).view()->variant(), MenuBarIconHelpVariant::rescue);

    QAbstractButton* putBack = cardButton(run, "trailingButton");
    ASSERT_NE(putBack, nullptr);
    putBack->click();
    // The scheduler has not run since the first press, so the process is still alive and the card
    // can still take a click.
    putBack->click();
    EXPECT_EQ(run.relaunches, 1) << "a second press during the relaunch starts nothing";
    EXPECT_TRUE(run.app->preferences().menuBarIconInserted());
    // A missing key reads as 0, so a value above 0 shows that the timestamp was written.
    EXPECT_GT(run.defaults().doubleForKey(kPendingKey), 0) << "the next process celebrates";
    run.scheduler.runPending();
    EXPECT_EQ(run.terminations, 1);
}

TEST(RemovedIconRescue, QuitEndsTheAppWithTheRescueReason)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    run.item()->removeByUser();
    run.scheduler.runPending();
    ASSERT_NE(cardButton(run, "leadingButton"), nullptr);
    cardButton(run, "leadingButton")->click();
    EXPECT_EQ(run.terminations, 1);
    // Quit and the relaunch button both end the process; this tells the two paths apart.
    EXPECT_EQ(run.relaunches, 0);
}

TEST(RemovedIconRescue, PuttingTheIconBackIsCheckedOneAndAHalfSecondsLater)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    run.item()->removeByUser();
    run.scheduler.runPending();
    run.newLogLines();
    // The switch is written through the preferences and not through the status item, the way a
    // settings control would bring the icon back.
    run.app->preferences().setMenuBarIconInserted(true);
    EXPECT_THAT(run.newLogLines(), Contains(QStringLiteral("Menu bar icon re-inserted")));
    // The check is due at 1500 ms: at 1499 ms its line must be missing, and the one millisecond
    // that follows brings it.
    run.scheduler.advance(1499ms);
    EXPECT_FALSE(anyStartsWith(run.newLogLines(), QStringLiteral("Menu bar icon [icon restored]")));
    run.scheduler.advance(1ms);
    run.settleBatteryReads(); // the line waits for a look at the running applications, made on the worker
    EXPECT_TRUE(anyStartsWith(run.newLogLines(), QStringLiteral("Menu bar icon [icon restored]: visible")));
}

// The new process after a relaunch: the key written `age` seconds before the label appears, the icon
// visible from `visibleAfter` (or never).
struct CelebrationCase {
    const char* name;
    // In seconds, measured against the limit of 30: 5 lies inside it and 31 outside.
    double age;
    // Empty means the icon never shows, 0 ms that it shows from the start, and 1500 ms that it is
    // hidden at first and shows later.
    std::optional<platform::Duration> visibleAfter;
    bool celebrates;
};

TEST(RelaunchCelebration, CelebratesWithinThirtySecondsOnceTheIconShows)
{
    const std::vector<CelebrationCase> cases{
        {"visible at the first check", 5, 0ms, true},
        {"visible only by the retry", 5, 1500ms, true},
        {"never visible: dropped at the retry", 5, std::nullopt, false},
        {"too old", 31, 0ms, false},
    };
    for (const CelebrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        ShellRun& run = shell.start();
        run.defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), true);
        // Stored before the launch, as the previous process would have left it. With an age of 31
        // the value lies 31 seconds before the scheduler's present time.
        run.defaults().set(kPendingKey, secondsSince1970(run.scheduler) - c.age);
        run.launch();
        FakeStatusBarWindow* window = run.item()->fakeWindow();
        // An empty optional does not equal 0 ms, so the icon starts hidden both for the late case
        // and for the one that never shows.
        window->setOcclusionVisible(c.visibleAfter == 0ms);
        if (c.visibleAfter && *c.visibleAfter > 0ms) {
            run.scheduler.advance(*c.visibleAfter);
            window->setOcclusionVisible(true);
        }
        // Long enough to pass the first check and the retry. The late case ends at 3600 ms in all,
        // the others at 2100 ms.
        run.scheduler.advance(2100ms);
        EXPECT_EQ(run.logLines().contains(QStringLiteral("Menu bar help card: celebrating (icon fixed via relaunch)")),
                  c.celebrates);
        // Also holds for the case that is too old and the one never visible, so a leftover key
        // cannot set off a celebration at some later start.
        EXPECT_FALSE(run.defaults().hasStoredValue(kPendingKey)) << "the key is gone either way";
        EXPECT_FALSE(anyStartsWith(run.logLines(), QStringLiteral("Menu bar help card: showing")))
            << "a start after a relaunch never offers the hidden-icon help";
    }
}

struct LaunchHelpCase {
    const char* name;
    bool onboarded;
    // Seconds between boot and launch: 120 counts as a start at login, 600 as a launch by hand.
    std::int64_t uptime;
    bool managerRunning;
    bool offered;
};

TEST(LaunchHelp, OffersTheHelpCardOnlyForAManualLaunchWithAHiddenIcon)
{
    const std::vector<LaunchHelpCase> cases{
        {"manual launch", true, 600, false, true},
        {"at login", true, 120, false, false},
        {"a manager runs", true, 600, true, false},
        {"before onboarding", false, 600, false, false},
    };
    for (const LaunchHelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        ShellRun& run = shell.start();
        run.defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), c.onboarded);
        // Turns the uptime into a boot time on the scheduler's clock. It has to be set before the
        // launch, which starts the read.
        run.systemInfo->setBootTime(run.scheduler.now().toSecsSinceEpoch() - c.uptime);
        if (c.managerRunning) run.workspace->addApp(QStringLiteral("com.jordanbaird.ice"));
        run.launch();
        run.platform->backgroundWork().waitUntilIdle(); // the boot time, read on the worker at the start
        // Hidden after the launch but before the clock moves, so the launch check that follows
        // finds the icon hidden in all four cases.
        run.item()->fakeWindow()->setOcclusionVisible(false);
        run.scheduler.advance(2s);
        run.settleBatteryReads(); // the running applications and the boot time are read on the worker
        EXPECT_TRUE(anyStartsWith(run.logLines(), QStringLiteral("Menu bar icon [launch]: HIDDEN")));
        // The card comes some time after the HIDDEN line, so the clock goes on before the panel is
        // looked for. Without this step a missing card would prove nothing.
        run.scheduler.advance(600ms);
        EXPECT_EQ(help(run).panel() != nullptr, c.offered);
    }
}

} // namespace
