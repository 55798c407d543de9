/*
 * Drives a trend chart with synthetic mouse events, then reads back its selected point or its
 * rendered pixels. The fixture holds one chart with four daily points, and its helpers turn a date
 * into a widget x through the chart's proxy, so tests name dates instead of pixels. Events are
 * sent directly and handled before the helper returns, so a check may follow at once. The mark
 * tests call the mark builder without a widget, and one more test measures the size and tint of a
 * highlighted row.
 */
#include "ui/insights/InteractiveTrendChart.h"

#include "ui/kit/SystemColor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QMouseEvent>

#include "support/PictureChecks.h"
#include <gtest/gtest.h>

using namespace kit;
using namespace insights;

namespace {

// Midnight UTC, n days after 1 March 2026. The fixed zone keeps neighbouring points exactly 24
// hours apart, which the midway step of the hover test relies on.
QDateTime day(int n)
{
    return QDateTime(QDate(2026, 3, 1).addDays(n), QTime(0, 0), Qt::UTC);
}

TrendChartInputs inputs(std::vector<TrendPoint> points)
{
    TrendChartInputs s;
    s.points = std::move(points);
    s.color = dynamicColor(SystemColor::green);
    s.height = 130;
    s.yDomain = {90, 101};
    s.xLabel = [](const QDateTime& d) { return d.toString(QStringLiteral("MMM d")); };
    s.yAxisLabel = [](double v) { return QString::number(v) + u'%'; };
    s.valueLabel = [](double v) { return QString::number(v, 'f', 1) + u'%'; };
    s.dateLabel = [](const QDateTime& d) { return d.toString(QStringLiteral("ddd, MMM d")); };
    return s;
}

std::vector<TrendPoint> fourDays()
{
    return {{day(0), 100, {}, {}}, {day(1), 98, {}, {}}, {day(2), 97, {}, {}}, {day(3), 95, {}, {}}};
}

void moveTo(QWidget& widget, double x)
{
    const QPointF at(x, 60);
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// The widget drawn over `background` (transparent: only what it paints itself).
QImage picture(QWidget& widget, const QColor& background = Qt::transparent, qreal scale = 1)
{
    // At scale 2 a 400 by 130 widget gets 800 by 260 pixels. The device pixel ratio keeps painting
    // in widget units, so the content fills the larger image instead of a quarter of it.
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    // Without DrawWindowBackground the widget's own background stays out of the image, where the
    // ink checks would count it.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class InteractiveTrendChartTest : public testing::Test {
protected:
    void SetUp() override { chart.resize(400, 130); }

    // The pointer's x over `date`, in the widget's coordinates.
    double xOf(const QDateTime& date) const
    {
        const auto proxy = chart.proxy();
        // xForDate() counts from the plot's left edge, hence the offset. The proxy and the result
        // are dereferenced unchecked, so the chart must have a plot and the date a place on it.
        return proxy->plotRect().left() + *proxy->xForDate(date);
    }
    std::optional<QDateTime> selectedDate() const
    {
        return chart.selected() ? std::optional(chart.selected()->date) : std::nullopt;
    }

    InteractiveTrendChart chart{inputs(fourDays())};
};

TEST_F(InteractiveTrendChartTest, HoverSelectsTheNearestPointAndLeavingClearsIt)
{
    ASSERT_TRUE(chart.proxy());
    const QRectF plot = chart.proxy()->plotRect();
    struct Step {
        const char* name;
        double x; // NAN: the pointer leaves
        std::optional<QDateTime> selected;
    };
    // The steps share one chart and run in order, so an unchanged step expects the date left by
    // the step before it. At 13 hours past day(1) the next point is only 11 hours away and wins;
    // at 12 hours both are equally far.
    const Step steps[] = {
        {"over a point", xOf(day(1)), day(1)},
        {"nearer the next one", xOf(day(1).addSecs(13 * 3600)), day(2)},
        {"midway: the earlier of the two", xOf(day(1).addSecs(12 * 3600)), day(1)},
        {"left of the plot, over the labels: unchanged", plot.left() - 5, day(1)},
        {"right of the plot: the nearest in time", plot.right() + 60, day(3)},
        {"a position that is not a number: unchanged", NAN, day(3)},
    };
    for (const Step& step : steps) {
        moveTo(chart, step.x);
        EXPECT_EQ(selectedDate(), step.selected) << step.name;
    }
    leave(chart);
    EXPECT_EQ(selectedDate(), std::nullopt);
    // The same x kept day(1) in the steps above. With the selection now empty, it shows that this
    // area keeps the state and does not pick the first point.
    moveTo(chart, plot.left() - 5);
    EXPECT_EQ(selectedDate(), std::nullopt) << "left of the plot selects nothing new";
}

TEST_F(InteractiveTrendChartTest, ANewSeriesKeepsTheSelectedCopyUntilThePointerMoves)
{
    moveTo(chart, xOf(day(2)));
    ASSERT_EQ(selectedDate(), day(2));
    // The new series has no day(2), so a selection stored as an index or looked up again would
    // fail the next check.
    chart.setInputs(inputs({{day(10), 80, {}, {}}, {day(11), 81, {}, {}}}));
    EXPECT_EQ(chart.selected(), (TrendPoint{day(2), 97, {}, {}}));
    moveTo(chart, chart.proxy()->plotRect().left() + 1);
    EXPECT_EQ(selectedDate(), day(10));
}

TEST_F(InteractiveTrendChartTest, AnEmptySeriesSelectsNothingAndDrawsItsAxes)
{
    InteractiveTrendChart empty(inputs({}));
    empty.resize(400, 130);
    moveTo(empty, 200);
    EXPECT_EQ(empty.selected(), std::nullopt);
    EXPECT_GT(inkShare(picture(empty), Qt::transparent), 0) << "grid lines and y labels";
}

// Returns the first band, or null if there is none. The pointer refers into `marks`, so the vector
// must outlive it.
const charts::BandMark* bandOf(const std::vector<charts::Mark>& marks)
{
    for (const charts::Mark& mark : marks)
        if (const auto* band = std::get_if<charts::BandMark>(&mark)) return band;
    return nullptr;
}

TEST(TrendChartMarks, BandSkipsPointsWithoutBothEdgesWhileLineAndFillKeepThem)
{
    // Day 1 has an upper edge of 34 but no lower one, so the band joins days 0 and 2 while the
    // line still passes through 31.
    TrendChartInputs s = inputs({{day(0), 30, 28, 33}, {day(1), 31, std::nullopt, 34}, {day(2), 32, 29, 35}});
    s.banded = true;
    s.filled = true;
    const auto marks = insights::trendChartMarks(s, std::nullopt, ColorScheme::light);
    ASSERT_EQ(marks.size(), 3u);
    const charts::BandMark* band = bandOf(marks);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->points.size(), 2u);
    EXPECT_EQ(band->points[0].x, insights::toSeconds(day(0)));
    EXPECT_EQ(band->points[1].x, insights::toSeconds(day(2)));
    // std::get throws on another alternative, so these lines also fix the order: area at index 1,
    // line at 2, which leaves index 0 to the band.
    EXPECT_EQ(std::get<charts::AreaMark>(marks[1]).points.size(), 3u);
    EXPECT_EQ(std::get<charts::LineMark>(marks[2]).points.size(), 3u);
}

TEST(TrendChartMarks, LineOnlyInItsColourOrGradientAndSelectionAddsRuleAndDot)
{
    TrendChartInputs s = inputs(fourDays());
    const QColor green = systemColor(SystemColor::green, ColorScheme::dark);
    auto marks = insights::trendChartMarks(s, std::nullopt, ColorScheme::dark);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::get<charts::LineMark>(marks[0]).paint, charts::MarkPaint::solid(green));

