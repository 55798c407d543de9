/*
 * Builds device rows from live sessions and cached readings, and decides from remembered link
 * state whether a cached row shows as connected. publishDevices handles sessions first and notes
 * their identifiers, so the cached pass can leave them out. The caller has to hand in the same
 * SystemLinks at each publication, because a drop is found by comparing a link's previous state
 * with its present one.
 */
#include "devices/GATTPublication.h"

#include "platform/LogEscaping.h"

#include <set>

namespace devices {

namespace gatt {

namespace {

// Live and cached rows both come through here, so a peripheral keeps the same id when its row
// changes from one sort to the other.
BluetoothDevice row(const QUuid& identifier, const QString& name, DeviceKind kind, int percent, bool isCharging,
                    bool isConnected, bool isReadingLive, const QDateTime& lastSeen)
{
    BluetoothDevice device;
    device.id = deviceID(identifier);
    device.aliasIDs = {device.id};
    device.name = name;
    device.kind = kind;
    device.batteries = {BluetoothBattery{BluetoothBattery::Slot::single, percent, isCharging, false}};
    device.isConnected = isConnected;
    device.isReadingLive = isReadingLive;
    device.lastSeen = lastSeen;
    device.source = BluetoothDevice::Source::gattBattery;
    return device;
}

} // namespace

QString deviceID(const QUuid& identifier)
{
    return QString::fromLatin1(kDeviceIDPrefix) + GATTReadingCache::uuidString(identifier);
}

Publication publishDevices(const PublicationInput& input, SystemLinks& links)
{
    Publication publication;
    const QDateTime& now = input.now;
    std::set<QUuid> published;
    for (const LiveSession& session : input.sessions) {
        // Skipping before the insert leaves the identifier out of published, so a session without
        // a reading doesn't hide that peripheral's cached row.
        if (!session.batteryPercent) continue;
        published.insert(session.identifier);
        links.up[session.identifier] = true;
        links.lastSeen[session.identifier] = now;
        publication.rows.push_back(row(session.identifier, session.name, session.kind, *session.batteryPercent,
                                       session.isCharging, true, true, now));
    }
    if (!input.showsCachedRows) return publication;

    for (const auto& [identifier, reading] : input.cache) {
        if (published.count(identifier)) continue;
        bool recent = false;
        bool dropped = false;
        if (input.bluetoothPoweredOff) {
            const auto up = links.up.find(identifier);
            // An identifier with no stored state counts as down. lastSeen is neither read nor
            // refreshed in this branch.
            recent = up != links.up.end() && up->second;
        } else {
            // This has to precede the lookup below: a connected twin sets the time to now, which
            // makes the link count as up.
            if (input.isPairedClassicDeviceConnected && input.isPairedClassicDeviceConnected(reading.name))
                links.lastSeen[identifier] = now;
            const auto seen = links.lastSeen.find(identifier);
            // The bound is exclusive: a link seen 179.999 s ago is up, one seen 180 s ago is not.
            recent = seen != links.lastSeen.end() && seen->second.msecsTo(now) < kSystemLinkWindowSeconds * 1000;
            const auto up = links.up.find(identifier);
            dropped = up != links.up.end() && up->second && !recent;
        }
        // Stored before the age check, so entries too old to show are updated too. It also makes a
        // drop count once, since the next publication finds the link already down.
        links.up[identifier] = recent;

        const qint64 ageMsecs = reading.lastSeen.msecsTo(now);
        // A reading 7,200 s old is shown while the link is up (below 86,400) and left out while it
        // is down (3,600 or more).
        if (ageMsecs >= (recent ? kLinkUpMaxAgeSeconds : kLinkDownMaxAgeSeconds) * 1000) continue;

        const DeviceKind kind = DeviceKind::fromRawValue(reading.kindRaw).value_or(DeviceKind::other);
        QDateTime lastSeen = reading.lastSeen;
        if (dropped) {
            lastSeen = now;
            publication.droppedLinks.push_back({identifier, {reading.name, kind.rawValue(), reading.percent, now}});
        }
        publication.rows.push_back(
            row(identifier, reading.name, kind, reading.percent, false, recent, false, lastSeen));
    }
    return publication;
}

QString linkDroppedLine(const QString& name)
{
    return QStringLiteral("GATTBatterySource: system link to '") + platform::escapedForLog(name) +
           QStringLiteral("' dropped — cached row now shows as disconnected");
}

bool authorizationShowsCachedRows(int rawAuthorization)
{
    return rawAuthorization == 3 || rawAuthorization == 0;
}

} // namespace gatt

} // namespace devices
