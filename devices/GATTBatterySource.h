#pragma once

#include "devices/BluetoothDeviceService.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceSourceContext.h"
#include "devices/GATTAttemptPolicy.h"
#include "devices/GATTPublication.h"
#include "devices/GATTReadingCache.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Registry;
class UserDefaults;
} // namespace platform

namespace devices {

// One live session: a peripheral this source has connected and whose Battery Service it has confirmed.
struct ConnectedGATTDevice {
    platform::BluetoothPeripheralPtr peripheral;
    // The peripheral's name when the Battery Service was found, or "Unknown Device"; not changed afterwards.
    QString name;
    // The last Battery Level percent; none until the first reading.
    std::optional<int> batteryPercent;
    std::optional<QString> manufacturer;
    std::optional<QString> modelNumber;
    DeviceKind kind = DeviceKind::other;
    // From Battery Level Status; false until known.
    bool isCharging = false;
};

// Reads the batteries of Bluetooth LE peripherals through the GATT Battery Service (180F), connecting to them itself.
// Every 45 s (from the first poweredOn after start()) it tries the peripherals it has read before, the phones and
// tablets whose Battery Service was hidden on an earlier visit, the peripherals the system holds linked with the
// Battery or HID service, and, through a 10 s discovery scan at most once per 180 s, nearby peripherals named like a
// paired classic-Bluetooth device. A classic-Bluetooth connect anywhere ticks at once. Attempts, time-outs, flaps and
// their back-offs follow GATTAttemptPolicy; values are parsed by GATTValues, kinds by GATTClassification; the
// readings and the known set live in the defaults (GATTReadingCache) and the rows come from GATTPublication, handed to
// the owner's gattDevices ("gatt:" ids, source gattBattery) after every change.
//
// Main thread only (asserted where the owner is touched). The owner is held weakly; timers and deferred blocks hold
// this object weakly. Every backend handed in outlives this object.
class GATTBatterySource final : public QObject {
    Q_OBJECT
public:
    GATTBatterySource(BluetoothDeviceService& owner, platform::Bluetooth& bluetooth,
                      platform::ClassicBluetooth& classic, platform::Registry& registry,
                      platform::UserDefaults& defaults, DeviceSourceContext context);
    ~GATTBatterySource() override;

    // Publishes the cached readings, registers for classic connects, and creates the central 1 s later; nothing
    // (and no line) while already requested.
    void start();
    // Ends the timer, the scan, the registration and every session, hands the owner an empty list and releases the
    // central. Back-offs, strikes, flap counts and the link memory stay.
    void stop();
    // One scheduling pass: publishes, then (powered on only) attempts the candidates in order and maybe scans.
    void tick();
    // The user's refresh: lifts the cooldowns and strikes of the known and waiting peripherals, then ticks.
    void manualRefresh();
    QStringList diagnosticsLines() const;

    // Paired classic devices whose name equals this one, case ignored (a device without a name counts as "").
    std::vector<platform::ClassicBluetoothDevice> pairedClassicDevices(const QString& name) const;
    bool isPairedClassicDeviceConnected(const QString& name) const;

    // Null before the deferred creation and after stop().
    const platform::BluetoothCentral* centralManager() const { return centralManager_.get(); }
    const std::map<QUuid, ConnectedGATTDevice>& connectedDevices() const { return connectedDevices_; }
    const GATTAttemptPolicy& attemptPolicy() const { return policy_; }
    bool isStarted() const { return isStarted_; }

private:
    void createCentralManager();
    void startTickTimer();
    void handleStateChange(platform::BluetoothState state);
    void retryKnownPeripherals();
    void considerDiscoveredPeripheral(const platform::BluetoothDiscovery& discovery);
    void handleClassicConnectNudge(const platform::ClassicBluetoothDevice& device);
    void stopDiscoveryScan();

