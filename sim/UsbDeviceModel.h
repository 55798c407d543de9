#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"
#include "sim/RegistryModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace sim {

// Which USB classes of the registry show a device: "IOUSBHostDevice" (the current stack), "IOUSBDevice" (the older
// one) or both, with one location ID, as a Mac that keeps the older class for compatibility lists it.
enum class UsbDeviceClasses { host, legacy, both };

// One device on the Mac's USB buses as the registry shows it.
struct UsbDevice {
    // "locationID"; never 0 once attached (0 in a request or a setting: a free one is made up).
    quint32 location = 0;
    // "USB Product Name" (and "kUSBProductString" on the IOUSBHostDevice entry); none leaves both keys out.
    std::optional<QString> name;
    qint64 vendorId = 0;    // "idVendor", 0…0xffff
    qint64 productId = 0;   // "idProduct", 0…0xffff
    qint64 deviceClass = 0; // "bDeviceClass", 0…0xff (9: a hub)
    // "Requested Power", in units of 2 mA at 5 V; none leaves the key out.
    std::optional<qint64> power;
    UsbDeviceClasses classes = UsbDeviceClasses::host;

    // Registry entries, assigned by the model and kept across rebuilds of the registry; 0 for a class not shown.
    platform::RegistryEntryId hostEntry = 0;
    platform::RegistryEntryId legacyEntry = 0;

    // {"location": "0x%08x", "name"?, "vid", "pid", "class", "power"?, "in": "host" | "legacy" | "both"}, plus
    // "entries": [<id text>, …] when asked for.
    QJsonObject toJson(bool withEntries) const;
    // The settings' and the request's form above (without "entries"); "location" as a JSON number or hex text (with
    // or without "0x"), the other numbers as JSON numbers or decimal or "0x" hex text.
    static platform::Result<UsbDevice, QString> fromJson(const QJsonObject& object);
};

// A location ID as the CLI and the settings write it: 1 to 8 hex digits, "0x" optional, not 0.
std::optional<quint32> parseUsbLocation(const QString& text);
QString usbLocationText(quint32 location);

// The simulated Mac's USB devices in its registry. Entries are added to and removed from the machine's RegistryModel
// as devices are attached and detached, and added again after each rebuild of it (reattach). Attaching and detaching
// tell the notifier about each entry that appeared or went, with its class, so the registry's notification ports
// (HidDeviceModel) fire their matched and terminated notifications.
class UsbDeviceModel {
public:
    using Notifier = std::function<void(platform::RegistryEntryId entry, const QString& className, bool appeared)>;

    static constexpr const char* kHostClass = "IOUSBHostDevice";
    static constexpr const char* kLegacyClass = "IOUSBDevice";

    // The registry must outlive the model.
    UsbDeviceModel(RegistryModel& registry, Notifier notifier);

    // Adds every device's entries again, after the registry was cleared and rebuilt.
    void reattach();

    // In attach order, which is the registry order of their entries.
    const std::vector<UsbDevice>& devices() const { return devices_; }
    // Attaches a device (its location made up when 0) and answers its location; a location in use is an error.
    platform::Result<quint32, QString> attach(UsbDevice device);
    platform::Result<void, QString> detach(quint32 location);

    // The setting "usb.devices": the whole list, checked whole before anything changes.
    platform::Result<void, QString> setDevices(const QJsonValue& value);
    QJsonValue devicesJson(bool withEntries) const;

private:
    quint32 freeLocation(const std::set<quint32>& reserved) const;
    bool inUse(quint32 location) const;
    void addEntries(const UsbDevice& device);
    platform::Value::Dictionary properties(quint32 location, bool host) const;

    RegistryModel& registry_;
    Notifier notifier_;
    std::vector<UsbDevice> devices_;
    platform::RegistryEntryId nextEntry_;
};

} // namespace sim
