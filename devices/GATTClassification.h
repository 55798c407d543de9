#pragma once

#include "devices/DeviceKind.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace devices {

// The kind of a GATT peripheral from the words of its name, manufacturer and model, and failing them from the HID
// usage of a system HID interface ("IOHIDInterface" registry entries) with the same product name. Pure: the
// registry's entries come in through a query the caller supplies.
namespace gatt {

// The property dictionaries of every "IOHIDInterface" service, in registry order; none when the matching or the
// query failed. Asked only when the words decide nothing and the name is not blank.
using HIDInterfaceQuery = std::function<std::optional<std::vector<platform::Value::Dictionary>>()>;

// Over the interfaces whose "Product" is a string equal to the name trimmed of spaces and tabs (case counts) and
// whose "PrimaryUsagePage" is the integer 1: the first with "PrimaryUsage" 2 gives mouse at once; otherwise the
// first with 4 or 5 (game controller) or 6 (keyboard) gives its kind. None when the trimmed name is empty (the
// query is then not asked), the query fails, or nothing matches.
std::optional<DeviceKind> kindFromHIDUsage(const QString& name, const HIDInterfaceQuery& hidInterfaces);

// The rules in order over name + " " + manufacturer + " " + model, lower-cased: phone, tablet, watch, keyboard
// words, mouse words, headphone words, controller words, a Logitech model token (m… mouse, k… keyboard: 3 to 5
// characters, numbers after the first), the HID usage of the name alone, else other. Only iPhone, iPad, appleWatch,
// keyboard, mouse, headphones, gameController and other come out of it.
DeviceKind classifyKind(const QString& name, const QString& manufacturer, const QString& model,
                        const HIDInterfaceQuery& hidInterfaces);

} // namespace gatt

} // namespace devices
