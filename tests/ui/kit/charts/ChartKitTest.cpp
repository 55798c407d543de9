/*
 * Checks the chart kit from its arithmetic up to its pixels: round axis marks, category bands, the
 * layout that maps data to places in the plot, the paths of the marks and finally a painted bar.
 * Dates enter the scales as seconds since 1970, held in doubles, and the proxy that layoutChart
 * returns turns dates into positions and back. Unusable input, such as a bound that is not a
 * number or a rectangle without room, is expected to give an empty result or a fallback.
 */
#include "ui/kit/charts/Chart.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using charts::Domain;

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}
double seconds(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

TEST(ChartScale, NiceTicksAreRoundMultiplesInsideTheRange)
{
    struct Case {
        const char* name;
        double lo, hi;
        // A target, not an exact number: asking for 5 marks between 0 and 1 gives 6.
        int count;
        // Compared exactly, so the marks cannot come from plainly multiplying the step: in doubles
        // 3 * 0.2 is 0.6000000000000001, which is not equal to 0.6.
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {"halves of a hundred", 0, 100, 3, {0, 50, 100}},
        {"fifths of one, exact decimals", 0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {"inside the range only", 0.3, 0.9, 3, {0.4, 0.6, 0.8}},
        {"either order", 100, 0, 3, {0, 50, 100}},
        {"negative values", -12, 7, 4, {-10, -5, 0, 5}},
        {"a range without width", 5, 5, 4, {5}},
        {"no count", 0, 10, 0, {}},
        {"a bound that is not a number", NAN, 10, 4, {}},
        {"an infinite bound", 0, INFINITY, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(charts::niceTicks(c.lo, c.hi, c.count), c.ticks) << c.name;
}

TEST(ChartScale, NiceDomainWidensToTheMarks)
{
    // The lower bound goes down and the upper bound up to a round mark, here 3 to 0 and 97 to 100.
    EXPECT_EQ(charts::niceDomain(3, 97, 5), (Domain{0, 100}));
    EXPECT_EQ(charts::niceDomain(0, 0.83, 4), (Domain{0, 1.0}));
    EXPECT_EQ(charts::niceDomain(4, 4, 2), (Domain{3, 5})) << "widened by one either side";
    EXPECT_EQ(charts::niceDomain(NAN, 1, 4), (Domain{0, 1}));
}

// Time marks fall on whole steps of the wall clock in the chart's zone, not on multiples of the step since 1970.
TEST(ChartScale, TimeTicksFallOnTheLocalClock)
{
    struct Case {
        const char* name;
        QDateTime lo, hi;
        int count;
        QTimeZone zone;
        std::vector<QDateTime> ticks;
    };
    const QTimeZone kolkata("Asia/Kolkata"); // UTC+5:30: local hours are half past in UTC
    ASSERT_TRUE(kolkata.isValid());
    // In the second case the range is 5:30 to 17:30 local time, and the marks are 6, 9, 12 and 15
    // o'clock in Kolkata. In the third the steps are 90, 91 and 92 days long, so no fixed number
    // of seconds could produce them.
    const Case cases[] = {
        {"a day in six-hour steps",
         utc(2026, 3, 5, 1, 7),
         utc(2026, 3, 6, 1, 7),
         4,
         QTimeZone::utc(),
         {utc(2026, 3, 5, 6), utc(2026, 3, 5, 12), utc(2026, 3, 5, 18), utc(2026, 3, 6, 0)}},
        {"local hours of a half-hour zone",
         utc(2026, 3, 5, 0, 0),
         utc(2026, 3, 5, 12, 0),
         4,
         kolkata,
         {utc(2026, 3, 5, 0, 30), utc(2026, 3, 5, 3, 30), utc(2026, 3, 5, 6, 30), utc(2026, 3, 5, 9, 30)}},
        {"a year in quarters",
         utc(2025, 12, 20),
         utc(2026, 12, 20),
         4,
         QTimeZone::utc(),
         {utc(2026, 1, 1), utc(2026, 4, 1), utc(2026, 7, 1), utc(2026, 10, 1)}},
    };
    for (const Case& c : cases) {
        std::vector<double> expected;
        for (const QDateTime& tick : c.ticks)
            expected.push_back(seconds(tick));
        EXPECT_EQ(charts::niceTimeTicks(seconds(c.lo), seconds(c.hi), c.count, c.zone), expected) << c.name;
    }
    // Unlike niceTicks, a range without width gives no mark at all. The bound of 1e300 seconds is
    // far beyond the dates QDateTime can hold.
    EXPECT_TRUE(charts::niceTimeTicks(100, 100, 4, QTimeZone::utc()).empty());
    EXPECT_TRUE(charts::niceTimeTicks(0, NAN, 4, QTimeZone::utc()).empty());
    EXPECT_TRUE(charts::niceTimeTicks(0, 1e300, 4, QTimeZone::utc()).empty());
}

TEST(ChartScale, CategoriesStandInEvenBands)
{
    // Four bands share 200, so the step is 50, and a padding of 0.2 leaves 40 of it for the band.
    // Positions are band centres: 25 for the first and 3 * 50 + 25 = 175 for the last.
    const charts::CategoryScale scale(4, 0, 200, 0.2);
    EXPECT_DOUBLE_EQ(scale.step(), 50);
    EXPECT_DOUBLE_EQ(scale.bandwidth(), 40);
    EXPECT_EQ(scale.position(0), 25.0);
    EXPECT_EQ(scale.position(3), 175.0);
    EXPECT_EQ(scale.position(4), std::nullopt);
    // 120 / 50 is 2.4, so the third band. index() clamps to the ends, while position() rejects an
    // index outside the categories.
    EXPECT_EQ(scale.index(120), 2);
    EXPECT_EQ(scale.index(-30), 0) << "beyond the ends: the nearest category";
    EXPECT_EQ(scale.index(NAN), std::nullopt);
    EXPECT_EQ(charts::CategoryScale(0, 0, 200).index(10), std::nullopt);
}

charts::Chart timeChart(charts::YAxisSide side)
{
    charts::Chart chart;
    chart.x = Domain{seconds(utc(2026, 3, 5)), seconds(utc(2026, 3, 6))};
    chart.y = {0, 100};
    charts::Axis y;
    y.values = {0, 50, 100};
    y.label = [](double v) { return QString::number(v) + u'%'; };
    chart.yAxis = y;
    chart.yAxisSide = side;
    charts::Axis x;
    x.values = {seconds(utc(2026, 3, 5, 12))};
    x.label = [](double) { return QStringLiteral("noon"); };
    x.labelSpacing = 10;
    chart.xAxis = x;
    return chart;
}

TEST(ChartProxy, PlotIsTheViewLessTheLabelsAndMapsBothWays)
{
    const QRectF bounds(0, 0, 300, 150);
    for (const auto side : {charts::YAxisSide::leading, charts::YAxisSide::trailing}) {
        const auto proxy = charts::layoutChart(timeChart(side), bounds);
        ASSERT_TRUE(proxy);
        const QRectF plot = proxy->plotRect();
        EXPECT_TRUE(bounds.contains(plot));
        if (side == charts::YAxisSide::leading) {
            EXPECT_GT(plot.left(), 10);
            EXPECT_EQ(plot.right(), bounds.right());
        } else {
            EXPECT_EQ(plot.left(), bounds.left());
            EXPECT_LT(plot.right(), bounds.right() - 10);
        }
        EXPECT_LT(plot.bottom(), bounds.bottom() - 10) << "room for the spacing and the x labels";

        // Positions count from the plot's own left edge, so this is 0 even where leading labels
        // push the plot to the right.
        EXPECT_EQ(proxy->xForDate(utc(2026, 3, 5)), 0.0);
        EXPECT_DOUBLE_EQ(*proxy->xForDate(utc(2026, 3, 6)), plot.width());
        // The last value lies outside the plot and still has to come back unchanged, so the
        // mapping must not clamp.
        for (double x : {0.0, 13.25, plot.width() / 2, plot.width(), plot.width() + 40}) {
            const auto date = proxy->dateForX(x);
            ASSERT_TRUE(date);
            // Dates hold whole milliseconds. With a day across less than 300 points, one of them
            // is about 0.0000035 points, far below the tolerance.
            EXPECT_NEAR(*proxy->xForDate(*date), x, 1e-3) << x;
        }
        // y grows downwards: the bottom of the domain sits at the plot's full height and the top
        // at 0.
        EXPECT_DOUBLE_EQ(*proxy->yPosition(0), plot.height());
        EXPECT_DOUBLE_EQ(*proxy->yPosition(100), 0);
        EXPECT_DOUBLE_EQ(*proxy->yValue(plot.height() / 2), 50);
        EXPECT_EQ(proxy->dateForX(NAN), std::nullopt);
        EXPECT_EQ(proxy->xForDate(QDateTime()), std::nullopt);
    }
}

TEST(ChartProxy, NoPlotWithoutRoomOrScaleWithoutWidth)
{
    EXPECT_FALSE(charts::layoutChart(timeChart(charts::YAxisSide::leading), QRectF(0, 0, 20, 10)));
    EXPECT_FALSE(charts::layoutChart(timeChart(charts::YAxisSide::leading), QRectF()));

    charts::Chart flat = timeChart(charts::YAxisSide::leading);
    // There is room for a plot, so the proxy exists, but with all of x at one value neither
    // direction can be computed.
    flat.x = Domain{1000, 1000};
    const auto proxy = charts::layoutChart(flat, QRectF(0, 0, 300, 150));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->xForDate(utc(2026, 3, 5)), std::nullopt);
    EXPECT_EQ(proxy->dateForX(10), std::nullopt);
}

// Every element of a path, end points and control points alike.
std::vector<QPointF> elementsOf(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

// The points a path passes through: where it starts and where each segment ends.
std::vector<QPointF> onCurvePoints(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        // Qt stores a cubic as three elements, two control points and then the end point, and
        // isCurveTo() is true for the first of them. Skipping two lands on the end.
        if (path.elementAt(i).isCurveTo()) i += 2;
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    }
    return points;
}

TEST(ChartMarks, MonotoneLinePassesThroughThePointsWithoutOvershoot)
{
    // A step: flat, a rise, flat. A plain cubic spline would dip below 0 and rise above 10 around the rise.
    const std::vector<QPointF> points{{0, 0}, {10, 0}, {20, 10}, {30, 10}, {40, 10}};
    const QPainterPath path = charts::linePath(points, charts::Interpolation::monotone);
    EXPECT_EQ(onCurvePoints(path), points);
    // A cubic stays inside the hull of its four points, so checking the elements covers the whole
    // curve.
    for (const QPointF& element : elementsOf(path)) {
        EXPECT_GE(element.y(), 0) << "control points stay inside the data's range";
        EXPECT_LE(element.y(), 10);
    }
    // The flat stretches stay flat.
    for (double t = 0; t <= 0.2; t += 0.01)
        EXPECT_NEAR(path.pointAtPercent(t).y(), 0, 1e-9);

    const QPainterPath straight = charts::linePath(points, charts::Interpolation::linear);
    EXPECT_EQ(straight.elementCount(), 5);
    EXPECT_TRUE(charts::linePath({{0, 0}}, charts::Interpolation::monotone).isEmpty());
}

TEST(ChartMarks, BandAndAreaCloseBetweenTheirEdges)
{
    // y grows downwards, so the lows have the larger values. At x = 10 the band runs from 30 to
    // 60, which puts 45 inside and 25 and 65 outside.
    const std::vector<QPointF> lows{{0, 50}, {10, 60}, {20, 55}};
    const std::vector<QPointF> highs{{0, 20}, {10, 30}, {20, 25}};
    const QPainterPath band = charts::bandPath(lows, highs, charts::Interpolation::monotone);
    EXPECT_TRUE(band.contains(QPointF(10, 45)));
    EXPECT_FALSE(band.contains(QPointF(10, 25)));
    EXPECT_FALSE(band.contains(QPointF(10, 65)));
    EXPECT_TRUE(charts::bandPath(lows, {highs[0]}, charts::Interpolation::monotone).isEmpty()) << "unequal edges";

    // The area fills the space between the highs and the baseline at 100, so at x = 10 it covers
    // 30 to 100.
    const QPainterPath area = charts::areaPath(highs, 100, charts::Interpolation::monotone);
    EXPECT_TRUE(area.contains(QPointF(10, 90)));
    EXPECT_FALSE(area.contains(QPointF(10, 20)));
}

TEST(ChartMarks, HLineRunsThroughTheMiddleAcrossTheFullWidth)
{
    const QPainterPath line = charts::hLinePath(QRectF(5, 10, 40, 2));
    ASSERT_EQ(line.elementCount(), 2);
    EXPECT_EQ(QPointF(line.elementAt(0)), QPointF(5, 11));
    EXPECT_EQ(QPointF(line.elementAt(1)), QPointF(45, 11));
}

TEST(ChartMarks, SymbolSizeIsTheDotsAreaAndDashesArePoints)
{
    // The size is an area: pi * r² = 60 gives a radius of about 4.37.
    EXPECT_DOUBLE_EQ(charts::pointRadius(60), std::sqrt(60 / std::numbers::pi));
    EXPECT_EQ(charts::pointRadius(-1), 0);
    const QPen pen = charts::dashedPen(Qt::black, 1.5, 4, 4);
    EXPECT_EQ(pen.dashPattern(), (QList<qreal>{4 / 1.5, 4 / 1.5})) << "Qt counts dashes in pen widths";
    // QPen's default square cap would add half a pen width at either end, stretching a dash of 4
    // to 5.5.
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
}

// A mark beyond the y domain is cut at the plot's edge; the axes' labels are drawn outside it.
TEST(ChartPaint, MarksAreClippedToThePlot)
{
    charts::Chart chart;
    chart.x = Domain{0, 10};
    chart.y = {0, 100};
    charts::BarMark bar;
    bar.x = 5;
    bar.y = 250;
    bar.width = 20;
    bar.paint = charts::MarkPaint::solid(Qt::red);
    chart.marks.emplace_back(bar);
    // Room above the plot but inside the image, so a bar that is not clipped would leave red
    // pixels there.
    chart.padding = QMarginsF(0, 30, 0, 0);

    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto proxy = charts::layoutChart(chart, QRectF(image.rect()));
    ASSERT_TRUE(proxy);
    {
        QPainter painter(&image);
        charts::paintChart(painter, chart, *proxy);
    }
    const QPoint centre(100, 0);
    // Two pixels to either side of the edge, so smoothing along it cannot decide the result.
    EXPECT_EQ(image.pixelColor(centre.x(), static_cast<int>(proxy->plotRect().top()) + 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(centre.x(), static_cast<int>(proxy->plotRect().top()) - 2).alpha(), 0);
}

} // namespace
