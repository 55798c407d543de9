/*
 * Keeps a list of devices in memory, loaded from one JSON value in the defaults and written back
 * on request. A sighting is matched to an entry by shared identifiers, then either adds an entry
 * under a new key or updates a copy that replaces the old entry if it differs. Two dirty flags
 * separate lasting changes from refreshed sightings, and save uses them to choose between no
 * write, a delayed write and an immediate one. Data that cannot be decoded stays in memory until a
 * save is about to replace it.
 */
#include "widgets/bridge/WidgetDeviceRegistry.h"

#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>

using namespace devices;

namespace widgetbridge {

namespace {

// The Mac's reference date, 2001-01-01 00:00:00 UTC, in Unix milliseconds.
constexpr qint64 kReferenceDateMsecs = 978307200000LL;
// Past the last moment a QDateTime keeps; a stored number beyond it is damage, not a date.
constexpr double kMaxReferenceSeconds = 2.5e11;

double toReferenceSeconds(const QDateTime& moment)
{
    return static_cast<double>(moment.toMSecsSinceEpoch() - kReferenceDateMsecs) / 1000.0;
}

// The product is rounded rather than cut off, because a fraction read from JSON may land just
// under a whole millisecond. A stored 1.5 gives 1500 ms after the reference date, the value
// toReferenceSeconds started from.
QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecs + static_cast<qint64>(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

// A QSet has no stable order. Sorting gives equal sets equal lists, which matters because entries
// are compared and stored with their lists in order.
QStringList sortedList(const QSet<QString>& ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

std::optional<std::int64_t> lowestPercent(const BluetoothDevice& device)
{
    const auto lowest = device.lowestPercent();
    return lowest ? std::optional<std::int64_t>(*lowest) : std::nullopt;
}

} // namespace

bool WidgetDeviceRegistry::Entry::matches(const QStringList& ids) const
{
    for (const QString& id : ids)
        if (aliasIDs.contains(id)) return true;
    return false;
}

widgetmodel::WidgetKnownDevice WidgetDeviceRegistry::Entry::asKnownDevice() const
{
    return {key, aliasIDs, name, kindRaw, symbolName, lastSeen, lastKnownPercent};
}

// An unknown level is left out of the object rather than written as a number; decode reads an
// absent or null level as unknown. The text and alias keys must match those in decode, which
// rejects the whole array when one is missing.
QByteArray WidgetDeviceRegistry::encode(const std::vector<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries) {
        QJsonObject object{{QStringLiteral("key"), entry.key},
                           {QStringLiteral("aliasIDs"), QJsonArray::fromStringList(entry.aliasIDs)},
                           {QStringLiteral("name"), entry.name},
                           {QStringLiteral("kindRaw"), entry.kindRaw},
                           {QStringLiteral("symbolName"), entry.symbolName},
                           {QStringLiteral("lastSeen"), toReferenceSeconds(entry.lastSeen)}};
        if (entry.lastKnownPercent)
            object.insert(QStringLiteral("lastKnownPercent"), static_cast<qint64>(*entry.lastKnownPercent));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

platform::Result<std::vector<WidgetDeviceRegistry::Entry>, QString> WidgetDeviceRegistry::decode(const QByteArray& data)
{
    using R = platform::Result<std::vector<Entry>, QString>;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) return R::failure(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isArray()) return R::failure(QStringLiteral("not an array"));
    std::vector<Entry> entries;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto bad = [i](const char* what) {
            return R::failure(QStringLiteral("entry %1: %2").arg(i).arg(QLatin1String(what)));
        };
        if (!array.at(i).isObject()) return bad("not an object");
        const QJsonObject object = array.at(i).toObject();
        Entry entry;
        const auto text = [&object](const char* key, QString& out) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (!value.isString()) return false;
            out = value.toString();
            return true;
        };
        if (!text("key", entry.key) || !text("name", entry.name) || !text("kindRaw", entry.kindRaw) ||
            !text("symbolName", entry.symbolName))
            return bad("a text key is missing or not text");
        const QJsonValue aliases = object.value(QLatin1String("aliasIDs"));
        if (!aliases.isArray()) return bad("aliasIDs is not an array");
        for (const QJsonValue& alias : aliases.toArray()) {
            if (!alias.isString()) return bad("an alias is not text");
            entry.aliasIDs.append(alias.toString());
        }
        const QJsonValue seen = object.value(QLatin1String("lastSeen"));
        // The bound is checked before the conversion: at most 2.5e11 seconds becomes 2.5e14
        // milliseconds, which fits a qint64 even after the reference date is added.
        if (!seen.isDouble() || !std::isfinite(seen.toDouble()) || std::fabs(seen.toDouble()) > kMaxReferenceSeconds)
            return bad("lastSeen is not a date");
        entry.lastSeen = fromReferenceSeconds(seen.toDouble());
        const QJsonValue percent = object.value(QLatin1String("lastKnownPercent"));
        if (!percent.isUndefined() && !percent.isNull()) {
            const double number = percent.toDouble();
            if (!percent.isDouble() || std::trunc(number) != number || std::fabs(number) > 9.0e15)
                return bad("lastKnownPercent is not an integer");
            entry.lastKnownPercent = static_cast<std::int64_t>(number);
        }
        entries.push_back(std::move(entry));
    }
    return R::success(std::move(entries));
}

QString WidgetDeviceRegistry::randomKey()
{
    return QStringLiteral("dev:") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

// The default maker is filled in here, so freshKey can call makeKey without testing it.
WidgetDeviceRegistry::WidgetDeviceRegistry(Store store) : store_(std::move(store))
{
    if (!store_.makeKey) store_.makeKey = randomKey;
}

WidgetDeviceRegistry WidgetDeviceRegistry::load(Store store)
{
    WidgetDeviceRegistry registry(std::move(store));
    if (!registry.store_.suite) return registry;
    const auto data = registry.store_.suite->dataForKey(QString::fromLatin1(kDefaultsKey));
    if (!data) return registry;
    auto decoded = decode(*data);
    if (decoded) {
        registry.entries_ = std::move(decoded).value();
    } else {
        // The registry starts empty but keeps the raw bytes and the reason, for save to hand to
        // keepAside before it overwrites them.
        registry.undecodable_ = *data;
        registry.undecodableReason_ = decoded.error();
    }
    return registry;
}

// A raw kind that is not recognised is treated as "other". Without a symbolExists hook every
// candidate is reported as not drawable, and the choice is left to resolveSymbolName.
QString WidgetDeviceRegistry::symbolFor(const QString& kindRaw) const
{
    const DeviceKind kind = DeviceKind::fromRawValue(kindRaw).value_or(DeviceKind::other);
    const auto exists = store_.symbolExists ? store_.symbolExists : [](const QString&) { return false; };
    return DeviceKind::resolveSymbolName(kind.symbolCandidates(), exists);
}

QString WidgetDeviceRegistry::freshKey() const
{
    // Eight hex digits leave collisions rare, not impossible; a key must name one device only. A maker that keeps
    // answering taken keys gets a longer suffix rather than an endless loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString key = store_.makeKey();
        if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; })) return key;
    }
    return randomKey() + QStringLiteral("-") + QString::number(entries_.size());
}

