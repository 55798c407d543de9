#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// The simulator's own requests about the Mac's USB devices; only ambrel-sim sends them, so they live here rather than
// in platform/sim/SimProtocol.h. Readers see the devices through the registry.
namespace usbdevices {
// → [<device>, …] in the form of UsbDevice::toJson, with "entries"
inline constexpr const char* kList = "usb.list";
// <device> in the form UsbDevice::fromJson takes → the location as "0x%08x" text; sends the matched notifications
inline constexpr const char* kAttach = "usb.attach";
// {"location": <hex text or number>} → true; sends the terminated notifications
inline constexpr const char* kDetach = "usb.detach";
} // namespace usbdevices

// Answers the requests above; empty for any other op. A request whose arguments do not fit changes nothing.
std::optional<platform::Result<QJsonValue, QString>> handleUsbRequest(Machine& machine, const QString& op,
                                                                      const QJsonObject& arguments);

} // namespace sim
