/*
 * Simulates a Bluetooth LE radio, the centrals each process holds and the advertisers around them,
 * and turns changes and simulated time into discovery events. advertiserFromJson() builds an
 * advertiser from hex digits or, through encodePairing(), from readable levels, and the model
 * keeps advertisers under distinct ids. Starting a scan, changing the advertisers and advance()
 * all end in heardBy(), which filters by scan, radio state, range and duplicates, and then in
 * sendDiscoveries(), which emits one event per central. The shared state is centrals_,
 * advertisers_ and timing_, the last holding an advertiser's phase under its id. Connections live
 * in gatt_, which is told when a central goes or the radio stops being on.
 */
#include "sim/BluetoothModel.h"

#include "platform/Value.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sim {

namespace bt = platform::simproto::bluetooth;
using platform::BluetoothState;

namespace {

using VoidResult = platform::Result<void, QString>;

// The namespace of the peripheral identifiers this simulator hands out (a name-based UUID of the advertiser's id).
const QUuid kIdentifierNamespace(QStringLiteral("{6f1c2a5e-3b7d-4c1a-9e8f-0a5b7c3d2e10}"));

// The products a proximity-pairing advertisement names, each by the model id it sends (the first, where a product
// has sent several).
constexpr std::array<std::pair<const char*, std::uint16_t>, 12> kPairingModels{{
    {"airpods", 0x0220},
    {"powerbeats", 0x0520},
    {"beats", 0x0620},
    {"beatsSolo", 0x0920},
    {"airpodsMax", 0x0A20},
    {"beatsStudioBuds", 0x0D20},
    {"airpodsPro", 0x0E20},
    {"airpodsGen2", 0x0F20},
    {"airpodsGen3", 0x1320},
    {"airpodsPro2", 0x1420},
    {"beatsFit", 0x1720},
    {"airpodsGen4", 0x1920},
}};

// Read in both directions, by bluetoothStateName() and bluetoothStateFromName(), so each name has
// to stay distinct.
constexpr std::array<std::pair<BluetoothState, const char*>, 6> kStates{{
    {BluetoothState::unknown, "unknown"},
    {BluetoothState::resetting, "resetting"},
    {BluetoothState::unsupported, "unsupported"},
    {BluetoothState::unauthorized, "unauthorized"},
    {BluetoothState::poweredOff, "poweredOff"},
    {BluetoothState::poweredOn, "poweredOn"},
}};

// The position in this table is the raw value itself: "denied" at index 2 is raw value 2.
// Reordering or inserting entries changes what both authorization functions return.
constexpr std::array<const char*, 4> kAuthorizations{{"notDetermined", "restricted", "denied", "allowedAlways"}};

// Cannot collide with a real level, because nibbleFor() yields at most 10 for 100 %.
constexpr std::uint8_t kNoReading = 0x0F;
// Counts the whole advertisement, the four leading bytes included, so the length byte works out as
// 29 - 4 = 25 (0x19).
constexpr qsizetype kPairingLength = 29;
constexpr double kMaxIntervalSeconds = 3600;

// The outer optional tells valid from invalid, not present from absent: a missing level succeeds
// with kNoReading, and only a level outside 0…100 gives nullopt. Halves round away from zero, so
// 45 gives 4.5 and then 5, while 44 gives 4.
std::optional<std::uint8_t> nibbleFor(const std::optional<int>& level)
{
    if (!level) return kNoReading;
    if (*level < 0 || *level > 100) return std::nullopt;
    return static_cast<std::uint8_t>(std::lround(*level / 10.0));
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Spaces go first, so "4C 00 07" and "0x4C0007" both give three bytes; one leading 0x is accepted,
// for the whole text. Empty text is valid and gives an empty array, which an advertiser uses to
// mean no manufacturer data.
std::optional<QByteArray> bytesFromHex(QString text)
{
    text.remove(QLatin1Char(' '));
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text.remove(0, 2);
    if (text.size() % 2 != 0) return std::nullopt;
    // QByteArray::fromHex() skips characters that are not hex digits instead of failing, so a
    // typing error would silently shorten the data without this check.
    const bool allHex = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
    if (!allHex) return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

// A level of the readable form: 0…100, or "none" / null for no reading.
std::optional<QString> levelFromJson(const QJsonValue& value, const char* field, std::optional<int>& out)
{
    // The result is the error text, so nullopt means success. Here it is returned after clearing
    // the level, which is a valid "no reading".
    if (value.isNull() || value == QJsonValue(QLatin1String(bt::kNone))) {
        out.reset();
        return std::nullopt;
    }
    // A value that is not a number falls back to -1 and is refused; so is a fraction such as 45.5.
    // The level in out keeps its old value on any refusal.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != std::floor(number) || number < 0 || number > 100)
        return QStringLiteral("\"%1\": expected 0…100 or \"none\"").arg(QLatin1String(field));
    out = static_cast<int>(number);
    return std::nullopt;
}

// Changes only the fields the object names and returns nullopt on success or the reason otherwise.
// It writes into pairing as it goes, so a failure can leave earlier fields already changed; the
// caller therefore passes a working copy and discards it on error. hasBase says that pairing
// already holds a model, which makes "model" optional.
std::optional<QString> pairingFromJson(const QJsonObject& object, PairingAdvert& pairing, bool hasBase)
{
    static const QStringList known{QLatin1String(bt::kModel), QLatin1String(bt::kLeft),     QLatin1String(bt::kRight),
                                   QLatin1String(bt::kCase),  QLatin1String(bt::kCharging), QLatin1String(bt::kSwap)};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) return QStringLiteral("\"pairing\": unknown field \"%1\"").arg(it.key());
    if (object.contains(QLatin1String(bt::kModel))) {
        // A model written as a JSON number reads as empty text here and is refused; it has to be a
        // string such as "airpodsPro2" or "0x1420".
        const auto model = pairingModelId(object.value(QLatin1String(bt::kModel)).toString());
        if (!model) return model.error();
        pairing.modelId = model.value();
    } else if (!hasBase) {
        return QStringLiteral("\"pairing\" needs a \"model\"");
    }
    const std::pair<const char*, std::optional<int>*> levels[] = {
        {bt::kLeft, &pairing.left}, {bt::kRight, &pairing.right}, {bt::kCase, &pairing.caseLevel}};
    for (const auto& [field, level] : levels)
        if (object.contains(QLatin1String(field)))
            if (auto error = levelFromJson(object.value(QLatin1String(field)), field, *level)) return error;
    // Unlike the levels, the charging list is replaced as a whole. If the right bud was charging
    // and the field is "left", only the left one charges afterwards; an empty string or empty
    // array clears all three flags.
    if (object.contains(QLatin1String(bt::kCharging))) {
        const QJsonValue charging = object.value(QLatin1String(bt::kCharging));
        QStringList slots;
        if (charging.isString())
            slots = charging.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (charging.isArray())
            for (const QJsonValue& slot : charging.toArray())
                slots << slot.toString();
        else
            return QStringLiteral("\"charging\": expected a list of left, right and case");
        pairing.leftCharging = pairing.rightCharging = pairing.caseCharging = false;
        // Trimming lets "left, case" work as well as "left,case". An array element that is not a
        // string became empty text above and is refused as an unknown slot.
        for (const QString& slot : slots) {
            const QString s = slot.trimmed();
            if (s == QLatin1String(bt::kLeft))
                pairing.leftCharging = true;
            else if (s == QLatin1String(bt::kRight))
                pairing.rightCharging = true;
            else if (s == QLatin1String(bt::kCase))
                pairing.caseCharging = true;
            else
                return QStringLiteral("\"charging\": \"%1\" is not left, right or case").arg(s);
        }
    }
    if (object.contains(QLatin1String(bt::kSwap))) {
        const QJsonValue swap = object.value(QLatin1String(bt::kSwap));
        if (!swap.isBool()) return QStringLiteral("\"swap\": expected true or false");
        pairing.swap = swap.toBool();
    }
    return std::nullopt;
}

QJsonValue levelToJson(const std::optional<int>& level)
{
    return level ? QJsonValue(*level) : QJsonValue(QLatin1String(bt::kNone));
}

QJsonObject pairingToJson(const PairingAdvert& p)
{
    QJsonArray charging;
    if (p.leftCharging) charging.append(QLatin1String(bt::kLeft));
    if (p.rightCharging) charging.append(QLatin1String(bt::kRight));
    if (p.caseCharging) charging.append(QLatin1String(bt::kCase));
    // A model id outside the table is written as four padded hex digits, for instance 0x0123, a
    // form pairingModelId() reads back. The loop below replaces it with the product name where
    // there is one.
    QString model = QStringLiteral("0x%1").arg(p.modelId, 4, 16, QLatin1Char('0'));
    for (const auto& [name, id] : kPairingModels)
        if (id == p.modelId) model = QString::fromLatin1(name);
    return {{QLatin1String(bt::kModel), model},
            {QLatin1String(bt::kLeft), levelToJson(p.left)},
            {QLatin1String(bt::kRight), levelToJson(p.right)},
            {QLatin1String(bt::kCase), levelToJson(p.caseLevel)},
            {QLatin1String(bt::kCharging), charging},
            {QLatin1String(bt::kSwap), p.swap}};
}

} // namespace

// Depends on the id and the namespace constant alone, so a new name, new data or a new range
// leaves the identifier as it was. Changing the namespace would give every advertiser a different
// identifier.
QUuid BluetoothAdvertiser::identifier() const
{
    return QUuid::createUuidV5(kIdentifierNamespace, id);
}

platform::Result<std::uint16_t, QString> pairingModelId(const QString& text)
{
    using R = platform::Result<std::uint16_t, QString>;
    // Names are matched exactly, case included, before the text is tried as hex.
    for (const auto& [name, id] : kPairingModels)
        if (text == QLatin1String(name)) return R::success(id);
    QString hex = text;
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) hex.remove(0, 2);
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // At most four digits after the prefix are accepted, so "0x01420" is refused even though its
    // value would fit in 16 bits. The empty check refuses a bare "0x".
    if (ok && !hex.isEmpty() && hex.size() <= 4 && value <= 0xFFFF)
        return R::success(static_cast<std::uint16_t>(value));
    return R::failure(QStringLiteral("unknown model \"%1\": a hex model id or one of %2")
                          .arg(text, pairingModelNames().join(QStringLiteral(", "))));
}

