/*
 * Turns the charge-control values into text for storage and logs, and stored text back into
 * values. The two raw-value enums share one pair of table lookups, so writing and reading cannot
 * disagree on a name, while the status and decision structs build their log text by switch.
 */
#include "charging/ChargingTypes.h"

#include <array>
#include <utility>

namespace charging {

namespace {

// A mode without a row here would get an empty raw value and could not be read back.
constexpr std::array<std::pair<ChargingCapabilityMode, const char*>, 6> kModes{{
    {ChargingCapabilityMode::unknown, "unknown"},
    {ChargingCapabilityMode::inhibitKeys, "inhibitKeys"},
    {ChargingCapabilityMode::firmwareLimit, "firmwareLimit"},
    {ChargingCapabilityMode::firmwareManaged, "firmwareManaged"},
    {ChargingCapabilityMode::unsupported, "unsupported"},
    {ChargingCapabilityMode::nativeLimit, "nativeLimit"},
}};

constexpr std::array<std::pair<DischargeSafetyReason, const char*>, 2> kReasons{{
    {DischargeSafetyReason::rebootLoop, "rebootLoop"},
    {DischargeSafetyReason::oscillation, "oscillation"},
}};

template <typename Table, typename Enum> QString nameIn(const Table& table, Enum value)
{
    for (const auto& [entry, name] : table)
        if (entry == value) return QString::fromLatin1(name);
    return {};
}

// Enum comes first because it appears only in the return type: the caller has to name it, and
// Table is deduced.
template <typename Enum, typename Table> std::optional<Enum> fromNameIn(const Table& table, const QString& raw)
{
    // The match is exact, including case: "inhibitKeys" is found, "InhibitKeys" gives nullopt.
    for (const auto& [entry, name] : table)
        if (raw == QLatin1String(name)) return entry;
    return std::nullopt;
}

} // namespace

QString rawValue(ChargingCapabilityMode mode)
{
    return nameIn(kModes, mode);
}

std::optional<ChargingCapabilityMode> chargingCapabilityModeFromRaw(const QString& raw)
{
    return fromNameIn<ChargingCapabilityMode>(kModes, raw);
}

ChargingCapabilityMode effectiveCapabilityMode(const ChargingDebugEmulation& emulation, ChargingCapabilityMode detected)
{
    // The order of these tests settles conflicts: with intelUI and nativeLimitUI both on, the
    // result is firmwareLimit.
    if (emulation.intelUI) return ChargingCapabilityMode::firmwareLimit;
    if (emulation.unsupportedUI) return ChargingCapabilityMode::unsupported;
    if (emulation.firmwareManagedUI) return ChargingCapabilityMode::firmwareManaged;
    if (emulation.nativeLimitUI) return ChargingCapabilityMode::nativeLimit;
    return detected;
}

QString rawValue(DischargeSafetyReason reason)
{
    return nameIn(kReasons, reason);
}

std::optional<DischargeSafetyReason> dischargeSafetyReasonFromRaw(const QString& raw)
{
    return fromNameIn<DischargeSafetyReason>(kReasons, raw);
}

QString ChargingHelperStatus::logName() const
{
    switch (kind) {
    case Kind::error:
        return QStringLiteral("error(\"%1\")").arg(message);
    case Kind::notRegistered:
        return QStringLiteral("notRegistered");
    case Kind::requiresApproval:
        return QStringLiteral("requiresApproval");
    case Kind::running:
        return QStringLiteral("running");
    }
    // Reached only if kind holds a value outside the enum, since each case above returns.
    return {};
}

QString NativeDecision::logText() const
{
    switch (kind) {
    case Kind::limit:
        // Only this case prints percent, just as equality compares it only for limit.
        return QStringLiteral("limit(%1)").arg(percent);
    case Kind::disabled:
        return QStringLiteral("disabled");
    case Kind::temporarilyDisabled:
        return QStringLiteral("temporarilyDisabled");
    }
    return {};
}

} // namespace charging
