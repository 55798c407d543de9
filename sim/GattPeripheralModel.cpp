/*
 * Simulates Bluetooth LE peripherals and the links that centrals hold to them. Each peripheral's
 * GATT database is derived from its settings, which can be read from and written to JSON. Links
 * live in connections_, keyed by central and peripheral identifier and apart from peripherals_, so
 * a connect can wait for a peripheral that does not exist yet. Time passes only through advance,
 * which completes or fails pending connects and drops established links; add, setAll and a new
 * connect call it with 0 seconds so that connects without a delay finish at once. Outcomes go out
 * as events through the send callback.
 */
#include "sim/GattPeripheralModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/BluetoothModel.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {

namespace bt = platform::simproto::bluetooth;
using platform::BluetoothPeripheralState;
using platform::BluetoothUuid;

namespace {

using VoidResult = platform::Result<void, QString>;

// The texts the Mac's errors carry (their localizedDescription).
const QString kDiscoveryErrorText = QStringLiteral("Unknown ATT error.");
const QString kReadErrorText = QStringLiteral("Reading is not permitted.");
// Sent when an established link ends because its peripheral was removed or the whole set was
// replaced.
const QString kRemovedText = QStringLiteral("The specified device has disconnected from us.");

// One day, the limit for connect delays and drop times, whether they come from JSON or from a
// behaviour.
constexpr double kMaxSeconds = 86400;

// One table serves both directions, faultFromName for input and faultName for output. A new fault
// needs a row here and a larger count in the type, or it can be neither set nor shown by name.
constexpr std::array<std::pair<GattFault, const char*>, 6> kFaults{{
    {GattFault::discoveryError, "discovery-error"},
    {GattFault::noServices, "no-services"},
    {GattFault::readError, "read-error"},
    {GattFault::emptyLevel, "empty-level"},
    {GattFault::shortStatus, "short-status"},
    {GattFault::badUtf8, "bad-utf8"},
}};

// gattPeripheralFromJson searches this by name and gattPeripheralToJson by mode. A mode without a
// row would be written as an empty text.
constexpr std::array<std::pair<GattConnectMode, const char*>, 3> kConnectModes{{
    {GattConnectMode::normal, "normal"},
    {GattConnectMode::silent, "silent"},
    {GattConnectMode::fail, "fail"},
}};

std::optional<GattFault> faultFromName(const QString& name)
{
    for (const auto& [fault, n] : kFaults)
        if (name == QLatin1String(n)) return fault;
    return std::nullopt;
}

QString faultName(GattFault fault)
{
    for (const auto& [f, n] : kFaults)
        if (f == fault) return QString::fromLatin1(n);
    return {};
}

// With broken set, the text "A" becomes the bytes 80 41 C3.
QByteArray utf8Value(const QString& text, bool broken)
{
    QByteArray bytes = text.toUtf8();
    // A lone continuation byte and a truncated sequence: no decoder takes them as UTF-8.
    if (broken) bytes = QByteArray("\x80", 1) + bytes + QByteArray("\xC3", 1);
    return bytes;
}

// The returned text is the error; an empty optional means that the value was accepted. out is
// written only then. With allowZero false, 0 is refused and 0.5 passes; 86400 passes either way
// and 86401 never does.
std::optional<QString> secondsFromJson(const QJsonValue& value, const char* field, bool allowZero, double& out)
{
    const double seconds = value.toDouble(-1);
    if (!value.isDouble() || !std::isfinite(seconds) || seconds < 0 || (!allowZero && seconds == 0) ||
        seconds > kMaxSeconds)
        return QStringLiteral("\"%1\": expected seconds %2 0, at most %3")
            .arg(QLatin1String(field), allowZero ? QStringLiteral("from") : QStringLiteral("above"))
            .arg(kMaxSeconds);
    out = seconds;
    return std::nullopt;
}

// Handles a text that may be unset: an absent field leaves out as it was, null empties it and text
// replaces it. This is how a partial object changes just the fields it names. As in the other
// field helpers, the returned text is an error.
std::optional<QString> optionalText(const QJsonObject& object, const char* field, std::optional<QString>& out)
{
    if (!object.contains(QLatin1String(field))) return std::nullopt;
    const QJsonValue value = object.value(QLatin1String(field));
    if (!value.isNull() && !value.isString())
        return QStringLiteral("\"%1\": expected text or null").arg(QLatin1String(field));
    out = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    return std::nullopt;
}

// An absent field keeps the present flag. Null is refused here, unlike in optionalText, since a
// flag has no unset state.
std::optional<QString> boolField(const QJsonObject& object, const char* field, bool& out)
{
    if (!object.contains(QLatin1String(field))) return std::nullopt;
    const QJsonValue value = object.value(QLatin1String(field));
    if (!value.isBool()) return QStringLiteral("\"%1\": expected true or false").arg(QLatin1String(field));
    out = value.toBool();
    return std::nullopt;
}

// The result points into database, so that vector must outlive it. Callers therefore keep what
// gattDatabase returns in a local variable instead of passing a temporary. The search goes on past
// a matching service that lacks the characteristic.
const GattCharacteristicEntry* findCharacteristic(const std::vector<GattServiceEntry>& database,
                                                  const BluetoothUuid& service, const BluetoothUuid& characteristic)
{
    for (const GattServiceEntry& s : database) {
        if (!(s.uuid == service)) continue;
        for (const GattCharacteristicEntry& c : s.characteristics)
            if (c.uuid == characteristic) return &c;
    }
    return nullptr;
}

// The two fields that each event of the model starts with. Together they are the key of the link
// in connections_.
QJsonObject linkFields(qint64 central, const QUuid& identifier)
{
    return {{QLatin1String(bt::kCentral), central},
            {QLatin1String(bt::kIdentifier), identifier.toString(QUuid::WithoutBraces)}};
}

// The bytes travel as base64, since JSON text cannot hold arbitrary bytes. An empty value still
// gets its field, with an empty text.
QJsonObject valueFields(qint64 central, const QUuid& identifier, const BluetoothUuid& service,
                        const GattCharacteristicEntry& characteristic)
{
    QJsonObject fields = linkFields(central, identifier);
    fields.insert(QLatin1String(bt::kService), service.toString());
    fields.insert(QLatin1String(bt::kCharacteristic), characteristic.uuid.toString());
    fields.insert(QLatin1String(bt::kValue), QString::fromLatin1(characteristic.value.toBase64()));
    return fields;
}

} // namespace