QStringList pairingModelNames()
{
    QStringList names;
    for (const auto& [name, id] : kPairingModels)
        names << QString::fromLatin1(name);
    return names;
}

// Checks all three levels before building anything, so an error never comes with partial bytes.
// The array starts out zeroed, and bytes 10 to 28 stay that way.
platform::Result<QByteArray, QString> encodePairing(const PairingAdvert& advert)
{
    using R = platform::Result<QByteArray, QString>;
    const auto left = nibbleFor(advert.left);
    const auto right = nibbleFor(advert.right);
    const auto caseNibble = nibbleFor(advert.caseLevel);
    if (!left || !right || !caseNibble) return R::failure(QStringLiteral("a level is 0…100 or none"));

    QByteArray bytes(kPairingLength, '\0');
    bytes[0] = 0x4C;
    bytes[1] = 0x00;
    bytes[2] = 0x07;
    bytes[3] = static_cast<char>(kPairingLength - 4); // the length of what follows
    bytes[4] = 0x01;
    // High byte first: model 0x1420 becomes 14 20.
    bytes[5] = static_cast<char>(advert.modelId >> 8);
    bytes[6] = static_cast<char>(advert.modelId & 0xFF);
    // The swap bit and the nibble order in the next byte must change together, since the bit tells
    // a reader which half belongs to the left bud.
    bytes[7] = static_cast<char>(0x0B | (advert.swap ? 0x20 : 0x00));
    // With left 70 and right 80 the nibbles are 7 and 8: the byte is 0x87 without swap and 0x78
    // with it.
    bytes[8] = static_cast<char>(advert.swap ? (*left << 4 | *right) : (*right << 4 | *left));
    // The case level takes the low nibble and the charging flags the bits above it. A case at 50 %
    // with only the left bud charging gives 0x05 | 0x10 = 0x15.
    bytes[9] = static_cast<char>(*caseNibble | (advert.leftCharging ? 0x10 : 0) | (advert.rightCharging ? 0x20 : 0) |
                                 (advert.caseCharging ? 0x40 : 0));
    return R::success(bytes);
}

