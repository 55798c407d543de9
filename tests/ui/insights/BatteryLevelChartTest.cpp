#include "ui/insights/BatteryLevelChart.h"

#include "platform/ManualScheduler.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtGui/QMouseEvent>

#include <algorithm>

#include <gtest/gtest.h>

using namespace kit;
using namespace insights;

namespace {

using insights::LevelSample;

// A whole multiple of 900 s, so the bars of a day stand at round offsets from it.
constexpr double kStart = 1'800'000'000.0;

QDateTime at(double offsetSeconds)
{
    return insights::fromSeconds(kStart + offsetSeconds);
}

// A day of samples every five minutes, draining from 90 % and charging again over the last hours.
LevelChartInputs aDay()
{
    LevelChartInputs inputs;
    for (int i = 0; i <= 288; ++i) {
        if (i > 100 && i < 130) continue; // asleep for two and a half hours
        const bool charging = i > 220;
        const int pct = charging ? 10 + (i - 220) : std::max(10, 90 - i / 3);
        inputs.samples.push_back({at(i * 300.0), pct, charging, true});
    }
    inputs.intervals = {{at(220 * 300.0), at(288 * 300.0), false}, {at(40 * 300.0), at(70 * 300.0), true}};
    inputs.windowHours = 24;
    inputs.now = at(288 * 300.0);
    return inputs;
}

void moveTo(QWidget& widget, double x)
{
    const QPointF point(x, 80);
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

class BatteryLevelChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(480, 178);
        chart.setInputs(aDay());
        QObject::connect(chart.hoverLayer(), &BatteryLevelHoverLayer::selectionChanged, [this] { ++selectionChanges; });
    }

    // The pointer's x over bar `i`, plus `offset` points, in the layer's (and the chart's) coordinates.
    double xOfBar(std::size_t i, double offset = 0) const
    {
        const auto& proxy = *chart.proxy();
        return proxy.plotRect().left() + *proxy.xForDate(chart.bars().at(i).ts) + offset;
    }
    std::optional<QDateTime> selectedTs() const
    {
        const auto& selected = chart.hoverLayer()->selected();
        return selected ? std::optional(selected->ts) : std::nullopt;
    }

    BatteryLevelChart chart;
    int selectionChanges = 0;
};

TEST_F(BatteryLevelChartTest, EqualInputsNeitherRecomputeNorRedraw)
{
    int recomputed = 0;
    QObject::connect(&chart, &BatteryLevelChart::barsChanged, [&] { ++recomputed; });
    const auto bars = chart.bars();
    chart.setInputs(aDay());
    EXPECT_EQ(recomputed, 0);

    LevelChartInputs later = aDay();
    later.now = later.now.addSecs(60);
    chart.setInputs(later);
    EXPECT_EQ(recomputed, 1);
    EXPECT_EQ(chart.bars(), insights::levelBars(later.samples, later.windowHours, later.now));
}

TEST_F(BatteryLevelChartTest, BarWidthFollowsTheWidgetsWidth)
{
    const double span = insights::levelChartDomain(chart.inputs().samples, 24, chart.inputs().now).spanSeconds();
    EXPECT_EQ(chart.barWidth(), insights::barWidthPoints(480, chart.bars(), span));
    chart.resize(200, 178);
    EXPECT_EQ(chart.barWidth(), insights::barWidthPoints(200, chart.bars(), span));
    EXPECT_LT(chart.barWidth(), insights::barWidthPoints(480, chart.bars(), span));
    EXPECT_EQ(chart.hoverLayer()->geometry(), chart.rect()) << "the layer covers the chart";
}

TEST_F(BatteryLevelChartTest, HoverChangesTheSelectionOnlyWhenTheNearestBarChanges)
{
    ASSERT_TRUE(chart.proxy());
    ASSERT_GT(chart.bars().size(), 10u);
    BatteryLevelHoverLayer& layer = *chart.hoverLayer();
    const double spacing = xOfBar(6) - xOfBar(5);
    const double plotLeft = chart.proxy()->plotRect().left();
    struct Step {
        const char* name;
        double x;
        std::size_t selected; // index of the bar
        int changes;
    };
    const Step steps[] = {
        {"onto a bar", xOfBar(5), 5, 1},
        {"within the same bar", xOfBar(5, spacing * 0.3), 5, 1},
        {"midway: the earlier bar", xOfBar(5, spacing * 0.5), 5, 1},
        {"onto the next bar", xOfBar(6, -spacing * 0.3), 6, 2},
        {"left of the plot: unchanged", plotLeft - 1, 6, 2},
        {"far right: the last bar", chart.width() + 50.0, chart.bars().size() - 1, 3},
    };
    for (const Step& step : steps) {
        moveTo(layer, step.x);
        EXPECT_EQ(selectedTs(), chart.bars().at(step.selected).ts) << step.name;
        EXPECT_EQ(selectionChanges, step.changes) << step.name;
    }
    leave(layer);
    EXPECT_EQ(selectedTs(), std::nullopt);
    EXPECT_EQ(selectionChanges, 4);
    leave(layer);
    EXPECT_EQ(selectionChanges, 4) << "leaving twice changes nothing";
}

