/*
 * Keeps the list of simulated HID devices and mirrors each into the registry as one or two
 * entries, whose properties come from callbacks that look the device up by id each time they run.
 * Adding, removing or changing a device updates the list first and then sends events through the
 * sink to the notifications that fit. Ports and notifications carry a process id, and a
 * notification goes away with its port or its process. Failure switches are held here and pushed
 * into the registry, so reattach has to push them again after a rebuild.
 */
#include "sim/HidDeviceModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/RegistryLayout.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace sim {

namespace hp = platform::simproto::hid;
using platform::Value;
using Error = platform::Result<void, QString>;

namespace {

// Apart from the modelled entries' ids (RegistryLayout.h), two per device, never reused within a run.
constexpr platform::RegistryEntryId kFirstHidEntryId = 0x100010000ULL;
// The largest unsigned 32-bit value, 4294967295. It bounds vendor id, product id and flags from
// above, and percent on both sides of zero.
constexpr qint64 kMaxNumber = 0xFFFFFFFFLL;

// A device whose own class is one of these two gets no second entry. The first is also the class
// given to the second entry of other devices.
const QString kHidDeviceClass = QStringLiteral("IOHIDDevice");
const QString kHidInterfaceClass = QStringLiteral("IOHIDInterface");

// Lower-case digits without padding: 65280 gives "0xff00", a form parseHidNumber reads back.
QString hexText(qint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

// A JSON number or number text; `what` names the field for the error.
platform::Result<qint64, QString> numberField(const QJsonValue& value, const char* what, qint64 min, qint64 max)
{
    using R = platform::Result<qint64, QString>;
    // Stays empty for a missing, null or wrongly typed value, for a fraction and for text that
    // does not parse, so all of these end in the same range error below.
    std::optional<qint64> number;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d))) number = static_cast<qint64>(d);
    } else if (value.isString()) {
        number = parseHidNumber(value.toString());
    }
    if (!number || *number < min || *number > max)
        return R::failure(QStringLiteral("\"%1\": expected a whole number %2…%3 (decimal or 0x hex)")
                              .arg(QLatin1String(what))
                              .arg(min)
                              .arg(max));
    return R::success(*number);
}

// Each half may be in either form parseHidNumber takes: "0xff00/20" gives {65280, 20}. There must
// be exactly one slash, so "1" and "1/2/3" are refused, and so is "1/", whose second half is
// empty.
std::optional<std::pair<qint64, qint64>> parseUsage(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2) return std::nullopt;
    const auto page = parseHidNumber(parts.at(0));
    const auto usage = parseHidNumber(parts.at(1));
    if (!page || !usage || *page < 0 || *page > 0xFFFF || *usage < 0 || *usage > 0xFFFF) return std::nullopt;
    return std::pair{*page, *usage};
}

// Decimal text keeps every digit of a 64-bit id, which a reader that holds JSON numbers as doubles
// could lose above 2^53.
QJsonArray idTexts(const std::vector<platform::RegistryEntryId>& entries)
{
    QJsonArray out;
    for (const auto entry : entries)
        out.append(QString::number(entry));
    return out;
}

// The set iterates in sorted order, so the array does not depend on the order in which the
// switches were turned on.
QJsonArray textArray(const std::set<QString>& texts)
{
    QJsonArray out;
    for (const QString& text : texts)
        out.append(text);
    return out;
}

} // namespace

// The digit limits keep the result inside qint64: 18 decimal or 15 hex digits cannot overflow it.
// The base comes from the prefix alone, so "0x1F" gives 31 and "010" gives 10. A sign is taken
// only before decimal digits, as in "-5"; "+5" and "-0x5" match neither pattern, leave ok false
// and give none.
std::optional<qint64> parseHidNumber(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,18}$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]{1,15}$"));
    bool ok = false;
    qint64 value = 0;
    if (hex.match(text).hasMatch())
        value = text.mid(2).toLongLong(&ok, 16);
    else if (decimal.match(text).hasMatch())
        value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

