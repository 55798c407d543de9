/*
 * Drives a simulated machine and reads its I/O registry back by class name, entry id and property
 * key. A test first shapes the machine, either with dotted scenario paths or through the physics
 * calls for plugging in, advancing time and forcing a current, and then looks entries up again.
 * Properties are read after the change, because a Value fetched earlier keeps the old numbers.
 * Several tests compare the registry with the battery reading taken at the same moment, which ties
 * the two views together.
 */
#include "sim/Machine.h"
#include "sim/RegistryLayout.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using platform::RegistryEntryId;
using platform::Value;
using sim::Machine;

namespace {

// GoogleTest builds a new fixture for each test, so a class rename or override set in one test
// does not carry over to the next.
struct RegistryTest : ::testing::Test {
    const sim::RegistryModel& registry() const { return machine.registry(); }
    // Looks the gauge up by its usual class, so it returns a default Value once a test has renamed
    // that class. Such tests fetch the entry themselves.
    Value gauge() const
    {
        const auto ids = registry().matching(QStringLiteral("AppleSmartBattery"));
        return ids.empty() ? Value() : Value(*registry().properties(ids.front()));
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper on failure. The
    // calling test records the failure and carries on.
    void set(const char* path, const QJsonValue& value) { ASSERT_TRUE(machine.set(QString::fromLatin1(path), value)); }

    Machine machine;
};

TEST_F(RegistryTest, ServicePlaneWalkReachesEveryModelledClass)
{
    QStringList seen;
    // The lambda calls itself, which needs a named std::function captured by reference. It keeps
    // no list of visited ids, so the recursion ends only because the children form a tree.
    std::function<void(RegistryEntryId)> walk = [&](RegistryEntryId id) {
        seen << *registry().className(id);
        for (const auto child : registry().children(id))
            walk(child);
    };
    walk(registry().root());

    for (const char* cls :
         {"IORegistryEntry", "IOPlatformExpertDevice", "IOPMrootDomain", "AppleSMC", "AppleSmartBattery"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(cls))) << cls;
    // An id that no entry has gives an empty class name and no children, so callers can probe a
    // stale id.
    EXPECT_FALSE(registry().className(0x4242));
    EXPECT_TRUE(registry().children(0x4242).empty());
}

TEST_F(RegistryTest, EntryIdsAreStableSixtyFourBitValues)
{
    // The scenario changes between the two lookups, so ids handed out anew on a change would show
    // up as a difference.
    const auto before = registry().matching(QStringLiteral("AppleSmartBattery"));
    set("battery.cycleCount", 300);
    const auto after = registry().matching(QStringLiteral("AppleSmartBattery"));

    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before, after);
    // 0xFFFFFFFF is the largest 32-bit value. An id above it would be damaged by code that stores
    // ids in 32 bits.
    EXPECT_GT(before.front(), 0xFFFFFFFFULL);
}

TEST_F(RegistryTest, MatchingFollowsTheClassHierarchy)
{
    // An "AppleSmartBattery" is an "IOPMPowerSource", as IOServiceMatching sees it.
    EXPECT_EQ(registry().matching(QStringLiteral("IOPMPowerSource")),
              registry().matching(QStringLiteral("AppleSmartBattery")));

    set("registry.gaugeClass", QStringLiteral("IOPMPowerSource"));
    // Matching goes from a class to its subclasses and not back: an entry of the parent class does
    // not answer to the subclass name.
    EXPECT_TRUE(registry().matching(QStringLiteral("AppleSmartBattery")).empty());
    ASSERT_EQ(registry().matching(QStringLiteral("IOPMPowerSource")).size(), 1u);

    // A gauge of a class no battery search names is found only by walking the service plane.
    set("registry.gaugeClass", QStringLiteral("AcmeFuelGauge"));
    EXPECT_TRUE(registry().matching(QStringLiteral("IOPMPowerSource")).empty());
    const auto gauges = registry().matching(QStringLiteral("AcmeFuelGauge"));
    ASSERT_EQ(gauges.size(), 1u);
    // Renaming the class leaves the gauge's properties as they were.
    EXPECT_EQ(registry().property(gauges.front(), QStringLiteral("DesignCapacity")), Value(6075));
}

TEST_F(RegistryTest, AmperageIsAnUnsignedRegisterThatWrapsWhenNegative)
{
    machine.setCurrentOverride(-1500);
    const Value g = gauge();

    EXPECT_EQ(g["InstantAmperage"].type(), Value::Type::unsignedInteger);
    // The cast wraps modulo 2^64, so -1500 becomes 18446744073709550116.
    EXPECT_EQ(g["InstantAmperage"].asUInt64(), static_cast<std::uint64_t>(-1500LL));
    EXPECT_EQ(g["Amperage"], g["InstantAmperage"]);
    // That number is above the signed maximum of 9223372036854775807, so asInt64 gives nothing. A
    // reader has to take asUInt64 and cast it back to get -1500.
    EXPECT_FALSE(g["InstantAmperage"].asInt64());
}

TEST_F(RegistryTest, GaugeAgreesWithThePhysicsOnEveryRead)
{
    const Value before = gauge();
    machine.advance(1800);
    const Value g = gauge();
    // Time does not advance between reading the gauge and taking this reading, so the two can be
    // compared exactly.
    const auto reading = machine.batteryReading();

    EXPECT_LT(*g["AppleRawCurrentCapacity"].asInt64(), *before["AppleRawCurrentCapacity"].asInt64());
    // Comparing the optional itself, without dereferencing it, makes a missing key an ordinary
    // test failure.
    EXPECT_EQ(g["CurrentCapacity"].asInt64(), reading.percent);
    EXPECT_EQ(g["Voltage"].asInt64(), std::llround(reading.voltageMv));
    EXPECT_EQ(g["Temperature"].asInt64(), 3050);
    EXPECT_EQ(g["VirtualTemperature"].asInt64(), 3050);
    // With these gauge keys the plain capacities are percentages; the milliamp-hour figures sit
    // under the AppleRaw keys.
    EXPECT_EQ(g["MaxCapacity"].asInt64(), 100);
    EXPECT_EQ(g["AppleRawMaxCapacity"].asInt64(), 5780);
    EXPECT_EQ(g["DesignCapacity"].asInt64(), 6075);
    EXPECT_EQ(g["Serial"].asString(), QStringLiteral("F8Y33520AX2Q1PHAR"));
    EXPECT_EQ(g["BatteryData"]["DesignCapacity"].asInt64(), 6075);
    EXPECT_EQ(g["AdapterDetails"]["Watts"], Value());
}

TEST_F(RegistryTest, AdapterAndTelemetryDictionariesWhenPluggedIn)
{
    ASSERT_TRUE(machine.plug(96));
    const Value g = gauge();
    const auto r = machine.batteryReading();

    EXPECT_EQ(g["AdapterDetails"]["Watts"].asInt64(), 96);
    EXPECT_EQ(g["AdapterDetails"]["Name"].asString(), QStringLiteral("96W USB-C Power Adapter"));
    EXPECT_EQ(g["AdapterDetails"]["Voltage"].asInt64(), 20000);
    // 20000 mV times 4800 mA is 96 W, the wattage that was plugged in.
    EXPECT_EQ(g["AdapterDetails"]["Current"].asInt64(), 4800);
    // The reading is in watts and the telemetry in milliwatts, hence the factor of 1000 before
    // rounding.
    EXPECT_EQ(g["PowerTelemetryData"]["SystemPowerIn"].asInt64(), std::llround(r.inputWatts * 1000));
    EXPECT_GT(*g["PowerTelemetryData"]["AdapterEfficiencyLoss"].asInt64(), 0);
    EXPECT_EQ(g["ChargerData"]["NotChargingReason"].asInt64(), 0);
    EXPECT_EQ(g["IsCharging"].asBool(), true);
}

TEST_F(RegistryTest, IntelGaugeReportsCapacitiesInMilliampHours)
{
    set("registry.gaugeClass", QStringLiteral("IOPMPowerSource"));
    set("registry.gaugeKeys", QStringLiteral("intel"));
    const Value g(*registry().properties(registry().matching(QStringLiteral("IOPMPowerSource")).front()));

    EXPECT_EQ(g["MaxCapacity"].asInt64(), 5780);
    // 0.62 * 5780 is 3583.6, so the tolerance of 1 accepts 3583 or 3584, whichever way the gauge
    // rounds.
    EXPECT_NEAR(static_cast<double>(*g["CurrentCapacity"].asInt64()), 0.62 * 5780, 1);
    EXPECT_FALSE(g.contains(QStringLiteral("InstantAmperage")));
    EXPECT_FALSE(g.contains(QStringLiteral("AppleRawMaxCapacity")));
    EXPECT_FALSE(g.contains(QStringLiteral("PowerTelemetryData")));
    EXPECT_EQ(g["Amperage"].type(), Value::Type::unsignedInteger);
}

TEST_F(RegistryTest, PackEntriesCarryTheirOwnBatteryData)
{
    set("registry.packs", QJsonArray{QJsonObject{{QStringLiteral("designCapacity"), 150}},
                                     QJsonObject{{QStringLiteral("designCapacity"), 6075}}});
    const auto packs = registry().matching(QStringLiteral("AppleSmartBatteryPack"));

    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(Value(*registry().properties(packs[0]))["BatteryData"]["DesignCapacity"].asInt64(), 150);
    EXPECT_EQ(Value(*registry().properties(packs[1]))["BatteryData"]["DesignCapacity"].asInt64(), 6075);
}

TEST_F(RegistryTest, PlatformSerialIsPresentOnlyWhenTheScenarioHasOne)
{
    // The id is fetched once and used again after the scenario changes, which relies on ids
    // staying stable.
    const auto expert = registry().matching(QStringLiteral("IOPlatformExpertDevice")).front();
    EXPECT_EQ(registry().property(expert, QStringLiteral("IOPlatformSerialNumber"))->asString(),
              QStringLiteral("H4W7Q2LX9K"));

    set("registry.platformSerial", QJsonValue());
    // Setting a JSON null removes this one property; the entry and its UUID stay.
    EXPECT_FALSE(registry().property(expert, QStringLiteral("IOPlatformSerialNumber")));
    EXPECT_TRUE(registry().property(expert, QStringLiteral("IOPlatformUUID")));
}

TEST_F(RegistryTest, OmittedAndForcedGaugeKeys)
{
    set("registry.omitKeys", QJsonArray{QStringLiteral("Temperature"), QStringLiteral("BatteryData")});
    set("registry.gaugeOverrides",
        QJsonObject{{QStringLiteral("AppleRawMaxCapacity"), 150}, {QStringLiteral("VirtualTemperature"), 40.5}});
    const Value g = gauge();

    EXPECT_FALSE(g.contains(QStringLiteral("Temperature")));
    EXPECT_FALSE(g.contains(QStringLiteral("BatteryData")));
    // The forced number replaces the 5780 that the gauge otherwise reports.
    EXPECT_EQ(g["AppleRawMaxCapacity"], Value(150));
    EXPECT_EQ(g["VirtualTemperature"], Value(40.5));
    EXPECT_EQ(g["NominalChargeCapacity"], Value(5894));
}

TEST_F(RegistryTest, DumpIsTheTreeWithReadableProperties)
{
    const QJsonObject dump = registry().dump();

    EXPECT_EQ(dump[QStringLiteral("class")], QStringLiteral("IORegistryEntry"));
    // The id is dumped as decimal text, since a JSON number read as a double cannot hold every
    // 64-bit integer exactly.
    EXPECT_EQ(dump[QStringLiteral("id")], QString::number(sim::kRootEntryId));
    // An index out of range gives an undefined value and then an empty object, so a missing child
    // fails the checks below without crashing.
    const QJsonObject expert = dump[QStringLiteral("children")].toArray().at(0).toObject();
    EXPECT_EQ(expert[QStringLiteral("class")], QStringLiteral("IOPlatformExpertDevice"));
    EXPECT_EQ(expert[QStringLiteral("properties")][QStringLiteral("IOPlatformSerialNumber")],
              QStringLiteral("H4W7Q2LX9K"));
}

} // namespace
