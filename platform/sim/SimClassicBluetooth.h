#pragma once

#include "platform/ClassicBluetooth.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <atomic>
#include <map>
#include <memory>

namespace platform {

// The simulated Mac's paired classic devices ("classic.*" of SimProtocol.h). Nothing waits on the main thread: the
// list and property reads answer at once from a snapshot ("classic.snapshot": the list and every device's level
// properties), read once at construction and again from the queue after a "classicDevicesChanged" event (a pairing, a
// change, a connect or disconnect), after a connect or disconnect event and after a change of simulator. Registrations
// answer at once under this object's own notification numbers (a disconnect registration is refused for a device the
// snapshot does not list) and are sent from the queue; the simulator's numbers they get there are what its events
// name. A connect or disconnect arrives as an event on the channel's thread; the snapshot is read again, and the
// event is then emitted on the main thread through the scheduler, only for this object's own registrations, so a
// read from the slot sees the device as the event left it. When the channel reaches a new simulator after losing
// one, the registrations are made again there (a restarted Mac knows none). A failed snapshot reads as the system's
// refusal: no list, no property. Main thread only, but for the channel's own thread.
class SimClassicBluetooth final : public ClassicBluetooth {
    Q_OBJECT
public:
    // Subscribes at once, until destroyed. The channel and the scheduler outlive this object. queue: where requests
    // are sent from (one of its own when null); tests hand in one they can drain.
    SimClassicBluetooth(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue = nullptr,
                        QObject* parent = nullptr);
    ~SimClassicBluetooth() override;

    // Interface: ClassicBluetooth
    std::optional<std::vector<ClassicBluetoothDevice>> pairedDevices() override;
    std::optional<Value> property(const ClassicBluetoothDevice& device, const QString& key) override;
    std::optional<ClassicBluetoothNotification> registerForConnectNotifications() override;
    std::optional<ClassicBluetoothNotification>
    registerForDisconnectNotification(const ClassicBluetoothDevice& device) override;
    void unregister(ClassicBluetoothNotification notification) override;

    // What the simulator last said: the list (none while it gives none) and each device's properties by handle.
    struct Snapshot {
        std::optional<std::vector<ClassicBluetoothDevice>> paired;
        std::map<QString, std::map<QString, Value>> properties;
    };

private:
    struct Registration {
        bool connect = true;
        QString handle;                    // disconnect registrations: the device's handle
        std::uint64_t simNotification = 0; // 0: not (yet) held on the current simulator
        int attempt = 0;                   // which registration on the simulator the answer belongs to
    };

    void sendRegistration(ClassicBluetoothNotification notification);
    void readSnapshot();
    void handleEvent(bool connected, std::uint64_t simNotification, const ClassicBluetoothDevice& device);
    void reregister();
    std::optional<ClassicBluetoothNotification> add(Registration registration);

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
    Snapshot snapshot_;
    // Set while a snapshot read is queued and not yet started, so a burst of changes reads once.
    std::shared_ptr<std::atomic<bool>> snapshotQueued_ = std::make_shared<std::atomic<bool>>(false);
    // By the notification handed out, which is this object's own and outlives a change of simulator.
    std::map<ClassicBluetoothNotification, Registration> registrations_;
    ClassicBluetoothNotification nextNotification_ = 1;
    SimSubscription subscription_;
};

// The snapshot as the simulator answers "classic.snapshot"; none when the answer is not one (a list with anything
// but devices in it is no list, as the system's would be).
std::optional<SimClassicBluetooth::Snapshot> classicSnapshotFromWire(const QJsonValue& json);

// A device as the simulator describes it ({"handle", "name"?, "address"?, "cod", "connected"}); none when the
// handle is missing.
std::optional<ClassicBluetoothDevice> classicDeviceFromWire(const QJsonValue& json);

} // namespace platform
