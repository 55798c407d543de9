#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace battery {

// What the alert rules read of one device of the device service (a BluetoothDevice):
// the battery layer sits below the device layer and knows devices only by this reading.
struct DeviceBatteryReading {
    // Key of the device's remembered percentage.
    QString id;
    // Every identifier the merged device is known under.
    QSet<QString> aliasIDs;
    // For log lines only.
    QString name;
    bool isConnected = false;
    bool isReadingLive = false;
    // The device's lowest known battery percentage; none when no battery has a value.
    std::optional<std::int64_t> lowestPercent;
};

} // namespace battery
