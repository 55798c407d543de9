/*
 * Fixes the dropdown's sizing and section rules as plain functions of their inputs, so no window
 * is opened. The tables feed in a measured height, a frame or a set of flags and compare the
 * result, with the limits and the values just beside them among the rows.
 */
#include "ui/dropdown/DropdownLayout.h"

#include <gtest/gtest.h>

using namespace dropdown;

namespace {

// The cap is the visible height less 20, or 780 without a screen, and the floor of 360 wins over
// the cap. With a visible height of 370 the cap would be 350, yet 360 comes out, so the floor has
// to be applied last.
TEST(DropdownLayout, TargetHeightStaysBetween360AndTheScreensCap)
{
    const struct {
        const char* name;
        double measured;
        std::optional<double> visibleHeight;
        double expected;
    } cases[] = {
        {"short content is raised to 360", 200, 900, 360},
        {"content that fits is used as measured", 500, 900, 500},
        {"tall content is capped 20 below the visible height", 1000, 900, 880},
        {"a small screen still allows 360", 1000, 300, 360},
        {"a screen just above the floor caps at its height less 20", 1000, 370, 360},
        {"no main screen caps at 780", 1000, std::nullopt, 780},
        {"no main screen keeps the floor", 200, std::nullopt, 360},
        {"the first derivation's 600 fits a common screen", 600, 875, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(targetHeight(c.measured, c.visibleHeight), c.expected);
    }
}

// A difference of up to and including 0.5 gives nullopt, which means the frame stays as it is.
// Beyond that only the height changes: going from 400 to 360 moves the bottom edge from 424 to 384
// while the top stays at 24.
TEST(DropdownLayout, PinnedFrameKeepsTheTopEdgeAndIgnoresHalfAPoint)
{
    const QRectF frame(100, 24, 320, 400);
    const struct {
        const char* name;
        double height;
        std::optional<QRectF> expected;
    } cases[] = {
        {"same height", 400, std::nullopt},
        {"0.4 taller", 400.4, std::nullopt},
        {"exactly 0.5 shorter", 399.5, std::nullopt},
        {"one point taller grows at the bottom", 401, QRectF(100, 24, 320, 401)},
        {"shrinks at the bottom", 360, QRectF(100, 24, 320, 360)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QRectF> pinned = pinnedFrame(frame, c.height);
        // An assertion that ends the test, because the expected value is dereferenced below and
        // must not be empty there.
        ASSERT_EQ(pinned.has_value(), c.expected.has_value());
        if (pinned) {
            EXPECT_EQ(*pinned, *c.expected);
            EXPECT_DOUBLE_EQ(pinned->top(), frame.top());
        }
    }
}

// Overlay bars float over the content and cost no width; legacy bars take 16 of the 320 points.
TEST(DropdownLayout, ContentWidthLeavesRoomForLegacyScrollBars)
{
    EXPECT_DOUBLE_EQ(contentWidth(platform::ScrollerStyle::overlay), 320);
    EXPECT_DOUBLE_EQ(contentWidth(platform::ScrollerStyle::legacy), 304);
}

TEST(DropdownLayout, VersionFallsBackTo1Point0)
{
    EXPECT_EQ(appVersionText(QStringLiteral("2.3.1")), QStringLiteral("2.3.1"));
    EXPECT_EQ(appVersionText(std::nullopt), QStringLiteral("1.0"));
}

// The devices section is hidden only when monitoring is off and the list is empty; either one
// alone keeps it. The result is a set and carries no display order, which is why devicesFirst is
// asked separately.
TEST(DropdownLayout, VisibleSectionsFollowBatteryEnergyAndDevices)
{
    using S = MenuBarSection;
    const struct {
        const char* name;
        bool hasBattery, energyAvailable, devicesEnabled, devicesEmpty;
        std::set<MenuBarSection> expected;
    } cases[] = {
        {"everything", true, true, true, false, {S::batteryInfo, S::energyApps, S::connectedDevices}},
        {"desktop has no battery section", false, true, true, false, {S::energyApps, S::connectedDevices}},
        {"no sampler, no energy section", true, false, true, true, {S::batteryInfo, S::connectedDevices}},
        {"monitoring off and no devices hides devices", true, true, false, true, {S::batteryInfo, S::energyApps}},
        {"monitoring off but devices listed shows them",
         true,
         true,
         false,
         false,
         {S::batteryInfo, S::energyApps, S::connectedDevices}},
        {"monitoring on and no devices shows them", true, false, true, true, {S::batteryInfo, S::connectedDevices}},
        {"nothing visible", false, false, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleSections(c.hasBattery, c.energyAvailable, c.devicesEnabled, c.devicesEmpty), c.expected);
    }
    EXPECT_FALSE(devicesFirst(true));
    EXPECT_TRUE(devicesFirst(false));
}

} // namespace
