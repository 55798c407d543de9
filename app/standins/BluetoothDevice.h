#pragma once

#include "battery/DeviceBatteryReading.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

// One external device with a battery, as the device service lists it; only the fields the shell and the
// alert rules read.
struct BluetoothDevice {
    QString id;
    QSet<QString> aliasIDs;
    QString name;
    bool isConnected = false;
    bool isReadingLive = false;
    // The lowest known level of the device's batteries (for earbuds the buds only); none when no battery
    // has a value.
    std::optional<std::int64_t> lowestPercent;

    DeviceBatteryReading reading() const { return {id, aliasIDs, name, isConnected, isReadingLive, lowestPercent}; }

    bool operator==(const BluetoothDevice&) const = default;
};
