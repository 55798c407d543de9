#pragma once

#include "ui/kit/Animation.h"
#include "ui/power/FlowEndpoint.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <optional>
#include <vector>

namespace powerui {

// The flow canvas's drawing as numbers: a pure function of the endpoints, the canvas size (points) and the
// animation phase, so tests compare what the painter then draws. y grows downwards from the canvas's top; the
// left bands sit at x = 0 and the right bands at x = width.

// Endpoints above this many watts get a ribbon; the rest take no place on the canvas.
inline constexpr double kFlowRibbonMinWatts = 1.5;

// One stop of a linear gradient in an endpoint's tint: its location (0…1) and the tint's opacity there.
struct FlowGradientStop {
    double location = 0;
    double opacity = 0;

    bool operator==(const FlowGradientStop&) const = default;
};

// The soft glow that travels along a ribbon during the first 80 % of every cycle. Its gradient runs
// horizontally from centreX − halfWidth to centreX + halfWidth at the ribbon's mid-y.
struct FlowHighlight {
    double centreX = 0;
    double halfWidth = 0; // 0.18 · width
    double alpha = 0;     // the peak opacity, at most 0.55
    std::vector<FlowGradientStop> stops;
};

// A ribbon's watt label before it is measured: flowCentre places it once its size is known.
struct FlowLabel {
    QString text;
    double pointSize = 15; // system font, semibold, rounded design
    bool rightAligned = false;
    // The label's centre x, or, when rightAligned, its right end (8 points inside the canvas's right edge).
    double anchorX = 0;
    double baseY = 0;
};

// One endpoint's ribbon from its band on the left edge to its band on the right edge.
struct FlowRibbon {
    double leftTop = 0;
    double leftBottom = 0;
    double rightTop = 0;
    double rightBottom = 0;
    double rightRadius = 0;      // both right corners
    double topLeftRadius = 0;    // the right radius on the stack's first band, else 0
    double bottomLeftRadius = 0; // the right radius on the stack's last band, else 0
    double midY = 0;             // where the body and highlight gradients run
    QColor tint;
    bool reversed = false; // the highlight runs right to left
    std::optional<FlowHighlight> highlight;
    std::optional<FlowLabel> label;
};

struct FlowCanvasGeometry {
    QSizeF size;
    // No reading yet: the grey band with the dash, and nothing else.
    bool placeholder = false;
    double placeholderRadius = 0;
    // In flow order; each one is painted completely before the next.
    std::vector<FlowRibbon> ribbons;
};

// The drawing for one instant. `phase` is flowPhase of the instant (0 ≤ phase < 1). Paused canvases keep the
// phase of their last instant, so nothing here depends on whether the animation runs.
FlowCanvasGeometry flowCanvasGeometry(const std::vector<FlowEndpoint>& endpoints, QSizeF size, double phase,
                                      bool isPlaceholder);

// The closed outline of a ribbon on a canvas `width` points wide: quadratic corners and two cubic S-curves.
QPainterPath flowRibbonPath(const FlowRibbon& ribbon, double width);

// The body fill's stops: the tint at 0.16, 0.26 and 0.18 across the canvas.
std::vector<FlowGradientStop> flowBodyStops();
// The travelling highlight at `phase` on a canvas `width` wide; none from phase 0.8 on.
std::optional<FlowHighlight> flowHighlight(double phase, bool reversed, double width);

// The radius of the single-flow and placeholder shape: min(0.85 · height / 2, 12).
double flowWholeCanvasRadius(double height);

// The centre at which a label of measured `labelSize` is drawn: at least 2 points inside the top and bottom
// edges, and lifted by 0.08 of its height.
QPointF flowLabelCentre(const FlowLabel& label, QSizeF labelSize, QSizeF canvasSize);

// A ribbon's watt label: "−12.3 W" reversed, "~12 W" estimated, else "12.3 W"; "—" for watts that are not
// finite. Shown as built, in every language.
QString flowLabel(const FlowEndpoint& endpoint);

// The animation phase at `t` seconds for a cycle of `period` seconds: in 0 ≤ phase < 1, also for t < 0.
double flowPhase(double t, double period);

} // namespace powerui
