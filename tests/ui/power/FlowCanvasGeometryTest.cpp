/*
 * Checks the pure functions that turn a list of power flows into drawable shapes, with no widget
 * or painter involved. The layout drops flows that are too small, stacks the rest by share on the
 * left and in equal slots on the right, and gives each ribbon its label and, at the right phase, a
 * moving highlight. Separate functions then outline a ribbon, place and word a label, and turn a
 * time into a phase. The expected numbers are worked out by hand from the canvas size, so a change
 * to a gap, minimum or cap shows up here.
 */
#include "ui/power/FlowCanvasGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace powerui;
using namespace kit;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kQuiet = 0.9; // a phase without highlight

// The id is made from the watts, so two flows of equal size share an id; the layout tests tell
// ribbons apart by position instead. Tint, symbol and title are fillers.
FlowEndpoint flow(double watts, bool isEstimate = false, bool reversed = false)
{
    return {QStringLiteral("e%1").arg(watts),
            watts,
            QColor(10, 20, 30),
            QStringLiteral("bolt.fill"),
            QStringLiteral("x"),
            isEstimate,
            reversed};
}

// One radius serves both right corners, while the left corners have one each: in a stack, only the
// top ribbon is rounded at the top left and only the last one at the bottom left.
struct Band {
    double leftTop, leftBottom, rightTop, rightBottom, rightRadius, topLeftRadius, bottomLeftRadius;
};

void expectBand(const FlowRibbon& r, const Band& b)
{
    EXPECT_NEAR(r.leftTop, b.leftTop, 0.05);
    EXPECT_NEAR(r.leftBottom, b.leftBottom, 0.05);
    EXPECT_NEAR(r.rightTop, b.rightTop, 0.05);
    EXPECT_NEAR(r.rightBottom, b.rightBottom, 0.05);
    EXPECT_NEAR(r.rightRadius, b.rightRadius, 0.01);
    EXPECT_NEAR(r.topLeftRadius, b.topLeftRadius, 0.01);
    EXPECT_NEAR(r.bottomLeftRadius, b.bottomLeftRadius, 0.01);
}

TEST(FlowCanvasGeometry, SingleFlowCoversTheWholeCanvas)
{
    const FlowCanvasGeometry g = flowCanvasGeometry({flow(40)}, QSizeF(200, 100), kQuiet, false);
    ASSERT_EQ(g.ribbons.size(), 1u);
    const FlowRibbon& r = g.ribbons[0];
    expectBand(r, {0, 100, 0, 100, 12, 12, 12});
    EXPECT_EQ(r.midY, 50);
    ASSERT_TRUE(r.label);
    EXPECT_EQ(r.label->text, "40.0 W");
    EXPECT_EQ(r.label->pointSize, 15);
    EXPECT_FALSE(r.label->rightAligned);
    EXPECT_EQ(r.label->anchorX, 100);
    EXPECT_EQ(r.label->baseY, 50);

    EXPECT_EQ(flowRibbonPath(r, 200).boundingRect(), QRectF(0, 0, 200, 100));
    // A corner radius is 0.85 of half the band's height, capped at 12 points. At 100 points high
    // that would be 42.5, so the cap applies; at 20 high it is 0.85 · 10 = 8.5.
    EXPECT_NEAR(flowCanvasGeometry({flow(40)}, QSizeF(200, 20), kQuiet, false).ribbons[0].rightRadius, 8.5, 1e-9);
}

