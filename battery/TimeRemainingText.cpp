/*
 * Turns battery readings into a short duration text. forInput picks one source of minutes by power
 * state, falling back to an estimate from the level, and hands the result to format. drainOnAC
 * works out its own minutes from capacity and current but shares format. No state is kept between
 * calls.
 */
#include "battery/TimeRemainingText.h"

#include "battery/CheckedConversion.h"

#include <algorithm>
#include <cmath>

namespace battery {

namespace {

// Percentages are kept within 0…100 before the arithmetic, so the products stay
// small and exact and the truncations below cannot fail.
double boundedPercent(std::int64_t percent)
{
    return static_cast<double>(std::clamp<std::int64_t>(percent, 0, 100));
}

} // namespace

QString TimeRemainingText::forInput(const Input& input)
{
    std::int64_t minutes = 0;
    if (input.isPluggedIn) {
        if (input.percent > 99) return QString::fromUtf8(infinity);
        if (input.timeToFullChargeMinutes && *input.timeToFullChargeMinutes > 0)
            minutes = *input.timeToFullChargeMinutes;
        else
            minutes = chargingEstimateMinutes(input.percent);
    } else if (input.sampleEstimateMinutes) {
        // Unlike the system's figures, a sample estimate is taken even at 0, which format then
        // shows as "1m".
        minutes = *input.sampleEstimateMinutes;
    } else if (input.timeToEmptyMinutes && *input.timeToEmptyMinutes > 0) {
        minutes = *input.timeToEmptyMinutes;
    } else {
        minutes = dischargingEstimateMinutes(input.percent);
    }
    return format(minutes);
}

QString TimeRemainingText::format(std::int64_t minutes)
{
    if (minutes >= 60)
        return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) +
               QStringLiteral("m");
    return QString::number(std::max<std::int64_t>(minutes, 1)) + QStringLiteral("m");
}

std::int64_t TimeRemainingText::chargingEstimateMinutes(std::int64_t percent)
{
    // Numerator first, so 80 % gives exactly 24 rather than 23.999….
    const double minutes = (100.0 - boundedPercent(percent)) * 120.0 / 100.0;
    return std::max<std::int64_t>(checkedTruncate(minutes).value_or(0), 1);
}

std::int64_t TimeRemainingText::dischargingEstimateMinutes(std::int64_t percent)
{
    const double level = boundedPercent(percent);
    const std::int64_t hours = std::max<std::int64_t>(checkedTruncate(level * 2.0 / 40.0).value_or(0), 0);
    // At 100 % the 60 minutes wrap to 0 and are raised to 1, giving 5 × 60 + 1 = 301, "5h 1m"; 80
    // % gives 4 × 60 + 48 = 288.
    const std::int64_t minutePart = std::max<std::int64_t>(checkedTruncate(level * 60.0 / 100.0).value_or(0) % 60, 1);
    return hours * 60 + minutePart;
}

std::optional<QString> TimeRemainingText::drainOnAC(std::int64_t remainingCapacityMilliampHours,
                                                    double currentMilliamps)
{
    // The negated comparison also turns away a NaN current, and the bound keeps the divisor below
    // from being zero.
    if (!(currentMilliamps < -50.0) || remainingCapacityMilliampHours <= 0) return std::nullopt;
    const double minutes = static_cast<double>(remainingCapacityMilliampHours) * 60.0 / std::abs(currentMilliamps);
    const std::optional<std::int64_t> whole = checkedTruncate(minutes);
    if (!whole) return std::nullopt;
    // For example, 4000 mAh at -500 mA gives 480 minutes, "8h 0m".
    return format(*whole);
}

} // namespace battery
