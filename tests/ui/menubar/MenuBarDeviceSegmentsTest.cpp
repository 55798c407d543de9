/*
 * Checks the strip of device segments in the menu bar: the warning tint, the level bar, the symbol
 * sizes, the layout of a column and of the whole strip, and finally the painted pixels. Most tests
 * ask for numbers or rectangles and paint nothing. The last one paints the strip into an image and
 * finds its sample points through the same column geometry, so it relies on the layout that the
 * earlier tests pin down. Segments come from one helper that varies just the fields a test cares
 * about.
 */
#include "ui/menubar/MenuBarDeviceSegments.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace devices;
using namespace menubar;

namespace {

// An empty percent stands for an unknown level, which is not the same as 0.
MenuBarDeviceSegment segment(std::optional<std::int64_t> percent, bool missing = false, bool charging = false,
                             const char* symbol = "computermouse")
{
    // Charging comes before missing here, the reverse of the parameter order. The last field is
    // set to the opposite of missing, so a device that is neither live nor missing has to be
    // adjusted by the test itself.
    return {QStringLiteral("device"), QString::fromLatin1(symbol), percent, charging, missing, !missing};
}

TEST(MenuBarDeviceStrip, TheFirstPresentSegmentBelowTwentyPicksTheTint)
{
    // Written out as a number, so a change of the tint's orange has to be made here too.
    const QColor orange(255, 149, 0);
    const QColor red(Qt::red);
    struct Case {
        const char* name;
        std::vector<MenuBarDeviceSegment> segments;
        std::optional<QColor> expected;
    };
    // A device that is no longer live but not yet missing, a state the helper cannot build.
    MenuBarDeviceSegment grace = segment(9);
    grace.isLive = false;
    // From 20 up there is no tint, 10 to 19 gives orange and below 10 red. Missing devices and
    // unknown levels are passed over, and the search ends at the first low one: 80, 15, 2 gives
    // orange although the 2 alone would be red.
    const Case cases[] = {
        {"no segments", {}, std::nullopt},
        {"twenty is not low", {segment(20)}, std::nullopt},
        {"nineteen is orange", {segment(19)}, orange},
        {"ten is still orange", {segment(10)}, orange},
        {"nine is red", {segment(9)}, red},
        {"a grace segment counts like a live one", {grace}, red},
        {"a missing device is skipped", {segment(3, true), segment(15)}, orange},
        {"a missing one alone gives none", {segment(3, true)}, std::nullopt},
        {"an unknown level is skipped", {segment(std::nullopt), segment(20)}, std::nullopt},
        {"the first low one decides, not the lowest", {segment(80), segment(15), segment(2)}, orange},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowBatteryTint(c.segments), c.expected) << c.name;
        // The view's own function must agree with the free one, so each case runs through both.
        EXPECT_EQ(MenuBarDeviceSegmentsView::lowBatteryTint(c.segments), c.expected) << c.name;
    }
}

TEST(MenuBarDeviceStrip, TheLevelBarFillsItsShareInTheLevelsColour)
{
    const QColor ink(Qt::black);
    struct Case {
        const char* name;
        MenuBarDeviceSegment segment;
        double fraction;
        QColor fill;
        // Width of the level in a track 30 points wide, empty when no level is drawn at all.
        std::optional<double> levelOf30;
    };
    // The width is the fraction times 30, but at least 2: 19 % gives 5.7, while 3 % would give 0.9
    // and is raised to 2. The minimum does not apply to an empty bar. Levels are limited to the
    // range 0 to 1, so 255 fills the bar and -5 empties it, though -5 still counts as red. A
    // missing device keeps its fraction but takes the strip's colour.
    const Case cases[] = {
        {"3 % is red and at least 2 pt wide", segment(3), 0.03, menubar::kRed, 2.0},
        {"9 % red", segment(9), 0.09, menubar::kRed, 2.7},
        {"10 % orange", segment(10), 0.10, menubar::kOrange, 3.0},
        {"19 % orange", segment(19), 0.19, menubar::kOrange, 5.7},
        {"20 % in the strip's colour", segment(20), 0.20, ink, 6.0},
        {"100 % full", segment(100), 1.0, ink, 30.0},
        {"above 100 still full", segment(255), 1.0, ink, 30.0},
        {"negative: empty", segment(-5), 0.0, menubar::kRed, std::nullopt},
        {"unknown: empty in the strip's colour", segment(std::nullopt), 0.0, ink, std::nullopt},
        {"missing: never a warning colour", segment(3, true), 0.03, ink, 2.0},
    };
    for (const Case& c : cases) {
        const MenuBarSegmentBar bar{c.segment, ink};
        EXPECT_DOUBLE_EQ(bar.fillFraction(), c.fraction) << c.name;
        EXPECT_EQ(bar.fillColor(), c.fill) << c.name;
        const auto level = bar.levelWidth(30);
        EXPECT_EQ(level.has_value(), c.levelOf30.has_value()) << c.name;
        // Reads the values only when both exist. A mismatch has already been reported by the check
        // above.
        if (level && c.levelOf30) {
            EXPECT_NEAR(*level, *c.levelOf30, 1e-9) << c.name;
        }
    }
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ((MenuBarSegmentBar{segment(3, true), ink}.opacity()), 0.4);
    EXPECT_EQ((MenuBarSegmentBar{segment(3), ink}.opacity()), 1.0);
}