// Builds the database afresh from the settings on each call, so there is no stored copy to keep in
// step when a setting changes. push relies on this: it builds one database from the old settings
// and one from the new and compares them. A service that is switched off, or has nothing to show,
// is left out entirely.
std::vector<GattServiceEntry> gattDatabase(const GattPeripheral& p)
{
    std::vector<GattServiceEntry> database;
    const std::uint32_t notify = p.notify ? platform::kCharacteristicNotify : 0;
    if (p.batteryService) {
        GattServiceEntry battery{platform::gattid::batteryService(), {}};
        // The level is a single unsigned byte: 80 becomes hex 50, and 255, the largest value the
        // JSON check accepts, becomes FF.
        QByteArray level(1, static_cast<char>(p.battery));
        // The characteristic stays listed and readable; only its value has no bytes.
        if (p.faults.contains(GattFault::emptyLevel)) level.clear();
        battery.characteristics.push_back(
            {platform::gattid::batteryLevel(), platform::kCharacteristicRead | notify, level});
        // The charge status belongs to the battery service, so without batteryService it shows
        // nowhere, whatever p.status says.
        if (p.status != GattChargeStatus::none) {
            // Flags, then the power state's low byte: bit 0 battery present, bits 5-6 charging (1) or
            // discharging (2), then its high byte.
            const char state = p.status == GattChargeStatus::charging ? 0x21 : 0x41;
            // Charging gives the bytes 00 21 00: hex 21 is binary 0010 0001, with bit 0 set and 1
            // in bits 5-6. Discharging gives 00 41 00: binary 0100 0001, with 2 in those bits.
            QByteArray value = QByteArray(1, 0x00) + QByteArray(1, state) + QByteArray(1, 0x00);
            // Two bytes keep the flags and the low byte but cut the power state in half, so a
            // reader that needs all three finds too few.
            if (p.faults.contains(GattFault::shortStatus)) value.truncate(2);
            battery.characteristics.push_back(
                {platform::gattid::batteryLevelStatus(), platform::kCharacteristicRead | notify, value});
        }
        database.push_back(std::move(battery));
    }
    // Either text is enough for the service to appear, and only the characteristic whose text is
    // set is added. The test is whether the optional holds a text, not whether that text has
    // characters.
    if (p.maker || p.model) {
        const bool broken = p.faults.contains(GattFault::badUtf8);
        GattServiceEntry info{platform::gattid::deviceInformation(), {}};
        if (p.maker)
            info.characteristics.push_back(
                {platform::gattid::manufacturerName(), platform::kCharacteristicRead, utf8Value(*p.maker, broken)});
        if (p.model)
            info.characteristics.push_back(
                {platform::gattid::modelNumber(), platform::kCharacteristicRead, utf8Value(*p.model, broken)});
        database.push_back(std::move(info));
    }
    if (p.hid)
        database.push_back(
            {platform::gattid::humanInterfaceDevice(),
             {{platform::gattid::hidInformation(), platform::kCharacteristicRead, QByteArray::fromHex("11010002")}}});
    return database;
}

// Text that parses as a UUID is used as it is. Any other text becomes the id of a temporary
// BluetoothAdvertiser, so a name is turned into an identifier by the same code that serves
// advertisers. Empty text gives the null UUID, which add and setAll refuse.
QUuid gattPeripheralIdentifier(const QString& text)
{
    if (text.isEmpty()) return {};
    const QUuid uuid = QUuid::fromString(text);
    if (!uuid.isNull()) return uuid;
    BluetoothAdvertiser named;
    named.id = text;
    return named.identifier();
}

