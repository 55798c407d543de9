/*
 * Runs the app through the shell harness to check the services behind the menu bar item: its
 * label, its dropdown, the launch tasks and the battery alerts. Time moves only through the
 * scheduler, so delays are tested just before and just at their end. Battery reads finish on a
 * worker, which is why tests that follow a level settle those reads before they look. Defaults
 * needed at the start are written between start() and launch().
 */
#include "ShellHarness.h"

#include "app/AlertCoordinator.h"
#include "app/AppNotifications.h"
#include "app/OnboardingManager.h"
#include "app/RegisteredDefaults.h"
#include "battery/BatteryService.h"
#include "ui/dropdown/DropdownPanel.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace foundation;
using namespace settings;
using namespace dropdown;

namespace {

using ::testing::Contains;
using ::testing::Not;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

TEST(MenuBarLabel, ShowsThePercentageAsTextUntilTheFirstImageIsDrawn)
{
    ShellHarness shell;
    ShellRun& run = shell.start(85);
    // Builds the app and its body without a full launch, which leaves the moment before the first
    // image open to inspection.
    run.construct();
    run.app->body();
    ASSERT_NE(run.item(), nullptr);
    EXPECT_TRUE(run.item()->image().isNull());
    EXPECT_EQ(run.item()->title(), QStringLiteral("85%"));

    // Drawing the image and starting the services both wait in the scheduler, so neither holds up
    // the first label.
    run.scheduler.runPending();
    EXPECT_FALSE(run.item()->image().isNull());
    EXPECT_TRUE(run.app->menuBarServices()->hasStarted());
}

TEST(MenuBarLabel, TheImageFollowsTheBatteryLevelAtOnce)
{
    ShellHarness shell;
    ShellRun& run = shell.start(62);
    run.launch();
    // A QImage copy shares its pixels until one side changes, so this keeps the old picture for
    // the comparison below.
    const QImage before = run.item()->image();

    run.changePowerSource(12);
    EXPECT_EQ(run.app->battery().percent(), 12);
    EXPECT_NE(run.item()->image(), before);
}

TEST(MenuBarServices, StartOncePerProcessHoweverOftenTheLabelAppears)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    // The user takes the item off the bar and puts it back: the label appears a second time.
    run.item()->removeByUser();
    // Taking the item off also turns the stored switch off; setting it to true again is what
    // brings the item back.
    EXPECT_FALSE(run.defaults().boolForKey(QStringLiteral("menuBarIconInserted")));
    run.defaults().set(QStringLiteral("menuBarIconInserted"), true);
    run.scheduler.runPending();
    ASSERT_TRUE(run.item()->isVisible());

    // One update at launch and one when the item returns.
    EXPECT_EQ(run.devicePins->updateCalls(), 2) << "the pins follow every appearance";
    EXPECT_EQ(run.hotKeys->registerCalls(), 1);
    // Taken after the second appearance. A second wake observer would make the next wake add two
    // reads and not one.
    const int reads = run.powerSources->snapshotCalls();
    run.platform->notificationCenter().post(QString::fromLatin1(kWorkspaceDidWakeNotification));
    run.settleBatteryReads();
    EXPECT_EQ(run.powerSources->snapshotCalls(), reads + 1) << "one wake observer, not one per appearance";
}

TEST(MenuBarServices, AClickDuringOnboardingBringsTheWelcomeBackInsteadOfThePanel)
{
    ShellHarness shell;
    ShellRun& run = shell.start(62);
    run.launch();
    OnboardingManager& onboarding = run.app->onboardingManager();
    ASSERT_NE(onboarding.onboardingWindow(), nullptr) << "a first run shows onboarding";

    run.item()->performClick();
    EXPECT_EQ(run.app->menuBarExtra()->contentWindow(), nullptr);
    EXPECT_THAT(run.logLines(), Contains(QStringLiteral("Menu bar click during onboarding: revealing welcome flow")));

    // The same click does something else from here on: with onboarding complete it opens the
    // panel.
    onboarding.completeOnboarding();
    run.item()->performClick();
    auto* panel = qobject_cast<MenuBarExtraWindow*>(run.app->menuBarExtra()->contentWindow());
    ASSERT_NE(panel, nullptr);
    // Screen coordinates grow downwards, so a top edge at or beyond the item's bottom edge means
    // the panel does not cover it.
    EXPECT_GE(panel->contentFrame().top(), run.item()->fakeWindow()->frame().toRect().bottom()) << "below the item";
    run.item()->performClick();
    EXPECT_EQ(run.app->menuBarExtra()->contentWindow(), nullptr) << "a second click closes it";
}

