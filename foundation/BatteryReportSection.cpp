/*
 * Builds the battery part of a text report from the registry and the system's power sources.
 * batteryReportSection() finds the gauge node first, then puts up to three dictionaries in a fixed
 * order: the gauge's properties, its nested BatteryData and the pack's BatteryData. Lookups take
 * the first source with a usable number, so that order decides which value is printed and used for
 * the health figure. Missing data becomes a line of text rather than an error, and without a gauge
 * only the macOS verdict follows.
 */
#include "foundation/BatteryReportSection.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace foundation {

namespace {

using platform::Value;

// Lower bound for a maximum capacity in healthLine() and for the design capacity that makes a pack
// acceptable. The design capacity used in healthLine() only has to be above zero.
constexpr std::int64_t kMinUsableCapacity = 200;

// The nine known capacity keys come first; the two temperatures are listed too.
constexpr std::array<const char*, 11> kListedKeys = {
    "DesignCapacity",          "AppleRawMaxCapacity", "NominalChargeCapacity", "FullChargeCapacity", "MaxCapacity",
    "AppleRawCurrentCapacity", "RemainingCapacity",   "CurrentCapacity",       "CycleCount",         "Temperature",
    "VirtualTemperature",
};
// Counts a prefix of kListedKeys, so a new capacity key must go before the temperatures and raise
// this number; otherwise it could be printed a second time among the other capacity keys.
constexpr std::size_t kKnownCapacityKeyCount = 9;

constexpr std::array<const char*, 4> kMaxCapacityKeys = {"AppleRawMaxCapacity", "NominalChargeCapacity",
                                                         "FullChargeCapacity", "MaxCapacity"};

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

bool isKnownCapacityKey(const QString& key)
{
    return std::any_of(kListedKeys.begin(), kListedKeys.begin() + kKnownCapacityKeyCount,
                       [&](const char* known) { return key == QLatin1String(known); });
}

const Value::Dictionary* nestedDictionary(const Value::Dictionary& dictionary, const QString& key)
{
    const auto it = dictionary.find(key);
    // The result points into the given dictionary and is valid only as long as that dictionary is;
    // a value of another type gives null.
    return it == dictionary.end() ? nullptr : it->second.asDictionary();
}

std::optional<std::int64_t> integerFor(const Value::Dictionary& dictionary, const QString& key)
{
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? std::nullopt : registryInteger(it->second);
}

// The first usable value of key with the label of the source it came from.
std::optional<std::pair<std::int64_t, QString>> firstLabelledValue(const QString& key,
                                                                   const BatteryReportSources& sources)
{
    for (const BatteryReportSource& source : sources) {
        if (!source.dictionary || source.dictionary->empty()) continue;
        // A value that is not a usable number falls through to the next source, but a zero counts
        // as found and ends the search.
        if (const std::optional<std::int64_t> value = integerFor(*source.dictionary, key))
            return std::make_pair(*value, source.label);
    }
    return std::nullopt;
}

QString healthLine(const BatteryReportSources& sources)
{
    const std::int64_t design = firstIntValue(latin1("DesignCapacity"), sources).value_or(0);
    // Tries the keys in order of preference. A maximum that is missing or below the minimum moves
    // on to the next key, not to the next source of the same key.
    for (const char* key : kMaxCapacityKeys) {
        const std::optional<std::int64_t> max = firstIntValue(latin1(key), sources);
        if (!max || *max < kMinUsableCapacity) continue;
        // The design capacity is the same for every key, so no later key could help, and the
        // division below needs it above zero.
        if (design <= 0) break;
        // With 4321 of 5000 the line shows 86.4% raw and 86% shown; with 4200 of 4000 it shows
        // 105.0% raw, but 100% shown.
        const double raw = static_cast<double>(*max) / static_cast<double>(design) * 100.0;
        // std::round rounds halves away from zero; the clamp keeps the cast in range.
        const auto shown = static_cast<long long>(std::clamp(std::round(raw), 0.0, 100.0));
        return QString::asprintf("Health: %.1f%% raw → %lld%% shown (from %s)\n", raw, shown, key);
    }
    return QStringLiteral("Health: UNAVAILABLE (no usable capacity pair)\n");
}

QString otherCapacityKeysLine(const std::array<const Value::Dictionary*, 3>& dictionaries)
{
    QStringList entries;
    for (const Value::Dictionary* dictionary : dictionaries) {
        if (!dictionary) continue;
        for (const auto& [key, value] : *dictionary) {
            if (isKnownCapacityKey(key) || !key.contains(QLatin1String("capacity"), Qt::CaseInsensitive)) continue;
            // Entries that are not numbers are left out. A key present in several dictionaries
            // gets an entry from each.
            if (const std::optional<std::int64_t> number = registryInteger(value))
                entries.append(key + QLatin1Char('=') + QString::number(*number));
        }
    }
    if (entries.isEmpty()) return {};
    // Sorting the finished "key=value" texts puts entries of the same key from different
    // dictionaries side by side.
    std::sort(entries.begin(), entries.end());
    return QStringLiteral("Other capacity keys: ") + entries.join(QStringLiteral(", ")) + QLatin1Char('\n');
}

} // namespace

std::optional<std::int64_t> registryInteger(const Value& value)
{
    switch (value.type()) {
    case Value::Type::integer:
        return value.asInt64();
    case Value::Type::unsignedInteger:
        // C++20 defines the conversion as modulo 2^64.
        return static_cast<std::int64_t>(*value.asUInt64());
    case Value::Type::real: {
        constexpr double limit = 9223372036854775808.0; // 2^63
        const double number = *value.asDouble();
        if (!std::isfinite(number)) return std::nullopt;
        const double truncated = std::trunc(number);
        // The bounds differ because -2^63 fits in an int64 while 2^63 does not. The test comes
        // before the cast, which is undefined for a value out of range; truncation turns 12.9 into
        // 12 and -12.9 into -12.
        if (truncated < -limit || truncated >= limit) return std::nullopt;
        return static_cast<std::int64_t>(truncated);
    }
    default:
        return std::nullopt;
    }
}

