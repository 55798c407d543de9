/*
 * Remembers the alert manager it is given and answers from the user defaults whether device
 * monitoring is on.
 */
#include "app/standins/BluetoothDeviceService.h"

#include "battery/AlertManager.h"
#include "platform/UserDefaults.h"

BluetoothDeviceService::BluetoothDeviceService(BatteryService* battery, platform::UserDefaults& defaults,
                                               QObject* parent)
    : QObject(parent), battery_(battery), defaults_(defaults)
{
}

void BluetoothDeviceService::observeAlertManager(AlertManager& alertManager)
{
    alertManager_ = &alertManager;
}

bool BluetoothDeviceService::isEnabled() const
{
    // An absent key must read as on, so presence is checked before the value.
    const QString key = QString::fromLatin1(kMonitoringEnabledKey);
    return defaults_.contains(key) ? defaults_.boolForKey(key) : true;
}
