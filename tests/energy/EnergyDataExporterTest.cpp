/*
 * Checks the JSON export of energy data, from single helpers up to a document built from a real
 * database. One hand-written snapshot and one fixed header feed most of the tests, and the text
 * they must produce is kept as a golden string. That string is compared twice: against the
 * snapshot encoded directly, and against the same rows written to a store, read back and then
 * encoded. A change to a fixture row, to the header or to the layout therefore has to be matched
 * in the golden string. Other tests alter a fresh copy of the snapshot, or use an empty one, to
 * reach number, failure and file-writing cases.
 */
#include "energy/EnergyDataExporter.h"

#include "fakes/FakeSystemInfo.h"
#include "foundation/InternetDateTime.h"
#include "foundation/LogManager.h"
#include "platform/SerialQueue.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <limits>

using namespace energy;
using namespace foundation;

namespace {

using namespace EnergyDataExporter;

// The 250 ms are there to be lost: the golden document shows 17:30:05Z, with no fraction.
const Header kHeader{QDateTime(QDate(2024, 3, 13), QTime(17, 30, 5, 250), Qt::UTC), QStringLiteral("Mac15,6"),
                     QStringLiteral("Version 15.2 (Build 24C101)")};

// One row of each kind with every optional present, and one with every optional absent; the full battery day also
// carries the columns the export leaves out.
Snapshot fixture()
{
    Snapshot s;
    // The second sample has no responsible bundle, so its object lacks that key, while onBattery 0
    // is still written. Its impact of 3 must come out as 3, not 3.0.
    s.samples = {{1710350000, QStringLiteral("com.apple.Safari"), 12.5, QStringLiteral("com.apple.Safari"), 60, 1},
                 {1710350060, QStringLiteral("us.zoom.xos"), 3, std::nullopt, 300, 0}};
    // Zoom comes before Safari on purpose. Sorting by bundle id would swap them, so the golden
    // text also shows that row order is kept.
    s.apps = {{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), std::nullopt, 1710350060},
              {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app"),
               1710350000}};
    s.appRollups = {{QStringLiteral("2024-03-12"), QStringLiteral("com.apple.Safari"), 10.25, 40, 12, 7}};
    EnergyStore::DailyBatterySnapshot full = EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2024-03-12"));
    full.startPct = 88;
    full.endPct = 22;
    full.minPct = 15;
    full.maxPct = 100;
    full.onBatteryMinutes = 396;
    full.onACMinutes = 282;
    full.screenOnMinutes = 524;
    full.cycleCountEnd = 1239;
    full.batteryConsumedPct = 66.5;
    // Not exported: neither written nor checked for a finite value.
    full.avgTempC = std::numeric_limits<double>::quiet_NaN();
    // Real values, so that an encoder which began to write these columns would add keys to the
    // golden document and fail the comparison.
    full.minTempC = 28.5;
    full.tempSampleCount = 200;
    full.maxCapacityMah = 6520;
    full.designCapacityMah = 8694;
    full.healthPct = 75;
    // The percentages and the cycle count stay unset and vanish from the object. The minute counts
    // and the consumed percentage are not optional, so this day still prints them as 0.
    EnergyStore::DailyBatterySnapshot bare = EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2024-03-13"));
    bare.onACMinutes = 30;
    s.batteryRollups = {full, bare};
    return s;
}

