/*
 * Turns a chart into a plot rectangle with scales, then paints grid, marks, ticks and labels
 * through them. layoutChart measures the labels first, because their size decides the plot, and
 * returns a ChartProxy whose scales run over the plot's width and height. paintChart needs that
 * proxy together with the chart it was made from: both functions use the same visible values and
 * the same label gap, so the room reserved is the room drawn into. A value without a position
 * gives an empty optional, and its mark, line or label is skipped.
 */
#include "ui/kit/charts/Chart.h"

#include "ui/kit/ShapePath.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace charts {

ChartProxy::ChartProxy(QRectF bounds, QRectF plot, std::variant<LinearScale, CategoryScale> x, LinearScale y)
    : bounds_(bounds), plot_(plot), x_(std::move(x)), y_(y)
{
}

std::optional<double> ChartProxy::xPosition(double xValue) const
{
    if (const auto* linear = std::get_if<LinearScale>(&x_)) return linear->position(xValue);
    const auto& categories = std::get<CategoryScale>(x_);
    // Only a whole number names a category, so 1.5 has no position. The clamp keeps the cast to
    // int in range: -7 becomes -1 and 5e12 becomes 1e9.
    if (!std::isfinite(xValue) || xValue != std::floor(xValue)) return std::nullopt;
    return categories.position(static_cast<int>(std::clamp(xValue, -1.0, 1e9)));
}

std::optional<double> ChartProxy::xValue(double position) const
{
    if (const auto* linear = std::get_if<LinearScale>(&x_)) return linear->value(position);
    const auto index = std::get<CategoryScale>(x_).index(position);
    if (!index) return std::nullopt;
    return *index;
}

std::optional<double> ChartProxy::xForDate(const QDateTime& date) const
{
    if (!date.isValid()) return std::nullopt;
    return xPosition(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0);
}

std::optional<QDateTime> ChartProxy::dateForX(double position) const
{
    const auto seconds = xValue(position);
    // Beyond what QDateTime holds there is no date.
    if (!seconds || std::abs(*seconds) > 1e15) return std::nullopt;
    // The 1e15 limit keeps the product at or below 1e18, which fits the 64-bit result of llround.
    // The date comes back in UTC, whatever zone the one given to xForDate was in.
    return QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000.0), Qt::UTC);
}

std::optional<double> ChartProxy::yPosition(double value) const
{
    return y_.position(value);
}

std::optional<double> ChartProxy::yValue(double position) const
{
    return y_.value(position);
}

std::optional<QPointF> ChartProxy::point(double xValue, double yValue) const
{
    const auto x = xPosition(xValue);
    const auto y = yPosition(yValue);
    if (!x || !y) return std::nullopt;
    // Scale positions count from the plot's corner, so its origin is added: with the plot's left
    // edge at 40, position 10 becomes 50.
    return QPointF(plot_.left() + *x, plot_.top() + *y);
}

double ChartProxy::bandwidth() const
{
    const auto* categories = std::get_if<CategoryScale>(&x_);
    return categories ? categories->bandwidth() : 0.0;
}

namespace {

// Accepts the bounds in either order. The slack, a billionth of the span (1e-7 for 0 to 100),
// keeps an edge value that rounding has pushed just outside.
bool inDomain(double value, double lo, double hi)
{
    if (lo > hi) std::swap(lo, hi);
    const double slack = (hi - lo) * 1e-9;
    return std::isfinite(value) && value >= lo - slack && value <= hi + slack;
}

// The axis values that fall inside the domain (for categories, the valid indices).
std::vector<double> visibleValues(const Axis& axis, double lo, double hi)
{
    std::vector<double> kept;
    for (double value : axis.values)
        if (inDomain(value, lo, hi)) kept.push_back(value);
    return kept;
}

std::vector<double> visibleX(const Chart& chart)
{
    if (!chart.xAxis) return {};
    if (const auto* domain = std::get_if<Domain>(&chart.x)) return visibleValues(*chart.xAxis, domain->lo, domain->hi);
    const int count = std::get<Categories>(chart.x).count;
    std::vector<double> kept;
    // With a count of 3 this keeps 0, 1 and 2 and drops -1, 1.5 and 3. NaN fails the first
    // comparison.
    for (double value : chart.xAxis->values)
        if (value == std::floor(value) && value >= 0 && value < count) kept.push_back(value);
    return kept;
}

std::vector<double> visibleY(const Chart& chart)
{
    return chart.yAxis ? visibleValues(*chart.yAxis, chart.y.lo, chart.y.hi) : std::vector<double>{};
}

QString labelOf(const Axis& axis, double value)
{
    return axis.label ? axis.label(value) : QString();
}

// Zero without ticks, so the default tick length takes no room by itself.
double tickRoom(const Axis& axis)
{
    return axis.ticks ? axis.tickLength : 0.0;
}

// Half a y label's line: the room the labels at the plot's top and bottom edges take beyond it.
double yHalfLine(const Chart& chart)
{
    return chart.yAxis && chart.yAxis->label ? QFontMetricsF(chart.yAxis->font).height() / 2 : 0.0;
}

// From the plot's bottom to the top of the x labels: at least the axis's spacing, and clear of the lowest y label,
// which the first x label may stand under.
double xLabelGap(const Chart& chart)
{
    // Reads xAxis unchecked: call it only when the chart has one, as layoutChart and paintChart
    // do.
    return tickRoom(*chart.xAxis) + std::max(chart.xAxis->labelSpacing, yHalfLine(chart));
}

} // namespace

