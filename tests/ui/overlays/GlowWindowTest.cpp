/*
 * Checks the coloured glow around the screen edge, from its stored setting to the removal of its
 * window. The setting's text picks an opacity and a band width, GlowView paints that band, and
 * GlowWindow shows it in a GlowPanel that ignores input. A request fades the panel in over 0.6 s,
 * holds it, starts the fade-out at 2 s and closes the panel at 3 s; a newer request closes the
 * older panel at once. Time comes from a manual scheduler, and the tests that read opacity curves
 * add an animation clock on top of it.
 */
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/ScreenGlowIntensity.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <chrono>

using namespace foundation;
using namespace overlays;
using namespace kit;

namespace {

using namespace std::chrono_literals;

TEST(ScreenGlowIntensity, TheStoredTextSetsOpacityAndBandWidthAndAnythingElseIsDefault)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        ScreenGlowAppearance expected;
    };
    const Case cases[] = {
        {"missing", std::nullopt, {0.7, 80}},
        {"Soft", QStringLiteral("Soft"), {0.4, 40}},
        {"Subtle", QStringLiteral("Subtle"), {0.55, 60}},
        {"Default", QStringLiteral("Default"), {0.7, 80}},
        {"Bold", QStringLiteral("Bold"), {0.85, 110}},
        {"empty", QString(), {0.7, 80}},
        {"lower-case default", QStringLiteral("default"), {0.7, 80}},
        {"lower-case bold is no case", QStringLiteral("bold"), {0.7, 80}},
        {"padded", QStringLiteral(" Soft"), {0.7, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenGlowAppearance(screenGlowIntensityFromSetting(c.stored)), c.expected) << c.name;

    // Each value must survive the trip to its stored text and back. The enumerator normal is the
    // one to watch, as its text is "Default"; changing that text would turn settings already
    // stored into unknown ones.
    for (const ScreenGlowIntensity intensity : {ScreenGlowIntensity::soft, ScreenGlowIntensity::subtle,
                                                ScreenGlowIntensity::normal, ScreenGlowIntensity::bold})
        EXPECT_EQ(screenGlowIntensityFromRaw(rawValue(intensity)), intensity);
    EXPECT_EQ(rawValue(ScreenGlowIntensity::normal), QStringLiteral("Default"));
}

TEST(GlowView, PaintsOnlyTheBandStrongestAtTheEdgeAndDoubledInTheCorners)
{
    GlowView view;
    view.resize(240, 160);
    QColor red = systemColor(SystemColor::red, ColorScheme::light);
    // The view paints with the alpha of the colour it is given, so the strength is put into the
    // colour beforehand.
    red.setAlphaF(0.85f);
    view.setGlowColor(red);
    view.setGlowWidth(40);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Full strength is 0.85 * 255, about 217, at the very edge. With a band of 40, x = 20 is half
    // way and should be near 108, and x = 41 is just past the band and must be exactly 0. The
    // tolerances absorb sampling at pixel positions.
    EXPECT_NEAR(alphaAt(0, 80), 0.85 * 255, 6) << "the colour at the edge, at the strength's alpha";
    EXPECT_NEAR(alphaAt(20, 80), 0.85 * 255 / 2, 12) << "half way across the band";
    EXPECT_EQ(alphaAt(41, 80), 0) << "nothing inside the band";
    EXPECT_EQ(alphaAt(120, 80), 0);
    // The last row and column of a 240 by 160 view are 159 and 239, so these two read the
    // outermost pixels of the far sides.
    EXPECT_NEAR(alphaAt(120, 159), 0.85 * 255, 6) << "bottom edge";
    EXPECT_NEAR(alphaAt(239, 80), 0.85 * 255, 6) << "trailing edge";
    // The point (10, 10) lies in both the left and the top band, while (10, 80) lies in the left
    // one alone, so the first must come out stronger.
    EXPECT_GT(alphaAt(10, 10), alphaAt(10, 80)) << "two gradients overlap in a corner";

    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents)) << "its hit test finds nothing";

    // A small window of the glow, over a desktop, for review.
    QImage shot(QSize(480, 300) * 2, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    {
        // The inner block ends the painter before the image is saved; an image should not be read
        // while a painter is still active on it.
        QPainter painter(&shot);
        QLinearGradient desktop(0, 0, 480, 300);
        desktop.setColorAt(0, QColor(0x3B, 0x4A, 0x6B));
        desktop.setColorAt(1, QColor(0x8C, 0x9D, 0xB8));
        painter.fillRect(QRectF(0, 0, 480, 300), desktop);
        painter.fillRect(QRectF(0, 0, 480, 24), QColor(255, 255, 255, 160)); // the menu bar the glow covers
        GlowView small;
        small.resize(480, 300);
        small.setGlowColor(red);
        small.setGlowWidth(80);
        small.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // QImage::save() does not create directories, so the output folder has to exist first.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/glow.png")));
}

TEST(GlowView, ABandWiderThanHalfTheViewCoversAllOfIt)
{
    // Bands of 40 from top and bottom need 80 of a height of 60, so no hole is left and the centre
    // is covered. With 20 the hole runs from 20 to 80 across and 20 to 40 down, and the centre
    // falls into it.
    const QPainterPath band = glowBandPath(QRectF(0, 0, 100, 60), 40);
    EXPECT_TRUE(band.contains(QPointF(50, 30)));
    EXPECT_FALSE(glowBandPath(QRectF(0, 0, 100, 60), 20).contains(QPointF(50, 30)));
}

class GlowWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered defaults apply until a test stores its own value with set(), so the glow is
        // switched on here without writing anything as a user setting.
        defaults.registerDefaults(
            {{QStringLiteral("showLowBatteryScreenGlow"), platform::Value(true)},
             {QStringLiteral("screenGlowIntensity"), platform::Value(QStringLiteral("Default"))}});
    }

    static QColor red() { return systemColor(SystemColor::red, ColorScheme::light); }
    // A QPointer turns null when its panel is destroyed, so a panel that was deleted and one that
    // is merely hidden both count as off screen. The tests need not know which of the two
    // happened.
    static bool isOnScreen(const QPointer<GlowPanel>& panel) { return panel && panel->isVisible(); }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    // Declared last, so it is destroyed first, while the scheduler and context it works with still
    // exist.
    GlowWindow glow{context};
};

