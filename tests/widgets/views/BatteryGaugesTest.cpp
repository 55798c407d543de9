/*
 * Lays out battery bars and rings at a fixed size, dumps the result as JSON and reads positions,
 * colours and drawing roles from it. The helpers bar() and ring() build a view, the tests adjust
 * its fields, and dumpBar() or dumpRing() renders it. Bars are laid out 100 points wide, so a
 * percentage and its x position are the same number. Order within a dump matters, because several
 * tests pick the first or last match.
 */
#include "widgets/views/BatteryGauges.h"
#include "tests/widgets/views/DumpQuery.h"

#include <gtest/gtest.h>

using namespace widgetviews;

namespace {

WidgetEnvironment environment(WidgetRenderContext::Mode mode = WidgetRenderContext::Mode::fullColor)
{
    WidgetEnvironment env;
    env.context.mode = mode;
    return env;
}

BatteryBarView bar(std::optional<std::int64_t> percent, int segments = 0)
{
    BatteryBarView view;
    view.percent = percent;
    view.height = 8;
    view.segments = segments;
    return view;
}

QJsonObject dumpBar(BatteryBarView view, const WidgetEnvironment& env = environment())
{
    // The view and the environment must agree on the render mode, so the context is copied in
    // first. The view is a by-value copy, which leaves the caller's untouched.
    view.context = env.context;
    return dump(layout(view.body(env).frame(100, 8), {100, 8}));
}

BatteryRingView ring(std::optional<std::int64_t> percent, double diameter = 48)
{
    BatteryRingView view;
    view.percent = percent;
    view.diameter = diameter;
    view.symbolName = QStringLiteral("airpods.pro");
    return view;
}

QJsonObject dumpRing(BatteryRingView view, const WidgetEnvironment& env = environment())
{
    view.context = env.context;
    // The layout is exactly as large as the ring, so the centre lies at half the diameter and
    // expected points can be worked out from it.
    return dump(layout(view.body(env), {view.diameter, view.diameter}));
}

QStringList rolesOfCanvases(const QJsonObject& tree)
{
    QStringList out;
    // Gives one string per canvas with its roles in drawing order, such as "track,gap,gap,gap", so
    // a test can check both which marks share a canvas and which is painted later.
    for (const QJsonObject& canvas : nodesOfType(tree, "canvas")) {
        QStringList roles;
        for (const auto op : canvas.value("ops").toArray())
            roles << op.toObject().value("role").toString();
        out << roles.join(u',');
    }
    return out;
}

TEST(GaugeFraction, ZeroBelowOnePercentCappedAtFullAndRaisedToTheLeast)
{
    // An absent, zero or negative level gives exactly 0 and is not raised to the least fraction.
    // From 1 % on the least applies: 0.01 becomes 0.03, and 0.02 becomes 0.025. A level of 150 %
    // is capped at 1.
    EXPECT_EQ(gaugeFilledFraction(std::nullopt, 0.03), 0);
    EXPECT_EQ(gaugeFilledFraction(0, 0.03), 0);
    EXPECT_EQ(gaugeFilledFraction(-4, 0.03), 0);
    EXPECT_DOUBLE_EQ(gaugeFilledFraction(1, 0.03), 0.03);
    EXPECT_DOUBLE_EQ(gaugeFilledFraction(2, 0.025), 0.025);
    EXPECT_DOUBLE_EQ(gaugeFilledFraction(150, 0.03), 1.0);
}

TEST(BatteryBar, FourSegmentsCutGapsAt25_50_75ThroughTrackAndFillButNotTheTick)
{
    BatteryBarView view = bar(60, 4);
    view.limitPercent = 80;
    const QJsonObject tree = dumpBar(view);
    // Track and fill are separate canvases, so each needs its own three gaps. The tick comes after
    // the gaps in its canvas; drawn earlier, it could be erased by a gap at the same place.
    EXPECT_EQ(rolesOfCanvases(tree), (QStringList{"track,gap,gap,gap", "fill,gap,gap,gap,tick"}));
    const auto gaps = opsWithRole(tree, "gap");
    ASSERT_EQ(gaps.size(), 6u);
    const double centres[] = {25, 50, 75};
    for (int i = 0; i < 3; ++i) {
        const QRectF r = rectOf(gaps[i]);
        EXPECT_NEAR(r.center().x(), centres[i], 0.01);
        EXPECT_NEAR(r.width(), 1.5, 0.01);
        // destinationOut erases what the canvas already holds, so a gap works only when it follows
        // the shape it cuts.
        EXPECT_EQ(gaps[i].value("blend").toString(), QStringLiteral("destinationOut"));
    }
    const QRectF tick = rectOf(opsWithRole(tree, "tick").front());
    // The limit of 80 % lies at x = 80 and the tick starts one point before it. From -3 with a
    // height of 14 it ends at 11, so it stands out 3 points above and below the 8 point bar.
    EXPECT_NEAR(tick.left(), 79, 0.01);
    EXPECT_NEAR(tick.top(), -3, 0.01);
    EXPECT_NEAR(tick.height(), 14, 0.01);
}

TEST(BatteryBar, LowLevelFillIsNeverNarrowerThanTheBarIsHigh)
{
    // One percent would be 1 point wide and is raised to the bar's height of 8. Zero draws no fill
    // at all, and 130 % stops at the full 100 points.
    EXPECT_NEAR(rectOf(opsWithRole(dumpBar(bar(1)), "fill").front()).width(), 8, 0.01);
    EXPECT_NEAR(rectOf(opsWithRole(dumpBar(bar(50)), "fill").front()).width(), 50, 0.01);
    EXPECT_TRUE(opsWithRole(dumpBar(bar(0)), "fill").empty());
    EXPECT_NEAR(rectOf(opsWithRole(dumpBar(bar(130)), "fill").front()).width(), 100, 0.01);
}

TEST(BatteryBar, BoltOnlyForAChargingContinuousBarPast18Percent)
{
    const struct {
        const char* name;
        std::optional<std::int64_t> percent;
        int segments;
        bool bolt;
    } cases[] = {{"18 %", 18, 0, false},
                 {"19 %", 19, 0, true},
                 {"one segment", 50, 1, true},
                 {"segmented", 50, 2, false},
                 {"no level", std::nullopt, 0, false}};
    // Charging is on in every case, so a bolt that stays away is due to the level or the segments.
    // One segment counts as continuous, just like zero.
    for (const auto& c : cases) {
        BatteryBarView view = bar(c.percent, c.segments);
        view.isCharging = true;
        EXPECT_EQ(symbolsOf(dumpBar(view)).contains("bolt.fill"), c.bolt) << c.name;
    }
}

TEST(BatteryGauges, LimitMarkedOnlyBetween1And99)
{
    // Limits of 0 and 100 or more get no mark. Bar and ring are checked against the same table, so
    // the two gauges must keep the same range.
    for (const auto& [limit, marked] : std::vector<std::pair<std::optional<std::int64_t>, bool>>{
             {std::nullopt, false}, {0, false}, {1, true}, {99, true}, {100, false}, {120, false}}) {
        BatteryBarView b = bar(50);
        b.limitPercent = limit;
        EXPECT_EQ(!opsWithRole(dumpBar(b), "tick").empty(), marked);
        BatteryRingView r = ring(50);
        r.limitPercent = limit;
        EXPECT_EQ(!opsWithRole(dumpRing(r), "dot").empty(), marked);
    }
}

TEST(BatteryRing, ThinRingKeepsItsMinimumStrokeAndTheMarksSizedFromIt)
{
    BatteryRingView view = ring(50, 10);
    view.isCharging = true;
    view.limitPercent = 25;
    const QJsonObject tree = dumpRing(view);
    // The stroke does not shrink below 2 points on this 10 point ring. The dot of 1.1 and the
    // cutout of 4.6 expected below are 0.55 and 2.3 times that stroke.
    EXPECT_DOUBLE_EQ(opsWithRole(tree, "track").front().value("lineWidth").toDouble(), 2);
    const QRectF dot = rectOf(opsWithRole(tree, "dot").front());
    EXPECT_NEAR(dot.width(), 1.1, 0.01);
    // At 25 % the dot sits on the ring's centre line at three o'clock.
    EXPECT_NEAR(dot.center().x(), 10, 0.01);
    // The ring's centre is (5, 5) and its centre line has a radius of 5, half the diameter, which
    // puts three o'clock at (10, 5) and twelve o'clock at (5, 0).
    EXPECT_NEAR(dot.center().y(), 5, 0.01);
    const QRectF cut = rectOf(opsWithRole(tree, "cutout").front());
    EXPECT_NEAR(cut.width(), 4.6, 0.01);
    EXPECT_NEAR(cut.center().y(), 0, 0.01) << "the gap opens at twelve o'clock";
    const auto bolts = nodesOfType(tree, "symbol");
    // The device's own symbol comes earlier in the dump, so the last symbol is the bolt.
    ASSERT_FALSE(bolts.empty());
    EXPECT_DOUBLE_EQ(bolts.back().value("pointSize").toDouble(), 7);
}

TEST(BatteryRing, AbsentLevelDrawsTheTrackOnlyAndReadsAsADash)
{
    BatteryRingView view = ring(std::nullopt);
    EXPECT_TRUE(opsWithRole(dumpRing(view), "fill").empty());
    EXPECT_EQ(view.accessibilityLabel(), QStringLiteral("—"));
    EXPECT_EQ(ring(74).accessibilityLabel(), QStringLiteral("74%"));
    // Charging without a level still opens the gap and shows the bolt, in the secondary colour.
    view.isCharging = true;
    const QJsonObject tree = dumpRing(view);
    // This differs from the bar, which shows no bolt when the level is absent.
    EXPECT_FALSE(opsWithRole(tree, "cutout").empty());
    const auto symbols = nodesOfType(tree, "symbol");
    EXPECT_EQ(symbols.back().value("symbol").toString(), QStringLiteral("bolt.fill"));
    EXPECT_EQ(symbols.back().value("color").toString(), colorText(environment().secondary()));
}

TEST(BatteryGauges, AccentedModeMarksOnlyTheFillAndTheTrackGrowsStronger)
{
    const WidgetEnvironment accented = environment(WidgetRenderContext::Mode::accented);
    const QJsonObject tree = dumpRing(ring(30), accented);
    for (const QJsonObject& canvas : nodesOfType(tree, "canvas")) {
        // The first op names the canvas: a track canvas must stay out of the accent group and a
        // fill canvas must be in it.
        const QString role = canvas.value("ops").toArray().first().toObject().value("role").toString();
        EXPECT_EQ(canvas.value("accentable").toBool(), role == QLatin1String("fill")) << role.toStdString();
    }
    // The track uses the primary colour at 0.18 in accented mode and at 0.13 in full colour.
    EXPECT_EQ(opsWithRole(tree, "track").front().value("color").toString(), colorText(accented.primary(0.18)));
    EXPECT_EQ(opsWithRole(dumpRing(ring(30)), "track").front().value("color").toString(),
              colorText(environment().primary(0.13)));
    // In accented mode the fill takes the plain primary colour.
    EXPECT_EQ(opsWithRole(tree, "fill").front().value("color").toString(), colorText(accented.primary()));
}

TEST(BatteryGauges, DimmedGaugeIsFaded)
{
    BatteryBarView view = bar(50);
    view.isDimmed = true;
    EXPECT_EQ(opsWithRole(dumpBar(view), "fill").size(), 1u);
    const auto fills = nodesOfType(dumpBar(view), "canvas");
    // The fade is read from the canvas node's opacity, not from the colour of an op.
    EXPECT_NEAR(fills.front().value("opacity").toDouble(), 0.38, 0.001);
}

} // namespace
