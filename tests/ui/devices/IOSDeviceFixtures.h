/*
 * Builds sample IOSDevice values with fixed figures, which the tests of the page rules and of the
 * page widget compare against literally, so changing a number here means changing their expected
 * texts.
 */
#pragma once

#include "devices/mobile/IOSDevice.h"

#include <QtCore/QString>

#include <optional>

namespace ios_fixtures {

// A paired device with a battery that reports every figure the page shows.
inline devices::IOSBattery batteryOf()
{
    devices::IOSBattery b;
    b.designCapacity = 3734;
    // 3512 of 3734 is 94.1%, shown as 94%. The nominal capacity would give 95% and the system's
    // own metric is 96, so a test can tell which figure was used.
    b.fullChargeCapacity = 3512;
    b.nominalChargeCapacity = 3560;
    b.currentCapacity = 2740;
    b.uiChargePercent = 78;
    b.appleHealthMetric = 96;
    b.cycleCount = 212;
    b.temperatureC = 29.4;
    b.voltage = 4.012;
    b.amperageMA = -420;
    b.serial = QStringLiteral("F5D3421ABCQ1");
    return b;
}

// The default battery is made anew at each call; pass std::nullopt for a device whose battery was
// not read. The product type stays that of an iPhone even with iPadOS as the system name.
inline devices::IOSDevice device(const QString& udid, const QString& marketingName,
                                 const QString& osName = QStringLiteral("iOS"),
                                 std::optional<devices::IOSBattery> withBattery = batteryOf())
{
    devices::IOSDevice d;
    d.udid = udid;
    d.name = marketingName + QStringLiteral(" of Anna");
    d.productType = QStringLiteral("iPhone16,1");
    d.marketingName = marketingName;
    d.osName = osName;
    d.osVersion = QStringLiteral("18.5");
    d.storageBytes = 256'000'000'000;
    d.battery = std::move(withBattery);
    return d;
}

} // namespace ios_fixtures
