/*
 * Renders menu bar images from small variations of one input and judges them by template flag,
 * size, margins and mean colour instead of by reference pictures. In the tables a case changes a
 * fresh base input, which then goes either to the renderer or to the layout function that computes
 * sizes without painting. Painted results pass through a pixel scan that reduces them to ink
 * columns and an average colour. The last two tests check the log lines for an empty template and
 * for a size without area. The renderer works with a log manager that each test creates before it.
 */
#include "support/LogLines.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include "app/StatusItemImage.h"
#include "foundation/LogManager.h"

#include <QtGui/QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace foundation;
using namespace menubar;
using namespace kit;

namespace {

// Pixels per point in the rendering tests: a 19-point height becomes 38 rows, and a one-point
// margin covers columns 0 and 1.
constexpr qreal kRetina = 2.0;

// The folder callback answers with an empty optional, so this environment offers the log no
// support folder. Tests declare the returned owner before a named renderer, so the log is
// destroyed after it.
std::unique_ptr<LogManager> memoryLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return std::make_unique<LogManager>(environment);
}

QStringList messages(LogManager& log)
{
    return testing_support::loggedMessages(log);
}

// A Mac on battery at 60 % in a light menu bar, with the battery style and every setting at its default.
StatusItemImageInput baseInput()
{
    // Just level and style are set. A case that depends on charging, a dark bar, segments or pins
    // has to set them itself, and status colours stay on unless a case turns them off.
    StatusItemImageInput input;
    input.level = 60;
    input.style = MenuBarIconType::batteryIndicator;
    return input;
}

// The first and last pixel columns holding a visible pixel, and the mean colour of the opaque ones.
struct Ink {
    // Both columns stay at -1 when no pixel is visible, and the mean then stays an invalid QColor.
    int firstColumn = -1;
    int lastColumn = -1;
    QColor mean;
};
Ink inkOf(const QImage& source)
{
    // ARGB32 holds straight colour. In a premultiplied format, white at alpha 204 would read as
    // 204 instead of 255 and pull the mean towards black.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    double r = 0, g = 0, b = 0;
    int opaque = 0;
    // Columns form the outer loop, so the first visible pixel met is in the leftmost inked column,
    // and the last assignment to lastColumn comes from the rightmost.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            // The two alpha limits differ on purpose: a soft edge pixel at alpha 120 counts
            // towards the margins but not towards the mean colour.
            if (qAlpha(pixel) > 32) {
                if (ink.firstColumn < 0) ink.firstColumn = x;
                ink.lastColumn = x;
            }
            if (qAlpha(pixel) > 200) {
                r += qRed(pixel), g += qGreen(pixel), b += qBlue(pixel);
                ++opaque;
            }
        }
    // The guard avoids dividing by zero. Purely black ink averages to exactly 0 in each channel,
    // which lets a test compare the mean with Qt::black for equality.
    if (opaque > 0) ink.mean = QColor(int(r / opaque), int(g / opaque), int(b / opaque));
    return ink;
}

// Selects the brightness check on the 0 to 255 lightness scale: white must exceed 200, black must
// stay below 60, and any skips the check.
enum class Tone { any, white, black };

