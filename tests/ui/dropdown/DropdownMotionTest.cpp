#include "DropdownTestEnvironment.h"
#include "platform/UserDefaults.h"
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "ui/dropdown/ChargeLimitInlineFooter.h"
#include "ui/dropdown/LowPowerModeToggleRow.h"
#include "ui/dropdown/NoBatteryHeaderView.h"
#include "ui/kit/SymbolReplacement.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using namespace kit;
using namespace dropdown;

namespace {

// The dropdown's motions on the manual scheduler; the clock comes before every widget it drives.
class DropdownMotionTest : public testing::Test {
protected:
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
};

// The symbols that swap with the replace effect: half way through, the old one half gone and the new one half in;
// settled, the new one alone and nothing left ticking.
TEST_F(DropdownMotionTest, SwappedSymbolsCrossWithTheReplaceEffect)
{
    struct Case {
        const char* name;
        BatteryState battery;
        // Makes the widget, shown, and returns the one whose symbol swaps.
        std::function<QWidget*(DropdownTestEnvironment&, QWidget& window)> make;
        std::function<void(DropdownTestEnvironment&)> flip;
        SymbolName from;
        SymbolName to;
    };
    const Case cases[] = {
        {"the Low Power Mode leaf",
         {},
         [](DropdownTestEnvironment& t, QWidget& window) { return new LowPowerModeToggleRow(t.env, &window); },
         [](DropdownTestEnvironment& t) {
             t.h.mac.systemInfo.setLowPowerMode(true);
             t.h.setBattery({});
         },
         "leaf"_sym,
         "leaf.fill"_sym},
        {"the one-time charge to 100 %", BatteryState{70, true},
         [](DropdownTestEnvironment& t, QWidget& window) -> QWidget* {
             t.h.service->setLimitPercent(80);
             t.h.service->setManageEnabled(true);
             t.settle();
             auto* footer = new ChargeLimitInlineFooter(t.env, &window);
             return footer->findChild<QAbstractButton*>(QStringLiteral("chargeLimitOverrideRow"));
         },
         [](DropdownTestEnvironment& t) {
             t.h.service->setChargeLimitOverrideActive(true);
             t.settle();
         },
         "battery.100percent"_sym, "battery.100.bolt"_sym},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropdownTestEnvironment t(c.battery);
        QWidget window;
        QWidget* widget = c.make(t, window);
        ASSERT_NE(widget, nullptr);
        window.resize(296, 80);
        window.show();
        auto* replacement = widget->findChild<SymbolReplacement*>(QStringLiteral("symbolReplacement"));
        ASSERT_NE(replacement, nullptr);
        ASSERT_EQ(replacement->layers().size(), 1u);
        EXPECT_EQ(replacement->layers()[0].symbol, c.from) << "the first state stands at once";

        c.flip(t);
        clock.advance(125ms);
        const std::vector<SymbolReplacement::Layer> half = replacement->layers();
        ASSERT_EQ(half.size(), 2u);
        EXPECT_EQ(half[0].symbol, c.from);
        EXPECT_EQ(half[1].symbol, c.to);
        EXPECT_NEAR(half[0].opacity, 0.5, 0.01);
        EXPECT_NEAR(half[1].opacity, 0.5, 0.01);

        clock.settle();
        ASSERT_EQ(replacement->layers().size(), 1u);
        EXPECT_EQ(replacement->layers()[0].symbol, c.to);
        EXPECT_FALSE(clock.clock().isTicking());
    }
}

// Opening the desktop header's explainer springs the header's height open while the text fades in; closing takes
// both away at once.
TEST_F(DropdownMotionTest, TheExplainerSpringsOpenAndClosesAtOnce)
{
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    NoBatteryHeaderView view(defaults);
    constexpr int kWidth = 296;
    view.resize(kWidth, 60);
    view.show();
    auto* capsule = view.findChild<QAbstractButton*>(QStringLiteral("capsule"));
    auto* explainer = view.findChild<QLabel*>(QStringLiteral("explainer"));
    auto* effect = static_cast<QGraphicsOpacityEffect*>(explainer->graphicsEffect());
    // The header's height at the width, from its layout (without the explainer it has no height-for-width).
    const auto height = [&view] {
        QLayout* layout = view.layout();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(kWidth) : layout->totalSizeHint().height();
    };
    const int closed = height();
    const int full = explainer->heightForWidth(kWidth);
    ASSERT_GT(full, 20);

    capsule->click();
    EXPECT_EQ(height(), closed) << "the text starts with no height";
    EXPECT_DOUBLE_EQ(effect->opacity(), 0);
    const AnimationCurve spring = Motion::sectionExpand();
    clock.advance(48ms);
    const double share = spring.value(0.048 / spring.duration());
    ASSERT_GT(share, 0.2);
    ASSERT_LT(share, 0.9);
    EXPECT_NEAR(height(), closed + full * share, 1.5);
    EXPECT_NEAR(effect->opacity(), share, 0.01);

    clock.settle();
    EXPECT_EQ(height(), closed + full);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1);
    EXPECT_FALSE(effect->isEnabled()) << "no offscreen pass at rest";
    EXPECT_FALSE(clock.clock().isTicking());

    capsule->click();
    EXPECT_TRUE(explainer->isHidden());
    EXPECT_EQ(height(), closed);

    // Closed while still opening: the close wins, and the explainer opens in full next time.
    capsule->click();
    clock.advance(32ms);
    capsule->click();
    clock.settle();
    EXPECT_TRUE(explainer->isHidden());
    EXPECT_EQ(height(), closed);
    capsule->click();
    clock.settle();
    EXPECT_EQ(height(), closed + full);
}

} // namespace
