#include "devices/NullBluetoothDeviceService.h"

#include "platform/UserDefaults.h"

NullBluetoothDeviceService::NullBluetoothDeviceService(platform::UserDefaults& defaults, QObject* parent)
    : BluetoothDeviceService(parent), defaults_(defaults)
{
}

bool NullBluetoothDeviceService::isEnabled() const
{
    const QString key = QString::fromLatin1(kMonitoringEnabledKey);
    return defaults_.contains(key) ? defaults_.boolForKey(key) : true;
}
