#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace devices {

// One slot of the pinned-device strip: what a pinned device shows now. Exactly one of three states: live
// (isLive), grace (neither flag) or missing (isMissing, no percent). Plain value.
struct MenuBarDeviceSegment {
    QString id; // the pin's identifier
    QString symbolName;
    std::optional<std::int64_t> percent;
    // Some battery of the live device is charging; false unless live.
    bool isCharging = false;
    bool isMissing = false;
    bool isLive = false;
    bool operator==(const MenuBarDeviceSegment&) const = default;
};

} // namespace devices
