/*
 * Checks a diagnostics report assembled from a logger, bundle and system facts, and a state that a
 * callback supplies on the main thread. The fixture fixes times, battery readings and paths, so
 * whole reports can be compared with golden text, and a line diff shows what differs. Tests fill
 * in the state and log their lines before asking for the report, which includes what was logged so
 * far. Further tests build it from a worker thread, through an asynchronous request and on the
 * logger's own queue, where waiting would never end; the remaining ones check single sections and
 * value formats directly.
 */
#include "foundation/DiagnosticsReport.h"

#include "fakes/FakePowerSources.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/BatteryReportSection.h"
#include "foundation/InternetDateTime.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "support/TempHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>

using namespace foundation;

namespace {

using platform::Value;

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// The lines only one side has, "-" for expected and "+" for actual, in order
// (longest common subsequence of lines), so a failing golden shows what moved.
std::string lineDiff(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(u'\n');
    const QStringList b = actual.split(u'\n');
    const auto n = static_cast<std::size_t>(a.size());
    const auto m = static_cast<std::size_t>(b.size());
    // common[i][j] is the number of lines that the rest of a from i and the rest of b from j have
    // in common, in order. The extra last row and column stay 0 and stand for an exhausted side,
    // so the fill below needs no bounds checks.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the end because each cell reads the ones after it. Testing i-- > 0 makes the
    // body see n-1 down to 0 without the unsigned index wrapping inside it.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[static_cast<qsizetype>(i)] == b[static_cast<qsizetype>(j)]
                               ? common[i + 1][j + 1] + 1
                               : std::max(common[i + 1][j], common[i][j + 1]);
    std::string diff;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[static_cast<qsizetype>(i)] == b[static_cast<qsizetype>(j)]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            diff += "+ line " + std::to_string(j + 1) + ": " + b[static_cast<qsizetype>(j)].toStdString() + "\n";
            ++j;
        } else {
            diff += "- line " + std::to_string(i + 1) + ": " + a[static_cast<qsizetype>(i)].toStdString() + "\n";
            ++i;
        }
    }
    return diff;
}

// Copies each argument once, so an expression with side effects runs a single time. Comparing
// inside EXPECT_TRUE keeps the framework from dumping both whole reports, and the diff is computed
// on failure alone. The do/while makes the macro one statement that also fits after an unbraced
// if.
#define EXPECT_SAME_TEXT(expected, actual)                                                                             \
    do {                                                                                                               \
        const QString expectedText = (expected);                                                                       \
        const QString actualText = (actual);                                                                           \
        EXPECT_TRUE(expectedText == actualText) << lineDiff(expectedText, actualText);                                 \
    } while (false)

QStringList headingsOf(const QString& report)
{
    QStringList headings;
    for (const QString& line : report.split(u'\n'))
        if (line.startsWith(QLatin1String("# "))) headings << line;
    return headings;
}

const QStringList kHeadings = {
    QStringLiteral("# Ambrel Information"),
    QStringLiteral("# Device Information"),
    QStringLiteral("# Battery"),
    QStringLiteral("# Settings"),
    QStringLiteral("# Menu Bar Pins"),
    QStringLiteral("# Charging Configuration"),
    QStringLiteral("# Custom Alert Configuration"),
    QStringLiteral("# Bluetooth Peripherals"),
    QStringLiteral("# Logs"),
};

// A logger writing under a throw-away home, at a fixed local time, and the report's
// other inputs around a state the test fills in.
class DiagnosticsReportTest : public ::testing::Test {
protected:
    DiagnosticsReportTest()
    {
        system->setVersion({15, 2, 0});
        // 4863 of 5103 is 95.297%, which the golden text gives as 95.3% raw and 95% shown.
        // MaxCapacity is 100 here, so a health figure taken from it would show up as a different
        // percentage.
        registry.add(QStringLiteral("AppleSmartBattery"),
                     {{QStringLiteral("AppleRawMaxCapacity"), 4863},
                      {QStringLiteral("MaxCapacity"), 100},
                      {QStringLiteral("CurrentCapacity"), 80},
                      {QStringLiteral("CycleCount"), 212},
                      {QStringLiteral("Serial"), "F8Y2103JAB"},
                      {QStringLiteral("BatteryData"), Value::dictionary({{QStringLiteral("DesignCapacity"), 5103}})}});
        powerSources.setDescriptions({Value::Dictionary{{QStringLiteral("Type"), "InternalBattery"},
                                                        {QStringLiteral("BatteryHealth"), "Good"}}});
    }

