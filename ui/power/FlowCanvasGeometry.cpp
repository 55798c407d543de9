/*
 * Works out the shapes of the power-flow drawing as plain numbers, without painting. Endpoints
 * with enough power become ribbons: on the left their thickness follows their share of the total,
 * on the right they sit in equal slots, and a curved path joins the two sides. A time is first
 * folded into a phase from 0 to 1, which places the travelling highlight along the ribbon. Labels
 * get an anchor here, and their final centre is computed later, once the caller has measured the
 * text.
 */
#include "ui/power/FlowCanvasGeometry.h"

#include "power/ChargerCheckSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace power;

namespace powerui {

namespace {

constexpr double kLeftGap = 6;   // between neighbouring left bands
constexpr double kRightGap = 10; // between the right slots
constexpr double kMinLeftBand = 20;
constexpr double kMinRightBand = 24;
constexpr double kMaxRadius = 12;
constexpr double kLabelInset = 8;   // right end of a label in a stack of three or more
constexpr double kLabelEdgeGap = 2; // labels stay this far inside the top and bottom edges
constexpr double kLabelLift = 0.08; // of the label's height
constexpr double kLabelMinWatts = 0.1;
constexpr double kHighlightEnd = 0.8; // the last fifth of a cycle is quiet

std::vector<const FlowEndpoint*> flowsOf(const std::vector<FlowEndpoint>& endpoints)
{
    // Points into the caller's vector, so the result must not outlive it or survive a change to
    // it.
    std::vector<const FlowEndpoint*> flows;
    for (const FlowEndpoint& endpoint : endpoints) {
        // A NaN fails this comparison and is dropped, which keeps it out of the totals below.
        if (endpoint.watts > kFlowRibbonMinWatts) flows.push_back(&endpoint);
    }
    return flows;
}

FlowRibbon ribbonFor(const FlowEndpoint& endpoint, double phase, double width)
{
    // Only the parts common to every layout; edges, radii, midY and the label are left to the
    // caller.
    FlowRibbon ribbon;
    ribbon.tint = endpoint.tint;
    ribbon.reversed = endpoint.reversed;
    ribbon.highlight = flowHighlight(phase, endpoint.reversed, width);
    return ribbon;
}

std::optional<FlowLabel> labelFor(const FlowEndpoint& endpoint, double pointSize, bool rightAligned, double anchorX,
                                  double baseY)
{
    // Written as a negation so that NaN also gets no label.
    if (!(endpoint.watts > kLabelMinWatts)) return std::nullopt;
    return FlowLabel{flowLabel(endpoint), pointSize, rightAligned, anchorX, baseY};
}

} // namespace

double flowWholeCanvasRadius(double height)
{
    // Grows with the height up to the cap: 20 points give 8.5, and from about 28 points on it
    // stays at 12.
    return std::min(0.85 * height / 2, kMaxRadius);
}

FlowCanvasGeometry flowCanvasGeometry(const std::vector<FlowEndpoint>& endpoints, QSizeF size, double phase,
                                      bool isPlaceholder)
{
    const double width = size.width();
    const double height = size.height();
    const double midX = width / 2;

    FlowCanvasGeometry geometry;
    geometry.size = size;
    if (isPlaceholder) {
        geometry.placeholder = true;
        geometry.placeholderRadius = flowWholeCanvasRadius(height);
        return geometry;
    }

    const std::vector<const FlowEndpoint*> flows = flowsOf(endpoints);
    const std::size_t n = flows.size();
    // No flow leaves the ribbons empty, and this return also protects the n - 1 and the divisions
    // by n below.
    if (n == 0) return geometry;

    if (n == 1) {
        const FlowEndpoint& endpoint = *flows.front();
        // A single flow fills the whole canvas, so shares and slots play no part.
        FlowRibbon ribbon = ribbonFor(endpoint, phase, width);
        const double radius = flowWholeCanvasRadius(height);
        ribbon.leftTop = ribbon.rightTop = 0;
        ribbon.leftBottom = ribbon.rightBottom = height;
        ribbon.rightRadius = ribbon.topLeftRadius = ribbon.bottomLeftRadius = radius;
        ribbon.midY = height / 2;
        ribbon.label = labelFor(endpoint, 15, false, midX, height / 2);
        geometry.ribbons.push_back(std::move(ribbon));
        return geometry;
    }

    // Left bands: stacked from the top by share of power, none thinner than 20 points unless all must shrink.
    double total = 0;
    double maxWatts = 1;
    for (const FlowEndpoint* flow : flows) {
        total += flow->watts;
        maxWatts = std::max(maxWatts, flow->watts);
    }
    // What remains for the bands after the gaps: 100 points and two flows leave 94.
    const double usable = height - kLeftGap * static_cast<double>(n - 1);
    std::vector<double> thickness;
    double thicknessSum = 0;
    for (const FlowEndpoint* flow : flows) {
        // The total cannot be 0, as each flow has passed the minimum. Raising a thin band to 20
        // makes the sum exceed the usable height, which the next step corrects.
        thickness.push_back(std::max(flow->watts / total * usable, kMinLeftBand));
        thicknessSum += thickness.back();
    }
    // Example with 60 W and 3 W on 94 usable points: 89.5 and 4.5 become 89.5 and 20, then both
    // shrink by 94 / 109.5 to about 76.8 and 17.2. The stack thus fills the height exactly, but a
    // band may end up below 20.
    if (thicknessSum > usable) {
        for (double& s : thickness)
            s *= usable / thicknessSum;
    }

    // Right bands: centred on n equal slots, 80 % to 98 % of a slot by watts relative to the largest flow.
    const double slot = (height - kRightGap * static_cast<double>(n - 1)) / static_cast<double>(n);
    const double pointSize = n == 2 ? 12.5 : 11;

    double top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FlowEndpoint& endpoint = *flows[i];
        const double s = thickness[i];
        const double leftCentre = top + s / 2;
        const double rightCentre = static_cast<double>(i) * (slot + kRightGap) + slot / 2;
        // With a slot of 45 the largest flow gets 0.98 * 45 = 44.1 points, and one with a
        // twentieth of its watts about 36.4. The floor of 24 can exceed a small slot, so right
        // ends may overlap on a low canvas.
        const double h = std::max((0.8 + 0.18 * endpoint.watts / maxWatts) * slot, kMinRightBand);
        // Bound to the thinner end. Two corners on one side take at most 85 % of its thickness, so
        // their curves never meet.
        const double radius = std::min(kMaxRadius, 0.85 * std::min(h / 2, s / 2));

        FlowRibbon ribbon = ribbonFor(endpoint, phase, width);
        ribbon.leftTop = top;
        ribbon.leftBottom = top + s;
        ribbon.rightTop = rightCentre - h / 2;
        ribbon.rightBottom = rightCentre + h / 2;
        ribbon.rightRadius = radius;
        // Only the stack's outer left corners are rounded.
        ribbon.topLeftRadius = i == 0 ? radius : 0;
        ribbon.bottomLeftRadius = i == n - 1 ? radius : 0;
        // Halfway between the two end centres, where a ribbon lies at the middle of the canvas;
        // with two flows the label sits there.
        ribbon.midY = (leftCentre + rightCentre) / 2;
        // From three flows on, labels move to the right ends, where the equal slots keep them
        // apart, while thin left bands would crowd them.
        ribbon.label = n == 2 ? labelFor(endpoint, pointSize, false, midX, ribbon.midY)
                              : labelFor(endpoint, pointSize, true, width - kLabelInset, rightCentre);
        geometry.ribbons.push_back(std::move(ribbon));
        top += s + kLeftGap;
    }
    return geometry;
}

