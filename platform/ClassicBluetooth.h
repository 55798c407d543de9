#pragma once

#include "platform/Value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// One paired classic-Bluetooth device (IOBluetoothDevice) as read at one moment.
struct ClassicBluetoothDevice {
    // Names the device to the backend for later lookups (property, disconnect registration); stable while paired.
    QString handle;
    std::optional<QString> name;
    // As the system writes it ("aa-bb-cc-dd-ee-ff" or with colons); absent or empty for some devices.
    std::optional<QString> addressString;
    std::uint32_t classOfDevice = 0;
    bool isConnected = false;
};

// A registration for connect or disconnect notifications (IOBluetoothUserNotification); never 0.
using ClassicBluetoothNotification = std::uint64_t;

// IOBluetooth as the application uses it. Main thread only; the signals are emitted on the main thread.
class ClassicBluetooth : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClassicBluetooth() override = default;

    // IOBluetoothDevice.pairedDevices, in the system's order; none when the system gives no list (or one that is not
    // made only of devices).
    virtual std::optional<std::vector<ClassicBluetoothDevice>> pairedDevices() = 0;
    // Key-value lookup of a named property on the device object, as it is now; none when the device has no such
    // property (or is gone). The value may be of any type.
    virtual std::optional<Value> property(const ClassicBluetoothDevice& device, const QString& key) = 0;

    // Connect notifications of every device; none when the system refuses.
    virtual std::optional<ClassicBluetoothNotification> registerForConnectNotifications() = 0;
    // The disconnect notification of one device; none when the system refuses.
    virtual std::optional<ClassicBluetoothNotification>
    registerForDisconnectNotification(const ClassicBluetoothDevice& device) = 0;
    // Unknown or already unregistered registrations are ignored.
    virtual void unregister(ClassicBluetoothNotification notification) = 0;

Q_SIGNALS:
    // Through the connect registration (once per connect, whichever device).
    void deviceConnected(platform::ClassicBluetoothNotification notification,
                         const platform::ClassicBluetoothDevice& device);
    // Through that device's own disconnect registration.
    void deviceDisconnected(platform::ClassicBluetoothNotification notification,
                            const platform::ClassicBluetoothDevice& device);
};

// A Mac without classic Bluetooth: no list of paired devices, every registration refused.
class UnsupportedClassicBluetooth final : public ClassicBluetooth {
public:
    std::optional<std::vector<ClassicBluetoothDevice>> pairedDevices() override { return std::nullopt; }
    std::optional<Value> property(const ClassicBluetoothDevice&, const QString&) override { return std::nullopt; }
    std::optional<ClassicBluetoothNotification> registerForConnectNotifications() override { return std::nullopt; }
    std::optional<ClassicBluetoothNotification>
    registerForDisconnectNotification(const ClassicBluetoothDevice&) override
    {
        return std::nullopt;
    }
    void unregister(ClassicBluetoothNotification) override {}
};

} // namespace platform