TEST_F(GlowWindowTest, AGlowCoversTheMainScreenAtTheStrengthsAlphaWhateverTheColoursOwn)
{
    defaults.set(QStringLiteral("screenGlowIntensity"), platform::Value(QStringLiteral("Bold")));
    QColor halfOrange = systemColor(SystemColor::orange, ColorScheme::light);
    // The caller's alpha of 0.5 is there to be ignored. Only the colour's red, green and blue
    // should reach the panel; its alpha must be the 0.85 that belongs to "Bold".
    halfOrange.setAlphaF(0.5f);
    glow.showScreenGlow(halfOrange);

    GlowPanel* panel = glow.currentGlowPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QGuiApplication::primaryScreen()->geometry()) << "the full frame, menu bar included";
    EXPECT_EQ(panel->windowLevel(), 1000);
    const QColor edge = panel->glowView()->glowColor();
    // QColor::rgb() reports an opaque value whatever the alpha, so this compares the hue alone and
    // the alpha is checked separately.
    EXPECT_EQ(edge.rgb(), halfOrange.rgb());
    EXPECT_NEAR(edge.alphaF(), 0.85, 0.01);
    EXPECT_EQ(panel->glowView()->glowWidth(), 110);
}

TEST_F(GlowWindowTest, ThePanelLetsEveryClickThroughAndNeverTakesFocus)
{
    glow.showScreenGlow(red());
    GlowPanel* panel = glow.currentGlowPanel();
    ASSERT_NE(panel, nullptr);

    const Qt::WindowFlags flags = panel->windowFlags();
    for (const Qt::WindowType flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus,
                                      Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::Tool})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Input is let through at two levels, the widget's and the native window's. The handle exists
    // once the panel has been shown, and the flag must have reached it for clicks to go to the
    // windows below.
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_TRUE(panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_NE(QApplication::activeWindow(), panel);
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
}