// Reads a whole peripheral, or with base a change to an existing one: the result starts as a copy
// of base and only the fields present are replaced. Without base the defaults fill the gaps and an
// identifier is required. The work is done on a copy, so an error halfway leaves base untouched.
platform::Result<GattPeripheral, QString> gattPeripheralFromJson(const QJsonObject& object, const GattPeripheral* base)
{
    using R = platform::Result<GattPeripheral, QString>;
    // A field outside this list is refused by name instead of being ignored. A new field therefore
    // has to be added here as well as read below, or requests that carry it fail.
    static const QStringList known{QLatin1String(bt::kIdentifier),     QLatin1String(bt::kName),
                                   QLatin1String(bt::kBattery),        QLatin1String(bt::kNotify),
                                   QLatin1String(bt::kStatusField),    QLatin1String(bt::kMaker),
                                   QLatin1String(bt::kModelNumber),    QLatin1String(bt::kHid),
                                   QLatin1String(bt::kBatteryService), QLatin1String(bt::kLinked),
                                   QLatin1String(bt::kConnectMode),    QLatin1String(bt::kConnectDelaySeconds),
                                   QLatin1String(bt::kFailText),       QLatin1String(bt::kDropAfterSeconds),
                                   QLatin1String(bt::kDropText),       QLatin1String(bt::kFaults),
                                   QLatin1String(bt::kServices)};
    // "services" is the database status shows; it is derived, so a copied entry may carry it.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) return R::failure(QStringLiteral("unknown field \"%1\"").arg(it.key()));

    GattPeripheral p = base ? *base : GattPeripheral{};
    if (object.contains(QLatin1String(bt::kIdentifier))) {
        const QJsonValue identifier = object.value(QLatin1String(bt::kIdentifier));
        // The mere presence of the field is refused, even when it repeats the identifier that base
        // already has.
        if (base) return R::failure(QStringLiteral("a peripheral's identifier does not change"));
        if (!identifier.isString() || identifier.toString().isEmpty())
            return R::failure(QStringLiteral("\"identifier\": expected a UUID or a name"));
        p.identifier = gattPeripheralIdentifier(identifier.toString());
    } else if (!base) {
        return R::failure(QStringLiteral("a peripheral needs an \"identifier\""));
    }
    if (auto error = optionalText(object, bt::kName, p.name)) return R::failure(*error);
    if (object.contains(QLatin1String(bt::kBattery))) {
        const QJsonValue battery = object.value(QLatin1String(bt::kBattery));
        // A whole number equals its floor, so 5 passes and 5.5 does not. The range is that of the
        // byte gattDatabase writes, not a percentage, so levels such as 101 or 255 can be
        // simulated.
        const double level = battery.toDouble(-1);
        if (!battery.isDouble() || level != std::floor(level) || level < 0 || level > 255)
            return R::failure(QStringLiteral("\"battery\": expected a whole number 0…255"));
        p.battery = static_cast<int>(level);
    }
    if (object.contains(QLatin1String(bt::kStatusField))) {
        const QJsonValue status = object.value(QLatin1String(bt::kStatusField));
        // Null is a setting of its own: it removes the battery level status characteristic from
        // the database. An absent field keeps the status as it is.
        if (status.isNull())
            p.status = GattChargeStatus::none;
        else if (status == QJsonValue(QStringLiteral("charging")))
            p.status = GattChargeStatus::charging;
        else if (status == QJsonValue(QStringLiteral("discharging")))
            p.status = GattChargeStatus::discharging;
        else
            return R::failure(QStringLiteral("\"status\": expected \"charging\", \"discharging\" or null"));
    }
    if (auto error = optionalText(object, bt::kMaker, p.maker)) return R::failure(*error);
    if (auto error = optionalText(object, bt::kModelNumber, p.model)) return R::failure(*error);
    // The pairs hold pointers to members of p, so boolField writes straight into the flag. The
    // first wrong field ends the call.
    for (const auto& [field, out] :
         {std::pair{bt::kNotify, &p.notify}, std::pair{bt::kHid, &p.hid},
          std::pair{bt::kBatteryService, &p.batteryService}, std::pair{bt::kLinked, &p.linked}})
        if (auto error = boolField(object, field, *out)) return R::failure(*error);
    if (object.contains(QLatin1String(bt::kConnectMode))) {
        const QString mode = object.value(QLatin1String(bt::kConnectMode)).toString();
        const auto it = std::find_if(kConnectModes.begin(), kConnectModes.end(),
                                     [&mode](const auto& entry) { return mode == QLatin1String(entry.second); });
        if (it == kConnectModes.end())
            return R::failure(QStringLiteral("\"connect\": expected \"normal\", \"silent\" or \"fail\""));
        p.connect = it->first;
    }
    if (object.contains(QLatin1String(bt::kConnectDelaySeconds)))
        if (auto error = secondsFromJson(object.value(QLatin1String(bt::kConnectDelaySeconds)),
                                         bt::kConnectDelaySeconds, true, p.connectDelaySeconds))
            return R::failure(*error);
    if (object.contains(QLatin1String(bt::kFailText))) {
        const QJsonValue text = object.value(QLatin1String(bt::kFailText));
        if (!text.isString()) return R::failure(QStringLiteral("\"failText\": expected text"));
        // This text cannot be null, unlike the drop text, because a failed connect always reports
        // its text.
        p.failText = text.toString();
    }
    if (object.contains(QLatin1String(bt::kDropAfterSeconds))) {
        const QJsonValue drop = object.value(QLatin1String(bt::kDropAfterSeconds));
        // Null switches the drop off. A number has to be above 0, as a link that drops after no
        // time is not a setting this accepts.
        if (drop.isNull()) {
            p.dropAfterSeconds.reset();
        } else {
            double seconds = 0;
            if (auto error = secondsFromJson(drop, bt::kDropAfterSeconds, false, seconds)) return R::failure(*error);
            p.dropAfterSeconds = seconds;
        }
    }
    if (auto error = optionalText(object, bt::kDropText, p.dropText)) return R::failure(*error);
    if (object.contains(QLatin1String(bt::kFaults))) {
        const QJsonValue faults = object.value(QLatin1String(bt::kFaults));
        if (!faults.isArray()) return R::failure(QStringLiteral("\"faults\": expected a list"));
        // The list replaces the earlier faults, so an empty list clears them and a name given
        // twice counts once. applyGattBehaviour, by contrast, adds one fault at a time.
        p.faults.clear();
        for (const QJsonValue& name : faults.toArray()) {
            const auto fault = faultFromName(name.toString());
            if (!fault) return R::failure(QStringLiteral("\"faults\": \"%1\" is not a fault").arg(name.toString()));
            p.faults.insert(*fault);
        }
    }
    return R::success(std::move(p));
}

