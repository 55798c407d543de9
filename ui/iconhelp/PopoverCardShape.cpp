#include "ui/iconhelp/PopoverCardShape.h"

#include <algorithm>
#include <cmath>

namespace iconhelp {

namespace {

// The tangent arc of radius r through `corner`: it touches the line into the corner at the current point and
// the line out of it at `end` (both r from the corner, as every corner of the card is a right angle).
void quarterArc(QPainterPath& path, QPointF corner, QPointF end, double r)
{
    const QPointF start = path.currentPosition();
    // The circle's centre lies r from both the start and the end, on the inside of the corner.
    const QPointF centre = start + end - corner;
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const auto angleOf = [&centre](QPointF p) {
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / M_PI;
    };
    const double a0 = angleOf(start);
    double sweep = angleOf(end) - a0;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(box, a0, sweep);
}

} // namespace

double PopoverCardShape::tipX(const QRectF& rect) const
{
    return std::max(rect.left() + cornerRadius + arrowWidth / 2, rect.right() - arrowTrailingOffset);
}

QPainterPath PopoverCardShape::path(const QRectF& rect) const
{
    const double r = std::max(0.0, std::min({cornerRadius, rect.width() / 2, (rect.height() - arrowHeight) / 2}));
    const double half = arrowWidth / 2;
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();
    const double top = minY + arrowHeight;
    const double tip = tipX(rect);

    QPainterPath p;
    p.moveTo(minX + r, top);
    p.lineTo(tip - half, top);
    p.lineTo(tip, minY);
    p.lineTo(tip + half, top);
    p.lineTo(maxX - r, top);
    quarterArc(p, {maxX, top}, {maxX, top + r}, r);
    p.lineTo(maxX, maxY - r);
    quarterArc(p, {maxX, maxY}, {maxX - r, maxY}, r);
    p.lineTo(minX + r, maxY);
    quarterArc(p, {minX, maxY}, {minX, maxY - r}, r);
    p.lineTo(minX, top + r);
    quarterArc(p, {minX, top}, {minX + r, top}, r);
    p.closeSubpath();
    return p;
}

} // namespace iconhelp
