/*
 * Loads scenarios by built-in name and from JSON files, then checks either the resulting machine
 * or the error text. The built-in ones share a single parameterised test: it loads the scenario
 * named by the case, checks the facts common to them, and passes the machine to that case's own
 * check. The file tests write JSON into a temporary folder and load it by path, covering partial
 * scenarios, malformed ones and names that do not exist.
 */
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using platform::Value;
using sim::Machine;

namespace {

// Falls back to a default Value when there is no snapshot or the machine lists no power source.
// Lookups on that give empty optionals, so a comparison fails cleanly, but a check that
// dereferences with * needs the key to be there.
Value firstDescription(const Machine& m)
{
    const auto snapshot = m.powerSources();
    return snapshot && !snapshot->descriptions.empty() ? Value(*snapshot->descriptions.front()) : Value();
}

// Takes the class as an argument because the gauge's class depends on the scenario: the Intel
// laptop has no AppleSmartBattery entry. With several matches, such as battery packs, only the
// first is read.
Value gaugeOf(const Machine& m, const char* cls)
{
    const auto ids = m.registry().matching(QString::fromLatin1(cls));
    return ids.empty() ? Value() : Value(*m.registry().properties(ids.front()));
}

// The name is both the scenario to load and the source of the test's label. The check receives a
// const machine, so it can read but not advance or alter it.
struct ScenarioCase {
    const char* name;
    std::function<void(const Machine&)> check;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// ScenarioCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ScenarioCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuiltInScenario : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(BuiltInScenario, LoadsByNameWithItsOwnFacts)
{
    auto loaded = sim::loadScenario(QString::fromLatin1(GetParam().name));
    ASSERT_TRUE(loaded) << qPrintable(loaded.error());
    // The machine is reached through the loaded result, which therefore stays a local until the
    // check has run.
    const Machine& m = *loaded.value();
    EXPECT_EQ(m.scenarioName(), QString::fromLatin1(GetParam().name));
    EXPECT_FALSE(m.description().isEmpty());
    // Runs last, since the assertion above ends the test when loading failed and there would be no
    // machine to pass.
    GetParam().check(m);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BuiltInScenario,
    ::testing::Values(
        ScenarioCase{"laptop-apple-silicon-battery",
                     [](const Machine& m) {
                         EXPECT_EQ(firstDescription(m)["Current Capacity"].asInt64(), 62);
                         EXPECT_EQ(firstDescription(m)["Power Source State"].asString(),
                                   QStringLiteral("Battery Power"));
                         // A scenario starts settled: no estimating window.
                         EXPECT_GT(*firstDescription(m)["Time to Empty"].asInt64(), 0);
                     }},
        ScenarioCase{"laptop-macos26",
                     [](const Machine& m) {
                         // The default laptop, on the system whose widgets are the modern ones.
                         EXPECT_EQ(firstDescription(m)["Current Capacity"].asInt64(), 62);
                         EXPECT_EQ(m.system().versionString(), QStringLiteral("Version 26.2 (Build 25C56)"));
                         // The length of 6 takes in the terminating zero after the five characters
                         // of 25C56, as the raw bytes of a string sysctl include it. A plain
                         // QByteArray("25C56") would not compare equal.
                         EXPECT_EQ(m.system().sysctl(QStringLiteral("kern.osversion")), QByteArray("25C56", 6));
                     }},
        ScenarioCase{"laptop-apple-silicon-charging",
                     [](const Machine& m) {
                         EXPECT_TRUE(m.batteryReading().charging);
                         EXPECT_EQ(gaugeOf(m, "AppleSmartBattery")["AdapterDetails"]["Watts"].asInt64(), 96);
                         EXPECT_GT(*firstDescription(m)["Time to Full Charge"].asInt64(), 0);
                     }},
        ScenarioCase{"laptop-intel",
                     [](const Machine& m) {
                         EXPECT_TRUE(m.registry().matching(QStringLiteral("AppleSmartBattery")).empty());
                         // Maximum capacity is in milliamp-hours here, not the 100 of a gauge that
                         // reports percentages.
                         EXPECT_EQ(gaugeOf(m, "IOPMPowerSource")["MaxCapacity"].asInt64(), 7952);
                         EXPECT_EQ(gaugeOf(m, "AppleSmartBatteryPack")["BatteryData"]["DesignCapacity"].asInt64(),
                                   8790);
                         const auto current = m.smcKeys().info(*sim::fourCharCode(QStringLiteral("B0AC")));
                         EXPECT_EQ(sim::fourCharString(current->type), QStringLiteral("si16"));
                         // This machine has the BCLM key and lacks CHTE, so code that picks a
                         // charge key by what is present takes a different path here.
                         EXPECT_TRUE(m.smcKeys().contains(*sim::fourCharCode(QStringLiteral("BCLM"))));
                         EXPECT_FALSE(m.smcKeys().contains(*sim::fourCharCode(QStringLiteral("CHTE"))));
                         // The name is absent altogether, not present with a value of zero.
                         EXPECT_FALSE(m.system().sysctl(QStringLiteral("hw.optional.arm64")));
                     }},
        ScenarioCase{"laptop-worn-battery",
                     [](const Machine& m) {
                         EXPECT_EQ(firstDescription(m)["BatteryHealthCondition"].asString(),
                                   QStringLiteral("Service Recommended"));
                         EXPECT_EQ(firstDescription(m)["CycleCount"].asInt64(), 1187);
                         EXPECT_EQ(gaugeOf(m, "AppleSmartBatteryPack")["BatteryData"]["DesignCapacity"].asInt64(), 150);
                         const Value g = gaugeOf(m, "AppleSmartBattery");
                         // The ratio uses the gauge's own design capacity. The first pack reports
                         // 150, which would give a meaningless health figure in place of roughly
                         // 78 percent.
                         EXPECT_NEAR(static_cast<double>(*g["AppleRawMaxCapacity"].asInt64()) /
                                         static_cast<double>(*g["DesignCapacity"].asInt64()),
                                     0.78, 0.005);
                     }},
        ScenarioCase{"laptop-weak-adapter",
                     [](const Machine& m) {
                         EXPECT_EQ(firstDescription(m)["Power Source State"].asString(), QStringLiteral("AC Power"));
                         // Negative current means the battery is discharging, so this laptop
                         // drains even though its state is AC Power.
                         EXPECT_LT(*firstDescription(m)["Current"].asInt64(), -150);
                     }},
        ScenarioCase{"laptop-optimized-hold",
                     [](const Machine& m) {
                         EXPECT_EQ(firstDescription(m)["Optimized Battery Charging Engaged"].asBool(), true);
                         // Comparing with false also demands that the key exists, because an empty
                         // optional is not equal to false.
                         EXPECT_EQ(firstDescription(m)["Is Charging"].asBool(), false);
                     }},
        ScenarioCase{"desktop-no-battery",
                     [](const Machine& m) {
                         // A desktop still yields a snapshot; it is the list of descriptions that
                         // is empty.
                         EXPECT_TRUE(m.powerSources()->descriptions.empty());
                         EXPECT_EQ(m.powerSources()->providingPowerSourceType, QStringLiteral("AC Power"));
                         EXPECT_TRUE(m.registry().matching(QStringLiteral("IOPMPowerSource")).empty());
                         // The helper is used here to read the platform entry's properties, not
                         // those of a gauge.
                         EXPECT_FALSE(
                             gaugeOf(m, "IOPlatformExpertDevice").contains(QStringLiteral("IOPlatformSerialNumber")));
                     }}),
    [](const auto& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so laptop-intel
        // becomes laptop_intel.
        std::string name = param.param.name;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// The temporary folder is removed with the fixture, so files written by one test are gone before
// the next begins.
struct ScenarioFileTest : ::testing::Test {
    QString write(const QByteArray& json)
    {
        // The counter is raised before use, giving scenario-1.json, scenario-2.json and so on, so
        // a test that writes several files does not overwrite an earlier one.
        const QString path = dir.filePath(QStringLiteral("scenario-%1.json").arg(++count));
        QFile file(path);
        // ASSERT_TRUE would not compile here because the function returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes may still be buffered at this point. The QFile destructor closes the file on
        // return, so the content is on disk before the caller loads the path.
        file.write(json);
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(ScenarioFileTest, LoadsFromAPathWithOnlyTheFieldsThatDiffer)
{
    const auto loaded = sim::loadScenario(write(R"({"battery": {"percent": 15, "cycleCount": 3},
                                                     "smc": {"openFails": true},
                                                     "apps": {"com.example.tool": {"ignoresQuit": true},
                                                              "list": [{"pid": 77, "name": "Tool",
                                                                        "bundleIdentifier": "com.example.tool"}]}})"));
    ASSERT_TRUE(loaded) << qPrintable(loaded.error());
    const Machine& m = *loaded.value();

    EXPECT_EQ(m.batteryReading().percent, 15);
    EXPECT_EQ(m.battery().cycleCount(), 3);
    EXPECT_TRUE(m.smcConfig().openFails);
    ASSERT_EQ(m.system().apps().size(), 1u);
    EXPECT_TRUE(m.system().apps().front().ignoresQuit); // applied after the list it refers to
    // The file does not mention the design capacity, so it keeps the default of 6075 although
    // other battery fields were given.
    EXPECT_EQ(m.battery().config().designCapacity, 6075);
}

TEST_F(ScenarioFileTest, MalformedScenariosNameWhatIsWrong)
{
    struct Case {
        const char* name;
        QByteArray json;
        const char* mention;
    };
    // Each expected mention is a fragment of the message, so the wording around it may change
    // while the offending field stays named. Positions inside a list count from zero: the bad
    // field is in the second pack, hence [1].batteryDat.
    const Case cases[] = {
        {"broken JSON", R"({"battery": {"percent": 62)", "invalid JSON"},
        {"not an object", R"([1, 2])", "expected a JSON object"},
        {"unknown field", R"({"battery": {"percnt": 62}})", "\"battery.percnt\" is not a known field"},
        {"unknown section", R"({"batery": 1})", "\"batery\""},
        {"mistyped value", R"({"battery": {"percent": "high"}})", "\"battery.percent\": expected a number"},
        {"out of range", R"({"battery": {"percent": 120}})", "\"battery.percent\""},
        {"bad unit", R"({"smc": {"batteryCurrentUnit": "amps"}})", "\"smc.batteryCurrentUnit\""},
        {"field inside a list",
         R"({"registry": {"packs": [{"designCapacity": 6000}, {"designCapacity": 100, "batteryDat": true}]}})",
         "[1].batteryDat"},
        {"unknown charge key", R"({"smc": {"chargeKeys": ["CHTE", "XXXX"]}})", "XXXX"},
        {"description not text", R"({"description": 5})", "\"description\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = sim::loadScenario(write(c.json));
        // Stops the test at the first scenario that loads, as there is no error text to inspect;
        // the trace above says which case it was.
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().contains(QString::fromUtf8(c.mention))) << qPrintable(loaded.error());
    }
}

TEST_F(ScenarioFileTest, MissingScenarioNamesTheBuiltInOnes)
{
    // An unknown name is answered with the names that do exist, while a missing file is answered
    // with its own path.
    const auto byName = sim::loadScenario(QStringLiteral("laptop-on-the-moon"));
    const auto byPath = sim::loadScenario(dir.filePath(QStringLiteral("absent.json")));

    ASSERT_FALSE(byName);
    EXPECT_TRUE(byName.error().contains(QStringLiteral("laptop-apple-silicon-battery")));
    ASSERT_FALSE(byPath);
    EXPECT_TRUE(byPath.error().contains(QStringLiteral("absent.json")));
}

} // namespace