TEST(StatusItemImage, ChoosesATemplateOnlyWhereTheMenuBarMayTintIt)
{
    struct Case {
        const char* name;
        std::function<void(StatusItemImageInput&)> arrange;
        bool bakedOnly;
        bool expectTemplate;
        Tone tone;
    };
    // A coloured fill alone rules out a template, so battery cases turn the colours off first to
    // let the condition they are about decide the result.
    const auto noStatusColours = [](StatusItemImageInput& in) { in.settings.batteryIndicatorStatusColors = false; };
    const Case cases[] = {
        {"battery, auto, no status colours", noStatusColours, false, true, Tone::any},
        {"battery, light appearance: white ink whatever the bar",
         [&](StatusItemImageInput& in) {
             noStatusColours(in);
             in.settings.batteryIndicatorAppearance = BatteryIconAppearance::light;
         },
         false, false, Tone::white},
        {"battery with status colours: the fill is coloured", [](StatusItemImageInput&) {}, false, false, Tone::any},
        {"battery at the critical level",
         [&](StatusItemImageInput& in) {
             // Colours are off here as in the first case, which yields a template at 60 %. The
             // drop to 10 % is therefore what forces a baked image.
             noStatusColours(in);
             in.level = 10;
         },
         false, false, Tone::any},
        {"baked on request, dark menu bar: light ink",
         [&](StatusItemImageInput& in) {
             noStatusColours(in);
             in.menuBarIsDark = true;
         },
         true, false, Tone::white},
        {"baked on request, light menu bar: dark ink", noStatusColours, true, false, Tone::black},
        {"minimal with status colours on battery above 20 %",
         [](StatusItemImageInput& in) { in.style = MenuBarIconType::minimal; }, false, true, Tone::any},
        {"minimal with status colours while charging",
         [](StatusItemImageInput& in) {
             // The case before this one has the same style and colours without charging and stays
             // a template, so charging alone makes the difference.
             in.style = MenuBarIconType::minimal;
             in.isCharging = true;
         },
         false, false, Tone::any},
        {"logo, auto colour", [](StatusItemImageInput& in) { in.style = MenuBarIconType::staticLogo; }, false, true,
         Tone::black},
        {"logo, auto colour, baked on a dark bar",
         [](StatusItemImageInput& in) {
             in.style = MenuBarIconType::staticLogo;
             in.menuBarIsDark = true;
         },
         true, false, Tone::white},
        {"logo, white",
         [](StatusItemImageInput& in) {
             in.style = MenuBarIconType::staticLogo;
             in.settings.staticLogoColor = StaticLogoColor::white;
         },
         false, false, Tone::white},
    };
    auto log = memoryLog();
    const StatusItemImageRenderer renderer(*log);
    for (const Case& c : cases) {
        StatusItemImageInput input = baseInput();
        c.arrange(input);
        const auto image = renderer.renderStatusItemImage(input, c.bakedOnly, kRetina);
        // The lines below dereference the result, so a case without an image ends the whole test
        // here, and later cases do not run.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->isTemplate, c.expectTemplate) << c.name;
        EXPECT_TRUE(hasVisiblePixels(image->image)) << c.name;
        const QColor mean = inkOf(image->image).mean;
        if (c.tone == Tone::white) {
            EXPECT_GT(mean.lightness(), 200) << c.name;
        } else if (c.tone == Tone::black) {
            EXPECT_LT(mean.lightness(), 60) << c.name;
        }
    }
}

TEST(StatusItemImage, TheBatteryIsTrimmedToOnePointBeforeItAndNoneAfter)
{
    auto log = memoryLog();
    const StatusItemImageRenderer renderer(*log);
    // With these settings the table above expects a template for false and a baked image for true,
    // so the trimming is checked for both kinds.
    for (const bool statusColours : {false, true}) {
        StatusItemImageInput input = baseInput();
        input.settings.batteryIndicatorStatusColors = statusColours;
        const auto image = renderer.renderStatusItemImage(input, false, kRetina);
        ASSERT_TRUE(image);
        const Ink ink = inkOf(image->image);
        EXPECT_EQ(ink.firstColumn, 2) << "one point of margin at 2x";
        // The width is a whole number of points, thus even in pixels. Ink ending in column 88
        // needs a width of 90, which leaves one blank column and gives 90 - 2 = 88.
        EXPECT_GE(ink.lastColumn, image->image.width() - 2) << "flush on the right, up to a whole point";
        EXPECT_EQ(image->image.height(), 38) << "the layout height, 19 points, is kept";
        EXPECT_LT(image->image.deviceIndependentSize().width(), 47) << "narrower than the layout after trimming";
        EXPECT_EQ(image->image.width() % 2, 0) << "a whole number of points";
    }
}

TEST(StatusItemImage, TheLogoIsNeverTrimmed)
{
    auto log = memoryLog();
    StatusItemImageInput input = baseInput();
    input.style = MenuBarIconType::staticLogo;
    // The renderer is a temporary that is gone after this statement, so the size check relies on
    // the result alone.
    const auto image = StatusItemImageRenderer(*log).renderStatusItemImage(input, false, kRetina);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image.deviceIndependentSize(), QSizeF(18, 18));
}