// Measures the room for labels, takes it off the bounds and builds the scales over what remains.
// On the y axis's side the labels and the padding share one margin, the larger of the two: ticks
// of 4, spacing of 4 and a widest label of 30 need 38, so a padding of 10 changes nothing and one
// of 50 wins.
std::optional<ChartProxy> layoutChart(const Chart& chart, const QRectF& bounds)
{
    if (!bounds.isValid()) return std::nullopt;
    double yRoom = 0;
    const double halfLine = yHalfLine(chart);
    if (chart.yAxis) {
        const QFontMetricsF metrics(chart.yAxis->font);
        double widest = 0;
        for (double value : visibleY(chart))
            widest = std::max(widest, metrics.horizontalAdvance(labelOf(*chart.yAxis, value)));
        // The labels' room follows the axis, not today's marks, so the plot keeps its place as values change.
        yRoom = tickRoom(*chart.yAxis) + (chart.yAxis->label ? chart.yAxis->labelSpacing + widest : 0.0);
    }
    double xRoom = 0;
    if (chart.xAxis) {
        xRoom =
            chart.xAxis->label ? xLabelGap(chart) + QFontMetricsF(chart.xAxis->font).height() : tickRoom(*chart.xAxis);
    }
    QRectF plot = bounds;
    if (chart.yAxisSide == YAxisSide::leading)
        plot.setLeft(plot.left() + std::max(yRoom, chart.padding.left()));
    else
        plot.setLeft(plot.left() + chart.padding.left());
    if (chart.yAxisSide == YAxisSide::trailing)
        plot.setRight(plot.right() - std::max(yRoom, chart.padding.right()));
    else
        plot.setRight(plot.right() - chart.padding.right());
    plot.setTop(plot.top() + std::max(halfLine, chart.padding.top()));
    // Three claims share the bottom margin: the x axis's ticks and labels, the lower half of the
    // lowest y label, and the padding. The largest one covers the others.
    plot.setBottom(plot.bottom() - std::max({xRoom, halfLine, chart.padding.bottom()}));
    // Written as negated comparisons so that a NaN size is rejected too.
    if (!(plot.width() > 0) || !(plot.height() > 0)) return std::nullopt;

    std::variant<LinearScale, CategoryScale> x;
    if (const auto* domain = std::get_if<Domain>(&chart.x)) {
        x = LinearScale(domain->lo, domain->hi, 0, plot.width());
    } else {
        const Categories& categories = std::get<Categories>(chart.x);
        x = CategoryScale(categories.count, 0, plot.width(), categories.padding);
    }
    // The y range runs backwards because view coordinates grow downwards: in a plot 200 high with
    // a domain of 0 to 10, value 0 lies at 200 and value 10 at 0.
    return ChartProxy(bounds, plot, std::move(x), LinearScale(chart.y.lo, chart.y.hi, plot.height(), 0));
}