// --- the radio and the permission ---------------------------------------------------------------------------------

void BluetoothModel::setState(BluetoothState state, const Send& send)
{
    // Setting the current state again sends nothing and leaves scans and links alone.
    if (state == state_) return;
    state_ = state;
    // The radio going away ends every link and pending connect; the state change is all a central hears of it.
    if (state != BluetoothState::poweredOn) gatt_.dropAll();
    // Scans ended here do not resume when the radio comes back on; a central has to call
    // startScan() again. send runs while centrals_ is being walked, so the callback must not
    // create or release centrals.
    for (auto& [ref, central] : centrals_) {
        if (state != BluetoothState::poweredOn) {
            central.scanning = false;
            central.heard.clear();
        }
        if (send)
            send(QString::fromLatin1(bt::kEventStateChanged),
                 {{QLatin1String(bt::kCentral), ref}, {QLatin1String(bt::kState), static_cast<int>(state)}});
    }
}

// --- centrals -----------------------------------------------------------------------------------------------------

qint64 BluetoothModel::createCentral(qint64 pid)
{
    const qint64 ref = nextCentral_++;
    centrals_[ref].pid = pid;
    return ref;
}

// A central owned by another process is treated exactly like one that does not exist, and neither
// is touched.
bool BluetoothModel::releaseCentral(qint64 pid, qint64 central)
{
    const auto it = centrals_.find(central);
    if (it == centrals_.end() || it->second.pid != pid) return false;
    centrals_.erase(it);
    gatt_.dropCentral(central);
    return true;
}

