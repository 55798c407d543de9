/*
 * Drives alerts through an application run built by the harness and checks what comes out: log
 * lines, sounds, toasts, notifications and monitor updates. Most tests start a run at a chosen
 * battery level, launch it, cause a change, then read the recording presentation, which keeps
 * event names in call order beside a list for each kind of request. Two tests clear records after
 * launch() so that launch traffic cannot count. The notification texts need no run, because the
 * functions that build them are static.
 */
#include "ShellHarness.h"

#include "app/AlertCoordinator.h"
#include "app/AlertPresentation.h"
#include "battery/AlertManager.h"
#include "fakes/SampleDevices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace battery;
using namespace charging;

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Matches a log line by its beginning, for lines whose tail (a colour, a sound) the tests leave
// open. The prefix is captured by value because the matcher outlives the temporary string passed
// in.
auto startsWith(const QString& prefix)
{
    return ::testing::Truly([prefix](const QString& line) { return line.startsWith(prefix); });
}

TEST(AlertCoordination, ALevelCrossingIsLoggedHeardShownAndNotifiedInThatOrder)
{
    ShellHarness shell;
    // One point above the 15% threshold, so the later change to 15 is a crossing and not a level
    // already reached at launch.
    ShellRun& run = shell.start(16);
    run.launch();
    // ElementsAre below compares the whole list, so anything recorded during launch would make it
    // fail.
    run.presentation.events.clear();

    run.changePowerSource(15);

    const QStringList lines = run.logLines();
    EXPECT_THAT(lines, Contains(startsWith(QStringLiteral("Triggering alert: Low Battery Alert at 15% (Color: "))));
    EXPECT_THAT(run.presentation.events, ElementsAre("toast", "notification", "monitor"));
    ASSERT_EQ(run.presentation.toasts.size(), 1u);
    const ToastRequest& toast = run.presentation.toasts[0];
    EXPECT_EQ(toast.level, 15);
    EXPECT_FALSE(toast.isCharging);
    EXPECT_EQ(toast.alertType, AlertType::lowBattery);
    const SystemNotificationRequest& notification = run.presentation.notifications[0];
    EXPECT_EQ(notification.title, QStringLiteral("🔋 Low Battery"));
    EXPECT_EQ(notification.body, QStringLiteral("Battery level is now 15%"));
    // QUuid prints in lower case while the identifier carries the id in upper case. toUpper()
    // binds to the id alone, so the "alert-" prefix stays as written.
    EXPECT_EQ(notification.identifier,
              QStringLiteral("alert-") + toast.alert->id.toString(QUuid::WithoutBraces).toUpper());
    // The threshold is remembered as fired, and the set holds nothing but 15.
    EXPECT_EQ(run.app->alertManager().firedLowBatteryThresholds(), std::set<std::int64_t>{15});
}

TEST(AlertCoordination, PluggingInAlertsOnceAndUpdatesThePreviousState)
{
    ShellHarness shell;
    ShellRun& run = shell.start(50);
    run.launch();
    // The level stays at 50 and only the charging flag changes, so the notification comes from the
    // power source and not from a level alert.
    run.changePowerSource(50, true);

    EXPECT_THAT(run.logLines(), Contains(startsWith(QStringLiteral("Power source changed: Plugged in (Sound: "))));
    EXPECT_THAT(run.sounds->events, Contains(QStringLiteral("play ambrel-charging.wav")))
        << "the application's own player plays the alert's sound";
    ASSERT_EQ(run.presentation.notifications.size(), 1u);
    EXPECT_EQ(run.presentation.notifications[0],
              (SystemNotificationRequest{QStringLiteral("power-source-true"), QStringLiteral("🔌 Power Connected"),
                                         QStringLiteral("Your Mac is now charging")}));
    EXPECT_TRUE(run.app->alertCoordinator().wasCharging());
    // Only the last update is compared, since launching may have sent earlier ones.
    EXPECT_EQ(run.presentation.monitorUpdates.back(), std::make_pair(std::int64_t{50}, true));
}

