/*
 * Takes the application object through start-up, running and quitting inside a ShellHarness, and
 * checks the order of steps, the defaults, the log and the services that get started. start()
 * yields a run whose defaults and hooks can be prepared, construct() builds the application, and
 * scheduler.runPending() then runs what was queued. Values that start-up should react to must be
 * stored between start() and construct(). Runs started from one harness share their defaults and
 * log file, which is how a later start learns how the earlier one ended.
 */
#include "ShellHarness.h"

#include "app/AppNotifications.h"
#include "app/RegisteredDefaults.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/SupportMail.h"

#include <QtCore/QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace energy;
using namespace foundation;
using namespace menubar;
using namespace dropdown;

namespace {

using platform::Value;
using ::testing::Contains;
using ::testing::Not;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Matched against whole entries of logLines(), but counted as a substring of the log file, where a
// line may carry more than the message.
const QString kUncleanLine = QStringLiteral("⚠️ Previous session did not terminate cleanly (possible crash/kill).");

TEST(Startup, RunsItsStepsInOrderAndTheTwoTasksOnlyAfterTheConstructor)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.construct();
    const QStringList& all = AmbrelApp::startupSteps();
    // The last three names in the list belong to work that is held back, so mid(0, size - 3) is
    // what the constructor alone must have done. A new deferred step has to go at the end of the
    // list and changes this 3.
    EXPECT_EQ(run.steps, all.mid(0, all.size() - 3));
    EXPECT_FALSE(run.shared->chargerCheckService().isStarted());
    EXPECT_FALSE(run.charging->isStarted());

    // Runs what the constructor queued. Comparing the full list afterwards checks the order of the
    // deferred steps as well as their presence.
    run.scheduler.runPending();
    EXPECT_EQ(run.steps, all);
    EXPECT_TRUE(run.shared->chargerCheckService().isStarted());
    EXPECT_TRUE(run.charging->isStarted());
    EXPECT_TRUE(run.energySampler->isStarted());
    EXPECT_TRUE(run.widgetBridge->isStarted());
}

// The program holds the two tasks and the widget bridge's start back until the status item's first image is drawn:
// they run then, in that order, and the rest of start-up does not wait for it.
TEST(Startup, WhatTheIconDoesNotNeedRunsOnlyOnceTheFirstIconFrameIsDrawn)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    std::vector<std::function<void()>> held;
    // Collects the work instead of running it, so the test decides when the first frame counts as
    // drawn. It must be set before construct(), which may already hand work over.
    run.afterFirstIconFrame = [&held](std::function<void()> work) { held.push_back(std::move(work)); };
    run.construct();
    run.app->body();
    // Building the body and emptying the scheduler must not release the held work; the services
    // below are still stopped after both.
    run.scheduler.runPending();
    const QStringList& all = AmbrelApp::startupSteps();
    EXPECT_EQ(run.steps, all.mid(0, all.size() - 3));
    EXPECT_FALSE(run.widgetBridge->isStarted());
    EXPECT_FALSE(run.charging->isStarted());
    EXPECT_FALSE(run.energySampler->isStarted());

    // One piece of work for each of the three missing steps. They are run in the order they were
    // handed over, because the comparison of steps below depends on order.
    ASSERT_EQ(held.size(), 3u);
    for (const auto& work : held)
        work();
    EXPECT_EQ(run.steps, all);
    EXPECT_TRUE(run.shared->chargerCheckService().isStarted());
    EXPECT_TRUE(run.charging->isStarted());
    EXPECT_TRUE(run.energySampler->isStarted());
    EXPECT_TRUE(run.widgetBridge->isStarted());
}