void BluetoothModel::releaseAllOf(qint64 pid)
{
    for (auto it = centrals_.begin(); it != centrals_.end();) {
        if (it->second.pid != pid) {
            ++it;
            continue;
        }
        // The ref is read from the map entry, so the links have to be dropped before the entry is
        // erased. erase() then returns the next entry, which keeps the walk valid.
        gatt_.dropCentral(it->first);
        it = centrals_.erase(it);
    }
}

bool BluetoothModel::holds(qint64 pid, qint64 central) const
{
    const auto it = centrals_.find(central);
    return it != centrals_.end() && it->second.pid == pid;
}

// True means only that pid holds the central, not that a scan is running; isScanning() tells the
// two apart.
bool BluetoothModel::startScan(qint64 pid, qint64 ref, bool allowDuplicates, const Send& send)
{
    const auto it = centrals_.find(ref);
    if (it == centrals_.end() || it->second.pid != pid) return false;
    Central& central = it->second;
    // CoreBluetooth ignores a scan asked for while the radio is not on.
    if (state_ != BluetoothState::poweredOn) return true;
    central.scanning = true;
    central.allowDuplicates = allowDuplicates;
    // Forgetting what was heard makes a restarted scan report every in-range advertiser again,
    // even without duplicates. The discoveries go to this central alone, and the advertisers'
    // periodic timing is not disturbed.
    central.heard.clear();
    sendDiscoveries(ref, heardBy(central, allAdvertisers()), send);
    return true;
}

bool BluetoothModel::stopScan(qint64 pid, qint64 ref)
{
    const auto it = centrals_.find(ref);
    if (it == centrals_.end() || it->second.pid != pid) return false;
    it->second.scanning = false;
    it->second.heard.clear();
    return true;
}

bool BluetoothModel::isScanning(qint64 ref) const
{
    const auto it = centrals_.find(ref);
    return it != centrals_.end() && it->second.scanning;
}

