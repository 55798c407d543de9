/*
 * Runs the canvas widget on a scheduler whose time moves when a test advances it. The inputs
 * decide whether the canvas's clock runs; a running clock ticks and moves its instant on, and the
 * geometry takes its phase from that instant. Other tests paint into offscreen images, either
 * through the widget or by handing a computed geometry straight to the paint function, and look at
 * the resulting pixels.
 */
#include "ui/power/FlowCanvas.h"

#include "platform/ManualScheduler.h"
#include "support/AnimationTestClock.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace powerui;
using namespace kit;

namespace {

using namespace std::chrono_literals;

FlowEndpoint endpoint(const char* id, double watts, QColor tint, bool isEstimate = false, bool reversed = false)
{
    return {QString::fromLatin1(id), watts,      tint,    QStringLiteral("laptopcomputer"),
            QString::fromLatin1(id), isEstimate, reversed};
}

// All three lie above the 1.5 W a ribbon needs, so the first ribbon exists whenever a test looks
// at it. The list mixes an estimate, a reversed flow and a small one to bring in the different
// label forms.
const std::vector<FlowEndpoint> kThree = {
    endpoint("mac", 18.4, QColor(128, 128, 128), true),
    endpoint("battery-drain", 6.2, QColor(255, 149, 0), false, true),
    endpoint("usb-00140000", 2.5, QColor(107, 107, 107), true),
};

QImage render(QWidget& widget, const QString& name)
{
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // Without this ratio the widget would fill only a quarter of the doubled image.
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // DrawChildren without the window background flag leaves untouched pixels transparent, which
    // is what lets an empty canvas count as unpainted.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
    return image;
}

int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

class FlowCanvasTest : public testing::Test {
protected:
    // Whether the clock asks for frames, once Qt has had its say.
    bool ticking()
    {
        clock.advance(0ms);
        return clock.clock().isTicking();
    }

    // Declared before the clock, which holds on to it: members are built in this order and
    // destroyed in reverse.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
};

TEST_F(FlowCanvasTest, RendersEveryShapeOffscreen)
{
    struct RenderCase {
        const char* name;
        std::vector<FlowEndpoint> endpoints;
        bool isPlaceholder;
        bool painted;
    };
    // The first and last cases show that the placeholder flag decides, not the list: no flows
    // paint nothing, while the placeholder paints even though flows are given.
    const RenderCase cases[] = {
        {"flow-canvas-empty.png", {}, false, false},
        {"flow-canvas-one.png", {endpoint("mac", 40, QColor(128, 128, 128))}, false, true},
        {"flow-canvas-three.png", kThree, false, true},
        {"flow-canvas-placeholder.png", kThree, true, true},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowCanvas canvas(scheduler);
        canvas.resize(200, 100);
        canvas.setInputs(c.endpoints, false, 4.8, c.isPlaceholder);
        const QImage image = render(canvas, QString::fromLatin1(c.name));
        EXPECT_EQ(paintedPixels(image) > 0, c.painted);
    }
}

TEST(FlowCanvasPaint, EachRibbonIsPaintedInItsOwnEndpointsTint)
{
    // The charging battery's green, the Mac's grey and the drain's orange, as the card's model gives them.
    const std::vector<FlowEndpoint> endpoints = {
        endpoint("battery", 30, QColor(4, 187, 102)),
        endpoint("mac", 20, QColor(128, 128, 128)),
        endpoint("battery-drain", 10, QColor(255, 149, 0), false, true),
    };
    const QSizeF size(240, 120);
    // Past 0.8 of the cycle: body and outline only, no highlight over them.
    const FlowCanvasGeometry geometry = flowCanvasGeometry(endpoints, size, 0.9, false);
    // The loop below pairs ribbon and endpoint by index, which holds only when no endpoint was
    // dropped for being too small.
    ASSERT_EQ(geometry.ribbons.size(), endpoints.size());
    // Not premultiplied, so the colour read back is the tint itself and not one darkened by the
    // ribbon's low opacity.
    QImage image(size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        paintFlowCanvas(painter, geometry, ColorScheme::light);
    }
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        SCOPED_TRACE(endpoints[i].id.toStdString());
        const FlowRibbon& ribbon = geometry.ribbons[i];
        // Inside the ribbon's left band, clear of its outline, the other ribbons and its label.
        const QColor painted = QColor::fromRgba(image.pixel(6, qRound((ribbon.leftTop + ribbon.leftBottom) / 2)));
        const QColor& tint = endpoints[i].tint;
        ASSERT_GT(painted.alpha(), 0);
        // A grey has no hue to compare, so it is checked by its low saturation. The coloured tints
        // are compared by hue, with some room for the rounding that translucent painting brings.
        if (tint.hsvSaturation() == 0) {
            EXPECT_LT(painted.hsvSaturation(), 20);
        } else {
            EXPECT_GT(painted.hsvSaturation(), 150);
            EXPECT_NEAR(painted.hsvHue(), tint.hsvHue(), 8);
        }
    }
}

