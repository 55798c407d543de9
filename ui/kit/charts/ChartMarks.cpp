/*
 * Builds the paths, brushes and pens that marks are painted with. The line, area and band builders
 * drop points that are not finite and return an empty path when fewer than two remain, so callers
 * test for that. All three trace their curves with traceThrough, which extends a path already
 * standing at the first point.
 */
#include "ui/kit/charts/ChartMarks.h"

#include "ui/kit/SystemColor.h"

#include <QtGui/QLinearGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace kit;

namespace charts {

MarkPaint MarkPaint::standard(const QColor& color)
{
    // Takes only the colour stops from the shared gradient; they run from the top to the bottom of
    // the mark's own bounds.
    return gradient(standardGradient(color, {0, 0}, {0, 1}).stops(), {0.5, 0}, {0.5, 1}, Space::mark);
}

QBrush MarkPaint::brush(const QRectF& plot, const QRectF& markBounds) const
{
    if (stops.empty()) return Qt::NoBrush;
    if (stops.size() == 1) return stops.front().second;
    const QRectF& box = space == Space::plot ? plot : markBounds;
    // Maps unit coordinates into the chosen box: with a left edge of 10 and a width of 200, 0.5
    // becomes 110.
    const auto at = [&](QPointF unit) {
        return QPointF(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height());
    };
    QLinearGradient gradient(at(start), at(end));
    gradient.setStops(stops);
    return gradient;
}

namespace {

double sign(double value)
{
    return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0;
}

// The tangent at each point of a monotone cubic through `points` (Steffen's method): at most three times the
// smaller neighbouring secant, zero where the secants change sign, so no segment overshoots its two ends.
std::vector<double> monotoneTangents(const std::vector<QPointF>& points)
{
    // Needs at least two points, or n - 1 and secant[0] go wrong; traceThrough calls it with three
    // or more.
    const std::size_t n = points.size();
    std::vector<double> secant(n - 1, 0.0);
    std::vector<double> width(n - 1, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        width[i] = points[i + 1].x() - points[i].x();
        secant[i] = width[i] > 0 ? (points[i + 1].y() - points[i].y()) / width[i] : 0.0;
    }
    std::vector<double> tangent(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = width[i - 1];
        const double h1 = width[i];
        // Beside a repeated x the tangent stays 0.
        if (h0 <= 0 || h1 <= 0) continue;
        const double s0 = secant[i - 1];
        const double s1 = secant[i];
        const double p = (s0 * h1 + s1 * h0) / (h0 + h1);
        // For widths of 1 and secants 1 and 4, p is 2.5 and the smallest term is 1, so the tangent
        // is 2. With opposite secants the signs cancel to 0.
        tangent[i] = (sign(s0) + sign(s1)) * std::min({std::abs(s0), std::abs(s1), 0.5 * std::abs(p)});
    }
    // The ends take the one-sided tangent that keeps the end segment's curve inside its secant.
    if (n > 2) {
        // With a first secant of 1 and a next tangent of 2 this gives 0.5. A flat end segment has
        // a zero tangent at its inner point, so the end is 0 too.
        tangent[0] = (3 * secant[0] - tangent[1]) / 2;
        tangent[n - 1] = (3 * secant[n - 2] - tangent[n - 2]) / 2;
    } else {
        tangent[0] = tangent[n - 1] = secant[0];
    }
    return tangent;
}

// Continues `path` from points.front() through the rest.
void traceThrough(QPainterPath& path, const std::vector<QPointF>& points, Interpolation interpolation)
{
    if (interpolation == Interpolation::linear || points.size() < 3) {
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        return;
    }
    const std::vector<double> tangent = monotoneTangents(points);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        const double third = (b.x() - a.x()) / 3;
        // The curve needs x to grow. Where it repeats or falls back, a straight line is drawn.
        if (third <= 0) {
            path.lineTo(b);
            continue;
        }
        // The control points lie a third of the way in, along each end's tangent: from (0, 0) to
        // (3, 3) with tangents 2 and 0 they are (1, 2) and (2, 3).
        path.cubicTo(QPointF(a.x() + third, a.y() + third * tangent[i]),
                     QPointF(b.x() - third, b.y() - third * tangent[i + 1]), b);
    }
}

std::vector<QPointF> finitePoints(const std::vector<QPointF>& points)
{
    std::vector<QPointF> kept;
    kept.reserve(points.size());
    for (const QPointF& point : points)
        if (std::isfinite(point.x()) && std::isfinite(point.y())) kept.push_back(point);
    return kept;
}

} // namespace

