#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace battery {

// The time-remaining texts of the battery model: "∞", "2h 5m", "1h 0m", "45m".
// Pure functions; percentages are 0…100 and durations whole minutes.
class TimeRemainingText {
public:
    static constexpr const char* infinity = "∞";

    // What the text of one read is made from.
    struct Input {
        // On AC power (the service's isCharging).
        bool isPluggedIn = false;
        std::int64_t percent = 0;
        // The description's "Time to Full Charge" / "Time to Empty"; 0 or less means
        // the system has no estimate yet.
        std::optional<std::int64_t> timeToFullChargeMinutes;
        std::optional<std::int64_t> timeToEmptyMinutes;
        // The estimate from the discharge samples (0 is a valid estimate).
        std::optional<std::int64_t> sampleEstimateMinutes;
    };

    // "∞" when plugged in above 99 %; else the system's estimate when it has one,
    // else the fallback estimate from the level, formatted.
    static QString forInput(const Input& input);

    // Hours and minutes from 60 minutes on ("2h 5m", "1h 0m"); below that at least 1 ("45m", "1m").
    static QString format(std::int64_t minutes);

    // Plugged in, without a system estimate: a full charge counts as two hours,
    // (100 − percent) ÷ 100 × 120 truncated, at least 1.
    static std::int64_t chargingEstimateMinutes(std::int64_t percent);
    // On battery, without samples or a system estimate: percent ÷ 40 × 2 whole hours,
    // plus (percent ÷ 100 × 60 truncated) mod 60 minutes, at least 1.
    static std::int64_t dischargingEstimateMinutes(std::int64_t percent);

    // How long the battery lasts while draining on AC: remaining mAh ÷ |current| × 60,
    // truncated. nullopt unless the current is below -50 mA and capacity remains.
    static std::optional<QString> drainOnAC(std::int64_t remainingCapacityMilliampHours, double currentMilliamps);
};

} // namespace battery