    LogManager::Environment loggerEnvironment(bool withLogFolder)
    {
        LogManager::Environment environment;
        const QString support = home.paths().applicationSupport();
        environment.applicationSupportFolder = [support, withLogFolder]() -> std::optional<QString> {
            if (!withLogFolder) return std::nullopt;
            return support;
        };
        environment.bundle = &bundle;
        environment.systemInfo = system;
        // Built without a time zone, so this is local time, and the log lines read 09:26:53 in
        // whatever zone the tests run.
        environment.clock = [] { return QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53)); };
        return environment;
    }

    DiagnosticsInputs inputs()
    {
        // The state is copied when the report asks for it, not when inputs() is called, so a test
        // may still change it in between. The counter and the thread pointer let tests prove how
        // often and where that happened.
        return DiagnosticsInputs{bundle, *system, scheduler,
                                 [this] {
                                     ++gathered;
                                     gatheredOn = QThread::currentThread();
                                     return state;
                                 },
                                 QTimeZone::utc()};
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler{utc(2025, 3, 14, 9, 26, 53)};
    platform::BundleInfo bundle{{{QStringLiteral("CFBundleShortVersionString"), "1.6.2"},
                                 {QStringLiteral("CFBundleVersion"), "162"},
                                 {QStringLiteral("CFBundleIdentifier"), "io.tarnwick.ambrel"}},
                                QStringLiteral("/Applications/Ambrel.app")};
    std::shared_ptr<FakeSystemInfo> system = std::make_shared<FakeSystemInfo>();
    FakeRegistry registry;
    FakePowerSources powerSources;
    DiagnosticsState state;
    int gathered = 0;
    QThread* gatheredOn = nullptr;
};

DiagnosticsState fullState(platform::Registry& registry, platform::PowerSources& powerSources)
{
    DiagnosticsState state;
    state.batterySection = batteryReportSection(registry, powerSources);
    state.settings = {{QStringLiteral("hasCompletedOnboarding"), true},
                      {QStringLiteral("notificationsEnabled"), true},
                      {QStringLiteral("menuBarIconType"), "battery"},
                      {QStringLiteral("menuBarIconSize"), "default"},
                      {QStringLiteral("hideMenuBarText"), false}};
    state.pins.showAmbrelIcon = false;
    state.pins.batteryBarsUnderPins = true;
    // One pin has two aliases and one has none, so both ways of finding a segment are used: by the
    // first alias, bt:AA, and by the name, MX Master.
    state.pins.pins = {
        {{QStringLiteral("bt:AA"), QStringLiteral("gatt:BB")},
         QStringLiteral("AirPods Pro"),
         QStringLiteral("airpodsPro"),
         80,
         utc(2025, 3, 14, 9, 20, 0)},
        {{}, QStringLiteral("MX Master"), QStringLiteral("mouse"), std::nullopt, utc(2025, 3, 13, 18, 5, 10)},
    };
    // Listed in the opposite order to the pins, so pairing them by position would give wrong
    // states. After the key come the missing flag and the live flag: MX Master is missing and
    // AirPods Pro is live.
    state.pins.segments = {{QStringLiteral("MX Master"), true, false}, {QStringLiteral("bt:AA"), false, true}};
    state.charging.helperRegistrationStatus = 1;
    state.charging.capabilityModeDetected = QStringLiteral("inhibitKeys");
    state.charging.capabilityProbedAt = utc(2025, 3, 14, 8, 0, 0);
    state.charging.capabilityProbeSummary = QStringLiteral("CH0B=yes CH0C=yes");
    state.charging.nativeLimitInfo = QStringLiteral("supported");
    state.charging.nativeLimitLastState = QStringLiteral("off");
    state.charging.manageEnabled = true;
    state.charging.limitPercent = 80;
    state.charging.sailingModeEnabled = true;
    state.charging.sailingThresholdPercent = 5;
    state.charging.heatProtectionEnabled = true;
    state.alerts.alerts = std::vector<AlertReportRow>{
        {QStringLiteral("Low Battery Alert"), 15, true, QStringLiteral("Orange"), QStringLiteral("Top of Screen"), true,
         QStringLiteral("Warning")},
        {QStringLiteral("Charged Alert"), 80, false, QStringLiteral("Green"), QStringLiteral("Center of Screen"), false,
         QStringLiteral("No Sound")},
    };
    state.alerts.powerSourceAlert =
        PowerSourceAlertReportRow{true, QStringLiteral("Charging"), false, QStringLiteral("No Sound")};
    state.deviceServiceReport = QStringLiteral("Ambrel device rows (1):\n- Magic Keyboard 62%\nMonitoring: on\n");
    return state;
}

