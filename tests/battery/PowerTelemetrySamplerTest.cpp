/*
 * Passes literal registry dictionaries, a service state and optional SMC readings to the static
 * sampling function and checks the sample it returns. No object lives between calls, so anything a
 * sample should remember, such as the last known loss, comes in through the state. The cases
 * settle which source wins for current, voltage and input power, what makes a reading implausible,
 * and how the system load follows from the rest. Registry numbers are in thousandths (mA, mV, mW),
 * while the results are in amperes and watts, except for the raw drain input in mA.
 */
#include "battery/PowerTelemetrySampler.h"

#include <gtest/gtest.h>

using namespace battery;

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;
using State = PowerTelemetrySampler::ServiceState;
using Smc = PowerTelemetrySampler::SmcReadings;

State onBattery()
{
    return State{};
}
// Plugged in, with neither a drain candidacy nor a confirmed drain, and with default published
// values.
State onAdapter()
{
    return State{true, false, false, {}};
}

// The SMC readings stand in a fixed order: battery voltage in an unknown unit, current in amperes,
// input power in watts. An absent reading is nullopt.
struct CurrentCase {
    const char* name;
    Dictionary properties;
    State state;
    Smc smc;
    double amperage;
};

// The reported sign is dropped and the state supplies it: -800 mA on the adapter gives 0.8 A, and
// an SMC reading of 1.4 A on battery gives -1.4 A.
TEST(PowerTelemetrySampler, SignsTheCurrentByStateAndChecksTheSmcAgainstTheRegistry)
{
    State pending = onAdapter();
    pending.hasDrainCandidate = true;
    State draining = onAdapter();
    draining.isDrainingOnAC = true;
    // With both flags set the confirmed drain wins, so -300 mA gives -0.3 A and not the 0 of a
    // mere candidacy.
    draining.hasDrainCandidate = true;

    // The SMC current is checked against the registry's by ratio. 2.0 A against 150 mA is about 13
    // times as much, so the registry's 0.15 A stands. 2.0 A against 20 mA is 100 times as much,
    // yet it passes, because so small a registry value is no yardstick. The huge unsigned number
    // is 2^64 - 1500, a negative value stored without its sign, and reads as -1500 mA. 2^40 mA is
    // beyond belief, so the next key is used.
    const CurrentCase cases[] = {
        {"on battery the SMC's magnitude takes the state's sign",
         {{"InstantAmperage", -1500}},
         onBattery(),
         {std::nullopt, 1.4, std::nullopt},
         -1.4},
        {"on the adapter the registry is positive", {{"InstantAmperage", -800}}, onAdapter(), {}, 0.8},
        {"a pending drain candidacy holds the current at 0",
         {{"InstantAmperage", -300}},
         pending,
         {std::nullopt, -0.3, std::nullopt},
         0.0},
        {"draining on AC is negative", {{"InstantAmperage", -300}}, draining, {}, -0.3},
        {"a tiny registry current accepts any SMC reading",
         {{"InstantAmperage", 20}},
         onAdapter(),
         {std::nullopt, 2.0, std::nullopt},
         2.0},
        {"a ratio of 13 rejects the SMC",
         {{"InstantAmperage", 150}},
         onAdapter(),
         {std::nullopt, 2.0, std::nullopt},
         0.15},
        {"\"Amperage\" when there is no instant value", {{"Amperage", -700}}, onBattery(), {}, -0.7},
        {"the unsigned wrap is undone",
         {{"InstantAmperage", std::uint64_t{18446744073709550116u}}},
         onBattery(),
         {},
         -1.5},
        {"an implausible instant value falls back to \"Amperage\"",
         {{"InstantAmperage", std::int64_t{1} << 40}, {"Amperage", -900}},
         onBattery(),
         {},
         -0.9},
        {"no current at all is 0", {}, onBattery(), {}, 0.0},
    };
    for (const CurrentCase& c : cases)
        EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(c.properties, c.state, c.smc).amperage, c.amperage) << c.name;
}

TEST(PowerTelemetrySampler, TheDrainInputIsTheRegistryCurrentAsReported)
{
    const Dictionary properties{{"InstantAmperage", -40}};
    const PowerTelemetrySampler::Sample sample =
        PowerTelemetrySampler::sample(properties, onAdapter(), {std::nullopt, 3.0, std::nullopt});
    // On the adapter the state's sign would turn -40 into a positive current and hide a drain, so
    // this field has to keep the sign as reported.
    EXPECT_EQ(sample.registryCurrentMA, -40.0) << "neither state-signed nor from the SMC, and exact in mA";
}

TEST(PowerTelemetrySampler, PrefersAPlausibleSmcBatteryVoltage)
{
    // The registry's 1000 mA is 1 A, so the battery power in watts equals the voltage that was
    // chosen. A result of 12.0 means that the registry's 12000 mV was used.
    const Dictionary properties{{"Voltage", 12000}, {"InstantAmperage", 1000}};
    struct Case {
        const char* name;
        std::optional<double> raw;
        double batteryPower;
    } const cases[] = {
        {"millivolts", 12400.0, 12.4},
        {"volts", 12.5, 12.5},
        {"tenths of millivolts", 124000.0, 12.4},
        {"3.2 V is no battery", 3.2, 12.0},
        {"26 V is no battery", 26.0, 12.0},
        {"no SMC value", std::nullopt, 12.0},
    };
    for (const Case& c : cases) {
        const auto sample = PowerTelemetrySampler::sample(properties, onAdapter(), {c.raw, std::nullopt, std::nullopt});
        EXPECT_NEAR(sample.telemetry.batteryPower, c.batteryPower, 1e-9) << c.name;
        EXPECT_NEAR(sample.powerUsage, c.batteryPower, 1e-9) << c.name;
    }
}

