#include "ui/menubar/MenuBarDeviceSegments.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

MenuBarDeviceSegment segment(std::optional<std::int64_t> percent, bool missing = false)
{
    return {QStringLiteral("device"), percent, missing, !missing};
}

TEST(MenuBarDeviceStrip, TheFirstPresentSegmentBelowTwentyPicksTheTint)
{
    const QColor orange(255, 149, 0);
    const QColor red(Qt::red);
    struct Case {
        const char* name;
        std::vector<MenuBarDeviceSegment> segments;
        std::optional<QColor> expected;
    };
    const Case cases[] = {
        {"no segments", {}, std::nullopt},
        {"twenty is not low", {segment(20)}, std::nullopt},
        {"nineteen is orange", {segment(19)}, orange},
        {"ten is still orange", {segment(10)}, orange},
        {"nine is red", {segment(9)}, red},
        {"a missing device is skipped", {segment(5, true), segment(15)}, orange},
        {"an unknown level is skipped", {segment(std::nullopt), segment(3)}, red},
        {"the first low one decides, not the lowest", {segment(80), segment(15), segment(2)}, orange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarDeviceSegmentsView::lowBatteryTint(c.segments), c.expected) << c.name;
}

TEST(MenuBarDeviceStrip, IsThirtyFourPointsASegmentWithSixBetween)
{
    EXPECT_EQ(MenuBarDeviceSegmentsView{}.size(19), QSizeF(0, 19));
    EXPECT_EQ((MenuBarDeviceSegmentsView{{segment(50)}}).size(19), QSizeF(34, 19));
    EXPECT_EQ((MenuBarDeviceSegmentsView{{segment(50), segment(std::nullopt), segment(7, true)}}).size(19),
              QSizeF(3 * 34 + 2 * 6, 19));
}

// One segment drawn at 1x into a transparent image of its own size.
QImage drawn(const MenuBarDeviceSegmentsView& view)
{
    const QSizeF size = view.size(19);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, QRectF(QPointF(), size));
    painter.end();
    return image;
}

TEST(MenuBarDeviceStrip, TheLevelBarFillsItsShareOfTheTrackInFullInk)
{
    // The track runs from x = 4 to 30 on the row 4 points above the bottom: a quarter of it is x 4..10.5.
    const QImage image = drawn({{segment(25)}, Qt::black, true});
    const int row = image.height() - 4;
    EXPECT_EQ(qAlpha(image.pixel(6, row)), 255) << "inside the level";
    EXPECT_EQ(qAlpha(image.pixel(20, row)), 77) << "the track beyond it, at 30 %";

    const QImage withoutBars = drawn({{segment(25)}, Qt::black, false});
    EXPECT_EQ(qAlpha(withoutBars.pixel(6, row)), 0) << "no bars unless asked for";
}

TEST(MenuBarDeviceStrip, ALevelOutsideZeroToHundredIsDrawnClampedToTheTrack)
{
    // Sources pass a device's level on unchanged: 255 fills the track and stops at its end, -5 fills nothing.
    const QImage full = drawn({{segment(255)}, Qt::black, true});
    const int row = full.height() - 4;
    EXPECT_EQ(qAlpha(full.pixel(29, row)), 255) << "the whole track";
    EXPECT_EQ(qAlpha(full.pixel(31, row)), 0) << "nothing past its end";
    const QImage empty = drawn({{segment(-5)}, Qt::black, true});
    EXPECT_EQ(qAlpha(empty.pixel(4, row)), 77) << "the bare track";
}

TEST(MenuBarDeviceStrip, AMissingDeviceIsDrawnFaded)
{
    const QImage present = drawn({{segment(25)}, Qt::black, true});
    const QImage missing = drawn({{segment(25, true)}, Qt::black, true});
    const int row = present.height() - 4;
    // The track keeps its 30 %; the level goes over it at 45 % instead of full ink.
    EXPECT_EQ(qAlpha(missing.pixel(6, row)), 157) << "the level at 45 % ink";
    EXPECT_EQ(qAlpha(missing.pixel(20, row)), qAlpha(present.pixel(20, row)));
    int darkest = 0;
    for (int y = 0; y < missing.height() - 6; ++y)
        for (int x = 0; x < missing.width(); ++x)
            darkest = std::max(darkest, qAlpha(missing.pixel(x, y)));
    EXPECT_LE(darkest, 115) << "the text too";
    EXPECT_GT(darkest, 0);
}

} // namespace