TEST_F(DiagnosticsReportTest, FullReportMatchesTheGoldenText)
{
    LogManager logger(loggerEnvironment(true));
    logger.log(QStringLiteral("Battery level changed: 80%"));
    logger.log(QStringLiteral("BLE: Bluetooth resetting"));
    state = fullState(registry, powerSources);

    // Compared character for character. Readings the fake battery node lacks appear as MISSING
    // rather than being left out. Boolean settings appear as 1 or 0, whereas switches in the
    // charging section read on or off and alert flags read true or false.
    QString golden = QString::fromUtf8(R"(# Ambrel Information
Version: 1.6.2 (162)
Bundle Identifier: io.tarnwick.ambrel
App Path: /Applications/Ambrel.app
Date: 2025-03-14T09:26:53Z

Persistent Log File: <support>/Ambrel/Logs/ambrel.log

# Device Information
OS: macOS 15.2.0
Model: Mac15,6

# Battery
Gauge node: AppleSmartBattery
Pack node: none
DesignCapacity: 5103 (BatteryData)
AppleRawMaxCapacity: 4863
NominalChargeCapacity: MISSING
FullChargeCapacity: MISSING
MaxCapacity: 100
AppleRawCurrentCapacity: MISSING
RemainingCapacity: MISSING
CurrentCapacity: 80
CycleCount: 212
Temperature: MISSING
VirtualTemperature: MISSING
Serial: F8Y2103JAB
Health: 95.3% raw → 95% shown (from AppleRawMaxCapacity)
macOS verdict: Good / none

# Settings
hasCompletedOnboarding: 1
notificationsEnabled: 1
menuBarIconType: battery
menuBarIconSize: default
hideMenuBarText: 0

# Menu Bar Pins
Show Ambrel icon: off (a pinned device stands in for it)
Battery bars under pins: on
Pinned devices (2, strip order):
- 'AirPods Pro' (airpodsPro): live, last known 80%, last present 2025-03-14 09:20:00, ids: bt:AA, gatt:BB
- 'MX Master' (mouse): missing (dimmed glyph), last known ?%, last present 2025-03-13 18:05:10, ids: <end>

# Charging Configuration
Helper Registration: enabled
Capability Mode: inhibitKeys (probed 2025-03-14T08:00:00Z)
SMC Probe: CH0B=yes CH0C=yes
Native Limit (PowerUI): supported · off
Manage Charging: on
Limit: 80%
Override (charge to 100%): off
Sailing Mode: on (threshold 5%)
Auto Discharge: off
Force Discharge: off
Heat Protection: on

# Custom Alert Configuration
Found 2 alerts:
- Low Battery Alert at 15%:
  - Enabled: true
  - Color: Orange
  - Position: Top of Screen
  - Show Glow: true
  - Sound: Warning
- Charged Alert at 80%:
  - Enabled: false
  - Color: Green
  - Position: Center of Screen
  - Show Glow: false
  - Sound: No Sound

- Power Source Alerts:
  - Plugged In: true (Sound: Charging)
  - Unplugged: false (Sound: No Sound)

# Bluetooth Peripherals
Ambrel device rows (1):
- Magic Keyboard 62%
Monitoring: on

# Logs
2025-03-14 09:26:53 ⁝ [1.6.2 - 162] Battery level changed: 80%
2025-03-14 09:26:53 ⁝ [1.6.2 - 162] BLE: Bluetooth resetting
)");
    golden.replace(QStringLiteral("<support>"), home.paths().applicationSupport());
    // The marker keeps a trailing blank visible: a pin without aliases ends its row in "ids: "
    // with one space after the colon, which an editor might strip.
    golden.replace(QStringLiteral("<end>"), QString());

    const QString report = buildDiagnosticsReport(logger, inputs());
    EXPECT_SAME_TEXT(golden, report);
    EXPECT_EQ(headingsOf(report), kHeadings);
}