// Not a pure query: for a scan without duplicates it records each reported id in central.heard, so
// a second call with the same advertisers returns an empty array. Callers therefore call it once
// per event.
QJsonArray BluetoothModel::heardBy(Central& central, const std::vector<const BluetoothAdvertiser*>& advertisers)
{
    QJsonArray discoveries;
    if (!central.scanning || state_ != BluetoothState::poweredOn) return discoveries;
    for (const BluetoothAdvertiser* advertiser : advertisers) {
        // Range is tested before the id is marked as heard; the other way round, an advertiser out
        // of range would count as heard without ever having been reported.
        if (!advertiser->inRange) continue;
        // The insert both tests and marks: it reports false for an id already in the set. With
        // duplicates allowed it is skipped, and the set stays empty.
        if (!central.allowDuplicates && !central.heard.insert(advertiser->id).second) continue;
        platform::Value::Dictionary data;
        if (!advertiser->manufacturerData.isEmpty())
            data.emplace(QString::fromLatin1(platform::kAdvertisementManufacturerDataKey),
                         advertiser->manufacturerData);
        // The signal strength is a fixed -60 for every advertiser. A missing name leaves the field
        // out altogether instead of sending null.
        QJsonObject fields{{QLatin1String(bt::kIdentifier), advertiser->identifier().toString(QUuid::WithoutBraces)},
                           {QLatin1String(bt::kAdvertisementData), platform::Value(std::move(data)).toTaggedJson()},
                           {QLatin1String(bt::kRssi), -60}};
        if (advertiser->name) fields.insert(QLatin1String(bt::kName), *advertiser->name);
        discoveries.append(fields);
    }
    return discoveries;
}

void BluetoothModel::sendDiscoveries(qint64 ref, const QJsonArray& discoveries, const Send& send)
{
    // Calling an empty std::function throws, so a caller that wants no events can pass one and
    // this check absorbs it.
    if (discoveries.isEmpty() || !send) return;
    send(QString::fromLatin1(bt::kEventDiscovered),
         {{QLatin1String(bt::kCentral), ref}, {QLatin1String(bt::kDiscoveries), discoveries}});
}

// The pointers refer to elements of advertisers_ and hold only until that vector changes, so send
// must not add, remove or set advertisers while this runs.
void BluetoothModel::deliver(const std::vector<const BluetoothAdvertiser*>& advertisers, const Send& send)
{
    if (advertisers.empty()) return;
    for (auto& [ref, central] : centrals_)
        sendDiscoveries(ref, heardBy(central, advertisers), send);
}

std::vector<const BluetoothAdvertiser*> BluetoothModel::allAdvertisers() const
{
    std::vector<const BluetoothAdvertiser*> all;
    all.reserve(advertisers_.size());
    for (const BluetoothAdvertiser& advertiser : advertisers_)
        all.push_back(&advertiser);
    return all;
}

// Restarts the advertiser's interval, so the next periodic advertisement comes a full interval
// after this one. With an interval of 1 s and 0.7 s already elapsed, it is due after another 1 s
// and not after 0.3 s. An advertiser out of range can be passed too; heardBy() leaves it out.
void BluetoothModel::announce(const BluetoothAdvertiser& advertiser, const Send& send)
{
    timing_[advertiser.id].sinceLast = 0;
    deliver({&advertiser}, send);
}

// --- advertisers --------------------------------------------------------------------------------------------------

BluetoothAdvertiser* BluetoothModel::find(const QString& id)
{
    const auto it = std::find_if(advertisers_.begin(), advertisers_.end(),
                                 [&id](const BluetoothAdvertiser& a) { return a.id == id; });
    return it == advertisers_.end() ? nullptr : &*it;
}

// The cast only reuses the lookup; find() changes nothing. The pointer is valid until advertisers_
// next changes.
const BluetoothAdvertiser* BluetoothModel::advertiser(const QString& id) const
{
    return const_cast<BluetoothModel*>(this)->find(id);
}

