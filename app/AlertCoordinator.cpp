/*
 * Turns changes of the battery level, the power source and the external devices into sounds,
 * toasts, notifications and log lines. The alert manager decides whether an alert is due; the
 * matching trigger method then resolves the sound, fills a toast request and posts a notification.
 * The static builders at the end derive notification texts and identifiers from their arguments
 * alone. The state kept between calls is wasCharging_, which handleBatteryChange passes on and
 * handlePowerSourceChange updates. Charge-control notices bypass the alert manager and end in a
 * toast.
 */
#include "app/AlertCoordinator.h"

#include "app/AlertPresentation.h"
#include "app/RegisteredDefaults.h"
#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "charging/ChargingService.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/overlays/ChargingToastContent.h"

namespace app {

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace charging;

namespace {

// The words also end the power-source notification identifiers (power-source-true,
// power-source-false), so changing them affects more than the log.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// QUuid writes lowercase hex digits in braces; dropping the braces and raising the case gives each
// alert id one fixed spelling inside notification identifiers.
QString identifierText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

AlertCoordinator::AlertCoordinator(Services services, QObject* parent) : QObject(parent), services_(std::move(services))
{
}

// An unknown filename yields the no-sound value rather than a failure, so callers can log its name
// and hand it to the player without a check of their own.
AlertSound AlertCoordinator::resolveSound(const QString& filename) const
{
    if (auto sound = services_.sounds.soundForFilename(filename)) return *sound;
    return AlertSound::noSound();
}

// The new level and previousPercent() go to the alert manager together, so it can tell a crossing
// from a level that merely stays low. wasCharging_ is passed as it stands and is not changed here.
void AlertCoordinator::handleBatteryChange(std::int64_t level)
{
    BatteryService& battery = services_.battery;
    if (services_.updateMenuBarIcon) services_.updateMenuBarIcon();
    const auto alert = services_.alertManager.checkAlerts(level, battery.previousPercent(), battery.isCharging(),
                                                          wasCharging_, battery.isPluggedInNotCharging());
    if (alert) triggerAlert(*alert);
    // Runs whether or not an alert fired, because the monitor starts and stops by level and
    // charging state.
    services_.presentation.startBatteryNotificationMonitor(level, battery.isCharging());
}

void AlertCoordinator::handlePowerSourceChange(bool isPluggedIn)
{
    if (services_.updateMenuBarIcon) services_.updateMenuBarIcon();
    const bool previous = wasCharging_;
    // During the app's own discharge, or shortly after it, the power source can flip although
    // nobody touched the cable, so no sound, toast or notification follows.
    if (services_.charging.isDischargeActiveOrRecent()) {
        services_.log.log(QStringLiteral("Power source alert suppressed (transition caused by Ambrel discharge)"));
    } else if (services_.alertManager.shouldNotifyPowerSourceChange(isPluggedIn, previous)) {
        triggerPowerSourceAlert(isPluggedIn);
    }
    // Updated on the suppressed path too; otherwise the next change would be compared with a stale
    // state. Example: the state is true, a discharge reports false silently, then true arrives and
    // is compared with false.
    wasCharging_ = isPluggedIn;
    services_.presentation.startBatteryNotificationMonitor(services_.battery.percent(), isPluggedIn);
}

// Either setting is enough. With both off the remaining time is not part of the icon, so a redraw
// would show nothing new.
void AlertCoordinator::handleTimeRemainingChange(bool showTimeInMenuBar, bool showTimeAndPercentInMenuBar)
{
    if ((showTimeInMenuBar || showTimeAndPercentInMenuBar) && services_.updateMenuBarIcon)
        services_.updateMenuBarIcon();
}

void AlertCoordinator::checkDeviceAlerts(const std::vector<BluetoothDevice>& devices)
{
    services_.devicePins.update(devices, services_.bluetoothService.isEnabled());
    // A device that left the list loses its remembered level, so its return is a first sighting.
    QSet<QString> listed;
    for (const BluetoothDevice& device : devices)
        listed.insert(device.id);
    // The ids are gathered from the whole list first: pruning inside the loop below would drop
    // levels of devices not yet reached. It also has to precede the checks, which compare against
    // the remembered levels. An empty list leaves no level remembered.
    services_.alertManager.keepDeviceLevelsOnlyFor(listed);
    for (const BluetoothDevice& device : devices)
        if (const auto alert = services_.alertManager.checkDeviceAlerts(toDeviceBatteryReading(device)))
            triggerDeviceAlert(*alert, device);
}

// Only the present level counts here, with no previous one to compare. Example: the Mac wakes at
// 14 % with a 20 % alert due. The log names both numbers, while the toast, the notification and
// the threshold bookkeeping use 14.
void AlertCoordinator::wakeCatchUpAlerts(const QString& reason)
{
    BatteryService& battery = services_.battery;
    // Without a battery, detected or simulated away, the percentage is no basis for an alert.
    if (battery.simulateNoBattery() || !battery.detectedHasBattery()) return;
    const auto alert = services_.alertManager.wakeCatchUpAlerts(battery.percent(), battery.isCharging());
    if (!alert) return;
    services_.log.log(QStringLiteral("Wake catch-up alert (") + reason + QStringLiteral("): firing ") +
                      QString::number(alert->percentage) + QStringLiteral("% alert at actual level ") +
                      QString::number(battery.percent()) + QStringLiteral("%"));
    triggerAlert(*alert, battery.percent());
}

// Style and sound come from the alert; the number shown comes from actualLevel if given, otherwise
// from the alert's own threshold.
void AlertCoordinator::triggerAlert(const BatteryAlert& alert, std::optional<std::int64_t> actualLevel)
{
    BatteryService& battery = services_.battery;
    const AlertSound sound = resolveSound(alert.soundFilename);
    services_.log.log(QStringLiteral("Triggering alert: ") + displayName(alert.type) + QStringLiteral(" at ") +
                      QString::number(alert.percentage) + QStringLiteral("% (Color: ") + displayName(alert.color) +
                      QStringLiteral(", Position: ") + displayName(alert.position) + QStringLiteral(", Glow: ") +
                      flag(alert.showGlow) + QStringLiteral(", Sound: ") + sound.name + QStringLiteral(")"));
    // Marks from the actual level, so a catch-up at 14 % for a 20 % alert passes 14 and not 20.
    // Charged alerts leave no mark.
    if (alert.type == AlertType::lowBattery)
        services_.alertManager.markThresholdFired(actualLevel.value_or(alert.percentage));
    services_.soundPlayer.play(resolveSound(alert.soundFilename));

    // Plugged in, yet not charging, while the battery runs low: the toast must not look like
    // charging, so isCharging is forced to false and the time text falls back to the calculating
    // text even if a time is known.
    const bool drain = alert.type == AlertType::lowBattery && battery.isPluggedInNotCharging();
    ToastRequest toast;
    toast.alert = alert;
    toast.level = actualLevel.value_or(alert.percentage);
    toast.isCharging = battery.isCharging() && !drain;
    toast.alertType = alert.type;
    toast.timeText = (!drain && battery.timeRemaining()) ? *battery.timeRemaining() : calculatingText();
    services_.presentation.showToast(toast);

    services_.presentation.postNotification(alertNotification(alert, actualLevel));

    // The setting is read at each alert, so a change applies from the next one. The reason text
    // names the threshold, not the level shown: the catch-up at 14 % still gives lowBattery:20.
    if (alert.type == AlertType::lowBattery && kDismissSystemBatteryNotifications.readFrom(services_.defaults))
        services_.presentation.scanAndDismissBatteryAlert(
            QStringLiteral("lowBattery:") + QString::number(alert.percentage), false);
}

// Plugged state comes from the argument, not from the battery service, so log, sound, toast and
// notification agree on one change. The toast's alert and alertType stay unset.
void AlertCoordinator::triggerPowerSourceAlert(bool isPluggedIn)
{
    BatteryService& battery = services_.battery;
    const PowerSourceAlert& alert = services_.alertManager.powerSourceAlert();
    const AlertSound sound = resolveSound(isPluggedIn ? alert.pluggedInSoundFilename : alert.unpluggedSoundFilename);
    services_.log.log(QStringLiteral("Power source changed: ") +
                      (isPluggedIn ? QStringLiteral("Plugged in") : QStringLiteral("Unplugged")) +
                      QStringLiteral(" (Sound: ") + sound.name + QStringLiteral(")"));
    services_.soundPlayer.play(sound);

    ToastRequest toast;
    toast.level = battery.percent();
    toast.isCharging = isPluggedIn;
    toast.timeText = battery.timeRemaining().value_or(calculatingText());
    services_.presentation.showToast(toast);
    services_.presentation.postNotification(powerSourceNotification(isPluggedIn));
}

void AlertCoordinator::triggerDeviceAlert(const BatteryAlert& alert, const BluetoothDevice& device)
{
    const AlertSound sound = resolveSound(alert.soundFilename);
    services_.log.log(QStringLiteral("Triggering device alert for ") + device.name + QStringLiteral(": ") +
                      displayName(alert.type) + QStringLiteral(" at ") + QString::number(alert.percentage) +
                      QStringLiteral("% (Sound: ") + sound.name + QStringLiteral(")"));
    services_.soundPlayer.play(sound);
    // No display percentage is passed; the notification below works out its own from the device.
    services_.presentation.showDeviceToast(alert, device, std::nullopt);
    services_.presentation.postNotification(deviceAlertNotification(alert, device));
}

void AlertCoordinator::showChargingNotification(NotificationKind kind)
{
    // The alerts' master switch, read at each toast.
    if (!alertsettings::kNotificationsEnabled.readFrom(services_.defaults)) return;
    // Reached only with the switch on, so a muted notice leaves no log line either. One reading of
    // the limit serves both the log and the toast text.
    const std::int64_t limit = services_.charging.effectiveLimit();
    services_.log.log(QStringLiteral("ChargingService: firing notification kind=") + caseName(kind) +
                      QStringLiteral(" at effectiveLimit=") + QString::number(limit) + QStringLiteral("%"));
    const ToastContent content = ChargingToastContent::toast(kind, limit);
    ToastRequest toast;
    toast.level = content.level;
    toast.isCharging = content.isCharging;
    toast.alertType = content.alertType;
    toast.customTitle = content.customTitle;
    toast.customSubtitle = content.customSubtitle;
    toast.customSymbolName = content.customIcon->toString();
    toast.customSymbolTint = content.customIconTint;
    toast.hollowBorder = content.useHollowBorder;
    services_.presentation.showToast(toast);
}

// The identifier holds the alert's id but not the level, so a repeat replaces the earlier
// notification of the same alert instead of piling up, even when the level differs.
SystemNotificationRequest AlertCoordinator::alertNotification(const BatteryAlert& alert,
                                                              std::optional<std::int64_t> actualLevel)
{
    const std::int64_t level = actualLevel.value_or(alert.percentage);
    SystemNotificationRequest request;
    request.identifier = QStringLiteral("alert-") + identifierText(alert.id);
    if (alert.type == AlertType::lowBattery) {
        request.title = localized(QStringLiteral("🔋 Low Battery"), "Low-battery notification title");
        request.body = formatLocalized(localized(QStringLiteral("Battery level is now %lld%%"),
                                                 "Low-battery notification body; %lld is the percentage"),
                                       {static_cast<long long>(level)});
    } else {
        request.title = localized(QStringLiteral("🔋 Battery Charged"), "Charged notification title");
        request.body = formatLocalized(
            localized(QStringLiteral("Battery charged to %lld%%"), "Charged notification body; %lld is the percentage"),
            {static_cast<long long>(level)});
    }
    return request;
}

// Each direction has its own identifier: plugging in twice leaves one notification, while
// unplugging does not replace the one for plugging in.
SystemNotificationRequest AlertCoordinator::powerSourceNotification(bool isPluggedIn)
{
    SystemNotificationRequest request;
    request.identifier = QStringLiteral("power-source-") + flag(isPluggedIn);
    if (isPluggedIn) {
        request.title = localized(QStringLiteral("🔌 Power Connected"), "Notification title when charger connected");
        request.body =
            localized(QStringLiteral("Your Mac is now charging"), "Notification body when charger connected");
    } else {
        request.title =
            localized(QStringLiteral("🔋 Power Disconnected"), "Notification title when charger disconnected");
        request.body = localized(QStringLiteral("Your Mac is now running on battery"),
                                 "Notification body when charger disconnected");
    }
    return request;
}

// The level is part of the identifier, so one alert can stand for several levels at once. Example:
// a 20 % alert on a device whose lowest part reads 18 gives an identifier ending in -18 and the
// body "18% Remaining"; with no reading, 20 is used in both places.
SystemNotificationRequest AlertCoordinator::deviceAlertNotification(const BatteryAlert& alert,
                                                                    const BluetoothDevice& device)
{
    const std::int64_t level = device.lowestPercent().value_or(alert.percentage);
    SystemNotificationRequest request;
    request.identifier = QStringLiteral("device-alert-") + identifierText(alert.id) + u'-' + QString::number(level);
    request.title = device.name;
    // In both formats %lld takes the level and %% prints a single percent sign, so a translation
    // has to keep the two.
    const QString format =
        alert.type == AlertType::lowBattery
            ? localized(QStringLiteral("%lld%% Remaining"), "Device alert body; %lld is the percentage")
            : localized(QStringLiteral("%lld%% Charged"), "Device alert body; %lld is the percentage");
    request.body = formatLocalized(format, {static_cast<long long>(level)});
    return request;
}

} // namespace app
