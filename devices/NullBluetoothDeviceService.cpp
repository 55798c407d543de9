/*
 * Keeps the monitoring switch and the dropdown's visibility without any readers behind them. The
 * switch is read from the defaults on each call, and an observer turns changes of its effective
 * value into isEnabledChanged. Visibility only selects the scan mode, which is logged when it
 * changes.
 */
#include "devices/NullBluetoothDeviceService.h"

#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"

NullBluetoothDeviceService::NullBluetoothDeviceService(platform::UserDefaults& defaults, LogManager& log,
                                                       QObject* parent)
    : BluetoothDeviceService(parent), defaults_(defaults), log_(log)
{
    // Read before observing, so the first notification has a value to be compared with.
    lastEnabled_ = isEnabled();
    // The key also changes from the settings page and from other processes' reloads; only a change of the
    // effective switch is news (removing a stored true leaves it on).
    enabledObserver_ =
        defaults_.observe(QString::fromLatin1(kMonitoringEnabledKey), [this](const QString&, const platform::Value&) {
            const bool enabled = isEnabled();
            if (enabled == lastEnabled_) return;
            lastEnabled_ = enabled;
            Q_EMIT isEnabledChanged(enabled);
        });
}

bool NullBluetoothDeviceService::isEnabled() const
{
    const QString key = QString::fromLatin1(kMonitoringEnabledKey);
    // A missing key means on, so it must be told apart from a stored false.
    return defaults_.contains(key) ? defaults_.boolForKey(key) : true;
}

void NullBluetoothDeviceService::setMenuBarVisible(bool visible)
{
    if (visible == menuBarVisible_) return;
    menuBarVisible_ = visible;
    updateScanMode();
}

void NullBluetoothDeviceService::clearMenuBarVisible()
{
    if (menuBarVisible_) menuBarVisible_ = false;
    // Runs even when the dropdown was already hidden, unlike in setMenuBarVisible.
    updateScanMode();
}

void NullBluetoothDeviceService::updateScanMode()
{
    const DeviceScanMode mode = menuBarVisible_ ? DeviceScanMode::active : DeviceScanMode::paused;
    if (mode == scanMode_) return;
    scanMode_ = mode;
    log_.log(QStringLiteral("BluetoothDeviceService scan mode → ") + deviceScanModeName(mode));
}
