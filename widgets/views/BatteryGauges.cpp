/*
 * Draws a battery level as a bar or a ring from stacked canvas layers: the track first, then the
 * fill, then marks and symbols. Both shapes take the filled share, the track colour and the limit
 * test from the same helpers, so equal input is judged alike in either. Erasing shapes cut into
 * what was drawn before them, which makes the layer order part of the result, and a compositing
 * group confines the erasing to the gauge.
 */
#include "widgets/views/BatteryGauges.h"

#include "ui/kit/ShapePath.h"

#include <algorithm>
#include <cmath>

using namespace kit;

namespace widgetviews {

double gaugeFilledFraction(std::optional<std::int64_t> percent, double least)
{
    if (!percent || *percent < 1) return 0;
    // With a least of 0.03, a level of 1 gives 0.03 rather than 0.01, 50 gives 0.5 and 130 is
    // capped to 1.0. The cap keeps the ring's sweep within one full turn.
    return std::max(double(std::min<std::int64_t>(*percent, 100)) / 100.0, least);
}

QColor gaugeTrackColor(const WidgetRenderContext& context, const WidgetEnvironment& env)
{
    return env.primary(context.mode == WidgetRenderContext::Mode::fullColor ? 0.13 : 0.18);
}

bool gaugeMarksLimit(std::optional<std::int64_t> limitPercent)
{
    return limitPercent && *limitPercent >= 1 && *limitPercent <= 99;
}

namespace {

constexpr double kDimmedOpacity = 0.38;

// The gaps that split a bar into segments, punched through whatever the layer holds.
void appendGaps(std::vector<ShapeOp>& ops, QSizeF size, int segments)
{
    if (segments < 2) return;
    for (int i = 1; i < segments; ++i) {
        QPainterPath gap;
        // Each gap is 1.5 wide and centred on a boundary: four segments over a width of 100 give
        // gaps at 25, 50 and 75. The extra unit above and below carries the cut past the bar's
        // edges.
        gap.addRect(QRectF(i * size.width() / segments - 0.75, -1, 1.5, size.height() + 2));
        ShapeOp op = fillOp(QStringLiteral("gap"), gap, QColor(Qt::black));
        op.destinationOut = true;
        ops.push_back(op);
    }
}

} // namespace

bool BatteryBarView::showsBolt() const
{
    // The comparison is strict: 18 % gives no bolt, 19 % does.
    return isCharging && segments <= 1 && percent && gaugeFilledFraction(percent, 0.03) > 0.18;
}

Node BatteryBarView::body(const WidgetEnvironment& env) const
{
    const QColor fillColor = WidgetTheme::levelColor(percent, isCharging, context, env);
    const QColor track = gaugeTrackColor(context, env);
    const double fraction = gaugeFilledFraction(percent, 0.03);
    const double h = height;
    const int segmentCount = segments;
    const std::optional<std::int64_t> limit = limitPercent;

    Node trackLayer = canvas([=](QSizeF size) {
        std::vector<ShapeOp> ops{
            fillOp(QStringLiteral("track"), continuousRoundedRect(QRectF(QPointF(), size), h * 0.5), track)};
        // The fill is a layer of its own, so the track needs the same gaps; otherwise it would
        // show through the openings cut in the fill.
        appendGaps(ops, size, segmentCount);
        return ops;
    });
    Node fillLayer = canvas([=](QSizeF size) {
        std::vector<ShapeOp> ops;
        const double w = size.width();
        if (fraction > 0) {
            // The fill is at least as wide as it is high, so its rounded ends keep their shape: at
            // height 8 and width 100, a level of 3 is drawn 8 wide, not 3. The outer min wins
            // where the bar is narrower than its height.
            const double width = std::min(std::max(fraction * w, h), w);
            ops.push_back(
                fillOp(QStringLiteral("fill"), continuousRoundedRect(QRectF(0, 0, width, h), h * 0.5), fillColor));
        }
        appendGaps(ops, size, segmentCount);
        // The tick comes after the gaps so that none of them cuts it. For a limit of 80 on a width
        // of 100 it covers 79 to 81.
        if (gaugeMarksLimit(limit)) {
            ops.push_back(fillOp(QStringLiteral("tick"),
                                 continuousRoundedRect(QRectF(double(*limit) * w / 100 - 1, -3, 2, h + 6), 1),
                                 env.primary(0.6)));
        }
        return ops;
    });
    // Only gaps punch through a layer; a continuous bar needs no layer of its own.
    const bool gapped = segmentCount >= 2;
    std::vector<Node> layers;
    layers.push_back(gapped ? std::move(trackLayer).compositingGroup() : std::move(trackLayer));
    layers.push_back(
        accentableInAccentedMode(gapped ? std::move(fillLayer).compositingGroup() : std::move(fillLayer), context));
    if (showsBolt()) {
        const QColor boltColor =
            context.mode == WidgetRenderContext::Mode::fullColor ? QColor(Qt::white) : env.primary();
        layers.push_back(
            symbol("bolt.fill"_sym, {h * 0.62, FontWeight::bold, boltColor}).padding(QMarginsF(h * 0.55, 0, 0, 0)));
    }
    return zstack(std::move(layers), kLeading)
        .frame(std::nullopt, h, kLeading)
        .withOpacity(isDimmed ? kDimmedOpacity : 1.0)
        .hidden()
        .named(QStringLiteral("BatteryBarView"));
}

double BatteryRingView::lineWidth() const
{
    // At the default ratio a diameter of 48 gives 5.04, and the floor of 2 applies below about 19.
    return std::max(diameter * lineWidthRatio, 2.0);
}

double BatteryRingView::boltRise() const
{
    return 0.7 * lineWidth();
}

QString BatteryRingView::accessibilityLabel() const
{
    return percent ? QString::number(*percent) + u'%' : QStringLiteral("—");
}

Node BatteryRingView::body(const WidgetEnvironment& env) const
{
    const double d = diameter;
    const double lw = lineWidth();
    const QColor fillColor = WidgetTheme::levelColor(percent, isCharging, context, env);
    const QColor track = gaugeTrackColor(context, env);
    const double fraction = gaugeFilledFraction(percent, 0.025);
    const QRectF circle(0, 0, d, d);

    auto stroke = [lw](QString role, QPainterPath path, QColor color) {
        ShapeOp op = fillOp(std::move(role), std::move(path), color);
        op.stroke = true;
        op.lineWidth = lw;
        op.cap = Qt::RoundCap;
        return op;
    };

    std::vector<Node> inner;
    inner.push_back(canvas([=](QSizeF) {
        QPainterPath path;
        path.addEllipse(circle);
        return std::vector<ShapeOp>{stroke(QStringLiteral("track"), path, track)};
    }));
    if (fraction > 0) {
        // From twelve o'clock, clockwise.
        inner.push_back(accentableInAccentedMode(canvas([=](QSizeF) {
                                                     QPainterPath path;
                                                     // Qt counts angles counter-clockwise from three
                                                     // o'clock, hence 90 for the top and the negative
                                                     // sweep: 75 % turns by -270 degrees and ends at nine
                                                     // o'clock. Moving to the start first avoids a line
                                                     // from the path's origin to the arc.
                                                     path.arcMoveTo(circle, 90);
                                                     path.arcTo(circle, 90, -360 * fraction);
                                                     return std::vector<ShapeOp>{
                                                         stroke(QStringLiteral("fill"), path, fillColor)};
                                                 }),
                                                 context));
    }
    if (gaugeMarksLimit(limitPercent)) {
        // Here angles run clockwise because y grows downwards, and the -90 moves zero to the top:
        // a limit of 25 gives 0 degrees, the rightmost point, and 50 gives 90, the bottom.
        const double angle = (double(*limitPercent) / 100.0 * 360.0 - 90.0) * M_PI / 180.0;
        const QPointF centre(d / 2 + d / 2 * std::cos(angle), d / 2 + d / 2 * std::sin(angle));
        const double dot = 0.55 * lw;
        const QColor dotColor = env.primary(0.55);
        inner.push_back(canvas([=](QSizeF) {
            QPainterPath path;
            path.addEllipse(centre, dot / 2, dot / 2);
            return std::vector<ShapeOp>{fillOp(QStringLiteral("dot"), path, dotColor)};
        }));
    }
    if (showsGlyph) {
        const double size = d * glyphRatio * WidgetTheme::glyphScale(symbolName);
        inner.push_back(symbol(SymbolName::fromString(symbolName), {size, FontWeight::medium, env.primary()})
                            .frame(0.6 * d, 0.6 * d));
    }
    if (isCharging) {
        // The hole for the bolt is centred on the ring's top and has to come after the other inner
        // layers, since it erases only what is already drawn. At a line width of 5.04 it is about
        // 11.6 across.
        const double cut = 2.3 * lw;
        inner.push_back(canvas([=](QSizeF) {
            QPainterPath path;
            path.addEllipse(QPointF(d / 2, 0), cut / 2, cut / 2);
            ShapeOp op = fillOp(QStringLiteral("cutout"), path, QColor(Qt::black));
            op.destinationOut = true;
            return std::vector<ShapeOp>{op};
        }));
    }
    // The cutout erases only the ring's own layers; without it the ring needs no layer.
    Node ring = zstack(std::move(inner)).frame(d, d);
    if (isCharging) ring = std::move(ring).compositingGroup();
    if (isCharging) {
        Node bolt = accentableInAccentedMode(
            symbol("bolt.fill"_sym, {std::max(lw * 1.35, 7.0), FontWeight::bold, fillColor}), context);
        // The bolt is added after the group is closed, so the cutout cannot erase it.
        ring = std::move(ring).overlay(std::move(bolt).offsetBy(QPointF(0, -boltRise())), kTop);
    }
    return std::move(ring)
        .frame(d, d)
        .withOpacity(isDimmed ? kDimmedOpacity : 1.0)
        .label(accessibilityLabel())
        .named(QStringLiteral("BatteryRingView"));
}

} // namespace widgetviews