TEST(MenuBarDeviceStrip, SymbolsTakeTheirSizeAndDropByName)
{
    struct Case {
        const char* symbol;
        double size;
        double drop;
    };
    // The first four names take 12 points and the rest 13. The drop depends on the name
    // separately, so symbols of equal size can still differ in it: 1 for the mice, the phone and
    // the tablet, 1.5 for the keyboard and the trackpad.
    const Case cases[] = {
        {"airpods.max", 12, 0},    {"airpodsmax", 12, 0},      {"headphones", 12, 0},      {"beats.headphones", 12, 0},
        {"airpods", 13, 0},        {"magicmouse.fill", 13, 1}, {"computermouse", 13, 1},   {"iphone", 13, 1},
        {"ipad.landscape", 13, 1}, {"keyboard", 13, 1.5},      {"trackpad.fill", 13, 1.5}, {"gamecontroller", 13, 0},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.symbol);
        EXPECT_EQ(MenuBarDeviceSegmentsView::symbolPointSize(name, false), c.size) << c.symbol;
        // With bars the symbol is one point smaller, 12 becoming 11 and 13 becoming 12.
        EXPECT_EQ(MenuBarDeviceSegmentsView::symbolPointSize(name, true), c.size - 1) << c.symbol << " with bars";
        EXPECT_EQ(MenuBarDeviceSegmentsView::symbolDrop(name), c.drop) << c.symbol;
    }
}

TEST(MenuBarDeviceStrip, AColumnHoldsSymbolBoltAndPercentInThatOrderWithTheBarBelow)
{
    const MenuBarDeviceSegmentsView withBars{{}, Qt::black, true};
    const auto charging = withBars.column(segment(54, false, true));
    // Ends the test if a part is absent, because the lines below dereference all three.
    ASSERT_TRUE(charging.bolt && charging.percent && charging.bar);
    EXPECT_EQ(charging.percentText, QStringLiteral("54%"));
    // The gaps are measured from the edge of one part to the edge of the next, so they hold
    // whatever the font makes of the text widths.
    EXPECT_NEAR(charging.bolt->left() - charging.symbol.right(), 3, 1e-9);
    EXPECT_NEAR(charging.percent->left() - charging.bolt->right(), 3, 1e-9);
    EXPECT_NEAR(charging.bar->left(), 2, 1e-9);
    EXPECT_NEAR(charging.bar->right(), charging.width - 2, 1e-9) << "inset 2 pt each side";
    EXPECT_NEAR(charging.bar->height(), 2, 1e-9);
    // The bar may reach up to 4 points into the percent's rectangle and still passes.
    EXPECT_GE(charging.bar->top(), charging.percent->bottom() - 4) << "below the row";

    // The level is known here, so the percent is left out because the device is missing and not
    // for want of a number.
    const auto missing = withBars.column(segment(54, true));
    EXPECT_FALSE(missing.percent) << "a missing device shows no percent";
    EXPECT_FALSE(missing.bolt);
    EXPECT_EQ(missing.symbolOpacity, 0.4);
    EXPECT_TRUE(missing.bar) << "but its dimmed track";

    const MenuBarDeviceSegmentsView plain{{}, Qt::black, false};
    EXPECT_FALSE(plain.column(segment(54)).bar);
    // The same symbol would be 12 points in a strip with bars.
    EXPECT_EQ(plain.column(segment(54)).symbolPointSize, 13);
}

TEST(MenuBarDeviceStrip, ColumnsStandNinePointsApart)
{
    const MenuBarDeviceSegmentsView one{{segment(50)}, Qt::black, false};
    const MenuBarDeviceSegmentsView three{{segment(50), segment(std::nullopt), segment(7, true)}, Qt::black, false};
    // An empty strip has no width but keeps the height it was asked for.
    EXPECT_EQ(MenuBarDeviceSegmentsView{}.size(19), QSizeF(0, 19));
    EXPECT_NEAR(one.size(19).width(), one.column(segment(50)).width, 1e-9);
    // The columns are measured one by one because their widths depend on what each shows: a
    // percent, an unknown level or a missing device.
    const double columns = three.column(segment(50)).width + three.column(segment(std::nullopt)).width +
                           three.column(segment(7, true)).width;
    // Three columns have two gaps and no margin outside them, which adds 18 points.
    EXPECT_NEAR(three.size(19).width(), columns + 2 * 9, 1e-9);
}

// The strip drawn at 1x into a transparent image of its own size.
QImage drawn(const MenuBarDeviceSegmentsView& view)
{
    const QSizeF size = view.size(22);
    // Rounded up so that a fractional width or height does not cut off the last pixels.
    QImage image(QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels, and the caller reads the alpha of the track, so it must
    // start fully transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, QRectF(QPointF(), size));
    // Ends the painting before the image is handed back.
    painter.end();
    return image;
}

TEST(MenuBarDeviceStrip, ALowLevelIsDrawnInItsColourOverTheTrack)
{
    const MenuBarDeviceSegmentsView view{{segment(3)}, Qt::black, true};
    const auto column = view.column(segment(3));
    const QImage image = drawn(view);
    // The column is centred vertically in the image, so its own coordinates need this offset. No
    // horizontal offset is needed, as the single column starts at the left edge.
    const double top = (image.height() - column.height) / 2;
    const int row = static_cast<int>(top + column.bar->center().y());
    // One pixel inside the level, which at 3 % has just its minimum width of 2.
    const QColor level = image.pixelColor(static_cast<int>(column.bar->left()) + 1, row);
    EXPECT_GT(level.red(), 200) << "red level at its leading end";
    // A low green value tells the red from the warning orange, whose green is 149.
    EXPECT_LT(level.green(), 60);
    // The middle of the bar lies past the short level, so only the track is sampled there. The
    // tolerance leaves room for rounding to 8-bit alpha.
    const QColor track = image.pixelColor(static_cast<int>(column.bar->center().x()), row);
    EXPECT_NEAR(track.alphaF(), 0.25, 0.05) << "the bare track at 25 %";
}

} // namespace
