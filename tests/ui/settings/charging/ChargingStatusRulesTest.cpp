/*
 * Pins the plain functions that decide what the charging page says: slider ranges and labels, the
 * temperature text, the auto-discharge rows, and the state, symbol, colour, texts and banner
 * button that follow from StatusInputs. Neither a service nor a widget is involved; values go in
 * and results are compared, mostly through tables of cases. The status and banner tables matter
 * most for their order of precedence, so several rows set conditions that compete and check which
 * one wins.
 */
#include "ui/settings/charging/ChargingStatusRules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace chargingpage;
using namespace charging;
using namespace kit;

namespace {

TEST(ChargingSliderSetups, RangeStepColourAndScaleFollowTheSlider)
{
    struct Case {
        const char* name;
        SliderSetup setup;
        double lower, upper, step;
        SystemColor color;
        QStringList scale;
    };
    // The flag narrows the limit from 50–100 in steps of 1 to 80–100 in steps of 5. The middle
    // scale label needn't be the midpoint: 90% is half way from 80 to 100, but 80% lies three
    // fifths of the way from 50 to 100.
    const Case cases[] = {
        {"limit, macOS limit", limitSliderSetup(true), 80, 100, 5, SystemColor::green, {"80%", "90%", "100%"}},
        {"limit, other modes", limitSliderSetup(false), 50, 100, 1, SystemColor::green, {"50%", "80%", "100%"}},
        {"sailing", sailingThresholdSliderSetup(), 1, 20, 1, SystemColor::cyan, {"1%", "20%"}},
        {"heat",
         heatThresholdSliderSetup(),
         30,
         50,
         1,
         SystemColor::orange,
         {QString::fromUtf8("30°C"), QString::fromUtf8("40°C"), QString::fromUtf8("50°C")}},
    };
    for (const Case& c : cases) {
        // The rows share the same check lines, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.setup.lower, c.lower);
        EXPECT_EQ(c.setup.upper, c.upper);
        EXPECT_EQ(c.setup.step, c.step);
        EXPECT_EQ(c.setup.color, c.color);
        EXPECT_EQ(c.setup.scaleLabels, c.scale);
    }
}

TEST(ChargingSliderSetups, OnlyTheLimitHasAHintAndItNamesTheMode)
{
    // The hint repeats the range and step of the setup in words, so a change to those numbers has
    // to be made in both places.
    EXPECT_EQ(limitSliderSetup(true).hint, "macOS offers limits from 80 to 100 percent, in steps of 5.");
    EXPECT_EQ(limitSliderSetup(false).hint, "80% is a good default for long-term battery health.");
    // An empty hint is how a setup says that it has none.
    EXPECT_TRUE(sailingThresholdSliderSetup().hint.isEmpty());
    EXPECT_TRUE(heatThresholdSliderSetup().hint.isEmpty());
}

TEST(ChargingSliderSetups, BadgeShowsTheStoredValueEvenOutsideTheRange)
{
    // 83 is no multiple of 5, and the 60 below it lies under the lower bound of 80. Both are shown
    // unchanged, since rounding or clamping here would display a limit other than the one in
    // force.
    EXPECT_EQ(valueBadgeText(limitSliderSetup(true), 83), "83%");
    EXPECT_EQ(valueBadgeText(limitSliderSetup(true), 60), "60%");
    EXPECT_EQ(valueBadgeText(sailingThresholdSliderSetup(), 5), "5%");
    EXPECT_EQ(valueBadgeText(heatThresholdSliderSetup(), 38), QString::fromUtf8("38°C"));
}

TEST(ChargingTemperatureText, ZeroMeansNoReadingAndOthersRoundToWholeDegrees)
{
    struct Case {
        double celsius;
        const char* expected;
    };
    // Exactly 0.0 gives the dash, while 0.3 gives 0°C, so the test for zero has to come before the
    // rounding. A reading below zero is a real one and keeps its sign.
    const Case cases[] = {
        {0.0, "Now: —"}, {0.3, "Now: 0°C"}, {34.6, "Now: 35°C"}, {-2.0, "Now: -2°C"}, {38.0, "Now: 38°C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(temperatureText(c.celsius), QString::fromUtf8(c.expected));
    }
}

TEST(AutoDischargeRows, EachPartShowsOnItsOwnCondition)
{
    // The four combinations show that the two parts are independent: neither hides the other or
    // brings it along.
    EXPECT_EQ(autoDischargeParts(false, false), (AutoDischargeParts{false, false}));
    EXPECT_EQ(autoDischargeParts(true, false), (AutoDischargeParts{true, false}));
    EXPECT_EQ(autoDischargeParts(false, true), (AutoDischargeParts{false, true}));
    EXPECT_EQ(autoDischargeParts(true, true), (AutoDischargeParts{true, true}));
}

TEST(AutoDischargeRows, SafetyNoticeNamesTheReasonAndFallsBackToTheRestart)
{
    const QString cycling = dischargeSafetyText(DischargeSafetyReason::oscillation);
    const QString restart = dischargeSafetyText(DischargeSafetyReason::rebootLoop);
    // The two texts are recognised by a phrase, which leaves the rest of their wording free.
    EXPECT_TRUE(cycling.contains("kept rapidly cycling on this Mac"));
    EXPECT_TRUE(restart.contains("your Mac restarted while discharging"));
    // Without a recorded reason the notice still has a full text, the same one as for the restart.
    EXPECT_EQ(dischargeSafetyText(std::nullopt), restart);
}

// Inputs with only the fields a case sets differing from a running helper at 80 %.
StatusInputs with(const std::function<void(StatusInputs&)>& edit)
{
    // The defaults also hold a heat threshold of 38 °C and no pause or discharge. Rows that leave
    // a field alone rely on them: the 80% in the discharge row comes from here, so changing a
    // default changes expected texts below.
    StatusInputs inputs;
    edit(inputs);
    return inputs;
}

// The order is helper status, heat pause, discharge, hold, then charging normally. With heat
// pause, discharge and hold all set the result is heatPaused; with discharge and hold it is
// discharging. Symbol, colour and both texts have to agree with the state chosen, so a new state
// needs its place in this order and an answer from all five functions.
TEST(ChargingStatusState, FirstMatchingRowDecidesSymbolColourAndTexts)
{
    struct Case {
        const char* name;
        StatusInputs inputs;
        ChargingState state;
        const char* icon;
        SystemColor color;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        {"not registered, even while reported paused", with([](StatusInputs& i) {
             // A pause flag that is still set must not bring up the holding text when there is no
             // registered helper.
             i.helperStatus = ChargingHelperStatus::notRegistered();
             i.isChargingPausedByUs = true;
         }),
         ChargingState::helperNotInstalled, "gearshape", SystemColor::secondaryLabel, "Helper not installed",
         "Turn the toggle on above to install and register the helper."},
        {"approval, restart needed changes nothing", with([](StatusInputs& i) {
             // The restart flag has no say in the status, though it does change the button of the
             // helper banner.
             i.helperStatus = ChargingHelperStatus::requiresApproval();
             i.helperNeedsRestart = true;
         }),
         ChargingState::approvalNeeded, "exclamationmark.triangle.fill", SystemColor::orange, "Approval needed",
         QString::fromUtf8("Open System Settings → Login Items → Allow in the Background, enable Ambrel Helper, then "
                           "come back here.")},
        {"error shows its message verbatim, % and all",
         with([](StatusInputs& i) { i.helperStatus = ChargingHelperStatus::error("Code 1: 100%% %lld"); }),
         ChargingState::error, "xmark.octagon.fill", SystemColor::red, "Something went wrong", "Code 1: 100%% %lld"},
        {"error with an empty message", with([](StatusInputs& i) { i.helperStatus = ChargingHelperStatus::error(""); }),
         ChargingState::error, "xmark.octagon.fill", SystemColor::red, "Something went wrong", ""},
        {"heat pause wins over discharge and hold", with([](StatusInputs& i) {
             i.isHeatPausedByUs = i.isDischargingByUs = i.isChargingPausedByUs = true;
             // Differs from the default of 38, so the text proves that it takes the number from
             // the inputs.
             i.heatThresholdCelsius = 41;
         }),
         ChargingState::heatPaused, "thermometer.sun.fill", SystemColor::orange, "Paused by Heat Protection",
         QString::fromUtf8("Battery is too warm. Charging will resume once it cools below 41°C.")},
        {"discharge wins over hold", with([](StatusInputs& i) { i.isDischargingByUs = i.isChargingPausedByUs = true; }),
         ChargingState::discharging, "arrow.down.to.line", SystemColor::purple, "Discharging while plugged in",
         "Running on battery to bring the charge down to 80%."},
        {"discharge during the one-time charge shows 100", with([](StatusInputs& i) {
             // limitPercent stays at 80 here; the override alone raises the figure in the text to
             // 100.
             i.isDischargingByUs = true;
             i.chargeLimitOverrideActive = true;
         }),
         ChargingState::discharging, "arrow.down.to.line", SystemColor::purple, "Discharging while plugged in",
         "Running on battery to bring the charge down to 100%."},
        {"held at the limit", with([](StatusInputs& i) {
             // Differs from the default of 80, so the title has to follow the stored limit.
             i.isChargingPausedByUs = true;
             i.limitPercent = 75;
         }),
         ChargingState::heldAtLimit, "leaf.fill", SystemColor::green, "Holding at 75%",
         "Plugged in but paused. Unplug or lower the limit to resume."},
        {"held during the one-time charge shows 100", with([](StatusInputs& i) {
             // The override replaces the limit in the title too, so held and discharging name the
             // same target.
             i.isChargingPausedByUs = true;
             i.chargeLimitOverrideActive = true;
         }),
         ChargingState::heldAtLimit, "leaf.fill", SystemColor::green, "Holding at 100%",
         "Plugged in but paused. Unplug or lower the limit to resume."},
        {"charging normally", with([](StatusInputs& i) { i.limitPercent = 65; }), ChargingState::chargingNormally,
         "checkmark.seal.fill", SystemColor::green, "Active, charging normally",
         "Ambrel will pause charging when you hit 65%."},
        {"charging normally during the one-time charge",
         with([](StatusInputs& i) { i.chargeLimitOverrideActive = true; }), ChargingState::chargingNormally,
         "checkmark.seal.fill", SystemColor::green, "Active, charging normally",
         "Ambrel will pause charging when you hit 100%."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chargingState(c.inputs), c.state);
        EXPECT_EQ(statusIcon(c.inputs).toString(), c.icon);
        EXPECT_EQ(statusColor(c.inputs), c.color);
        EXPECT_EQ(statusTitle(c.inputs), c.title);
        // An error message has to pass through without being treated as a format: "100%% %lld"
        // keeps both percent signs and the placeholder, and an empty message gives an empty
        // subtitle, with no substitute text.
        EXPECT_EQ(statusSubtitle(c.inputs), c.subtitle);
    }
}

TEST(ChargingStatusState, HeatPausedSubtitleUsesTheDefaultThreshold)
{
    const StatusInputs inputs = with([](StatusInputs& i) { i.isHeatPausedByUs = true; });
    // Complements the row with 41 by checking the threshold that applies when none is set.
    EXPECT_TRUE(statusSubtitle(inputs).endsWith(QString::fromUtf8("below 38°C.")));
}

// The restart flag is looked at before the helper status, the reverse of the status table:
// approval pending with a restart needed gives approvalNeeded there but reinstallHelper here. A
// running helper matches none of the earlier conditions and falls through to setUpHelper.
TEST(HelperBannerAction, RestartFirstThenApprovalThenErrorElseSetUp)
{
    struct Case {
        const char* name;
        StatusInputs inputs;
        BannerAction action;
        const char* title;
    };
    const Case cases[] = {
        {"restart needed while waiting for approval", with([](StatusInputs& i) {
             i.helperStatus = ChargingHelperStatus::requiresApproval();
             i.helperNeedsRestart = true;
         }),
         BannerAction::reinstallHelper, "Reinstall Helper"},
        {"restart needed after an error", with([](StatusInputs& i) {
             i.helperStatus = ChargingHelperStatus::error("x");
             i.helperNeedsRestart = true;
         }),
         BannerAction::reinstallHelper, "Reinstall Helper"},
        {"approval", with([](StatusInputs& i) { i.helperStatus = ChargingHelperStatus::requiresApproval(); }),
         BannerAction::openLoginItemsSettings, "Open Settings"},
        {"error, even with an empty message",
         with([](StatusInputs& i) { i.helperStatus = ChargingHelperStatus::error(""); }), BannerAction::tryAgain,
         "Try Again"},
        {"not registered", with([](StatusInputs& i) { i.helperStatus = ChargingHelperStatus::notRegistered(); }),
         BannerAction::setUpHelper, "Set Up Helper"},
        {"running", StatusInputs{}, BannerAction::setUpHelper, "Set Up Helper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind of status decides, not its message, which is why an error with an empty message
        // still leads to tryAgain.
        EXPECT_EQ(bannerAction(c.inputs), c.action);
        EXPECT_EQ(bannerActionTitle(c.inputs), c.title);
    }
}

} // namespace