TEST(FlowCanvasGeometry, TwoFlowsStackByShareOnTheLeftAndFillSlotsOnTheRight)
{
    const FlowCanvasGeometry g = flowCanvasGeometry({flow(30), flow(10)}, QSizeF(200, 100), kQuiet, false);
    ASSERT_EQ(g.ribbons.size(), 2u);
    // Left 70.5 and 23.5 thick with a 6-point gap; right 44.1 and 38.7 high on slot centres 22.5 and 77.5.
    expectBand(g.ribbons[0], {0, 70.5, 22.5 - 22.05, 22.5 + 22.05, 12, 12, 0});
    // The radius follows the thinner end of the ribbon: half of 23.5 on the left is less than half
    // of 38.7 on the right. The first ribbon would get 0.85 · 22.05 = 18.7 and is capped at 12.
    expectBand(g.ribbons[1], {76.5, 100, 77.5 - 19.35, 77.5 + 19.35, 0.85 * 11.75, 0, 0.85 * 11.75});
    // The middle of the ribbon lies halfway between the centres of its two ends, here 28.875, and
    // the label sits on it.
    EXPECT_NEAR(g.ribbons[0].midY, (35.25 + 22.5) / 2, 1e-9);
    for (const FlowRibbon& r : g.ribbons) {
        ASSERT_TRUE(r.label);
        EXPECT_EQ(r.label->pointSize, 12.5);
        EXPECT_FALSE(r.label->rightAligned);
        EXPECT_EQ(r.label->anchorX, 100);
        EXPECT_EQ(r.label->baseY, r.midY);
    }
}

TEST(FlowCanvasGeometry, ThinBandsAreWidenedThenTheStackShrinksToFit)
{
    const FlowCanvasGeometry g = flowCanvasGeometry({flow(50), flow(2), flow(2)}, QSizeF(200, 100), kQuiet, false);
    ASSERT_EQ(g.ribbons.size(), 3u);
    // Two 6-point gaps leave 88 points for the bands. The shares are 81.5, 3.3 and 3.3; each small
    // one is raised to 20, which makes 121.5 in all, so every band is scaled by 88 / 121.5 = 0.72.
    // The small bands end at about 14.5, below the minimum they were raised to, and the stack
    // fills exactly 100.
    const double scale = 88 / (50.0 / 54 * 88 + 40);
    const double thick = 50.0 / 54 * 88 * scale;
    const double thin = 20 * scale;
    EXPECT_NEAR(thick, 59.0, 0.05);
    // Three slots share what two 10-point gaps leave of the height, 26.67 points each.
    const double slot = 80.0 / 3;
    const double firstRadius = 0.85 * 0.98 * slot / 2; // below the 12-point cap
    expectBand(g.ribbons[0],
               {0, thick, slot / 2 - 0.98 * slot / 2, slot / 2 + 0.98 * slot / 2, firstRadius, firstRadius, 0});
    // The small flows' right bands keep their 24-point minimum.
    expectBand(g.ribbons[1], {thick + 6, thick + 6 + thin, 50 - 12, 50 + 12, 0.85 * thin / 2, 0, 0});
    expectBand(g.ribbons[2],
               {thick + 12 + thin, 100, 100 - slot / 2 - 12, 100 - slot / 2 + 12, 0.85 * thin / 2, 0, 0.85 * thin / 2});
    // With three flows the labels shrink to 11 points and move to the right end, 8 points in from
    // the edge. They sit on the slot centres, 36.67 apart, however uneven the bands are on the
    // left.
    for (std::size_t i = 0; i < 3; ++i) {
        const FlowLabel& label = *g.ribbons[i].label;
        EXPECT_EQ(label.pointSize, 11);
        EXPECT_TRUE(label.rightAligned);
        EXPECT_EQ(label.anchorX, 192);
        EXPECT_NEAR(label.baseY, static_cast<double>(i) * (slot + 10) + slot / 2, 1e-9);
    }
}

TEST(FlowCanvasGeometry, OnlyEndpointsAboveOneAndAHalfWattsGetRibbons)
{
    FlowEndpoint reversed = flow(1.51, false, true);
    const FlowCanvasGeometry g =
        flowCanvasGeometry({flow(1.5), flow(10), flow(kNaN), reversed}, QSizeF(200, 100), kQuiet, false);
    // The limit is strict and NaN fails the comparison, so two of the four flows remain. They keep
    // their order but not their index: ribbon 1 comes from the fourth endpoint.
    ASSERT_EQ(g.ribbons.size(), 2u);
    EXPECT_FALSE(g.ribbons[0].reversed);
    EXPECT_TRUE(g.ribbons[1].reversed);
    EXPECT_EQ(g.ribbons[1].label->text, QString::fromUtf8("\u22121.5 W"));

    const FlowCanvasGeometry none = flowCanvasGeometry({flow(1.5), flow(0)}, QSizeF(200, 100), 0.1, false);
    // Having nothing to draw does not turn the canvas into a placeholder; the caller asks for that
    // with its own flag.
    EXPECT_FALSE(none.placeholder);
    EXPECT_TRUE(none.ribbons.empty());
}