QString HidDevice::effectiveTransport() const
{
    if (!transport.isEmpty()) return transport;
    return address.isEmpty() ? QStringLiteral("USB") : QStringLiteral("Bluetooth");
}

// The transport is written resolved, so a reader cannot tell a "USB" that was set from one that
// was derived. Optional values are left out instead of written as null.
QJsonObject HidDevice::toJson() const
{
    QJsonObject o{{QLatin1String(hp::kId), id},
                  {QLatin1String(hp::kClass), className},
                  {QLatin1String(hp::kVendorId), vendorId},
                  {QLatin1String(hp::kProductId), productId},
                  {QLatin1String(hp::kTransport), effectiveTransport()}};
    if (product) o.insert(QLatin1String(hp::kProduct), *product);
    if (!address.isEmpty()) o.insert(QLatin1String(hp::kAddress), address);
    if (percent) o.insert(QLatin1String(hp::kPercent), *percent);
    if (flags) o.insert(QLatin1String(hp::kFlags), *flags);
    if (usage) o.insert(QLatin1String(hp::kUsage), hexText(usage->first) + QLatin1Char('/') + hexText(usage->second));
    // The service entry comes first. The second id is added only when it is not 0, so the list
    // holds one or two ids.
    std::vector<platform::RegistryEntryId> entries{serviceEntry};
    if (hidDeviceEntry != 0) entries.push_back(hidDeviceEntry);
    o.insert(QLatin1String(hp::kEntries), idTexts(entries));
    return o;
}

// Stops at the first problem and answers it. The two registry entry ids stay 0 in the result,
// because add assigns them, and an absent id stays empty for add to fill.
platform::Result<HidDevice, QString> HidDevice::fromJson(const QJsonObject& o)
{
    using R = platform::Result<HidDevice, QString>;
    static const QStringList known{QLatin1String(hp::kId),        QLatin1String(hp::kClass),
                                   QLatin1String(hp::kProduct),   QLatin1String(hp::kVendorId),
                                   QLatin1String(hp::kProductId), QLatin1String(hp::kAddress),
                                   QLatin1String(hp::kPercent),   QLatin1String(hp::kFlags),
                                   QLatin1String(hp::kUsage),     QLatin1String(hp::kTransport)};
    // An unknown key is an error, so a misspelt optional field is reported instead of quietly
    // counting as absent.
    for (const QString& key : o.keys())
        if (!known.contains(key)) return R::failure(QStringLiteral("unknown field \"%1\"").arg(key));
    // An absent key succeeds and leaves the target as it was, which is empty for these four
    // fields. A null is present but is not text, so it fails.
    const auto text = [&o](const char* key, QString& out) -> bool {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isString()) return false;
        out = v.toString();
        return true;
    };
    HidDevice d;
    if (!text(hp::kId, d.id) || !text(hp::kClass, d.className) || !text(hp::kAddress, d.address) ||
        !text(hp::kTransport, d.transport))
        return R::failure(QStringLiteral("id, class, address and transport are text"));
    // Catches a missing class as well as an empty one, since both leave the string empty.
    if (d.className.isEmpty()) return R::failure(QStringLiteral("\"class\": expected a class name"));
    if (o.contains(QLatin1String(hp::kProduct))) {
        if (!o.value(QLatin1String(hp::kProduct)).isString())
            return R::failure(QStringLiteral("\"product\": expected text"));
        d.product = o.value(QLatin1String(hp::kProduct)).toString();
    }
    // Both ids are required: an absent key gives an undefined value, which numberField refuses.
    const auto vid = numberField(o.value(QLatin1String(hp::kVendorId)), hp::kVendorId, 0, kMaxNumber);
    if (!vid) return R::failure(vid.error());
    const auto pid = numberField(o.value(QLatin1String(hp::kProductId)), hp::kProductId, 0, kMaxNumber);
    if (!pid) return R::failure(pid.error());
    d.vendorId = vid.value();
    d.productId = pid.value();
    // Percent is the one field where an explicit null counts as absent; null flags, for example,
    // are an error. The wide range lets values such as -1 or 250 through on purpose of the field's
    // rule, not only 0 to 100.
    if (o.contains(QLatin1String(hp::kPercent)) && !o.value(QLatin1String(hp::kPercent)).isNull()) {
        const auto percent = numberField(o.value(QLatin1String(hp::kPercent)), hp::kPercent, -kMaxNumber, kMaxNumber);
        if (!percent) return R::failure(percent.error());
        d.percent = percent.value();
    }
    if (o.contains(QLatin1String(hp::kFlags))) {
        const auto flags = numberField(o.value(QLatin1String(hp::kFlags)), hp::kFlags, 0, kMaxNumber);
        if (!flags) return R::failure(flags.error());
        d.flags = flags.value();
    }
    if (o.contains(QLatin1String(hp::kUsage))) {
        // A value that is not a string turns into empty text here and is refused like malformed
        // text.
        const auto usage = parseUsage(o.value(QLatin1String(hp::kUsage)).toString());
        if (!usage) return R::failure(QStringLiteral("\"usage\": expected PAGE/USAGE, each 0…0xffff"));
        d.usage = usage;
    }
    return R::success(std::move(d));
}