QPainterPath flowRibbonPath(const FlowRibbon& ribbon, double width)
{
    const double midX = width / 2;
    const double r = ribbon.rightRadius;
    const double a = ribbon.topLeftRadius;
    const double b = ribbon.bottomLeftRadius;

    QPainterPath path;
    // Runs clockwise from below the top left corner. A zero left radius starts right at the
    // corner, and its curve is skipped.
    path.moveTo(0, ribbon.leftTop + a);
    if (a > 0) path.quadTo(0, ribbon.leftTop, a, ribbon.leftTop);
    // Both control points share midX and take the height of their own end, so the edge leaves and
    // arrives level and bends in an S between.
    path.cubicTo(midX, ribbon.leftTop, midX, ribbon.rightTop, width - r, ribbon.rightTop);
    path.quadTo(width, ribbon.rightTop, width, ribbon.rightTop + r);
    path.lineTo(width, ribbon.rightBottom - r);
    path.quadTo(width, ribbon.rightBottom, width - r, ribbon.rightBottom);
    path.cubicTo(midX, ribbon.rightBottom, midX, ribbon.leftBottom, b, ribbon.leftBottom);
    if (b > 0) path.quadTo(0, ribbon.leftBottom, 0, ribbon.leftBottom - b);
    path.lineTo(0, ribbon.leftTop + a);
    path.closeSubpath();
    return path;
}