std::optional<GaugeNode> findGaugeNode(platform::Registry& registry)
{
    for (const char* className : {"AppleSmartBattery", "IOPMPowerSource"}) {
        const std::vector<platform::RegistryEntryId> services = registry.matchingServices(latin1(className));
        // The second class is tried when the first has no service or when its first service has no
        // readable properties. Further services of the same class are not looked at.
        if (services.empty()) continue;
        // An entry that vanished before its properties were read counts as not found.
        std::optional<Value::Dictionary> properties = registry.properties(services.front());
        if (!properties) continue;
        return GaugeNode{std::move(*properties), registry.className(services.front()).value_or(latin1(className))};
    }
    return std::nullopt;
}

std::optional<Value::Dictionary> findPackBatteryData(platform::Registry& registry)
{
    for (const platform::RegistryEntryId entry : registry.matchingServices(QStringLiteral("AppleSmartBatteryPack"))) {
        const std::optional<Value::Dictionary> properties = registry.properties(entry);
        if (!properties) continue;
        const Value::Dictionary* batteryData = nestedDictionary(*properties, QStringLiteral("BatteryData"));
        if (!batteryData) continue;
        const std::optional<std::int64_t> design = integerFor(*batteryData, QStringLiteral("DesignCapacity"));
        // Returns a copy, as the properties it sits in end with this pass of the loop. A pack
        // without a design capacity of at least 200 is passed over for the next one.
        if (design && *design >= kMinUsableCapacity) return *batteryData;
    }
    return std::nullopt;
}

std::optional<std::int64_t> firstIntValue(const QString& key, const BatteryReportSources& sources)
{
    if (const auto found = firstLabelledValue(key, sources)) return found->first;
    return std::nullopt;
}

QString capacityKeyLine(const QString& key, const BatteryReportSources& sources)
{
    if (const auto found = firstLabelledValue(key, sources))
        return key + QStringLiteral(": ") + QString::number(found->first) + found->second + QLatin1Char('\n');
    return key + QStringLiteral(": MISSING\n");
}

QString macOSHealthVerdict(platform::PowerSources& powerSources)
{
    const std::optional<platform::PowerSourcesSnapshot> snapshot = powerSources.copySnapshot();
    if (!snapshot) return QStringLiteral("macOS verdict: unavailable\n");
    for (const std::optional<Value::Dictionary>& description : snapshot->descriptions) {
        if (!description) continue;
        const auto type = description->find(QStringLiteral("Type"));
        // A missing or non-text type yields an empty optional, which never equals the name, so
        // such an entry is skipped. The first internal battery decides the verdict.
        if (type == description->end() || type->second.asString() != QStringLiteral("InternalBattery")) continue;
        const Value battery(*description);
        const QString health = battery["BatteryHealth"].asString().value_or(QStringLiteral("n/a"));
        const QString condition = battery["BatteryHealthCondition"].asString().value_or(QStringLiteral("none"));
        return QStringLiteral("macOS verdict: ") + health + QStringLiteral(" / ") + condition + QLatin1Char('\n');
    }
    return QStringLiteral("macOS verdict: no internal battery\n");
}

QString batteryReportSection(platform::Registry& registry, platform::PowerSources& powerSources)
{
    const std::optional<GaugeNode> gauge = findGaugeNode(registry);
    if (!gauge) {
        return QStringLiteral("Gauge node: NOT FOUND (no AppleSmartBattery / IOPMPowerSource)\n") +
               macOSHealthVerdict(powerSources);
    }

    const Value::Dictionary* gaugeData = nestedDictionary(gauge->properties, QStringLiteral("BatteryData"));
    const std::optional<Value::Dictionary> packData = findPackBatteryData(registry);
    // Labels show where a value came from: the gauge's own properties have none, so "CycleCount:
    // 312" is from the gauge and "CycleCount: 312 (Pack)" from the pack. Absent dictionaries are
    // still added and skipped during lookup.
    BatteryReportSources sources;
    sources.push_back({QString(), gauge->properties});
    sources.push_back(
        {QStringLiteral(" (BatteryData)"), gaugeData ? std::optional<Value::Dictionary>(*gaugeData) : std::nullopt});
    sources.push_back({QStringLiteral(" (Pack)"), packData});

    QString text = QStringLiteral("Gauge node: ") + gauge->className + QLatin1Char('\n');
    if (packData) {
        text += QStringLiteral("Pack node: AppleSmartBatteryPack (") + QString::number(packData->size()) +
                QStringLiteral(" BatteryData keys)\n");
    } else {
        text += QStringLiteral("Pack node: none\n");
    }

    for (const char* key : kListedKeys)
        text += capacityKeyLine(latin1(key), sources);

    const Value gaugeValue(gauge->properties);
    text += QStringLiteral("Serial: ") + gaugeValue["Serial"].asString().value_or(QStringLiteral("n/a")) +
            QLatin1Char('\n');
    text += healthLine(sources);
    // gaugeData points into gauge->properties, and both live until the function returns, so the
    // pointers passed here stay valid.
    text += otherCapacityKeysLine({&gauge->properties, gaugeData, packData ? &*packData : nullptr});
    text += macOSHealthVerdict(powerSources);
    return text;
}

} // namespace foundation
