/*
 * Runs the charging service through a table of scripts and compares the exact helper writes it
 * sends, in order, at launch and after each step. A script first arranges defaults and helper
 * answers, then launches at a given battery state; its steps change the battery, the clock or a
 * switch. Each check takes the writes out of the scripted helper's record, so a step sees only
 * what it caused itself. Some steps also check the heat pause, the discharge state or log lines.
 */
#include "ChargingHarness.h"
#include "support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using helperproto::Method;
using Answer = ScriptedHelper::Answer;
using namespace std::chrono_literals;

// One step of a script: something happens, then exactly these helper writes follow.
struct Step {
    const char* what;
    std::function<void(ChargingHarness&)> act;
    // Compared in full and in order, so an empty list is a check too: the step must send no
    // charge-control write at all.
    QStringList writes;
    std::optional<bool> heatPaused = std::nullopt;
    std::optional<bool> discharging = std::nullopt;
    std::function<void(ChargingHarness&)> check = {};
};

struct Script {
    const char* name;
    // Settings and helper behaviour before launch.
    std::function<void(ChargingHarness&)> arrange;
    BatteryState launch;
    QStringList launchWrites;
    std::vector<Step> steps;
};

// Builds the action for a later step. The lambda copies its arguments because it runs after this
// function has returned, when references to them would dangle.
std::function<void(ChargingHarness&)> battery(std::int64_t percent, bool onAC = true, double celsius = 30.0)
{
    return [=](ChargingHarness& h) { h.setBattery({percent, onAC, celsius}); };
}

void manage(ChargingHarness& h)
{
    h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
}

// Builds the helper's key report for a Mac that has just the named keys. The ternary picks a
// template and arg() fills in the key: with BCLM alone, that line reads ok and the other ten read
// missing. The service derives its capability mode from this text.
QString reportWith(const QStringList& usable)
{
    QStringList lines;
    for (const char* key : {"CHTE", "CH0B", "CH0C", "CHIE", "CH0J", "CH0I", "BCLM", "bfF0", "bfD0", "bfE0", "ACLC"})
        lines << (usable.contains(QString::fromLatin1(key)) ? QStringLiteral("%1  ok size=1 type=ui8   bytes=00")
                                                            : QStringLiteral("%1  missing"))
                     .arg(QString::fromLatin1(key));
    return lines.join(QLatin1Char('\n'));
}

// These must match the text ScriptedHelper::writes() makes: the method name, then the arguments'
// debug strings in brackets, joined by commas without a space.
const QString kAllow = QStringLiteral("setChargingAllowed(true)");
const QString kHold = QStringLiteral("setChargingAllowed(false)");
const QString kDischargeOn = QStringLiteral("setBatteryDischarge(true)");
const QString kDischargeOff = QStringLiteral("setBatteryDischarge(false)");

