#pragma once

#include <QtCore/QString>

namespace power {

// One USB device that draws power from the Mac, with its estimated draw.
struct USBPeripheral {
    QString id;   // "usb-%08X" of the location ID
    QString name; // the device's own name, trimmed, or a fallback name
    QString icon; // a system symbol name
    double estimatedWatts = 0;

    bool operator==(const USBPeripheral&) const = default;
};

} // namespace power
