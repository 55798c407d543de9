#pragma once

#include "devices/BluetoothDevice.h"
#include "ui/menubar/MenuBarDeviceSegments.h"

#include <QtCore/QObject>

#include <cstdint>
#include <limits>
#include <vector>

// The devices pinned to the menu bar and the segments drawn for them beside the icon. One per process;
// main thread only.
class MenuBarDevicePinsManager : public QObject {
    Q_OBJECT
public:
    // Larger than any pin count: the application's icon sits after every pin.
    static constexpr std::int64_t kDefaultAmbrelIconIndex = std::numeric_limits<std::int32_t>::max();

    using QObject::QObject;

    // Refreshes each pin that matches a device and recomputes the segments.
    virtual void update(const std::vector<BluetoothDevice>& devices, bool monitoringEnabled) = 0;

    // In strip order.
    virtual const std::vector<MenuBarDevicePin>& pins() const = 0;
    // In the strip order of their pins.
    virtual const std::vector<MenuBarDeviceSegment>& segments() const = 0;
    // The position of the application's own icon among the pins (0 = before all of them).
    virtual std::int64_t ambrelIconIndex() const = 0;

Q_SIGNALS:
    void segmentsChanged(const std::vector<MenuBarDeviceSegment>& segments);
    void ambrelIconIndexChanged(std::int64_t index);
};