TEST(Startup, TheSupportReportCarriesTheRunningDeviceServicesBlock)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    // Adds one known device, so that the report has a fixed row to look for: the count of 1 and
    // the Magic Mouse line checked at the end.
    run.app->bluetoothService().setMockSetting(QStringLiteral("mock:mouse"),
                                               BluetoothDeviceService::mockDevice(QStringLiteral("mock:mouse")));
    ASSERT_NE(run.app->supportMail(), nullptr);
    // Built off the main thread, then handed back on it.
    std::optional<SupportMail::ExportOutcome> outcome;
    // The callback writes to outcome by reference and runs after this call returns, so outcome has
    // to live until the loop below has finished.
    run.app->supportMail()->exportDiagnostics([&outcome](SupportMail::ExportOutcome o) { outcome = std::move(o); });
    EXPECT_FALSE(outcome) << "the report never arrives within the call";
    // Each round waits for the background work and then runs what that work queued for the main
    // thread. Those tasks may start more background work, so the loop ends only when a round finds
    // nothing to run.
    do
        run.platform->backgroundWork().waitUntilIdle();
    while (run.scheduler.runPending() > 0);
    ASSERT_TRUE(outcome);
    const SupportMail::ExportOutcome& exported = *outcome;
    // Two separate checks: the one above says that the callback came, this one that the export
    // succeeded. Only then is value() read as the path of the report.
    ASSERT_TRUE(exported);
    QFile file(exported.value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    // The text stops just before the scan mode's value, so the test accepts any mode but insists
    // that monitoring is on.
    EXPECT_TRUE(report.contains(QStringLiteral("# Bluetooth Peripherals\nMonitoring: on (scan mode ")))
        << report.toStdString();
    // The line breaks at both ends make this match a complete line, so a second device or extra
    // text in the row would fail.
    EXPECT_TRUE(report.contains(QStringLiteral("\nAmbrel device rows (1): Magic Mouse (18%, ioregHID, magicMouse)\n")));
}

TEST(Startup, RegistersExactlyTheTwentySevenDefaultsWithTheirValues)
{
    // The order counts too: row i is compared with entry i of registeredDefaults(), so a new
    // default has to be added at the same place in both lists.
    const std::vector<std::pair<const char*, Value>> expected{
        {"notificationsEnabled", true},
        {"developerModeVisible", false},
        {"showCenteredToastAtCritical", false},
        {"showLowBatteryScreenGlow", true},
        {"lowBatteryTrigger10", 10},
        {"lowBatteryTrigger5", 5},
        {"lowBatteryTrigger3", 3},
        {"enableLowBattery10", true},
        {"enableLowBattery5", true},
        {"enableLowBattery3", true},
        {"lowBatteryTrigger", 10},
        {"highBatteryTrigger", 80},
        {"enableHighBattery", true},
        {"openAtLogin", false},
        {"showAboutOnLaunch", false},
        {"menuBarIconType", "battery"},
        {"staticLogoColor", "auto"},
        {"batteryIconAppearance", "auto"},
        {"minimalStatusColors", true},
        {"batteryIndicatorAppearance", "auto"},
        {"batteryIndicatorStatusColors", true},
        {"hideMenuBarText", false},
        {"menuBarIconSize", "default"},
        {"menuBarIconInserted", true},
        {"hasCompletedOnboarding", false},
        {"screenGlowIntensity", "Default"},
        {"dismissSystemBatteryNotifications", false},
    };
    // Stops the test on a mismatch, because the loop below indexes registeredDefaults() by the
    // size of this list.
    ASSERT_EQ(registeredDefaults().size(), expected.size());
    // A dictionary holds each key once: 27 rows with one name repeated would leave 26 entries.
    ASSERT_EQ(registeredDefaultsDictionary().size(), expected.size()) << "a key is registered twice";

    ShellHarness shell;
    ShellRun& run = shell.start();
    run.construct();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, value] = expected[i];
        EXPECT_EQ(registeredDefaults()[i].first, key(name)) << "row " << i + 1;
        // Read through the run's own store after start-up, so a default that is listed but not
        // registered, or that start-up changes on a fresh account, fails here.
        EXPECT_EQ(run.defaults().object(key(name)), std::optional<Value>(value)) << name;
    }
    // Bound by the application object but never registered: their default is the binding's.
    for (const char* unregistered : {"showTimeInMenuBar", "showTimeAndPercentInMenuBar", "showAmbrelIconInMenuBar",
                                     "menuBarDevicePinBars", "appAppearance", "notificationScale"})
        EXPECT_FALSE(run.defaults().contains(key(unregistered))) << unregistered;
}

TEST(Startup, AFirstLaunchWarnsOfNothingAndMarksTheSessionUnclean)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.construct();
    // A fresh store has no exit flag at all, and that must not be taken for a crash; the warning
    // is for a stored false.
    EXPECT_THAT(run.logLines(), Not(Contains(kUncleanLine)));
    // Start-up writes false and a clean quit writes true, so a run that dies in between leaves
    // false for the next start to find.
    EXPECT_EQ(run.defaults().object(key(startupsettings::kLastExitWasClean.name)), std::optional<Value>(false));
    EXPECT_EQ(run.defaults().stringForKey(startupsettings::kAppleShowScrollBars.key()),
              QStringLiteral("WhenScrolling"));
    EXPECT_THAT(run.logLines(), Contains(QStringLiteral("Onboarding Completed: No")));
    EXPECT_THAT(run.logLines(), Contains(QStringLiteral("macOS Version: Version 15.2 (Build 24C101)")));
}

