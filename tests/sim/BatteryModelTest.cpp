/*
 * Moves a BatteryModel through simulated time and checks how charge, current, state and time
 * estimates answer to the load, the adapter, the temperature and the controls. A typical test
 * changes inputs, calls settle() so that the state follows them, lets time pass with advance(),
 * and compares values from reading(). Currents are in mA and steps in seconds, so an expected
 * change in mAh is current times seconds over 3600. Negative current flows out of the battery.
 */
#include "sim/BatteryModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using sim::BatteryModel;
using sim::FlowState;

namespace {

// A 5780 mAh battery under an 8 W load; each test plugs in or changes only what it is about.
struct BatteryModelTest : ::testing::Test {
    BatteryModelTest()
    {
        battery.setStateOfCharge(0.5);
        battery.markSettled();
    }
    // adapter() hands out a reference and its fields are plain writes, so settle() has to follow
    // them before a test reads the state.
    void plug(double watts)
    {
        battery.adapter().connected = true;
        battery.adapter().watts = watts;
        battery.settle();
    }
    double remainingMah() const { return battery.reading().remainingMah; }

    BatteryModel battery;
};

TEST_F(BatteryModelTest, DischargingLosesWhatTheCurrentCarriesAway)
{
    const double before = remainingMah();
    const double currentBefore = battery.reading().currentMa;
    battery.advance(1800);
    const double currentAfter = battery.reading().currentMa;

    EXPECT_LT(currentBefore, 0);
    EXPECT_FALSE(battery.reading().onAC);
    // Half an hour at the mean current (it grows a little as the voltage sags).
    EXPECT_NEAR(remainingMah() - before, (currentBefore + currentAfter) / 2 * 0.5, 2.0);
}

TEST_F(BatteryModelTest, ChargingGainsWhatTheCurrentBringsIn)
{
    plug(96);
    const double before = remainingMah();
    const double current = battery.reading().currentMa;
    battery.advance(600);

    EXPECT_EQ(battery.reading().state, FlowState::charging);
    EXPECT_TRUE(battery.reading().charging);
    // Ten minutes are a sixth of an hour: 3000 mA would add 500 mAh. The starting current stands
    // for the whole step, and the 5 mAh tolerance takes up its drift.
    EXPECT_NEAR(remainingMah() - before, current * 600 / 3600, 5.0);
}

TEST_F(BatteryModelTest, ChargeCurrentTapersNearFull)
{
    plug(96);
    const double atHalf = battery.reading().currentMa;
    battery.setStateOfCharge(0.95);
    const double nearFull = battery.reading().currentMa;

    EXPECT_GT(nearFull, 0);
    EXPECT_LT(nearFull, atHalf / 3);
}

TEST_F(BatteryModelTest, ChargingStopsAtFull)
{
    plug(96);
    battery.advance(6 * 3600);
    const auto r = battery.reading();

    EXPECT_EQ(r.percent, 100);
    EXPECT_EQ(r.state, FlowState::full);
    EXPECT_FALSE(r.charging);
    EXPECT_TRUE(r.fullyCharged);
    EXPECT_DOUBLE_EQ(r.currentMa, 0);
    EXPECT_EQ(r.timeToFull, 0);
    // Full has a reason code of its own. The holds in the table further down give 0, 2 or 4
    // instead.
    EXPECT_EQ(r.notChargingReason, 1);
}

TEST_F(BatteryModelTest, WeakAdapterDrainsWhilePluggedIn)
{
    // The load exceeds the 20 W adapter by 6 W, which the battery must supply: 500 mA at 12 V, and
    // more at a lower voltage. Input power stays at the adapter's 20 W.
    battery.setLoadWatts(26);
    plug(20);
    const double before = remainingMah();
    battery.advance(600);
    const auto r = battery.reading();

    EXPECT_EQ(r.state, FlowState::drainingOnAC);
    EXPECT_TRUE(r.onAC);
    EXPECT_FALSE(r.charging);
    EXPECT_LT(r.currentMa, -500);
    EXPECT_LT(remainingMah(), before);
    EXPECT_DOUBLE_EQ(r.inputWatts, 20);
}

// Everything that keeps a plugged-in battery below full from charging.
TEST_F(BatteryModelTest, HoldsKeepThePluggedInBatteryWhereItIs)
{
    struct Case {
        const char* name;
        std::function<void(BatteryModel&)> arrange;
        int reason;
        bool optimizedFlag;
    };
    const Case cases[] = {
        {"charge inhibit", [](BatteryModel& b) { b.setControls({.inhibit = true}); }, 0, false},
        {"firmware limit at 50", [](BatteryModel& b) { b.setControls({.firmwareLimit = 50}); }, 0, false},
        {"band 40…50", [](BatteryModel& b) { b.setControls({.bandActive = true, .bandUpper = 50, .bandLower = 40}); },
         0, false},
        {"optimized hold at 50",
         [](BatteryModel& b) {
             // This hold is set in the configuration, not through setControls, and it is the one
             // case here that raises optimizedHoldEngaged.
             b.config().optimizedHold = true;
             b.config().optimizedHoldPercent = 50;
         },
         0, true},
        {"too warm", [](BatteryModel& b) { b.setTemperature(46); }, 2, false},
        {"too cold", [](BatteryModel& b) { b.setTemperature(3); }, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, so that no hold carries over from the one before.
        BatteryModel b;
        b.setStateOfCharge(0.5);
        b.adapter().connected = true;
        // The hold is in place before settle() first sees the adapter. Otherwise charging could
        // begin, and the hour below would carry the battery past 50 %.
        c.arrange(b);
        b.settle();
        b.advance(3600);
        const auto r = b.reading();
        EXPECT_EQ(r.state, FlowState::held);
        EXPECT_TRUE(r.onAC);
        EXPECT_FALSE(r.charging);
        EXPECT_DOUBLE_EQ(r.currentMa, 0);
        EXPECT_EQ(r.percent, 50);
        EXPECT_EQ(r.notChargingReason, c.reason);
        EXPECT_EQ(r.optimizedHoldEngaged, c.optimizedFlag);
    }
}

TEST_F(BatteryModelTest, FirmwareLimitLetsTheBatteryChargeUpToIt)
{
    battery.setControls({.firmwareLimit = 60});
    plug(96);
    battery.advance(3 * 3600);

    EXPECT_EQ(battery.reading().state, FlowState::held);
    EXPECT_NEAR(battery.reading().stateOfCharge, 0.60, 0.005);
}

TEST_F(BatteryModelTest, BandResumesChargingOnlyBelowItsLowerBound)
{
    // The battery starts at the upper bound of 50 % and is held. At 47 % it is inside the band and
    // stays held; at 44 % it has dropped below 45 and charges again.
    battery.setControls({.bandActive = true, .bandUpper = 50, .bandLower = 45});
    plug(96);
    EXPECT_EQ(battery.reading().state, FlowState::held);
    battery.setStateOfCharge(0.47);
    battery.settle();
    EXPECT_EQ(battery.reading().state, FlowState::held);
    battery.setStateOfCharge(0.44);
    battery.settle();
    EXPECT_EQ(battery.reading().state, FlowState::charging);
}

TEST_F(BatteryModelTest, ForcedDischargeRunsFromTheBatteryWithTheAdapterAttached)
{
    plug(96);
    battery.setControls({.forceDischarge = true});
    battery.settle();
    const double before = remainingMah();
    battery.advance(600);
    const auto r = battery.reading();

    EXPECT_EQ(r.state, FlowState::forcedDischarge);
    // externalConnected tells that the adapter is attached, onAC that it powers the machine.
    // Forced discharge is where the two differ.
    EXPECT_TRUE(r.externalConnected);
    EXPECT_FALSE(r.onAC);
    EXPECT_LT(r.currentMa, 0);
    EXPECT_LT(remainingMah(), before);
    EXPECT_DOUBLE_EQ(r.inputWatts, 0);
}

TEST_F(BatteryModelTest, TimeEstimatesReadMinusOneWhileTheSystemEstimates)
{
    battery.config().estimatingSeconds = 60;
    plug(96);
    EXPECT_EQ(battery.reading().timeToFull, -1);
    // The estimate for the direction that does not apply reads 0, not -1, even while the other is
    // still pending.
    EXPECT_EQ(battery.reading().timeToEmpty, 0);
    battery.advance(60);
    EXPECT_GT(battery.reading().timeToFull, 60);

    // Unplugging starts the estimating period again, so the value is -1 until another 60 seconds
    // have passed.
    battery.adapter().connected = false;
    battery.settle();
    EXPECT_EQ(battery.reading().timeToEmpty, -1);
    EXPECT_EQ(battery.reading().timeToFull, 0);
    battery.advance(60);
    const auto r = battery.reading();
    // Hours times 60, cut to whole minutes: 2890 mAh at -700 mA gives 247.7 and so 247. The
    // current is negated because it is negative while discharging.
    EXPECT_EQ(r.timeToEmpty, static_cast<int>(r.remainingMah / -r.currentMa * 60));
}

TEST_F(BatteryModelTest, CurrentOverrideIsTheCurrentThatFlowsAndIntegrates)
{
    plug(96);
    battery.setCurrentOverride(-300);
    const double before = remainingMah();
    battery.advance(3600);

    EXPECT_DOUBLE_EQ(battery.reading().currentMa, -300);
    // The state follows the overridden current: a battery losing charge with the adapter in use is
    // draining on AC, even at 96 W.
    EXPECT_EQ(battery.reading().state, FlowState::drainingOnAC);
    EXPECT_NEAR(remainingMah(), before - 300, 0.01);
}

TEST_F(BatteryModelTest, DischargingAFullCapacityCountsACycle)
{
    battery.setStateOfCharge(0.9);
    battery.setCycleCount(10);
    battery.setLoadWatts(40);
    battery.advance(4 * 3600); // empty well before the end; time at 0 % discharges nothing
    EXPECT_EQ(battery.reading().percent, 0);
    EXPECT_DOUBLE_EQ(battery.reading().currentMa, 0);
    EXPECT_EQ(battery.cycleCount(), 10);

    // The first run discharged 0.9 of the capacity, which is not yet a cycle. This one adds 0.3,
    // and the total of 1.2 passes one full capacity. Raising the charge by hand does not reset
    // what was counted.
    battery.setStateOfCharge(0.3);
    battery.advance(4 * 3600);
    EXPECT_EQ(battery.cycleCount(), 11);
}

TEST_F(BatteryModelTest, VoltageRisesWithChargeAndUnderChargeCurrent)
{
    const double atHalf = battery.reading().voltageMv;
    battery.setStateOfCharge(0.9);
    const double atNinety = battery.reading().voltageMv;
    // No time passes between the two readings, so the charge is still 90 % and the rise comes from
    // the charging current alone.
    plug(96);
    const double charging = battery.reading().voltageMv;

    EXPECT_GT(atNinety, atHalf);
    EXPECT_GT(charging, atNinety);
    EXPECT_GT(atHalf, 10000);
    EXPECT_LT(charging, 13000);
}

} // namespace
