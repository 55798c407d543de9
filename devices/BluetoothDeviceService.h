#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceScanMode.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <map>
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

    using ScanMode = DeviceScanMode;
    // One reader's devices as it handed them over last, by id.
    using DeviceMap = std::map<QString, BluetoothDevice>;

    // What each reader handed over last; each reader replaces its own map whole, on the main thread, then calls
    // recomputeDevices().
    DeviceMap bleDevices;
    DeviceMap ioregDevices;
    DeviceMap kvcDevices;
    DeviceMap gattDevices;

    // One reader's list keyed by id, one device per id: of two with one id the one with more batteries stays, on a
    // tie the later one. A list that held an id more than once logs "<source>: collapsed duplicate device IDs [a, b]".
    DeviceMap collapseDuplicateIDs(const std::vector<BluetoothDevice>& devices, const QString& sourceName);
    // Rebuilds the merged list from the readers' maps and publishes it (devicesChanged).
    virtual void recomputeDevices() {}

    // A name that is only a Bluetooth address: not empty, only "0123456789abcdef:-" once lower-cased, and exactly
    // 12 hexadecimal digits.
    static bool isAddressLikeName(const QString& name);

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

    // Onboarding has just completed: the readers that wait for it start (the classic poller; the advertisement
    // scanner too with Bluetooth allowed always), then the scan mode is recomputed.
    virtual void startSourcesAfterOnboarding() { updateScanMode(); }

Q_SIGNALS:
    void devicesChanged(const std::vector<BluetoothDevice>& devices);
    // Emitted only on a real change of isEnabled().
    void isEnabledChanged(bool enabled);

protected:
    // Where collapseDuplicateIDs writes its line; nothing by default.
    virtual void logDeviceLine(const QString& line) { Q_UNUSED(line); }
};
