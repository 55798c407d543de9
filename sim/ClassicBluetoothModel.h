#pragma once

#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// One paired classic-Bluetooth device of the simulated Mac.
struct ClassicDevice {
    // "classic-<n>": how the backends name the device; never reused.
    QString handle;
    // As given ("aa-bb-…" or with colons); absent for some devices.
    std::optional<QString> address;
    std::optional<QString> name;
    std::uint32_t classOfDevice = 0;
    bool connected = false;
    // By slot ("single", "left", "right", "case", "headset"), of any type: out-of-range numbers, text and null are
    // kept as given, so the reader's own checks meet them.
    std::map<QString, platform::Value> levels;

    bool operator==(const ClassicDevice&) const = default;
};

// The simulated Mac's paired classic devices and the notifications processes registered for: connect notifications
// of every device, and the disconnect notifications of one device. A switch makes the paired-device list
// unavailable (the system answers no list).
class ClassicBluetoothModel {
public:
    enum class RegistrationKind { connect, disconnect };
    struct Registration {
        std::uint64_t notification = 0;
        qint64 pid = 0;
        RegistrationKind kind = RegistrationKind::connect;
        QString handle; // disconnect registrations only
    };
    // Who to tell about one connect or disconnect.
    struct Delivery {
        std::uint64_t notification = 0;
        ClassicDevice device;
    };

    // "single", "left", "right", "case", "headset".
    static const QStringList& slotNames();
    // The slot whose level a device property carries ("batteryPercentLeft" → "left"), if any.
    static std::optional<QString> slotForProperty(const QString& key);
    // A level from JSON: numbers with no fraction as integers, other numbers as reals, text, Booleans and null as
    // they are, arrays and objects as arrays and dictionaries.
    static platform::Value levelFromJson(const QJsonValue& json);

    const std::vector<ClassicDevice>& devices() const { return devices_; }
    bool listUnavailable() const { return listUnavailable_; }
    void setListUnavailable(bool unavailable) { listUnavailable_ = unavailable; }

    // Pairs a device under a new handle; an address already paired is refused.
    platform::Result<ClassicDevice, QString> add(ClassicDevice device);
    // Replaces every device (a scenario's list); the old handles and their disconnect registrations go.
    platform::Result<void, QString> replaceAll(std::vector<ClassicDevice> devices);
    // By address (without letter case, ":" and "-" alike), else by handle, else by exact name.
    ClassicDevice* find(const QString& reference);
    const ClassicDevice* findByHandle(const QString& handle) const;
    platform::Result<void, QString> remove(const QString& reference);

    // The registrations to tell; none when the device was connected (or disconnected) already.
    platform::Result<std::vector<Delivery>, QString> connect(const QString& reference);
    platform::Result<std::vector<Delivery>, QString> disconnect(const QString& reference);

    std::uint64_t registerConnect(qint64 pid);
    // None when no device has the handle.
    std::optional<std::uint64_t> registerDisconnect(qint64 pid, const QString& handle);
    bool unregister(qint64 pid, std::uint64_t notification);
    // The process has gone: its registrations go with it.
    void releaseAllOf(qint64 pid);
    const std::vector<Registration>& registrations() const { return registrations_; }

    // The device as the backends read it: {"handle", "name"?, "address"?, "cod", "connected"}.
    static QJsonObject wireJson(const ClassicDevice& device);
    // The device with its levels in plain JSON, as the list, status and the "classic.devices" setting show it.
    static QJsonObject deviceJson(const ClassicDevice& device, bool withHandle = true);
    // {"listUnavailable", "devices", "registrations"}.
    QJsonObject toJson() const;

private:
    bool addressTaken(const std::optional<QString>& address, const QString& exceptHandle) const;

    std::vector<ClassicDevice> devices_;
    std::vector<Registration> registrations_;
    bool listUnavailable_ = false;
    std::uint64_t nextHandle_ = 1;
    std::uint64_t nextNotification_ = 1;
};

// The "classic.devices" setting and the add request's device: {address?, name?, cod (integer or "0x…" text),
// connected?, levels?: {slot: any}}. The reason names the field at fault.
platform::Result<ClassicDevice, QString> classicDeviceFromJson(const QJsonValue& json, const QString& where);
// A Class of Device given as an integer or as hex text ("0x240404" or "240404"), 0…0xFFFFFF.
std::optional<std::uint32_t> classOfDeviceFromJson(const QJsonValue& json);

} // namespace sim
