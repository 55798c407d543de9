/*
 * Checks how a power source description becomes a BatteryReading, and which description of a
 * snapshot is used. Required capacities that are missing or mistyped give no reading at all, while
 * a bad optional key leaves just its own field empty.
 */
#include "battery/BatteryReading.h"

#include <gtest/gtest.h>

using namespace battery;

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;

// Takes Values rather than integers, so that rows can also pass unsigned numbers, doubles and
// text.
Dictionary batteryOf(Value current, Value maximum)
{
    return {
        {"Type", "InternalBattery"}, {"Current Capacity", std::move(current)}, {"Max Capacity", std::move(maximum)}};
}

// The ratio is cut off, so 2 of 3, or 66.67 percent, is 66. It must also be exact before the cut:
// in doubles 0.29 * 100 comes out just below 29 and would be cut to 28.
TEST(BatteryReading, LevelIsTheTruncatedCapacityRatio)
{
    struct Case {
        const char* name;
        Dictionary description;
        std::optional<std::int64_t> percent;
    } const cases[] = {
        {"2 of 3 is 66, not 67", batteryOf(2, 3), 66},
        {"29 of 100 stays exact", batteryOf(29, 100), 29},
        {"mAh capacities", batteryOf(4100, 5000), 82},
        {"unsigned integers count", batteryOf(80u, 100u), 80},
        {"above the maximum is full", batteryOf(120, 100), 100},
        {"below zero is empty", batteryOf(-5, 100), 0},
        {"a maximum of 0 is no battery", batteryOf(50, 0), std::nullopt},
        {"a negative maximum is no battery", batteryOf(50, -100), std::nullopt},
        {"a double is not an integer", batteryOf(80.0, 100), std::nullopt},
        {"text is not an integer", batteryOf("80", 100), std::nullopt},
        {"missing current capacity", {{"Type", "InternalBattery"}, {"Max Capacity", 100}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<BatteryReading> reading = toBatteryReading(c.description);
        // Compared as an optional, so that no reading stays distinct from a level of 0.
        EXPECT_EQ(reading ? std::optional<std::int64_t>(reading->percent) : std::nullopt, c.percent) << c.name;
    }
}

TEST(BatteryReading, KeepsMissingOrMistypedKeysApart)
{
    Dictionary description = batteryOf(80, 100);
    description["Power Source State"] = "AC Power";
    description["Is Charging"] = 1; // a number, not a Boolean
    description["Optimized Battery Charging Engaged"] = true;
    description["Current"] = -512;
    description["Time to Full Charge"] = -1;
    // A double is refused even when it holds a whole number, whereas the -1 above is an integer
    // and is passed on unchanged.
    description["Time to Empty"] = 42.0;

    const std::optional<BatteryReading> reading = toBatteryReading(description);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->isPluggedIn, true);
    EXPECT_EQ(reading->isCharging, std::nullopt);
    EXPECT_TRUE(reading->isOptimizedChargingEngaged);
    EXPECT_EQ(reading->currentMilliamps, -512);
    EXPECT_EQ(reading->timeToFullChargeMinutes, -1);
    EXPECT_EQ(reading->timeToEmptyMinutes, std::nullopt);

    // Three outcomes: plugged in, on battery, and unknown when the state is not text. Unknown must
    // not be taken for false.
    description["Power Source State"] = "Battery Power";
    EXPECT_EQ(toBatteryReading(description)->isPluggedIn, false);
    description["Power Source State"] = 1;
    EXPECT_EQ(toBatteryReading(description)->isPluggedIn, std::nullopt);
}

TEST(BatteryReading, TheFirstInternalBatteryIsTheOneRead)
{
    platform::PowerSourcesSnapshot snapshot;
    snapshot.descriptions = {std::nullopt, Dictionary{},
                             Dictionary{{"Type", "UPS"}, {"Current Capacity", 10}, {"Max Capacity", 100}},
                             batteryOf(40, 100), batteryOf(90, 100)};
    const Dictionary* found = findInternalBattery(snapshot);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->at("Current Capacity"), Value(40));

    // Drops both batteries and keeps the null, the empty and the UPS entry, so a source with valid
    // capacities but another type is still not chosen.
    snapshot.descriptions.resize(3);
    EXPECT_EQ(findInternalBattery(snapshot), nullptr);
}

} // namespace