HidDeviceModel::HidDeviceModel(RegistryModel& registry, EventSink sink)
    : registry_(registry), sink_(std::move(sink)), nextEntry_(kFirstHidEntryId)
{
}

// The pointer leads into devices_ and is good only until a device is added or removed. Callers
// that go on after such a step work from a copy.
HidDevice* HidDeviceModel::find(const QString& id)
{
    for (HidDevice& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

// Reads the device as it is at the time of the call, so change needs no registry update for new
// values to show. An id that is no longer in the list gives an empty dictionary.
Value::Dictionary HidDeviceModel::serviceProperties(const QString& id) const
{
    Value::Dictionary p;
    for (const HidDevice& d : devices_) {
        if (d.id != id) continue;
        p[QStringLiteral("VendorID")] = d.vendorId;
        p[QStringLiteral("ProductID")] = d.productId;
        p[QStringLiteral("Transport")] = d.effectiveTransport();
        if (d.product) p[QStringLiteral("Product")] = *d.product;
        if (!d.address.isEmpty()) p[QStringLiteral("DeviceAddress")] = d.address;
        if (d.percent) p[QStringLiteral("BatteryPercent")] = *d.percent;
        if (d.flags) p[QStringLiteral("BatteryStatusFlags")] = *d.flags;
        // A device that is only an IOHIDDevice or IOHIDInterface entry carries its usages on that entry.
        if (d.usage && d.hidDeviceEntry == 0) {
            p[QStringLiteral("PrimaryUsagePage")] = d.usage->first;
            p[QStringLiteral("PrimaryUsage")] = d.usage->second;
        }
    }
    return p;
}

// Differs from serviceProperties in three ways: the address and the battery flags are left out,
// and the usages are given whenever the device has them.
Value::Dictionary HidDeviceModel::hidDeviceProperties(const QString& id) const
{
    Value::Dictionary p;
    for (const HidDevice& d : devices_) {
        if (d.id != id) continue;
        p[QStringLiteral("VendorID")] = d.vendorId;
        p[QStringLiteral("ProductID")] = d.productId;
        p[QStringLiteral("Transport")] = d.effectiveTransport();
        if (d.product) p[QStringLiteral("Product")] = *d.product;
        if (d.percent) p[QStringLiteral("BatteryPercent")] = *d.percent;
        if (d.usage) {
            p[QStringLiteral("PrimaryUsagePage")] = d.usage->first;
            p[QStringLiteral("PrimaryUsage")] = d.usage->second;
        }
    }
    return p;
}

// Both entries are added with the root as parent, so they are siblings. The callbacks capture the
// id by value, because a reference to the device would dangle once devices_ reallocates. They also
// capture this, so the model must stay at its address while the registry can call them.
void HidDeviceModel::addEntries(const HidDevice& device)
{
    const platform::RegistryEntryId parent = registry_.root();
    registry_.add(device.serviceEntry, device.className, parent,
                  [this, id = device.id] { return serviceProperties(id); });
    if (device.hidDeviceEntry != 0)
        registry_.add(device.hidDeviceEntry, kHidDeviceClass, parent,
                      [this, id = device.id] { return hidDeviceProperties(id); });
}

// Class failures are only set here: a class that has left the sets is not cleared, which is why
// fail lifts them itself for "off".
void HidDeviceModel::applyFailures()
{
    for (const QString& cls : failures_.listing)
        registry_.setMatchFailure(cls, platform::RegistryMatchError::listingFailed);
    // No dictionary at all wins over a listing that fails.
    for (const QString& cls : failures_.matching)
        registry_.setMatchFailure(cls, platform::RegistryMatchError::noMatchingDictionary);
    // Written both ways for each device, so emptying the properties set and calling this again
    // makes the entries readable.
    for (const HidDevice& d : devices_) {
        const bool unreadable = failures_.properties.count(d.id) > 0;
        registry_.setUnreadable(d.serviceEntry, unreadable);
        if (d.hidDeviceEntry != 0) registry_.setUnreadable(d.hidDeviceEntry, unreadable);
    }
}

// Uses the entry ids stored in the devices, so interest notifications that hold those ids still
// fit after a rebuild. The entries go in before the switches, because the unreadable marks are set
// by entry id. No matched events are sent for them.
void HidDeviceModel::reattach()
{
    for (const HidDevice& d : devices_)
        addEntries(d);
    applyFailures();
}

// Sends one event per notification that fits, each with its own id, so two registrations for the
// same class give two events. The sink runs inside the loop over notifications_, so it must not
// add or remove notifications while it is being called.
void HidDeviceModel::notifyEntry(platform::RegistryEntryId entry, const QString& className, NotificationType type)
{
    if (!sink_) return;
    for (const Notification& n : notifications_) {
        if (n.type != type || !RegistryModel::conformsTo(className, n.className)) continue;
        sink_(QString::fromLatin1(type == NotificationType::matched ? hp::kEventMatched : hp::kEventTerminated),
              {{QLatin1String(hp::kNotification), static_cast<qint64>(n.id)},
               {QLatin1String(hp::kEntries), idTexts({entry})}});
    }
}

// Interest is tied to entries, not to devices: a client registered on both entries of one device
// gets two messages, and the count is 2.
int HidDeviceModel::notifyInterest(const HidDevice& device)
{
    int delivered = 0;
    for (const Notification& n : notifications_) {
        // A device with a single entry has hidDeviceEntry 0, so without the last test a
        // notification with entry 0 would count as belonging to it.
        if (n.type != NotificationType::interest ||
            (n.entry != device.serviceEntry && n.entry != device.hidDeviceEntry) || n.entry == 0)
            continue;
        // Counted before the sink is looked at, so the answer is the same when no sink is set.
        ++delivered;
        if (sink_)
            sink_(QString::fromLatin1(hp::kEventInterest),
                  {{QLatin1String(hp::kNotification), static_cast<qint64>(n.id)},
                   {QLatin1String(hp::kEntry), QString::number(n.entry)},
                   {QLatin1String(hp::kMessageType), static_cast<qint64>(kPropertyChangeMessage)}});
    }
    return delivered;
}

platform::Result<QString, QString> HidDeviceModel::add(HidDevice device)
{
    using R = platform::Result<QString, QString>;
    if (device.className.isEmpty()) return R::failure(QStringLiteral("a device needs a class"));
    if (device.id.isEmpty()) {
        // Passes over names that were given by hand: with "hid1" taken and the counter at 1, it
        // tries hid1, then settles on hid2 and leaves the counter at 3. The counter does not go
        // back when a device is removed.
        do
            device.id = QStringLiteral("hid%1").arg(nextDeviceNumber_++);
        while (find(device.id));
    } else if (find(device.id)) {
        return R::failure(QStringLiteral("a HID device \"%1\" exists already").arg(device.id));
    }
    // If the first device is of some other class, it takes 0x100010000 and 0x100010001. An
    // IOHIDInterface device added next takes 0x100010002 alone and keeps hidDeviceEntry at 0.
    device.serviceEntry = nextEntry_++;
    const bool alone = device.className == kHidDeviceClass || device.className == kHidInterfaceClass;
    device.hidDeviceEntry = alone ? 0 : nextEntry_++;
    // The order matters: the property callbacks search devices_, so the device is stored before
    // its entries are added. The matched events go out last, so a client that looks the entry up
    // in response finds it with its switches applied.
    devices_.push_back(device);
    addEntries(device);
    // Needed for each new device, because remove leaves the properties switches alone: a device
    // added again under a switched id is unreadable from the start.
    applyFailures();
    notifyEntry(device.serviceEntry, device.className, NotificationType::matched);
    if (device.hidDeviceEntry != 0) notifyEntry(device.hidDeviceEntry, kHidDeviceClass, NotificationType::matched);
    return R::success(device.id);
}

Error HidDeviceModel::remove(const QString& id)
{
    const HidDevice* device = find(id);
    if (!device) return Error::failure(QStringLiteral("no HID device \"%1\"").arg(id));
    // Copied because the erase below destroys the element that the pointer leads to, while its
    // entry ids and class are still needed.
    const HidDevice gone = *device;
    std::erase_if(devices_, [&id](const HidDevice& d) { return d.id == id; });
    registry_.remove(gone.serviceEntry);
    if (gone.hidDeviceEntry != 0) registry_.remove(gone.hidDeviceEntry);
    // Sent after the entries have left the registry, in the same order as the matched events.
    // Interest notifications on these entries are kept until they are released or their port or
    // process goes.
    notifyEntry(gone.serviceEntry, gone.className, NotificationType::terminated);
    if (gone.hidDeviceEntry != 0) notifyEntry(gone.hidDeviceEntry, kHidDeviceClass, NotificationType::terminated);
    return Error::success();
}

platform::Result<HidDevice, QString> HidDeviceModel::change(const QString& id, const Change& change)
{
    using R = platform::Result<HidDevice, QString>;
    HidDevice* device = find(id);
    if (!device) return R::failure(QStringLiteral("no HID device \"%1\"").arg(id));
    // The outer optional says whether to change anything, the inner one is the new value. An inner
    // none is assigned like a number and so removes the battery key.
    if (change.percent) device->percent = *change.percent;
    if (change.flags) device->flags = *change.flags;
    if (change.product) device->product = *change.product;
    // Copied before the sink runs, so the answer shows the device as this call left it. The
    // message is sent even when the new values equal the old ones or no field was given.
    const HidDevice changed = *device;
    notifyInterest(changed);
    return R::success(changed);
}

// A count of 0 is a success: the device exists, but no notification is registered on its entries.
platform::Result<int, QString> HidDeviceModel::sendInterest(const QString& id)
{
    using R = platform::Result<int, QString>;
    const HidDevice* device = find(id);
    if (!device) return R::failure(QStringLiteral("no HID device \"%1\"").arg(id));
    return R::success(notifyInterest(*device));
}

Error HidDeviceModel::fail(const QString& what, const QString& argument)
{
    // The class failures have to be lifted one by one while the sets still name them. Once the
    // sets are empty, applyFailures has no class left to set and marks the devices' entries
    // readable.
    if (what == QLatin1String(hp::kFailOff)) {
        for (const auto* classes : {&failures_.matching, &failures_.listing})
            for (const QString& cls : *classes)
                registry_.setMatchFailure(cls, std::nullopt);
        failures_ = {};
        applyFailures();
        return Error::success();
    }
    // This switch is read by createPort alone, so nothing is pushed to the registry, and ports
    // that are already open keep working.
    if (what == QLatin1String(hp::kFailNotificationPort)) {
        failures_.notificationPort = true;
        return Error::success();
    }
    if (argument.isEmpty()) return Error::failure(QStringLiteral("\"%1\" needs a class or a device id").arg(what));
    if (what == QLatin1String(hp::kFailMatching))
        failures_.matching.insert(argument);
    else if (what == QLatin1String(hp::kFailListing))
        failures_.listing.insert(argument);
    else if (what == QLatin1String(hp::kFailProperties)) {
        if (!find(argument)) return Error::failure(QStringLiteral("no HID device \"%1\"").arg(argument));
        failures_.properties.insert(argument);
    } else
        return Error::failure(
            QStringLiteral("unknown failure \"%1\" (notificationPort, matching, listing, properties, off)").arg(what));
    applyFailures();
    return Error::success();
}

QJsonObject HidDeviceModel::failuresJson() const
{
    return {{QLatin1String(hp::kFailNotificationPort), failures_.notificationPort},
            {QLatin1String(hp::kFailMatching), textArray(failures_.matching)},
            {QLatin1String(hp::kFailListing), textArray(failures_.listing)},
            {QLatin1String(hp::kFailProperties), textArray(failures_.properties)}};
}

Error HidDeviceModel::setDevices(const QJsonValue& value)
{
    if (!value.isArray()) return Error::failure(QStringLiteral("expected an array of devices"));
    std::vector<HidDevice> parsed;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject()) return Error::failure(QStringLiteral("expected an array of device objects"));
        auto device = HidDevice::fromJson(item.toObject());
        if (!device) return Error::failure(device.error());
        parsed.push_back(std::move(device).value());
    }
    // Checked whole before anything changes, so a bad list leaves the devices as they were.
    std::set<QString> ids;
    // Empty ids are left out of the check, since several devices in one list may leave their
    // naming to add.
    for (const HidDevice& d : parsed)
        if (!d.id.isEmpty() && !ids.insert(d.id).second)
            return Error::failure(QStringLiteral("the id \"%1\" is given twice").arg(d.id));
    // The ids are copied first, because remove erases from devices_ and would upset a loop running
    // over it.
    std::vector<QString> old;
    for (const HidDevice& d : devices_)
        old.push_back(d.id);
    // Going through remove and add tells clients about the swap: terminated events for the old
    // entries, then matched events for the new ones. A device that is in both lists still gets new
    // entry ids.
    for (const QString& id : old)
        (void)remove(id);
    for (HidDevice& d : parsed)
        (void)add(std::move(d));
    return Error::success();
}

