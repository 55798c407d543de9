#pragma once

#include "app/standins/BluetoothDevice.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

class AlertManager;
class BatteryService;

namespace platform {
class UserDefaults;
}

// The merged, ordered list of external devices and the master switch of device monitoring. No device
// source runs on this machine yet, so the list stays empty. Owned by the application object; main
// thread only.
class BluetoothDeviceService final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMonitoringEnabledKey = "bluetoothMonitoringEnabled";

    // battery may be null; it and defaults must outlive the service.
    BluetoothDeviceService(BatteryService* battery, platform::UserDefaults& defaults, QObject* parent = nullptr);

    // The service re-evaluates its scan mode on every change of the alert manager, held weakly.
    void observeAlertManager(AlertManager& alertManager);
    bool isObservingAlertManager() const { return !alertManager_.isNull(); }

    const std::vector<BluetoothDevice>& devices() const { return devices_; }
    // "bluetoothMonitoringEnabled", on unless the user switched it off.
    bool isEnabled() const;

Q_SIGNALS:
    void devicesChanged(const std::vector<BluetoothDevice>& devices);

private:
    BatteryService* battery_;
    platform::UserDefaults& defaults_;
    // Held weakly: the alert manager is a QObject, so the pointer empties when it goes.
    QPointer<QObject> alertManager_;
    std::vector<BluetoothDevice> devices_;
};
