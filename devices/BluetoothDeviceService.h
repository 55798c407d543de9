#pragma once

#include "devices/BluetoothDevice.h"

#include <QtCore/QObject>

#include <vector>

class AlertManager;

// The merged, ordered list of external devices and the master switch of device monitoring. Owned by the
// application object; main thread only.
class BluetoothDeviceService : public QObject {
    Q_OBJECT
public:
    // On unless the user switched it off.
    static constexpr const char* kMonitoringEnabledKey = "bluetoothMonitoringEnabled";

    using QObject::QObject;

    // The service chooses how often it scans from the alert manager's device alerts and re-evaluates on
    // every change of it; held weakly, so the manager may go first.
    virtual void observeAlertManager(AlertManager& alertManager) = 0;

    virtual const std::vector<BluetoothDevice>& devices() const = 0;
    // "bluetoothMonitoringEnabled".
    virtual bool isEnabled() const = 0;

Q_SIGNALS:
    void devicesChanged(const std::vector<BluetoothDevice>& devices);
};
