#pragma once

#include "platform/Registry.h"
#include "platform/Value.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

namespace foundation {
class SMCService;
} // namespace foundation

namespace battery {

// The battery's detailed statistics as the battery service publishes them.
struct BatteryStatistics {
    std::int64_t cycleCount = 0;
    std::int64_t designCapacity = 0;     // mAh
    std::int64_t currentMaxCapacity = 0; // mAh, full-charge capacity
    std::int64_t remainingCapacity = 0;  // mAh
    std::int64_t batteryHealth = 100;    // %, currentMaxCapacity ÷ designCapacity
    bool hasHealthData = false;          // turns true with the first computed health, never false again
    double voltage = 0.0;                // V
    double temperature = 0.0;            // °C
    double powerUsage = 0.0;             // W
    QString batterySerialNumber;
    QString manufactureDate; // medium-style date text of the current locale

    bool operator==(const BatteryStatistics&) const = default;
};

// A registry entry's (or the power-source description's) properties as read, with
// the SMC's battery temperature (°C, plausible) when they carry no plausible one.
struct BatteryProperties {
    platform::Value::Dictionary properties;
    std::optional<double> smcTemperature;

    friend bool operator==(const BatteryProperties&, const BatteryProperties&) = default;
};

// Reads the battery's statistics from the I/O registry (the smart battery's gauge
// entry with its pack entry, the root power-management entry, a service-plane search
// as the last resort) and from the power-source description, and applies them to a
// BatteryStatistics. Every numeric registry lookup searches three sources in order:
// the properties themselves, their "BatteryData" dictionary, and the "BatteryData"
// of the attached pack entry. A lookup without a plausible answer leaves its value
// unchanged.
//
// Threads: reading and applying are apart. The const members reach the registry and
// the SMC, which may block, and may run on any thread (the battery service calls them
// on its read queue); the static apply functions only compute; applyDetailed() and
// gaugeLogLine() remember the last line answered, so call them from one thread.
class BatteryHealthReader {
public:
    static constexpr const char* packNodeKey = "AppleSmartBatteryPack";
    // Smallest plausible capacity, in mAh: gauges report small placeholder values
    // (150 for a raw maximum on some Macs) that must not pass as capacities.
    static constexpr std::int64_t mAhFloor = 200;

    using Condition = std::function<bool(const platform::Value::Dictionary&)>;

    struct GaugeNode {
        platform::Value::Dictionary properties; // with the pack entry attached
        QString place;                          // the class name, or "service-plane search"
    };

    // Both references must outlive the reader.
    BatteryHealthReader(platform::Registry& registry, foundation::SMCService& smc);

    // The properties of the first entry of the class that satisfies the condition (any
    // readable entry without one), or nullopt.
    std::optional<platform::Value::Dictionary> registryProperties(const QString& className,
                                                                  const Condition& condition = {}) const;
    // registryProperties() holding only the named keys (Registry::servicesWithPropertiesNamed); the condition sees
    // only those.
    std::optional<platform::Value::Dictionary>
    registryPropertiesNamed(const QString& className, const QStringList& keys, const Condition& condition = {}) const;
    // Every top-level key applyBatteryProperties(), registryTemperature() and hasPlausibleDesignCapacity() read, of
    // an entry and of the pack entry attached to it.
    static const QStringList& appliedKeys();
    // The gauge entry with a plausible "DesignCapacity", searched by class and then
    // over the whole service plane; nullopt when there is none.
    std::optional<GaugeNode> locateGaugeNode() const;
    // The properties with the first plausible pack entry's properties under packNodeKey.
    platform::Value::Dictionary attachPackNode(platform::Value::Dictionary properties) const;
    // The smart battery's entry (else the power source's) with the first plausible pack entry attached, each holding
    // only the named keys; the battery and its pack are asked in one lookup. nullopt without a battery entry.
    std::optional<platform::Value::Dictionary> batteryPropertiesNamed(const QStringList& keys) const;
    // The first entry anywhere in the service plane with a plausible "DesignCapacity".
    std::optional<platform::Value::Dictionary> searchServicePlane() const;

