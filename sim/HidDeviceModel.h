#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"
#include "sim/RegistryModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sim {

// One HID accessory as the registry shows it. A device of a watched service class (or any class but the two below)
// is two entries: its service entry of that class and the "IOHIDDevice" entry beside it. A device of class
// "IOHIDDevice" or "IOHIDInterface" is that one entry alone.
struct HidDevice {
    // The model's name for it, as `hid add` answers it ("hid1", …) or as the scenario gives it.
    QString id;
    QString className;
    // "Product"; none leaves the key out.
    std::optional<QString> product;
    qint64 vendorId = 0;
    qint64 productId = 0;
    // "DeviceAddress"; empty leaves the key out.
    QString address;
    // "BatteryPercent"; none leaves the key out (the reader then lists no device). Not range-checked, as a driver's
    // value is not.
    std::optional<qint64> percent;
    // "BatteryStatusFlags" (bit 1: charging); none leaves the key out.
    std::optional<qint64> flags;
    // "PrimaryUsagePage" and "PrimaryUsage" of the IOHIDDevice and IOHIDInterface entries; none leaves them out.
    std::optional<std::pair<qint64, qint64>> usage;
    // "Transport"; empty: "Bluetooth" with an address, else "USB".
    QString transport;

    // Registry entries, assigned by the model and kept across rebuilds of the registry.
    platform::RegistryEntryId serviceEntry = 0;
    platform::RegistryEntryId hidDeviceEntry = 0; // 0 when the service entry is the only one

    QString effectiveTransport() const;
    // {"id", "class", "product"?, "vid", "pid", "address"?, "percent"?, "flags"?, "usage" "PAGE/USAGE" (hex)?,
    //  "transport", "entries": [<id text>, …]}
    QJsonObject toJson() const;
    // The settings' and the request's form: {id?, class, product?, vid, pid, address?, percent?, flags?,
    // usage "PAGE/USAGE"?, transport?}; numbers as JSON numbers or as decimal or "0x" hex text.
    static platform::Result<HidDevice, QString> fromJson(const QJsonObject& object);
};

// A number as the CLI and the settings write them: decimal, or hex after "0x".
std::optional<qint64> parseHidNumber(const QString& text);

// The simulated Mac's HID accessories in its registry, and the registry's notification ports. Entries are added to
// and removed from the machine's RegistryModel as devices come and go, and added again after each rebuild of it
// (reattach). Ports belong to the process that created them.
//
// Events (platform/sim/SimProtocol.h, namespace hid) go out through the sink: matched and terminated as entries
// appear and go, general interest when a device changes or is told to send a message.
class HidDeviceModel {
public:
    using EventSink = std::function<void(const QString& event, const QJsonObject& fields)>;
    // kIOMessageServicePropertyChange (iokit_common_msg(0x130)): what `hid set` and `hid interest` send.
    static constexpr quint32 kPropertyChangeMessage = 0xE0000130u;

    // The registry must outlive the model.
    HidDeviceModel(RegistryModel& registry, EventSink sink);

    // Adds every device's entries and the failure switches again, after the registry was cleared and rebuilt.
    void reattach();

    const std::vector<HidDevice>& devices() const { return devices_; }
    // Adds a device (its id is made up when empty) and answers its id; an id in use or an empty class is an error.
    platform::Result<QString, QString> add(HidDevice device);
    platform::Result<void, QString> remove(const QString& id);

    struct Change {
        std::optional<std::optional<qint64>> percent; // outer none: unchanged; inner none: the key goes
        std::optional<qint64> flags;
        std::optional<QString> product;
    };
    // Changes the device's properties, then sends an interest message to its entries' notifications.
    platform::Result<HidDevice, QString> change(const QString& id, const Change& change);
    // Answers how many interest notifications the message reached.
    platform::Result<int, QString> sendInterest(const QString& id);

    // Failure switches.
    struct Failures {
        bool notificationPort = false;
        std::set<QString> matching;   // classes with no matching dictionary
        std::set<QString> listing;    // classes whose listing fails
        std::set<QString> properties; // device ids whose entries' properties cannot be read

        bool operator==(const Failures&) const = default;
    };
    const Failures& failures() const { return failures_; }
    // "notificationPort", "matching" (argument a class), "listing" (a class), "properties" (a device id) add a
    // switch; "off" clears them all.
    platform::Result<void, QString> fail(const QString& what, const QString& argument);
    // {"notificationPort", "matching": [...], "listing": [...], "properties": [...]}
    QJsonObject failuresJson() const;

    // The settings "hid.devices" and "hid.failures": the whole list and the whole set of switches.
    platform::Result<void, QString> setDevices(const QJsonValue& value);
    QJsonValue devicesJson() const;
    platform::Result<void, QString> setFailures(const QJsonValue& value);

    // --- notification ports ----------------------------------------------------------------------
    enum class NotificationType { matched, terminated, interest };
    // A new port of the process; none while the notificationPort failure is on.
    std::optional<quint64> createPort(qint64 pid);
    bool destroyPort(qint64 pid, quint64 port);
    // None for a port the process does not hold, a class with no matching dictionary or an entry that is gone.
    std::optional<quint64> addNotification(qint64 pid, quint64 port, NotificationType type, const QString& className);
    std::optional<quint64> addInterestNotification(qint64 pid, quint64 port, platform::RegistryEntryId entry);
    bool releaseNotification(qint64 pid, quint64 notification);
    // Sends the matched or terminated notifications of the entry's class; also for the machine's other run-time
    // entries (the USB devices), which share these ports.
    void notifyEntry(platform::RegistryEntryId entry, const QString& className, NotificationType type);
    void processGone(qint64 pid);

    // {"devices": [...], "failures": {...}, "ports", "notifications"}
    QJsonObject status() const;

private:
    struct Port {
        quint64 id = 0;
        qint64 pid = 0;
    };
    struct Notification {
        quint64 id = 0;
        qint64 pid = 0;
        quint64 port = 0;
        NotificationType type = NotificationType::matched;
        QString className;
        platform::RegistryEntryId entry = 0;
    };

    HidDevice* find(const QString& id);
    void addEntries(const HidDevice& device);
    void applyFailures();
    int notifyInterest(const HidDevice& device);
    platform::Value::Dictionary serviceProperties(const QString& id) const;
    platform::Value::Dictionary hidDeviceProperties(const QString& id) const;

    RegistryModel& registry_;
    EventSink sink_;
    std::vector<HidDevice> devices_;
    Failures failures_;
    platform::RegistryEntryId nextEntry_;
    int nextDeviceNumber_ = 1;
    std::vector<Port> ports_;
    std::vector<Notification> notifications_;
    quint64 nextPortId_ = 1;
    quint64 nextNotificationId_ = 1;
};

} // namespace sim