TEST(FlowCanvasGeometry, PlaceholderIgnoresTheEndpoints)
{
    const FlowCanvasGeometry g = flowCanvasGeometry({flow(40), flow(10)}, QSizeF(200, 100), 0.1, true);
    EXPECT_TRUE(g.placeholder);
    EXPECT_TRUE(g.ribbons.empty());
    EXPECT_EQ(g.placeholderRadius, 12);
}

TEST(FlowCanvasGeometry, RibbonPathRunsItsCubicsThroughTheMiddle)
{
    // This is the lower band of the two-flow layout with its radius rounded to 10. The top-left
    // radius keeps its default, which gives the square corner.
    FlowRibbon r;
    r.leftTop = 76.5;
    r.leftBottom = 100;
    r.rightTop = 58.15;
    r.rightBottom = 96.85;
    r.rightRadius = 10;
    r.bottomLeftRadius = 10;
    const QPainterPath path = flowRibbonPath(r, 200);
    // Square top-left corner: straight into the upper cubic, controls at mid-x on the two band tops.
    ASSERT_GE(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 76.5));
    EXPECT_TRUE(path.elementAt(1).isCurveTo());
    // QPainterPath stores a cubic as three elements: two control points, then the end. The end
    // stops at x 190 to leave room for the 10-point right corner.
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(100, 76.5));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(100, 58.15));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(190, 58.15));
    EXPECT_EQ(path.currentPosition(), QPointF(0, 76.5));
    EXPECT_TRUE(path.contains(QPointF(199, 77.5)));
    // The corner's circle is centred on (10, 90), and this point is 13.4 away from it, outside the
    // radius of 10.
    EXPECT_FALSE(path.contains(QPointF(0.5, 99.5))) << "the bottom-left corner is rounded";
    EXPECT_TRUE(path.contains(QPointF(0.5, 77))) << "the top-left corner is square";
}

TEST(FlowCanvasGeometry, HighlightTravelsFadesAndBoostsInTheFirstEightyPercent)
{
    struct GlowCase {
        const char* name;
        double phase;
        bool reversed;
        double centreX;
        double alpha;
    };
    // W = 200: band 36, travel = q · 272.
    const GlowCase cases[] = {
        {"start fades in", 0.032, false, 0.04 * 272 - 36, 0.35 * 0.5 * (1 + 0.35 * 0.4067366)},
        {"leaving the source", 0.2, false, 0.25 * 272 - 36, 0.35 * 1.175},
        {"reversed runs right to left", 0.2, true, 236 - 0.25 * 272, 0.35 * 1.175},
        {"mid-way", 0.4, false, 100, 0.35},
        {"reaching the far end", 0.76, false, 0.95 * 272 - 36, 0.35 * 0.625 * 1.225},
    };
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FlowHighlight> glow = flowHighlight(c.phase, c.reversed, 200);
        ASSERT_TRUE(glow);
        EXPECT_NEAR(glow->centreX, c.centreX, 1e-9);
        EXPECT_NEAR(glow->halfWidth, 36, 1e-9);
        EXPECT_NEAR(glow->alpha, c.alpha, 1e-6);
    }
    // Phase 0.8 itself already has no highlight; the last fifth of the cycle is a rest in both
    // directions.
    EXPECT_FALSE(flowHighlight(0.8, false, 200));
    EXPECT_FALSE(flowHighlight(0.95, true, 200));

    // Taken mid-way, where alpha is 0.35: the peak equals it, and the shoulders are 0.45 and 0.08
    // of it.
    const std::vector<FlowGradientStop> stops = flowHighlight(0.4, false, 200)->stops;
    const std::vector<FlowGradientStop> expected = {{0, 0},         {0.2, 0.028}, {0.38, 0.1575}, {0.5, 0.35},
                                                    {0.62, 0.1575}, {0.8, 0.028}, {1, 0}};
    ASSERT_EQ(stops.size(), expected.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].location, expected[i].location);
        EXPECT_NEAR(stops[i].opacity, expected[i].opacity, 1e-9);
    }
    EXPECT_EQ(flowBodyStops(), (std::vector<FlowGradientStop>{{0, 0.16}, {0.5, 0.26}, {1, 0.18}}));

    const FlowCanvasGeometry g = flowCanvasGeometry({flow(40)}, QSizeF(200, 100), 0.4, false);
    ASSERT_TRUE(g.ribbons[0].highlight);
}

