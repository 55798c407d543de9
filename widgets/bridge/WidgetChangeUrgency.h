#pragma once

#include "widgets/model/WidgetSnapshot.h"

#include <optional>

namespace widgetbridge {

// Whether a new snapshot differs from the last one written in a way the user should see soon, which lets its reload
// come 8 s after the previous one instead of 120 s. In order, the first that holds: no previous snapshot; the
// language; the pins as an ordered list; the set of present device keys; the Mac appearing or leaving; a Mac flag
// (plugged in, charging, Low Power Mode, held by Ambrel, discharging by Ambrel, held by the system); the charge limit;
// the Mac's level crossing 20, 10 or 5 either way, or reaching 100; a device (matched by key) starting or stopping
// charging, or its level crossing a mark (both levels known). Pure.
bool isUrgentChange(const std::optional<widgetmodel::WidgetSnapshot>& previous,
                    const widgetmodel::WidgetSnapshot& next);

// Exactly one of the two levels lies above mark.
constexpr bool crossesMark(std::int64_t before, std::int64_t after, std::int64_t mark)
{
    return (before > mark) != (after > mark);
}

} // namespace widgetbridge