TEST_F(BatteryLevelChartTest, SelectionSurvivesNewInputsUntilTheNextMove)
{
    BatteryLevelHoverLayer& layer = *chart.hoverLayer();
    moveTo(layer, xOfBar(3));
    const LevelSample held = *layer.selected();

    LevelChartInputs moved = aDay();
    for (LevelSample& sample : moved.samples)
        sample.ts = sample.ts.addSecs(3 * 3600);
    moved.now = moved.now.addSecs(3 * 3600);
    chart.setInputs(moved);
    EXPECT_EQ(layer.selected(), held) << "the copy it holds, though no bar stands there now";

    moveTo(layer, xOfBar(3));
    EXPECT_EQ(selectedTs(), chart.bars().at(3).ts);
    EXPECT_NE(selectedTs(), held.ts);
}

TEST_F(BatteryLevelChartTest, WithoutAPlotHoverChangesNothingButLeavingClears)
{
    BatteryLevelHoverLayer& layer = *chart.hoverLayer();
    moveTo(layer, xOfBar(3));
    const auto held = selectedTs();
    chart.resize(0, 0);
    EXPECT_FALSE(chart.proxy());
    moveTo(layer, 10);
    EXPECT_EQ(selectedTs(), held);
    leave(layer);
    EXPECT_EQ(selectedTs(), std::nullopt);
}

QImage picture(QWidget& widget, const QColor& background, qreal scale = 1)
{
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Bars above 20 % are green and those at 20 % red; the PNGs of both schemes are for looking at.
TEST_F(BatteryLevelChartTest, DrawsHealthyBarsGreenAndLowOnesRed)
{
    LevelChartInputs inputs;
    for (int i = 0; i <= 24; ++i)
        inputs.samples.push_back({at(i * 300.0), i < 12 ? 21 : 20, false, false});
    inputs.windowHours = 6;
    inputs.now = inputs.samples.back().ts;
    BatteryLevelChart levels;
    levels.resize(480, 178);
    levels.setInputs(inputs);
    const auto& proxy = *levels.proxy();
    const QImage drawn = picture(levels, Qt::white);
    const auto probe = [&](const LevelSample& bar) {
        const QPointF point = *proxy.point(insights::toSeconds(bar.ts), 8);
        return drawn.pixelColor(point.toPoint());
    };
    const QColor healthy = probe(levels.bars().front());
    const QColor low = probe(levels.bars().back());
    EXPECT_GT(healthy.green(), healthy.red() + 60) << qPrintable(healthy.name());
    EXPECT_GT(low.red(), low.green() + 60) << qPrintable(low.name());

    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&chart, scheme);
        moveTo(*chart.hoverLayer(), xOfBar(chart.bars().size() - 12));
        const QImage image = picture(chart, systemColor(SystemColor::windowBackground, scheme), 2);
        leave(*chart.hoverLayer());
        const QString name =
            scheme == ColorScheme::light ? QStringLiteral("level-light.png") : QStringLiteral("level-dark.png");
        EXPECT_TRUE(image.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
    }
}

