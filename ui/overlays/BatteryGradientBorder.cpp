/*
 * Turns a percentage, a charging flag and two animated fractions into a list of strokes, then
 * paints them in order along one capsule outline. batteryBorderLayers decides what is drawn
 * without touching a painter; paintLayer trims, turns, shadows and strokes one layer. On screen,
 * showing a charging BatteryGradientBorder starts the sweep, the animation moves the two values,
 * and each paint builds the model and its layers afresh from them.
 */
#include "ui/overlays/BatteryGradientBorder.h"

#include "ui/kit/Animation.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>

#include <algorithm>

using namespace kit;

namespace overlays {

namespace {

using Layer = BatteryBorderLayer;

// A full circumference takes this long at the sweep's constant speed.
constexpr double kFullCircleSeconds = 2.2;
constexpr qreal kLineWidth = 6;
constexpr qreal kHighlightWidth = 1.5;

QColor standard(SystemColor color)
{
    // The toasts are always dark.
    return systemColor(color, ColorScheme::dark);
}

QColor white(double opacity)
{
    return withOpacity(Qt::white, opacity);
}

// Used for the visible stroke and for the silhouette behind its shadows, so both have the same
// width and caps.
QPen strokePen(const Layer& layer, const QBrush& brush)
{
    QPen pen(brush, layer.lineWidth, Qt::SolidLine, layer.roundCaps ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Needs at least one colour, as front() on an empty vector is undefined; paintLayer returns early
// for a layer without any.
QBrush layerBrush(const Layer& layer, const QRectF& rect)
{
    if (layer.colors.size() == 1) return layer.colors.front();
    const QList<QColor> colors(layer.colors.begin(), layer.colors.end());
    // A texture rather than a gradient: a toast fades in and out, drawing its border at another opacity on every
    // frame. The stroke reaches half its width (and its antialiasing) beyond the outline.
    return horizontalGradientTexture(rect, colors, layer.lineWidth);
}

// The capsule's outline starting at the middle of its trailing end and running clockwise on screen (down, along the
// bottom, round the leading end, along the top). Turned by 180 degrees, as every trimmed layer is, a gauge then
// starts at the leading end and fills along the top edge first.
QPainterPath gaugeOutline(const QRectF& rect)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    // An empty path tells paintBatteryGradientBorder to draw nothing.
    if (r.isEmpty()) return path;
    const qreal d = std::min(r.width(), r.height());
    const qreal radius = d / 2;
    // Qt counts arc angles counter-clockwise from three o'clock, so the negative sweeps run
    // clockwise on screen. For a 100 × 20 rect at the origin, d is 20 and the path goes from (100,
    // 10) by a quarter arc to (90, 20), along to (10, 20), by a half circle to (10, 0), along to
    // (90, 0) and by a quarter arc back to (100, 10).
    if (r.width() >= r.height()) {
        path.moveTo(r.right(), r.center().y());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 0, -90);
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.top(), d, d), 270, -180);
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        // In a tall rect the caps are at the top and bottom, so the start lies on the straight
        // right side. Two half circles suffice, and closeSubpath draws the upper half of that
        // side.
        path.moveTo(r.right(), r.center().y());
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 0, -180);
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -180);
    }
    path.closeSubpath();
    return path;
}

void paintLayer(QPainter& painter, const QRectF& rect, const QPainterPath& outline, const Layer& layer)
{
    if (layer.drawsNothing() || layer.colors.empty()) return;
    // A layer covering the full range strokes the closed outline itself, which has no ends and so
    // shows no caps.
    const QPainterPath path = layer.from <= 0 && layer.to >= 1 ? outline : trimmedPath(outline, layer.from, layer.to);
    if (path.isEmpty()) return;

    painter.save();
    // Half a turn about the centre maps the capsule onto itself, so the shape stays put and only
    // the starting point moves to the opposite side.
    if (layer.rotated) {
        painter.translate(rect.center());
        painter.rotate(180);
        painter.translate(-rect.center());
    }
    const QPen pen = strokePen(layer, layerBrush(layer, rect));
    // Shadows are cast by the area the stroke covers, not by the area the path encloses, and are
    // painted first so that the stroke lies over them.
    if (!layer.shadows.empty()) {
        QPainterPathStroker stroker(pen);
        const QPainterPath silhouette = stroker.createStroke(path);
        for (const Layer::Shadow& shadow : layer.shadows)
            paintShadow(painter, silhouette, {shadow.color, shadow.radius, QPointF()});
    }
    // Takes the painter as a parameter because it runs either directly on the target or through
    // paintBlurred; it therefore sets the hints, pen and brush itself.
    const auto stroke = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient's texture is filtered, as a gradient is continuous.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    if (layer.blurRadius > 0) {
        // Room for the line and the spread of its blur. The highlight, 1.5 wide with a blur radius
        // of 1.5, gets 1.5 + 3 = 4.5 on each side.
        const qreal reach = layer.lineWidth + layer.blurRadius * 2;
        paintBlurred(painter, path.boundingRect().adjusted(-reach, -reach, reach, reach), layer.blurRadius, stroke);
    } else {
        stroke(painter);
    }
    painter.restore();
}

} // namespace

QColor batteryLevelColor(std::int64_t percentage)
{
    if (percentage > 40) return standard(SystemColor::green);
    if (percentage > 10) return standard(SystemColor::orange);
    return standard(SystemColor::red);
}

