/*
 * Keeps the paired devices and the notification registrations in two vectors that are linked by
 * device handle. Connecting or disconnecting a device flips its flag and returns the list of
 * registrations to tell; nothing is sent from here, so the caller must pass the deliveries on.
 * Removing or replacing devices also drops the disconnect registrations that name them. Handles
 * and notification ids come from counters that only go up. The free functions at the end turn JSON
 * into a device, which add or replaceAll then gives its handle.
 */
#include "sim/ClassicBluetoothModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/ReadableJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace sim {

namespace cl = platform::simproto::classic;

namespace {

using VoidResult = platform::Result<void, QString>;
using Deliveries = platform::Result<std::vector<ClassicBluetoothModel::Delivery>, QString>;

// A Class of Device is a 24-bit field, so this is its largest value.
constexpr std::uint32_t kMaxClassOfDevice = 0xFFFFFF;

// Addresses compare without letter case, with ":" and "-" alike.
QString addressKey(const QString& address)
{
    // Both sides of a comparison must go through this: "AA-BB-CC" and "aa:bb:cc" give the same
    // key. The key is for comparing only; devices keep the address as it was given.
    QString key = address.toLower();
    key.replace(QLatin1Char('-'), QLatin1Char(':'));
    return key;
}

QString shown(const QJsonValue& v)
{
    // QJsonDocument writes only an array or an object at the top level, so the value is wrapped in
    // an array and the two brackets are cut off again: [85] becomes 85, and text keeps its quotes.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

const QStringList& ClassicBluetoothModel::slotNames()
{
    // This list is also the check in classicDeviceFromJson, so a slot missing here is refused
    // there.
    static const QStringList names{QLatin1String(cl::kSlotSingle), QLatin1String(cl::kSlotLeft),
                                   QLatin1String(cl::kSlotRight), QLatin1String(cl::kSlotCase),
                                   QLatin1String(cl::kSlotHeadset)};
    return names;
}

std::optional<QString> ClassicBluetoothModel::slotForProperty(const QString& key)
{
    static const std::map<QString, QString> properties{
        {QLatin1String(cl::kPropertySingle), QLatin1String(cl::kSlotSingle)},
        {QLatin1String(cl::kPropertyLeft), QLatin1String(cl::kSlotLeft)},
        {QLatin1String(cl::kPropertyRight), QLatin1String(cl::kSlotRight)},
        {QLatin1String(cl::kPropertyCase), QLatin1String(cl::kSlotCase)},
        {QLatin1String(cl::kPropertyHeadset), QLatin1String(cl::kSlotHeadset)}};
    const auto it = properties.find(key);
    // A key outside the table gives nullopt, which tells the caller that the property carries no
    // battery slot. The match is exact, letter case included.
    if (it == properties.end()) return std::nullopt;
    return it->second;
}

// Calls itself for the items of arrays and the entries of objects, so nested values follow the
// same rules. It does not check ranges or fail.
platform::Value ClassicBluetoothModel::levelFromJson(const QJsonValue& json)
{
    using platform::Value;
    switch (json.type()) {
    case QJsonValue::Bool:
        return Value(json.toBool());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // JSON has one number type, so a number without a fraction becomes an integer: 85 and 85.0
        // both give 85, while 85.5 stays real. The limit lies just below 2^63, about 9.22e18,
        // because casting a double that does not fit into long long is undefined; 1e19 therefore
        // stays real.
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) return Value(static_cast<long long>(d));
        return Value(d);
    }
    case QJsonValue::String:
        return Value(json.toString());
    case QJsonValue::Array: {
        Value::Array items;
        for (const QJsonValue& item : json.toArray())
            items.push_back(levelFromJson(item));
        return Value(std::move(items));
    }
    case QJsonValue::Object: {
        Value::Dictionary entries;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.emplace(it.key(), levelFromJson(it.value()));
        return Value(std::move(entries));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined both end as a default Value.
    return Value();
}

bool ClassicBluetoothModel::addressTaken(const std::optional<QString>& address, const QString& exceptHandle) const
{
    // A missing or empty address is never taken, so several devices without one can be paired side
    // by side.
    if (!address || address->isEmpty()) return false;
    return std::any_of(devices_.begin(), devices_.end(), [&](const ClassicDevice& d) {
        return d.handle != exceptHandle && d.address && addressKey(*d.address) == addressKey(*address);
    });
}

platform::Result<ClassicDevice, QString> ClassicBluetoothModel::add(ClassicDevice device)
{
    using R = platform::Result<ClassicDevice, QString>;
    // The empty handle excepts no device here, since stored devices get a "classic-" handle. A
    // true result also means that the address is present, which makes the dereference in the
    // message valid.
    if (addressTaken(device.address, QString()))
        return R::failure(QStringLiteral("a device with the address %1 is paired already").arg(*device.address));
    // A handle the caller put in is overwritten. The returned device is the way to learn the new
    // one.
    device.handle = QStringLiteral("classic-%1").arg(nextHandle_++);
    devices_.push_back(device);
    return R::success(std::move(device));
}

// Takes the list whole or not at all: duplicates are looked for before anything is changed, so a
// failure leaves devices and registrations as they were.
platform::Result<void, QString> ClassicBluetoothModel::replaceAll(std::vector<ClassicDevice> devices)
{
    for (std::size_t i = 0; i < devices.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (devices[i].address && devices[j].address && !devices[i].address->isEmpty() &&
                addressKey(*devices[i].address) == addressKey(*devices[j].address))
                return VoidResult::failure(QStringLiteral("the address %1 is listed twice").arg(*devices[i].address));
    // Disconnect registrations name handles that are about to vanish. Connect registrations name
    // no device, so they stay and cover the new list.
    std::erase_if(registrations_, [](const Registration& r) { return r.kind == RegistrationKind::disconnect; });
    devices_.clear();
    for (ClassicDevice& device : devices) {
        // The counter is not reset: after three adds, a list of two gets classic-4 and classic-5,
        // and a handle from before cannot point at a new device.
        device.handle = QStringLiteral("classic-%1").arg(nextHandle_++);
        devices_.push_back(std::move(device));
    }
    return VoidResult::success();
}

// Three full passes make the order of precedence hold across all devices: an address match on the
// last device wins over a name match on the first. Among equal names the first device is found.
// The pointer leads into devices_, so adding, removing or replacing devices can invalidate it.
ClassicDevice* ClassicBluetoothModel::find(const QString& reference)
{
    if (reference.isEmpty()) return nullptr;
    const QString key = addressKey(reference);
    for (ClassicDevice& d : devices_)
        if (d.address && addressKey(*d.address) == key) return &d;
    for (ClassicDevice& d : devices_)
        if (d.handle == reference) return &d;
    // A device without a name does not match here, as an empty optional is unequal to text.
    for (ClassicDevice& d : devices_)
        if (d.name == reference) return &d;
    return nullptr;
}

const ClassicDevice* ClassicBluetoothModel::findByHandle(const QString& handle) const
{
    for (const ClassicDevice& d : devices_)
        if (d.handle == handle) return &d;
    return nullptr;
}

platform::Result<void, QString> ClassicBluetoothModel::remove(const QString& reference)
{
    const ClassicDevice* device = find(reference);
    if (!device) return VoidResult::failure(QStringLiteral("no paired device \"%1\"").arg(reference));
    // Copied because device points into devices_, where erase_if moves elements; comparing with
    // device->handle during the erase would read a changed or moved-from text.
    const QString handle = device->handle;
    std::erase_if(registrations_, [&](const Registration& r) { return r.handle == handle; });
    std::erase_if(devices_, [&](const ClassicDevice& d) { return d.handle == handle; });
    return VoidResult::success();
}

Deliveries ClassicBluetoothModel::connect(const QString& reference)
{
    ClassicDevice* device = find(reference);
    if (!device) return Deliveries::failure(QStringLiteral("no paired device \"%1\"").arg(reference));
    std::vector<Delivery> out;
    // Already connected is a success with no deliveries, so connecting twice tells the
    // registrations once.
    if (device->connected) return Deliveries::success(out);
    // Set before the deliveries are made, because each takes a copy of the device and is meant to
    // show it as connected.
    device->connected = true;
    for (const Registration& r : registrations_)
        if (r.kind == RegistrationKind::connect) out.push_back({r.notification, *device});
    return Deliveries::success(out);
}

Deliveries ClassicBluetoothModel::disconnect(const QString& reference)
{
    ClassicDevice* device = find(reference);
    if (!device) return Deliveries::failure(QStringLiteral("no paired device \"%1\"").arg(reference));
    std::vector<Delivery> out;
    if (!device->connected) return Deliveries::success(out);
    device->connected = false;
    // Only registrations for this device's handle are told. They are not used up: after a
    // reconnect, the next disconnect tells them again.
    for (const Registration& r : registrations_)
        if (r.kind == RegistrationKind::disconnect && r.handle == device->handle)
            out.push_back({r.notification, *device});
    return Deliveries::success(out);
}

std::uint64_t ClassicBluetoothModel::registerConnect(qint64 pid)
{
    // Connect and disconnect registrations draw on the same counter, so an id names one
    // registration of either kind.
    const std::uint64_t notification = nextNotification_++;
    registrations_.push_back({notification, pid, RegistrationKind::connect, QString()});
    return notification;
}

std::optional<std::uint64_t> ClassicBluetoothModel::registerDisconnect(qint64 pid, const QString& handle)
{
    // Refusing an unknown handle here, and erasing registrations in remove and replaceAll, keeps
    // disconnect registrations tied to paired devices.
    if (!findByHandle(handle)) return std::nullopt;
    const std::uint64_t notification = nextNotification_++;
    registrations_.push_back({notification, pid, RegistrationKind::disconnect, handle});
    return notification;
}

bool ClassicBluetoothModel::unregister(qint64 pid, std::uint64_t notification)
{
    // The pid must match as well, so a process cannot end another's registration. False means that
    // no registration had both this id and this pid.
    return std::erase_if(registrations_,
                         [&](const Registration& r) { return r.notification == notification && r.pid == pid; }) > 0;
}

void ClassicBluetoothModel::releaseAllOf(qint64 pid)
{
    // Takes both kinds of registration; the devices and their connected flags stay.
    std::erase_if(registrations_, [pid](const Registration& r) { return r.pid == pid; });
}

QJsonObject ClassicBluetoothModel::wireJson(const ClassicDevice& device)
{
    // These three fields are always present. Name and address are left out when absent instead of
    // being written as null, and levels are not part of this form.
    QJsonObject out{{QLatin1String(cl::kHandle), device.handle},
                    {QLatin1String(cl::kCod), static_cast<qint64>(device.classOfDevice)},
                    {QLatin1String(cl::kConnected), device.connected}};
    if (device.name) out.insert(QLatin1String(cl::kName), *device.name);
    if (device.address) out.insert(QLatin1String(cl::kAddress), *device.address);
    return out;
}

QJsonObject ClassicBluetoothModel::deviceJson(const ClassicDevice& device, bool withHandle)
{
    QJsonObject out = wireJson(device);
    // classicDeviceFromJson refuses unknown fields and does not know the handle, so it has to be
    // left out of JSON that is to be read back as a device.
    if (!withHandle) out.remove(QLatin1String(cl::kHandle));
    QJsonObject levels;
    for (const auto& [slot, value] : device.levels)
        levels.insert(slot, sim::readableJson(value));
    out.insert(QLatin1String(cl::kLevels), levels);
    return out;
}

QJsonObject ClassicBluetoothModel::toJson() const
{
    QJsonArray devices;
    for (const ClassicDevice& d : devices_)
        devices.append(deviceJson(d));
    QJsonArray registrations;
    for (const Registration& r : registrations_) {
        // The id is cast because QJsonValue has no constructor for unsigned 64-bit integers.
        QJsonObject entry{
            {QLatin1String(cl::kNotification), static_cast<qint64>(r.notification)},
            {QLatin1String(cl::kPid), r.pid},
            {QLatin1String(cl::kKind),
             QLatin1String(r.kind == RegistrationKind::connect ? cl::kKindConnect : cl::kKindDisconnect)}};
        if (r.kind == RegistrationKind::disconnect) entry.insert(QLatin1String(cl::kHandle), r.handle);
        registrations.append(entry);
    }
    return {{QLatin1String(cl::kListUnavailable), listUnavailable_},
            {QLatin1String(cl::kDevices), devices},
            {QLatin1String(cl::kRegistrations), registrations}};
}

// Numbers and text are read differently: the number 10 gives 10, but the text "10" is hex and
// gives 16. The number 2360324 and the text "0x240404" give the same class.
std::optional<std::uint32_t> classOfDeviceFromJson(const QJsonValue& json)
{
    if (json.isDouble()) {
        const double d = json.toDouble();
        // Checked while still a double, since casting a negative or too large double to an
        // unsigned type is undefined. A fraction is refused, not rounded.
        if (d != std::floor(d) || d < 0 || d > kMaxClassOfDevice) return std::nullopt;
        return static_cast<std::uint32_t>(d);
    }
    if (!json.isString()) return std::nullopt;
    QString text = json.toString().trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text.remove(0, 2);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok || text.isEmpty() || value > kMaxClassOfDevice) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

platform::Result<ClassicDevice, QString> classicDeviceFromJson(const QJsonValue& json, const QString& where)
{
    using R = platform::Result<ClassicDevice, QString>;
    if (!json.isObject()) return R::failure(QStringLiteral("%1: expected an object, got %2").arg(where, shown(json)));
    // A working copy: each known field is taken out as it is read, so whatever is left at the end
    // is unknown.
    QJsonObject object = json.toObject();
    ClassicDevice device;
    // Returns the error text, and nullopt when all is well, the reverse of most optionals here. A
    // missing or null field counts as absent and leaves out empty.
    const auto text = [&](const char* key, std::optional<QString>& out) -> std::optional<QString> {
        const QJsonValue v = object.take(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString())
            return QStringLiteral("%1.%2: expected text, got %3").arg(where, QLatin1String(key), shown(v));
        out = v.toString();
        return std::nullopt;
    };
    if (auto e = text(cl::kAddress, device.address)) return R::failure(*e);
    if (auto e = text(cl::kName, device.name)) return R::failure(*e);
    const QJsonValue cod = object.take(QLatin1String(cl::kCod));
    // The class is the one required field: a missing one reads as undefined, which
    // classOfDeviceFromJson refuses.
    const auto classOfDevice = classOfDeviceFromJson(cod);
    if (!classOfDevice)
        return R::failure(
            QStringLiteral("%1.cod: expected an integer or hex text 0…0xffffff, got %2").arg(where, shown(cod)));
    device.classOfDevice = *classOfDevice;
    const QJsonValue connected = object.take(QLatin1String(cl::kConnected));
    // May be missing, which means not connected, but null is refused, unlike for address and name.
    if (!connected.isUndefined() && !connected.isBool())
        return R::failure(QStringLiteral("%1.connected: expected true or false, got %2").arg(where, shown(connected)));
    device.connected = connected.toBool(false);
    const QJsonValue levels = object.take(QLatin1String(cl::kLevels));
    if (!levels.isUndefined()) {
        if (!levels.isObject())
            return R::failure(QStringLiteral("%1.levels: expected an object, got %2").arg(where, shown(levels)));
        const QJsonObject given = levels.toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            // Only the slot name is checked. The level itself is taken as it comes, so 250 or text
            // passes.
            if (!ClassicBluetoothModel::slotNames().contains(it.key()))
                return R::failure(QStringLiteral("%1.levels.%2: not a slot (single, left, right, case, headset)")
                                      .arg(where, it.key()));
            device.levels[it.key()] = ClassicBluetoothModel::levelFromJson(it.value());
        }
    }
    // Must come after the last take. A misspelt "conected" is reported by its name instead of
    // being ignored; with several unknown fields only the first is named.
    if (!object.isEmpty()) return R::failure(QStringLiteral("%1.%2: unknown field").arg(where, object.begin().key()));
    return R::success(std::move(device));
}

} // namespace sim
