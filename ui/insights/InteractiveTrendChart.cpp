/*
 * Draws a dated series as a line chart that follows the pointer, and the tinted frame of a band
 * table's row. Two free functions derive the chart from its inputs: one gives the scales and axes,
 * the other the marks, and the layout needs only the first. Painting lays out that frame, adds the
 * marks and puts the read-out on top. Pointer movement uses the same layout the other way, from an
 * x position to a date and its nearest point, kept as the selection for the next paint.
 */
#include "ui/insights/InteractiveTrendChart.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/charts/ChartReadout.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace insights {

namespace {

constexpr double kLineWidth = 2;
constexpr double kSelectionDotSize = 60;

double secondsOf(const QDateTime& date)
{
    return toSeconds(date);
}

QColor secondary(ColorScheme scheme)
{
    return systemColor(SystemColor::secondaryLabel, scheme);
}

// The platform's default grid line: a faint hairline of the secondary colour.
charts::GridStyle defaultGrid(ColorScheme scheme)
{
    return {withOpacity(secondary(scheme), 0.3), 1, {}};
}

// The series' dates: the x scale covers them from the earliest to the latest. A single date, or none, gets half a
// day on either side so the scale has a width.
charts::Domain xDomain(const TrendChartInputs& inputs)
{
    // Starting with lo above hi stands for "no date yet": the first valid date sets both, and
    // without one the tests for !(lo <= hi) below still see it.
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const TrendPoint& point : inputs.points) {
        if (!point.date.isValid()) continue;
        lo = std::min(lo, secondsOf(point.date));
        hi = std::max(hi, secondsOf(point.date));
    }
    // The axis dates count only when no point has a valid date; otherwise a mark outside the
    // series' span doesn't widen the scale.
    if (!(lo <= hi) && inputs.xAxisDates) {
        for (const QDateTime& date : *inputs.xAxisDates) {
            if (!date.isValid()) continue;
            lo = std::min(lo, secondsOf(date));
            hi = std::max(hi, secondsOf(date));
        }
    }
    if (!(lo <= hi)) return {0, 86400};
    // One date t gives t − 43200 to t + 43200 seconds, which puts its point in the middle of the
    // scale.
    if (lo == hi) return {lo - 43200, hi + 43200};
    return {lo, hi};
}

// About one y mark per 30 points of height, as the platform's automatic axis spaces them.
int yMarkCount(double height)
{
    // Heights of 120 and 150 give 4 and 5 marks; anything below 75 gives 2, and 165 or more gives
    // 6.
    return std::clamp(static_cast<int>(std::lround(height / 30)), 2, 6);
}

} // namespace

charts::Chart trendChartFrame(const TrendChartInputs& inputs, ColorScheme scheme, const QTimeZone& zone)
{
    charts::Chart chart;
    const charts::Domain x = xDomain(inputs);
    chart.x = x;
    chart.y = {inputs.yDomain.lo, inputs.yDomain.hi};

    charts::Axis yAxis;
    yAxis.values = charts::niceTicks(inputs.yDomain.lo, inputs.yDomain.hi, yMarkCount(inputs.height));
    // The closure holds its own copy of the label function, so the chart may outlive `inputs`. An
    // unset function gives empty texts; calling it would throw.
    yAxis.label = [label = inputs.yAxisLabel](double value) { return label ? label(value) : QString(); };
    yAxis.font = systemFont(10);
    yAxis.labelColor = secondary(scheme);
    yAxis.grid = defaultGrid(scheme);
    chart.yAxis = std::move(yAxis);
    chart.yAxisSide = charts::YAxisSide::leading;

    charts::Axis xAxis;
    // A list that is present but empty gives an axis without marks; the automatic times come only
    // when there is no list and at least one point.
    if (inputs.xAxisDates) {
        for (const QDateTime& date : *inputs.xAxisDates)
            if (date.isValid()) xAxis.values.push_back(secondsOf(date));
    } else if (!inputs.points.empty()) {
        xAxis.values = charts::niceTimeTicks(x.lo, x.hi, 4, zone);
    }
    xAxis.label = [label = inputs.xLabel](double seconds) { return label ? label(fromSeconds(seconds)) : QString(); };
    xAxis.font = systemFont(10);
    xAxis.labelColor = secondary(scheme);
    xAxis.grid = defaultGrid(scheme);
    chart.xAxis = std::move(xAxis);
    // Room for the last x label's half beyond the plot's right edge.
    chart.padding = QMarginsF(0, 0, 4, 0);
    return chart;
}