// The panel is built while the app sits idle after its start, so the first click only shows it; never during
// onboarding, whose clicks bring the welcome back.
TEST(MenuBarServices, ThePanelIsBuiltSecondsAfterTheStartAndTheFirstClickOpensThatOne)
{
    for (const bool onboarded : {true, false}) {
        SCOPED_TRACE(onboarded ? "onboarded" : "during onboarding");
        ShellHarness shell;
        ShellRun& run = shell.start(62);
        // Decided before the launch, as a run without this key starts in onboarding.
        if (onboarded) run.defaults().set(QStringLiteral("hasCompletedOnboarding"), true);
        run.launch();
        MenuBarExtra& extra = *run.app->menuBarExtra();
        // Stops one millisecond before the preparation is due, so the next step lands exactly on
        // the delay.
        run.scheduler.advance(MenuBarExtra::kPanelPreparationDelay - std::chrono::milliseconds(1));
        EXPECT_EQ(extra.panel(), nullptr) << "start-up's own work goes first";
        run.scheduler.advance(std::chrono::milliseconds(1));
        if (!onboarded) {
            EXPECT_EQ(extra.panel(), nullptr);
            continue;
        }
        DropdownPanel* const prepared = extra.panel();
        ASSERT_NE(prepared, nullptr);
        EXPECT_FALSE(prepared->isOpen());

        run.item()->performClick();
        // The same pointer shows that the click opened the prepared panel and did not build
        // another.
        EXPECT_EQ(extra.panel(), prepared);
        EXPECT_NE(extra.contentWindow(), nullptr);
    }
}

TEST(MenuBarServices, TheOpenDropdownsHeaderFollowsTheMacWithinASecond)
{
    ShellHarness shell;
    ShellRun& run = shell.start(62);
    run.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), true);
    run.launch();
    run.item()->performClick();
    QWidget* window = run.app->menuBarExtra()->contentWindow();
    ASSERT_NE(window, nullptr);
    auto* header = window->findChild<MenuBarBatteryStatusHeaderView*>();
    ASSERT_NE(header, nullptr);
    // Starts from 62, so that the 14 seen later must have come from the change.
    ASSERT_EQ(header->inputs().percent, 62);

    run.setBattery(14);
    run.powerSources->emitChange();
    const platform::Duration start = run.scheduler.elapsed();
    // Moves in steps of 50 ms, at most 20 of them within the second. Each round first lets the
    // worker's battery read arrive, then advances the clock so that the header can pick it up.
    while (header->inputs().percent != 14 && run.scheduler.elapsed() - start < std::chrono::seconds(1)) {
        run.settleBatteryReads();
        run.scheduler.advance(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(header->inputs().percent, 14);
    EXPECT_LE(run.scheduler.elapsed() - start, std::chrono::seconds(1));
    EXPECT_EQ(run.app->menuBarExtra()->contentWindow(), window) << "the same opening, not a reopened panel";
    EXPECT_EQ(window->findChild<MenuBarBatteryStatusHeaderView*>(), header);
}

TEST(MenuBarServices, ShowsAboutOnceAfterLaunchWhenAsked)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), true);
    run.defaults().set(QStringLiteral("showAboutOnLaunch"), true);
    run.launch();
    // Nothing may open before the delay has passed; launch() alone must not present the window.
    EXPECT_EQ(run.shared->settingsFallback().window(), nullptr);
    run.scheduler.advance(MenuBarServices::kAboutCheckDelay);
    QWidget* window = run.shared->settingsFallback().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<SettingsWindowView*>()->selectedPage(), SettingsPage::about);

    // Clears the log so that the skip message can only come from the reopen that follows.
    run.newLogLines();
    run.app->delegate().applicationShouldHandleReopen(true);
    run.scheduler.advance(std::chrono::milliseconds(50));
    EXPECT_THAT(run.newLogLines(), Contains(QStringLiteral("⏭️ Skipping About: already presented this session")));
}

TEST(MenuBarServices, ALaunchBelowAnUnfiredThresholdCatchesItsAlertUpFiveSecondsLater)
{
    ShellHarness shell;
    ShellRun& first = shell.start(7);
    first.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), true);
    first.launch();
    // 4900 ms and the 100 ms below make the five seconds at which the alert is due.
    first.scheduler.advance(std::chrono::milliseconds(4900));
    EXPECT_THAT(first.logLines(),
                Not(Contains(QStringLiteral("Wake catch-up alert (launch): firing 15% alert at actual level 7%"))));
    first.scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_THAT(first.logLines(),
                Contains(QStringLiteral("Wake catch-up alert (launch): firing 15% alert at actual level 7%")));
    // A level of 7 lies below more than one possible threshold, yet a single toast is expected,
    // not one for each.
    ASSERT_EQ(first.presentation.toasts.size(), 1u);
    EXPECT_EQ(first.presentation.toasts[0].level, 7) << "the toast shows the actual level";
    // Ends the first run before the second starts on the same harness. The second does not set the
    // onboarding key again, as it starts from the defaults the first one left.
    first.app->applicationWillTerminate();

    ShellRun& second = shell.start(7);
    second.launch();
    // Goes past the five seconds at which the first launch raised its alert, so an empty list
    // means it was held back and not merely still to come.
    second.scheduler.advance(std::chrono::seconds(6));
    EXPECT_TRUE(second.presentation.toasts.empty()) << "every threshold at or above 7 % is marked fired";
}

TEST(MenuBarServices, ALaunchOnTheAdapterRaisesNoPowerSourceAlert)
{
    ShellHarness shell;
    // The second argument starts the run on the adapter, so charging is the state at launch and
    // not a change during it.
    ShellRun& run = shell.start(62, true);
    run.launch();
    run.scheduler.advance(std::chrono::seconds(6));
    EXPECT_THAT(run.logLines().filter(QStringLiteral("Power source changed")), ::testing::IsEmpty());
    // The coordinator already holds the charging state, so a later read that says the same is no
    // change to report.
    EXPECT_TRUE(run.app->alertCoordinator().wasCharging());
}

} // namespace
