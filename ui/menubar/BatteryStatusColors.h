#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace menubar {

// The battery glyph's colours by style, state and level, as one table. Each part (outline, track, fill,
// text) takes the colour of the first row of its mode whose condition holds and that gives that part a
// colour; every mode ends in an `always` row, so each part finds one. BatteryIconPalette resolves the
// tones in the view's colour scheme and ink.

// A colour before it resolves.
enum class StatusTone : std::uint8_t {
    ink,        // black for dark ink, white for light ink
    inverseInk, // the other one
    white,
    // System colours.
    red,
    orange,
    yellow,
    purple,
    green,      // the brand green of the charging state, "04BB66"
    mutedGreen, // "597F64"
};

struct StatusColor {
    StatusTone tone = StatusTone::ink;
    double opacity = 1;
    // Where dark ink takes another opacity (the minimal style's track); negative when it does not.
    double darkInkOpacity = -1;
};

// The logo style takes the battery style's rows.
enum class StatusColorMode : std::uint8_t { battery, batteryWithStatusColors, minimal, minimalWithStatusColors };

enum class StatusCondition : std::uint8_t {
    discharging,
    lowPowerMode,
    charging,
    atOrBelowCritical, // the settings' critical threshold
    atOrBelowWarning,  // the settings' warning threshold
    atOrBelow,         // the row's own bound
    always,
};

struct StatusColorRow {
    StatusColorMode mode;
    StatusCondition when;
    int upTo; // the bound of `atOrBelow`
    std::optional<StatusColor> outline;
    std::optional<StatusColor> track;
    std::optional<StatusColor> fill;
    std::optional<StatusColor> text;
};

namespace detail {

using enum StatusColorMode;
using enum StatusCondition;
inline constexpr std::nullopt_t pass = std::nullopt;

constexpr StatusColor ink(double opacity, double darkInkOpacity = -1)
{
    return {StatusTone::ink, opacity, darkInkOpacity};
}
constexpr StatusColor inverseInk()
{
    return {StatusTone::inverseInk, 1, -1};
}
constexpr StatusColor white()
{
    return {StatusTone::white, 1, -1};
}
constexpr StatusColor red(double opacity = 1)
{
    return {StatusTone::red, opacity, -1};
}
constexpr StatusColor orange(double opacity = 1)
{
    return {StatusTone::orange, opacity, -1};
}
constexpr StatusColor yellow(double opacity = 1)
{
    return {StatusTone::yellow, opacity, -1};
}
constexpr StatusColor purple(double opacity = 1)
{
    return {StatusTone::purple, opacity, -1};
}
constexpr StatusColor green(double opacity = 1)
{
    return {StatusTone::green, opacity, -1};
}
constexpr StatusColor mutedGreen()
{
    return {StatusTone::mutedGreen, 1, -1};
}

// clang-format off
inline constexpr StatusColorRow kRows[] = {
    // mode                   when               upTo  outline        track           fill          text
    {battery,                 atOrBelowCritical,  0,   red(0.5),      red(0.2),       red(),        pass},
    {battery,                 atOrBelow,         20,   pass,          ink(0.2),       ink(0.9),     pass},
    // The text reads against the track below 30 %, against the fill from there.
    {battery,                 atOrBelow,         29,   pass,          pass,           pass,         ink(1)},
    {battery,                 always,             0,   ink(0.55),     ink(0.4),       ink(1),       inverseInk()},

    {batteryWithStatusColors, discharging,        0,   purple(0.65),  purple(0.3),    purple(),     pass},
    {batteryWithStatusColors, charging,           0,   green(0.65),   green(0.3),     green(),      pass},
    // Low Power Mode shows in the outline only.
    {batteryWithStatusColors, lowPowerMode,       0,   yellow(0.5),   pass,           pass,         pass},
    // Outline and track warn only at 5 % and below, whatever the critical threshold.
    {batteryWithStatusColors, atOrBelow,          5,   red(0.5),      red(0.2),       pass,         pass},
    {batteryWithStatusColors, atOrBelowCritical,  0,   pass,          pass,           red(),        pass},
    {batteryWithStatusColors, atOrBelowWarning,   0,   pass,          pass,           orange(0.65), pass},
    {batteryWithStatusColors, atOrBelow,         20,   pass,          ink(0.2),       pass,         pass},
    {batteryWithStatusColors, always,             0,   ink(0.55),     ink(0.4),       mutedGreen(), white()},

    {minimal,                 atOrBelowCritical,  0,   pass,          ink(0.3, 0.15), red(),        white()},
    {minimal,                 always,             0,   ink(0.6),      ink(0.6, 0.15), ink(1),       inverseInk()},

    {minimalWithStatusColors, discharging,        0,   purple(0.65),  purple(0.3),    purple(),     pass},
    {minimalWithStatusColors, lowPowerMode,       0,   orange(0.5),   orange(0.3),    orange(),     ink(1)},
    {minimalWithStatusColors, charging,           0,   green(0.65),   green(0.3),     green(),      ink(1)},
    {minimalWithStatusColors, atOrBelowCritical,  0,   pass,          ink(0.3, 0.15), red(),        white()},
    {minimalWithStatusColors, atOrBelow,         20,   pass,          pass,           orange(),     pass},
    {minimalWithStatusColors, always,             0,   ink(0.6),      ink(0.6, 0.15), ink(1),       inverseInk()},
};
// clang-format on

} // namespace detail

inline constexpr const auto& kBatteryStatusColors = detail::kRows;

} // namespace menubar