namespace {

QPen gridPen(const GridStyle& style)
{
    // A dash needs both an on and an off length. Fewer than two entries give a solid line, and
    // entries after the second are not used.
    if (style.dash.size() >= 2) return dashedPen(style.color, style.width, style.dash[0], style.dash[1]);
    return QPen(style.color, style.width, Qt::SolidLine, Qt::FlatCap);
}

// A hairline grid line sits on a pixel's centre so it stays crisp at 1×.
double crisp(double position, double width)
{
    // The rounded width decides: at 10.7 a line of width 1 moves to 10.5 and one of width 2 to 11.
    const int pixels = static_cast<int>(std::lround(width));
    return pixels % 2 == 1 ? std::floor(position) + 0.5 : std::round(position);
}

std::vector<QPointF> plotPoints(const ChartProxy& proxy, const std::vector<QPointF>& values)
{
    std::vector<QPointF> points;
    points.reserve(values.size());
    // A point without a position is left out, so the line joins its neighbours directly instead of
    // breaking there.
    for (const QPointF& value : values)
        if (const auto point = proxy.point(value.x(), value.y())) points.push_back(*point);
    return points;
}

// The visitor paintChart applies to each mark, with one overload per kind. It relies on the clip
// and antialiasing set there, and may leave its own pen or brush on the painter, which the restore
// after the loop undoes. It holds references, so it must not outlive the painter or the proxy.
struct MarkPainter {
    QPainter& painter;
    const ChartProxy& proxy;

    QRectF plot() const { return proxy.plotRect(); }

    void operator()(const LineMark& mark) const
    {
        const QPainterPath path = linePath(plotPoints(proxy, mark.points), mark.interpolation);
        if (path.isEmpty()) return;
        QPen pen(mark.paint.brush(plot(), path.boundingRect()), mark.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    void operator()(const AreaMark& mark) const
    {
        const auto baseline = proxy.yPosition(mark.baseline);
        if (!baseline) return;
        // The baseline is a data value; its position is moved by the plot's top to match the
        // points, which are already in view coordinates.
        const QPainterPath path =
            areaPath(plotPoints(proxy, mark.points), plot().top() + *baseline, mark.interpolation);
        if (!path.isEmpty()) painter.fillPath(path, mark.paint.brush(plot(), path.boundingRect()));
    }
    void operator()(const BandMark& mark) const
    {
        std::vector<QPointF> lows;
        std::vector<QPointF> highs;
        for (const BandMark::Point& point : mark.points) {
            const auto lo = proxy.point(point.x, point.low);
            const auto hi = proxy.point(point.x, point.high);
            // Both ends are dropped together, because bandPath pairs the two lists by index and
            // returns nothing when their lengths differ.
            if (!lo || !hi) continue;
            lows.push_back(*lo);
            highs.push_back(*hi);
        }
        const QPainterPath path = bandPath(lows, highs, mark.interpolation);
        if (!path.isEmpty()) painter.fillPath(path, mark.paint.brush(plot(), path.boundingRect()));
    }
    void operator()(const BarMark& mark) const
    {
        const auto x = proxy.xPosition(mark.x);
        const auto top = proxy.yPosition(mark.y);
        const auto base = proxy.yPosition(mark.baseline);
        if (!x || !top || !base) return;
        // Without a width of its own a bar fills its category's band. On a continuous x scale the
        // bandwidth is 0, so such a bar is not drawn.
        const double width = mark.width > 0 ? mark.width : proxy.bandwidth();
        if (!(width > 0)) return;
        // Centred on x. The smaller position is the upper edge, so bars below the baseline work as
        // well: a value at 150 with its baseline at 100 gives a rectangle from 100, 50 high.
        const QRectF rect(QPointF(plot().left() + *x - width / 2, plot().top() + std::min(*top, *base)),
                          QSizeF(width, std::abs(*base - *top)));
        if (rect.height() <= 0) return;
        QPainterPath path;
        if (mark.cornerRadius > 0)
            path = continuousRoundedRect(rect, mark.cornerRadius);
        else
            path.addRect(rect);
        painter.fillPath(path, mark.paint.brush(plot(), rect));
    }
    void operator()(const RuleMark& mark) const
    {
        const auto x = proxy.xPosition(mark.x);
        if (!x) return;
        painter.setPen(mark.pen);
        painter.drawLine(QPointF(plot().left() + *x, plot().top()), QPointF(plot().left() + *x, plot().bottom()));
    }
    void operator()(const PointMark& mark) const
    {
        const auto point = proxy.point(mark.point.x(), mark.point.y());
        const double radius = pointRadius(mark.symbolSize);
        if (!point || radius <= 0) return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark.color);
        painter.drawEllipse(*point, radius, radius);
    }
};

} // namespace

// Paints in layers, later ones on top: y grid, x grid, marks, y axis, x axis. The painter gets its
// own state back at the end.
void paintChart(QPainter& painter, const Chart& chart, const ChartProxy& proxy)
{
    const QRectF plot = proxy.plotRect();
    const std::vector<double> xs = visibleX(chart);
    const std::vector<double> ys = visibleY(chart);

    painter.save();
    // Off so that lines placed by crisp cover whole pixels. The restore after the marks returns to
    // this setting, so ticks are drawn without antialiasing too.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (chart.yAxis && chart.yAxis->grid) {
        painter.setPen(gridPen(*chart.yAxis->grid));
        for (double value : ys) {
            if (const auto y = proxy.yPosition(value)) {
                const double at = crisp(plot.top() + *y, chart.yAxis->grid->width);
                painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
            }
        }
    }
    if (chart.xAxis && chart.xAxis->grid) {
        painter.setPen(gridPen(*chart.xAxis->grid));
        for (double value : xs) {
            if (const auto x = proxy.xPosition(value)) {
                const double at = crisp(plot.left() + *x, chart.xAxis->grid->width);
                painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
            }
        }
    }

