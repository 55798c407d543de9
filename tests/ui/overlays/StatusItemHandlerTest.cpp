/*
 * Clicks a fake menu bar item and checks which toast each click asks for and which image the
 * button then shows. The handler keeps the level and charging state between clicks and passes each
 * toast to a callback, which the fixture records in `shown`. A last test checks the address handed
 * to the opener by the accessibility settings link.
 */
#include "fakes/FakeStatusBar.h"

#include "ui/kit/SymbolProvider.h"
#include "ui/overlays/AccessibilitySettingsLink.h"
#include "ui/overlays/StatusItemHandler.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace overlays;
using namespace kit;

namespace {

class StatusItemHandlerTest : public ::testing::Test {
protected:
    // The toasts the handler asked for, as (level, charging).
    std::vector<std::pair<std::int64_t, bool>> shown;
    StatusItemHandler handler{[this](const ToastContent& toast) {
        EXPECT_FALSE(toast.alert.has_value());
        EXPECT_FALSE(toast.customTitle.has_value()) << "a waiting toast keeps the alert priority";
        shown.emplace_back(toast.level, toast.isCharging);
    }};
    FakeStatusBar bar;
};

// The starting 50 is not a place in the run: the first click shows 100, not the 20 that follows
// 50. Each click moves on before it shows.
TEST_F(StatusItemHandlerTest, TwelveClicksRunTheLevelsOnceDischargingAndOnceChargingFlippingAtTheWrap)
{
    EXPECT_EQ(handler.currentLevel(), 50);
    const auto item = handler.createStatusItem(bar);
    ASSERT_NE(item, nullptr);
    for (int click = 0; click < 12; ++click)
        item->performClick();

    // The charging state flips on the click that reaches 3, so 3 already carries the new state:
    // the sixth toast is charging and the twelfth is not.
    const std::vector<std::pair<std::int64_t, bool>> expected{
        {100, false}, {75, false}, {50, false}, {20, false}, {5, false}, {3, true},
        {100, true},  {75, true},  {50, true},  {20, true},  {5, true},  {3, false},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(handler.levelIndex(), 0u);
    EXPECT_EQ(handler.currentLevel(), 3);
}

TEST_F(StatusItemHandlerTest, TheButtonShowsTheBoltWhileChargingWhateverTheLevel)
{
    const auto item = handler.createStatusItem(bar);
    auto* fake = static_cast<FakeStatusItem*>(item.get());
    const QImage plain = StatusItemHandler::buttonImage(false);
    const QImage bolt = StatusItemHandler::buttonImage(true);
    // If both images were equal, the comparisons below would prove nothing.
    ASSERT_NE(plain, bolt);
    EXPECT_EQ(fake->image(), plain) << "a new item starts without the bolt";
    EXPECT_TRUE(fake->isTemplate());
    EXPECT_EQ(plain.text(QString::fromLatin1(StatusItemHandler::kDescriptionTextKey)), QStringLiteral("Battery"));

    item->performClick();
    EXPECT_EQ(fake->image(), plain);
    // Makes six clicks with the one above, which reaches the wrap.
    for (int click = 0; click < 5; ++click)
        item->performClick();
    EXPECT_EQ(fake->image(), bolt) << "the sixth click wraps into the charging run";
    item->performClick();
    EXPECT_EQ(shown.back(), std::make_pair(std::int64_t{100}, true));
    EXPECT_EQ(fake->image(), bolt);
}

TEST_F(StatusItemHandlerTest, WithoutAButtonTheToastStillShows)
{
    // There is no button to redraw, but the toast must not depend on one.
    handler.handleStatusItemClick(nullptr);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(StatusItemHandlerTest, TheButtonSymbolsAreDrawable)
{
    EXPECT_TRUE(SymbolProvider::shared().isAvailable("battery.50"_sym));
    EXPECT_TRUE(SymbolProvider::shared().isAvailable("battery.50.bolt"_sym));
}

TEST(AccessibilitySettingsLink, OpensThePrivacyAccessibilityListOnEveryPress)
{
    std::vector<QUrl> opened;
    const auto open = [&](const QUrl& url) { opened.push_back(url); };
    openAccessibilitySettings(open);
    // A second press must open the list again.
    openAccessibilitySettings(open);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_EQ(opened[1], opened[0]);
    openAccessibilitySettings({}); // no opener: nothing happens
}

} // namespace