// Many short runs of both kinds, some touching: each run's band, strip and symbol look as they do when it is the
// chart's only run, wherever no other run's band comes within a point of it.
TEST_F(BatteryLevelChartTest, ManyRunsDrawEachRunAsItAloneDraws)
{
    LevelChartInputs inputs = aDay();
    inputs.intervals.clear();
    for (int i = 0; i < 40; ++i) {
        const double start = i * 2100.0;
        // Every third run ends where the next begins; the last ones are wide enough for their symbols.
        const double length = i % 3 == 0 ? 2100.0 : (i > 36 ? 1800.0 : 700.0);
        inputs.intervals.push_back({at(start), at(start + length), i % 2 == 1});
    }
    const auto drawn = [&](std::vector<ChargeInterval> intervals, qreal scale) {
        LevelChartInputs only = inputs;
        only.intervals = std::move(intervals);
        BatteryLevelChart levels;
        levels.resize(480, 178);
        levels.setInputs(only);
        return picture(levels, Qt::white, scale);
    };
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage all = drawn(inputs.intervals, scale);
        const auto& proxy = *chart.proxy();
        const QRectF plot = proxy.plotRect();
        const auto span = [&](const ChargeInterval& run) {
            const double xs = plot.left() + *proxy.xForDate(run.start);
            const double band =
                insights::intervalMarks(*proxy.xForDate(run.end) - *proxy.xForDate(run.start)).bandWidth;
            return std::pair(xs, xs + band);
        };
        int compared = 0;
        for (std::size_t i = 0; i < inputs.intervals.size(); ++i) {
            const auto [left, right] = span(inputs.intervals[i]);
            const bool crowded = std::any_of(inputs.intervals.begin(), inputs.intervals.end(), [&](const auto& other) {
                const auto [l, r] = span(other);
                return &other != &inputs.intervals[i] && l < right + 1 && r > left - 1;
            });
            if (crowded) continue;
            const QImage alone = drawn({inputs.intervals[i]}, scale);
            const QRect columns = QRectF(QPointF(left, 0), QPointF(right, 178)).toAlignedRect();
            const QRect pixels(columns.topLeft() * scale, columns.size() * scale);
            EXPECT_EQ(all.copy(pixels), alone.copy(pixels)) << "run " << i;
            ++compared;
        }
        EXPECT_GT(compared, 10);
    }
}

// Drawn on a thread of the global pool and handed back through the scheduler.
class OffThreadLevelChartTest : public testing::Test {
protected:
    // The pool's drawings and the posts they hand back, until none is left.
    void deliver()
    {
        do
            QThreadPool::globalInstance()->waitForDone();
        while (scheduler.runPending() > 0);
    }
    static QImage drawnOnTheMainThread(const LevelChartInputs& inputs, ColorScheme scheme)
    {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        BatteryLevelChart levels(&window);
        levels.resize(480, 178);
        levels.setInputs(inputs);
        return picture(levels, Qt::white);
    }

    platform::ManualScheduler scheduler;
};

// In both schemes (the colours are read on the main thread before the drawing leaves it), the picture that arrives
// is, pixel for pixel, the one the main thread draws; until then the chart shows nothing, and hidden it asks for none.
TEST_F(OffThreadLevelChartTest, DeliversThePictureTheMainThreadDraws)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.resize(480, 178);
        auto* levels = new BatteryLevelChart(scheduler, &window);
        levels->resize(480, 178);
        levels->setInputs(aDay());
        deliver();
        EXPECT_FALSE(levels->picturePending()) << "hidden";

        window.show();
        EXPECT_TRUE(levels->picturePending());
        QImage empty(levels->size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::white);
        EXPECT_EQ(picture(*levels, Qt::white), empty) << "nothing is shown before the picture arrives";

        deliver();
        EXPECT_FALSE(levels->picturePending());
        EXPECT_EQ(picture(*levels, Qt::white), drawnOnTheMainThread(aDay(), scheme));
    }
}

// A picture drawn for inputs since replaced never shows: only the one for the new inputs arrives.
TEST_F(OffThreadLevelChartTest, DropsAPictureDrawnForAnOlderState)
{
    LevelChartInputs later = aDay();
    later.intervals.pop_back();
    later.samples.resize(200);

    auto levels = std::make_unique<BatteryLevelChart>(scheduler);
    levels->resize(480, 178);
    levels->setInputs(aDay());
    levels->show();
    int delivered = 0;
    QObject::connect(levels.get(), &BatteryLevelChart::pictureDelivered, [&] { ++delivered; });
    scheduler.runPending();
    QThreadPool::globalInstance()->waitForDone(); // the day's picture is drawn and on its way
    // Almost always still on its way; had runPending() already taken it, it was current then.
    const int before = delivered;
    levels->setInputs(later);
    EXPECT_TRUE(levels->picturePending());
    deliver();
    EXPECT_EQ(delivered, before + 1);
    EXPECT_EQ(picture(*levels, Qt::white), drawnOnTheMainThread(later, ColorScheme::light));
}

// A chart that goes while its picture is drawn takes the hand-back with it: the drawing, finishing after both the
// chart and its scheduler have gone, posts nowhere (the sanitizers see any use of the freed scheduler).
TEST(OffThreadLevelChartLifetime, ADrawingThatOutlivesTheChartAndItsSchedulerPostsNothing)
{
    auto scheduler = std::make_unique<platform::ManualScheduler>();
    auto levels = std::make_unique<BatteryLevelChart>(*scheduler);
    levels->resize(480, 178);
    levels->setInputs(aDay());
    levels->show();
    scheduler->runPending(); // the drawing starts on the pool
    levels.reset();
    scheduler.reset();
    QThreadPool::globalInstance()->waitForDone();
    SUCCEED();
}

} // namespace
