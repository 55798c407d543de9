#include "ui/kit/ShapePath.h"

#include <QtCore/QLineF>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kit {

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

namespace {

// The path as straight pieces: lines as they are, curves cut every tenth of a point or so. Each point carries
// whether it starts a new subpath (a move, which adds no length).
struct FlatPoint {
    QPointF at;
    bool moves;
};

std::vector<FlatPoint> flattened(const QPainterPath& path)
{
    std::vector<FlatPoint> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            points.push_back({QPointF(e), true});
        } else if (e.isLineTo()) {
            points.push_back({QPointF(e), false});
        } else if (e.isCurveTo() && i + 2 < path.elementCount() && !points.empty()) {
            const QPointF p0 = points.back().at;
            const QPointF p1(e);
            const QPointF p2(path.elementAt(i + 1));
            const QPointF p3(path.elementAt(i + 2));
            // The control net is never shorter than the curve, so its length bounds the step count.
            const qreal net = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
            const int steps = std::max(1, static_cast<int>(std::ceil(net / 0.1)));
            for (int k = 1; k <= steps; ++k) {
                const qreal t = static_cast<qreal>(k) / steps;
                const qreal u = 1 - t;
                points.push_back({u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3, false});
            }
            i += 2;
        }
    }
    return points;
}

} // namespace

QPainterPath trimmedPath(const QPainterPath& path, qreal from, qreal to)
{
    QPainterPath result;
    from = std::clamp<qreal>(from, 0, 1);
    to = std::clamp<qreal>(to, 0, 1);
    if (to <= from) return result;
    // One pass over the flattened outline: asking the path for each point's position would measure every curve
    // again for each of them, which froze the main thread on long outlines.
    const std::vector<FlatPoint> points = flattened(path);
    std::vector<qreal> along(points.size(), 0);
    for (std::size_t i = 1; i < points.size(); ++i)
        along[i] = along[i - 1] + (points[i].moves ? 0 : QLineF(points[i - 1].at, points[i].at).length());
    const qreal length = along.empty() ? 0 : along.back();
    if (length <= 0) return result;

    const qreal start = from * length;
    const qreal stop = to * length;
    const auto pointAt = [&](std::size_t i, qreal distance) {
        const qreal piece = along[i] - along[i - 1];
        if (piece <= 0) return points[i].at;
        return points[i - 1].at + (points[i].at - points[i - 1].at) * ((distance - along[i - 1]) / piece);
    };
    bool started = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].moves || along[i] < start) continue;
        if (!started) {
            result.moveTo(pointAt(i, start));
            started = true;
        }
        if (along[i] >= stop) {
            result.lineTo(pointAt(i, stop));
            break;
        }
        result.lineTo(points[i].at);
    }
    return result;
}

void paintOutlinedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                        const std::optional<QColor>& stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    painter.fillPath(shape, fill);
    if (stroke) painter.strokePath(shape, QPen(*stroke, 1));
    painter.restore();
}

} // namespace kit