// Qt's indented layout, checked once by eye: keys sorted in every object, absent optionals left out, integers as
// integers, fractions of the export time dropped.
const char* const kFixtureDocument = R"json({
    "apps": [
        {
            "bundleId": "us.zoom.xos",
            "displayName": "Zoom",
            "lastSeen": 1710350060
        },
        {
            "appPath": "/Applications/Safari.app",
            "bundleId": "com.apple.Safari",
            "displayName": "Safari",
            "lastSeen": 1710350000
        }
    ],
    "dailyAppRollups": [
        {
            "avgEnergyImpact": 10.25,
            "bundleId": "com.apple.Safari",
            "date": "2024-03-12",
            "maxEnergyImpact": 40,
            "onBatterySamples": 7,
            "sampleCount": 12
        }
    ],
    "dailyBatteryRollups": [
        {
            "batteryConsumedPct": 66.5,
            "cycleCountEnd": 1239,
            "date": "2024-03-12",
            "endPct": 22,
            "maxPct": 100,
            "minPct": 15,
            "onACMinutes": 282,
            "onBatteryMinutes": 396,
            "screenOnMinutes": 524,
            "startPct": 88
        },
        {
            "batteryConsumedPct": 0,
            "date": "2024-03-13",
            "onACMinutes": 30,
            "onBatteryMinutes": 0,
            "screenOnMinutes": 0
        }
    ],
    "exportedAt": "2024-03-13T17:30:05Z",
    "macModel": "Mac15,6",
    "macOSVersion": "Version 15.2 (Build 24C101)",
    "samples": [
        {
            "bundleId": "com.apple.Safari",
            "energyImpact": 12.5,
            "onBattery": 1,
            "responsibleBundleId": "com.apple.Safari",
            "ts": 1710350000,
            "windowSeconds": 60
        },
        {
            "bundleId": "us.zoom.xos",
            "energyImpact": 3,
            "onBattery": 0,
            "ts": 1710350060,
            "windowSeconds": 300
        }
    ],
    "schemaVersion": 1
}
)json";

TEST(EnergyDataExporterTest, FixtureDocumentHasSortedKeysAndOmitsAbsentOptionals)
{
    const auto bytes = encode(fixture(), kHeader);
    ASSERT_TRUE(bytes.ok());
    // Wrapping the golden text in std::string compares contents rather than a pointer, and lets a
    // mismatch print as text. The raw string ends with a line break, so the document must end with
    // one too.
    EXPECT_EQ(QString::fromUtf8(bytes.value()).toStdString(), std::string(kFixtureDocument));
}

// Independent of the golden layout: every object's keys appear in ascending order and no value is null.
TEST(EnergyDataExporterTest, EveryObjectListsKeysAscendingWithoutNulls)
{
    const QByteArray bytes = encode(fixture(), kHeader).value();
    // These are plain searches over the whole document, strings included, so no fixture name may
    // contain one of the three words. The last two hold because onBattery is written as 0 or 1.
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains("true"));
    EXPECT_FALSE(bytes.contains("false"));
    // Works as a stack: a line ending in an opening brace pushes a list, and a line starting with
    // a closing brace pops it. This relies on the indented layout, with one key or brace per line.
    std::vector<QStringList> open; // the keys seen so far in each enclosing object
    static const QRegularExpression keyLine(QStringLiteral(R"re(^\s*"([A-Za-z]+)":)re"));
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (const auto match = keyLine.match(text); match.hasMatch()) {
            ASSERT_FALSE(open.empty());
            if (!open.back().isEmpty()) {
                // Strict comparison, so a repeated key fails as well. It goes by character code,
                // with capitals before small letters: macModel precedes macOSVersion because M is
                // below O.
                EXPECT_LT(open.back().back(), match.captured(1));
            }
            // Recorded before the brace check below, so a key whose value opens an object on the
            // same line would count for the enclosing object, not the new one.
            open.back().push_back(match.captured(1));
        }
        if (text.endsWith(u'{')) open.emplace_back();
        if (text.startsWith(u'}')) open.pop_back();
    }
    EXPECT_TRUE(open.empty());
}

