#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <map>
#include <optional>
#include <set>

namespace platform {
class UserDefaults;
}

namespace devices {

// The last battery reading of one GATT peripheral, as kept across restarts.
struct GATTCachedReading {
    // The session's name ("Unknown Device" when the peripheral had none).
    QString name;
    // DeviceKind's raw value; a text that names no kind is kept as it is and published as other.
    QString kindRaw;
    // The Battery Level percent, 0...255 as the device sent it.
    int percent = 0;
    // When the entry was last written; kept to the millisecond.
    QDateTime lastSeen;

    bool operator==(const GATTCachedReading&) const = default;
};

// The cache in memory, keyed by peripheral identifier.
using GATTReadingCacheEntries = std::map<QUuid, GATTCachedReading>;

// The GATT source's two stores in a defaults domain, read afresh at every use and never held in memory:
//
// - "gatt_knownPeripheralUUIDs": an array of identifier strings (upper-case 8-4-4-4-12), the peripherals whose Battery
//   Service was confirmed at least once; grows only.
// - "gatt_lastKnownReadings": data holding compact UTF-8 JSON, one object keyed by identifier string whose members are
//   {"name": string, "kindRaw": string, "percent": integer, "lastSeen": seconds since 2001-01-01 00:00:00 UTC}, all
//   four required. Decoded entry by entry: an entry that does not decode is dropped alone, so the next save keeps
//   the others; data that is not one JSON object reads as empty.
//
// Neither store expires nor limits its entries. Main thread only, as the defaults are.
class GATTReadingCache {
public:
    static constexpr const char* kKnownPeripheralsKey = "gatt_knownPeripheralUUIDs";
    static constexpr const char* kCacheKey = "gatt_lastKnownReadings";

    // What one decoding of the stored data gave.
    struct Decoding {
        GATTReadingCacheEntries entries;
        // Members dropped: a key that is no identifier, a missing or mistyped field, a percent outside 0...255, a
        // date beyond what a QDateTime holds.
        int droppedEntries = 0;
        // The data was not one JSON object; nothing of it was read.
        bool unreadable = false;
    };

    explicit GATTReadingCache(platform::UserDefaults& defaults) : defaults_(defaults) {}

    // Strings that are no identifier are left out; they leave the store at the next addition.
    std::set<QUuid> knownPeripheralIDs() const;
    // Adds the identifier and stores the whole set; false (nothing written) when it was already known.
    bool addKnownPeripheral(const QUuid& identifier);

    // The cache as stored; no data gives the empty cache.
    GATTReadingCacheEntries loadCachedReadings() const;
    // As loadCachedReadings(), with what was dropped on the way.
    Decoding decodeStoredReadings() const;
    // Replaces the stored cache with these entries.
    void saveCachedReadings(const GATTReadingCacheEntries& entries);

    static Decoding decode(const QByteArray& data);
    static QByteArray encode(const GATTReadingCacheEntries& entries);

    // The identifier's text form as stored and used in row ids: upper-case 8-4-4-4-12 without braces.
    static QString uuidString(const QUuid& identifier);
    // Only that form (any letter case); none for anything else.
    static std::optional<QUuid> uuidFromString(const QString& text);

    // Seconds since 2001-01-01 00:00:00 UTC, the stored form of a date.
    static double referenceSeconds(const QDateTime& time);
    // None when the number is no finite date a QDateTime holds.
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

private:
    platform::UserDefaults& defaults_;
};

} // namespace devices