// Ids count up from device-1 and are therefore unique within one list. An empty percent stands for
// a device without a reading, and the live flag applies to the whole list.
std::vector<MenuBarDeviceSegment> segments(std::initializer_list<std::optional<std::int64_t>> percents,
                                           bool live = false)
{
    std::vector<MenuBarDeviceSegment> list;
    int n = 0;
    for (const auto& percent : percents)
        list.push_back(
            {QStringLiteral("device-%1").arg(++n), QStringLiteral("computermouse"), percent, false, false, live});
    return list;
}

// Builds one pin per segment in the same order, reusing the segment's id and percent so that pins
// and segments agree.
std::vector<MenuBarDevicePin> pinsFor(const std::vector<MenuBarDeviceSegment>& list)
{
    std::vector<MenuBarDevicePin> pins;
    for (const auto& segment : list)
        pins.push_back({{segment.id}, segment.id, DeviceKind::mouse, segment.percent, {}});
    return pins;
}

TEST(StatusItemComposition, LaysOutThePinnedDevicesAroundTheIcon)
{
    // In these cases the canvas width is the icon's frame plus 70 per segment plus 24, so three
    // devices beside the battery give 47 + 210 + 24 = 281. A hidden icon contributes 0. Battery
    // rows are 19 high, or 23 with bars. With no icon index set, every segment leads the icon.
    struct Case {
        const char* name;
        std::function<void(StatusItemImageInput&)> arrange;
        bool bakedOnly;
        bool iconShown;
        bool isTemplate;
        double frameWidth;
        QSizeF canvas;
        std::size_t leading;
        QColor strip;
    };
    const Case cases[] = {
        {"three devices with bars, battery at the standard size",
         [](StatusItemImageInput& in) {
             in.settings.menuBarDevicePinBars = true;
             in.settings.batteryIndicatorStatusColors = false;
             in.segments = segments({80, 60, 50});
         },
         false,
         true,
         true,
         47,
         {281, 23},
         3,
         Qt::black},
        {"the icon first: every segment trails it",
         [](StatusItemImageInput& in) {
             in.settings.batteryIndicatorStatusColors = false;
             in.segments = segments({80, 60});
             in.ambrelIconIndex = 0;
         },
         false,
         true,
         true,
         47,
         {47 + 140 + 24, 19},
         0,
         Qt::black},
        {"a device below 20 % with bars bakes the whole image",
         [](StatusItemImageInput& in) {
             in.settings.menuBarDevicePinBars = true;
             in.settings.batteryIndicatorStatusColors = false;
             // The dark bar shows in the expected strip colour: a baked image is not tinted
             // afterwards, so its text has to be white already.
             in.menuBarIsDark = true;
             in.segments = segments({15});
         },
         false,
         true,
         false,
         47,
         {47 + 70 + 24, 23},
         1,
         Qt::white},
        {"a live device with the icon switched off: the strip alone",
         [](StatusItemImageInput& in) {
             // Status colours stay on here, yet a template is expected, because the icon that
             // would carry them is not drawn.
             in.settings.showAmbrelIconInMenuBar = false;
             in.segments = segments({70}, true);
         },
         false,
         false,
         true,
         0,
         {0 + 70 + 24, 19},
         1,
         Qt::black},
        {"the icon stays while no device is live",
         [](StatusItemImageInput& in) {
             // Same switch as in the case above, but the device is not live, so the icon remains
             // and its 47 points count again.
             in.settings.showAmbrelIconInMenuBar = false;
             in.settings.batteryIndicatorStatusColors = false;
             in.segments = segments({70});
         },
         false,
         true,
         true,
         47,
         {47 + 70 + 24, 19},
         1,
         Qt::black},
        {"the logo in its auto colour, baked on a light bar",
         [](StatusItemImageInput& in) {
             in.style = MenuBarIconType::staticLogo;
             in.segments = segments({70});
         },
         true,
         true,
         false,
         18,
         {18 + 70 + 24, 18},
         1,
         Qt::black},
    };
    for (const Case& c : cases) {
        StatusItemImageInput input = baseInput();
        c.arrange(input);
        // Pins are derived after arrange has run, since that step fills the segments.
        input.pins = pinsFor(input.segments);
        const StatusItemComposition layout = composeStatusItemLayout(input, input.settings.staticLogoColor,
                                                                     input.settings.batteryIconAppearance, c.bakedOnly);
        EXPECT_EQ(layout.iconShown, c.iconShown) << c.name;
        EXPECT_EQ(layout.isTemplate, c.isTemplate) << c.name;
        EXPECT_EQ(layout.frameWidth, c.frameWidth) << c.name;
        EXPECT_EQ(layout.canvas, c.canvas) << c.name;
        EXPECT_EQ(layout.leadingCount, c.leading) << c.name;
        EXPECT_EQ(layout.stripColor, c.strip) << c.name;
    }
}

