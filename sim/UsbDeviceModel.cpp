/*
 * Keeps the simulated Mac's attached USB devices and mirrors them as registry entries whose
 * properties come from a callback. A JSON description is checked by fromJson(), then attach()
 * gives the device a location and entry ids, stores it, adds its entries and tells the notifier.
 * The location is the key throughout: callbacks and detach() find a device by it, so no two
 * attached devices may share one. Entry ids stay with the stored device, which lets reattach()
 * restore the same entries after the registry is rebuilt.
 */
#include "sim/UsbDeviceModel.h"

#include "sim/HidDeviceModel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace sim {

using platform::Value;
using Error = platform::Result<void, QString>;

namespace {

// Apart from the modelled entries' ids (RegistryLayout.h) and the HID accessories' (from 0x100010000), one or two
// per device, never reused within a run.
constexpr platform::RegistryEntryId kFirstUsbEntryId = 0x100800000ULL;

// The JSON field names shared by toJson() and fromJson(), so both directions stay in step;
// "entries" is only written, never read.
const QString kLocation = QStringLiteral("location");
const QString kName = QStringLiteral("name");
const QString kVendorId = QStringLiteral("vid");
const QString kProductId = QStringLiteral("pid");
const QString kClass = QStringLiteral("class");
const QString kPower = QStringLiteral("power");
const QString kIn = QStringLiteral("in");
const QString kEntries = QStringLiteral("entries");

QString classesText(UsbDeviceClasses classes)
{
    switch (classes) {
    case UsbDeviceClasses::host:
        return QStringLiteral("host");
    case UsbDeviceClasses::legacy:
        return QStringLiteral("legacy");
    case UsbDeviceClasses::both:
        return QStringLiteral("both");
    }
    return {};
}

// Inverts classesText() by comparing with each spelling, so the two cannot drift apart. The match
// is case-sensitive, but a new enumerator must also be added to this list.
std::optional<UsbDeviceClasses> classesOf(const QString& text)
{
    for (const auto classes : {UsbDeviceClasses::host, UsbDeviceClasses::legacy, UsbDeviceClasses::both})
        if (text == classesText(classes)) return classes;
    return std::nullopt;
}

// A JSON number or number text within [0, max]; `what` names the field for the error.
platform::Result<qint64, QString> numberField(const QJsonValue& value, const QString& what, qint64 max)
{
    using R = platform::Result<qint64, QString>;
    // Stays empty for any other JSON type, so null, true or an array ends in the same error as a
    // bad number.
    std::optional<qint64> number;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the casts because converting an oversized double to qint64 is
        // undefined. The round trip then rejects fractions: 3.5 becomes 3, which differs.
        if (d >= 0 && d <= static_cast<double>(max) && d == static_cast<double>(static_cast<qint64>(d)))
            number = static_cast<qint64>(d);
    } else if (value.isString()) {
        number = parseHidNumber(value.toString());
    }
    // Numbers from text have had no range check against max yet, so both bounds are tested here.
    if (!number || *number < 0 || *number > max)
        return R::failure(
            QStringLiteral("\"%1\": expected a whole number 0…%2 (decimal or 0x hex)").arg(what).arg(max));
    return R::success(*number);
}

// Ids are written as decimal text, since a JSON number read as a double is exact only up to 53
// bits. The host entry comes first, and a device that was never attached gives an empty array.
QJsonArray idTexts(const UsbDevice& device)
{
    QJsonArray out;
    for (const auto entry : {device.hostEntry, device.legacyEntry})
        if (entry != 0) out.append(QString::number(entry));
    return out;
}

} // namespace

std::optional<quint32> parseUsbLocation(const QString& text)
{
    // Eight digits at most keep the value within 32 bits. The digits are hex even without the
    // prefix, so "10" means 16.
    static const QRegularExpression hex(QStringLiteral("^(0[xX])?([0-9a-fA-F]{1,8})$"));
    const auto match = hex.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const quint32 value = match.captured(2).toUInt(&ok, 16);
    // Zero is refused because elsewhere it stands for a location not yet chosen.
    if (!ok || value == 0) return std::nullopt;
    return value;
}

QString usbLocationText(quint32 location)
{
    // Padded to eight digits, so 0x100000 becomes "0x00100000"; parseUsbLocation() reads this form
    // back.
    return QStringLiteral("0x%1").arg(location, 8, 16, QLatin1Char('0'));
}

QJsonObject UsbDevice::toJson(bool withEntries) const
{
    QJsonObject o{{kLocation, usbLocationText(location)},
                  {kVendorId, vendorId},
                  {kProductId, productId},
                  {kClass, deviceClass},
                  {kIn, classesText(classes)}};
    if (name) o.insert(kName, *name);
    if (power) o.insert(kPower, *power);
    if (withEntries) o.insert(kEntries, idTexts(*this));
    return o;
}