// Writes the settings under the field names that gattPeripheralFromJson reads, so the object can
// be read back as a new peripheral. Unset texts appear as null and are not left out; on reading,
// null clears a text while a missing field would keep the old one.
QJsonObject gattPeripheralToJson(const GattPeripheral& p, bool withDatabase)
{
    const auto text = [](const std::optional<QString>& t) { return t ? QJsonValue(*t) : QJsonValue(); };
    QJsonArray faults;
    for (GattFault fault : p.faults)
        faults.append(faultName(fault));
    QString connect;
    for (const auto& [mode, name] : kConnectModes)
        if (mode == p.connect) connect = QString::fromLatin1(name);
    const QJsonValue status = p.status == GattChargeStatus::none       ? QJsonValue()
                              : p.status == GattChargeStatus::charging ? QJsonValue(QStringLiteral("charging"))
                                                                       : QJsonValue(QStringLiteral("discharging"));
    QJsonObject o{
        {QLatin1String(bt::kIdentifier), p.identifier.toString(QUuid::WithoutBraces)},
        {QLatin1String(bt::kName), text(p.name)},
        {QLatin1String(bt::kBattery), p.battery},
        {QLatin1String(bt::kNotify), p.notify},
        {QLatin1String(bt::kStatusField), status},
        {QLatin1String(bt::kMaker), text(p.maker)},
        {QLatin1String(bt::kModelNumber), text(p.model)},
        {QLatin1String(bt::kHid), p.hid},
        {QLatin1String(bt::kBatteryService), p.batteryService},
        {QLatin1String(bt::kLinked), p.linked},
        {QLatin1String(bt::kConnectMode), connect},
        {QLatin1String(bt::kConnectDelaySeconds), p.connectDelaySeconds},
        {QLatin1String(bt::kFailText), p.failText},
        {QLatin1String(bt::kDropAfterSeconds), p.dropAfterSeconds ? QJsonValue(*p.dropAfterSeconds) : QJsonValue()},
        {QLatin1String(bt::kDropText), text(p.dropText)},
        {QLatin1String(bt::kFaults), faults}};
    if (withDatabase) {
        QJsonArray services;
        // The listing comes from gattDatabase, so the effect of faults such as an empty level or a
        // short status is visible in it. Values are hex here, whereas events carry them as base64.
        for (const GattServiceEntry& s : gattDatabase(p)) {
            QJsonArray characteristics;
            for (const GattCharacteristicEntry& c : s.characteristics)
                characteristics.append(QJsonObject{{QLatin1String(bt::kUuid), c.uuid.toString()},
                                                   {QLatin1String(bt::kProperties), static_cast<int>(c.properties)},
                                                   {QLatin1String(bt::kHex), QString::fromLatin1(c.value.toHex())}});
            services.append(QJsonObject{{QLatin1String(bt::kUuid), s.uuid.toString()},
                                        {QLatin1String(bt::kCharacteristics), characteristics}});
        }
        o.insert(QLatin1String(bt::kServices), services);
    }
    return o;
}