QJsonValue HidDeviceModel::devicesJson() const
{
    QJsonArray out;
    for (const HidDevice& d : devices_)
        out.append(d.toJson());
    return out;
}

Error HidDeviceModel::setFailures(const QJsonValue& value)
{
    if (!value.isObject()) return Error::failure(QStringLiteral("expected an object of failure switches"));
    const QJsonObject o = value.toObject();
    // Filled to the side and moved in at the end, so an error on any key keeps the present
    // switches. A key that is left out means its switch is off: an empty object turns off all four
    // kinds.
    Failures parsed;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String(hp::kFailNotificationPort)) {
            if (!it.value().isBool()) return Error::failure(QStringLiteral("\"notificationPort\": expected a bool"));
            parsed.notificationPort = it.value().toBool();
            continue;
        }
        std::set<QString>* target = key == QLatin1String(hp::kFailMatching)     ? &parsed.matching
                                    : key == QLatin1String(hp::kFailListing)    ? &parsed.listing
                                    : key == QLatin1String(hp::kFailProperties) ? &parsed.properties
                                                                                : nullptr;
        if (!target) return Error::failure(QStringLiteral("unknown failure \"%1\"").arg(key));
        if (!it.value().isArray()) return Error::failure(QStringLiteral("\"%1\": expected an array of text").arg(key));
        for (const QJsonValue& item : it.value().toArray()) {
            if (!item.isString() || item.toString().isEmpty())
                return Error::failure(QStringLiteral("\"%1\": expected an array of text").arg(key));
            // Names are not compared with the present devices or classes, so a switch can be set
            // before its device is added. Duplicates fold together in the set.
            target->insert(item.toString());
        }
    }
    failures_ = std::move(parsed);
    // The caller rebuilds the registry, which drops the old switches and applies these.
    return Error::success();
}