std::vector<FlowGradientStop> flowBodyStops()
{
    return {{0, 0.16}, {0.5, 0.26}, {1, 0.18}};
}

std::optional<FlowHighlight> flowHighlight(double phase, bool reversed, double width)
{
    // The negated test also returns nothing for NaN.
    if (!(phase < kHighlightEnd)) return std::nullopt;
    constexpr double pi = std::numbers::pi;
    const double q = phase / kHighlightEnd;
    const double band = 0.18 * width;
    // The path is longer than the canvas by a band at each side. At width 200 the band is 36, so
    // the centre runs from -36 to 236 and the glow enters and leaves fully out of sight.
    const double travel = q * (width + 2 * band);

    // Fades in over the first 8 % of the travel and out over the last 8 %.
    double fade = 1;
    if (q < 0.08) {
        fade = q / 0.08;
    } else if (q > 0.92) {
        fade = (1 - q) / 0.08;
    }
    // Brighter as the glow leaves the source and as it reaches the far end.
    double boost = 1;
    if (q < 0.3) {
        boost = std::max(1 + 0.35 * std::sin(pi * q / 0.3), 1.0);
    } else if (q > 0.7) {
        boost = std::max(1 + 0.45 * std::sin(pi * (q - 0.7) / 0.3), 1.0);
    }
    // Mid-way the peak is 0.35; the boosts raise it to about 0.47 at q = 0.15 and 0.51 at q =
    // 0.85, both under the cap.
    const double alpha = std::min(0.35 * fade * boost, 0.55);

    FlowHighlight highlight;
    // Reversing mirrors only the centre; the stops are symmetric and serve both directions.
    highlight.centreX = reversed ? width + band - travel : travel - band;
    highlight.halfWidth = band;
    highlight.alpha = alpha;
    // Zero at both ends, so the gradient adds nothing to the ribbon outside the glow.
    highlight.stops = {{0, 0},       {0.2, 0.08 * alpha},  {0.38, 0.45 * alpha},
                       {0.5, alpha}, {0.62, 0.45 * alpha}, {0.8, 0.08 * alpha},
                       {1, 0}};
    return highlight;
}

QPointF flowLabelCentre(const FlowLabel& label, QSizeF labelSize, QSizeF canvasSize)
{
    const double w = labelSize.width();
    const double h = labelSize.height();
    const double x = label.rightAligned ? label.anchorX - w / 2 : label.anchorX;
    // Keeps the text box 2 points inside the canvas before the lift is applied. If the canvas is
    // too low for both limits, the outer min lets the bottom one win.
    const double y =
        std::min(std::max(label.baseY, h / 2 + kLabelEdgeGap), canvasSize.height() - h / 2 - kLabelEdgeGap);
    return {x, y - kLabelLift * h};
}

QString flowLabel(const FlowEndpoint& endpoint)
{
    if (!std::isfinite(endpoint.watts)) return QStringLiteral("\u2014");
    char text[64];
    // Checked before the estimate, so a reversed estimate shows the minus sign and one decimal,
    // without the tilde. The sign comes from the flag, not from the watts.
    if (endpoint.reversed) {
        std::snprintf(text, sizeof text, "\u2212%.1f W", endpoint.watts);
    } else if (endpoint.isEstimate) {
        std::snprintf(text, sizeof text, "~%lld W", roundedWholeWatts(endpoint.watts));
    } else {
        std::snprintf(text, sizeof text, "%.1f W", endpoint.watts);
    }
    // The minus sign takes several bytes in UTF-8, so the buffer must be decoded as such.
    return QString::fromUtf8(text);
}

double flowPhase(double t, double period)
{
    // The inner fmod keeps the sign of t, so 1 is added and the result folded again: with a period
    // of 6.5, t = 10 gives 0.54 and t = -1 gives 0.85.
    const double phase = std::fmod(std::fmod(t / period, 1.0) + 1.0, 1.0);
    // A period of 0 or an infinite time ends as NaN and falls back to the start of the cycle.
    return std::isfinite(phase) ? phase : 0;
}

} // namespace powerui