// Translates one behaviour word into settings. What the word needs is checked before p is written,
// so a failure leaves p as it was; arguments the word has no use for are ignored. The change alone
// sends nothing: it takes effect when the model next acts on the peripheral.
VoidResult applyGattBehaviour(GattPeripheral& p, const QString& behaviour, std::optional<double> seconds,
                              std::optional<QString> text)
{
    // Applies the limits of secondsFromJson and also refuses a missing number, so seconds can be
    // dereferenced once this has returned nothing.
    const auto needSeconds = [&seconds](bool allowZero) -> std::optional<QString> {
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || (!allowZero && *seconds == 0) ||
            *seconds > kMaxSeconds)
            return QStringLiteral("expected a number of seconds %1 0, at most %2")
                .arg(allowZero ? QStringLiteral("from") : QStringLiteral("above"))
                .arg(kMaxSeconds);
        return std::nullopt;
    };
    if (behaviour == QLatin1String("connect-after")) {
        if (auto error = needSeconds(true)) return VoidResult::failure(*error);
        // The mode is reset as well, since under silent the delay would never lead to a connection
        // and under fail it would end in an error.
        p.connect = GattConnectMode::normal;
        p.connectDelaySeconds = *seconds;
    } else if (behaviour == QLatin1String("silent")) {
        p.connect = GattConnectMode::silent;
    } else if (behaviour == QLatin1String("fail")) {
        if (!text || text->isEmpty()) return VoidResult::failure(QStringLiteral("fail needs the error's text"));
        // connectDelaySeconds is kept, so the failure arrives after whatever delay was set before.
        p.connect = GattConnectMode::fail;
        p.failText = *text;
    } else if (behaviour == QLatin1String("drop-after")) {
        if (auto error = needSeconds(false)) return VoidResult::failure(*error);
        p.dropAfterSeconds = *seconds;
        // Assigned even when no text was given, which clears the text of an earlier drop. The drop
        // is then reported without an error.
        p.dropText = text;
    } else if (behaviour == QLatin1String("normal")) {
        // The values come from a freshly built peripheral, so they follow the defaults of the type
        // if those change. Only the link behaviour and the faults are reset; name, battery and
        // services stay as they are.
        const GattPeripheral defaults;
        p.connect = defaults.connect;
        p.connectDelaySeconds = defaults.connectDelaySeconds;
        p.failText = defaults.failText;
        p.dropAfterSeconds.reset();
        p.dropText.reset();
        p.faults.clear();
    } else if (const auto fault = faultFromName(behaviour)) {
        // Faults add up over several calls until "normal" or a new "faults" list clears them.
        p.faults.insert(*fault);
    } else {
        return VoidResult::failure(QStringLiteral("\"%1\" is not a behaviour").arg(behaviour));
    }
    return VoidResult::success();
}

// --- the model ----------------------------------------------------------------------------------------------------

GattPeripheral* GattPeripheralModel::find(const QUuid& identifier)
{
    // The result points into peripherals_, so it holds only until that vector gains or loses an
    // element or is replaced.
    const auto it = std::find_if(peripherals_.begin(), peripherals_.end(),
                                 [&identifier](const GattPeripheral& p) { return p.identifier == identifier; });
    return it == peripherals_.end() ? nullptr : &*it;
}

const GattPeripheral* GattPeripheralModel::peripheral(const QUuid& identifier) const
{
    // Dropping const lets both versions share one search. find writes nothing, and the result is
    // const again on return.
    return const_cast<GattPeripheralModel*>(this)->find(identifier);
}

// Gives null both when there is no link and when the connect is still pending. The discovery, read
// and notify calls use it as their gate, so none of them works before advance has completed the
// connect.
GattPeripheralModel::Connection* GattPeripheralModel::established(qint64 central, const QUuid& identifier)
{
    const auto it = connections_.find({central, identifier});
    if (it == connections_.end() || !it->second.established) return nullptr;
    return &it->second;
}

// Refuses a null identifier and one that is already taken. As setAll does the same, an identifier
// is unique in peripherals_ and find may stop at the first match.
VoidResult GattPeripheralModel::add(GattPeripheral peripheral, const Send& send)
{
    if (peripheral.identifier.isNull()) return VoidResult::failure(QStringLiteral("a peripheral needs an identifier"));
    if (find(peripheral.identifier))
        return VoidResult::failure(QStringLiteral("there is already a peripheral %1")
                                       .arg(peripheral.identifier.toString(QUuid::WithoutBraces)));
    peripherals_.push_back(std::move(peripheral));
    // A pending connect to it now starts its delay; one with no delay connects at once.
    advance(0, send);
    return VoidResult::success();
}