std::vector<charts::Mark> trendChartMarks(const TrendChartInputs& inputs, const std::optional<TrendPoint>& selected,
                                          ColorScheme scheme)
{
    const QColor color = inputs.color.resolve(scheme);
    // One interpolation for band, fill and line, so the band and the fill follow the line exactly.
    constexpr auto interpolation = charts::Interpolation::monotone;
    std::vector<charts::Mark> marks;

    if (inputs.banded) {
        charts::BandMark band;
        for (const TrendPoint& point : inputs.points)
            if (point.low && point.high) band.points.push_back({secondsOf(point.date), *point.low, *point.high});
        band.paint = charts::MarkPaint::solid(withOpacity(color, 0.12));
        band.interpolation = interpolation;
        marks.emplace_back(std::move(band));
    }

    std::vector<QPointF> line;
    line.reserve(inputs.points.size());
    for (const TrendPoint& point : inputs.points)
        line.emplace_back(secondsOf(point.date), point.value);

    if (inputs.filled) {
        charts::AreaMark fill;
        // A copy, because the line mark below moves the vector away; the fill has to be built
        // before that.
        fill.points = line;
        fill.baseline = 0;
        // Strongest at the plot's top, 0.35 opacity, and fading to 0.03 at its bottom: y grows
        // downwards in these unit coordinates.
        fill.paint = charts::MarkPaint::gradient({{0.0, withOpacity(color, 0.35)}, {1.0, withOpacity(color, 0.03)}},
                                                 {0.5, 0}, {0.5, 1});
        fill.interpolation = interpolation;
        marks.emplace_back(std::move(fill));
    }

    charts::LineMark lineMark;
    lineMark.points = std::move(line);
    lineMark.width = kLineWidth;
    lineMark.interpolation = interpolation;
    if (inputs.lineGradient && !inputs.lineGradient->empty()) {
        QGradientStops stops;
        for (const auto& [at, stopColor] : *inputs.lineGradient)
            stops.append({std::clamp(at, 0.0, 1.0), stopColor.resolve(scheme)});
        // Stable, so stops at one position keep their given order and with it the direction of a
        // hard colour change. Clamping can create such ties: stops at −0.2 and 0 both land on 0.
        std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Laid from the plot's bottom (the first stop) to its top.
        lineMark.paint = charts::MarkPaint::gradient(stops, {0.5, 1}, {0.5, 0});
    } else {
        lineMark.paint = charts::MarkPaint::solid(color);
    }
    marks.emplace_back(std::move(lineMark));

    if (selected) {
        const double x = secondsOf(selected->date);
        marks.emplace_back(charts::RuleMark{x, charts::dashedPen(withOpacity(color, 0.35), 1, 3, 3)});
        marks.emplace_back(charts::PointMark{QPointF(x, selected->value), kSelectionDotSize, color});
    }
    return marks;
}

InteractiveTrendChart::InteractiveTrendChart(TrendChartInputs inputs, QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // select nothing.
    setMouseTracking(true);
    setInputs(std::move(inputs));
}

InteractiveTrendChart::~InteractiveTrendChart() = default;

void InteractiveTrendChart::setInputs(TrendChartInputs inputs)
{
    inputs_ = std::move(inputs);
    setFixedHeight(static_cast<int>(inputs_.height));
    update();
}

QSize InteractiveTrendChart::sizeHint() const
{
    return {320, static_cast<int>(inputs_.height)};
}

std::optional<charts::ChartProxy> InteractiveTrendChart::proxy() const
{
    // Computed afresh on each call from the present inputs and size, so no stored layout can go
    // stale after a resize or setInputs.
    return charts::layoutChart(insights::trendChartFrame(inputs_, colorSchemeOf(this), zone_), QRectF(rect()));
}

void InteractiveTrendChart::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = colorSchemeOf(this);
    charts::Chart chart = insights::trendChartFrame(inputs_, scheme, zone_);
    const auto laidOut = charts::layoutChart(chart, QRectF(rect()));
    if (!laidOut) return;
    chart.marks = insights::trendChartMarks(inputs_, selected_, scheme);

    QPainter painter(this);
    charts::paintChart(painter, chart, *laidOut);
    if (!selected_) return;

    const QColor color = inputs_.color.resolve(scheme);
    charts::Readout readout;
    readout.rows.push_back({inputs_.valueLabel ? inputs_.valueLabel(selected_->value) : QString(),
                            systemFont(13, FontWeight::semibold),
                            color,
                            std::nullopt,
                            {}});
    readout.rows.push_back({inputs_.dateLabel ? inputs_.dateLabel(selected_->date) : QString(),
                            systemFont(10),
                            systemColor(SystemColor::secondaryLabel, scheme),
                            std::nullopt,
                            {}});
    readout.stroke = withOpacity(color, 0.25);
    charts::paintReadout(painter, readout, charts::readoutRect(readout, QRectF(rect()), true), scheme);
}

void InteractiveTrendChart::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
}

void InteractiveTrendChart::leaveEvent(QEvent*)
{
    select(std::nullopt);
}

void InteractiveTrendChart::hover(QPointF position)
{
    const auto laidOut = proxy();
    if (!laidOut) return;
    // Over the y-axis labels, left of the plot, the selection stays; nothing bounds the right.
    const double x = position.x() - laidOut->plotRect().left();
    // NaN compares false with 0 and would pass the second test, so it is checked separately. The
    // value counts from the plot's left edge, not the widget's: with a plot starting at 30, a
    // pointer at 130 gives 100.
    if (std::isnan(x) || x < 0) return;
    const auto date = laidOut->dateForX(x);
    if (!date) return;
    select(insights::nearestTrendPoint(inputs_.points, *date));
}

void InteractiveTrendChart::select(std::optional<TrendPoint> point)
{
    // Movement that stays nearest to the same point ends here, without a repaint.
    if (point == selected_) return;
    selected_ = std::move(point);
    update();
}

ActiveBandHighlight::ActiveBandHighlight(QWidget* content, bool active, DynamicColor color, QWidget* parent)
    : QWidget(parent), active_(active), color_(color)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    // Adding `content` to the layout makes it a child of this widget, which then deletes it.
    layout->addWidget(content);
}

void ActiveBandHighlight::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    update();
}

void ActiveBandHighlight::paintEvent(QPaintEvent*)
{
    // The padding stays in both states, so switching moves nothing; only the tint and the outline come and go.
    if (!active_) return;
    const QColor color = color_.resolve(colorSchemeOf(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.fillPath(continuousRoundedRect(box, 8), withOpacity(color, 0.12));
    // A 1-point pen is centred on its path, so the path is inset by half a point: the left edge
    // then covers 0 to 1, where an uninset one would cover −0.5 to 0.5 and lose its outer half to
    // clipping.
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8), QPen(withOpacity(color, 0.5), 1));
}

} // namespace insights