    // The first value of the keys, in key order and then source order, that truncates
    // to at least minimum.
    static std::optional<std::int64_t> firstPlausibleInteger(const platform::Value::Dictionary& properties,
                                                             std::initializer_list<QStringView> keys,
                                                             std::int64_t minimum);
    static bool hasPlausibleDesignCapacity(const platform::Value::Dictionary& properties);

    // °C from "Temperature", then "VirtualTemperature" (hundredths of a degree), in the
    // three sources; only values strictly between 0.5 and 120 °C count.
    static std::optional<double> registryTemperature(const platform::Value::Dictionary& properties);
    // The properties with the SMC's "TB0T", read only when they carry no plausible
    // temperature themselves, so the SMC is not asked for what the registry answers.
    BatteryProperties withSmcTemperature(platform::Value::Dictionary properties) const;
    // The same, with the SMC's answer read beforehand (°C, as decoded; nullopt for none): it is dropped when the
    // properties carry a plausible temperature or it is implausible itself.
    static BatteryProperties withTemperature(platform::Value::Dictionary properties, std::optional<double> smcCelsius);
    // The registry's temperature, else the SMC's.
    static std::optional<double> batteryTemperature(const BatteryProperties& read);

    // Applies a gauge (or other registry entry's) properties. amperage in A (signed)
    // gives powerUsage = |voltage × amperage| when both are known.
    static void applyBatteryProperties(const BatteryProperties& read, BatteryStatistics& statistics, double amperage);
    // Applies the internal battery's power-source description (top-level keys only). The manufacture date is the day
    // in zone; an invalid zone stands for the C library's local time.
    static void applyPowerSourceHealthKeys(const BatteryProperties& description, BatteryStatistics& statistics,
                                           const QTimeZone& zone = QTimeZone());
    // Health from the capacities: rounded half away from zero, clamped to 0…100. Needs
    // both capacities above 0; otherwise nothing changes.
    static void updateHealthPercentage(BatteryStatistics& statistics);

    // The raw inputs of the detailed read: the root power-management entry and the
    // gauge entry (with its pack), each absent when unreadable. The root entry, the
    // smart battery and its pack hold only appliedKeys(), all that applyDetailed() reads.
    struct DetailedRead {
        std::optional<BatteryProperties> root;
        std::optional<BatteryProperties> gauge;
        QString place = QStringLiteral("none"); // where the gauge was found
    };
    DetailedRead readDetailed() const;
    // Applies the root entry, then the gauge entry. Answers the gauge log line when
    // it differs from the last one answered.
    std::optional<QString> applyDetailed(const DetailedRead& read, BatteryStatistics& statistics, double amperage);
    // "🔋 Battery gauge [place]: …", or nullopt when place, capacities and cycle count
    // are those of the last line answered.
    std::optional<QString> gaugeLogLine(const QString& place, const BatteryStatistics& statistics);

    // "Updated N min ago" for N whole minutes, "Updated just now" below one minute
    // (and for a negative interval).
    static QString lastUpdatedText(std::int64_t secondsSinceUpdate);
    // The date in the locale's medium style: its long format without the weekday and
    // with abbreviated month names ("Jan 5, 2026" in English).
    static QString mediumDate(const QDateTime& date, const QLocale& locale = QLocale());

private:
    // locateGaugeNode() once the smart battery has no plausible entry: the power source, then the service plane.
    std::optional<GaugeNode> locateGaugeNodeAfterSmartBattery() const;

    platform::Registry& registry_;
    foundation::SMCService& smc_;
    // What the last gauge line answered showed; compared on every detailed read, so kept as values, not as text.
    struct LoggedGauge {
        QString place;
        std::int64_t designCapacity = 0;
        std::int64_t currentMaxCapacity = 0;
        std::int64_t remainingCapacity = 0;
        std::int64_t cycleCount = 0;
        bool operator==(const LoggedGauge&) const = default;
    };
    std::optional<LoggedGauge> lastLoggedGauge_;
};

} // namespace battery