// Swaps the settings while the links stay, unlike remove followed by add, which would end them.
// advance is not called here, so a pending connect meets its new delay or mode the next time
// advance runs.
VoidResult GattPeripheralModel::replace(GattPeripheral peripheral, const Send& send)
{
    GattPeripheral* existing = find(peripheral.identifier);
    if (!existing)
        return VoidResult::failure(
            QStringLiteral("no peripheral %1").arg(peripheral.identifier.toString(QUuid::WithoutBraces)));
    // The old settings are copied before they are overwritten, because push needs both states to
    // tell which values changed.
    const GattPeripheral before = *existing;
    *existing = std::move(peripheral);
    push(before, *existing, send);
    return VoidResult::success();
}

// Sends a new value to each central that asked for notifications of it, if its bytes differ. A
// battery going from 80 to 79 sends the level; a changed name sends nothing, as it is not in the
// database. A characteristic that has gone sends nothing either, but its subscription remains, so
// the value is sent when it comes back.
void GattPeripheralModel::push(const GattPeripheral& before, const GattPeripheral& after, const Send& send)
{
    const auto old = gattDatabase(before);
    const auto now = gattDatabase(after);
    // The loop holds references into connections_, so send must not remove the link it is being
    // called for.
    for (auto& [key, connection] : connections_) {
        if (key.second != after.identifier || !connection.established) continue;
        for (const auto& [service, uuid] : connection.notifying) {
            const GattCharacteristicEntry* was = findCharacteristic(old, service, uuid);
            const GattCharacteristicEntry* is = findCharacteristic(now, service, uuid);
            if (is && (!was || was->value != is->value))
                send(QString::fromLatin1(bt::kEventValueUpdated), valueFields(key.first, key.second, service, *is));
        }
    }
}

// Ends the established links to one peripheral and tells their centrals. Pending connects are left
// in place: they go on waiting and can complete once a peripheral with that identifier is there
// again.
void GattPeripheralModel::endLinksTo(const QUuid& identifier, const Send& send)
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->first.second != identifier || !it->second.established) {
            ++it;
            continue;
        }
        // The fields are built before the erase because they read the key of the entry. The event
        // goes out after it, so a state query made from send already finds the link gone.
        QJsonObject fields = linkFields(it->first.first, identifier);
        fields.insert(QLatin1String(bt::kErrorText), kRemovedText);
        it = connections_.erase(it);
        send(QString::fromLatin1(bt::kEventDisconnected), fields);
    }
}

bool GattPeripheralModel::remove(const QUuid& identifier, const Send& send)
{
    if (!find(identifier)) return false;
    endLinksTo(identifier, send);
    std::erase_if(peripherals_, [&identifier](const GattPeripheral& p) { return p.identifier == identifier; });
    return true;
}

VoidResult GattPeripheralModel::setAll(std::vector<GattPeripheral> peripherals, const Send& send)
{
    // The whole list is checked before anything changes, so a null or repeated identifier leaves
    // the old peripherals and their links as they were.
    std::set<QUuid> identifiers;
    for (const GattPeripheral& p : peripherals) {
        if (p.identifier.isNull()) return VoidResult::failure(QStringLiteral("a peripheral needs an identifier"));
        if (!identifiers.insert(p.identifier).second)
            return VoidResult::failure(
                QStringLiteral("peripheral %1 twice").arg(p.identifier.toString(QUuid::WithoutBraces)));
    }
    // Established links end even if the new list contains the same identifier. Pending connects
    // survive and may complete in the advance below.
    for (const GattPeripheral& p : peripherals_)
        endLinksTo(p.identifier, send);
    peripherals_ = std::move(peripherals);
    advance(0, send);
    return VoidResult::success();
}

// Announces a change of services without changing the peripheral: its current services are all
// reported as invalidated to each central with an established link. False means there is no such
// peripheral; with no links it is still true.
bool GattPeripheralModel::modifyServices(const QUuid& identifier, const Send& send)
{
    const GattPeripheral* p = find(identifier);
    if (!p) return false;
    QJsonArray invalidated;
    for (const GattServiceEntry& s : gattDatabase(*p))
        invalidated.append(s.uuid.toString());
    for (auto& [key, connection] : connections_) {
        if (key.second != identifier || !connection.established) continue;
        // Subscriptions end along with the services, so push sends this central nothing more until
        // it calls setNotify again.
        connection.notifying.clear();
        QJsonObject fields = linkFields(key.first, identifier);
        fields.insert(QLatin1String(bt::kInvalidated), invalidated);
        send(QString::fromLatin1(bt::kEventServicesModified), fields);
    }
    return true;
}

// Gives the linked peripherals that have at least one of the services. An empty list matches none,
// whereas for discoverServices it means all. The pointers lead into peripherals_ and hold only
// until that list changes.
std::vector<const GattPeripheral*> GattPeripheralModel::linkedWith(const std::vector<BluetoothUuid>& services) const
{
    std::vector<const GattPeripheral*> out;
    for (const GattPeripheral& p : peripherals_) {
        if (!p.linked) continue;
        const auto database = gattDatabase(p);
        const bool exposes = std::any_of(database.begin(), database.end(), [&services](const GattServiceEntry& s) {
            return std::find(services.begin(), services.end(), s.uuid) != services.end();
        });
        if (exposes) out.push_back(&p);
    }
    return out;
}

