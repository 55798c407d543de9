#pragma once

#include "platform/ClassicBluetooth.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimChannel.h"

#include <map>

namespace platform {

// The simulated Mac's paired classic devices ("classic.*" of SimProtocol.h): the list and property reads are
// requests answered at once; a connect or disconnect (`ambrel-sim classic connect|disconnect ADDR`) arrives as an
// event on the channel's thread and is emitted on the main thread through the scheduler, only for this object's own
// registrations. When the channel reaches a new simulator after losing one, the registrations are made again there
// (a restarted Mac knows none) under the notifications the caller already holds. A failed request reads as the
// system's refusal: no list, no property, no registration. Main thread only, but for the channel's own thread.
class SimClassicBluetooth final : public ClassicBluetooth {
    Q_OBJECT
public:
    // Subscribes at once, until destroyed. The channel and the scheduler outlive this object.
    SimClassicBluetooth(SimChannel& channel, Scheduler& scheduler, QObject* parent = nullptr);
    ~SimClassicBluetooth() override;

    // Interface: ClassicBluetooth
    std::optional<std::vector<ClassicBluetoothDevice>> pairedDevices() override;
    std::optional<Value> property(const ClassicBluetoothDevice& device, const QString& key) override;
    std::optional<ClassicBluetoothNotification> registerForConnectNotifications() override;
    std::optional<ClassicBluetoothNotification>
    registerForDisconnectNotification(const ClassicBluetoothDevice& device) override;
    void unregister(ClassicBluetoothNotification notification) override;

private:
    struct Registration {
        bool connect = true;
        QString handle;                    // disconnect registrations: the device's handle
        std::uint64_t simNotification = 0; // 0: not held on the current simulator
    };

    std::uint64_t registerOnSimulator(const Registration& registration);
    void handleEvent(bool connected, std::uint64_t simNotification, const ClassicBluetoothDevice& device);
    void reregister();

    SimChannel& channel_;
    // By the notification handed out, which is this object's own and outlives a change of simulator.
    std::map<ClassicBluetoothNotification, Registration> registrations_;
    ClassicBluetoothNotification nextNotification_ = 1;
    SimSubscription subscription_;
};

// A device as the simulator describes it ({"handle", "name"?, "address"?, "cod", "connected"}); none when the
// handle is missing.
std::optional<ClassicBluetoothDevice> classicDeviceFromWire(const QJsonValue& json);

} // namespace platform