QColor batteryBorderFillColor(const BatteryGradientBorderModel& model)
{
    if (model.alertColor) return *model.alertColor;
    if (model.isCharging) return standard(SystemColor::green);
    return batteryLevelColor(model.percentage);
}

double batteryBorderFraction(const BatteryGradientBorderModel& model)
{
    // The cast comes before the division: in integers, 45 / 100 would be 0 instead of 0.45.
    return static_cast<double>(model.percentage) / 100.0;
}

std::vector<BatteryBorderLayer> batteryBorderLayers(const BatteryGradientBorderModel& model)
{
    const QColor c = batteryBorderFillColor(model);
    const double f = batteryBorderFraction(model);
    std::vector<Layer> layers;

    // Keeps the default range of 0 to 1, so the whole capsule shows faintly at any level.
    Layer track;
    track.kind = Layer::Kind::track;
    track.roundCaps = false;
    track.rotated = false;
    track.colors = {white(0.15)};
    layers.push_back(track);

    Layer fill;
    fill.kind = Layer::Kind::fill;
    // At 45 percent the fill runs from 0 to 0.45. At 0 its range is empty and only the track
    // remains visible.
    fill.to = f;
    fill.colors = {c, withOpacity(c, 0.7)};
    fill.shadows = {{withOpacity(c, 0.6), 4}};
    layers.push_back(fill);

    if (!model.isCharging) return layers;

    // Starts where the fill ends, and stays invisible until trailAnimation has grown past that
    // level.
    Layer trail;
    trail.kind = Layer::Kind::trail;
    trail.from = f;
    trail.to = model.trailAnimation;
    trail.colors = {white(0.12)};
    trail.shadows = {{white(0.08), 3}};
    layers.push_back(trail);

    // Ends at the same animated value as the sweep, so the two advance together; being added
    // earlier, it lies underneath.
    Layer highlight;
    highlight.kind = Layer::Kind::highlight;
    highlight.to = model.chargingAnimation;
    highlight.lineWidth = kHighlightWidth;
    highlight.colors = {white(0.5)};
    highlight.blurRadius = 1.5;
    layers.push_back(highlight);

    Layer sweep;
    sweep.kind = Layer::Kind::sweep;
    sweep.to = model.chargingAnimation;
    sweep.colors = {white(0.8), c, withOpacity(c, 0.8), withOpacity(c, 0.6)};
    sweep.shadows = {{withOpacity(c, 0.6), 4}, {white(0.3), 1.5}};
    layers.push_back(sweep);
    return layers;
}

void paintBatteryGradientBorder(QPainter& painter, const QRectF& rect, const BatteryGradientBorderModel& model)
{
    const QPainterPath outline = gaugeOutline(rect);
    if (outline.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Layer& layer : batteryBorderLayers(model))
        paintLayer(painter, rect, outline, layer);
    painter.restore();
}

// For a fraction of 0.25 the sweep takes 0.55 s, and the trail waits those 0.55 s and then runs
// for 1.65 s. Above 1 the trail's duration is held at 0, and below 0 the sweep's and the delay
// are.
BatteryBorderSweepTiming batteryBorderSweepTiming(double fraction)
{
    const double sweep = std::max(fraction * kFullCircleSeconds, 0.0);
    const double trail = std::max((1.0 - fraction) * kFullCircleSeconds, 0.0);
    return {sweep, sweep, trail};
}

BatteryBorderAnimation::BatteryBorderAnimation(QWidget* owner, double chargingStart, double trailStart)
    : chargingAnimation(owner, chargingStart), trailAnimation(owner, trailStart)
{
}

void BatteryBorderAnimation::startSweep(double fraction)
{
    const BatteryBorderSweepTiming timing = batteryBorderSweepTiming(fraction);
    // Puts the trail's end at its start, so that it draws nothing while it waits for the sweep. A
    // value of 1 left by an earlier run would show the whole trail during that time.
    trailAnimation.set(fraction);
    chargingAnimation.animateTo(fraction, AnimationCurve::linear(timing.sweepSeconds));
    trailAnimation.animateTo(1.0, AnimationCurve::linear(timing.trailSeconds).delayed(timing.trailDelaySeconds));
}

BatteryGradientBorder::BatteryGradientBorder(std::int64_t percentage, bool isCharging, std::optional<QColor> alertColor,
                                             double chargingAnimation, double trailAnimation, QWidget* parent)
    : QWidget(parent), percentage_(percentage), isCharging_(isCharging), alertColor_(std::move(alertColor)),
      animation_(this, chargingAnimation, trailAnimation)
{
    setObjectName(QStringLiteral("batteryGradientBorder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then fills no background, and whatever lies behind the ring stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Reads the animated values at the moment of the call, so a repaint during the sweep draws the
// current step.
BatteryGradientBorderModel BatteryGradientBorder::model() const
{
    return {percentage_, isCharging_, alertColor_, animation_.chargingAnimation, animation_.trailAnimation};
}

void BatteryGradientBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBatteryGradientBorder(painter, QRectF(rect()), model());
}

void BatteryGradientBorder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // When not charging, the animated values stay untouched, and batteryBorderLayers returns
    // before it would use them.
    if (isCharging_) animation_.startSweep(batteryBorderFraction(model()));
}

} // namespace overlays