BluetoothPeripheralState GattPeripheralModel::connect(qint64 central, const QUuid& identifier, const Send& send)
{
    // An existing entry is left alone, so a repeated connect neither restarts the delay nor sends
    // a second event. It just returns the current state.
    const auto [it, inserted] = connections_.try_emplace({central, identifier});
    if (inserted) advance(0, send);
    // Looked up afresh and not through the iterator, because advance may have erased the entry: in
    // fail mode with no delay the link is already gone and the answer is disconnected.
    return state(central, identifier);
}

// Returns true only if an established link was ended; false covers both a pending connect and no
// link at all. The event has no error text, unlike one caused by removing the peripheral.
bool GattPeripheralModel::cancel(qint64 central, const QUuid& identifier, const Send& send)
{
    const auto it = connections_.find({central, identifier});
    if (it == connections_.end()) return false;
    const bool wasEstablished = it->second.established;
    connections_.erase(it);
    // A connect that never completed ends without a word, as the app's own time-out is what ended it.
    if (wasEstablished) send(QString::fromLatin1(bt::kEventDisconnected), linkFields(central, identifier));
    return wasEstablished;
}

// True means that the answer has gone out as an event, false that there is no established link and
// nothing was sent. A discovery that fails by fault therefore also returns true.
bool GattPeripheralModel::discoverServices(qint64 central, const QUuid& identifier,
                                           const std::vector<BluetoothUuid>& services, const Send& send)
{
    const GattPeripheral* p = find(identifier);
    if (!p || !established(central, identifier)) return false;
    QJsonObject fields = linkFields(central, identifier);
    // Both faults report null services, but only this one adds an error text. It is tested first,
    // so it wins when both are set.
    if (p->faults.contains(GattFault::discoveryError)) {
        fields.insert(QLatin1String(bt::kServices), QJsonValue());
        fields.insert(QLatin1String(bt::kErrorText), kDiscoveryErrorText);
    } else if (p->faults.contains(GattFault::noServices)) {
        fields.insert(QLatin1String(bt::kServices), QJsonValue());
    } else {
        QJsonArray found;
        // A filter that matches nothing gives an empty array, which stays distinct from the null
        // of noServices.
        for (const GattServiceEntry& s : gattDatabase(*p))
            if (services.empty() || std::find(services.begin(), services.end(), s.uuid) != services.end())
                found.append(s.uuid.toString());
        fields.insert(QLatin1String(bt::kServices), found);
    }
    send(QString::fromLatin1(bt::kEventServicesDiscovered), fields);
    return true;
}

bool GattPeripheralModel::discoverCharacteristics(qint64 central, const QUuid& identifier, const BluetoothUuid& service,
                                                  const Send& send)
{
    const GattPeripheral* p = find(identifier);
    if (!p || !established(central, identifier)) return false;
    // The service is looked up in a fresh database, so no earlier discoverServices call is needed.
    // For a service that is not there, no event is sent and the answer is false.
    const auto database = gattDatabase(*p);
    const auto it = std::find_if(database.begin(), database.end(),
                                 [&service](const GattServiceEntry& s) { return s.uuid == service; });
    if (it == database.end()) return false;
    QJsonArray characteristics;
    for (const GattCharacteristicEntry& c : it->characteristics)
        characteristics.append(QJsonObject{{QLatin1String(bt::kUuid), c.uuid.toString()},
                                           {QLatin1String(bt::kProperties), static_cast<int>(c.properties)}});
    QJsonObject fields = linkFields(central, identifier);
    fields.insert(QLatin1String(bt::kService), service.toString());
    fields.insert(QLatin1String(bt::kCharacteristics), characteristics);
    send(QString::fromLatin1(bt::kEventCharacteristicsDiscovered), fields);
    return true;
}

bool GattPeripheralModel::read(qint64 central, const QUuid& identifier, const BluetoothUuid& service,
                               const BluetoothUuid& characteristic, const Send& send)
{
    const GattPeripheral* p = find(identifier);
    if (!p || !established(central, identifier)) return false;
    const auto database = gattDatabase(*p);
    // Existence is checked ahead of the read fault, so an unknown characteristic returns false
    // without an event even when reads are set to fail.
    const GattCharacteristicEntry* c = findCharacteristic(database, service, characteristic);
    if (!c) return false;
    QJsonObject fields = valueFields(central, identifier, service, *c);
    // A failed read uses the same event as a good one, with the error text in place of the value.
    if (p->faults.contains(GattFault::readError)) {
        fields.remove(QLatin1String(bt::kValue));
        fields.insert(QLatin1String(bt::kErrorText), kReadErrorText);
    }
    send(QString::fromLatin1(bt::kEventValueUpdated), fields);
    return true;
}

