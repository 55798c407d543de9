#pragma once

#include "devices/BluetoothDeviceService.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceSourceContext.h"
#include "platform/ClassicBluetooth.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace devices {

// Reads the batteries of the connected paired classic-Bluetooth devices (headphones and earbuds with their left,
// right and case levels, keyboards, mice, trackpads) by looking up five battery properties on each device. Polls on a
// repeating timer (30 s normal, 10 s active, 120 s minimal, none while paused) and rescans at once when a device
// connects or disconnects. After every scan it replaces the owner's kvcDevices whole ("kvc:" ids, source
// iobluetoothKVC) and calls recomputeDevices().
//
// Main thread only; asserted. The owner is held weakly; timers and queued events hold this object weakly. Every
// registration is unregistered exactly once: by stop(), by the disconnect of its own device, or by destruction.
class IOBluetoothKVCSource final : public QObject {
    Q_OBJECT
public:
    // The classic backend and the context outlive this object.
    IOBluetoothKVCSource(BluetoothDeviceService& owner, platform::ClassicBluetooth& classic,
                         DeviceSourceContext context);
    ~IOBluetoothKVCSource() override;

    // When stopped: scans once, starts the poll timer at the current interval (a pause set before is not
    // remembered), registers for connect notifications and logs; otherwise nothing.
    void start();
    // In every state: ends the timer and every registration, hands the owner an empty list, logs. The poll interval
    // survives.
    void stop();
    void setScanMode(BluetoothDeviceService::ScanMode mode);
    // One full scan, handed to the owner.
    void rescan();
    // From start() until stop().
    bool isStarted() const { return isStarted_; }

    // Every paired device, connected or not, for the diagnostics report.
    static QStringList diagnosticLines(platform::ClassicBluetooth& classic);
    // The kind from the device's name (as read, address-only names already emptied) and its Class of Device, with
    // the earbud override when it reported a left, right or case level.
    static DeviceKind kindForDevice(const QString& name, std::uint32_t classOfDevice, bool reportedEarbudLevel);

private:
    void startTimer();
    void registerDisconnect(const platform::ClassicBluetoothDevice& device);
    void handleDeviceConnected(platform::ClassicBluetoothNotification notification,
                               const platform::ClassicBluetoothDevice& device);
    void handleDeviceDisconnected(platform::ClassicBluetoothNotification notification,
                                  const platform::ClassicBluetoothDevice& device);
    void deviceConnected(const platform::ClassicBluetoothDevice& device);
    void deviceDisconnected(const platform::ClassicBluetoothDevice& device);
    void handOver(const std::vector<BluetoothDevice>& devices);
    void log(const QString& message) const;
    void unregisterAll();

    double pollInterval_ = 30;
    QPointer<BluetoothDeviceService> service_;
    platform::ClassicBluetooth& classic_;
    DeviceSourceContext context_;
    platform::TimerHandle timer_;
    // When polling started: every period's polls fall on its grid.
    platform::Duration pollAnchor_{};
    bool isStarted_ = false;
    std::optional<platform::ClassicBluetoothNotification> connectNotification_;
    // By the device's lower-cased address string.
    std::map<QString, platform::ClassicBluetoothNotification> disconnectNotifications_;
    // The scans 1.5 s after a connect; finished ones are dropped as new ones come.
    std::vector<platform::TimerHandle> followUpScans_;
    const QString singleKey_;
    const QString leftKey_;
    const QString rightKey_;
    const QString caseKey_;
    const QString headsetKey_;
};

} // namespace devices