TEST(FlowCanvasGeometry, LabelsStayInsideTheEdgesAndSitSlightlyHigh)
{
    struct PlaceCase {
        const char* name;
        FlowLabel label;
        QPointF expected;
    };
    // A 40 × 16 label on a 200 × 100 canvas; lifted by 0.08 · 16 = 1.28.
    const PlaceCase cases[] = {
        {"centred", {QStringLiteral("a"), 12.5, false, 100, 50}, {100, 48.72}},
        {"kept off the top", {QStringLiteral("a"), 11, false, 100, 3}, {100, 10 - 1.28}},
        {"kept off the bottom", {QStringLiteral("a"), 11, false, 100, 99}, {100, 90 - 1.28}},
        {"right end 8 points inside", {QStringLiteral("a"), 11, true, 192, 50}, {172, 48.72}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF centre = flowLabelCentre(c.label, QSizeF(40, 16), QSizeF(200, 100));
        EXPECT_NEAR(centre.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(centre.y(), c.expected.y(), 1e-9);
    }
}

TEST(FlowCanvasGeometry, FlowLabelFirstMatch)
{
    struct LabelCase {
        FlowEndpoint endpoint;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The first matching rule decides. A figure that is not finite gives the dash even when
    // reversed, a reversed flow shows the minus sign even when estimated, and an estimate is
    // rounded to whole watts with halves going up, so 2.5 reads 3.
    const LabelCase cases[] = {
        {flow(12.34, false, true), "\u221212.3 W"},
        {flow(12.34, true, true), "\u221212.3 W"},
        {flow(12.34, true), "~12 W"},
        {flow(2.5, true), "~3 W"},
        {flow(12.34), "12.3 W"},
        {flow(40), "40.0 W"},
        {flow(kNaN), "\u2014"},
        {flow(inf, true), "\u2014"},
        {flow(-inf, false, true), "\u2014"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(flowLabel(c.endpoint), QString::fromUtf8(c.expected));
    }
}

TEST(FlowCanvasGeometry, PhaseWrapsIntoTheUnitIntervalAlsoBeforeTheReferenceDate)
{
    struct PhaseCase {
        double t;
        double period;
        double expected;
    };
    // The phase is what remains after taking the floor of t / period, not a truncated remainder:
    // -1 / 4 gives 0.75 instead of -0.25. The last case has a time so large that rounding shows in
    // the later decimals, hence the loose tolerance below.
    for (const PhaseCase& c : {PhaseCase{0, 4, 0}, PhaseCase{1, 4, 0.25}, PhaseCase{9, 4, 0.25}, PhaseCase{-1, 4, 0.75},
                               PhaseCase{-4, 4, 0}, PhaseCase{-8.5, 4, 0.875}, PhaseCase{800000000.5, 3.2, 0.15625}}) {
        SCOPED_TRACE(c.t);
        const double phase = flowPhase(c.t, c.period);
        EXPECT_GE(phase, 0);
        EXPECT_LT(phase, 1);
        EXPECT_NEAR(phase, c.expected, 1e-6);
    }

    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(secondsSinceReferenceDate(reference), 0);
    EXPECT_EQ(secondsSinceReferenceDate(reference.addMSecs(1500)), 1.5);
    EXPECT_EQ(secondsSinceReferenceDate(reference.addSecs(-1)), -1);
}

} // namespace