// Returns whether notifications are on after the call, so switching them off gives false just as a
// refusal does.
bool GattPeripheralModel::setNotify(qint64 central, const QUuid& identifier, const BluetoothUuid& service,
                                    const BluetoothUuid& characteristic, bool enabled)
{
    const GattPeripheral* p = find(identifier);
    Connection* connection = established(central, identifier);
    if (!p || !connection) return false;
    const auto database = gattDatabase(*p);
    const GattCharacteristicEntry* c = findCharacteristic(database, service, characteristic);
    const Attribute attribute{service, characteristic};
    // Removed first in every case. Subscribing twice thus leaves one entry and push sends each
    // change once, and switching off works even after the characteristic has left the database.
    std::erase(connection->notifying, attribute);
    if (!c || !enabled) return false;
    // With the peripheral's notify setting off, the battery characteristics are readable only and
    // are refused here.
    if ((c->properties & (platform::kCharacteristicNotify | platform::kCharacteristicIndicate)) == 0) return false;
    connection->notifying.push_back(attribute);
    return true;
}

BluetoothPeripheralState GattPeripheralModel::state(qint64 central, const QUuid& identifier) const
{
    // A link that waits for a peripheral not yet there reads as connecting, the same as one whose
    // delay is running.
    const auto it = connections_.find({central, identifier});
    if (it == connections_.end()) return BluetoothPeripheralState::disconnected;
    return it->second.established ? BluetoothPeripheralState::connected : BluetoothPeripheralState::connecting;
}

// Forgets the established and pending links of one central without sending an event, unlike
// cancel.
void GattPeripheralModel::dropCentral(qint64 central)
{
    std::erase_if(connections_, [central](const auto& entry) { return entry.first.first == central; });
}

// Moves the clock of each link whose peripheral exists and acts on those whose time has come. A
// link takes at most one step per call: with a connect delay of 2 and a drop after 3, advance(10)
// only connects it, and the drop follows once later calls have added 3 more seconds.
void GattPeripheralModel::advance(double seconds, const Send& send)
{
    // The negated comparison also catches NaN, for which every comparison is false. Infinity
    // passes it and is stopped by the second test.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return;
    for (auto it = connections_.begin(); it != connections_.end();) {
        const auto& [central, identifier] = it->first;
        Connection& connection = it->second;
        const GattPeripheral* p = find(identifier);
        // Time does not count while the peripheral is missing. The link keeps what it had gathered
        // and goes on from there when the peripheral appears.
        if (!p) {
            ++it;
            continue;
        }
        connection.elapsed += seconds;
        if (!connection.established) {
            // The time of a silent connect keeps growing. If the mode turns to normal with a delay
            // of 2 after 5 seconds have passed, the next call connects at once.
            if (p->connect == GattConnectMode::silent || connection.elapsed < p->connectDelaySeconds) {
                ++it;
                continue;
            }
            if (p->connect == GattConnectMode::fail) {
                // The fields are filled before the erase because central and identifier refer to
                // the key that goes with the entry.
                QJsonObject fields = linkFields(central, identifier);
                fields.insert(QLatin1String(bt::kErrorText), p->failText);
                it = connections_.erase(it);
                send(QString::fromLatin1(bt::kEventFailedToConnect), fields);
                continue;
            }
            connection.established = true;
            // From here on elapsed measures the time since the connect, which dropAfterSeconds is
            // compared with. Time beyond the connect delay is not carried over.
            connection.elapsed = 0;
            send(QString::fromLatin1(bt::kEventConnected), linkFields(central, identifier));
            ++it;
            continue;
        }
        // elapsed runs whether or not a drop is set, so giving a link that has been up for 5
        // seconds a drop time of 3 ends it on the next call.
        if (p->dropAfterSeconds && connection.elapsed >= *p->dropAfterSeconds) {
            QJsonObject fields = linkFields(central, identifier);
            if (p->dropText) fields.insert(QLatin1String(bt::kErrorText), *p->dropText);
            it = connections_.erase(it);
            send(QString::fromLatin1(bt::kEventDisconnected), fields);
            continue;
        }
        ++it;
    }
}

// Lists pending connects along with established links, including those whose peripheral is
// missing. A pending one has an empty notifying list, as setNotify needs an established link.
// pidOf supplies the process for each central, since the model itself keeps only the central's
// number.
QJsonArray GattPeripheralModel::connectionsJson(const std::function<qint64(qint64)>& pidOf) const
{
    QJsonArray out;
    for (const auto& [key, connection] : connections_) {
        QJsonArray notifying;
        for (const auto& [service, uuid] : connection.notifying)
            notifying.append(service.toString() + QLatin1Char('/') + uuid.toString());
        out.append(QJsonObject{{QLatin1String(bt::kCentral), key.first},
                               {QLatin1String(bt::kPid), pidOf(key.first)},
                               {QLatin1String(bt::kIdentifier), key.second.toString(QUuid::WithoutBraces)},
                               {QLatin1String(bt::kState),
                                connection.established ? QStringLiteral("connected") : QStringLiteral("connecting")},
                               {QLatin1String(bt::kNotifying), notifying}});
    }
    return out;
}

} // namespace sim