QPainterPath linePath(const std::vector<QPointF>& points, Interpolation interpolation)
{
    const std::vector<QPointF> kept = finitePoints(points);
    QPainterPath path;
    if (kept.size() < 2) return path;
    path.moveTo(kept.front());
    traceThrough(path, kept, interpolation);
    return path;
}

QPainterPath areaPath(const std::vector<QPointF>& points, double baselineY, Interpolation interpolation)
{
    const std::vector<QPointF> kept = finitePoints(points);
    QPainterPath path;
    if (kept.size() < 2 || !std::isfinite(baselineY)) return path;
    // Starts on the baseline under the first point, so the closed outline has upright sides.
    path.moveTo(kept.front().x(), baselineY);
    path.lineTo(kept.front());
    traceThrough(path, kept, interpolation);
    path.lineTo(kept.back().x(), baselineY);
    path.closeSubpath();
    return path;
}

QPainterPath bandPath(const std::vector<QPointF>& lows, const std::vector<QPointF>& highs, Interpolation interpolation)
{
    QPainterPath path;
    if (lows.size() != highs.size()) return path;
    std::vector<QPointF> top;
    std::vector<QPointF> bottom;
    for (std::size_t i = 0; i < lows.size(); ++i) {
        const QPointF& lo = lows[i];
        const QPointF& hi = highs[i];
        // One bad end drops the whole pair, so both edges keep the same points.
        if (!std::isfinite(lo.x()) || !std::isfinite(lo.y()) || !std::isfinite(hi.x()) || !std::isfinite(hi.y()))
            continue;
        top.push_back(hi);
        bottom.push_back(lo);
    }
    if (top.size() < 2) return path;
    path.moveTo(top.front());
    traceThrough(path, top, interpolation);
    // Back along the lower edge: the same curve, traced from its far end.
    std::reverse(bottom.begin(), bottom.end());
    // A monotone curve traced backwards has x descending; mirror x so the tangents come out the same.
    std::vector<QPointF> mirrored;
    mirrored.reserve(bottom.size());
    for (const QPointF& point : bottom)
        mirrored.emplace_back(-point.x(), point.y());
    QPainterPath back;
    back.moveTo(mirrored.front());
    traceThrough(back, mirrored, interpolation);
    path.lineTo(bottom.front());
    // Element 0 is the move to the far end, which the lineTo above has already reached.
    for (int i = 1; i < back.elementCount(); ++i) {
        const QPainterPath::Element e = back.elementAt(i);
        if (e.type == QPainterPath::CurveToElement) {
            // Qt stores a cubic as three elements: a curve at index 1 uses 1, 2 and 3, and the
            // loop goes on at 4. Negating x undoes the mirroring.
            const QPainterPath::Element c2 = back.elementAt(i + 1);
            const QPainterPath::Element end = back.elementAt(i + 2);
            path.cubicTo(QPointF(-e.x, e.y), QPointF(-c2.x, c2.y), QPointF(-end.x, end.y));
            i += 2;
        } else {
            path.lineTo(-e.x, e.y);
        }
    }
    path.closeSubpath();
    return path;
}

QPainterPath hLinePath(const QRectF& rect)
{
    QPainterPath path;
    path.moveTo(rect.left(), rect.center().y());
    path.lineTo(rect.right(), rect.center().y());
    return path;
}

double pointRadius(double symbolSize)
{
    // The size is the disc's area: 30 gives a radius of about 3.09.
    return symbolSize > 0 ? std::sqrt(symbolSize / std::numbers::pi) : 0.0;
}

QPen dashedPen(const QColor& color, double width, double on, double off)
{
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt measures a dash pattern in pen widths.
    const double unit = width > 0 ? width : 1.0;
    // Lengths of 6 on and 4 off with a width of 2 become 3 and 2; a zero width counts as 1,
    // avoiding a division by zero.
    pen.setDashPattern({on / unit, off / unit});
    pen.setDashOffset(0);
    return pen;
}

} // namespace charts
