/*
 * Checks the charging feature rules with plain values: tables of facts go in and the returned
 * value is compared whole. The rules covered are what a switch write triggers and whether it
 * registers the helper, which blocks fill the charge limit card, and when the cable light row and
 * the macOS override hint appear. The tests share no state, so their order does not matter. Most
 * tables give one row per rule or precedence, and the row's name is printed when it fails.
 */
#include "ui/settings/charging/ChargingFeatureRules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace charging;

namespace {

using namespace chargingpage;
using namespace chargingpage::features;
using Mode = ChargingCapabilityMode;
using H = SwitchHandler;
using S = FeatureSwitch;
using B = ChargeLimitBlock;

TEST(ChargingFeatureRulesTest, EachSwitchWriteCallsItsHandlerAndOnlyChargeLimitOnRegistersTheHelper)
{
    // Facts are filled by position, so reordering the struct's bools would change these rows
    // without a compile error. They read: value before the write, value requested, value after it,
    // helper running, mode. The expected result reads: write accepted, handler to call, earlier
    // value handed to that handler if it takes one, helper to be registered.
    struct Case {
        const char* name;
        S which;
        SwitchWriteFacts facts;
        SwitchWrite expected;
    };
    // Heat, sleep and light call reevaluate when the value after the write differs from the one
    // before. A refused heat write (false, true requested, still false) therefore expects none.
    // Limit and auto discharge reach their handler even without a change and carry the earlier
    // value. Registration needs the limit switched on, the helper down and a mode other than
    // nativeLimit. With the helper down, sailing, heat, sleep and discharge expect a default
    // SwitchWrite, while limit and light still go through.
    const Case cases[] = {
        {"limit on, helper missing",
         S::chargeLimit,
         {false, true, true, false, Mode::inhibitKeys},
         {true, H::manageEnabledDidChange, false, true}},
        {"limit on, helper in error, mode unknown",
         S::chargeLimit,
         {false, true, true, false, Mode::unknown},
         {true, H::manageEnabledDidChange, false, true}},
        {"limit on, helper running",
         S::chargeLimit,
         {false, true, true, true, Mode::inhibitKeys},
         {true, H::manageEnabledDidChange, false, false}},
        {"limit on, macOS limit",
         S::chargeLimit,
         {false, true, true, false, Mode::nativeLimit},
         {true, H::manageEnabledDidChange, false, false}},
        {"limit off never registers",
         S::chargeLimit,
         {true, false, false, false, Mode::inhibitKeys},
         {true, H::manageEnabledDidChange, true, false}},
        {"limit on again still tells the handler",
         S::chargeLimit,
         {true, true, true, false, Mode::firmwareLimit},
         {true, H::manageEnabledDidChange, true, true}},
        {"sailing",
         S::sailingMode,
         {true, false, false, true, Mode::inhibitKeys},
         {true, H::setSailingModeEnabled, std::nullopt, false}},
        {"heat changed",
         S::heatProtection,
         {false, true, true, true, Mode::inhibitKeys},
         {true, H::reevaluate, std::nullopt, false}},
        {"heat unchanged",
         S::heatProtection,
         {true, true, true, true, Mode::inhibitKeys},
         {true, H::none, std::nullopt, false}},
        {"heat refused by the store",
         S::heatProtection,
         {false, true, false, true, Mode::inhibitKeys},
         {true, H::none, std::nullopt, false}},
        {"sleep changed",
         S::sleepPrevention,
         {true, false, false, true, Mode::unknown},
         {true, H::reevaluate, std::nullopt, false}},
        {"sleep unchanged",
         S::sleepPrevention,
         {false, false, false, true, Mode::unknown},
         {true, H::none, std::nullopt, false}},
        {"light changed, helper down",
         S::cableLight,
         {true, false, false, false, Mode::inhibitKeys},
         {true, H::reevaluate, std::nullopt, false}},
        {"light unchanged",
         S::cableLight,
         {true, true, true, true, Mode::inhibitKeys},
         {true, H::none, std::nullopt, false}},
        {"discharge changed",
         S::autoDischarge,
         {false, true, true, true, Mode::inhibitKeys},
         {true, H::autoDischargeEnabledDidChange, false, false}},
        {"discharge unchanged still tells the handler",
         S::autoDischarge,
         {true, true, true, true, Mode::inhibitKeys},
         {true, H::autoDischargeEnabledDidChange, true, false}},
        {"sailing while the helper is down", S::sailingMode, {true, false, false, false, Mode::inhibitKeys}, {}},
        {"heat while the helper is down", S::heatProtection, {false, true, true, false, Mode::inhibitKeys}, {}},
        {"sleep while the helper is down", S::sleepPrevention, {false, true, true, false, Mode::inhibitKeys}, {}},
        {"discharge while the helper is down", S::autoDischarge, {false, true, true, false, Mode::inhibitKeys}, {}},
    };
    for (const Case& c : cases) {
        // The trace lives for one pass of the loop, so a failure names its own row and the
        // remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(switchWrite(c.which, c.facts), c.expected);
    }
}

TEST(ChargingFeatureRulesTest, TheServiceRegistersItselfOnlyOnARealSwitchOnOutsideTheMacOSLimit)
{
    // Arguments are the old value, the new value, helper running and the mode. Each refusal below
    // changes what this accepted call has. Unlike the switch rule above, true to true does not
    // register here, although a repeated switch-on of the limit does there.
    EXPECT_TRUE(serviceRegistersOnManageChange(false, true, false, Mode::inhibitKeys));
    EXPECT_FALSE(serviceRegistersOnManageChange(true, true, false, Mode::inhibitKeys)) << "no change";
    EXPECT_FALSE(serviceRegistersOnManageChange(true, false, false, Mode::inhibitKeys)) << "switched off";
    EXPECT_FALSE(serviceRegistersOnManageChange(false, true, true, Mode::inhibitKeys)) << "already running";
    EXPECT_FALSE(serviceRegistersOnManageChange(false, true, false, Mode::nativeLimit));
}

TEST(ChargingFeatureRulesTest, ChargeLimitContentFollowsManagementHelperModeAndLight)
{
    // The facts read: management on, helper running, mode, cable light present, hint due. Blocks
    // are compared as an ordered list, so a misplaced divider fails as well as a missing block.
    struct Case {
        const char* name;
        ChargeLimitFacts facts;
        std::vector<B> expected;
    };
    const std::vector<B> statusTail{B::fullDivider, B::chargingStatusCard};
    // Management off gives an empty list even with the light and hint set. After that, a stopped
    // helper leaves just the banner, also in the unsupported mode, while nativeLimit keeps its
    // controls because it works without the helper. The unsupported card drops the hint even when
    // it is due.
    const Case cases[] = {
        {"management off", {false, true, Mode::inhibitKeys, true, true}, {}},
        {"inhibit keys with the light",
         {true, true, Mode::inhibitKeys, true, false},
         {B::insetDivider, B::limitSection, B::insetDivider, B::cableLightRow, B::fullDivider, B::chargingStatusCard}},
        {"unknown without the light, hint due",
         {true, true, Mode::unknown, false, true},
         {B::insetDivider, B::limitSection, B::insetDivider, B::macOSOverrideHint, B::fullDivider,
          B::chargingStatusCard}},
        {"inhibit keys, helper down",
         {true, false, Mode::inhibitKeys, true, false},
         {B::insetDivider, B::helperBanner}},
        {"Intel note replaces the light",
         {true, true, Mode::firmwareLimit, true, false},
         {B::insetDivider, B::limitSection, B::insetDivider, B::intelNote, B::fullDivider, B::chargingStatusCard}},
        {"firmware band never shows the light",
         {true, true, Mode::firmwareManaged, true, false},
         {B::insetDivider, B::limitSection, B::fullDivider, B::chargingStatusCard}},
        {"macOS limit without a helper",
         {true, false, Mode::nativeLimit, true, false},
         {B::insetDivider, B::limitSection, B::fullDivider, B::nativeLimitFooter}},
        {"unsupported, running: the card alone",
         {true, true, Mode::unsupported, true, true},
         {B::insetDivider, B::unsupportedCard}},
        {"unsupported, helper down", {true, false, Mode::unsupported, true, false}, {B::insetDivider, B::helperBanner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chargeLimitContent(c.facts), c.expected);
    }
    EXPECT_EQ(limitSectionRange(Mode::nativeLimit), (LimitRange{80, 100, true}));
    EXPECT_EQ(limitSectionRange(Mode::firmwareLimit), (LimitRange{50, 100, false}));
}

TEST(ChargingFeatureRulesTest, CableLightRowNeedsManagementARunningHelperInhibitKeysAndALight)
{
    // Unknown mode counts like inhibitKeys here. The three refusals that follow each turn off a
    // single bool, so no condition can hide behind another.
    EXPECT_TRUE(showsCableLightRow(true, Mode::inhibitKeys, true, true));
    EXPECT_TRUE(showsCableLightRow(true, Mode::unknown, true, true));
    EXPECT_FALSE(showsCableLightRow(false, Mode::inhibitKeys, true, true));
    EXPECT_FALSE(showsCableLightRow(true, Mode::inhibitKeys, false, true));
    EXPECT_FALSE(showsCableLightRow(true, Mode::inhibitKeys, true, false));
    // Everything but the mode is granted, so the mode alone has to withhold the row.
    for (Mode mode : {Mode::firmwareLimit, Mode::firmwareManaged, Mode::nativeLimit, Mode::unsupported})
        EXPECT_FALSE(showsCableLightRow(true, mode, true, true)) << rawValue(mode).toStdString();
}

TEST(ChargingFeatureRulesTest, OverrideHintIsDecidedInOrder)
{
    // Management on, helper running, macOS holding at 70 % under an 80 % limit, the app neither heat-pausing nor
    // discharging: the hint is due.
    const OverrideHintFacts due{Mode::inhibitKeys, false, true, true, false, true, false, false, 70, 80};
    struct Case {
        const char* name;
        std::function<void(OverrideHintFacts&)> change;
        bool expected;
    };
    // The row names give the precedence: the macOS limit mode first, then the emulated hold, then
    // management and helper, then interference, and last the system hold with its exceptions.
    // Where two rules compete, a row sets both to show which one decides.
    const Case cases[] = {
        {"system hold below the limit", [](OverrideHintFacts&) {}, true},
        {"never in the macOS limit, even emulated hold",
         [](OverrideHintFacts& f) {
             f.mode = Mode::nativeLimit;
             f.emulateMacOSLimitHold = true;
         },
         false},
        {"emulated hold wins over management off",
         [](OverrideHintFacts& f) {
             f.emulateMacOSLimitHold = true;
             f.manageEnabled = false;
             f.helperRunning = false;
             f.systemHoldingCharge = false;
         },
         true},
        {"management off", [](OverrideHintFacts& f) { f.manageEnabled = false; }, false},
        {"helper down, even with interference",
         [](OverrideHintFacts& f) {
             f.helperRunning = false;
             f.macOSChargingInterference = true;
         },
         false},
        {"interference alone",
         [](OverrideHintFacts& f) {
             // The system hold is cleared so that interference has to bring up the hint without
             // it.
             f.systemHoldingCharge = false;
             f.macOSChargingInterference = true;
         },
         true},
        {"no system hold", [](OverrideHintFacts& f) { f.systemHoldingCharge = false; }, false},
        {"heat pause explains the hold", [](OverrideHintFacts& f) { f.heatPausedByUs = true; }, false},
        {"our discharge explains it", [](OverrideHintFacts& f) { f.dischargingByUs = true; }, false},
        {"at the limit", [](OverrideHintFacts& f) { f.effectivePercent = 80; }, false},
        {"one-time charge to full: 95 % is below 100",
         [](OverrideHintFacts& f) {
             // The comparison uses the effective limit. 95 is below 100, so the hold still counts
             // as early, though 95 would be past the usual 80.
             f.effectivePercent = 95;
             f.effectiveLimit = 100;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row edits a fresh copy, so a change made by one row cannot leak into the next.
        OverrideHintFacts facts = due;
        c.change(facts);
        EXPECT_EQ(showsMacOSOverrideHint(facts), c.expected);
    }
}

} // namespace
