#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/MenuBarDevicePin.h"
#include "devices/MenuBarDeviceSegment.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <limits>
#include <vector>

namespace devices {

// The devices pinned to the menu bar, their order with the application's icon among them, and the segments drawn
// for them beside the icon. One per process, owned by the process services; main thread only.
class MenuBarDevicePinsManager : public QObject {
    Q_OBJECT
public:
    // Larger than any pin count: the application's icon sits after every pin.
    static constexpr std::int64_t kDefaultAmbrelIconIndex = std::numeric_limits<std::int32_t>::max();
    // The strip item of the application's own icon.
    static constexpr const char* kAmbrelIconItem = "ambrel.icon";

    using QObject::QObject;

    // Refreshes each pin that matches a device and recomputes the segments.
    virtual void update(const std::vector<BluetoothDevice>& devices, bool monitoringEnabled) = 0;

    // In strip order.
    virtual const std::vector<MenuBarDevicePin>& pins() const = 0;
    // In the strip order of their pins.
    virtual const std::vector<MenuBarDeviceSegment>& segments() const = 0;
    // The position of the application's own icon among the pins (0 = before all of them).
    virtual std::int64_t ambrelIconIndex() const = 0;
    // Stores the position; a negative one puts the icon first.
    virtual void setAmbrelIconIndex(std::int64_t index) = 0;

    // Whether some pin matches the device (shares an alias identifier with it).
    virtual bool isPinned(const BluetoothDevice& device) const = 0;
    // Adds a pin for the device at the end unless it is already pinned.
    virtual void pin(const BluetoothDevice& device) = 0;
    // Removes the first pin that matches the device, if any.
    virtual void unpin(const BluetoothDevice& device) = 0;
    // Removes the first pin with that identifier, if any.
    virtual void removePin(const QString& pinID) = 0;
    // Moves the dragged strip item (a pin identifier or kAmbrelIconItem) to the target item's place; unknown or
    // equal identifiers change nothing.
    virtual void moveItem(const QString& draggedID, const QString& targetID) = 0;

Q_SIGNALS:
    void pinsChanged(const std::vector<MenuBarDevicePin>& pins);
    void segmentsChanged(const std::vector<MenuBarDeviceSegment>& segments);
    void ambrelIconIndexChanged(std::int64_t index);
};

} // namespace devices