// The log file as a later reader (a support mail) sees it.
QString logFile(const ShellHarness& shell)
{
    QFile file(shell.home.paths().applicationSupport() + QStringLiteral("/Ambrel/Logs/ambrel.log"));
    // A file that cannot be opened reads as empty text. The callers expect a count of 1, so a
    // missing log fails the test instead of passing unnoticed.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(Startup, ARunThatEndsWithoutTerminatingIsReportedOnceAtTheNextStart)
{
    ShellHarness shell;
    shell.start().launch();
    // The run ends without applicationWillTerminate(), so the flag keeps the false that start-up
    // wrote.
    shell.kill();

    ShellRun& second = shell.start();
    second.launch();
    EXPECT_EQ(second.logLines().count(kUncleanLine), 1);
    // Lines may still be waiting to be written, so the log is drained before the file is read.
    second.log->drain();
    EXPECT_EQ(logFile(shell).count(kUncleanLine), 1) << "the warning must reach the file";
    // Still running: the flag stays false until a clean quit.
    EXPECT_EQ(second.defaults().object(key(startupsettings::kLastExitWasClean.name)), std::optional<Value>(false));

    second.app->applicationWillTerminate();
    EXPECT_EQ(second.defaults().object(key(startupsettings::kLastExitWasClean.name)), std::optional<Value>(true));
    ShellRun& third = shell.start();
    third.launch();
    EXPECT_THAT(third.logLines(), Not(Contains(kUncleanLine)));
    // The file carries over from run to run, so this is a total: the second run's single warning.
    EXPECT_EQ(logFile(shell).count(kUncleanLine), 1);
}

TEST(Startup, QuittingWritesTheWidgetsGoodbyeReleasesTheDischargeThenMarksTheExitClean)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.launch();
    // Observers added later hear the notification after the application's own, which sets the flag.
    bool cleanWhenLaterObserversHear = false;
    // Reading the flag inside the callback, not after the quit has returned, pins the moment by
    // which it has to be written.
    auto observer = run.platform->notificationCenter().addObserver(
        QString::fromLatin1(kApplicationWillTerminateNotification), nullptr, [&](const platform::Notification&) {
            cleanWhenLaterObserversHear = run.defaults().boolForKey(key(startupsettings::kLastExitWasClean.name));
        });
    run.app->applicationWillTerminate();
    // The repeated call is deliberate: the goodbye snapshot and the log line below must still be
    // counted once.
    run.app->applicationWillTerminate();

    EXPECT_EQ(run.widgetBridge->goodbyeSnapshots(), 1);
    // With nothing to release the charging service lets the process go at once.
    EXPECT_FALSE(run.app->isPreparingQuit());
    EXPECT_TRUE(cleanWhenLaterObserversHear);
    EXPECT_EQ(run.logLines().count(QStringLiteral("✅ App will terminate (clean shutdown).")), 1);
}

TEST(Startup, ExistingUsersWithoutAStoredChoiceGetTheLightIconsAndTheWhiteLogo)
{
    // The last field tells whether the logo colour ends up stored, which its value alone cannot
    // show.
    struct Case {
        const char* name;
        bool onboardingDone;
        std::optional<QString> storedIndicatorAppearance;
        QString indicatorAppearance;
        QString iconAppearance;
        QString logoColor;
        bool written;
    };
    // Each setting is decided by itself. In the third case the stored "dark" survives, while the
    // icon appearance and the logo colour, which have no stored choice, still become "light" and
    // "white".
    const Case cases[] = {
        {"new user keeps the registered auto", false, std::nullopt, "auto", "auto", "auto", false},
        {"existing user without a choice", true, std::nullopt, "light", "light", "white", true},
        {"existing user keeps a chosen value", true, QStringLiteral("dark"), "dark", "light", "white", true},
    };
    for (const Case& c : cases) {
        // A new harness for each case, since values written by one case would count as the user's
        // choice in the next.
        ShellHarness shell;
        ShellRun& run = shell.start();
        run.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), c.onboardingDone);
        if (c.storedIndicatorAppearance)
            run.defaults().set(kBatteryIndicatorAppearanceSetting.key(), *c.storedIndicatorAppearance);
        run.construct();
        EXPECT_EQ(run.defaults().stringForKey(kBatteryIndicatorAppearanceSetting.key()), c.indicatorAppearance)
            << c.name;
        EXPECT_EQ(run.defaults().stringForKey(kBatteryIconAppearanceSetting.key()), c.iconAppearance) << c.name;
        EXPECT_EQ(run.defaults().stringForKey(kStaticLogoColorSetting.key()), c.logoColor) << c.name;
        // The reads above also return registered defaults, so a new user sees "auto" with nothing
        // stored. This check separates a written value from a registered one.
        EXPECT_EQ(run.defaults().hasStoredValue(kStaticLogoColorSetting.key()), c.written) << c.name;
    }
}