TEST(AlertCoordination, NotificationTextsAndIdentifiers)
{
    BatteryAlert charged;
    charged.id = QUuid(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    charged.type = AlertType::charged;
    charged.percentage = 80;
    // Copied from the charged alert, so both share one id and every identifier in the table is
    // built from the same UUID.
    BatteryAlert low = charged;
    low.type = AlertType::lowBattery;
    low.percentage = 10;
    const BluetoothDevice mouse = singleBatteryDevice("mouse", "Magic Mouse", 7);
    const BluetoothDevice unknown = singleBatteryDevice("pods", "Pods", std::nullopt);

    struct Case {
        const char* name;
        SystemNotificationRequest actual;
        SystemNotificationRequest expected;
    };
    const QString id = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    // The optional level replaces the alert's own percentage: the 10% alert with 4 passed in reads
    // "now 4%". A device identifier ends in the level shown, 7 for the mouse; with no known level
    // it falls back to the alert's percentage, giving "-80" and "80% Charged".
    const Case cases[] = {
        {"low battery at its threshold",
         AlertCoordinator::alertNotification(low, std::nullopt),
         {QStringLiteral("alert-") + id, QStringLiteral("🔋 Low Battery"), QStringLiteral("Battery level is now 10%")}},
        {"low battery caught up at the actual level",
         AlertCoordinator::alertNotification(low, 4),
         {QStringLiteral("alert-") + id, QStringLiteral("🔋 Low Battery"), QStringLiteral("Battery level is now 4%")}},
        {"charged",
         AlertCoordinator::alertNotification(charged, std::nullopt),
         {QStringLiteral("alert-") + id, QStringLiteral("🔋 Battery Charged"),
          QStringLiteral("Battery charged to 80%")}},
        {"unplugged",
         AlertCoordinator::powerSourceNotification(false),
         {QStringLiteral("power-source-false"), QStringLiteral("🔋 Power Disconnected"),
          QStringLiteral("Your Mac is now running on battery")}},
        {"device low",
         AlertCoordinator::deviceAlertNotification(low, mouse),
         {QStringLiteral("device-alert-") + id + QStringLiteral("-7"), QStringLiteral("Magic Mouse"),
          QStringLiteral("7% Remaining")}},
        {"device charged without a known level",
         AlertCoordinator::deviceAlertNotification(charged, unknown),
         {QStringLiteral("device-alert-") + id + QStringLiteral("-80"), QStringLiteral("Pods"),
          QStringLiteral("80% Charged")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AlertCoordination, ChargingNoticesAreToastsUnlessTheAlertsAreSwitchedOff)
{
    ShellHarness shell;
    ShellRun& run = shell.start(80, true);
    run.launch();
    run.presentation.toasts.clear();
    const std::int64_t limit = run.charging->effectiveLimit();

    // Emitting the signal directly tests the coordinator's reaction without having to bring the
    // charging service into the matching state.
    Q_EMIT run.charging->chargingNotificationRequested(NotificationKind::limitHit);
    ASSERT_EQ(run.presentation.toasts.size(), 1u);
    const ToastRequest& toast = run.presentation.toasts[0];
    // A charging notice belongs to no battery alert, so the toast carries its own title and symbol
    // instead.
    EXPECT_FALSE(toast.alert.has_value());
    EXPECT_EQ(toast.level, limit);
    EXPECT_EQ(toast.customTitle, QStringLiteral("Charge limit reached"));
    EXPECT_EQ(toast.customSymbolName, QStringLiteral("leaf.fill"));
    EXPECT_FALSE(toast.hollowBorder);
    EXPECT_THAT(run.newLogLines(), Contains(QStringLiteral("ChargingService: firing notification kind=limitHit at "
                                                           "effectiveLimit=%1%")
                                                .arg(limit)));

    run.defaults().set(QStringLiteral("notificationsEnabled"), false);
    Q_EMIT run.charging->chargingNotificationRequested(NotificationKind::heatPaused);
    EXPECT_EQ(run.presentation.toasts.size(), 1u) << "silenced";
    // This works because newLogLines() no longer returns the limitHit line read above.
    EXPECT_THAT(run.newLogLines(), Not(Contains(startsWith(QStringLiteral("ChargingService: firing")))));

    // Removing the key, rather than storing true, shows that an absent setting counts as switched
    // on.
    run.defaults().removeObject(QStringLiteral("notificationsEnabled"));
    Q_EMIT run.charging->chargingNotificationRequested(NotificationKind::overrideOn);
    ASSERT_EQ(run.presentation.toasts.size(), 2u);
    EXPECT_TRUE(run.presentation.toasts[1].hollowBorder);
}

TEST(AlertCoordination, ADeviceThatLeftTheListDoesNotAlertOnItsReturn)
{
    ShellHarness shell;
    ShellRun& run = shell.start(62);
    run.launch();
    AlertManager& manager = run.app->alertManager();
    const QUuid id = manager.addAlert(AlertType::lowBattery);
    // A copy is edited, so the changes take effect only once updateAlert() hands it back under the
    // same id.
    BatteryAlert alert = *std::find_if(manager.batteryAlerts().begin(), manager.batteryAlerts().end(),
                                       [&id](const BatteryAlert& a) { return a.id == id; });
    alert.percentage = 20;
    alert.isEnabled = true;
    alert.deviceIdentifier = QStringLiteral("mouse");
    manager.updateAlert(alert);
    // The two readings lie on either side of the 20% threshold: 25 above it, 15 below.
    const BluetoothDevice at25 = singleBatteryDevice("mouse", "Mouse", 25);
    BluetoothDevice at15 = at25;
    at15.batteries.front().percent = 15;
    AlertCoordinator& alerts = run.app->alertCoordinator();

    alerts.checkDeviceAlerts({at25});
    // The empty list makes the coordinator forget the mouse, so the 15 that follows has no earlier
    // 25 to be compared with.
    alerts.checkDeviceAlerts({});
    alerts.checkDeviceAlerts({at15});
    // The events are not cleared in this test, so the check for no toast has to come before the
    // crossing that produces one.
    EXPECT_THAT(run.presentation.events, Not(Contains(QStringLiteral("device toast"))))
        << "back after leaving: a first sighting";
    alerts.checkDeviceAlerts({at25});
    alerts.checkDeviceAlerts({at15});
    EXPECT_THAT(run.presentation.events, Contains(QStringLiteral("device toast"))) << "a crossing seen in the list";
}

} // namespace
