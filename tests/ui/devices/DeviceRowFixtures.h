/*
 * Builds devices with fixed, known values, so that tests can check ages and order exactly. device
 * fills in a connected, live device last seen at kNow; single and airPods supply its batteries,
 * and stale turns such a device into one without a live reading.
 */
#pragma once

#include "devices/BluetoothDevice.h"

#include <QtCore/QDateTime>

#include <optional>
#include <vector>

// Devices for the dropdown's device rows and section: connected with a live reading unless a case says otherwise.
namespace devicerow {

// A fixed moment in UTC, so results don't depend on the clock or time zone of the machine running
// the tests.
inline const QDateTime kNow(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

inline devices::BluetoothBattery batteryOf(devices::BluetoothBattery::Slot slot, std::optional<int> percent,
                                           bool charging = false, bool approximate = false)
{
    return {slot, percent, charging, approximate};
}

// The id also serves as the name and the only alias, so one string is enough to tell devices
// apart.
inline devices::BluetoothDevice device(const QString& id, devices::DeviceKind kind,
                                       std::vector<devices::BluetoothBattery> batteries)
{
    devices::BluetoothDevice d;
    d.id = id;
    d.aliasIDs = {id};
    d.name = id;
    d.kind = kind;
    d.batteries = std::move(batteries);
    d.isConnected = true;
    d.isReadingLive = true;
    d.lastSeen = kNow;
    return d;
}

inline devices::BluetoothDevice single(const QString& id, std::optional<int> percent, bool charging = false)
{
    return device(id, devices::DeviceKind::mouse,
                  {batteryOf(devices::BluetoothBattery::Slot::single, percent, charging)});
}

// Not connected, or connected without a current reading, last seen `secondsAgo` before kNow.
inline devices::BluetoothDevice stale(devices::BluetoothDevice d, qint64 secondsAgo, bool connected = false)
{
    // The device was passed by value, so the caller's own stays as it was. With 7200 seconds the
    // last seen time becomes 10:00 on the day of kNow.
    d.isConnected = connected;
    d.isReadingLive = false;
    d.lastSeen = kNow.addSecs(-secondsAgo);
    return d;
}

// A missing level still gives a battery in its slot, so there are three batteries, in the order
// left, right, case, whatever is passed.
inline devices::BluetoothDevice airPods(std::optional<int> left, std::optional<int> right, std::optional<int> caseLevel)
{
    using Slot = devices::BluetoothBattery::Slot;
    return device(
        QStringLiteral("AirPods Pro"), devices::DeviceKind::airpodsPro,
        {batteryOf(Slot::left, left), batteryOf(Slot::right, right), batteryOf(Slot::caseCompartment, caseLevel)});
}

} // namespace devicerow