TEST(Startup, RepairsTheMenuBarIconAndTheDeveloperSwitchesOfThePreviousRun)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    platform::UserDefaults& defaults = run.defaults();
    defaults.set(QStringLiteral("menuBarIconInserted"), false);
    defaults.set(QStringLiteral("NSStatusItem Visible Item-0"), false);
    defaults.set(QStringLiteral("NSStatusItem Visible Item-1"), true);
    // A string, not a Boolean: it must survive, so the clean-up may not convert it to false and
    // treat it as a hidden flag.
    defaults.set(QStringLiteral("NSStatusItem Visible Item-2"), QStringLiteral("NO"));
    defaults.set(QStringLiteral("NSStatusItem Preferred Position Item-0"), 16.0);
    defaults.set(key(MenuBarDropdownView::kDeveloperModeVisible.name), true);
    defaults.set(key(widgetbridge::WidgetBridge::kSampleScenarioOverrideKey), QStringLiteral("lowBattery"));
    defaults.set(key(EnergySamplerService::kUseFakeEnergyData.name), true);
    defaults.set(key(EnergySamplerService::kForceEmptyEnergyData.name), true);
    // All the leftovers above have to be in the store by now, because the repair happens while the
    // application is being constructed.
    run.construct();

    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("menuBarIconInserted")));
    const QStringList lines = run.logLines();
    EXPECT_EQ(lines.count(QStringLiteral("Menu bar icon was removed in a previous session: restoring on launch")), 1);
    EXPECT_THAT(lines,
                Contains(QStringLiteral("Clearing persisted status-item hidden flag (NSStatusItem Visible Item-0)")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("NSStatusItem Visible Item-0")));
    // Shares the key pattern with Item-0 but says visible, so only the value false leads to
    // removal.
    EXPECT_TRUE(defaults.contains(QStringLiteral("NSStatusItem Visible Item-1")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("NSStatusItem Visible Item-2"))) << "not a Boolean";
    // A position stored for the same item is the user's arrangement and has to outlast the
    // clearing of its hidden flag.
    EXPECT_EQ(defaults.object(QStringLiteral("NSStatusItem Preferred Position Item-0")), std::optional<Value>(16.0));
    // This switch has to read as false, whereas the three keys below must have no value left at
    // all.
    EXPECT_EQ(defaults.object(key(MenuBarDropdownView::kDeveloperModeVisible.name)), std::optional<Value>(false));
    EXPECT_FALSE(defaults.contains(key(widgetbridge::WidgetBridge::kSampleScenarioOverrideKey)));
    EXPECT_FALSE(defaults.contains(key(EnergySamplerService::kUseFakeEnergyData.name)));
    EXPECT_FALSE(defaults.contains(key(EnergySamplerService::kForceEmptyEnergyData.name)));
}

TEST(Startup, TheIconLayoutSizeFollowsStyleSizeAndTimeSetting)
{
    struct Case {
        const char* name;
        MenuBarIconType type;
        const char* size;
        bool timeAndPercent;
        QSizeF expected;
    };
    // Against the 44-wide minimal icon, time and percent add 32 and give 76. The large size takes
    // the battery from 47 to 53. The height follows the style alone: 19 for the battery, 16 for
    // minimal.
    const Case cases[] = {
        {"battery at the standard size", MenuBarIconType::batteryIndicator, "default", false, {47, 19}},
        {"minimal at the standard size", MenuBarIconType::minimal, "default", false, {44, 16}},
        {"time and percent widen the base", MenuBarIconType::minimal, "default", true, {76, 16}},
        {"battery, large", MenuBarIconType::batteryIndicator, "large", false, {53, 19}},
    };
    ShellHarness shell;
    ShellRun& run = shell.start();
    AmbrelApp& app = run.construct();
    for (const Case& c : cases) {
        // One application serves all cases, so the size must be worked out from the current
        // defaults on each call. Both settings are written every time; otherwise the third case's
        // true would carry over into the fourth.
        run.defaults().set(kMenuBarIconSizeSetting.key(), QString::fromLatin1(c.size));
        run.defaults().set(QStringLiteral("showTimeAndPercentInMenuBar"), c.timeAndPercent);
        EXPECT_EQ(app.iconRenderSize(c.type), c.expected) << c.name;
    }
}

} // namespace