TEST_F(GlowWindowTest, AGlowFadesOutTwoSecondsAfterTheRequestAndIsGoneAfterThree)
{
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    glow.showScreenGlow(red());
    QPointer<GlowPanel> panel = glow.currentGlowPanel();
    EXPECT_EQ(panel->windowOpacity(), 0.0) << "it fades in from nothing";

    // Each boundary is checked 1 ms before and exactly on it: the fade-out starts at 2000 ms, the
    // close comes at 3000 ms. Through the fade the panel stays the current one, so a new request
    // can still find and close it.
    scheduler.advance(1999ms);
    EXPECT_TRUE(isOnScreen(panel));
    scheduler.advance(1ms);
    EXPECT_TRUE(isOnScreen(panel)) << "fading out";
    EXPECT_EQ(glow.currentGlowPanel(), panel);
    scheduler.advance(999ms);
    EXPECT_TRUE(isOnScreen(panel));
    scheduler.advance(1ms);
    EXPECT_FALSE(isOnScreen(panel));
    EXPECT_EQ(glow.currentGlowPanel(), nullptr);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "nothing is scheduled while no glow shows";
}

// The fades on the test clock.
class GlowFadeTest : public GlowWindowTest {
protected:
    // The clock wraps the fixture's scheduler, so advancing it moves the animation frames and the
    // fade-out and close timers together.
    AnimationTestClock clock{scheduler};
};

TEST_F(GlowFadeTest, AGlowFadesInAndOutOnItsCurvesAndOneReplacingAnotherStartsFromNothing)
{
    const struct {
        platform::Duration at;
        double opacity;
        const char* what;
    } timeline[] = {
        {300ms, AnimationCurve::easeIn(0.6).value(0.5), "half way in, on the ease-in"},
        {600ms, 1.0, "fully in after 0.6 s"},
        {2000ms, 1.0, "held until the fade-out starts"},
        {2500ms, 1 - AnimationCurve::easeOut(1.0).value(0.5), "half way out, on the ease-out"},
    };
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "a glow replacing one on screen" : "a glow on its own");
        QPointer<GlowPanel> previous;
        if (replacing) {
            glow.showScreenGlow(red());
            // One second is past the 0.6 s fade-in, so the older panel is fully opaque. A new
            // panel that took over its opacity would then start at 1 and be caught by the check
            // for 0.
            clock.advance(1s);
            previous = glow.currentGlowPanel();
            ASSERT_DOUBLE_EQ(previous->windowOpacity(), 1.0);
        }
        glow.showScreenGlow(red());
        QPointer<GlowPanel> panel = glow.currentGlowPanel();
        EXPECT_FALSE(isOnScreen(previous)) << "the one on screen is cut off without a fade";
        EXPECT_DOUBLE_EQ(panel->windowOpacity(), 0.0) << "it fades in from nothing";
        platform::Duration now{0};
        for (const auto& step : timeline) {
            // The table holds absolute times but the clock takes steps, here 300, 300, 1400 and
            // 500 ms, with a last 500 ms after the loop to reach the close.
            clock.advance(step.at - now);
            now = step.at;
            // A window keeps its opacity in 255 steps.
            EXPECT_NEAR(panel->windowOpacity(), step.opacity, 0.005) << step.what;
        }
        clock.advance(3000ms - now);
        EXPECT_FALSE(isOnScreen(panel));
        // The animation clock gets one more frame to notice that nothing is left to animate; after
        // it the ticking must have stopped.
        clock.advance(AnimationClock::kFrameInterval);
        EXPECT_FALSE(clock.clock().isTicking());
    }
}

