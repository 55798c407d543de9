#pragma once

#include "platform/PowerSources.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace foundation {

// The battery section of the diagnostics report: the raw values as the I/O
// registry and the power-source list hold them, read directly and without the
// battery service. A pure function of the platform's state at the call: reads no
// settings, writes and keeps nothing, fails no step (missing values get fixed
// texts). Callable from any thread the platform objects allow; the power-source
// list is main-thread only, so the report calls it from there.

// The smart battery's entry: the first "AppleSmartBattery" service, else the
// first "IOPMPowerSource", with its property dictionary and class name.
struct GaugeNode {
    platform::Value::Dictionary properties;
    QString className;
};

// One place a value is looked up in, labelled for the report line.
struct BatteryReportSource {
    QString label;                                         // "", " (BatteryData)" or " (Pack)"
    std::optional<platform::Value::Dictionary> dictionary; // absent when that node has none
};
using BatteryReportSources = std::vector<BatteryReportSource>;

std::optional<GaugeNode> findGaugeNode(platform::Registry& registry);
// The "BatteryData" dictionary of the first "AppleSmartBatteryPack" service whose
// "DesignCapacity" there is a number of at least 200.
std::optional<platform::Value::Dictionary> findPackBatteryData(platform::Registry& registry);

// A registry number as a signed 64-bit integer: fractions truncate toward zero,
// unsigned values above the signed range wrap as the registry's signed view does.
// A double that is not finite or lies outside the int64 range is not a usable
// number (nullopt), as is any value that is not a number (Booleans included).
std::optional<std::int64_t> registryInteger(const platform::Value& value);

// The value of the first source whose dictionary holds key as a usable number;
// later sources are not looked at. nullopt when none does.
std::optional<std::int64_t> firstIntValue(const QString& key, const BatteryReportSources& sources);
// "<key>: <value><label>\n", or "<key>: MISSING\n".
QString capacityKeyLine(const QString& key, const BatteryReportSources& sources);
// "macOS verdict: <BatteryHealth> / <BatteryHealthCondition>\n" of the internal battery.
QString macOSHealthVerdict(platform::PowerSources& powerSources);

// The whole section; every line ends with "\n".
QString batteryReportSection(platform::Registry& registry, platform::PowerSources& powerSources);

} // namespace foundation