VoidResult BluetoothModel::addAdvertiser(BluetoothAdvertiser advertiser, const Send& send)
{
    if (advertiser.id.isEmpty()) return VoidResult::failure(QStringLiteral("an advertiser needs an id"));
    if (find(advertiser.id))
        return VoidResult::failure(QStringLiteral("there is already an advertiser \"%1\"").arg(advertiser.id));
    advertisers_.push_back(std::move(advertiser));
    // The parameter has been moved from by now, so the stored element is the one to announce.
    announce(advertisers_.back(), send);
    return VoidResult::success();
}

// Keeps the advertiser's position in the list, and with it the order of discoveries. The heard
// marks are erased by id before the move, while the parameter still holds that id. Replacing with
// identical data also counts as a change and is heard again.
VoidResult BluetoothModel::replaceAdvertiser(BluetoothAdvertiser advertiser, const Send& send)
{
    BluetoothAdvertiser* existing = find(advertiser.id);
    if (!existing) return VoidResult::failure(QStringLiteral("no advertiser \"%1\"").arg(advertiser.id));
    // A scan without duplicates hears a changed advertisement again, as it hears a peripheral whose data changed.
    for (auto& [ref, central] : centrals_)
        central.heard.erase(advertiser.id);
    *existing = std::move(advertiser);
    announce(*existing, send);
    return VoidResult::success();
}

bool BluetoothModel::removeAdvertiser(const QString& id)
{
    const auto removed = std::erase_if(advertisers_, [&id](const BluetoothAdvertiser& a) { return a.id == id; });
    // Without this, an advertiser added later under the same id could inherit the phase of the
    // removed one.
    timing_.erase(id);
    return removed > 0;
}

// The whole list is checked before anything is stored, so a refused list leaves the current
// advertisers, their timing and the heard marks untouched.
VoidResult BluetoothModel::setAdvertisers(std::vector<BluetoothAdvertiser> advertisers, const Send& send)
{
    std::set<QString> ids;
    for (const BluetoothAdvertiser& a : advertisers) {
        if (a.id.isEmpty()) return VoidResult::failure(QStringLiteral("an advertiser needs an id"));
        if (!ids.insert(a.id).second) return VoidResult::failure(QStringLiteral("advertiser \"%1\" twice").arg(a.id));
    }
    advertisers_ = std::move(advertisers);
    // The new advertisers start at phase 0, because advance() creates missing entries, and the
    // delivery below serves as their first advertisement.
    timing_.clear();
    for (auto& [ref, central] : centrals_)
        central.heard.clear();
    deliver(allAdvertisers(), send);
    return VoidResult::success();
}

void BluetoothModel::advance(double seconds, const Send& send)
{
    // Written as a negation so that NaN is refused along with zero and negative steps. Infinity
    // must not pass either: fmod() would turn the phase into NaN, which never compares as less
    // than the interval, and the advertiser would be due on every later step.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    gatt_.advance(seconds, send);
    std::vector<const BluetoothAdvertiser*> due;
    for (const BluetoothAdvertiser& advertiser : advertisers_) {
        // Out of range, an advertiser's phase stands still. With the radio off it keeps running,
        // and heardBy() simply reports nothing.
        if (!advertiser.inRange) continue;
        Timing& timing = timing_[advertiser.id];
        timing.sinceLast += seconds;
        if (timing.sinceLast < advertiser.intervalSeconds) continue;
        // One advertisement for the whole step; the phase carries over.
        timing.sinceLast = std::fmod(timing.sinceLast, advertiser.intervalSeconds);
        due.push_back(&advertiser);
    }
    // What a central hears in one step travels together, in the advertisers' order.
    deliver(due, send);
}

