/*
 * Tests the onboarding battery header at two levels. The rule tests fill a plain Inputs value, or
 * pass a scheme or width, and compare what the free functions derive from it, with no widget or
 * clock involved. The view tests go through the fixture's battery service: a change to the fake
 * power source has to be emitted and settled before the view's inputs show it, and the bar then
 * moves as the fixture's clock is advanced.
 */
#include "ui/onboarding/ModernBatteryStatusHeaderRules.h"
#include "ui/onboarding/ModernBatteryStatusHeaderView.h"

#include "OnboardingFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace onboarding;
using namespace kit;

namespace {

using namespace onboarding::statusheader;
using namespace std::chrono_literals;

Inputs onAC(std::int64_t percent)
{
    // The hold, discharge and interference flags keep their defaults, so a test sets just the ones
    // its case is about.
    Inputs in;
    in.percent = percent;
    in.onExternalPower = true;
    return in;
}

Inputs onBattery(std::int64_t percent)
{
    Inputs in;
    in.percent = percent;
    return in;
}

TEST(StatusHeaderRules, TheStatusTextTakesTheFirstRuleThatHolds)
{
    struct Case {
        const char* name;
        Inputs in;
        const char* expected;
    };
    auto discharging = onAC(80);
    discharging.dischargingByUs = true;
    auto dischargingOnBattery = onBattery(80);
    dischargingOnBattery.dischargingByUs = true;
    // One flag apart from `discharging`: interference turns the first rule off, and the plain
    // charging text at the end of the chain answers instead.
    auto interfered = onAC(80);
    interfered.dischargingByUs = true;
    interfered.macOSChargingInterference = true;
    auto fullAndHeld = onAC(100);
    fullAndHeld.chargingHoldsCharge = true;
    fullAndHeld.systemHoldingCharge = true;
    // Both holds are set, so the expected text shows that the charging service's rule is tried
    // before the macOS one.
    auto held = onAC(80);
    held.chargingHoldsCharge = true;
    held.systemHoldingCharge = true;
    auto macOSHold = onAC(80);
    macOSHold.systemHoldingCharge = true;
    auto heldOnBattery = onBattery(80);
    heldOnBattery.chargingHoldsCharge = true;
    const Case cases[] = {
        {"software discharge without interference", discharging, "Discharging to limit"},
        {"software discharge whatever isCharging says", dischargingOnBattery, "Discharging to limit"},
        {"interference lets the rules go on", interfered, "Charging"},
        {"on battery", onBattery(80), "On Battery"},
        {"on battery, a hold does not count", heldOnBattery, "On Battery"},
        {"full wins over a hold", fullAndHeld, "Fully Charged"},
        {"the charging service holds", held, "Charging Paused"},
        {"macOS holds", macOSHold, "Paused by macOS"},
        {"charging", onAC(80), "Charging"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusText(c.in), QString::fromUtf8(c.expected)) << c.name;
}

TEST(StatusHeaderRules, LevelColourAndSymbolFollowTheLevelOffExternalPower)
{
    struct Case {
        Inputs in;
        SystemColor color;
        const char* symbol;
        SystemColor symbolColor;
    };
    // The battery rows sit on both sides of each limit: 20/21 and 50/51 change colour and symbol,
    // 75/76 changes the symbol alone. On external power 5 % and 100 % give the same result.
    const Case cases[] = {
        {onBattery(0), SystemColor::red, "battery.25", SystemColor::red},
        {onBattery(20), SystemColor::red, "battery.25", SystemColor::red},
        {onBattery(21), SystemColor::orange, "battery.50", SystemColor::orange},
        {onBattery(50), SystemColor::orange, "battery.50", SystemColor::orange},
        {onBattery(51), SystemColor::green, "battery.75", SystemColor::green},
        {onBattery(75), SystemColor::green, "battery.75", SystemColor::green},
        {onBattery(76), SystemColor::green, "battery.100", SystemColor::green},
        {onAC(5), SystemColor::green, "bolt.fill", SystemColor::yellow},
        {onAC(100), SystemColor::green, "bolt.fill", SystemColor::yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.percent << (c.in.onExternalPower ? " on AC" : " on battery"));
        EXPECT_EQ(levelColor(c.in), c.color);
        EXPECT_EQ(statusSymbol(c.in).toString(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(statusSymbolColor(c.in), c.symbolColor);
        // The gradient runs from 0.8 opacity to the full level colour. It follows the level
        // colour, not the symbol's: on AC it is green although the bolt is yellow.
        const auto [from, to] = levelGradientColors(c.in, ColorScheme::dark);
        EXPECT_EQ(to, dynamicColor(c.color).dark);
        EXPECT_EQ(from, withOpacity(dynamicColor(c.color).dark, 0.8));
    }
}

TEST(StatusHeaderRules, TimeLabelBadgeColoursAndBarFill)
{
    EXPECT_EQ(timeLabel(onAC(40)), QStringLiteral("UNTIL FULL"));
    EXPECT_EQ(timeLabel(onBattery(40)), QStringLiteral("TIME LEFT"));

    const BadgeColors light = lowPowerBadgeColors(ColorScheme::light);
    EXPECT_EQ(light.foreground, colorFromHex(u"C28E00"));
    EXPECT_EQ(light.background, withOpacity(colorFromHex(u"FFCC00"), 0.22));
    const BadgeColors dark = lowPowerBadgeColors(ColorScheme::dark);
    EXPECT_EQ(dark.foreground, dynamicColor(SystemColor::yellow).dark);
    EXPECT_EQ(dark.background, withOpacity(dynamicColor(SystemColor::yellow).dark, 0.15));

    EXPECT_EQ(levelFillWidth(200, 0), 0);
    EXPECT_EQ(levelFillWidth(200, 100), 200) << "100 % fills the track exactly";
    // 200 × 37.5 / 100 = 75. A level above 100 is clamped, so 140 % gives 200 and the fill stays
    // within its track.
    EXPECT_EQ(levelFillWidth(200, 37.5), 75);
    EXPECT_EQ(levelFillWidth(200, 140), 200);
    EXPECT_EQ(levelFillWidth(0, 50), 0);
}

TEST(StatusHeaderRules, TheNoBatteryCardStandsForAMissingOrHiddenBattery)
{
    // Untouched Inputs count as having a battery. Either flag by itself brings up the other card,
    // so the first is put back before the second is tried.
    Inputs in;
    EXPECT_TRUE(showsBatteryCard(in));
    in.simulateNoBattery = true;
    EXPECT_FALSE(showsBatteryCard(in));
    in.simulateNoBattery = false;
    in.detectedHasBattery = false;
    EXPECT_FALSE(showsBatteryCard(in));
}

class StatusHeaderViewTest : public testing::Test {
protected:
    OnboardingFixture f;
};

TEST_F(StatusHeaderViewTest, FollowsTheBatteryAndMovesTheBarOverPointFourSeconds)
{
    // The fixture switches motion off with a factor of 0; without this line there would be no
    // movement to catch half way.
    f.clock.clock().setDurationFactor(1);
    ModernBatteryStatusHeaderView view(*f.battery, nullptr, &f.localization);
    view.resize(223, view.heightForWidth(223));
    EXPECT_TRUE(view.showsBatteryCard());
    EXPECT_EQ(view.inputs().percent, 50);
    EXPECT_DOUBLE_EQ(view.drawnFillWidth(), 223 * 0.5);

    f.setPowerSource(PowerSourceDescription::onAC(90));
    EXPECT_EQ(statusText(view.inputs()), QStringLiteral("Charging"));
    // The bar runs from 111.5 (50 %) to 200.7 (90 %). At 200 of 400 ms it must lie strictly
    // between, whatever the easing; another 250 ms makes 450, past the end, so it must have
    // arrived.
    f.clock.advance(200ms);
    EXPECT_GT(view.drawnFillWidth(), 223 * 0.5);
    EXPECT_LT(view.drawnFillWidth(), 223 * 0.9) << "half way through its 0.4 s";
    f.clock.advance(250ms);
    EXPECT_NEAR(view.drawnFillWidth(), 223 * 0.9, 0.01);
    EXPECT_TRUE(saveShot(view, "onboarding-status-header.png"));
}

TEST_F(StatusHeaderViewTest, ADesktopMacShowsTheNoBatteryCard)
{
    // No source descriptions, with AC as the supply, describe a Mac without a battery. The service
    // has to take this in before the view is built, as the card is checked straight after
    // construction.
    f.mac.powerSources.setDescriptions({}, QStringLiteral("AC Power"));
    f.mac.powerSources.emitChange();
    f.settleBattery();
    ModernBatteryStatusHeaderView view(*f.battery, nullptr, &f.localization);
    EXPECT_FALSE(view.showsBatteryCard());
    EXPECT_GT(view.heightForWidth(120), view.heightForWidth(400)) << "its explanation wraps in a narrow card";
}

} // namespace