TEST(PowerTelemetrySampler, SystemLoadBalancesInputBatteryAndLoss)
{
    // The adapter's own voltage and current give the input: 20 V times 3 A is 60 W. The 96 W is
    // its rating and takes no part in the balance.
    const Dictionary adapter{{"Watts", 96}, {"Name", "96W USB-C Power Adapter"}, {"Voltage", 20000}, {"Current", 3000}};
    // The battery takes 10 V times 2 A, which is 20 W, and 3000 mW are lost in the adapter. That
    // leaves 60 - 20 - 3 = 37 W for the system.
    const Dictionary charging{{"Voltage", 10000},
                              {"InstantAmperage", 2000},
                              {"AdapterDetails", adapter},
                              {"PowerTelemetryData", Dictionary{{"AdapterEfficiencyLoss", 3000}}},
                              {"ChargerData", Dictionary{{"NotChargingReason", 2}}}};
    const PowerTelemetry telemetry = PowerTelemetrySampler::sample(charging, onAdapter(), {}).telemetry;
    EXPECT_EQ(telemetry.adapterWatts, 96);
    EXPECT_EQ(telemetry.adapterName, QStringLiteral("96W USB-C Power Adapter"));
    EXPECT_TRUE(telemetry.isPluggedIn);
    EXPECT_DOUBLE_EQ(telemetry.systemPowerIn, 60);
    EXPECT_DOUBLE_EQ(telemetry.batteryPower, 20);
    EXPECT_DOUBLE_EQ(telemetry.adapterEfficiencyLoss, 3);
    EXPECT_DOUBLE_EQ(telemetry.systemLoad, 37);
    EXPECT_EQ(telemetry.notChargingReason, 2);

    // On battery the power is 8 V times -1 A, or -8 W. Taking that from an input of 0 gives a load
    // of 8 W.
    const Dictionary discharging{{"Voltage", 8000}, {"InstantAmperage", -1000}};
    const PowerTelemetry onBatteryTelemetry = PowerTelemetrySampler::sample(discharging, onBattery(), {}).telemetry;
    EXPECT_DOUBLE_EQ(onBatteryTelemetry.systemLoad, 8);
    EXPECT_EQ(onBatteryTelemetry.adapterName, std::nullopt);

    // The same readings on the adapter count as 8 W flowing into the battery. With no input the
    // balance would be -8 W, but the load is reported as 0.
    const PowerTelemetry noInput = PowerTelemetrySampler::sample(discharging, onAdapter(), {}).telemetry;
    EXPECT_DOUBLE_EQ(noInput.systemLoad, 0) << "plugged in without input: only what the battery gives";
}

TEST(PowerTelemetrySampler, InputComesFromTheAdapterTheTelemetryOrTheSmc)
{
    // Without the adapter's current no product can be formed, so the telemetry's 25500 mW supply
    // the input. The 30 W rating is not used in its place. An SMC reading above the floor goes
    // before the telemetry.
    const Dictionary noCurrent{{"AdapterDetails", Dictionary{{"Watts", 30}, {"Voltage", 20000}}},
                               {"PowerTelemetryData", Dictionary{{"SystemPowerIn", 25500}}}};
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(noCurrent, onAdapter(), {}).telemetry.systemPowerIn, 25.5);
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(noCurrent, onAdapter(), {std::nullopt, std::nullopt, 27.0})
                         .telemetry.systemPowerIn,
                     27.0);
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(noCurrent, onAdapter(), {std::nullopt, std::nullopt, 0.4})
                         .telemetry.systemPowerIn,
                     25.5)
        << "0.5 W or less from the SMC is no reading";
}

TEST(PowerTelemetrySampler, TheLossCarriesOverWhenTheTelemetryIsMissing)
{
    State state = onAdapter();
    // Stands for the loss an earlier sample published, which the sampler can fall back on.
    state.published.adapterEfficiencyLoss = 2.5;
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample({}, state, {}).telemetry.adapterEfficiencyLoss, 2.5);
    // A telemetry dictionary without the loss key means a loss of 0. Only when the dictionary is
    // missing, or the value is of another type as with the 7 below, does the earlier 2.5 W stay.
    const Dictionary withEmptyTelemetry{{"PowerTelemetryData", Dictionary{}}};
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(withEmptyTelemetry, state, {}).telemetry.adapterEfficiencyLoss, 0);
    const Dictionary notADictionary{{"PowerTelemetryData", 7}};
    EXPECT_DOUBLE_EQ(PowerTelemetrySampler::sample(notADictionary, state, {}).telemetry.adapterEfficiencyLoss, 2.5);
}

TEST(PowerTelemetrySampler, OverflowingInputsGiveNoPower)
{
    // Multiplying 1e300 by 1e300 exceeds a double and gives infinity, and a balance of two
    // infinities would be NaN. Neither may reach the published figures.
    const Dictionary absurd{{"Voltage", 1e300}, {"AdapterDetails", Dictionary{{"Voltage", 1e300}, {"Current", 1e300}}}};
    const PowerTelemetrySampler::Sample sample =
        PowerTelemetrySampler::sample(absurd, onAdapter(), {std::nullopt, 1e300, std::nullopt});
    EXPECT_TRUE(std::isfinite(sample.telemetry.batteryPower));
    EXPECT_TRUE(std::isfinite(sample.telemetry.systemPowerIn));
    EXPECT_TRUE(std::isfinite(sample.telemetry.systemLoad));
    EXPECT_TRUE(std::isfinite(sample.powerUsage));
}

} // namespace