TEST(EnergyDataExporterTest, ValuesReadBackUnchanged)
{
    Snapshot s = fixture();
    // The sum is 0.30000000000000004 as a double; written with fewer digits it would read back as
    // 0.3 and fail the exact comparison.
    s.samples[0].energyImpact = 0.1 + 0.2; // needs all 17 digits
    // Above 2147483647, the largest signed 32-bit value, so a narrowing to int on the way would
    // change it.
    s.samples[0].ts = 4102444800;          // beyond 32 bits
    const QJsonObject root = QJsonDocument::fromJson(encode(s, kHeader).value()).object();
    const QJsonObject sample = root.value(QStringLiteral("samples")).toArray().at(0).toObject();
    EXPECT_EQ(sample.value(QStringLiteral("energyImpact")).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(sample.value(QStringLiteral("ts")).toInteger(), 4102444800);
    EXPECT_EQ(root.value(QStringLiteral("apps")).toArray().at(0).toObject().value(QStringLiteral("bundleId")),
              QStringLiteral("us.zoom.xos")); // table order kept, not sorted
}

TEST(EnergyDataExporterTest, EmptySnapshotGivesEmptyArraysAndTheHeader)
{
    const QJsonObject root = QJsonDocument::fromJson(encode(Snapshot{}, kHeader).value()).object();
    // QJsonObject returns its keys sorted whatever the text order was, so this checks which keys
    // exist, not how they were laid out.
    EXPECT_EQ(root.keys(), (QStringList{"apps", "dailyAppRollups", "dailyBatteryRollups", "exportedAt", "macModel",
                                        "macOSVersion", "samples", "schemaVersion"}));
    for (const char* list : {"apps", "dailyAppRollups", "dailyBatteryRollups", "samples"}) {
        // Needed beside the emptiness check, because toArray() on a missing key also gives an
        // empty array.
        EXPECT_TRUE(root.value(QLatin1String(list)).isArray()) << list;
        EXPECT_TRUE(root.value(QLatin1String(list)).toArray().isEmpty()) << list;
    }
    EXPECT_EQ(root.value(QStringLiteral("schemaVersion")).toInteger(), 1);
    EXPECT_EQ(root.value(QStringLiteral("exportedAt")).toString(), QStringLiteral("2024-03-13T17:30:05Z"));
}

TEST(EnergyDataExporterTest, NonFiniteNumberFailsWithoutBytes)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        // Each snapshot carries a single bad value in a different table, so a check missing for
        // one table cannot be hidden by another. The three values and three tables make nine
        // encodes.
        Snapshot sample = fixture();
        sample.samples[1].energyImpact = value;
        Snapshot rollup = fixture();
        rollup.appRollups[0].maxEnergyImpact = value;
        Snapshot battery = fixture();
        battery.batteryRollups[1].batteryConsumedPct = value;
        for (const Snapshot& s : {sample, rollup, battery}) {
            const auto result = encode(s, kHeader);
            ASSERT_FALSE(result.ok()) << value;
            EXPECT_EQ(result.error(), ExportError::nonFiniteNumber);
        }
    }
}

TEST(EnergyDataExporterTest, ExportTimeIsUtcWholeSeconds)
{
    // Berlin is two hours ahead of UTC in July, so 00:15:59.999 on 1 July becomes 22:15:59 on 30
    // June. The 999 ms would show up as 22:16:00 if the time were rounded instead of cut.
    const QDateTime berlin(QDate(2024, 7, 1), QTime(0, 15, 59, 999), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    EXPECT_EQ(foundation::internetDateTime(berlin), QStringLiteral("2024-06-30T22:15:59Z"));
}

TEST(EnergyDataExporterTest, HardwareModelReadsSysctlUpToTheFirstZero)
{
    FakeSystemInfo system;
    EXPECT_EQ(hardwareModel(system), QStringLiteral("Mac15,6"));
    // The explicit length of 12 keeps the bytes after the zero: 7 for the model, 1 zero and 4 for
    // the tail. Without it QByteArray would stop at the zero itself.
    system.setSysctlBytes("hw.model", QByteArray("Mac14,2\0junk", 12));
    EXPECT_EQ(hardwareModel(system), QStringLiteral("Mac14,2"));
    system.setSysctlBytes("hw.model", QByteArray("Mac\xff", 4)); // no terminator, invalid UTF-8 replaced
    EXPECT_EQ(hardwareModel(system), QStringLiteral("Mac\uFFFD"));
    // An empty value and a missing entry both end in the same fallback text.
    system.setSysctlBytes("hw.model", QByteArray());
    EXPECT_EQ(hardwareModel(system), QStringLiteral("unknown"));
    system.removeSysctl("hw.model");
    EXPECT_EQ(hardwareModel(system), QStringLiteral("unknown"));
}

TEST(EnergyDataExporterTest, ExportReadsOnTheQueueAndFillsTheHeader)
{
    platform::SerialQueue queue("energy.export.test");
    FakeSystemInfo system;
    // Differs from the model in the shared header, so the value found in the document can only
    // have come from this object.
    system.setSysctlText("hw.model", "Mac14,7");
    // Starts false, so a reader that is never called fails the test just like one called off the
    // queue.
    bool readOnQueue = false;
    const auto bytes = exportDocument(
        queue,
        [&] {
            readOnQueue = queue.isCurrent();
            return fixture();
        },
        system, kHeader.exportedAt);
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(readOnQueue);
    const QJsonObject root = QJsonDocument::fromJson(bytes.value()).object();
    EXPECT_EQ(root.value(QStringLiteral("macModel")).toString(), QStringLiteral("Mac14,7"));
    EXPECT_EQ(root.value(QStringLiteral("macOSVersion")).toString(), QStringLiteral("Version 15.2 (Build 24C101)"));
    EXPECT_EQ(root.value(QStringLiteral("samples")).toArray().size(), 2);
}

TEST(EnergyDataExporterTest, WriteReplacesWholeFileOrLeavesItUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("energy.json"));
    ASSERT_TRUE(writeFile(path, QByteArrayLiteral("old")).ok());
    const QByteArray document = encode(fixture(), kHeader).value();
    ASSERT_TRUE(writeFile(path, document).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), document);
    // The listing also shows that the replacement left no other visible file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("energy.json")});

    // A missing folder: an error with the path, and nothing created.
    const QString missing = dir.filePath(QStringLiteral("gone/energy.json"));
    const auto failed = writeFile(missing, document);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