    // The line gets a gradient while s.color stays green. The rule is still expected in green, so
    // it follows the series colour and not the line's paint.
    s.lineGradient = std::vector<std::pair<double, DynamicColor>>{{0, dynamicColor(SystemColor::blue)},
                                                                  {1, dynamicColor(SystemColor::red)}};
    marks = insights::trendChartMarks(s, s.points[1], ColorScheme::dark);
    ASSERT_EQ(marks.size(), 3u);
    const charts::MarkPaint& paint = std::get<charts::LineMark>(marks[0]).paint;
    EXPECT_EQ(paint.stops.front().second, systemColor(SystemColor::blue, ColorScheme::dark));
    // Qt's y grows downwards, so the larger start y is the lower end and low values take the first
    // stop, here blue.
    EXPECT_GT(paint.start.y(), paint.end.y()) << "the first stop at the plot's bottom";
    const auto& rule = std::get<charts::RuleMark>(marks[1]);
    EXPECT_EQ(rule.x, insights::toSeconds(day(1)));
    EXPECT_EQ(rule.pen.color(), withOpacity(green, 0.35));
    const auto& dot = std::get<charts::PointMark>(marks[2]);
    EXPECT_EQ(dot.point, QPointF(insights::toSeconds(day(1)), 98));
    EXPECT_EQ(dot.symbolSize, 60);
}

