/*
 * Turns a series of energy buckets into a chart frame, its marks and a read-out, and paints them
 * in a widget that follows the pointer. The frame holds the scales and axes and depends on neither
 * the pointer nor the marks, so painting and hit testing can both lay it out and get the same
 * mapping between time and pixels. A pointer move goes through that layout to a date, then to the
 * nearest bucket, which is stored, announced and painted. Nothing laid out is kept between calls,
 * so a new series, zone or locale needs a repaint and no other refresh.
 */
#include "ui/energy/AppEnergyChart.h"

#include "ui/energy/EnergyDashboardDetailRules.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace energy;

namespace energyui {

namespace energydetail {

namespace {

constexpr double kDotSymbolSize = 60;
constexpr int kYMarks = 4;
constexpr int kXMarks = 5;

// Seconds since the epoch, the unit of the x scale. Milliseconds survive as a fraction (1500 ms
// gives 1.5), and the time zone of the date plays no part.
double secondsOf(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

QColor accent(ColorScheme scheme)
{
    return systemColor(SystemColor::controlAccent, scheme);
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

} // namespace

charts::Chart energyChartFrame(const std::vector<EnergyBucket>& series, ColorScheme scheme, const QTimeZone& zone,
                               const QLocale& locale)
{
    // The range starts inside out, so the first valid date replaces both ends. If none comes, the
    // low end stays above the high end, which is how an undated series is recognized below.
    double xLo = INFINITY;
    double xHi = -INFINITY;
    double yLo = 0; // the area starts at zero, so zero is always in range
    double yHi = 0;
    for (const EnergyBucket& bucket : series) {
        if (!bucket.ts.isValid()) continue;
        xLo = std::min(xLo, secondsOf(bucket.ts));
        xHi = std::max(xHi, secondsOf(bucket.ts));
        // A bucket whose value is infinite or not a number still widens the time scale, but must
        // not reach the value scale, where it would leave no usable range.
        if (std::isfinite(bucket.value)) {
            yLo = std::min(yLo, bucket.value);
            yHi = std::max(yHi, bucket.value);
        }
    }
    // No dates: an empty plot without time marks; one date: half an hour either side, so the scale has a width.
    const bool undated = !(xLo <= xHi);
    // The placeholder day merely gives the scale a width; the axis gets no values further down, so
    // these times are not labelled.
    if (undated) {
        xLo = 0;
        xHi = 86400;
    } else if (xLo == xHi) {
        xLo -= 1800;
        xHi += 1800;
    }
    // A flat line along zero still gets a scale of one step above it.
    if (yHi <= yLo) yHi = yLo + 1;

    charts::Chart chart;
    chart.x = charts::Domain{xLo, xHi};
    chart.y = charts::niceDomain(yLo, yHi, kYMarks);

    charts::Axis yAxis;
    // The marks come from the finished domain rather than from the raw extremes, so they fit the
    // scale that is drawn.
    yAxis.values = charts::niceTicks(chart.y.lo, chart.y.hi, kYMarks);
    yAxis.label = [](double value) { return std::isfinite(value) ? formatEnergyScore(value) : QString(); };
    yAxis.font = systemFont(10);
    yAxis.labelColor = secondary(scheme);
    yAxis.grid = defaultGrid(scheme);
    yAxis.ticks = true;
    chart.yAxis = std::move(yAxis);
    chart.yAxisSide = charts::YAxisSide::leading;

    // Within two days the marks tell the hour; over longer spans the day.
    const bool days = xHi - xLo > 2 * 86400;
    charts::Axis xAxis;
    if (!undated) xAxis.values = charts::niceTimeTicks(xLo, xHi, kXMarks, zone);
    // The chart carries this function out of the call, so it captures by value. A span of exactly
    // two days (172800 s) still shows hours; one second more switches to days.
    xAxis.label = [days, zone, locale](double seconds) {
        // Rounding undoes the division in secondsOf(): a product such as 1499.9999 becomes 1500 ms
        // again instead of losing a millisecond to truncation.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC).toTimeZone(zone);
        return days ? locale.toString(local.date(), QStringLiteral("MMM d")) : shortTimeOfDay(local.time(), locale);
    };
    xAxis.font = systemFont(10);
    xAxis.labelColor = secondary(scheme);
    xAxis.grid = defaultGrid(scheme);
    xAxis.ticks = true;
    chart.xAxis = std::move(xAxis);
    // Room for the last x label's half beyond the plot's right edge.
    chart.padding = QMarginsF(0, 0, 14, 0);
    return chart;
}

std::vector<charts::Mark> energyChartMarks(const std::vector<EnergyBucket>& series,
                                           const std::optional<EnergyBucket>& hover, ColorScheme scheme)
{
    const QColor color = accent(scheme);
    std::vector<QPointF> points;
    points.reserve(series.size());
    for (const EnergyBucket& bucket : series)
        if (bucket.ts.isValid()) points.emplace_back(secondsOf(bucket.ts), bucket.value);

    std::vector<charts::Mark> marks;
    charts::AreaMark area;
    area.points = points;
    area.baseline = 0;
    area.paint = charts::MarkPaint::gradient({{0.0, withOpacity(color, 0.5)}, {1.0, withOpacity(color, 0.05)}},
                                             {0.5, 0}, {0.5, 1}, charts::MarkPaint::Space::mark);
    area.interpolation = charts::Interpolation::linear;
    marks.emplace_back(std::move(area));

    charts::LineMark line;
    // The area took its own copy above, so the points can be moved here; moving them any earlier
    // would leave the area empty.
    line.points = std::move(points);
    line.paint = charts::MarkPaint::solid(color);
    line.interpolation = charts::Interpolation::monotone;
    marks.emplace_back(std::move(line));

    if (hover && hover->ts.isValid()) {
        const double x = secondsOf(hover->ts);
        marks.emplace_back(charts::RuleMark{x, charts::dashedPen(withOpacity(color, 0.35), 1, 3, 3)});
        marks.emplace_back(charts::PointMark{QPointF(x, hover->value), kDotSymbolSize, color});
    }
    return marks;
}

charts::Readout energyChartReadout(const EnergyBucket& bucket, ColorScheme scheme, const QTimeZone& zone,
                                   const QLocale& locale)
{
    charts::Readout readout;
    readout.sideBySide = true;
    readout.columnSpacing = 5;
    readout.horizontalPadding = 8;
    readout.verticalPadding = 4;
    readout.cornerRadius = 7;
    readout.stroke = withOpacity(accent(scheme), 0.25);
    readout.rows.push_back(
        {formatEnergyScore(bucket.value), systemFont(12, FontWeight::semibold), accent(scheme), std::nullopt, {}});
    readout.rows.push_back({readoutTime(bucket.ts, locale, zone), systemFont(10), secondary(scheme), std::nullopt, {}});
    return readout;
}

} // namespace energydetail

AppEnergyChart::AppEnergyChart(std::vector<EnergyBucket> series, QWidget* parent)
    : QWidget(parent), series_(std::move(series))
{
    setObjectName(QStringLiteral("energyChart"));
    // Without tracking, Qt delivers mouse moves only while a button is held down, and hovering
    // would select nothing.
    setMouseTracking(true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppEnergyChart::setSeries(std::vector<EnergyBucket> series)
{
    if (series == series_) return;
    series_ = std::move(series);
    update();
}

void AppEnergyChart::setTimeZone(const QTimeZone& zone)
{
    zone_ = zone;
    update();
}

void AppEnergyChart::setLocale(const QLocale& locale)
{
    locale_ = locale;
    update();
}

QSize AppEnergyChart::sizeHint() const
{
    return {400, kHeight};
}

std::optional<charts::ChartProxy> AppEnergyChart::proxy() const
{
    return charts::layoutChart(energydetail::energyChartFrame(series_, colorSchemeOf(this), zone_, locale_),
                               QRectF(rect()));
}

// Three outcomes: no location clears the choice, a location that maps to a time picks the nearest
// bucket, and a location that cannot be mapped leaves the earlier choice as it was.
void AppEnergyChart::updateHover(std::optional<QPointF> location)
{
    if (!location) return setHover(std::nullopt);
    const std::optional<charts::ChartProxy> laidOut = proxy();
    if (!laidOut) return;
    // Over the y-axis labels, left of the plot, the choice stays; nothing bounds the right or the height.
    const double x = location->x() - laidOut->plotRect().left();
    // With the plot starting at 40, a pointer at 30 gives -10 and stops here, while one at 100
    // gives 60 and goes on. The test for NaN is needed because NaN < 0 is false.
    if (std::isnan(x) || x < 0) return;
    const std::optional<QDateTime> at = laidOut->dateForX(x);
    if (!at) return;
    setHover(energydetail::nearestBucket(series_, *at));
}

// The one place that changes the hovered bucket. Moves within the reach of the same bucket end at
// the comparison, with no repaint and no signal. The bucket is stored before the signal goes out,
// so a receiver that calls hoverBucket() sees the new one.
void AppEnergyChart::setHover(std::optional<EnergyBucket> bucket)
{
    if (bucket == hover_) return;
    hover_ = std::move(bucket);
    update();
    Q_EMIT hoverBucketChanged(hover_);
}

void AppEnergyChart::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
}

void AppEnergyChart::leaveEvent(QEvent*)
{
    updateHover(std::nullopt);
}

void AppEnergyChart::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = colorSchemeOf(this);
    // Built with the same arguments as in proxy(), so the dot appears where the pointer's time was
    // looked up. The marks are added after the layout, and are not built at all when the widget
    // has no room.
    charts::Chart chart = energydetail::energyChartFrame(series_, scheme, zone_, locale_);
    const std::optional<charts::ChartProxy> laidOut = charts::layoutChart(chart, QRectF(rect()));
    if (!laidOut) return;
    chart.marks = energydetail::energyChartMarks(series_, hover_, scheme);
    QPainter painter(this);
    charts::paintChart(painter, chart, *laidOut);
    if (!hover_) return;
    const charts::Readout readout = energydetail::energyChartReadout(*hover_, scheme, zone_, locale_);
    charts::paintReadout(painter, readout, charts::readoutRect(readout, QRectF(rect()), true, 0), scheme);
}

} // namespace energyui
