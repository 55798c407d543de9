/*
 * Checks the charging page rules, which turn one ChargingPageSnapshot into the cards, the charge
 * limit content, the override hint, the beta notice and the macOS limit footer. Most tests build
 * the snapshot by hand from a shared healthy baseline and change just the fields a rule looks at.
 * The last two run the real service through ChargingHarness and take the snapshot from it, because
 * the stuck state depends on elapsed time. Where rules compete, the tables set several conditions
 * at once to fix which one wins.
 */
#include "ui/settings/charging/ChargingPageRules.h"

#include "charging/ChargingHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace chargingpage;
using namespace charging;
using namespace std::chrono_literals;
using namespace kit;
using Mode = ChargingCapabilityMode;
using Block = ChargingPageBlock;
using Content = ChargeLimitBlock;
using Row = NativeLimitFooterRow::Kind;

namespace {

// Baseline: managed, helper running, inhibitKeys, battery at 60 %. The tweak runs last, so it can
// override these values; fields set by neither keep the struct's defaults, such as the 80 % limit
// the footer titles rely on. Pass a callable, since invoking an empty std::function throws.
ChargingPageSnapshot snapshot(std::function<void(ChargingPageSnapshot&)> tweak)
{
    ChargingPageSnapshot s;
    s.manageEnabled = true;
    s.helperRunning = true;
    s.mode = Mode::inhibitKeys;
    s.effectivePercent = 60;
    tweak(s);
    return s;
}

// The cable light defaults to present, so where a mode's expected content lacks the row, the mode
// or helper state is the reason and not a missing light.
ChargingPageSnapshot page(Mode mode, bool manage, bool helper, bool cableLight = true)
{
    return snapshot([=](ChargingPageSnapshot& s) {
        s.mode = mode;
        s.manageEnabled = manage;
        s.helperRunning = helper;
        s.cableLEDSupported = cableLight;
    });
}

} // namespace

TEST(ChargingPageLayout, EveryModeManagementAndHelperStateShowsItsBlocks)
{
    // The list holds the charge limit card plus the four feature cards, in page order. Both
    // vectors serve unknown and inhibitKeys, which are expected to look the same.
    const std::vector<Block> four{Block::chargeLimitCard, Block::sailingModeCard, Block::heatProtectionCard,
                                  Block::sleepPreventionCard, Block::autoDischargeCard};
    const std::vector<Content> inhibitContent{Content::limitControls, Content::cableLightRow,
                                              Content::chargingStatusCard};
    struct Case {
        const char* name;
        ChargingPageSnapshot in;
        std::vector<Block> cards;
        std::vector<Content> content;
    };
    // Management off leaves the header card with no content in any mode tried. With the helper
    // down, the cards mostly stay and the banner replaces the content; firmwareManaged also loses
    // its note. nativeLimit gives the same result with and without the helper.
    const Case cases[] = {
        {"off: the header row only, whatever the mode",
         page(Mode::nativeLimit, false, true),
         {Block::chargeLimitCard},
         {}},
        {"off with the helper down", page(Mode::inhibitKeys, false, false), {Block::chargeLimitCard}, {}},
        {"unknown, running", page(Mode::unknown, true, true), four, inhibitContent},
        {"inhibit keys, running", page(Mode::inhibitKeys, true, true), four, inhibitContent},
        {"inhibit keys, running, no cable light",
         page(Mode::inhibitKeys, true, true, false),
         four,
         {Content::limitControls, Content::chargingStatusCard}},
        {"unknown, not running: the cards stay, the banner replaces the controls",
         page(Mode::unknown, true, false),
         four,
         {Content::helperBanner}},
        {"inhibit keys, not running", page(Mode::inhibitKeys, true, false), four, {Content::helperBanner}},
        {"firmware limit, running: the Intel note takes the cable light's place",
         page(Mode::firmwareLimit, true, true),
         {Block::chargeLimitCard},
         {Content::limitControls, Content::intelNote, Content::chargingStatusCard}},
        {"firmware limit, not running",
         page(Mode::firmwareLimit, true, false),
         {Block::chargeLimitCard},
         {Content::helperBanner}},
        {"firmware managed, running",
         page(Mode::firmwareManaged, true, true),
         {Block::chargeLimitCard, Block::sailingModeCard, Block::firmwareManagedNote},
         {Content::limitControls, Content::chargingStatusCard}},
        {"firmware managed, not running: no note",
         page(Mode::firmwareManaged, true, false),
         {Block::chargeLimitCard, Block::sailingModeCard},
         {Content::helperBanner}},
        {"unsupported, running: the macOS card alone",
         page(Mode::unsupported, true, true),
         {Block::chargeLimitCard},
         {Content::unsupportedFirmwareCard}},
        {"unsupported, not running",
         page(Mode::unsupported, true, false),
         {Block::chargeLimitCard},
         {Content::helperBanner}},
        {"native, running",
         page(Mode::nativeLimit, true, true),
         {Block::chargeLimitCard, Block::nativeLimitNote},
         {Content::limitControls, Content::nativeLimitFooter}},
        {"native, not running: the helper does not matter",
         page(Mode::nativeLimit, true, false),
         {Block::chargeLimitCard, Block::nativeLimitNote},
         {Content::limitControls, Content::nativeLimitFooter}},
    };
    for (const Case& c : cases) {
        const ChargingPageLayout layout = chargingPageLayout(c.in);
        EXPECT_EQ(layout.cards, c.cards) << c.name;
        EXPECT_EQ(layout.chargeLimitContent, c.content) << c.name;
        // The flag follows the helper alone, so it is false for nativeLimit without a helper even
        // though that mode's controls still show.
        EXPECT_EQ(layout.featureGroupEnabled, c.in.helperRunning) << c.name;
    }
}