// The row keeps its padding in both states; only the active one is tinted (and outlined) in the band's colour.
TEST(ActiveBandHighlightTest, TintsOnlyTheActiveRowAndKeepsItsPadding)
{
    auto* content = new QWidget;
    content->setFixedSize(100, 20);
    ActiveBandHighlight row(content, false, dynamicColor(SystemColor::orange));
    row.adjustSize();
    EXPECT_EQ(row.size(), QSize(116, 30));
    EXPECT_EQ(inkShare(picture(row), Qt::transparent), 0);

    row.setActive(true);
    EXPECT_EQ(row.size(), QSize(116, 30));
    // The middle of the 116 by 30 row. An alpha of 0.12 is about 31 of 255, and a premultiplied
    // pixel keeps few colour steps at that level, hence the tolerance on the hue.
    const QColor tint = picture(row).pixelColor(58, 15);
    const QColor orange = systemColor(SystemColor::orange, ColorScheme::light);
    EXPECT_NEAR(tint.alphaF(), 0.12, 0.02);
    EXPECT_NEAR(tint.hue(), orange.hue(), 3) << qPrintable(tint.name());
}

// The read-out shows at the top centre while a point is selected; the PNGs are for looking at.
TEST_F(InteractiveTrendChartTest, DrawsInBothSchemes)
{
    TrendChartInputs s = inputs({{day(0), 31, 27, 34},
                                 {day(1), 33, 29, 36},
                                 {day(2), 30, 28, 33},
                                 {day(3), 35, 31, 39},
                                 {day(4), 34, 30, 37},
                                 {day(5), 36, 33, 40}});
    s.yDomain = {20, 45};
    s.height = 150;
    s.banded = true;
    s.filled = true;
    s.lineGradient = std::vector<std::pair<double, DynamicColor>>{{0, dynamicColor(SystemColor::blue)},
                                                                  {0.5, dynamicColor(SystemColor::green)},
                                                                  {1, dynamicColor(SystemColor::orange)}};
    chart.setInputs(s);
    chart.resize(420, 150);
    // QImage::save() does not create directories, so the folder has to exist before the loop.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&chart, scheme);
        // The dark pass begins with the selection of the light pass, which would otherwise put the
        // read-out into the plain picture.
        leave(chart);
        const QColor background = systemColor(SystemColor::windowBackground, scheme);
        const QImage plain = picture(chart, background, 2);
        moveTo(chart, xOf(day(3)));
        const QImage hovered = picture(chart, background, 2);
        EXPECT_NE(plain, hovered);
        const QString name =
            scheme == ColorScheme::light ? QStringLiteral("trend-light.png") : QStringLiteral("trend-dark.png");
        EXPECT_TRUE(hovered.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
    }
}

} // namespace