    // Connection control.
    void attemptConnect(const platform::BluetoothPeripheralPtr& peripheral, const QString& reason);
    void handleConnectTimeout(const QUuid& identifier, int attemptNumber,
                              const platform::BluetoothPeripheralPtr& peripheral, const QString& reason);
    void capTimeoutBackoff(const platform::BluetoothPeripheralPtr& peripheral, int ceilingSeconds);
    void handleConnected(const platform::BluetoothPeripheralPtr& peripheral);
    void handleFailedToConnect(const platform::BluetoothPeripheralPtr& peripheral, const QString& error);
    void handleDisconnected(const platform::BluetoothPeripheralPtr& peripheral, const std::optional<QString>& error);

    // Reading, as the peripheral's delegate.
    void becomeDelegate(const platform::BluetoothPeripheralPtr& peripheral);
    void discoverReadServices(const platform::BluetoothPeripheralPtr& peripheral);
    void handleServicesDiscovered(const QUuid& identifier, const std::optional<QString>& error);
    void handleCharacteristicsDiscovered(const QUuid& identifier, const platform::BluetoothService& service);
    void handleValueUpdated(const QUuid& identifier, const platform::BluetoothCharacteristic& characteristic,
                            const std::optional<QString>& error);
    void handleServicesModified(const QUuid& identifier);

    // Classification, the stores and the rows.
    // Answers from the last read of the registry's "IOHIDInterface" entries (none before the first).
    DeviceKind classify(const QString& name, const QString& manufacturer, const QString& model) const;
    // Reads those entries again on the read queue, at most one read waiting there; a read that differs from the last
    // one handed over comes back, the sessions are classified again and a changed kind is published.
    void refreshHIDInterfaces();
    void applyHIDInterfaces(std::optional<std::vector<platform::Value::Dictionary>> interfaces);
    bool isKnown(const QUuid& identifier) const;
    void writeCacheEntry(const QUuid& identifier, const ConnectedGATTDevice& session, int percent);
    void publishDevices();

    bool isPoweredOn() const;
    void cancelIfPoweredOn(const platform::BluetoothPeripheralPtr& peripheral);
    platform::BluetoothPeripheralPtr delegatedPeripheral(const QUuid& identifier) const;
    void keepDeferred(platform::TimerHandle handle);
    void log(const QString& line) const;

    QPointer<BluetoothDeviceService> service_;
    platform::Bluetooth& bluetooth_;
    platform::ClassicBluetooth& classic_;
    platform::Registry& registry_;
    DeviceSourceContext context_;
    GATTReadingCache cache_;
    GATTAttemptPolicy policy_;
    gatt::SystemLinks links_;

    // None: the distant past.
    std::optional<QDateTime> lastScanAt_;
    std::unique_ptr<platform::BluetoothCentral> centralManager_;
    platform::TimerHandle scanTimer_;
    platform::TimerHandle scanStop_;
    bool isStarted_ = false;
    bool hasRequestedStart_ = false;
    std::optional<platform::ClassicBluetoothNotification> connectNotification_;
    std::map<QUuid, ConnectedGATTDevice> connectedDevices_;
    // The peripherals whose signals this source follows, by identifier: one object per identifier per central.
    std::map<QUuid, platform::BluetoothPeripheralPtr> delegated_;
    // Deferred creations and connect time-outs; finished ones are dropped as new ones come.
    std::vector<platform::TimerHandle> deferred_;
    std::optional<std::vector<platform::Value::Dictionary>> hidInterfaces_;
    // Shared with the read queue: whether a read waits there, and (read and written there only) the listing last
    // handed over, which is what hidInterfaces_ holds once the posts have run.
    struct HIDInterfacesRead {
        std::atomic<bool> queued{false};
        std::optional<std::vector<platform::Value::Dictionary>> lastHandedOver;
    };
    std::shared_ptr<HIDInterfacesRead> hidRead_ = std::make_shared<HIDInterfacesRead>();
    std::shared_ptr<platform::SerialQueue> readQueue_;
};

} // namespace devices