// Port ids start at 1 and only go up, so 0 names no port and a destroyed port's id does not come
// back. The switch stops new ports only.
std::optional<quint64> HidDeviceModel::createPort(qint64 pid)
{
    if (failures_.notificationPort) return std::nullopt;
    const quint64 id = nextPortId_++;
    ports_.push_back({id, pid});
    return id;
}

bool HidDeviceModel::destroyPort(qint64 pid, quint64 port)
{
    const auto before = ports_.size();
    // The id and the process must both match, so a process cannot destroy a port that another one
    // holds.
    std::erase_if(ports_, [&](const Port& p) { return p.id == port && p.pid == pid; });
    if (ports_.size() == before) return false;
    // Reached only when a port was removed. The port id is enough here, because port ids are
    // shared out from one counter for all processes.
    std::erase_if(notifications_, [&](const Notification& n) { return n.port == port; });
    return true;
}

std::optional<quint64> HidDeviceModel::addNotification(qint64 pid, quint64 port, NotificationType type,
                                                       const QString& className)
{
    const bool held =
        std::any_of(ports_.begin(), ports_.end(), [&](const Port& p) { return p.id == port && p.pid == pid; });
    // Interest is refused because it needs an entry, which addInterestNotification takes. Nothing
    // is sent for entries that exist already; only later arrivals and departures are reported.
    if (!held || className.isEmpty() || type == NotificationType::interest) return std::nullopt;
    const auto found = registry_.lookup(className);
    // A failing listing still has its matching dictionary, so only a missing one refuses the notification.
    if (!found && found.error() == platform::RegistryMatchError::noMatchingDictionary) return std::nullopt;
    const quint64 id = nextNotificationId_++;
    notifications_.push_back({id, pid, port, type, className, 0});
    return id;
}