platform::Result<UsbDevice, QString> UsbDevice::fromJson(const QJsonObject& o)
{
    using R = platform::Result<UsbDevice, QString>;
    // Checked first so that a misspelled field is reported instead of ignored. "entries" is not in
    // the list, so the output of toJson(true) is refused.
    static const QStringList known{kLocation, kName, kVendorId, kProductId, kClass, kPower, kIn};
    for (const QString& key : o.keys())
        if (!known.contains(key)) return R::failure(QStringLiteral("unknown field \"%1\"").arg(key));
    // Fields left out keep the member defaults: location 0, class 0, no name or power, and the
    // host class only.
    UsbDevice d;
    if (o.contains(kLocation)) {
        const QJsonValue v = o.value(kLocation);
        // A JSON number is taken at face value while text is read as hex: 10 gives location 10,
        // "10" gives 16. An explicit 0 is an error; to have a location made up, the field must be
        // left out.
        std::optional<quint32> location;
        if (v.isString())
            location = parseUsbLocation(v.toString());
        else if (v.isDouble() && v.toDouble() >= 1 && v.toDouble() <= 0xFFFFFFFF &&
                 v.toDouble() == static_cast<double>(static_cast<qint64>(v.toDouble())))
            location = static_cast<quint32>(v.toDouble());
        if (!location)
            return R::failure(QStringLiteral("\"location\": expected 1…0xffffffff, as a number or hex text"));
        d.location = *location;
    }
    if (o.contains(kName)) {
        if (!o.value(kName).isString()) return R::failure(QStringLiteral("\"name\": expected text"));
        d.name = o.value(kName).toString();
    }
    if (!o.contains(kVendorId) || !o.contains(kProductId))
        return R::failure(QStringLiteral("a USB device needs \"vid\" and \"pid\""));
    const auto vid = numberField(o.value(kVendorId), kVendorId, 0xFFFF);
    if (!vid) return R::failure(vid.error());
    const auto pid = numberField(o.value(kProductId), kProductId, 0xFFFF);
    if (!pid) return R::failure(pid.error());
    d.vendorId = vid.value();
    d.productId = pid.value();
    if (o.contains(kClass)) {
        const auto cls = numberField(o.value(kClass), kClass, 0xFF);
        if (!cls) return R::failure(cls.error());
        d.deviceClass = cls.value();
    }
    if (o.contains(kPower)) {
        const auto power = numberField(o.value(kPower), kPower, 0xFFFF);
        if (!power) return R::failure(power.error());
        d.power = power.value();
    }
    if (o.contains(kIn)) {
        // toString() gives empty text for a value that is not a string, which matches no class and
        // so fails with the message below.
        const auto classes = classesOf(o.value(kIn).toString());
        if (!classes) return R::failure(QStringLiteral("\"in\": expected host, legacy or both"));
        d.classes = *classes;
    }
    return R::success(std::move(d));
}

UsbDeviceModel::UsbDeviceModel(RegistryModel& registry, Notifier notifier)
    : registry_(registry), notifier_(std::move(notifier)), nextEntry_(kFirstUsbEntryId)
{
}

bool UsbDeviceModel::inUse(quint32 location) const
{
    return std::any_of(devices_.begin(), devices_.end(),
                       [location](const UsbDevice& d) { return d.location == location; });
}

// Root-port style IDs: bus in the top byte, port in the next nibble (0x01100000, 0x01200000, …, 0x02100000).
quint32 UsbDeviceModel::freeLocation(const std::set<quint32>& reserved) const
{
    // Takes the lowest free bus and port. Bus 1 with port 2 gives 0x01000000 | 0x00200000 =
    // 0x01200000. When all 255 × 15 combinations are taken the result is 0, which attach() reports
    // as an error.
    for (quint32 bus = 1; bus <= 0xFF; ++bus)
        for (quint32 port = 1; port <= 0xF; ++port) {
            const quint32 location = bus << 24 | port << 20;
            if (!inUse(location) && reserved.count(location) == 0) return location;
        }
    return 0;
}

// Looks the device up at the time of the call, so a callback that runs after the device has gone
// gets an empty dictionary.
Value::Dictionary UsbDeviceModel::properties(quint32 location, bool host) const
{
    Value::Dictionary p;
    for (const UsbDevice& d : devices_) {
        if (d.location != location) continue;
        p[QStringLiteral("locationID")] = Value(static_cast<unsigned>(d.location));
        p[QStringLiteral("idVendor")] = d.vendorId;
        p[QStringLiteral("idProduct")] = d.productId;
        p[QStringLiteral("bDeviceClass")] = d.deviceClass;
        if (d.name) {
            p[QStringLiteral("USB Product Name")] = *d.name;
            // The current stack also keeps the string descriptor under its own key; the older one does not.
            if (host) p[QStringLiteral("kUSBProductString")] = *d.name;
        }
        if (d.power) p[QStringLiteral("Requested Power")] = *d.power;
    }
    return p;
}