TEST(StatusItemComposition, ATemplateRowIsAllBlackAndTrimmedOnBothSides)
{
    auto log = memoryLog();
    StatusItemImageInput input = baseInput();
    input.settings.batteryIndicatorStatusColors = false;
    input.segments = segments({80, 40});
    input.pins = pinsFor(input.segments);
    const auto image = StatusItemImageRenderer(*log).renderStatusItemImage(input, false, kRetina);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isTemplate);
    const Ink ink = inkOf(image->image);
    EXPECT_EQ(ink.mean, QColor(Qt::black));
    EXPECT_EQ(ink.firstColumn, 2);
    // A one-point margin puts the last ink at width - 3, and rounding up to a whole point can add
    // one more blank column.
    EXPECT_GE(ink.lastColumn, image->image.width() - 4) << "one point on the right, up to a whole point";
    EXPECT_LT(image->image.width(), int((47 + 140 + 24) * kRetina));
}

TEST(StatusItemImage, AnEmptyTemplateIsLoggedOncePerRun)
{
    auto log = memoryLog();
    StatusItemImageRenderer renderer(*log);
    QImage empty(94, 38, QImage::Format_ARGB32_Premultiplied);
    // A QImage created from a size has uninitialised pixels, so it must be cleared before it can
    // count as empty.
    empty.fill(Qt::transparent);
    empty.setDevicePixelRatio(2);
    const std::vector<platform::StatusBarScreen> screens{
        {QStringLiteral("Built-in Retina Display"), {}, 2.0, 0.0, {}, {}},
        {QStringLiteral("Studio Display"), {}, 1.0, 0.0, {}, {}}};
    // Both calls go to the same renderer, and the exact match below accepts one line, so the
    // second call must add nothing.
    renderer.templateStatusItemImage({empty, true}, screens);
    renderer.templateStatusItemImage({empty, true}, screens);
    EXPECT_THAT(messages(*log),
                ::testing::ElementsAre(QStringLiteral(
                    "Menu bar icon: template render came out EMPTY (size (47.0, 19.0), reps 94x38), using baked "
                    "fallback. Screens: Built-in Retina Display @2.0x main | Studio Display @1.0x")));
}

TEST(StatusItemImage, RenderingAtASizeWithoutAreaGivesNoImageAndSaysSo)
{
    auto log = memoryLog();
    int painted = 0;
    // Counts the paint calls: the two rejected sizes must return before painting, which leaves one
    // call from the valid size.
    const auto paint = [&](QPainter&, const QRectF&) { ++painted; };
    EXPECT_FALSE(renderAsImage(paint, QSizeF(0, 19), 2, QStringLiteral("BatteryIconView"), log.get()));
    EXPECT_FALSE(renderAsImage(paint, QSizeF(47, -1), 2, QStringLiteral("BatteryIconView"), log.get()));
    EXPECT_TRUE(renderAsImage(paint, QSizeF(47, 19), 2, QStringLiteral("BatteryIconView"), log.get()));
    EXPECT_EQ(painted, 1);
    EXPECT_THAT(
        messages(*log),
        ::testing::ElementsAre(
            QStringLiteral("Error: renderAsImage called with invalid size (0.0, 19.0) for view BatteryIconView"),
            QStringLiteral("Error: renderAsImage called with invalid size (47.0, -1.0) for view BatteryIconView")));
}

} // namespace
