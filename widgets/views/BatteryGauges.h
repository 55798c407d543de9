#pragma once

#include "widgets/views/WidgetTheme.h"

#include <cstdint>
#include <optional>

namespace widgetviews {

// The two battery gauges: a capsule bar that may be split into segments, and a ring with a glyph in its middle.
// Both draw from their fields and the rendering mode alone.

// The share of a gauge filled: 0 without a level or below 1 %, else the level capped at 100 %, at least `least`.
double gaugeFilledFraction(std::optional<std::int64_t> percent, double least);
// The track under the fill: primary at 13 % in full colour, 18 % in the other modes.
QColor gaugeTrackColor(const WidgetRenderContext& context, const WidgetEnvironment& env);
// Whether a limit is marked: 1 … 99.
bool gaugeMarksLimit(std::optional<std::int64_t> limitPercent);

struct BatteryBarView {
    std::optional<std::int64_t> percent;
    bool isCharging = false;
    WidgetRenderContext context;
    double height = 8;
    std::optional<std::int64_t> limitPercent;
    // Carried with the gauge; nothing draws it.
    bool glows = false;
    bool isDimmed = false;
    // 0 and 1 both draw one continuous bar.
    int segments = 0;

    // The bolt shows while charging a continuous bar filled past 18 %.
    bool showsBolt() const;
    Node body(const WidgetEnvironment& env) const;
};

struct BatteryRingView {
    std::optional<std::int64_t> percent;
    bool isCharging = false;
    QString symbolName;
    double diameter = 48;
    WidgetRenderContext context;
    bool isDimmed = false;
    std::optional<std::int64_t> limitPercent;
    double lineWidthRatio = 0.105;
    double glyphRatio = 0.36;
    bool showsGlyph = true;

    // max(diameter × lineWidthRatio, 2).
    double lineWidth() const;
    // How far a charging bolt reaches above the ring's frame (0.7 × lineWidth); the layout does not count it.
    double boltRise() const;
    // "74%", or "—" without a level.
    QString accessibilityLabel() const;
    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
