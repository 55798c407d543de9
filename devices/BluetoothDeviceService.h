#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceScanMode.h"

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

    // True while the dropdown is open: the sources then scan in the active mode.
    virtual bool menuBarVisible() const = 0;
    // The dropdown's opening (true): stores a changed value and recomputes the scan mode; an unchanged value does
    // nothing.
    virtual void setMenuBarVisible(bool visible) = 0;
    // The dropdown's closing: writes false only when the flag was true, then recomputes the scan mode.
    virtual void clearMenuBarVisible() = 0;
    // Recomputes the scan mode; a change is logged ("BluetoothDeviceService scan mode → <name>") and handed to
    // the sources.
    virtual void updateScanMode() = 0;
    virtual DeviceScanMode scanMode() const = 0;

Q_SIGNALS:
    void devicesChanged(const std::vector<BluetoothDevice>& devices);
    // Emitted only on a real change of isEnabled().
    void isEnabledChanged(bool enabled);
};