TEST_F(DiagnosticsReportTest, NothingStoredAndNoLogFileGiveEveryFallbackText)
{
    LogManager logger(loggerEnvironment(false));
    // With no log folder this entry has no file to go to, yet the report must still show it, taken
    // from memory.
    logger.log(QStringLiteral("only in memory"));
    state.batterySection = batteryReportSection(registry, powerSources);

    const QString report = buildDiagnosticsReport(logger, inputs());
    EXPECT_EQ(headingsOf(report), kHeadings);
    EXPECT_FALSE(report.contains(QStringLiteral("Persistent Log File")));
    const qsizetype settingsAt = report.indexOf(QStringLiteral("# Settings\n"));
    // The expected text ends without a line break after the last entry, unlike the report that has
    // a log file, where each entry is closed by one.
    EXPECT_SAME_TEXT(QString::fromUtf8(R"(# Settings
No relevant settings found.

# Menu Bar Pins
Show Ambrel icon: on
Battery bars under pins: off
Pinned devices: none

# Charging Configuration
Helper Registration: unknown
Capability Mode: never probed
SMC Probe: n/a
Native Limit (PowerUI): n/a
Manage Charging: off
Limit: unset (default 80%)
Override (charge to 100%): off
Sailing Mode: off (threshold 0%)
Auto Discharge: off
Force Discharge: off
Heat Protection: off

# Custom Alert Configuration
No custom alerts found or could not be read.

# Bluetooth Peripherals
Bluetooth device service not running

# Logs
2025-03-14 09:26:53 ⁝ [1.6.2 - 162] only in memory)"),
                     report.mid(settingsAt));
    EXPECT_EQ(gathered, 1);
}

TEST_F(DiagnosticsReportTest, LinesLoggedBeforeTheCallAreInTheLogsSection)
{
    LogManager logger(loggerEnvironment(true));
    // The report has to wait for entries still on the logger's queue; if it read the log too
    // early, the last of the 50 would be missing.
    for (int i = 1; i <= 50; ++i)
        logger.log(QStringLiteral("line %1").arg(i));
    const QString report = buildDiagnosticsReport(logger, inputs());
    const QString logs = report.mid(report.indexOf(QStringLiteral("# Logs\n")) + 7);
    EXPECT_EQ(logs.count(u'\n'), 50);
    EXPECT_TRUE(logs.endsWith(QStringLiteral("[1.6.2 - 162] line 50\n")));
}

