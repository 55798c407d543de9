/*
 * Checks the plain-text battery report built from a registry and a list of power sources, both
 * faked. The report first finds a gauge node, then looks up each value in the gauge's own
 * properties, its BatteryData and the pack's data, derives a health percentage, and ends with the
 * verdict taken from the power sources. One test compares a full report, a table of cases checks
 * selected lines, and the remaining tests call the helper functions directly or cover reports with
 * parts absent. Every test builds its own fakes, so no state carries over.
 */
#include "foundation/BatteryReportSection.h"

#include "fakes/FakePowerSources.h"
#include "fakes/FakeRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace foundation;

namespace {

using platform::Value;
using Dictionary = platform::Value::Dictionary;

// Takes both dictionaries by value, so the caller's stay unchanged. A BatteryData entry already in
// the node is replaced.
Dictionary withBatteryData(Dictionary node, Dictionary batteryData)
{
    node[QStringLiteral("BatteryData")] = Value(std::move(batteryData));
    return node;
}

// The report ends with a newline. Dropping empty parts keeps an empty string off the end of the
// list, so last() is the verdict line.
QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The type is set last and therefore wins over a `Type` passed in `extra`.
Dictionary internalBattery(Dictionary extra = {})
{
    extra[QStringLiteral("Type")] = Value("InternalBattery");
    return extra;
}

TEST(BatteryReportSection, TypicalMacGivesEveryLineInOrder)
{
    FakeRegistry registry;
    // The design capacity is put in BatteryData alone, so its line carries that suffix, while
    // values found on the node itself carry none. Health is 4863 / 5103 = 95.297 %, printed as
    // 95.3% raw and 95% shown. It uses AppleRawMaxCapacity although FullChargeCapacity is present
    // as well. QmaxCapacity has no line of its own and therefore lands among the other capacity
    // keys.
    registry.add(QStringLiteral("AppleSmartBattery"),
                 withBatteryData({{QStringLiteral("AppleRawMaxCapacity"), 4863},
                                  {QStringLiteral("MaxCapacity"), 100},
                                  {QStringLiteral("CurrentCapacity"), 80},
                                  {QStringLiteral("AppleRawCurrentCapacity"), 3890},
                                  {QStringLiteral("CycleCount"), 212},
                                  {QStringLiteral("Temperature"), 3012},
                                  {QStringLiteral("VirtualTemperature"), 2987},
                                  {QStringLiteral("Serial"), "F8Y2103JAB"}},
                                 {{QStringLiteral("DesignCapacity"), 5103},
                                  {QStringLiteral("FullChargeCapacity"), 4910},
                                  {QStringLiteral("QmaxCapacity"), 5012}}));
    FakePowerSources powerSources;
    powerSources.setDescriptions({internalBattery({{QStringLiteral("BatteryHealth"), "Good"}})});

    EXPECT_EQ(batteryReportSection(registry, powerSources),
              QStringLiteral("Gauge node: AppleSmartBattery\n"
                             "Pack node: none\n"
                             "DesignCapacity: 5103 (BatteryData)\n"
                             "AppleRawMaxCapacity: 4863\n"
                             "NominalChargeCapacity: MISSING\n"
                             "FullChargeCapacity: 4910 (BatteryData)\n"
                             "MaxCapacity: 100\n"
                             "AppleRawCurrentCapacity: 3890\n"
                             "RemainingCapacity: MISSING\n"
                             "CurrentCapacity: 80\n"
                             "CycleCount: 212\n"
                             "Temperature: 3012\n"
                             "VirtualTemperature: 2987\n"
                             "Serial: F8Y2103JAB\n"
                             "Health: 95.3% raw \u2192 95% shown (from AppleRawMaxCapacity)\n"
                             "Other capacity keys: QmaxCapacity=5012\n"
                             "macOS verdict: Good / none\n"));
}

TEST(BatteryReportSection, NoGaugeNodeGivesOnlyTheNotFoundAndVerdictLines)
{
    FakeRegistry registry;
    // A pack without a gauge is not enough: the report skips every value line, even though this
    // pack has a design capacity. The verdict still appears because it comes from the power
    // sources, not the registry.
    registry.add(QStringLiteral("AppleSmartBatteryPack"),
                 {{QStringLiteral("BatteryData"), Value::dictionary({{QStringLiteral("DesignCapacity"), 5000}})}});
    FakePowerSources powerSources;
    EXPECT_EQ(batteryReportSection(registry, powerSources),
              QStringLiteral("Gauge node: NOT FOUND (no AppleSmartBattery / IOPMPowerSource)\n"
                             "macOS verdict: no internal battery\n"));
}

TEST(BatteryReportSection, PowerSourceNodeStandsInForTheSmartBattery)
{
    FakeRegistry registry;
    registry.add(QStringLiteral("IOPMPowerSource"), {{QStringLiteral("CycleCount"), 12}});
    FakePowerSources powerSources;
    powerSources.setDescriptions({Dictionary{{QStringLiteral("Type"), "UPS"}}});

    const QStringList lines = linesOf(batteryReportSection(registry, powerSources));
    EXPECT_EQ(lines.first(), QStringLiteral("Gauge node: IOPMPowerSource"));
    // Eleven numeric keys have a line of their own and CycleCount is the one present, which leaves
    // ten. An absent serial reads `n/a`, so it is not counted here.
    EXPECT_EQ(lines.filter(QStringLiteral(": MISSING")).size(), 10);
    EXPECT_TRUE(lines.contains(QStringLiteral("CycleCount: 12")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Serial: n/a")));
    EXPECT_EQ(lines.last(), QStringLiteral("macOS verdict: no internal battery"));
}

// `build` fills an empty registry. `expectedLines` names the lines that must occur, not the whole
// report, so a case can stay silent about the rest.
struct RegistryCase {
    const char* name;
    std::function<void(FakeRegistry&)> build;
    std::vector<const char*> expectedLines;
};

// A lookup goes through the gauge, its BatteryData and then the pack, and takes the first usable
// number. Text, booleans, NaN, infinities and 1e30 are passed over, so the text "212" on the gauge
// gives way to the number 212 in BatteryData. Fractions are cut toward zero: 5103.9 gives 5103 and
// -12.7 gives -12. The largest unsigned 64-bit value wraps to -1.
TEST(BatteryReportSection, CapacityHealthAndPackLinesFollowTheFirstUsableSource)
{
    // The returned function runs after this lambda has ended, so it captures its arguments by
    // copy. Empty battery data leaves the BatteryData key out altogether instead of adding an
    // empty dictionary.
    const auto gauge = [](Dictionary properties, Dictionary batteryData = {}) {
        return [=](FakeRegistry& registry) {
            registry.add(QStringLiteral("AppleSmartBattery"),
                         batteryData.empty() ? properties : withBatteryData(properties, batteryData));
        };
    };
    // PackName sits beside BatteryData, not inside it, so it does not add to the key count on the
    // pack line.
    const auto pack = [](Dictionary batteryData) {
        return [=](FakeRegistry& registry) {
            registry.add(QStringLiteral("AppleSmartBatteryPack"),
                         withBatteryData({{QStringLiteral("PackName"), "pack"}}, batteryData));
        };
    };
    // Runs the builders in argument order, which is the order the nodes are added in. The case
    // with two packs relies on that. The third builder is optional, and an empty std::function
    // must not be called.
    const auto both = [](std::function<void(FakeRegistry&)> a, std::function<void(FakeRegistry&)> b,
                         std::function<void(FakeRegistry&)> c = {}) {
        return [=](FakeRegistry& registry) {
            a(registry);
            b(registry);
            if (c) c(registry);
        };
    };
    const QString design = QStringLiteral("DesignCapacity");
    const QString rawMax = QStringLiteral("AppleRawMaxCapacity");
    const QString nominal = QStringLiteral("NominalChargeCapacity");
    const QString full = QStringLiteral("FullChargeCapacity");

    // The limit of 200 is applied after the lookup. A gauge value of 150 still hides the pack's
    // 4900 for the same key, and health moves on to another key: 4500 / 5000 = 90 %. A pack counts
    // if its design capacity is at least 200, so 199 is ignored and 150 is skipped in favour of
    // the next pack. The shown percentage is rounded and capped, 87.5 to 88 and 104.6 to 100,
    // while the raw figure is kept. Other capacity keys match in any letter case but sort with
    // capitals first, and non-numeric values are left out.
    const RegistryCase cases[] = {
        {"design only in the gauge's BatteryData",
         gauge({{rawMax, 5000}}, {{design, 6075}}),
         {"DesignCapacity: 6075 (BatteryData)"}},
        {"a raw maximum below 200 moves on to the nominal capacity",
         gauge({{design, 5000}, {rawMax, 150}, {nominal, 4900}}),
         {"AppleRawMaxCapacity: 150", "Health: 98.0% raw \u2192 98% shown (from NominalChargeCapacity)"}},
        {"the gauge's 150 hides the pack's 4,900 for the same key",
         both(gauge({{design, 5000}, {rawMax, 150}, {full, 4500}}), pack({{design, 5000}, {rawMax, 4900}})),
         {"AppleRawMaxCapacity: 150", "Health: 90.0% raw \u2192 90% shown (from FullChargeCapacity)"}},
        {"above 100 % is shown as 100",
         gauge({{design, 5000}, {rawMax, 5230}}),
         {"Health: 104.6% raw \u2192 100% shown (from AppleRawMaxCapacity)"}},
        {"a half rounds away from zero",
         gauge({{design, 4000}, {rawMax, 3500}}),
         {"Health: 87.5% raw \u2192 88% shown (from AppleRawMaxCapacity)"}},
        {"design 0 gives no health",
         gauge({{design, 0}, {rawMax, 4000}}),
         {"DesignCapacity: 0", "Health: UNAVAILABLE (no usable capacity pair)"}},
        {"no design gives no health",
         gauge({{rawMax, 4000}}),
         {"DesignCapacity: MISSING", "Health: UNAVAILABLE (no usable capacity pair)"}},
        {"every maximum below 200 gives no health",
         gauge({{design, 5000}, {rawMax, 150}, {QStringLiteral("MaxCapacity"), 100}}),
         {"Health: UNAVAILABLE (no usable capacity pair)"}},
        {"packs below 200 are ignored",
         both(gauge({{design, 5000}}), pack({{design, 199}, {rawMax, 4000}})),
         {"Pack node: none", "AppleRawMaxCapacity: MISSING"}},
        {"the first pack of at least 200 is the pack data",
         both(gauge({{design, 5000}}), pack({{design, 150}}), pack({{design, 5000}, {rawMax, 4000}})),
         {"Pack node: AppleSmartBatteryPack (2 BatteryData keys)", "AppleRawMaxCapacity: 4000 (Pack)",
          "Health: 80.0% raw \u2192 80% shown (from AppleRawMaxCapacity)"}},
        {"a fraction is truncated toward zero",
         gauge({{design, 5103.9}, {QStringLiteral("Temperature"), -12.7}}),
         {"DesignCapacity: 5103", "Temperature: -12"}},
        {"a value that is not a number is passed over",
         gauge({{QStringLiteral("CycleCount"), "212"}, {QStringLiteral("CurrentCapacity"), true}},
               {{QStringLiteral("CycleCount"), 212}}),
         {"CycleCount: 212 (BatteryData)", "CurrentCapacity: MISSING"}},
        {"a double no integer can hold is not a usable number",
         gauge({{design, std::numeric_limits<double>::quiet_NaN()},
                {rawMax, 1e30},
                {full, -std::numeric_limits<double>::infinity()}},
               {{design, 5000}}),
         {"DesignCapacity: 5000 (BatteryData)", "AppleRawMaxCapacity: MISSING", "FullChargeCapacity: MISSING"}},
        {"an unsigned value above the signed range wraps",
         gauge({{QStringLiteral("Temperature"), Value(std::numeric_limits<std::uint64_t>::max())}}),
         {"Temperature: -1"}},
        {"the serial is asked of the gauge node only",
         gauge({{design, 5000}}, {{QStringLiteral("Serial"), "INDATA"}}),
         {"Serial: n/a"}},
        {"other capacity keys from every node, sorted, duplicates kept",
         both(gauge({{design, 5000}, {QStringLiteral("AbsoluteCapacity"), 4000}, {QStringLiteral("capacityNote"), "x"}},
                    {{QStringLiteral("AbsoluteCapacity"), 3900}, {QStringLiteral("designCAPACITY"), 7}}),
              pack({{design, 5000}, {QStringLiteral("QmaxCapacity"), 5012}})),
         {"Other capacity keys: AbsoluteCapacity=3900, AbsoluteCapacity=4000, QmaxCapacity=5012, designCAPACITY=7"}},
    };
    for (const RegistryCase& c : cases) {
        FakeRegistry registry;
        c.build(registry);
        FakePowerSources powerSources;
        const QStringList lines = linesOf(batteryReportSection(registry, powerSources));
        // contains() compares whole lines, so an expected line without a source suffix also proves
        // that the value came from the gauge node itself. The text is read as UTF-8 because the
        // health lines contain an arrow.
        for (const char* expected : c.expectedLines)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(expected)))
                << c.name << "\n  missing: " << expected << "\n  in:\n"
                << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(BatteryReportSection, OtherCapacityLineIsLeftOutWhenThereAreNone)
{
    FakeRegistry registry;
    // DesignCapacity contains the word too, but it already has its own line and so must not bring
    // this one up.
    registry.add(QStringLiteral("AppleSmartBattery"), {{QStringLiteral("DesignCapacity"), 5000}});
    FakePowerSources powerSources;
    EXPECT_FALSE(batteryReportSection(registry, powerSources).contains(QStringLiteral("Other capacity keys")));
}

TEST(BatteryReportSection, FirstIntValueStopsAtTheFirstSourceHoldingANumber)
{
    // Each source pairs the suffix for the line with an optional dictionary. An empty dictionary
    // and an absent one are both passed over. The 90 is returned although it is below 200, because
    // that limit belongs to the health and pack choices and not to this lookup.
    const BatteryReportSources sources = {
        {QString(), Dictionary{}},
        {QStringLiteral(" (BatteryData)"), std::nullopt},
        {QStringLiteral(" (Pack)"), Dictionary{{QStringLiteral("MaxCapacity"), 90}}},
    };
    EXPECT_EQ(firstIntValue(QStringLiteral("MaxCapacity"), sources), 90);
    EXPECT_EQ(capacityKeyLine(QStringLiteral("MaxCapacity"), sources), QStringLiteral("MaxCapacity: 90 (Pack)\n"));
    EXPECT_EQ(firstIntValue(QStringLiteral("CycleCount"), sources), std::nullopt);
    EXPECT_EQ(capacityKeyLine(QStringLiteral("CycleCount"), sources), QStringLiteral("CycleCount: MISSING\n"));
}

TEST(BatteryReportSection, GaugeNodeThatCannotBeReadFallsBackToThePowerSourceNode)
{
    FakeRegistry registry;
    // The preferred node exists but its properties cannot be read, which has to count the same as
    // not being there.
    registry.makeUnreadable(registry.add(QStringLiteral("AppleSmartBattery")));
    registry.add(QStringLiteral("IOPMPowerSource"), {{QStringLiteral("CycleCount"), 3}});
    const std::optional<GaugeNode> gauge = findGaugeNode(registry);
    // Must hold before the optional is dereferenced below.
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->className, QStringLiteral("IOPMPowerSource"));
}

struct VerdictCase {
    const char* name;
    // The inner optional is a single source whose description cannot be read. It is skipped,
    // whereas a missing snapshot makes the whole verdict unavailable.
    std::optional<std::vector<std::optional<Dictionary>>> descriptions; // nullopt: no snapshot
    const char* expected;
};

TEST(MacOSHealthVerdict, ReadsTheFirstInternalBattery)
{
    // The two halves of the verdict have different fallbacks: health that is missing or not text
    // reads `n/a`, and a missing condition reads `none`. With two internal batteries the first
    // decides, so Fair is reported although Good follows.
    const VerdictCase cases[] = {
        {"no snapshot", std::nullopt, "macOS verdict: unavailable\n"},
        {"empty list", std::vector<std::optional<Dictionary>>{}, "macOS verdict: no internal battery\n"},
        {"no internal battery", std::vector<std::optional<Dictionary>>{Dictionary{{QStringLiteral("Type"), "UPS"}}},
         "macOS verdict: no internal battery\n"},
        {"unreadable sources are skipped",
         std::vector<std::optional<Dictionary>>{
             std::nullopt, internalBattery({{QStringLiteral("BatteryHealth"), "Good"},
                                            {QStringLiteral("BatteryHealthCondition"), "Check Battery"}})},
         "macOS verdict: Good / Check Battery\n"},
        {"missing or non-text values",
         std::vector<std::optional<Dictionary>>{internalBattery({{QStringLiteral("BatteryHealth"), 1}})},
         "macOS verdict: n/a / none\n"},
        {"the first of two internal batteries",
         std::vector<std::optional<Dictionary>>{internalBattery({{QStringLiteral("BatteryHealth"), "Fair"}}),
                                                internalBattery({{QStringLiteral("BatteryHealth"), "Good"}})},
         "macOS verdict: Fair / none\n"},
    };
    for (const VerdictCase& c : cases) {
        FakePowerSources powerSources;
        // An empty list and a missing snapshot give different verdicts, so the missing one is set
        // explicitly and not passed on as an empty list.
        if (c.descriptions)
            powerSources.setDescriptions(*c.descriptions);
        else
            powerSources.setSnapshot(std::nullopt);
        EXPECT_EQ(macOSHealthVerdict(powerSources), QString::fromUtf8(c.expected)) << c.name;
    }
}

} // namespace