// The fixture's rows written into a real database (samples out of time order, the apps in the fixture's order, the
// days out of date order) and read back through the store: the document is the golden one, byte for byte. So the
// read orders rows as the export wants, turns NULL columns into missing keys and leaves out the battery day's
// temperature, capacity and health.
TEST(EnergyDataExporterTest, StoreSnapshotOfAFixtureDatabaseGivesTheGoldenDocument)
{
    // Declared before the log and the store, so it is destroyed after both of them.
    testing_support::TempHome home;
    LogManager log(testing_support::testLogEnvironment(home.paths().applicationSupport()));
    const auto at = [](std::int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); };
    // A fixed clock, later than both samples, keeps the run independent of the real time.
    EnergyStore store(home.paths(), log, [&] { return at(1710400000); });
    ASSERT_TRUE(store.hasConnection());
    const Snapshot rows = fixture();
    // Writes and read share one block on the store's serial queue, so no other queued work can
    // come between them.
    const Snapshot snapshot = store.queue().syncResult([&] {
        store.insertSamples(at(1710350060), 300, false, {{"us.zoom.xos", {}, 3, {}}});
        store.insertSamples(at(1710350000), 60, true, {{"com.apple.Safari", {}, 12.5, QString("com.apple.Safari")}});
        for (const App& app : rows.apps)
            store.upsertApp(app.bundleId, app.displayName, app.appPath, at(app.lastSeen));
        EnergyStore::DailyBatterySnapshot full = rows.batteryRollups[0];
        // Replaces the fixture's NaN with an ordinary number, so the column holds a real value
        // that has to be left out.
        full.avgTempC = 31; // stored, never exported
        store.upsertDailyBattery(rows.batteryRollups[1]);
        store.upsertDailyBattery(full);
        // The rollup row as the aggregator would have left it, without inventing its twelve samples.
        EXPECT_TRUE(store.exec("INSERT INTO daily_app_rollups VALUES ('2024-03-12', 'com.apple.Safari', 10.25, 40, "
                               "12, 7);"));
        return store.exportSnapshot();
    });
    const auto bytes = encode(snapshot, kHeader);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(QString::fromUtf8(bytes.value()).toStdString(), std::string(kFixtureDocument));
}

TEST(EnergyDataExporterTest, StoreSnapshotWithoutAConnectionIsEmpty)
{
    testing_support::TempHome home;
    LogManager log(testing_support::testLogEnvironment(home.paths().applicationSupport()));
    // A folder where the file should be: the open fails and the store has no connection.
    QDir().mkpath(QDir(home.paths().applicationSupport()).filePath("Ambrel/energy.db"));
    EnergyStore store(home.paths(), log, [] { return QDateTime::fromSecsSinceEpoch(0, Qt::UTC); });
    ASSERT_FALSE(store.hasConnection());
    // The read still goes through the queue and returns a default snapshot instead of failing.
    EXPECT_EQ(store.queue().syncResult([&] { return store.exportSnapshot(); }), Snapshot{});
}

} // namespace