TEST_F(DiagnosticsReportTest, OnABackgroundThreadTheStateIsGatheredOnTheMainThreadWithTheSameText)
{
    LogManager logger(loggerEnvironment(true));
    logger.log(QStringLiteral("before"));
    state = fullState(registry, powerSources);
    const QString onMain = buildDiagnosticsReport(logger, inputs());

    // The async policy is required. A deferred task would not start until get(), so wait_for would
    // never report ready and the loop below would spin for ever.
    std::future<QString> onWorker =
        std::async(std::launch::async, [&] { return buildDiagnosticsReport(logger, inputs()); });
    // The main thread serves the report's hop until it is done.
    while (onWorker.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        scheduler.runPending();
    EXPECT_SAME_TEXT(onMain, onWorker.get());
    EXPECT_EQ(gathered, 2);
    EXPECT_EQ(gatheredOn, QCoreApplication::instance()->thread());
}

// Asked for on the running main thread: the state is gathered at once, what waits runs on the worker, and the same
// text arrives through the scheduler; an asker that has gone gets nothing.
TEST_F(DiagnosticsReportTest, ARequestFromTheMainThreadGivesTheSameTextLaterWithoutWaiting)
{
    LogManager logger(loggerEnvironment(true));
    logger.log(QStringLiteral("before"));
    state = fullState(registry, powerSources);
    // Emptied so that the battery text can come from gatherWaitingState alone; the check for the
    // serial number below then proves that the callback ran.
    state.batterySection.clear();
    DiagnosticsInputs withWaiting = inputs();
    std::optional<QThread*> waitedOn;
    withWaiting.gatherWaitingState = [&](DiagnosticsState& gatheredState) {
        waitedOn = QThread::currentThread();
        gatheredState.batterySection = batteryReportSection(registry, powerSources);
    };
    // Built directly on this thread, this gives the reference text and accounts for the first of
    // the three gatherings counted below.
    const QString expected = buildDiagnosticsReport(logger, withWaiting);
    ASSERT_TRUE(expected.contains(QStringLiteral("F8Y2103JAB")));

    platform::BackgroundWork work{scheduler};
    // Each token stands for an asker's lifetime. Releasing the second one before delivery cancels
    // its answer, which is why two requests end in one answer.
    auto asker = std::make_shared<int>();
    auto gone = std::make_shared<int>();
    std::vector<QString> answers;
    requestDiagnosticsReport(logger, withWaiting, work, asker, [&](QString text) { answers.push_back(text); });
    requestDiagnosticsReport(logger, withWaiting, work, gone, [&](QString text) { answers.push_back(text); });
    EXPECT_EQ(gathered, 3) << "both states gathered at once";
    gone.reset();
    waitedOn.reset();
    // Finishes the worker's part, but the answers stay queued on the scheduler until runPending
    // runs on this thread.
    work.waitUntilIdle();
    EXPECT_TRUE(answers.empty()) << "delivered on the main thread only";
    ASSERT_TRUE(waitedOn);
    EXPECT_NE(*waitedOn, QCoreApplication::instance()->thread());
    scheduler.runPending();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_SAME_TEXT(expected, answers[0]);
}

TEST_F(DiagnosticsReportTest, OnTheLoggersQueueItAnswersWithAnErrorInsteadOfWaiting)
{
    LogManager logger(loggerEnvironment(true));
    // syncResult runs the lambda on the queue the report would have to wait for, so waiting there
    // would block for ever. A fixed text comes back instead, and the zero count shows the decision
    // is made before the state is asked for.
    const QString report = logger.queue().syncResult([&] { return buildDiagnosticsReport(logger, inputs()); });
    EXPECT_EQ(report, QString::fromLatin1(kDiagnosticsReportOnLoggerQueue));
    EXPECT_EQ(gathered, 0);
}

TEST_F(DiagnosticsReportTest, ABundleWithoutIdentifierShowsNotAvailable)
{
    LogManager logger(loggerEnvironment(true));
    const platform::BundleInfo anonymous({}, QStringLiteral("/opt/ambrel"));
    DiagnosticsInputs anonymousInputs{anonymous, *system, scheduler, {}, QTimeZone::utc()};
    const QString report = buildDiagnosticsReport(logger, anonymousInputs);
    EXPECT_TRUE(report.contains(QStringLiteral("\nBundle Identifier: N/A\nApp Path: /opt/ambrel\n")));
}

// --- sections -----------------------------------------------------------------------------------

PinReportRow pin(QStringList aliasIDs, QString name, std::optional<std::int64_t> percent = 50)
{
    return PinReportRow{std::move(aliasIDs), std::move(name), QStringLiteral("keyboard"), percent,
                        utc(2025, 1, 2, 3, 4, 5)};
}

TEST(MenuBarPinsReportSection, EachPinShowsTheStateOfItsFirstMatchingSegment)
{
    struct Case {
        const char* name;
        std::vector<PinSegmentState> segments;
        const char* state;
    };
    // Missing is checked before live, and grace means that neither flag is set. The first segment
    // with a matching key decides even if a later one says otherwise: k1 with both flags off,
    // followed by a live k1, still gives grace. A key equal to the second alias, k2, matches
    // nothing.
    const Case cases[] = {
        {"no segment", {}, "collapsed (not shown)"},
        {"segment of another pin", {{QStringLiteral("other"), false, true}}, "collapsed (not shown)"},
        {"live wins over missing", {{QStringLiteral("k1"), true, true}}, "live"},
        {"missing", {{QStringLiteral("k1"), true, false}}, "missing (dimmed glyph)"},
        {"neither", {{QStringLiteral("k1"), false, false}}, "grace (last reading still shown)"},
        {"first match counts",
         {{QStringLiteral("k1"), false, false}, {QStringLiteral("k1"), false, true}},
         "grace (last reading still shown)"},
        {"second alias does not match", {{QStringLiteral("k2"), false, true}}, "collapsed (not shown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinsReportState pins;
        pins.pins = {pin({QStringLiteral("k1"), QStringLiteral("k2")}, QStringLiteral("Keys"))};
        pins.segments = c.segments;
        // Three fixed lines, for the icon, the bars and the pin count, come before the pins, so
        // the sole pin is at index 3.
        EXPECT_EQ(menuBarPinsReportSection(pins, QTimeZone::utc()).split(u'\n').at(3),
                  QStringLiteral("- 'Keys' (keyboard): ") + QString::fromLatin1(c.state) +
                      QStringLiteral(", last known 50%, last present 2025-01-02 03:04:05, ids: k1, k2"));
    }
}

TEST(MenuBarPinsReportSection, APinWithoutAliasesMatchesByNameAndListsNoIds)
{
    PinsReportState pins;
    pins.pins = {pin({}, QStringLiteral("Pad"), std::nullopt)};
    pins.segments = {{QStringLiteral("Pad"), false, true}};
    // The zone is one hour ahead of UTC, so a time stored as 03:04:05 UTC prints as 04:04:05. The
    // row still ends in "ids: " when there is nothing to list.
    EXPECT_EQ(menuBarPinsReportSection(pins, QTimeZone(3600)),
              QStringLiteral("Show Ambrel icon: on\nBattery bars under pins: off\nPinned devices (1, strip order):\n"
                             "- 'Pad' (keyboard): live, last known ?%, last present 2025-01-02 04:04:05, ids: \n"));
}

TEST(ChargingReportSection, HelperStatusesHaveTheirNamesAndAnythingElseIsUnknown)
{
    // Numbers outside the named range on either side, 4 and -1, and an absent status share one
    // name, so the report does not tell them apart.
    const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
        {0, "notRegistered"}, {1, "enabled"},  {2, "requiresApproval"},   {3, "notFound"},
        {4, "unknown"},       {-1, "unknown"}, {std::nullopt, "unknown"},
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(helperRegistrationStatus(status), QString::fromLatin1(name));
}

TEST(ChargingReportSection, OneNativeLimitTextStandsAlone)
{
    ChargingReportState charging;
    charging.nativeLimitLastState = QStringLiteral("engaged");
    EXPECT_TRUE(chargingReportSection(charging).contains(QStringLiteral("\nNative Limit (PowerUI): engaged\n")));
}

TEST(AlertsReportSection, AnEmptyListCountsZeroAndAMissingPowerSourcePartEndsTheSection)
{
    AlertsReportState alerts;
    // An empty list and an absent one are different: the first means that zero alerts were read
    // and is counted, the second gives the fallback sentence.
    alerts.alerts = std::vector<AlertReportRow>{};
    EXPECT_EQ(alertsReportSection(alerts), QStringLiteral("Found 0 alerts:\n"));

    alerts.alerts = std::nullopt;
    // Even with this row present, an absent list ends the section after its first sentence, so the
    // power source lines do not appear.
    alerts.powerSourceAlert = PowerSourceAlertReportRow{true, QStringLiteral("Chime"), true, QStringLiteral("Chime")};
    EXPECT_EQ(alertsReportSection(alerts), QStringLiteral("No custom alerts found or could not be read.\n"));
}

TEST(SettingValueText, EachKindOfValueHasItsStandardForm)
{
    // Booleans print as numbers, and a whole double drops its fraction, so 2.0 becomes 2. The
    // largest unsigned value is 2^64 - 1, beyond the signed 64-bit range; it would come out as -1
    // if it passed through a signed type.
    const std::pair<Value, const char*> cases[] = {
        {true, "1"},
        {false, "0"},
        {42, "42"},
        {static_cast<unsigned long long>(18446744073709551615ULL), "18446744073709551615"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {2.0, "2"},
        {"battery", "battery"},
        {QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC), "2025-03-14 09:26:53 +0000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(settingValueText(value), QString::fromLatin1(text)) << text;
}

TEST(InternetDateTime, IsUtcToTheSecondWithoutFraction)
{
    // Berlin is one hour ahead of UTC in mid-March, so 10:26:53.987 becomes 09:26:53. The 987
    // milliseconds are cut off, not rounded up to 54 seconds.
    const QDateTime berlin(QDate(2025, 3, 14), QTime(10, 26, 53, 987), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(internetDateTime(berlin), QStringLiteral("2025-03-14T09:26:53Z"));
}

} // namespace
