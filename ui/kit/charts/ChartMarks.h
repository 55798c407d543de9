#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QGradient>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <optional>
#include <variant>
#include <vector>

// The marks of the chart kit and the outlines they are drawn with. A mark holds data values (x in its chart's x
// unit: a number, Unix seconds or a category's index; y in the y scale's unit); the chart turns them into points
// of the plot when it draws. The path builders take positions in points.

namespace charts {

// How a line through points is drawn: straight segments, or a smooth curve that passes through every point and
// never overshoots between two of them (monotone in x).
enum class Interpolation { linear, monotone };

// A fill or stroke colour: one colour, or a linear gradient whose `start` and `end` are unit coordinates of the plot
// rectangle or of the mark's own bounds (0, 0 top left; 1, 1 bottom right).
struct MarkPaint {
    enum class Space { plot, mark };
    QGradientStops stops; // a single stop paints one colour
    QPointF start{0.5, 0};
    QPointF end{0.5, 1};
    Space space = Space::plot;

    static MarkPaint solid(const QColor& color) { return {{{0.0, color}}}; }
    // A gradient from `start` to `end` in unit coordinates of `space`.
    static MarkPaint gradient(QGradientStops stops, QPointF start, QPointF end, Space space = Space::plot)
    {
        return {std::move(stops), start, end, space};
    }
    // The kit's standard gradient of `color` over each mark, lighter at its top.
    static MarkPaint standard(const QColor& color);

    QBrush brush(const QRectF& plot, const QRectF& markBounds) const;
    bool operator==(const MarkPaint&) const = default;
};

struct LineMark {
    std::vector<QPointF> points; // in x order
    MarkPaint paint;
    double width = 2;
    Interpolation interpolation = Interpolation::monotone;
};

// The area between the points and a baseline value.
struct AreaMark {
    std::vector<QPointF> points; // in x order
    double baseline = 0;
    MarkPaint paint;
    Interpolation interpolation = Interpolation::monotone;
};

// The area between a low and a high value at each x.
struct BandMark {
    struct Point {
        double x = 0;
        double low = 0;
        double high = 0;
    };
    std::vector<Point> points; // in x order
    MarkPaint paint;
    Interpolation interpolation = Interpolation::monotone;
};

// A bar `width` points wide centred on x, from the baseline value to y.
struct BarMark {
    double x = 0;
    double y = 0;
    double baseline = 0;
    double width = 8; // points; 0 or less takes the category band's width
    double cornerRadius = 0;
    MarkPaint paint;
};

// A vertical line over the plot's full height at x.
struct RuleMark {
    double x = 0;
    QPen pen;
};

// A dot whose symbol size is its area in square points, as the system's point marks measure it.
struct PointMark {
    QPointF point;
    double symbolSize = 30;
    QColor color;
};

using Mark = std::variant<LineMark, AreaMark, BandMark, BarMark, RuleMark, PointMark>;

// A line through `points` (positions, in x order). Fewer than 2 points give an empty path.
QPainterPath linePath(const std::vector<QPointF>& points, Interpolation interpolation);
// The area between the line through `points` and the horizontal line at `baselineY`.
QPainterPath areaPath(const std::vector<QPointF>& points, double baselineY, Interpolation interpolation);
// The area between the line through `highs` and the line back through `lows` (the same x positions).
QPainterPath bandPath(const std::vector<QPointF>& lows, const std::vector<QPointF>& highs, Interpolation interpolation);
// A horizontal line through the vertical middle of `rect`, across its full width.
QPainterPath hLinePath(const QRectF& rect);
// The radius of a dot of `symbolSize` square points.
double pointRadius(double symbolSize);
// A pen `width` points wide with a dash pattern given in points (`on`, `off`), butt caps and miter joins.
QPen dashedPen(const QColor& color, double width, double on, double off);

} // namespace charts