QJsonObject BluetoothModel::toJson() const
{
    QJsonArray centrals;
    for (const auto& [ref, c] : centrals_)
        centrals.append(QJsonObject{{QLatin1String(bt::kCentral), ref},
                                    {QLatin1String(bt::kPid), c.pid},
                                    {QLatin1String(bt::kScanning), c.scanning},
                                    {QLatin1String(bt::kAllowDuplicates), c.allowDuplicates}});
    QJsonArray advertisers;
    for (const BluetoothAdvertiser& a : advertisers_)
        advertisers.append(advertiserToJson(a));
    return {{QLatin1String(bt::kState), bluetoothStateName(state_)},
            {QLatin1String(bt::kAuthorization), bluetoothAuthorizationName(authorization_)},
            {QLatin1String(bt::kCentrals), centrals},
            {QLatin1String(bt::kAdvertisers), advertisers},
            {QLatin1String(bt::kPeripherals), gattPeripheralsJson(true)},
            {QLatin1String(bt::kConnections), gattConnectionsJson()}};
}

QJsonArray BluetoothModel::gattPeripheralsJson(bool withDatabase) const
{
    QJsonArray out;
    for (const GattPeripheral& p : gatt_.peripherals())
        out.append(gattPeripheralToJson(p, withDatabase));
    return out;
}

QJsonArray BluetoothModel::gattConnectionsJson() const
{
    // Process ids are kept in centrals_, so a lookup is passed along. It answers 0 for a central
    // that is not there.
    return gatt_.connectionsJson([this](qint64 central) {
        const auto it = centrals_.find(central);
        return it == centrals_.end() ? qint64(0) : it->second.pid;
    });
}

// --- names and JSON -----------------------------------------------------------------------------------------------

QString bluetoothStateName(BluetoothState state)
{
    for (const auto& [s, name] : kStates)
        if (s == state) return QString::fromLatin1(name);
    return QStringLiteral("unknown");
}

std::optional<BluetoothState> bluetoothStateFromName(const QString& name)
{
    for (const auto& [s, n] : kStates)
        if (name == QLatin1String(n)) return s;
    return std::nullopt;
}

// A raw value outside the table keeps its number, so 7 gives "unknown(7)".
// bluetoothAuthorizationFromName() does not read that form back.
QString bluetoothAuthorizationName(platform::BluetoothAuthorizationRaw raw)
{
    if (raw >= 0 && raw < static_cast<int>(kAuthorizations.size()))
        return QString::fromLatin1(kAuthorizations[static_cast<std::size_t>(raw)]);
    return QStringLiteral("unknown(%1)").arg(raw);
}

std::optional<platform::BluetoothAuthorizationRaw> bluetoothAuthorizationFromName(const QString& name)
{
    for (std::size_t i = 0; i < kAuthorizations.size(); ++i)
        if (name == QLatin1String(kAuthorizations[i])) return static_cast<int>(i);
    return std::nullopt;
}