// The first entry in list order that shares an identifier takes the sighting. keyForAliases walks
// the list the same way, so it finds the same entry for these identifiers afterwards. Nothing is
// stored until save is called.
QString WidgetDeviceRegistry::update(const BluetoothDevice& device, const QDateTime& now, bool refreshSighting)
{
    const QStringList ids = sortedList(device.aliasIDs);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.matches(ids); });
    // A new entry takes its time and level whatever refreshSighting says, since it has no earlier
    // sighting to keep.
    if (found == entries_.end()) {
        Entry entry;
        entry.key = freshKey();
        entry.aliasIDs = ids;
        entry.name = device.name;
        entry.kindRaw = device.kind.rawValue();
        entry.symbolName = symbolFor(entry.kindRaw);
        entry.lastSeen = now;
        entry.lastKnownPercent = lowestPercent(device);
        entries_.push_back(entry);
        dirty_ = true;
        return entry.key;
    }

    // The changes are made on a copy, so that comparing it with the stored entry tells whether
    // anything has to be saved.
    Entry copy = *found;
    QSet<QString> merged(copy.aliasIDs.begin(), copy.aliasIDs.end());
    merged.unite(device.aliasIDs);
    // For a list without duplicates the union can only be equal or larger, so comparing sizes
    // shows whether an identifier was added. Otherwise the stored list keeps its order and causes
    // no write.
    if (merged.size() != copy.aliasIDs.size()) copy.aliasIDs = sortedList(merged);
    copy.name = device.name;
    const DeviceKind kept = DeviceKind::fromRawValue(copy.kindRaw).value_or(DeviceKind::other);
    const DeviceKind kind = device.kind == DeviceKind::other ? kept : device.kind;
    copy.kindRaw = kind.rawValue();
    copy.symbolName = symbolFor(copy.kindRaw);
    if (refreshSighting) {
        // The absolute distance also renews a time that lies in the future, as after the clock was
        // set back. A sighting exactly 60,000 ms away leaves lastSeen alone; one at 60,001 ms
        // replaces it. This keeps frequent updates from dirtying the registry each time.
        if (!copy.lastSeen.isValid() || std::llabs(copy.lastSeen.msecsTo(now)) > kSightingSeconds * 1000)
            copy.lastSeen = now;
        // When the device reports no level, the last known one stays.
        if (const auto percent = lowestPercent(device)) copy.lastKnownPercent = percent;
    }
    if (!(copy == *found)) {
        // With the two sighting fields put back, a result equal to the old entry means that only
        // they changed, so the change is marked as the kind whose write may wait.
        Entry sightingsAsBefore = copy;
        sightingsAsBefore.lastSeen = found->lastSeen;
        sightingsAsBefore.lastKnownPercent = found->lastKnownPercent;
        (sightingsAsBefore == *found ? sightingsDirty_ : dirty_) = true;
        *found = copy;
    }
    return copy.key;
}

