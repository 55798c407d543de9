#pragma once

#include "devices/DeviceKind.h"
#include "platform/Result.h"
#include "platform/Setting.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace devices {

struct BluetoothDevice;

// A device pinned to the menu bar. Plain value.
struct MenuBarDevicePin {
    // Every identifier the device has been seen under; the first is the pin's identifier. A new pin takes the
    // device's aliases sorted, so the identifier is the same on every run.
    QStringList aliasIDs;
    // The device's name when it was last matched.
    QString name;
    DeviceKind kind = DeviceKind::other;
    // The last battery percent seen; none until one is known.
    std::optional<std::int64_t> lastKnownPercent;
    // When the device was last seen connected (when it was pinned, at first).
    QDateTime lastSeen;

    // The pin's identifier: the first alias identifier, else the name. Derived each time, never stored; it
    // changes when merged aliases reorder the list, so callers read it afresh.
    QString identifier() const { return aliasIDs.isEmpty() ? name : aliasIDs.front(); }
    // A device matches when one of the pin's aliases is in its alias set; an empty set matches nothing.
    bool matches(const BluetoothDevice& device) const;

    bool operator==(const MenuBarDevicePin&) const = default;
};

// The stored form under "menuBarPinnedDevices": a compact UTF-8 JSON array, one object per pin in order, with
// "aliasIDs" (array of strings), "name" (string), "kind" (the kind's case name), "lastKnownPercent" (integer, left
// out when unknown) and "lastSeen" (seconds with fraction since 2001-01-01 00:00:00 UTC).
QByteArray encodeMenuBarPins(const std::vector<MenuBarDevicePin>& pins);
// The stored pins, as data; every reader takes data that does not decode as no pins.
inline const platform::SettingKey<QByteArray> kPinnedDevices{"menuBarPinnedDevices", QByteArray(),
                                                             platform::settingread::dataOnly};
// Every key but "lastKnownPercent" is required. A missing key, a value of the wrong type, a fractional or
// out-of-range percent, a date beyond any real one or a kind that names no case rejects the whole array; the
// error says why and where.
platform::Result<std::vector<MenuBarDevicePin>, QString> decodeMenuBarPins(const QByteArray& data);

} // namespace devices