// Works on a copy and returns it only when every field is valid, so base is never changed. With a
// base, an "id" in the object is accepted but ignored, so an edit cannot rename an advertiser;
// without one, the id and either "hex" or "pairing" are required.
platform::Result<BluetoothAdvertiser, QString> advertiserFromJson(const QJsonObject& object,
                                                                  const BluetoothAdvertiser* base)
{
    using R = platform::Result<BluetoothAdvertiser, QString>;
    static const QStringList known{QLatin1String(bt::kAdvertiserId),
                                   QLatin1String(bt::kName),
                                   QLatin1String(bt::kHex),
                                   QLatin1String(bt::kPairing),
                                   QLatin1String(bt::kIntervalSeconds),
                                   QLatin1String(bt::kInRange)};
    // "identifier" is derived from the id; status shows it, so a copied entry may carry it.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()) && it.key() != QLatin1String(bt::kIdentifier))
            return R::failure(QStringLiteral("unknown field \"%1\"").arg(it.key()));

    BluetoothAdvertiser a = base ? *base : BluetoothAdvertiser{};
    const QJsonValue id = object.value(QLatin1String(bt::kAdvertiserId));
    if (!base) {
        if (!id.isString() || id.toString().isEmpty())
            return R::failure(QStringLiteral("an advertiser needs an \"id\""));
        a.id = id.toString();
    }
    if (object.contains(QLatin1String(bt::kName))) {
        const QJsonValue name = object.value(QLatin1String(bt::kName));
        if (!name.isNull() && !name.isString()) return R::failure(QStringLiteral("\"name\": expected text or null"));
        // Null clears the name, whereas leaving the field out keeps the one from base.
        a.name = name.isNull() ? std::nullopt : std::optional<QString>(name.toString());
    }
    const bool hasHex = object.contains(QLatin1String(bt::kHex));
    const bool hasPairing = object.contains(QLatin1String(bt::kPairing));
    if (hasHex && hasPairing) return R::failure(QStringLiteral("give \"hex\" or \"pairing\", not both"));
    if (!base && !hasHex && !hasPairing)
        return R::failure(QStringLiteral("an advertiser needs \"hex\" or \"pairing\""));
    if (hasHex) {
        const auto bytes = bytesFromHex(object.value(QLatin1String(bt::kHex)).toString());
        // The type has to be checked as well as the digits: a number reads as empty text, which
        // bytesFromHex() accepts, and would wipe the data. An actual empty string is allowed and
        // removes the manufacturer data.
        if (!object.value(QLatin1String(bt::kHex)).isString() || !bytes)
            return R::failure(QStringLiteral("\"hex\": expected pairs of hex digits"));
        a.manufacturerData = *bytes;
        // The readable form no longer describes the bytes, so it goes. A later "pairing" edit then
        // has no base and must name a model.
        a.pairing.reset();
    }
    if (hasPairing) {
        const QJsonValue pairing = object.value(QLatin1String(bt::kPairing));
        if (!pairing.isObject()) return R::failure(QStringLiteral("\"pairing\": expected an object"));
        // Starts from the stored levels, so {"left": 40} on an advertiser built from a pairing
        // changes the left level and keeps the rest. The bytes are then encoded anew from the
        // merged form, which keeps manufacturerData and pairing in step.
        PairingAdvert readable = a.pairing.value_or(PairingAdvert{});
        if (auto error = pairingFromJson(pairing.toObject(), readable, a.pairing.has_value()))
            return R::failure(*error);
        const auto bytes = encodePairing(readable);
        if (!bytes) return R::failure(bytes.error());
        a.manufacturerData = bytes.value();
        a.pairing = readable;
    }
    if (object.contains(QLatin1String(bt::kIntervalSeconds))) {
        const QJsonValue interval = object.value(QLatin1String(bt::kIntervalSeconds));
        const double seconds = interval.toDouble(-1);
        if (!interval.isDouble() || !(seconds > 0) || seconds > kMaxIntervalSeconds)
            return R::failure(
                QStringLiteral("\"intervalSeconds\": expected a number above 0, at most %1").arg(kMaxIntervalSeconds));
        a.intervalSeconds = seconds;
    }
    if (object.contains(QLatin1String(bt::kInRange))) {
        const QJsonValue inRange = object.value(QLatin1String(bt::kInRange));
        if (!inRange.isBool()) return R::failure(QStringLiteral("\"inRange\": expected true or false"));
        a.inRange = inRange.toBool();
    }
    return R::success(std::move(a));
}

// An absent name is written as null, the form advertiserFromJson() takes for no name. "pairing"
// appears only while the data still comes from a readable form.
QJsonObject advertiserToJson(const BluetoothAdvertiser& a)
{
    QJsonObject o{{QLatin1String(bt::kAdvertiserId), a.id},
                  {QLatin1String(bt::kIdentifier), a.identifier().toString(QUuid::WithoutBraces)},
                  {QLatin1String(bt::kName), a.name ? QJsonValue(*a.name) : QJsonValue()},
                  {QLatin1String(bt::kHex), hexText(a.manufacturerData)},
                  {QLatin1String(bt::kIntervalSeconds), a.intervalSeconds},
                  {QLatin1String(bt::kInRange), a.inRange}};
    if (a.pairing) o.insert(QLatin1String(bt::kPairing), pairingToJson(*a.pairing));
    return o;
}

} // namespace sim
