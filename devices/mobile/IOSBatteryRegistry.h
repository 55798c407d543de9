#pragma once

#include "devices/mobile/IOSDevice.h"
#include "platform/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace devices {

// An iPhone's or iPad's battery registry entry, as property-list text, read into an IOSBattery. Pure functions of
// their input and the moment given; every failure gives none.
//
// Value reading throughout: an integer is any property-list number (a real truncated toward zero, a Boolean 1 or 0;
// a real no 64-bit integer holds counts as absent); a key of another type counts as absent and the next source of a
// chain is tried.
namespace ios {

// Property-list text (sent as UTF-8) to a string-keyed dictionary. None for empty text, text that is no property
// list, or a root that is no dictionary.
std::optional<platform::Value::Dictionary> parsePropertyList(const QString& text);
// The whole path from the fetched text to a battery: the "IORegistry" wrapper unwrapped, the "AmbrelPackNode" pack
// node taken, the battery node found. `now` dates ageDays.
std::optional<IOSBattery> decodeBatteryRegistry(const QString& text, const QDateTime& now);
// The dictionary itself when it looks like a battery node, else the first direct child (ascending key order, the
// pack node skipped) that does.
std::optional<platform::Value::Dictionary> findBatteryNode(const platform::Value::Dictionary& dictionary);
// Holds any of "AppleRawMaxCapacity", "DesignCapacity", "CycleCount", "BatteryData", of any type.
bool looksLikeBatteryNode(const platform::Value::Dictionary& dictionary);
// None when neither a design nor a full-charge capacity above 0 is found.
std::optional<IOSBattery> parseBattery(const platform::Value::Dictionary& top,
                                       const std::optional<platform::Value::Dictionary>& pack, const QDateTime& now);

// The parts parseBattery is built from.

// The integer of `key` in the first dictionary of the list that holds it as a number; a null entry stands for an
// empty dictionary.
std::optional<std::int64_t> firstInteger(const QString& key, std::span<const platform::Value::Dictionary* const> list);
// Health in percent, 1...100: the device's maximum-capacity percentage (BatteryData before top, a value outside
// 1...100 moving on to the next key), else nominal / design capacity, rounded and capped at 100.
std::optional<std::int64_t> healthMetric(const platform::Value::Dictionary& top,
                                         const platform::Value::Dictionary& batteryData);
// The printable ASCII at the start of the data, trimmed; none when that is empty.
std::optional<QString> decodeManufacturerCode(const QByteArray& data);

struct CellMaker {
    QString name;
    // The serial's first three characters in upper case.
    QString prefix;
    bool operator==(const CellMaker&) const = default;
};
// The cell maker a battery serial's first three characters name; none for a short serial or an unknown prefix.
std::optional<CellMaker> manufacturerForSerial(const QString& serial);

// The scalar values of top, top.BatteryData, the pack and pack.BatteryData as "key = value" lines (prefixed
// "BatteryData.", "Pack.", "Pack.BatteryData."), then "dictionaries = …" naming top's dictionary keys. Lines joined
// by "\n"; empty when there are none.
QString batteryRawDump(const platform::Value::Dictionary& top, const std::optional<platform::Value::Dictionary>& pack);
// One line per number and per string of at most 48 characters, in ascending key order.
QStringList dumpLines(const platform::Value::Dictionary& dictionary, const QString& prefix);
// The lifetime record (null: none) with its units converted; a missing or non-number key gives 0.
std::optional<IOSBatteryLifetime> parseLifetime(const platform::Value::Dictionary* record);

} // namespace ios

} // namespace devices