void WidgetDeviceRegistry::save(const QDateTime& now)
{
    const QDateTime cutOff = now.addSecs(-kRetentionSeconds);
    // An entry last seen exactly at the cut-off stays.
    const auto removed = std::erase_if(entries_, [&](const Entry& e) { return e.lastSeen < cutOff; });
    // Loading data that did not decode sets no flag, so that data remains in the defaults until a
    // device is actually recorded.
    if (removed == 0 && !dirty_ && !sightingsDirty_) return;
    // This must be worked out before the flags are cleared. A dropped entry, a lasting change or
    // undecodable data each call for an immediate write.
    const bool onlySightings = removed == 0 && !dirty_ && !undecodable_;
    dirty_ = false;
    sightingsDirty_ = false;
    // Without a suite the flags are cleared all the same, so a registry held in memory does not
    // stay dirty for good.
    if (!store_.suite) return;
    if (undecodable_) {
        // The old data is replaced next; a copy keeps the device keys it held recoverable.
        const auto aside = store_.keepAside ? store_.keepAside(*undecodable_) : std::nullopt;
        if (store_.log)
            store_.log(QStringLiteral("⚠️ Widgets: the stored device registry did not decode (%1); %2")
                           .arg(undecodableReason_, aside ? QStringLiteral("kept a copy at ") + *aside
                                                          : QStringLiteral("no copy could be kept")));
        // The bytes are let go even when no copy could be kept, so keepAside is asked only once.
        undecodable_.reset();
    }
    const QString key = QString::fromLatin1(kDefaultsKey);
    const platform::Value data(encode(entries_));
    if (onlySightings)
        store_.suite->setWrittenLater(key, data);
    else
        store_.suite->set(key, data);
}

// The order of the entries decides, not the order of ids: an entry holding the last id wins over a
// later entry holding the first.
std::optional<QString> WidgetDeviceRegistry::keyForAliases(const QStringList& ids) const
{
    if (ids.isEmpty()) return std::nullopt;
    for (const Entry& entry : entries_) {
        if (entry.aliasIDs.isEmpty()) continue;
        for (const QString& id : ids)
            if (entry.aliasIDs.contains(id)) return entry.key;
    }
    return std::nullopt;
}

} // namespace widgetbridge