// Any entry in the registry is accepted, not just those of HID devices. The entry has to exist
// only at this moment, and the class name stays empty because interest is matched by entry id.
std::optional<quint64> HidDeviceModel::addInterestNotification(qint64 pid, quint64 port,
                                                               platform::RegistryEntryId entry)
{
    const bool held =
        std::any_of(ports_.begin(), ports_.end(), [&](const Port& p) { return p.id == port && p.pid == pid; });
    if (!held || !registry_.contains(entry)) return std::nullopt;
    const quint64 id = nextNotificationId_++;
    notifications_.push_back({id, pid, port, NotificationType::interest, QString(), entry});
    return id;
}

// Leaves the port open, even when this was its last notification. False means the process holds no
// notification with that id.
bool HidDeviceModel::releaseNotification(qint64 pid, quint64 notification)
{
    const auto before = notifications_.size();
    std::erase_if(notifications_, [&](const Notification& n) { return n.id == notification && n.pid == pid; });
    return notifications_.size() != before;
}

// Each notification stores its own process id, equal to that of its port's holder, so both lists
// can be cleared without matching one against the other. No events are sent.
void HidDeviceModel::processGone(qint64 pid)
{
    std::erase_if(ports_, [pid](const Port& p) { return p.pid == pid; });
    std::erase_if(notifications_, [pid](const Notification& n) { return n.pid == pid; });
}

// The last two fields are counts over all processes, not lists.
QJsonObject HidDeviceModel::status() const
{
    return {{QStringLiteral("devices"), devicesJson()},
            {QStringLiteral("failures"), failuresJson()},
            {QStringLiteral("ports"), static_cast<qint64>(ports_.size())},
            {QStringLiteral("notifications"), static_cast<qint64>(notifications_.size())}};
}

} // namespace sim
