// The battery section of the support report, read from each simulated Mac.

#include "foundation/BatteryReportSection.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimRegistry.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Builds the report without an ambrel-sim process: the scenario is loaded into a machine in
// memory, and the registry and power sources read it through an in-process channel. A scenario
// that fails to load records a failure and gives an empty string, which fails the callers' checks
// too.
QString reportFor(const char* scenario)
{
    auto machine = sim::loadScenario(QString::fromLatin1(scenario));
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can't be used in a function that
    // returns a value. The explicit return below keeps value() from being called on a failed load.
    EXPECT_TRUE(machine) << scenario << ": " << (machine ? "" : machine.error().toStdString());
    if (!machine) return {};
    // The channel and the scheduler are handed to the readers below, so they are declared first
    // and outlive them.
    sim::InProcessChannel channel(std::move(machine).value());
    platform::ManualScheduler scheduler;
    platform::SimRegistry registry(channel);
    platform::SimPowerSources powerSources(channel, scheduler);
    return batteryReportSection(registry, powerSources);
}

// The gauge line is compared as plain text; the two patterns are regular expressions, so
// parentheses in them need escaping.
struct ScenarioCase {
    const char* scenario;
    const char* gaugeLine;
    const char* packPattern;    // the whole "Pack node" line
    const char* verdictPattern; // the whole verdict line
};

TEST(ScenarioReportTest, LaptopsShowEveryLineInItsFormat)
{
    const ScenarioCase cases[] = {
        {"laptop-apple-silicon-battery", "Gauge node: AppleSmartBattery", "Pack node: none",
         R"(macOS verdict: \S.* / \S.*)"},
        {"laptop-intel", "Gauge node: IOPMPowerSource", R"(Pack node: AppleSmartBatteryPack \(\d+ BatteryData keys\))",
         R"(macOS verdict: \S.* / \S.*)"},
        {"laptop-worn-battery", "Gauge node: AppleSmartBattery", "Pack node: none", R"(macOS verdict: \S.* / \S.*)"},
    };
    // In the order the report prints them: the loop below matches them by position, so moving a
    // key in the report means moving it here.
    const char* listedKeys[] = {"DesignCapacity",     "AppleRawMaxCapacity", "NominalChargeCapacity",
                                "FullChargeCapacity", "MaxCapacity",         "AppleRawCurrentCapacity",
                                "RemainingCapacity",  "CurrentCapacity",     "CycleCount",
                                "Temperature",        "VirtualTemperature"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const QString report = reportFor(c.scenario);
        // The final newline is checked and then chopped, as splitting with it would leave an empty
        // last entry where the verdict is expected.
        ASSERT_TRUE(report.endsWith(QLatin1Char('\n')));
        const QStringList lines = report.chopped(1).split(QLatin1Char('\n'));
        // Covers the fixed indexes used below: gauge 0, pack 1, the eleven keys 2 to 12, serial 13
        // and health 14.
        ASSERT_GE(lines.size(), 15);

        EXPECT_EQ(lines[0], QString::fromLatin1(c.gaugeLine));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(QString::fromLatin1(c.packPattern)))
                        .match(lines[1])
                        .hasMatch())
            << lines[1].toStdString();
        // The eleven keys in order, each a whole number with its source, or MISSING.
        const QRegularExpression keyLine(QStringLiteral(R"(^(\w+): (-?\d+( \((BatteryData|Pack)\))?|MISSING)$)"));
        for (int i = 0; i < 11; ++i) {
            // "CycleCount: 312 (Pack)" and "CycleCount: MISSING" match, while "CycleCount: 31.2"
            // doesn't. The first capture is the key's name.
            const auto match = keyLine.match(lines[2 + i]);
            ASSERT_TRUE(match.hasMatch()) << lines[2 + i].toStdString();
            EXPECT_EQ(match.captured(1), QString::fromLatin1(listedKeys[i]));
        }
        EXPECT_TRUE(lines[13].startsWith(QStringLiteral("Serial: "))) << lines[13].toStdString();
        // For example "Health: 91.4% raw → 91% shown (from MaxCapacity)": one decimal in the raw
        // figure, none in the shown one, and one of four full-capacity keys as the source.
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("^Health: \\d+\\.\\d% raw \u2192 \\d+% shown \\(from (AppleRawMaxCapacity|"
                                       "NominalChargeCapacity|FullChargeCapacity|MaxCapacity)\\)$"))
                        .match(lines[14])
                        .hasMatch())
            << lines[14].toStdString();
        // Taken from the end and not by index, so lines may stand between health and verdict.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(QString::fromLatin1(c.verdictPattern)))
                        .match(lines.last())
                        .hasMatch())
            << lines.last().toStdString();
    }
}

TEST(ScenarioReportTest, WornBatteryShowsItsLowerHealth)
{
    const QString report = reportFor("laptop-worn-battery");
    // Captures the shown percentage, not the raw one: 84 passes, 85 fails.
    const auto match = QRegularExpression(QStringLiteral("Health: [\\d.]+% raw \u2192 (\\d+)% shown")).match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    EXPECT_LT(match.captured(1).toInt(), 85);
}

TEST(ScenarioReportTest, DesktopHasNoGaugeAndNoInternalBattery)
{
    // Compared whole, so a key, serial or health line on a Mac without a gauge would fail the
    // test.
    EXPECT_EQ(reportFor("desktop-no-battery"),
              QStringLiteral("Gauge node: NOT FOUND (no AppleSmartBattery / IOPMPowerSource)\n"
                             "macOS verdict: no internal battery\n"));
}

} // namespace