void UsbDeviceModel::addEntries(const UsbDevice& device)
{
    // Both entries sit directly under the registry root. Their callbacks capture the location by
    // value, not the device, because elements of devices_ move when the vector grows or shrinks.
    // They also capture this, so the model must stay at its address while the registry can call
    // them.
    const platform::RegistryEntryId parent = registry_.root();
    if (device.hostEntry != 0)
        registry_.add(device.hostEntry, QString::fromLatin1(kHostClass), parent,
                      [this, location = device.location] { return properties(location, true); });
    if (device.legacyEntry != 0)
        registry_.add(device.legacyEntry, QString::fromLatin1(kLegacyClass), parent,
                      [this, location = device.location] { return properties(location, false); });
}

// Reuses the stored ids and does not call the notifier, so a rebuild is not announced as devices
// arriving.
void UsbDeviceModel::reattach()
{
    for (const UsbDevice& d : devices_)
        addEntries(d);
}

platform::Result<quint32, QString> UsbDeviceModel::attach(UsbDevice device)
{
    using R = platform::Result<quint32, QString>;
    if (device.location == 0) device.location = freeLocation({});
    if (device.location == 0) return R::failure(QStringLiteral("no free USB location is left"));
    if (inUse(device.location))
        return R::failure(QStringLiteral("a USB device is attached at %1").arg(usbLocationText(device.location)));
    // Each flag excludes only the opposite class, so "both" sets the two of them.
    const bool host = device.classes != UsbDeviceClasses::legacy;
    const bool legacy = device.classes != UsbDeviceClasses::host;
    // Ids are handed out host first: a first device shown in both classes gets 0x100800000 and
    // 0x100800001. The counter never goes back, so attaching a device again gives it new ids.
    device.hostEntry = host ? nextEntry_++ : 0;
    device.legacyEntry = legacy ? nextEntry_++ : 0;
    // Stored before its entries are added, because their property callbacks search devices_ for
    // the location.
    devices_.push_back(device);
    addEntries(device);
    // Called only after the entries are in the registry, so a listener that looks one up from the
    // notification can find it.
    if (notifier_) {
        if (host) notifier_(device.hostEntry, QString::fromLatin1(kHostClass), true);
        if (legacy) notifier_(device.legacyEntry, QString::fromLatin1(kLegacyClass), true);
    }
    return R::success(device.location);
}

Error UsbDeviceModel::detach(quint32 location)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [location](const UsbDevice& d) { return d.location == location; });
    if (it == devices_.end())
        return Error::failure(QStringLiteral("no USB device at %1").arg(usbLocationText(location)));
    // Copied because the erase invalidates the iterator, while the ids are still needed for the
    // registry and the notifier.
    const UsbDevice gone = *it;
    devices_.erase(it);
    if (gone.hostEntry != 0) registry_.remove(gone.hostEntry);
    if (gone.legacyEntry != 0) registry_.remove(gone.legacyEntry);
    // By now the device has left both the list and the registry, so its location is already free
    // when listeners hear of it.
    if (notifier_) {
        if (gone.hostEntry != 0) notifier_(gone.hostEntry, QString::fromLatin1(kHostClass), false);
        if (gone.legacyEntry != 0) notifier_(gone.legacyEntry, QString::fromLatin1(kLegacyClass), false);
    }
    return Error::success();
}

Error UsbDeviceModel::setDevices(const QJsonValue& value)
{
    if (!value.isArray()) return Error::failure(QStringLiteral("expected an array of USB devices"));
    std::vector<UsbDevice> parsed;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject()) return Error::failure(QStringLiteral("expected an array of USB device objects"));
        auto device = UsbDevice::fromJson(item.toObject());
        if (!device) return Error::failure(device.error());
        parsed.push_back(std::move(device).value());
    }
    // Checked whole before anything changes, so a bad list leaves the devices as they were.
    std::set<quint32> given;
    // Devices without a location are skipped here, so a list may hold several of them.
    for (const UsbDevice& d : parsed)
        if (d.location != 0 && !given.insert(d.location).second)
            return Error::failure(QStringLiteral("the location %1 is given twice").arg(usbLocationText(d.location)));
    // The locations are collected first because detach() erases from devices_, which would break a
    // loop running over it.
    std::vector<quint32> old;
    for (const UsbDevice& d : devices_)
        old.push_back(d.location);
    // A device that also appears in the new list is detached too, so it comes back with new entry
    // ids and listeners see it go and appear.
    for (const quint32 location : old)
        (void)detach(location);
    // With the list [no location, 0x01100000], the first device gets 0x01200000, since the other
    // location is in given though not yet attached.
    for (UsbDevice& d : parsed) {
        // A made-up location never takes one that a later device of the list gives.
        if (d.location == 0) d.location = freeLocation(given);
        (void)attach(std::move(d));
    }
    return Error::success();
}

// Without entries, the array has the form that setDevices() reads.
QJsonValue UsbDeviceModel::devicesJson(bool withEntries) const
{
    QJsonArray out;
    for (const UsbDevice& d : devices_)
        out.append(d.toJson(withEntries));
    return out;
}

} // namespace sim