    // The marks are cut at the plot's edge, without antialiasing of the cut.
    painter.save();
    // Intersecting keeps a clip the caller has already set on the painter in force.
    painter.setClipRect(plot, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const MarkPainter markPainter{painter, proxy};
    for (const Mark& mark : chart.marks)
        std::visit(markPainter, mark);
    painter.restore();

    if (chart.yAxis) {
        const Axis& axis = *chart.yAxis;
        const QFontMetricsF metrics(axis.font);
        const bool leading = chart.yAxisSide == YAxisSide::leading;
        const double edge = leading ? plot.left() : plot.right();
        const double outward = leading ? -1 : 1;
        painter.setFont(axis.font);
        for (double value : ys) {
            const auto y = proxy.yPosition(value);
            if (!y) continue;
            const double at = plot.top() + *y;
            if (axis.ticks) {
                // Ticks take over the grid's stroke, dashes included; without a grid they use the
                // label colour.
                painter.setPen(axis.grid ? gridPen(*axis.grid) : QPen(axis.labelColor));
                painter.drawLine(QPointF(edge, at), QPointF(edge + outward * axis.tickLength, at));
            }
            const QString text = labelOf(axis, value);
            if (text.isEmpty()) continue;
            const double width = metrics.horizontalAdvance(text);
            const double gap = tickRoom(axis) + axis.labelSpacing;
            // The gap is the one layoutChart reserved. Leading labels are right-aligned towards
            // the plot: with the edge at 40, a gap of 8 and a width of 20, the text runs from 12
            // to 32. Trailing labels start at the gap.
            const double left = leading ? edge - gap - width : edge + gap;
            painter.setPen(axis.labelColor);
            painter.drawText(QPointF(left, at - metrics.height() / 2 + metrics.ascent()), text);
        }
    }
    if (chart.xAxis) {
        const Axis& axis = *chart.xAxis;
        const QFontMetricsF metrics(axis.font);
        const QRectF bounds = proxy.bounds();
        painter.setFont(axis.font);
        // Far left of any real coordinate, so the first label passes the overlap test.
        double lastRight = -1e300;
        for (double value : xs) {
            const auto x = proxy.xPosition(value);
            if (!x) continue;
            const double at = plot.left() + *x;
            if (axis.ticks) {
                painter.setPen(axis.grid ? gridPen(*axis.grid) : QPen(axis.labelColor));
                painter.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + axis.tickLength));
            }
            const QString text = labelOf(axis, value);
            if (text.isEmpty()) continue;
            // Whole labels only: one that would run past the view's edge is moved in, and one that would touch
            // the previous label is left out.
            const double width = metrics.horizontalAdvance(text);
            // In bounds from 0 to 300, a label 40 wide centred at 295 would start at 275 and is
            // moved to 260. The inner max keeps the upper limit from falling below the lower one,
            // which std::clamp does not allow; a label wider than the bounds then starts at their
            // left edge.
            const double left =
                std::clamp(at - width / 2, bounds.left(), std::max(bounds.left(), bounds.right() - width));
            // After a label ending at 100, the next must start at 104 or later. This counts on the
            // axis values going left to right: a label left of the previous one is dropped. Its
            // tick has been drawn by then and stays.
            if (left < lastRight + 4) continue;
            lastRight = left + width;
            painter.setPen(axis.labelColor);
            painter.drawText(QPointF(left, plot.bottom() + xLabelGap(chart) + metrics.ascent()), text);
        }
    }
    painter.restore();
}

} // namespace charts