TEST(ChargingPageLayout, FeatureGroupIsDimmedToFortyPercentWhileTheHelperIsDown)
{
    EXPECT_DOUBLE_EQ(featureGroupOpacity(false), 0.4);
    EXPECT_DOUBLE_EQ(featureGroupOpacity(true), 1.0);
    // Readiness depends on the mode as well as the helper: with the helper down, nativeLimit is
    // ready and unsupported is not.
    EXPECT_TRUE(chargeControlReady(page(Mode::nativeLimit, true, false)));
    EXPECT_FALSE(chargeControlReady(page(Mode::unsupported, true, false)));
}

TEST(ChargingPageLayout, OverrideHintFollowsItsRulesInOrder)
{
    // A hold that earns the hint: 70 % is below the 80 % limit, and no pause or discharge of ours
    // explains it.
    const auto held = [](ChargingPageSnapshot& s) {
        s.isSystemHoldingCharge = true;
        s.effectivePercent = 70;
        s.limitPercent = 80;
    };
    struct Case {
        const char* name;
        std::function<void(ChargingPageSnapshot&)> tweak;
        bool shown;
    };
    // The first row stays at 60 %, below the limit, yet shows nothing: a low charge needs a
    // reported hold or interference. Our own heat pause cancels a system hold but not
    // interference.
    const Case cases[] = {
        {"nothing reported", [](ChargingPageSnapshot&) {}, false},
        {"native beats the emulation",
         [](ChargingPageSnapshot& s) {
             s.mode = Mode::nativeLimit;
             s.emulateMacOSLimitHold = true;
             s.macOSChargingInterference = true;
         },
         false},
        {"the emulation beats management off and the helper down",
         [](ChargingPageSnapshot& s) {
             s.emulateMacOSLimitHold = true;
             s.manageEnabled = false;
             s.helperRunning = false;
         },
         true},
        {"management off beats interference",
         [](ChargingPageSnapshot& s) {
             s.manageEnabled = false;
             s.macOSChargingInterference = true;
         },
         false},
        {"helper down beats interference",
         [](ChargingPageSnapshot& s) {
             s.helperRunning = false;
             s.macOSChargingInterference = true;
         },
         false},
        {"interference beats our heat pause",
         [](ChargingPageSnapshot& s) {
             s.macOSChargingInterference = true;
             s.isHeatPausedByUs = true;
         },
         true},
        {"a system hold below the limit", held, true},
        {"a system hold at the limit",
         [&](ChargingPageSnapshot& s) {
             // held must run first. It sets the charge to 70, so calling it after the next line
             // would undo the 80 that puts the battery at the limit.
             held(s);
             s.effectivePercent = 80;
         },
         false},
        {"a system hold while we pause for heat",
         [&](ChargingPageSnapshot& s) {
             held(s);
             s.isHeatPausedByUs = true;
         },
         false},
        {"a system hold while we discharge",
         [&](ChargingPageSnapshot& s) {
             held(s);
             s.isDischargingByUs = true;
         },
         false},
        {"during the one-time charge the limit is 100",
         [&](ChargingPageSnapshot& s) {
             held(s);
             s.effectivePercent = 95;
             // limitPercent stays 80 here. The active override lifts the limit used for the
             // comparison to 100, and 95 is below that.
             s.chargeLimitOverrideActive = true;
         },
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsMacOSOverrideHint(snapshot(c.tweak)), c.shown) << c.name;

    // The emulation brings the hint into the layout without any reported hold, between the cable
    // light row and the status card.
    const ChargingPageSnapshot emulated = snapshot([](ChargingPageSnapshot& s) { s.emulateMacOSLimitHold = true; });
    EXPECT_EQ(chargingPageLayout(emulated).chargeLimitContent,
              (std::vector<Content>{Content::limitControls, Content::cableLightRow, Content::macOSOverrideHint,
                                    Content::chargingStatusCard}));
    EXPECT_TRUE(
        macOSOverrideHintText(false).startsWith(QStringLiteral("macOS is holding charging below your Ambrel limit.")));
    EXPECT_TRUE(macOSOverrideHintText(true).startsWith(QStringLiteral("macOS's own charging controls are overriding")));
}

TEST(ChargingPageLayout, BetaDisclaimerShowsOnABetaBuildOrUnderTheEmulation)
{
    EXPECT_FALSE(showsBetaDisclaimer(snapshot([](ChargingPageSnapshot& s) { s.osBuildString = "25A354"; })));
    EXPECT_TRUE(showsBetaDisclaimer(snapshot([](ChargingPageSnapshot& s) { s.isBetaOS = true; })));
    EXPECT_TRUE(showsBetaDisclaimer(snapshot([](ChargingPageSnapshot& s) { s.emulateBetaOS = true; })));
    EXPECT_EQ(betaDisclaimerText(QStringLiteral("?")),
              QStringLiteral("You're running a macOS beta (?). Apple can change charging behavior with every beta "
                             "update: Ambrel adapts automatically, or pauses charge features to keep your Mac safe."));
}

TEST(NativeLimitFooter, ShowsTheFirstRowThatHolds)
{
    // Shared by the four rows where macOS is enforcing the limit normally; the write error and the
    // stuck row bring their own subtitle.
    const QString enforced = QStringLiteral("Enforced by macOS through its built-in Charge Limit.");
    struct Case {
        const char* name;
        std::function<void(ChargingPageSnapshot&)> tweak;
        Row row;
        SystemColor color;
        QString title;
        QString subtitle;
    };
    // Rows run from highest precedence to lowest, and most also set a condition of a lower row to
    // prove the order. Draining and stuck are two values of holdState, so they cannot compete. The
    // battery is at 60 %, so "Holding at 80%" shows that the title takes the limit and not the
    // charge.
    const Case cases[] = {
        {"a write error beats everything, verbatim",
         [](ChargingPageSnapshot& s) {
             s.nativeLimitError = QStringLiteral("PowerUI: setChargeLimit failed (-3)");
             s.chargeLimitOverrideActive = true;
             s.holdState = NativeLimitHoldState::drainingToLimit;
         },
         Row::writeFailed, SystemColor::red, QStringLiteral("Couldn't set the macOS charge limit"),
         QStringLiteral("PowerUI: setChargeLimit failed (-3)")},
        {"the one-time charge beats draining",
         [](ChargingPageSnapshot& s) {
             s.chargeLimitOverrideActive = true;
             s.holdState = NativeLimitHoldState::drainingToLimit;
         },
         Row::chargingToFull, SystemColor::orange, QStringLiteral("Charging to 100%"), enforced},
        {"draining beats the system hold",
         [](ChargingPageSnapshot& s) {
             s.holdState = NativeLimitHoldState::drainingToLimit;
             s.isSystemHoldingCharge = true;
         },
         Row::draining, SystemColor::purple, QStringLiteral("Draining to limit"), enforced},
        {"stuck above shows the limit itself",
         [](ChargingPageSnapshot& s) {
             s.holdState = NativeLimitHoldState::stuckAboveLimit;
             s.isSystemHoldingCharge = true;
             // 85 differs from the default 80, so a title with a fixed number would fail.
             s.limitPercent = 85;
         },
         Row::stuckAboveLimit, SystemColor::orange, QStringLiteral("Battery is above your 85% limit"),
         QStringLiteral("macOS isn't bringing it down right now. This can happen after \"Charge to Full Now\" in the "
                        "battery menu, or while macOS does a calibration charge.")},
        {"held by macOS", [](ChargingPageSnapshot& s) { s.isSystemHoldingCharge = true; }, Row::holding,
         SystemColor::green, QStringLiteral("Holding at 80%"), enforced},
        {"otherwise the limit set", [](ChargingPageSnapshot&) {}, Row::limitSet, SystemColor::green,
         QStringLiteral("Limit set to 80%"), enforced},
    };
    for (const Case& c : cases) {
        const NativeLimitFooterRow row = nativeLimitFooterRow(snapshot([&](ChargingPageSnapshot& s) {
            // The mode is set before the row's tweak and after the baseline's inhibitKeys.
            s.mode = Mode::nativeLimit;
            c.tweak(s);
        }));
        EXPECT_EQ(row.kind, c.row) << c.name;
        EXPECT_EQ(row.color, c.color) << c.name;
        EXPECT_EQ(row.title, c.title) << c.name;
        EXPECT_EQ(row.subtitle, c.subtitle) << c.name;
    }
}

// The footer over the real service in the macOS-limit mode, the battery plugged in above an 80 % limit.
class NativeLimitFooterTiming : public testing::Test {
protected:
    // Takes a new snapshot on each call, so it reflects the service after any advance. Call
    // startAt first, as it sets up the harness.
    Row rowNow() { return nativeLimitFooterRow(chargingPageSnapshot(*h.service, h.battery.get())).kind; }
    void startAt(std::int64_t percent)
    {
        h.make();
        ChargingService::DebugEmulation emulation;
        // The emulation, the limit and management are all set before h.start, so the service
        // starts with the battery already above a managed limit.
        emulation.nativeLimitUI = true;
        h.service->setDebugEmulation(emulation);
        h.service->setLimitPercent(80);
        h.service->setManageEnabled(true);
        h.start({percent, true});
    }
    ChargingHarness h;
};

TEST_F(NativeLimitFooterTiming, ThreePointsAboveWithoutDrainingTurnsStuckAfter180Seconds)
{
    // 83 is 3 points above 80. The advances add up: after 179 s the row is unchanged, and one more
    // second reaches 180 and turns it stuck.
    startAt(83);
    EXPECT_EQ(rowNow(), Row::limitSet);
    h.advance(179s);
    EXPECT_EQ(rowNow(), Row::limitSet) << "not yet";
    h.advance(1s);
    EXPECT_EQ(rowNow(), Row::stuckAboveLimit);
    EXPECT_EQ(nativeLimitFooterRow(chargingPageSnapshot(*h.service, h.battery.get())).title,
              QStringLiteral("Battery is above your 80% limit"))
        << "the limit itself, never 100";
}

TEST_F(NativeLimitFooterTiming, TwoPointsAboveNeverCountsAsAbove)
{
    // 82 is 2 points above 80. Even 600 s, over three times the wait a gap of 3 needs, leaves the
    // row at limitSet.
    startAt(82);
    h.advance(600s);
    EXPECT_EQ(rowNow(), Row::limitSet);
}
