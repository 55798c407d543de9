#include "ui/kit/ShapePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
// How far a continuous corner's easing reaches along each edge, as a share of the radius beyond it.
constexpr double kCornerSmoothing = 0.6;

// One corner of a continuous rounded rectangle, described in the frame of the top-right corner: the
// corner's easing starts `p` before the corner on the top edge and ends `p` below it on the right edge.
struct CornerParameters {
    double p = 0; // length of edge the corner takes
    double a = 0, b = 0, c = 0, d = 0;
    double arcSweep = 0; // degrees of true circular arc in the middle
    double radius = 0;
};

CornerParameters cornerParameters(double radius, double budget)
{
    CornerParameters c;
    radius = std::min(radius, budget);
    if (radius <= 0) {
        return c;
    }
    // Less room than the full easing needs: smooth less, down to a plain circular corner.
    const double smoothing = std::clamp(std::min(kCornerSmoothing, budget / radius - 1), 0.0, kCornerSmoothing);
    c.radius = radius;
    c.p = (1 + smoothing) * radius;
    c.arcSweep = 90 * (1 - smoothing);
    const double arcSection = std::sin(c.arcSweep / 2 * kDegrees) * radius * std::numbers::sqrt2;
    const double alpha = (90 - c.arcSweep) / 2;
    const double p3ToP4 = radius * std::tan(alpha / 2 * kDegrees);
    const double beta = 45 * smoothing;
    c.c = p3ToP4 * std::cos(beta * kDegrees);
    c.d = c.c * std::tan(beta * kDegrees);
    c.b = (c.p - arcSection - c.c - c.d) / 3;
    c.a = 2 * c.b;
    return c;
}

// Appends one corner. `corner` is the corner point, `in` the unit direction travelled along the edge
// arriving at it, `out` the unit direction of the edge leaving it.
void appendCorner(QPainterPath& path, QPointF corner, QPointF in, QPointF out, const CornerParameters& c)
{
    if (c.radius <= 0) {
        path.lineTo(corner);
        return;
    }
    // Point at `u` back along the incoming edge and `v` along the outgoing one, measured from the corner.
    const auto at = [&](double u, double v) { return corner - in * u + out * v; };
    path.lineTo(at(c.p, 0));
    path.cubicTo(at(c.p - c.a, 0), at(c.p - c.a - c.b, 0), at(c.p - c.a - c.b - c.c, c.d));
    // The circular middle of the corner, centred `radius` in from both edges.
    const QPointF centre = at(c.radius, c.radius);
    const QPointF arcStart = at(c.p - c.a - c.b - c.c, c.d);
    const QPointF arcEnd = at(c.d, c.p - c.a - c.b - c.c);
    const double startAngle = std::atan2(-(arcStart.y() - centre.y()), arcStart.x() - centre.x()) / kDegrees;
    double endAngle = std::atan2(-(arcEnd.y() - centre.y()), arcEnd.x() - centre.x()) / kDegrees;
    double sweep = endAngle - startAngle;
    while (sweep > 180) {
        sweep -= 360;
    }
    while (sweep < -180) {
        sweep += 360;
    }
    const QRectF circle(centre.x() - c.radius, centre.y() - c.radius, 2 * c.radius, 2 * c.radius);
    path.arcTo(circle, startAngle, sweep);
    path.cubicTo(at(0, c.p - c.a - c.b), at(0, c.p - c.a), at(0, c.p));
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return path;
    }
    const CornerParameters c = cornerParameters(radius, std::min(r.width(), r.height()) / 2);
    path.moveTo(r.left() + c.p, r.top());
    appendCorner(path, r.topRight(), {1, 0}, {0, 1}, c);
    appendCorner(path, r.bottomRight(), {0, 1}, {-1, 0}, c);
    appendCorner(path, r.bottomLeft(), {-1, 0}, {0, -1}, c);
    appendCorner(path, r.topLeft(), {0, -1}, {1, 0}, c);
    path.closeSubpath();
    return path;
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return path;
    }
    const qreal radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath roundedCornersPath(const QRectF& rect, qreal radius, RectCorners corners)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return path;
    }
    const qreal k = std::clamp<qreal>(radius, 0, std::min(r.width(), r.height()) / 2);
    const auto rounded = [&](RectCorner corner) { return k > 0 && corners.testFlag(corner); };
    const qreal d = 2 * k;

    path.moveTo(r.left() + (rounded(RectCorner::topLeft) ? k : 0), r.top());
    if (rounded(RectCorner::topRight)) {
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (rounded(RectCorner::bottomRight)) {
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (rounded(RectCorner::bottomLeft)) {
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    if (rounded(RectCorner::topLeft)) {
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.lineTo(r.topLeft());
    }
    path.closeSubpath();
    return path;
}

QPainterPath trimmedPath(const QPainterPath& path, qreal from, qreal to)
{
    QPainterPath result;
    from = std::clamp<qreal>(from, 0, 1);
    to = std::clamp<qreal>(to, 0, 1);
    const qreal length = path.length();
    if (to <= from || length <= 0) {
        return result;
    }
    const qreal start = from * length;
    const qreal span = (to - from) * length;
    const int steps = std::max(2, static_cast<int>(std::ceil(span / 0.1)));
    for (int i = 0; i <= steps; ++i) {
        const qreal at = start + span * i / steps;
        const QPointF point = path.pointAtPercent(path.percentAtLength(std::min(at, length)));
        if (i == 0) {
            result.moveTo(point);
        } else {
            result.lineTo(point);
        }
    }
    return result;
}