TEST_F(GlowWindowTest, ASecondGlowClosesTheFirstAtOnceAndKeepsItsOwnTimeline)
{
    glow.showScreenGlow(red());
    QPointer<GlowPanel> first = glow.currentGlowPanel();
    scheduler.advance(1s);
    glow.showScreenGlow(red());
    QPointer<GlowPanel> second = glow.currentGlowPanel();

    EXPECT_FALSE(isOnScreen(first)) << "cut off without a fade";
    EXPECT_NE(second, first);
    EXPECT_TRUE(isOnScreen(second));
    // The first glow would have closed at 3.0 s. The second, requested at 1.0 s, is 2999 ms old
    // here, so it stays up only if the older timers cannot reach it.
    scheduler.advance(2999ms); // 4.0 s: the first one's fade-out never ran
    EXPECT_TRUE(isOnScreen(second));
    EXPECT_EQ(glow.currentGlowPanel(), second);
    scheduler.advance(1ms);
    EXPECT_FALSE(isOnScreen(second));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(GlowWindowTest, TheFirstFadesCompletionLeavesANewerGlowAlone)
{
    glow.showScreenGlow(red());
    QPointer<GlowPanel> first = glow.currentGlowPanel();
    scheduler.advance(2500ms); // the first is fading out
    glow.showScreenGlow(red());
    QPointer<GlowPanel> second = glow.currentGlowPanel();
    EXPECT_FALSE(isOnScreen(first)) << "closed at once, mid-fade";

    scheduler.advance(500ms); // 3.0 s: the first fade completes
    EXPECT_TRUE(isOnScreen(second));
    EXPECT_EQ(glow.currentGlowPanel(), second);
    // The second glow was requested at 2.5 s, so it is due to close at 5.5 s. The steps of 500,
    // 2000 and 500 ms lead exactly there.
    scheduler.advance(2000ms); // 5.0 s: 2.5 s into the second
    EXPECT_TRUE(isOnScreen(second));
    scheduler.advance(500ms);
    EXPECT_FALSE(isOnScreen(second));
    EXPECT_EQ(glow.currentGlowPanel(), nullptr);
}

TEST_F(GlowWindowTest, WithTheSwitchOffARequestChangesNothingNotEvenTheGlowOnScreen)
{
    glow.showScreenGlow(red());
    QPointer<GlowPanel> running = glow.currentGlowPanel();
    defaults.set(QStringLiteral("showLowBatteryScreenGlow"), platform::Value(false));
    scheduler.advance(1s);

    // The switch is consulted when a glow is requested, not while one is running. The refused
    // request must come back before it touches the current panel, which then closes at its own 1 s
    // + 2 s = 3 s.
    glow.showScreenGlow(red());
    EXPECT_EQ(glow.currentGlowPanel(), running);
    EXPECT_TRUE(isOnScreen(running));
    scheduler.advance(2s); // the running glow keeps its own course
    EXPECT_FALSE(isOnScreen(running));

    glow.showScreenGlow(red());
    EXPECT_EQ(glow.currentGlowPanel(), nullptr);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(GlowWindowTest, ClosingAnOldPanelKeepsTheCurrentOne)
{
    glow.showScreenGlow(red());
    QPointer<GlowPanel> first = glow.currentGlowPanel();
    glow.showScreenGlow(red());
    GlowPanel* second = glow.currentGlowPanel();

    // Closing clears the current panel only when that is the one passed in. A late close for a
    // replaced panel, or a null pointer, would otherwise take the newer glow's place away.
    glow.closeGlowPanel(first);
    EXPECT_EQ(glow.currentGlowPanel(), second);
    glow.closeGlowPanel(nullptr);
    EXPECT_EQ(glow.currentGlowPanel(), second);
}

TEST_F(GlowWindowTest, TheGlowOnScreenGoesWithItsPresenter)
{
    QPointer<GlowPanel> panel;
    {
        // The inner scope ends this presenter while its glow is fading in, with both timers still
        // ahead. Five seconds later they would have fired at 2 s and 3 s, into an object that no
        // longer exists, had the destructor not cancelled them.
        GlowWindow own(context);
        own.showScreenGlow(red());
        panel = own.currentGlowPanel();
        ASSERT_TRUE(isOnScreen(panel));
    }
    EXPECT_FALSE(isOnScreen(panel));
    scheduler.advance(std::chrono::seconds(5)); // its fade-out and close were cancelled with it
    EXPECT_EQ(glow.currentGlowPanel(), nullptr);
}

} // namespace
