/*
 * Tests the charge limit footer, first its rules and then the widget over real services. The rule
 * tests feed Inputs values to functions that choose the state line, the setup hint and the
 * override row, and many rows set two conflicting conditions to fix their order of precedence. The
 * widget tests click the real buttons and follow the effect through the stored defaults and the
 * service back to the row's text, tooltip and knob. Animations run on a test clock, so a test
 * settles the services for state and the clock for motion.
 */
#include "ui/dropdown/ChargeLimitInlineFooter.h"
#include "support/AnimationTestClock.h"
#include "ui/dropdown/ChargeLimitFooterRules.h"
#include "ui/dropdown/DropdownTestEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace kit;
using namespace charging;
using namespace dropdown;

namespace {

using namespace chargelimitfooter;
using Mode = ChargingCapabilityMode;
using Hold = NativeLimitHoldState;
using namespace std::chrono_literals;

// Starts from default Inputs, which here mean a running helper and a battery charging towards its
// limit. A row names just its deviations.
Inputs with(const std::function<void(Inputs&)>& change)
{
    Inputs in;
    change(in);
    return in;
}

// The mode is set before the change runs, so the change sees native mode already in place.
Inputs native(const std::function<void(Inputs&)>& change = {})
{
    return with([&](Inputs& in) {
        in.mode = Mode::nativeLimit;
        // The default argument is an empty function, and calling that would throw.
        if (change) change(in);
    });
}

// Several states share this text and differ by icon and tint alone, which is why each row checks
// all three.
const char* const kCheckSettings = "Charge limit — check Settings";
const char* const kDraining = "Draining to limit";
const char* const kProtected = "Paused: Battery protected";
const char* const kUpToLimit = "Charging up to limit";

TEST(ChargeLimitFooterRules, StateLineTakesTheFirstRowThatHolds)
{
    struct Case {
        const char* name;
        Inputs in;
        SymbolName icon;
        StatusTint tint;
        const char* label;
    };
    const SymbolName warning = "exclamationmark.triangle.fill"_sym;
    // The native rows come first because that mode has its own order: error, draining, stuck,
    // holding, charging. The other modes go through the helper's state, then interference, then
    // discharging and holding.
    const Case cases[] = {
        {"native: error beats draining", native([](Inputs& i) {
             i.nativeLimitError = QStringLiteral("write failed");
             // Both conditions are set, and the error must win: a warning in orange instead of the
             // purple draining line.
             i.holdState = Hold::drainingToLimit;
         }),
         warning, StatusTint::orange, kCheckSettings},
        {"native: draining", native([](Inputs& i) { i.holdState = Hold::drainingToLimit; }), "arrow.down.to.line"_sym,
         StatusTint::purple, kDraining},
        {"native: stuck above the limit beats holding", native([](Inputs& i) {
             i.holdState = Hold::stuckAboveLimit;
             // Holding alone would give the green leaf, so this row fails if holding is looked at
             // before the stuck state.
             i.isHoldingCharge = true;
         }),
         warning, StatusTint::orange, kCheckSettings},
        {"native: holding", native([](Inputs& i) { i.isHoldingCharge = true; }), "leaf.fill"_sym, StatusTint::green,
         kProtected},
        {"native: charging, whatever the helper", native([](Inputs& i) {
             i.helperStatus = ChargingHelperStatus::notRegistered();
             // Native mode doesn't consult the helper, so neither a missing helper nor a pending
             // restart may change the line.
             i.helperNeedsRestart = true;
         }),
         "bolt.fill"_sym, StatusTint::green, kUpToLimit},
        {"unsupported", with([](Inputs& i) { i.mode = Mode::unsupported; }), warning, StatusTint::orange,
         kCheckSettings},
        {"helper needs a restart", with([](Inputs& i) {
             i.helperNeedsRestart = true;
             // The error alone would show the red octagon. The restart is checked before it and
             // gives the orange arrows.
             i.helperStatus = ChargingHelperStatus::error(QStringLiteral("x"));
         }),
         "arrow.triangle.2.circlepath"_sym, StatusTint::orange, "Charge limit — quit & reopen Ambrel"},
        {"helper not registered", with([](Inputs& i) { i.helperStatus = ChargingHelperStatus::notRegistered(); }),
         "gearshape"_sym, StatusTint::secondary, "Charge limit — installing…"},
        {"helper awaits approval", with([](Inputs& i) { i.helperStatus = ChargingHelperStatus::requiresApproval(); }),
         warning, StatusTint::orange, "Charge limit — approval needed"},
        {"helper error",
         with([](Inputs& i) { i.helperStatus = ChargingHelperStatus::error(QStringLiteral("denied")); }),
         "xmark.octagon.fill"_sym, StatusTint::red, kCheckSettings},
        {"interference keeps the hold's icon", with([](Inputs& i) {
             // Interference replaces the tint and the label but keeps the icon of the state
             // beneath it: the leaf when holding, the arrow when discharging, the bolt when
             // charging.
             i.macOSChargingInterference = true;
             i.isHoldingCharge = true;
         }),
         "leaf.fill"_sym, StatusTint::orange, kCheckSettings},
        {"interference while discharging", with([](Inputs& i) {
             i.macOSChargingInterference = true;
             i.isDischargingByUs = true;
         }),
         "arrow.down.to.line"_sym, StatusTint::orange, kCheckSettings},
        {"interference while charging", with([](Inputs& i) { i.macOSChargingInterference = true; }), "bolt.fill"_sym,
         StatusTint::orange, kCheckSettings},
        {"discharging beats holding", with([](Inputs& i) {
             i.isDischargingByUs = true;
             // Both flags can be set at once, and the discharge is the one to show.
             i.isHoldingCharge = true;
         }),
         "arrow.down.to.line"_sym, StatusTint::purple, kDraining},
        {"holding", with([](Inputs& i) { i.isHoldingCharge = true; }), "leaf.fill"_sym, StatusTint::green, kProtected},
        {"charging", Inputs{}, "bolt.fill"_sym, StatusTint::green, kUpToLimit},
        {"firmware modes follow the helper rows", with([](Inputs& i) {
             // This mode isn't native, so a helper awaiting approval shows here as it does in the
             // default mode.
             i.mode = Mode::firmwareManaged;
             i.helperStatus = ChargingHelperStatus::requiresApproval();
         }),
         warning, StatusTint::orange, "Charge limit — approval needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusLine line = statusLine(c.in);
        EXPECT_EQ(line.icon, c.icon);
        EXPECT_EQ(line.tint, c.tint);
        EXPECT_EQ(line.label, QString::fromUtf8(c.label));
    }
}

// The two results aren't opposites. Unsupported hardware with a running helper needs no setup and
// still has no override row, so both are false there.
TEST(ChargeLimitFooterRules, SetupAndOverrideRowDependOnModeAndHelper)
{
    struct Case {
        const char* name;
        Inputs in;
        bool needsSetup;
        bool showsOverrideRow;
    };
    // Shared by rows of different modes, so the same missing helper gives no setup in native mode
    // but does in the others.
    const auto notRegistered = [](Inputs& i) { i.helperStatus = ChargingHelperStatus::notRegistered(); };
    const Case cases[] = {
        {"native, helper missing", native(notRegistered), false, true},
        {"native, helper needs restart", native([](Inputs& i) { i.helperNeedsRestart = true; }), false, true},
        {"unsupported, helper running", with([](Inputs& i) { i.mode = Mode::unsupported; }), false, false},
        {"unsupported, helper missing", with([&](Inputs& i) {
             i.mode = Mode::unsupported;
             notRegistered(i);
         }),
         true, false},
        {"unsupported, helper needs restart", with([](Inputs& i) {
             i.mode = Mode::unsupported;
             // Being unsupported doesn't cancel the setup need: a helper in trouble still asks for
             // it.
             i.helperNeedsRestart = true;
         }),
         true, false},
        {"helper running", Inputs{}, false, true},
        {"helper needs restart", with([](Inputs& i) { i.helperNeedsRestart = true; }), true, false},
        {"helper missing", with(notRegistered), true, false},
        {"helper awaits approval", with([](Inputs& i) { i.helperStatus = ChargingHelperStatus::requiresApproval(); }),
         true, false},
        {"helper error", with([](Inputs& i) { i.helperStatus = ChargingHelperStatus::error(QStringLiteral("e")); }),
         true, false},
        {"unknown mode, helper running", with([](Inputs& i) { i.mode = Mode::unknown; }), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(needsSetup(c.in), c.needsSetup);
        EXPECT_EQ(showsOverrideRow(c.in), c.showsOverrideRow);
        // The hint follows the setup result alone. Unsupported hardware with a running helper
        // therefore gets the plain hint.
        EXPECT_EQ(tapHint(c.in), c.needsSetup ? QStringLiteral("Open Settings → Charging for setup help")
                                              : QStringLiteral("Open Settings → Charging"));
    }
}

TEST(ChargeLimitFooterRules, ColoursBadgeAndOverrideTexts)
{
    // The same two greens the header uses for a held charge, so the footer and the symbol above it
    // match.
    EXPECT_EQ(tintColor(StatusTint::green, ColorScheme::light), colorFromHex(u"2E9E44"));
    EXPECT_EQ(tintColor(StatusTint::green, ColorScheme::dark), colorFromHex(u"8FC866"));
    EXPECT_EQ(tintColor(StatusTint::purple, ColorScheme::dark), systemColor(SystemColor::purple, ColorScheme::dark));
    EXPECT_EQ(limitBadgeText(80), QStringLiteral("80%"));

    // The argument tells whether the override is active. The label names the current state when it
    // is, and the offered action when it isn't.
    EXPECT_EQ(overrideSymbol(true), "battery.100.bolt"_sym);
    EXPECT_EQ(overrideSymbol(false), "battery.100percent"_sym);
    EXPECT_EQ(overrideLabel(true), QStringLiteral("Charging to 100%"));
    EXPECT_EQ(overrideLabel(false), QStringLiteral("Charge once to 100%"));
    // The limit appears in the text just while the override is active, since that is when a tap
    // brings it back.
    EXPECT_EQ(overrideTooltip(true, 80), QStringLiteral("Tap to re-enable your 80% limit"));
    EXPECT_EQ(overrideTooltip(false, 80), QStringLiteral("Temporarily charge up to 100%"));
}

// The footer over real services with the helper running and management on at 80 %.
class ChargeLimitInlineFooterTest : public testing::Test {
protected:
    // The footer is a member and exists before this runs, so it has to pick up the limit and the
    // switch through settle(). Its height is asked for afterwards, because the visible rows decide
    // it.
    void SetUp() override
    {
        t.h.service->setLimitPercent(80);
        t.h.service->setManageEnabled(true);
        t.settle();
        footer.resize(296, footer.sizeHint().height());
        footer.show();
        QApplication::processEvents();
    }
    QAbstractButton* button(const char* name) { return footer.findChild<QAbstractButton*>(QString::fromLatin1(name)); }

    // The order of these three matters: the clock is built on the environment's scheduler, and the
    // footer goes last so that it is destroyed before the clock and the services.
    DropdownTestEnvironment t{BatteryState{70, true}};
    AnimationTestClock clock{t.h.mac.scheduler};
    ChargeLimitInlineFooter footer{t.env};
};

TEST_F(ChargeLimitInlineFooterTest, OverrideTapWritesTheKeyAndTheServiceHandlesIt)
{
    std::vector<NotificationKind> toasts;
    // Records the service's own signal, which shows that the service reacted to the tap and not
    // just the row.
    QObject::connect(t.h.service.get(), &ChargingService::chargingNotificationRequested,
                     [&](NotificationKind kind) { toasts.push_back(kind); });
    QAbstractButton* row = button("chargeLimitOverrideRow");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->toolTip(), QStringLiteral("Temporarily charge up to 100%"));

    row->click();
    // The click writes the stored key. Settling lets the service and the footer respond to it
    // before either is checked.
    t.settle();
    EXPECT_TRUE(t.h.mac.defaults->boolForKey(QStringLiteral("chargingLimitOverrideActive")));
    EXPECT_EQ(toasts, std::vector<NotificationKind>{NotificationKind::overrideOn}) << "the service's handler ran";
    EXPECT_TRUE(footer.inputs().overrideActive);
    EXPECT_EQ(row->text(), QStringLiteral("Charging to 100%"));
    EXPECT_EQ(row->toolTip(), QStringLiteral("Tap to re-enable your 80% limit"));
    // Runs the motion to its end so that the screenshot shows the row at rest.
    clock.settle();
    EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(footer, QStringLiteral("header-footer-override.png")));

    // The second tap must undo the first: the key goes back to false and the text to the offer.
    row->click();
    t.settle();
    EXPECT_FALSE(t.h.mac.defaults->boolForKey(QStringLiteral("chargingLimitOverrideActive")));
    EXPECT_EQ(toasts.size(), 1U) << "no toast when the override turns off";
    EXPECT_EQ(row->text(), QStringLiteral("Charge once to 100%"));
}

// The symbol's replacement is the kit's, checked with the dropdown's other motions.
TEST_F(ChargeLimitInlineFooterTest, ATapSpringsTheKnob)
{
    auto* row = footer.findChild<QAbstractButton*>(QStringLiteral("chargeLimitOverrideRow"));
    ASSERT_NE(row, nullptr);
    // The knob rests 6 to the left of centre when off and 6 to the right when on, a travel of 12.
    EXPECT_DOUBLE_EQ(row->property("knobOffset").toDouble(), -6);

    row->click();
    t.settle();
    ASSERT_TRUE(footer.inputs().overrideActive);
    // Stops partway through the spring, where a knob that jumped straight to its end would be
    // found out.
    clock.advance(125ms);
    // The knob follows its spring (response 0.3 s, damping 0.7).
    const AnimationCurve spring = Motion::toggleSwitch();
    // The curve takes elapsed time as a fraction of its duration. A value of 0 gives -6 and 1
    // gives -6 + 12 = 6; with damping below 1 the spring may pass 6 before it comes to rest.
    EXPECT_NEAR(row->property("knobOffset").toDouble(), -6 + 12 * spring.value(0.125 / spring.duration()), 0.01);

    clock.settle();
    EXPECT_DOUBLE_EQ(row->property("knobOffset").toDouble(), 6);
    // A clock that kept ticking would mean the animation never ended, even with the knob in place.
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(ChargeLimitInlineFooterTest, StateLineTapSetsTheFlagThenClosesAndOpensSettings)
{
    QAbstractButton* line = button("chargeLimitStateLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->toolTip(), QStringLiteral("Open Settings → Charging"));
    // Replaced so that the flag can be read at the very moment the window is closed; a check after
    // the click couldn't tell the order. It adds its own name to the list so that the comparison
    // below still sees the step.
    t.env.actions.closeKeyWindow = [&] {
        EXPECT_TRUE(t.h.mac.defaults->boolForKey(QStringLiteral("ambrel_openSettingsToChargingOnce")))
            << "the flag is stored first";
        t.actions << QStringLiteral("closeKeyWindow");
    };
    line->click();
    // The full list is compared, so an extra, missing or swapped action fails as well.
    EXPECT_EQ(t.actions, (QStringList{QStringLiteral("closeKeyWindow"), QStringLiteral("openSettingsWindow")}));
}

TEST_F(ChargeLimitInlineFooterTest, HelperTroubleHidesTheOverrideRow)
{
    // Changes just what the system reports. The service takes it over when asked to refresh, and
    // the footer follows after settling.
    t.h.services.setStatus(platform::DaemonStatus::requiresApproval);
    t.h.service->refreshHelperStatus();
    t.settle();
    // Confirms that the service has the new status, so that a failure below points to the footer.
    ASSERT_EQ(t.h.service->helperStatus().kind, ChargingHelperStatus::Kind::requiresApproval);
    EXPECT_EQ(button("chargeLimitStateLine")->text(), QStringLiteral("Charge limit — approval needed"));
    EXPECT_EQ(button("chargeLimitStateLine")->toolTip(), QStringLiteral("Open Settings → Charging for setup help"));
    // The row was visible with a healthy helper, as the tap test checks, so it is the helper's
    // status that hides it here.
    EXPECT_FALSE(button("chargeLimitOverrideRow")->isVisible());
}

} // namespace
