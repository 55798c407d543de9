#pragma once

#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetTheme.h"

#include <optional>
#include <vector>

namespace widgetviews {

// The Mac-battery widget: the level as a large percentage with a bar or a ring, the charging state with a level
// glyph, and up to two details. Its rules are the plain functions below.

enum class MacWidgetState { setup, noBattery, notRunning, battery };

// The first case that holds: no snapshot or no Mac; no battery; app not running or older than an hour; battery.
MacWidgetState macWidgetState(const widgetmodel::WidgetSnapshot* snapshot, const WidgetRenderContext& context);

// The one-line state: "Discharging to 80%", "Held at 80% by Ambrel", "Held by macOS", "Charging", "Charged",
// "Plugged in", "Low Power Mode" or "On battery", first rule that holds.
QString macStateLine(const widgetmodel::WidgetMacBattery& mac, const WidgetTranslator& translator);
// A level the view shows and draws (the charge, Ambrel's limit, the health): held within 0…100, the only levels a
// battery has. Every rule reads the same beyond the bounds; only the digits of a value far outside (the 64-bit limits)
// would run past the widget's edge.
std::int64_t macShownPercent(std::int64_t percent);
std::optional<std::int64_t> macShownPercent(std::optional<std::int64_t> percent);
// "battery.100percent.bolt" while charging, else the level's step.
QString macBatteryGlyphName(const widgetmodel::WidgetMacBattery& mac);

struct MacDetailItem {
    QString label; // translated, shown upper-cased
    QString value;
};
// The time (or the limit while Ambrel holds or discharges) and, outside the compact bar layout, the health.
std::vector<MacDetailItem> macDetailItems(const widgetmodel::WidgetMacBattery& mac,
                                          const widgetmodel::WidgetMacConfig& config, bool compactBar,
                                          const WidgetTranslator& translator);

struct MacBatteryWidgetContentView {
    const widgetmodel::WidgetSnapshot* snapshot = nullptr;
    widgetmodel::WidgetMacConfig config;
    WidgetRenderContext context;

    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
