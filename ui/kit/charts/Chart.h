#pragma once

#include "ui/kit/charts/ChartMarks.h"
#include "ui/kit/charts/ChartScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QMarginsF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

// Our own chart kit on QPainter. A Chart is a value: its scales, its axes and its marks. layoutChart places it in
// a rectangle (the plot is the rectangle less the room the axis labels take) and gives the ChartProxy through which
// the view's own background layers and hover overlays map dates and values to points and back; paintChart draws
// grid lines, then the marks clipped to the plot, then ticks and labels. Nothing animates. Main thread.

namespace charts {

// A grid line's stroke; `dash` is on and off lengths in points, empty for a solid line.
struct GridStyle {
    QColor color;
    double width = 1;
    std::vector<double> dash;
};

struct Axis {
    std::vector<double> values;           // the marks, in the scale's unit; those outside the domain are dropped
    std::function<QString(double)> label; // a mark's text, shown as it is; none or empty text: no label
    QFont font;
    QColor labelColor;
    std::optional<GridStyle> grid; // none: no grid lines
    bool ticks = false;            // short marks outside the plot's edge
    double tickLength = 4;
    double labelSpacing = 4; // between the plot's edge (or the tick's end) and the labels
};

enum class YAxisSide { leading, trailing };

// An x scale of categories: `count` evenly spaced bands; mark x values are the categories' indices.
struct Categories {
    int count = 0;
    double padding = 0.2; // share of each step between neighbouring bands
};

struct Chart {
    // A continuous x domain (numbers, or Unix seconds for a time axis) or categories.
    std::variant<Domain, Categories> x = Domain{};
    Domain y;
    std::optional<Axis> xAxis; // at the bottom
    std::optional<Axis> yAxis;
    YAxisSide yAxisSide = YAxisSide::leading;
    QMarginsF padding; // least room kept around the plot, besides the labels' room
    std::vector<Mark> marks;
};

// The chart as laid out: its plot rectangle in the view's coordinates and the scales. x and y positions are
// counted from the plot's left and top edges, as a chart proxy gives them to overlays.
class ChartProxy {
public:
    ChartProxy(QRectF bounds, QRectF plot, std::variant<LinearScale, CategoryScale> x, LinearScale y);

    const QRectF& bounds() const { return bounds_; }
    const QRectF& plotRect() const { return plot_; }

    // x value (number, seconds or category index) → position from the plot's left edge, and back (for
    // categories the index of the band under the position).
    std::optional<double> xPosition(double xValue) const;
    std::optional<double> xValue(double position) const;
    std::optional<double> xForDate(const QDateTime& date) const;
    std::optional<QDateTime> dateForX(double position) const;
    // y value → position from the plot's top edge, and back.
    std::optional<double> yPosition(double value) const;
    std::optional<double> yValue(double position) const;
    // A data point in the view's coordinates.
    std::optional<QPointF> point(double xValue, double yValue) const;
    // A category band's width in points; 0 for a continuous x scale.
    double bandwidth() const;

private:
    QRectF bounds_;
    QRectF plot_;
    std::variant<LinearScale, CategoryScale> x_;
    LinearScale y_;
};

// Nothing when `bounds` leaves no room for a plot.
std::optional<ChartProxy> layoutChart(const Chart& chart, const QRectF& bounds);
void paintChart(QPainter& painter, const Chart& chart, const ChartProxy& proxy);

} // namespace charts
