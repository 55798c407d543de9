#pragma once

#include <QtCore/QString>

namespace devices {

// How eagerly the device sources look for devices: `active` while the dropdown is open, else `normal`, `minimal` or
// `paused` by battery level and by whether anything needs a reading.
enum class DeviceScanMode { active, normal, minimal, paused };

// The mode's name as the log shows it: "active", "normal", "minimal", "paused".
inline QString deviceScanModeName(DeviceScanMode mode)
{
    switch (mode) {
    case DeviceScanMode::active:
        return QStringLiteral("active");
    case DeviceScanMode::normal:
        return QStringLiteral("normal");
    case DeviceScanMode::minimal:
        return QStringLiteral("minimal");
    case DeviceScanMode::paused:
        return QStringLiteral("paused");
    }
    return QStringLiteral("paused");
}

} // namespace devices
