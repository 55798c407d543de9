#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace report {

// The yearly report: one immutable value summing up a calendar year of the Mac's battery use. It lives in memory
// only, for as long as its window shows it; nothing writes it to a file, a row, a preference or a message. The JSON
// form exists for the keyed coding the report offers (keys are the field names); nothing in the program calls it.
struct WrappedReport {
    // One app's share of the year. Two summaries with equal fields are the same value; there is no identity.
    struct AppSummary {
        QString bundleId;
        QString displayName;
        double totalEnergyJoules = 0; // the app's share of the year's battery energy, J
        int batteryMinutesAttributed = 0;
        int activeDays = 0;
        bool operator==(const AppSummary&) const = default;
    };

    // The battery's condition when the report was made.
    struct BatterySnapshot {
        int healthPercent = 0; // percent of design capacity; the builder caps it at 100
        int cycleCount = 0;
        int designCapacityMAh = 0;
        int currentCapacityMAh = 0;
        bool operator==(const BatterySnapshot&) const = default;
    };

    // The five readings of the battery service that the caller passes to the builder.
    struct BatteryReadings {
        int batteryHealth = 0;      // percent of design capacity
        int cycleCount = 0;         // cycles
        int designCapacity = 0;     // mAh
        int currentMaxCapacity = 0; // mAh
        double voltage = 0;         // V
    };

    std::int64_t schemaVersion = 1;
    int year = 0;
    double totalEnergyJoules = 0; // estimated energy drawn from the battery over the year, J
    int activeDays = 0;
    int chargeCycles = 0;
    int peakHourOfDay = 0;           // local hour 0–23
    int peakMonth = 1;               // 1 (January) … 12
    std::vector<AppSummary> topApps; // at most five, heaviest first
    BatterySnapshot batteryHealth;

    // Field by field in order; doubles by numeric equality (0.0 == -0.0, a NaN equals nothing).
    bool operator==(const WrappedReport&) const = default;

    QJsonObject toJson() const;
    // Every listed key must be present with a value of its type (integers as whole numbers); other keys are ignored.
    static std::optional<WrappedReport> fromJson(const QJsonObject& object);
};

// Hashes every field in order; a double by its bit pattern with -0.0 taken as 0.0, so equal values hash equally.
std::size_t qHash(const WrappedReport::AppSummary& app, std::size_t seed = 0);
std::size_t qHash(const WrappedReport::BatterySnapshot& snapshot, std::size_t seed = 0);
std::size_t qHash(const WrappedReport& report, std::size_t seed = 0);

} // namespace report
