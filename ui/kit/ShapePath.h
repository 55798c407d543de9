#pragma once

#include <QtCore/QFlags>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;

namespace kit {

// Outlines of the shapes views are built from. All take logical coordinates (points).

// A rounded rectangle with continuous ("squircle") corners: each corner eases out of its straight edges
// over more than its radius, as the system's rounded rectangles do, instead of starting a circular arc
// abruptly. The radius is clamped to half the shorter side; where the rectangle is too small for the
// full easing, the corner tends to a circular one, so a square of side 2r becomes a circle.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A capsule: a rounded rectangle whose radius is half its shorter side.
QPainterPath capsulePath(const QRectF& rect);

// Corners of a rectangle, as bits (top left 1, top right 2, bottom left 4, bottom right 8).
enum class RectCorner { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };
Q_DECLARE_FLAGS(RectCorners, RectCorner)
Q_DECLARE_OPERATORS_FOR_FLAGS(RectCorners)
inline constexpr RectCorners kAllCorners = RectCorners(0xF);

// A rectangle with only `corners` rounded (circular arcs of `radius`, clamped to half the shorter side).
QPainterPath roundedCornersPath(const QRectF& rect, qreal radius, RectCorners corners);

// The part of `path` between the fractions `from` and `to` (0…1) of its length, as a shape's trim: the
// stroke of a gauge that covers a share of its outline. Curves are followed to within a tenth of a point.
QPainterPath trimmedPath(const QPainterPath& path, qreal from, qreal to);

// A panel: a continuous rounded rectangle half a point inside `rect` (so its 1-point outline stays within it),
// filled with `fill` and, when given, outlined 1 point wide with `stroke`. Antialiased; the painter is left as it was.
void paintOutlinedPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                        const std::optional<QColor>& stroke);

} // namespace kit
