#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"
#include "devices/GATTReadingCache.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace devices {

// The rows the GATT source hands to the device service: one per live session with a reading, one per cached reading
// still young enough, each shown connected or not from the peripheral's system-level link. Pure over explicit state
// and time; the caller does the hand-over, the cache writes and the log lines.
namespace gatt {

inline constexpr const char* kDeviceIDPrefix = "gatt:";
// Passed to BluetoothDeviceService::collapseDuplicateIDs.
inline constexpr const char* kSourceName = "GATT";
// A link last seen up less than this long ago counts as up.
inline constexpr qint64 kSystemLinkWindowSeconds = 180;
// Oldest cached reading shown while the link counts as up, and otherwise.
inline constexpr qint64 kLinkUpMaxAgeSeconds = 86'400;
inline constexpr qint64 kLinkDownMaxAgeSeconds = 3'600;

// "gatt:" + the upper-case identifier.
QString deviceID(const QUuid& identifier);

// What a publication needs of one live session.
struct LiveSession {
    QUuid identifier;
    QString name;
    DeviceKind kind = DeviceKind::other;
    // None until the first Battery Level reading; such a session gives no row.
    std::optional<int> batteryPercent;
    bool isCharging = false;
};

// The source's memory of each peripheral's system-level link, kept between publications.
struct SystemLinks {
    // Whether the link counted as up at the last publication.
    std::map<QUuid, bool> up;
    // When the link was last seen up (a live row, a connect, a connected classic twin).
    std::map<QUuid, QDateTime> lastSeen;

    bool operator==(const SystemLinks&) const = default;
};

struct PublicationInput {
    // In the order the rows should come.
    std::vector<LiveSession> sessions;
    // The reading cache as loaded now.
    GATTReadingCacheEntries cache;
    // The application's Bluetooth permission allows cached rows (allowedAlways or notDetermined).
    bool showsCachedRows = true;
    // The central manager exists and reports poweredOff: links keep their last state and none is found dropped.
    bool bluetoothPoweredOff = false;
    // Whether a paired classic-Bluetooth device with this name (case ignored) is connected; asked once per cached
    // entry whose link is examined. May be empty (no classic twin).
    std::function<bool(const QString& name)> isPairedClassicDeviceConnected;
    QDateTime now;
};

// A cached entry whose link was found dropped: the caller loads the cache again, sets this entry, saves it and
// writes linkDroppedLine(reading.name).
struct DroppedLink {
    QUuid identifier;
    GATTCachedReading reading;
};

struct Publication {
    std::vector<BluetoothDevice> rows;
    std::vector<DroppedLink> droppedLinks;
};

// Live rows first (isConnected and isReadingLive true, last seen now), then the cached rows of identifiers without
// a live row. Updates `links`: a live row marks its link up and seen now; each examined cached entry stores whether
// its link counts as up.
Publication publishDevices(const PublicationInput& input, SystemLinks& links);

// "GATTBatterySource: system link to '<name>' dropped — cached row now shows as disconnected", the name escaped.
QString linkDroppedLine(const QString& name);

// allowedAlways (3) and notDetermined (0) show cached rows; restricted, denied and unknown values do not.
bool authorizationShowsCachedRows(int rawAuthorization);

} // namespace gatt

} // namespace devices
