#pragma once

#include "widgets/model/WidgetSnapshot.h"

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace devices {
struct BluetoothDevice;
} // namespace devices

namespace platform {
class UserDefaults;
} // namespace platform

namespace widgetbridge {

// Every device the application has seen connected, under a key that outlives launches and changes of the device's
// identifiers ("dev:" and eight lower-case hex digits), remembered for 60 days after its last sighting so widgets
// can be set up for, and keep showing, devices that are away. Stored in the app group's defaults under kDefaultsKey
// as one JSON array (dates as seconds since 2001-01-01 UTC, the Mac coder's default). A plain value of the bridge,
// main thread only.
class WidgetDeviceRegistry {
public:
    static constexpr const char* kDefaultsKey = "widgetDeviceRegistry";
    // A sighting refreshes lastSeen only when the stored one is further away than this, either way.
    static constexpr std::int64_t kSightingSeconds = 60;
    // An entry last seen longer ago than this (strictly) is dropped by the next save.
    static constexpr std::int64_t kRetentionSeconds = 60LL * 24 * 3600;

    struct Entry {
        QString key;
        QStringList aliasIDs;
        QString name;
        QString kindRaw;
        QString symbolName;
        QDateTime lastSeen;
        std::optional<std::int64_t> lastKnownPercent;

        // Shares an identifier with ids; never when either side has none.
        bool matches(const QStringList& ids) const;
        widgetmodel::WidgetKnownDevice asKnownDevice() const;

        bool operator==(const Entry&) const = default;
    };

    // Where the registry lives and what it needs from outside, all optional.
    struct Store {
        // The app group's defaults; null when the suite cannot be opened (the registry is then in memory only).
        platform::UserDefaults* suite = nullptr;
        // A new key; by default "dev:" and the first eight hex digits of a random UUID.
        std::function<QString()> makeKey;
        // Whether a system symbol can be drawn (DeviceKind::resolveSymbolName); by default none can.
        std::function<bool(const QString&)> symbolExists;
        // Keeps a copy of stored data that did not decode and gives where; asked once, before the first save would
        // replace that data.
        std::function<std::optional<QString>(const QByteArray& data)> keepAside;
        std::function<void(const QString&)> log;
    };

    // The stored form, and its strict reader: an array of objects with every key but lastKnownPercent, well typed;
    // anything else fails the whole array, with the reason.
    static QByteArray encode(const std::vector<Entry>& entries);
    static platform::Result<std::vector<Entry>, QString> decode(const QByteArray& data);
    static QString randomKey();

    // The stored entries; none when the suite is missing, holds nothing, or holds data that does not decode (that
    // data is kept for keepAside). Not dirty.
    static WidgetDeviceRegistry load(Store store);

    // Records a sighting of device (a new entry, or the matching one refreshed: aliases merged, name and kind taken,
    // a kind "other" never replacing a known one; with refreshSighting, lastSeen beyond kSightingSeconds and a known
    // level) and gives its key.
    QString update(const devices::BluetoothDevice& device, const QDateTime& now, bool refreshSighting);
    // Drops entries older than kRetentionSeconds at now, then writes when something was added, changed or dropped.
    // A save that only refreshed sightings (lastSeen, lastKnownPercent) leaves the file's write for later: a crash
    // then costs minutes of sighting times, which the next sightings renew, and never a key.
    void save(const QDateTime& now);
    // The key of the first entry holding any of ids (in the list's order); none when no entry does.
    std::optional<QString> keyForAliases(const QStringList& ids) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool isDirty() const { return dirty_ || sightingsDirty_; }

private:
    explicit WidgetDeviceRegistry(Store store);
    QString symbolFor(const QString& kindRaw) const;
    QString freshKey() const;

    Store store_;
    std::vector<Entry> entries_;
    // An entry was added or changed in more than its sighting since the last save that wrote.
    bool dirty_ = false;
    // Only sightings changed since the last save that wrote.
    bool sightingsDirty_ = false;
    // Stored data that did not decode, kept aside by the first save that writes.
    std::optional<QByteArray> undecodable_;
    QString undecodableReason_;
};

} // namespace widgetbridge