TEST_F(FlowCanvasTest, ClockTicksOnlyWhileLiveAndNotPlaceholder)
{
    FlowCanvas canvas(scheduler);
    canvas.resize(200, 100);
    std::vector<double> ticks;
    QObject::connect(&canvas.clock(), &FlowClock::ticked, [&](double instant) { ticks.push_back(instant); });

    canvas.setInputs(kThree, false, 4.8, false);
    EXPECT_FALSE(ticking()) << "no frames at all while paused";
    clock.advance(1s);
    EXPECT_TRUE(ticks.empty());

    canvas.setInputs(kThree, true, 4.8, true);
    EXPECT_FALSE(ticking()) << "the placeholder never animates";

    canvas.setInputs(kThree, true, 4.8, false);
    EXPECT_TRUE(ticking());
    canvas.setInputs(kThree, true, 3.2, false);
    EXPECT_TRUE(canvas.clock().isRunning()) << "new inputs keep the clock going";
    clock.advance(1s);
    // About 30 a second: every other frame of the animation clock, never two within a thirtieth of a second.
    EXPECT_GE(ticks.size(), 29u);
    EXPECT_LE(ticks.size(), 32u);
    // Ticks normally lie two 16 ms frames apart, 0.032 s. The bound sits between one and two
    // frames, so a tick on two frames in a row fails.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], 0.025) << "tick " << i;

    const std::size_t live = ticks.size();
    canvas.setInputs(kThree, false, 4.8, false);
    EXPECT_FALSE(ticking());
    clock.advance(1s);
    EXPECT_EQ(ticks.size(), live);
}

TEST_F(FlowCanvasTest, PausedCanvasKeepsItsLastInstant)
{
    FlowCanvas canvas(scheduler);
    canvas.resize(200, 100);
    // The clock takes the scheduler's time when it is built, before any inputs arrive.
    const double start = secondsSinceReferenceDate(scheduler.now());
    EXPECT_EQ(canvas.clock().instant(), start);

    canvas.setInputs(kThree, true, 4.8, false);
    clock.advance(320ms); // a tick falls on every second 16 ms frame
    EXPECT_NEAR(canvas.clock().instant(), start + 0.32, 1e-9);
    // Whether a highlight is showing depends on where the start falls in the cycle, so its
    // presence is compared as well as its position.
    const std::optional<FlowHighlight> live = canvas.currentGeometry().ribbons[0].highlight;

    canvas.setInputs(kThree, false, 4.8, false);
    clock.advance(2s);
    EXPECT_NEAR(canvas.clock().instant(), start + 0.32, 1e-9);
    ASSERT_EQ(canvas.currentGeometry().ribbons[0].highlight.has_value(), live.has_value());
    if (live) {
        EXPECT_EQ(canvas.currentGeometry().ribbons[0].highlight->centreX, live->centreX);
    }

    // The 2 s spent paused are counted in: the instant jumps from 0.32 to 2.32 at once, without
    // waiting for a tick.
    canvas.setInputs(kThree, true, 4.8, false);
    EXPECT_NEAR(canvas.clock().instant(), start + 2.32, 1e-9) << "a restart takes the current instant";
}

TEST_F(FlowCanvasTest, CanvasesSharingAClockRepaintTogether)
{
    // The canvases refer to this clock, so it is declared first and outlives them. Live inputs on
    // one canvas are enough to start it for both.
    FlowClock shared(scheduler);
    FlowCanvas first(shared);
    FlowCanvas second(shared);
    first.setInputs(kThree, true, 4.8, false);
    EXPECT_TRUE(shared.isRunning());
    EXPECT_EQ(&second.clock(), &shared);
    int repaints = 0;
    QObject::connect(&shared, &FlowClock::ticked, [&] { ++repaints; });
    clock.advance(100ms);
    EXPECT_GT(repaints, 0);
}

} // namespace