// Launch writes begin in every script with the inhibit state followed by discharge off; a firmware
// limit or band comes after them. The first script shows the default rule, a limit of 80 with a
// sailing band of 5: 80 holds, 79 to 75 keep the hold without sending it again, and 74 allows
// charging.
const std::vector<Script>& scripts()
{
    static const std::vector<Script> all{
        {"sailing holds at 80 once, sends nothing from 79 to 75 and allows again at 74",
         manage,
         {79},
         {kAllow, kDischargeOff},
         {{"reaches the limit", battery(80), {kHold}},
          {"above it", battery(81), {}},
          {"sails down", battery(79), {}},
          {"bottom of the band", battery(75), {}},
          {"below the band", battery(74), {kAllow}}}},
        {"a fake battery is shown only: no hold at a fake 85 % nor at the fake charge limit, none lost at a fake 40 %",
         manage,
         {60},
         {kAllow, kDischargeOff},
         {{"fake 85 % charging",
           [](ChargingHarness& h) { h.battery->setFakeBatteryState(85, true, false); },
           {},
           std::nullopt,
           false,
           [](ChargingHarness& h) {
               EXPECT_FALSE(h.service->isHoldingCharge());
               EXPECT_THAT(testing_support::loggedMessages(*h.mac.logger),
                           testing::Contains(QStringLiteral("🧪 ChargingService: fake battery shown (85%, charging); "
                                                            "decisions use the measured battery (60%, charging)")));
           }},
          {"fake at the limit", [](ChargingHarness& h) { h.battery->setFakeBatteryState(80, true, false); }, {}},
          {"the real battery reaches the limit under a fake 40 %",
           [](ChargingHarness& h) {
               // The fake goes on first, so the pass that the measured 80 triggers already runs
               // with 40 on display.
               h.battery->setFakeBatteryState(40, false, false);
               h.setBattery({80});
           },
           {kHold},
           std::nullopt,
           std::nullopt,
           [](ChargingHarness& h) {
               EXPECT_TRUE(h.battery->fakeBatteryEnabled());
               // The hold is the measured battery's, whatever the fake shows.
               EXPECT_TRUE(h.service->isHoldingCharge());
           }}}},
        {"without sailing charging resumes just below the limit",
         [](ChargingHarness& h) {
             manage(h);
             h.mac.defaults->set(QStringLiteral("chargingSailingModeEnabled"), false);
         },
         {80},
         {kHold, kDischargeOff},
         {{"one below", battery(79), {kAllow}}}},
        {"heat pauses at 38.0 and ends at 37.9, never while unplugged",
         [](ChargingHarness& h) {
             manage(h);
             // 38.0 pauses and 37.9 already ends the pause, so there is no hysteresis. The last
             // step expects no write because charging is already allowed when the adapter goes.
             h.mac.defaults->set(QStringLiteral("chargingHeatProtectionEnabled"), true);
         },
         {60, true, 37.0},
         {kAllow, kDischargeOff},
         {{"at the threshold", battery(60, true, 38.0), {kHold}, true},
          {"just below", battery(60, true, 37.9), {kAllow}, false},
          {"hot but unplugged", battery(60, false, 45.0), {}, false}}},
        {"forced discharge is sent when switched on",
         manage,
         {70},
         {kAllow, kDischargeOff},
         {{"switched on",
           [](ChargingHarness& h) { h.service->setForceDischargeActive(true); },
           {kDischargeOn},
           std::nullopt,
           true}}},
        {"automatic discharge engages above the limit and stops at it",
         [](ChargingHarness& h) {
             manage(h);
             // The hold from 80 stays in force throughout, so each step sends only the discharge
             // write and does not repeat the hold.
             h.mac.defaults->set(QStringLiteral("chargingAutoDischargeEnabled"), true);
         },
         {80},
         {kHold, kDischargeOff},
         {{"one above", battery(81), {kDischargeOn}, std::nullopt, true},
          {"back at the limit", battery(80), {kDischargeOff}, std::nullopt, false}}},
        {"forced discharge with the mode still unknown is refused and discharge off is sent once",
         [](ChargingHarness& h) {
             manage(h);
             h.mac.defaults->set(QStringLiteral("chargingForceDischargeActive"), true);
             // Without a probe reply the capability mode stays unknown. Settling does not move the
             // clock, so the call just stays pending.
             h.helper.set(Method::probeSMCKeys, Answer::silent);
         },
         {70},
         {kAllow, kDischargeOff},
         {{"another pass",
           battery(71),
           {},
           std::nullopt,
           false,
           [](ChargingHarness& h) {
               // Nothing has read the log before in this script, so these lines reach back to
               // launch. One match means that both passes together logged the refusal once.
               const QStringList lines = h.newServiceLines();
               EXPECT_EQ(lines.filter(QStringLiteral("discharge engage REFUSED — capability mode 'unknown'")).size(), 1)
                   << lines.join(QLatin1Char('\n')).toStdString();
           }}}},
        {"the one-time charge to 100 ends when unplugged above the limit",
         [](ChargingHarness& h) {
             manage(h);
             h.mac.defaults->set(QStringLiteral("chargingLimitOverrideActive"), true);
         },
         {90},
         {kAllow, kDischargeOff},
         {{"past the release window", [](ChargingHarness& h) { h.advance(11s); }, {}},
          // Ending the override re-sends the inhibit state, as every change of the hold does.
          {"unplugged at 95",
           battery(95, false),
           {kAllow},
           std::nullopt,
           std::nullopt,
           [](ChargingHarness& h) {
               EXPECT_FALSE(h.service->chargeLimitOverrideActive());
               EXPECT_THAT(h.newServiceLines(),
                           testing::Contains(QStringLiteral("ChargingService: one-time charge to 100% used (unplugged "
                                                            "at 95%) — override off, 80% limit back on")));
           }}}},
        {"the first pass after launch with management off allows charging and stops discharge",
         [](ChargingHarness&) {},
         {85},
         {kAllow, kDischargeOff},
         {{"above the default limit", battery(90), {}}}},
        {"firmwareLimit sends BCLM 77 once for a limit of 80",
         [](ChargingHarness& h) {
             manage(h);
             // A report with only BCLM usable leads to the firmwareLimit mode: 80 less 3 gives 77.
             // Going from 70 to 71 leaves that target alone, so nothing more is sent.
             h.helper.probeReport = reportWith({QStringLiteral("BCLM")});
         },
         {70},
         {kAllow, kDischargeOff, QStringLiteral("setFirmwareChargeLimit(77)")},
         {{"the level moves", battery(71), {}}}},
        {"firmwareManaged sends the band 80/75",
         [](ChargingHarness& h) {
             manage(h);
             h.helper.probeReport =
                 reportWith({QStringLiteral("bfF0"), QStringLiteral("bfD0"), QStringLiteral("bfE0")});
         },
         {70},
         {kAllow, kDischargeOff, QStringLiteral("setFirmwareManagedChargeLimit(80,75)")},
         {{"the level moves", battery(71), {}}}},
        {"a latched Mac never discharges, even when forced",
         [](ChargingHarness& h) {
             manage(h);
             h.mac.defaults->set(QStringLiteral("chargingForceDischargeActive"), true);
             // The default key report gives the inhibit-key mode, in which the forced discharge
             // above was sent. Here the latch alone keeps it off.
             h.mac.defaults->set(QStringLiteral("chargingDischargeSafetyLatched"), true);
             h.mac.defaults->set(QStringLiteral("chargingDischargeSafetyReason"), QStringLiteral("rebootLoop"));
         },
         {70},
         {kAllow, kDischargeOff},
         {{"another pass", battery(71), {}, std::nullopt, false}}},
    };
    return all;
}

TEST(ChargingDecisionTest, ScriptsSendWhatTheRulesDecide)
{
    for (const Script& script : scripts()) {
        SCOPED_TRACE(script.name);
        ChargingHarness h;
        // Must come before start(), which builds the service and runs the first decision from
        // these settings.
        script.arrange(h);
        h.start(script.launch);
        EXPECT_EQ(h.helper.takeWrites(), script.launchWrites) << "at launch";
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.what);
            step.act(h);
            // setBattery() and advance() settle by themselves, but a step that calls the service
            // directly leaves its writes on posted tasks until this runs.
            h.settle();
            EXPECT_EQ(h.helper.takeWrites(), step.writes);
            // Tests whether an expectation was given, not its value, so an expected false is
            // compared as well.
            if (step.heatPaused) {
                EXPECT_EQ(h.service->isHeatPausedByUs(), *step.heatPaused);
            }
            if (step.discharging) {
                EXPECT_EQ(h.service->isDischargingByUs(), *step.discharging);
            }
            if (step.check) step.check(h);
        }
    }
}

} // namespace
