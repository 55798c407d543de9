/*
 * Checks the SQLite store from both sides: a test drives it through its own queue and then reads
 * the file over a separate RawDb connection, or first ages, damages, links or replaces the file
 * and then opens it. The first part covers creating, migrating and rescuing the file, the second
 * what the writes leave in it, the third what the reads compute. The clock is manual and stands at
 * 2026-01-05 09:00 UTC, which is where the expected timestamps and the names of files moved aside
 * come from. Calls that use the database go through onQueue(), and open() closes the previous
 * store before it makes the next.
 */
#include "energy/EnergyStore.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "tests/energy/RawDb.h"
#include "tests/support/LogLines.h"
#include "tests/support/SpentDescriptors.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

using namespace energy;
using namespace foundation;

using testing::ElementsAre;
using testing::HasSubstr;
using Snapshot = EnergyStore::DailyBatterySnapshot;
using Entry = SystemStatsBridge::RawEntry;

namespace {

constexpr std::int64_t kDay = 86400;

class EnergyStoreTest : public testing::Test {
protected:
    // The log environment is built from the temporary home, so `home` has to be declared, and
    // thereby constructed, before `log`.
    EnergyStoreTest() : log(testing_support::testLogEnvironment(home.paths().applicationSupport())) {}

    QString dbPath() const { return QDir(home.paths().applicationSupport()).filePath("Ambrel/energy.db"); }
    // For tests that plant a file before the store has been opened for the first time and could
    // have made the folder.
    void makeFolder() const { QDir().mkpath(QFileInfo(dbPath()).path()); }

    EnergyStore& open(QString ownBundleId = QString())
    {
        // Closed before the new one is built. The assignment below would otherwise construct the
        // second store while the first still held its connection, and a reopening test would not
        // see a file at rest.
        store.reset();
        EnergyStore::Options options;
        // The store leaves the app with this id out of its rankings; an empty id is what the other
        // tests use.
        options.ownBundleId = std::move(ownBundleId);
        store = std::make_unique<EnergyStore>(
            home.paths(), log, [this] { return scheduler.now(); }, options);
        return *store;
    }
    // Runs the call on the store's queue, waits for it and passes its result back, so a test can
    // use the answer at once.
    template <typename F> auto onQueue(F&& f) { return store->queue().syncResult(std::forward<F>(f)); }

    std::vector<std::string> messages() { return testing_support::loggedMessageStrings(log); }
    std::int64_t now() const { return scheduler.now().toSecsSinceEpoch(); }
    QDateTime at(std::int64_t seconds) const { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    testing_support::TempHome home;
    LogManager log;
    platform::ManualScheduler scheduler;
    std::unique_ptr<EnergyStore> store;
};

// Names beginning with sqlite_ are SQLite's own, such as the automatic indexes behind primary
// keys, and would only blur the comparison.
const char* kSchemaQuery = "SELECT type || ':' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY 1";

// --- the file, its schema and the migration -------------------------------------------------------------------

TEST_F(EnergyStoreTest, ANewFolderGetsEveryTableIndexAndColumnAndASecondOpenChangesNothing)
{
    open();
    ASSERT_TRUE(store->hasConnection());
    EXPECT_EQ(store->dbURL(), dbPath());
    store.reset();

    RawDb raw(dbPath());
    // The WAL mode is recorded in the file itself, so another connection can confirm it after the
    // store has closed.
    EXPECT_EQ(raw.one("PRAGMA journal_mode;"), "wal");
    const auto schema = raw.rows(kSchemaQuery);
    // Only a superset is asked for, because the store also keeps summary tables of its own.
    EXPECT_THAT(schema,
                testing::IsSupersetOf({"table:samples", "table:apps", "table:daily_app_rollups",
                                       "table:daily_battery_rollups", "table:temp_samples", "table:level_samples",
                                       "index:idx_samples_ts", "index:idx_samples_bundle_ts",
                                       "index:idx_daily_app_rollups_date", "index:idx_daily_app_rollups_bundle",
                                       "index:idx_temp_samples_ts", "index:idx_level_samples_ts"}));
    // The order of the columns matters as well: an INSERT without a column list, as some tests
    // here use, fills them by position.
    EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_table_info('samples')"),
              "ts,bundle_id,energy_impact,responsible_bundle_id,window_s,on_battery");
    EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_table_info('daily_battery_rollups')"),
              "date,start_pct,end_pct,min_pct,max_pct,on_battery_minutes,on_ac_minutes,screen_on_minutes,"
              "cycle_count_end,updated_at,battery_consumed_pct,avg_temp_c,min_temp_c,max_temp_c,temp_sample_count,"
              "max_capacity_mah,design_capacity_mah,health_pct");
    EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_table_info('level_samples')"), "ts,pct,charging,plugged");
    // Lists the indexes with their columns and, unlike the check above, demands exactly these two
    // on samples.
    EXPECT_EQ(raw.rows("SELECT name || ':' || (SELECT group_concat(name) FROM pragma_index_info(l.name)) "
                       "FROM pragma_index_list('samples') l ORDER BY 1"),
              (std::vector<std::string>{"idx_samples_bundle_ts:bundle_id,ts", "idx_samples_ts:ts"}));

    // The complete SQL text of the schema is compared, so a second open that so much as recreated
    // an index in another form would show.
    const auto before = raw.rows("SELECT sql FROM sqlite_master ORDER BY name");
    open();
    store.reset();
    EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_THAT(messages(), testing::IsEmpty());
}

TEST_F(EnergyStoreTest, AnOldFileGainsTheLaterColumnsWithTheirDefaults)
{
    makeFolder();
    {
        RawDb old(dbPath());
        // An early layout: samples lacks on_battery, level_samples lacks plugged, and the battery
        // days lack their last eight columns. One row in each table shows what existing data
        // receives.
        old.exec("CREATE TABLE samples(ts INTEGER NOT NULL, bundle_id TEXT NOT NULL, energy_impact REAL NOT NULL, "
                 "responsible_bundle_id TEXT, window_s INTEGER NOT NULL);"
                 "INSERT INTO samples VALUES (100, 'a', 1.5, NULL, 60);"
                 "CREATE TABLE level_samples(ts INTEGER NOT NULL, pct INTEGER NOT NULL, charging INTEGER NOT NULL);"
                 "INSERT INTO level_samples VALUES (100, 50, 1);"
                 "CREATE TABLE daily_battery_rollups(date TEXT PRIMARY KEY, start_pct INTEGER, end_pct INTEGER, "
                 "min_pct INTEGER, max_pct INTEGER, on_battery_minutes INTEGER NOT NULL DEFAULT 0, "
                 "on_ac_minutes INTEGER NOT NULL DEFAULT 0, screen_on_minutes INTEGER NOT NULL DEFAULT 0, "
                 "cycle_count_end INTEGER, updated_at INTEGER NOT NULL);"
                 "INSERT INTO daily_battery_rollups(date, start_pct, updated_at) VALUES ('2026-01-01', 90, 5);");
    }
    open();
    // A file that merely lacks columns is older, not newer, so it has to be upgraded and stay
    // writable.
    ASSERT_FALSE(store->isReadOnly());
    store.reset();

    RawDb raw(dbPath());
    // Samples from before the column existed count as taken on battery.
    EXPECT_EQ(raw.one("SELECT on_battery FROM samples"), "1");
    // Whether the charger was plugged in was not recorded then, so the value stays unknown instead
    // of turning into a no.
    EXPECT_EQ(raw.one("SELECT plugged FROM level_samples"), "NULL");
    // The two columns declared NOT NULL fall back to zero; the other six stay NULL, meaning not
    // measured.
    EXPECT_EQ(raw.one("SELECT battery_consumed_pct, temp_sample_count, avg_temp_c, min_temp_c, max_temp_c, "
                      "max_capacity_mah, design_capacity_mah, health_pct FROM daily_battery_rollups"),
              "0.0|0|NULL|NULL|NULL|NULL|NULL|NULL");
    EXPECT_THAT(messages(), testing::IsEmpty());
}

// The file the previous version wrote, statement for statement: the six tables, the two indexes readers know with
// a covering index beside each, and the hourly summary without the on-battery impacts. Two days of a tick a minute
// for ten apps, on battery in odd hours, with impacts that add up exactly and peak at one hour.
const char* kPreviousVersionsFile =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE samples(ts INTEGER NOT NULL, bundle_id TEXT NOT NULL, energy_impact REAL NOT NULL, "
    "responsible_bundle_id TEXT, window_s INTEGER NOT NULL);"
    "CREATE INDEX idx_samples_ts ON samples(ts);"
    "CREATE INDEX idx_samples_bundle_ts ON samples(bundle_id, ts);"
    "ALTER TABLE samples ADD COLUMN on_battery INTEGER NOT NULL DEFAULT 1;"
    "CREATE TABLE apps(bundle_id TEXT PRIMARY KEY, display_name TEXT NOT NULL, app_path TEXT, "
    "last_seen INTEGER NOT NULL);"
    "CREATE TABLE daily_app_rollups(date TEXT NOT NULL, bundle_id TEXT NOT NULL, avg_energy_impact REAL NOT NULL, "
    "max_energy_impact REAL NOT NULL, sample_count INTEGER NOT NULL, on_battery_samples INTEGER NOT NULL, "
    "PRIMARY KEY(date, bundle_id));"
    "CREATE INDEX idx_daily_app_rollups_date ON daily_app_rollups(date);"
    "CREATE INDEX idx_daily_app_rollups_bundle ON daily_app_rollups(bundle_id);"
    "CREATE TABLE daily_battery_rollups(date TEXT PRIMARY KEY, start_pct INTEGER, end_pct INTEGER, min_pct INTEGER, "
    "max_pct INTEGER, on_battery_minutes INTEGER NOT NULL DEFAULT 0, on_ac_minutes INTEGER NOT NULL DEFAULT 0, "
    "screen_on_minutes INTEGER NOT NULL DEFAULT 0, cycle_count_end INTEGER, updated_at INTEGER NOT NULL, "
    "battery_consumed_pct REAL NOT NULL DEFAULT 0, avg_temp_c REAL, min_temp_c REAL, max_temp_c REAL, "
    "temp_sample_count INTEGER NOT NULL DEFAULT 0, max_capacity_mah INTEGER, design_capacity_mah INTEGER, "
    "health_pct INTEGER);"
    "CREATE TABLE temp_samples(ts INTEGER NOT NULL, temp_c REAL NOT NULL);"
    "CREATE INDEX idx_temp_samples_ts ON temp_samples(ts);"
    "CREATE TABLE level_samples(ts INTEGER NOT NULL, pct INTEGER NOT NULL, charging INTEGER NOT NULL, "
    "plugged INTEGER);"
    "CREATE INDEX idx_level_samples_ts ON level_samples(ts);"
    "CREATE INDEX idx_samples_ts_battery_impact_bundle ON samples(ts, on_battery, energy_impact, bundle_id);"
    "CREATE INDEX idx_samples_bundle_ts_impact ON samples(bundle_id, ts, energy_impact);"
    "CREATE TABLE hourly_app_energy(hour INTEGER NOT NULL, bundle_id TEXT NOT NULL, impact_sum REAL NOT NULL, "
    "sample_count INTEGER NOT NULL, max_impact REAL NOT NULL, PRIMARY KEY(hour, bundle_id)) WITHOUT ROWID;"
    "CREATE TABLE hourly_battery_ticks(hour INTEGER PRIMARY KEY, ticks INTEGER NOT NULL);"
    "BEGIN;"
    "WITH RECURSIVE tick(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM tick WHERE i < 2879), "
    "app(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM app WHERE n < 9) "
    "INSERT INTO samples SELECT 1767225600 + i * 60, 'com.example.application' || n, ((i * 7 + n * 3) % 40 + i / 60 % "
    "24) * 0.25, "
    "CASE n WHEN 3 THEN 'com.example.parent' END, 60, (i / 60) % 2 FROM tick, app;"
    "INSERT INTO apps SELECT DISTINCT bundle_id, 'App', '/Applications/' || bundle_id || '.app', 1767398340 "
    "FROM samples;"
    "INSERT INTO daily_app_rollups SELECT date(ts, 'unixepoch'), bundle_id, AVG(energy_impact), MAX(energy_impact), "
    "COUNT(*), SUM(on_battery) FROM samples GROUP BY 1, 2;"
    "INSERT INTO daily_battery_rollups(date, start_pct, end_pct, updated_at, health_pct) "
    "VALUES ('2026-01-01', 90, 40, 1767311999, 97), ('2026-01-02', 95, 20, 1767398399, NULL);"
    "INSERT INTO temp_samples VALUES (1767225600, 31.5), (1767225900, 32.25);"
    "INSERT INTO level_samples VALUES (1767225600, 80, 0, 0), (1767225660, 79, 0, NULL);"
    "INSERT INTO hourly_app_energy SELECT ts - ts % 3600, bundle_id, TOTAL(energy_impact), COUNT(*), "
    "MAX(energy_impact) FROM samples GROUP BY 1, 2;"
    "INSERT INTO hourly_battery_ticks SELECT ts - ts % 3600, COUNT(DISTINCT ts) FROM samples WHERE on_battery = 1 "
    "GROUP BY 1;"
    "COMMIT;";

// Works the peak hour out from the samples alone, by local hour. The store's answer has to agree
// with it. The result has the form hour|total, of which the test uses the part before the bar.
const char* kPartsPeakHourQuery =
    "SELECT CAST(strftime('%H', ts, 'unixepoch', 'localtime') AS INTEGER) AS hour, SUM(energy_impact) AS total "
    "FROM samples WHERE on_battery = 1 GROUP BY hour ORDER BY total DESC LIMIT 1";

// Every row of the six tables readers know.
std::vector<std::string> storedRows(RawDb& raw)
{
    std::vector<std::string> all;
    for (const char* table :
         {"samples", "apps", "daily_app_rollups", "daily_battery_rollups", "temp_samples", "level_samples"}) {
        // The table's name leads each row, so rows of different tables cannot be mistaken for one
        // another. Being a constant it is column 1, and sorting by 2 and 3 uses the table's own
        // first two columns.
        const std::string sql = std::string("SELECT '") + table + "', * FROM " + table + " ORDER BY 2, 3";
        for (std::string& row : raw.rows(sql))
            all.push_back(std::move(row));
    }
    return all;
}

// What a file looks like once migrated: the samples carry the two indexes readers know and no other, the file
// holds no free pages to speak of, and the summary holds the on-battery impacts of the samples.
void expectMigrated(RawDb& raw)
{
    EXPECT_EQ(raw.rows("SELECT name || ':' || (SELECT group_concat(name) FROM pragma_index_info(l.name)) "
                       "FROM pragma_index_list('samples') l ORDER BY 1"),
              (std::vector<std::string>{"idx_samples_bundle_ts:bundle_id,ts", "idx_samples_ts:ts"}));
    // Dropping an index leaves its pages in the file as free ones; zero shows that they were given
    // back.
    EXPECT_EQ(raw.one("PRAGMA freelist_count"), "0");
    // The start of the hour is ts - ts % 3600, so a sample at 7260 belongs to 7200. The sums can
    // be compared as text because the impacts are multiples of 0.25, which binary floating point
    // holds exactly.
    EXPECT_EQ(raw.rows("SELECT hour, ticks, impact_sum FROM hourly_battery_ticks ORDER BY hour"),
              raw.rows("SELECT ts - ts % 3600, COUNT(DISTINCT ts), TOTAL(energy_impact) FROM samples "
                       "WHERE on_battery = 1 GROUP BY 1 ORDER BY 1"));
    // Every sample must be counted once in the summary: rows missed or added twice while it was
    // rebuilt would change this sum.
    EXPECT_EQ(raw.one("SELECT SUM(sample_count) FROM hourly_app_energy"), raw.one("SELECT COUNT(*) FROM samples"));
}

TEST_F(EnergyStoreTest, APreviousVersionsFileMigratesOnceInPlaceKeepingEveryRow)
{
    makeFolder();
    std::vector<std::string> rows;
    std::string peak;
    long long pagesBefore = 0;
    {
        RawDb old(dbPath());
        old.exec(kPreviousVersionsFile);
        // Recorded before the store touches the file, so the comparison afterwards is with the
        // original content.
        rows = storedRows(old);
        peak = old.one(kPartsPeakHourQuery);
        pagesBefore = std::stoll(old.one("PRAGMA page_count"));
    }
    // 2880 ticks × 10 apps are 28800 samples; then come 10 apps, 2 days × 10 apps of rollups, 2
    // battery days, 2 temperatures and 2 levels.
    ASSERT_EQ(rows.size(), 28800u + 10 + 20 + 2 + 2 + 2);

    open();
    ASSERT_FALSE(store->isReadOnly());
    // Only the hour before the bar is compared, since the store answers with the hour alone.
    EXPECT_EQ(onQueue([&] { return store->peakOnBatteryHour(); }), std::stoi(peak.substr(0, peak.find('|'))));
    store.reset();
    {
        RawDb raw(dbPath());
        expectMigrated(raw);
        EXPECT_EQ(storedRows(raw), rows);
        // Written in whole numbers: new × 10 < old × 7 means that the file has to shrink below 70
        // % of its pages, which takes both the dropped indexes and the return of their space.
        EXPECT_LT(std::stoll(raw.one("PRAGMA page_count")) * 10, pagesBefore * 7);
    }

    RawDb raw(dbPath());
    // The migration has to recognise its own result: a second open must leave the schema's text as
    // it is.
    const auto schema = raw.rows("SELECT sql FROM sqlite_master ORDER BY name");
    open();
    store.reset();
    EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_THAT(messages(), testing::IsEmpty());
}

TEST_F(EnergyStoreTest, AMigrationCutShortLeavesAFileThatOpensAndTheNextOpenFinishesIt)
{
    // A cut is described by the statements that had run when the migration stopped. The flag marks
    // the one whose transaction was still open.
    struct Cut {
        const char* name;
        const char* done; // what had been written when it stopped
        bool killedInsideTransaction;
    };
    const Cut cuts[] = {
        {"after the first covering index went", "DROP INDEX idx_samples_bundle_ts_impact;", false},
        {"after both went, before the free pages were given back",
         "DROP INDEX idx_samples_bundle_ts_impact; DROP INDEX idx_samples_ts_battery_impact_bundle;", false},
        {"after the summary was emptied for its new column",
         "BEGIN; ALTER TABLE hourly_battery_ticks ADD COLUMN impact_sum REAL NOT NULL DEFAULT 0; "
         "DELETE FROM hourly_app_energy; DELETE FROM hourly_battery_ticks; COMMIT;",
         false},
        {"killed inside that transaction, its pages in the log",
         "BEGIN IMMEDIATE; ALTER TABLE hourly_battery_ticks ADD COLUMN impact_sum REAL NOT NULL DEFAULT 0; "
         "DELETE FROM hourly_app_energy; DELETE FROM hourly_battery_ticks; "
         "DROP INDEX idx_samples_bundle_ts_impact;",
         true},
    };
    // Each round starts from an empty folder and a freshly written old file, so no cut builds on
    // the repairs of the one before.
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        store.reset();
        QDir(QFileInfo(dbPath()).path()).removeRecursively();
        makeFolder();
        std::vector<std::string> rows;
        {
            RawDb old(dbPath());
            old.exec(kPreviousVersionsFile);
            rows = storedRows(old);
        }
        const QString wal = dbPath() + "-wal";
        {
            RawDb stopped(dbPath());
            // With a page cache this small, SQLite has to spill changed pages into the log before
            // the commit, so the copy made below really contains uncommitted ones.
            stopped.exec(std::string("PRAGMA cache_size=1;") + cut.done);
            if (cut.killedInsideTransaction) {
                // What a kill leaves: the file as last committed and a log ending in uncommitted pages.
                ASSERT_TRUE(QFile::copy(dbPath(), dbPath() + ".killed"));
                ASSERT_TRUE(QFile::copy(wal, wal + ".killed"));
                // The header of a WAL file is 32 bytes long; anything beyond it means that pages
                // were written.
                ASSERT_GT(QFileInfo(wal + ".killed").size(), 32);
            }
        }
        // Closing the connection above rolled its transaction back and tidied the log away, so the
        // copies taken while it was open are put in place instead. The -shm file is not copied,
        // since SQLite rebuilds it from the log.
        if (cut.killedInsideTransaction) {
            for (const QString& path : {dbPath(), wal, dbPath() + "-shm"})
                QFile::remove(path);
            ASSERT_TRUE(QFile::rename(dbPath() + ".killed", dbPath()));
            ASSERT_TRUE(QFile::rename(wal + ".killed", wal));
        }

        open();
        ASSERT_TRUE(store->hasConnection());
        EXPECT_FALSE(store->isReadOnly());
        store.reset();
        RawDb raw(dbPath());
        EXPECT_EQ(raw.one("PRAGMA integrity_check"), "ok");
        // Two of the cuts had emptied the summary or were about to, so this also proves that it is
        // filled again from the samples.
        expectMigrated(raw);
        // Whatever the cut, no row of the six tables may be lost or doubled.
        EXPECT_EQ(storedRows(raw), rows);
    }
    EXPECT_THAT(messages(), testing::IsEmpty());
}

// The process's TZ for one scope; the C library is told at each change.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone)
    {
        // Copied into a string at once, because the setenv() that follows may overwrite the memory
        // getenv() points to.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedZone()
    {
        // The optional keeps an unset TZ apart from an empty one; a variable that did not exist
        // before is removed again.
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // The destructor restores a setting of the whole process, so a copy would restore it a second
    // time and at the wrong moment.
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> previous_;
};

TEST_F(EnergyStoreTest, PeakHourIsTheLocalHourAlsoInZonesAFractionOfAnHourOffUtc)
{
    // 10:10, 10:40 and 10:45 UTC on battery: one UTC hour, but two local ones where the zone is half an hour off.
    const std::int64_t tenTen = QDateTime(QDate(2026, 1, 4), QTime(10, 10), Qt::UTC).toSecsSinceEpoch();
    open();
    onQueue([&] {
        store->insertSamples(at(tenTen), 60, true, {{"com.a", {}, 5, {}}});
        store->insertSamples(at(tenTen + 1800), 60, true, {{"com.a", {}, 4, {}}});
        store->insertSamples(at(tenTen + 2100), 60, true, {{"com.a", {}, 3, {}}});
        store->insertSamples(at(tenTen + 6 * 3600), 60, true, {{"com.a", {}, 2, {}}});
    });
    // In UTC the hour 10 holds 5 + 4 + 3 = 12, and Berlin moves it to 11. In Kolkata, 5:30 ahead,
    // the first sample falls at 15:40 with 5 and the next two at 16:10 and 16:15 with 4 + 3 = 7,
    // so 16 wins. Totals per UTC hour alone could not tell these apart.
    const struct {
        const char* zone;
        int peak;
    } cases[] = {{"UTC", 10}, {"Europe/Berlin", 11}, {"Asia/Kolkata", 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone changes under an open store, so the answer has to follow the zone in force at
        // the time of the read.
        const ScopedZone zone(c.zone);
        EXPECT_EQ(onQueue([&] { return store->peakOnBatteryHour(); }), c.peak);
    }
}

TEST_F(EnergyStoreTest, AFileThatIsNotADatabaseIsMovedAsideWithItsCompanionsAndANewOneCreated)
{
    makeFolder();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // All three files get the same junk: 4096 bytes without SQLite's header, which no
        // connection can read as a database.
        QFile junk(dbPath() + suffix);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    open();
    ASSERT_TRUE(store->hasConnection());
    // The store must be usable straight after the rescue, without another open.
    onQueue([&] { store->insertTempSample(at(now()), 30.5); });
    EXPECT_EQ(onQueue([&] { return store->tempSamples(1).size(); }), 1u);
    store.reset();

    // The suffix is the manual clock's time in UTC. The -wal and -shm endings follow after it, so
    // the set keeps matching names and can still be opened together.
    const QString aside = dbPath() + ".corrupt-20260105T090000Z";
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_TRUE(QFileInfo(aside + suffix).isFile()) << suffix;
    QFile keep(aside);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    // The old content is kept unchanged for whoever wants to examine it.
    EXPECT_EQ(keep.readAll(), QByteArray(4096, 'x'));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_THAT(messages()[0], HasSubstr("⚡️ EnergyStore: moved unreadable db aside to " + aside.toStdString()));
}

TEST_F(EnergyStoreTest, AFolderWhereTheFileShouldBeLeavesTheStoreWithoutAConnection)
{
    // Creates a folder at the very path of the database, which makes opening fail for a reason
    // other than damaged content.
    QDir().mkpath(dbPath());
    open();
    EXPECT_FALSE(store->hasConnection());
    EXPECT_THAT(messages(), ElementsAre("⚡️ EnergyStore: failed to open db at " + dbPath().toStdString()));
    // Without a connection a write is dropped, reads answer with empty results and the wipe
    // reports failure; callers need no check of their own.
    onQueue([&] { store->insertTempSample(at(now()), 30); });
    EXPECT_TRUE(onQueue([&] { return store->tempSamples(24); }).empty());
    EXPECT_EQ(onQueue([&] { return store->dataSummary(); }), EnergyStore::DataSummary{});
    EXPECT_FALSE(onQueue([&] { return store->wipeAll(); }).ok());
    // Unlike an unreadable file, the folder is not moved aside.
    EXPECT_TRUE(QFileInfo(dbPath()).isDir());
}

// A store of a few hundred ticks, closed, so every page of samples sits in the file itself.
void recordManyTicks(EnergyStore& store, std::int64_t from)
{
    store.queue().sync([&] {
        // 20 entries × 200 ticks make 4000 rows with a long id, enough to spread samples over many
        // pages, so that one damaged page cuts off a great deal.
        const std::vector<Entry> apps(20, Entry{"com.some.rather.long.bundle.identifier", {}, 1.5, {}});
        for (int tick = 0; tick < 200; ++tick)
            store.insertSamples(QDateTime::fromSecsSinceEpoch(from + tick, Qt::UTC), 60, true, apps);
    });
}

// Overwrites the root page of samples (a b-tree page, not the header) with garbage; answers what the file holds.
QByteArray damageSamplesPages(const QString& path)
{
    int page = 0;
    int pageSize = 0;
    {
        RawDb raw(path);
        // The schema table tells where the b-tree of samples begins, so the damage hits this table
        // wherever SQLite has placed it.
        page = std::stoi(raw.one("SELECT rootpage FROM sqlite_master WHERE name = 'samples'"));
        pageSize = std::stoi(raw.one("PRAGMA page_size"));
        // Moves the log's content into the file and empties the log. Otherwise a newer copy of the
        // page in the log could hide the damage.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    }
    // Page 1 carries the file header and the schema. Damage there would make a file that is no
    // database at all, which is a different test.
    EXPECT_GT(page, 1);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers its pages from 1, so with pages of 4096 bytes page 5 begins at 4 × 4096 =
    // 16384. The 64-bit cast keeps the product from overflowing an int.
    EXPECT_TRUE(file.seek(qint64(page - 1) * pageSize));
    // One whole page is overwritten, and 0xA5 as its first byte is not a valid b-tree page type,
    // so reading the table has to fail.
    file.write(QByteArray(pageSize, '\xA5'));
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QStringList asideCopies(const QString& path)
{
    // The pattern also matches the -wal and -shm files that were moved along, so an empty list
    // means that nothing at all was moved.
    return QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + ".corrupt-*"}, QDir::Files);
}

TEST_F(EnergyStoreTest, AFileWithDamagedPagesIsMovedAsideAsItIsWhenOpenedAndANewHistoryBegins)
{
    open();
    recordManyTicks(*store, now() - 1000);
    store.reset();
    const QByteArray damaged = damageSamplesPages(dbPath());

    open();
    const QString aside = dbPath() + ".corrupt-20260105T090000Z";
    // Checked before any read or write: the header is intact, so it takes a check of the content
    // at open to notice this damage.
    ASSERT_TRUE(QFileInfo(aside).isFile()) << "moved aside at open";
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged) << "kept byte for byte";
    ASSERT_TRUE(store->hasConnection());
    onQueue([&] { store->insertSamples(at(now()), 60, true, {Entry{"com.a", {}, 1, {}}}); });
    // One row, not 4001: nothing of the old history is carried over into the new file.
    EXPECT_EQ(onQueue([&] { return store->sampleCount(); }), 1);
    ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
    EXPECT_THAT(messages()[0], HasSubstr("⚡️ EnergyStore: moved unreadable db aside to " + aside.toStdString()));
}

TEST_F(EnergyStoreTest, TheLineOfADamagedFileNamesTheFirstProblemsEscapedAndHowManyTheCheckFound)
{
    open();
    recordManyTicks(*store, now() - 1000);
    store.reset();
    damageSamplesPages(dbPath());

    open();
    ASSERT_EQ(messages().size(), 1u);
    const std::string line = messages()[0];
    // The check's report can contain line breaks; left as they are, they would split one event
    // into several log lines.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_LT(line.size(), 800u) << "bounded however many problems the check lists";
    std::smatch found;
    // Expects three problems separated by semicolons and then the number of those left out, so the
    // check has to find at least four.
    ASSERT_TRUE(std::regex_search(
        line, found, std::regex(R"(\(quick_check found (\d+) problem\(s\): [^;]+; [^;]+; [^;]+; and (\d+) more\)$)")))
        << line;
    // The two numbers have to agree: with 10 problems found and 3 named, the line must end in 7
    // more.
    EXPECT_EQ(std::stoi(found[1]) - 3, std::stoi(found[2]));
}

TEST_F(EnergyStoreTest, DamageMetByAWriteMovesTheFileAsideOnceAndTheWriteGoesIntoANewFile)
{
    open();
    recordManyTicks(*store, now() - 1000);
    // Damaged while the store is still open, so the check made at open has already passed and only
    // a later statement can run into it.
    const QByteArray damaged = damageSamplesPages(dbPath());
    // Another connection's write makes the store drop its cached pages and read the damaged ones.
    RawDb(dbPath()).exec("INSERT INTO temp_samples VALUES (1, 1);");

    const std::vector<Entry> tick{{"com.a", {}, 1, {}}, {"com.b", {}, 2, {}}};
    // The first write meets the damage; the file is moved aside and the same tick is written again
    // into the new one. The second write has to find a healthy file and cause no further move.
    onQueue([&] { store->insertSamples(at(now()), 60, true, tick); });
    onQueue([&] { store->insertSamples(at(now() + 60), 60, true, tick); });
    // Two ticks of two apps make 4. A result of 2 would mean that the tick which discovered the
    // damage was lost.
    EXPECT_EQ(onQueue([&] { return store->sampleCount(); }), 4) << "both ticks are in the new file";
    store.reset();

    // With its log, which holds the other connection's write.
    EXPECT_EQ(asideCopies(dbPath()),
              QStringList({"energy.db.corrupt-20260105T090000Z", "energy.db.corrupt-20260105T090000Z-shm",
                           "energy.db.corrupt-20260105T090000Z-wal"}));
    QFile kept(dbPath() + ".corrupt-20260105T090000Z");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged) << "the damaged file is not written to further";
    const auto lines = messages();
    // Only the lines about the move are counted, as the failing write may have logged an error of
    // its own.
    const auto moved = std::count_if(lines.begin(), lines.end(), [](const std::string& m) {
        return m.find("moved unreadable db aside") != std::string::npos;
    });
    EXPECT_EQ(moved, 1) << testing::PrintToString(lines);
    // The file now at the usual path is the replacement, and it has to be sound.
    EXPECT_EQ(RawDb(dbPath()).one("PRAGMA quick_check"), "ok");
}

TEST_F(EnergyStoreTest, ALinkAtTheFileOrItsLogIsNeverFollowed)
{
    const std::pair<const char*, const char*> cases[] = {{"the file", ""}, {"its WAL", "-wal"}};
    for (const auto& [name, suffix] : cases) {
        SCOPED_TRACE(name);
        // Clears the previous round. Removing a path that is a link removes the link and leaves
        // its target alone.
        store.reset();
        for (const char* companion : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + companion);
        makeFolder();
        const QString target = home.file(QString("elsewhere/other.db") + suffix);
        QDir().mkpath(QFileInfo(target).path());
        // For the file case the target is a real database with one row. For the log case the
        // target does not exist, so following the link would create it; the database itself is
        // made by opening and closing a store first.
        if (*suffix == '\0') {
            RawDb(target).exec("CREATE TABLE temp_samples(ts INTEGER NOT NULL, temp_c REAL NOT NULL);"
                               "INSERT INTO temp_samples VALUES (1, 20);");
        } else {
            open();
            store.reset();
        }
        ASSERT_TRUE(QFile::link(target, dbPath() + suffix));
        // SQLite puts its log beside the file it opens, so even a mere look through the link could
        // leave new names in this folder.
        const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::Files);

        open();
        EXPECT_FALSE(store->hasConnection());
        // A refused link leaves the store without a connection, so this write must reach neither
        // the link's target nor a new file.
        onQueue([&] { store->insertTempSample(at(now()), 30); });
        EXPECT_TRUE(onQueue([&] { return store->tempSamples(1); }).empty());
        store.reset();

        EXPECT_TRUE(QFileInfo(dbPath() + suffix).isSymLink()) << "the link is left as it is";
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), before) << "nothing beside the target";
        if (*suffix == '\0') {
            // One row, as planted: the temperature written above did not get through the link.
            EXPECT_EQ(RawDb(target).one("SELECT COUNT(*) FROM temp_samples"), "1");
        }
        ASSERT_FALSE(messages().empty());
        EXPECT_THAT(messages().back(),
                    HasSubstr(dbPath().toStdString() + suffix + " is a symbolic link, which is never followed"));
    }
}

// Runs in a child process, whose descriptors it uses up; answers 0 when a file that could not be opened was left
// as it was and opened at the next read.
int openAgainOnceDescriptorsAreFree(const std::function<EnergyStore&()>& open, const QString& path,
                                    const std::function<std::vector<std::string>()>& messages)
{
    EnergyStore* store = nullptr;
    {
        testing_support::SpentDescriptors spent;
        // The different exit codes tell which step failed, since the parent sees nothing else of
        // the child; 10 means that the descriptors could not be used up, so nothing was tested.
        if (!spent.active()) return 10;
        store = &open();
        if (store->hasConnection()) return 2;
        // Still without descriptors, so this value is lost. The read below therefore finds one
        // row, the one stored before.
        store->queue().sync([&] { store->insertTempSample(QDateTime::currentDateTimeUtc(), 30); });
    }
    // Being unable to open a file says nothing about its content, so it must not be treated as
    // damaged and moved aside.
    if (!asideCopies(path).isEmpty()) return 3;
    // The scope above has ended and given the descriptors back; this read has to reopen the file
    // by itself, without a new store.
    const auto read = store->queue().syncResult([&] { return store->tempSamples(1); });
    if (read.size() != 1 || !store->hasConnection()) return 4;
    const auto lines = messages();
    const auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& m) {
        return m.find("failed to open db") != std::string::npos;
    });
    // Both the open and the insert ran without a descriptor to spare, yet the failure may be
    // logged only once.
    return failures == 1 ? 0 : 5;
}

TEST_F(EnergyStoreTest, AFileThatCannotBeOpenedIsLeftAsItIsAndOpenedAgainAtTheNextUse)
{
#if defined(__SANITIZE_ADDRESS__)
    // The store's queue starts its thread with its first task, here while no descriptor is free, and the
    // undefined-behaviour sanitizer's check of the thread's type needs a pipe; the plain build runs it.
    GTEST_SKIP() << "the sanitizers' type check needs descriptors this test takes away";
#endif
    // In this style the child starts the test program afresh and runs this test up to the death
    // statement, instead of forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    open();
    onQueue([&] { store->insertTempSample(at(now()), 25); });
    store.reset();
    // The descriptors are used up in a child process, so the shortage cannot disturb the tests
    // that follow; the exit code carries the outcome back.
    EXPECT_EXIT(
        {
            const int outcome = openAgainOnceDescriptorsAreFree([this]() -> EnergyStore& { return open(); }, dbPath(),
                                                                [this] { return messages(); });
            std::fprintf(stderr, "outcome %d\n%s\n", outcome, testing::PrintToString(messages()).c_str());
            home.exitChildProcess(outcome);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EnergyStoreTest, AFileWithAnotherVersionsSchemaIsReadButNeverWritten)
{
    struct Case {
        const char* name;
        const char* change;
    };
    // Three separate signs of a newer version, each of which must be enough on its own to keep the
    // store from writing.
    const Case cases[] = {
        {"an unknown table", "CREATE TABLE gpu_samples(ts INTEGER);"},
        {"an unknown column", "ALTER TABLE samples ADD COLUMN gpu_ms REAL;"},
        {"a later user_version", "PRAGMA user_version = 3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        QFile::remove(dbPath());
        open();
        // Ten seconds old, so it lies within the hour that is read back below and proves that
        // reading still works.
        onQueue([&] { store->insertTempSample(at(now() - 10), 31); });
        store.reset();
        {
            RawDb raw(dbPath());
            raw.exec(c.change);
        }
        // Taken after the foreign change, so the comparison at the end shows that the store
        // neither removed the unknown parts nor added its own.
        const auto schemaBefore = RawDb(dbPath()).rows("SELECT sql FROM sqlite_master ORDER BY name");

        open();
        EXPECT_TRUE(store->isReadOnly());
        EXPECT_EQ(onQueue([&] { return store->tempSamples(1).size(); }), 1u);
        // Dropped, as the count of 1 further down confirms, and the wipe likewise refuses instead
        // of emptying a file it does not fully know.
        onQueue([&] { store->insertTempSample(at(now()), 40); });
        EXPECT_FALSE(onQueue([&] { return store->wipeAll(); }).ok());
        store.reset();

        RawDb raw(dbPath());
        EXPECT_EQ(raw.one("SELECT COUNT(*) FROM temp_samples"), "1");
        EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master ORDER BY name"), schemaBefore);
        EXPECT_THAT(messages().back(), HasSubstr("of a newer version; opened read-only"));
    }
}

TEST_F(EnergyStoreTest, ExecLogsTheErrorAndTheStatement)
{
    open();
    // exec() reports failure through its result and logs it as well, with the statement, so that
    // the log line can be understood by itself.
    EXPECT_FALSE(onQueue([&] { return store->exec("SELEC nothing;"); }));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "⚡️ EnergyStore sql error: near \"SELEC\": syntax error sql=SELEC nothing;");
}

TEST(DayKeyFormatterTest, KeysAreFixedWidthInTheFrozenZoneAndSortByDate)
{
    const DayKeyFormatter tokyo(QTimeZone("Asia/Tokyo"));
    // Tokyo is nine hours ahead, so 16:00 UTC on 31 December is already 01:00 on 1 January there.
    EXPECT_EQ(tokyo.key(QDateTime(QDate(2025, 12, 31), QTime(16, 0), Qt::UTC)), "2026-01-01");
    // The year is padded to four digits. Without that, 987 would sort after 2025 as text, and
    // ranges of days are compared as text.
    EXPECT_EQ(tokyo.key(QDate(987, 3, 4)), "0987-03-04");
    EXPECT_LT(tokyo.key(QDate(2025, 12, 31)), tokyo.key(QDate(2026, 1, 1)));
}

// --- writes ---------------------------------------------------------------------------------------------------

TEST_F(EnergyStoreTest, ATickWritesOneRowPerEntryInOneTransaction)
{
    open();
    // The responsible app comes in three forms: given, empty and absent. The empty one is stored
    // as NULL, just like the absent one.
    const std::vector<Entry> entries{
        {"com.a", QString("A"), 2.5, QString("com.parent")},
        {"com.b", std::nullopt, 1.0, QString("")},
        {"com.c", std::nullopt, 0.0, std::nullopt},
    };
    onQueue([&] {
        // The 900 ms are cut off, not rounded up, so the rows still carry the second in which the
        // tick began.
        store->insertSamples(at(now()).addMSecs(900), 60, false, entries);
        // A tick without entries is allowed and leaves no row, which is why exactly three are
        // expected.
        store->insertSamples(at(now() + 60), 60, true, {});
    });
    RawDb raw(dbPath());
    // 1767603600 is the manual clock's starting time, so the first column reads as the offset from
    // it.
    EXPECT_THAT(raw.rows("SELECT ts - 1767603600, bundle_id, energy_impact, responsible_bundle_id, window_s, "
                         "on_battery FROM samples ORDER BY bundle_id"),
                ElementsAre("0|com.a|2.5|com.parent|60|0", "0|com.b|1.0|NULL|60|0", "0|com.c|0.0|NULL|60|0"));
    // No transaction stays open: another connection can write at once.
    raw.exec("INSERT INTO temp_samples VALUES (1, 1);");
}

TEST_F(EnergyStoreTest, TheWritesKeptCompiledStillLetTheConnectionCloseAndLeaveNoLog)
{
    // The tick's statements stay compiled between uses; one left behind at the close would keep the connection,
    // and its log, open.
    open();
    const std::vector<Entry> tick{{"com.a", {}, 1, {}}, {"com.b", {}, 2, {}}};
    onQueue([&] {
        // Two rounds, so that each of these statements is used again after its first run and not
        // merely prepared once.
        for (int i = 0; i < 2; ++i) {
            store->insertSamples(at(now() + 60 * i), 60, true, tick);
            store->upsertApp("com.a", "A", std::nullopt, at(now()));
            store->upsertDailyBattery(Snapshot::empty("2026-01-05"));
            store->insertTempSample(at(now() + i), 30.5);
            store->insertLevelSample(at(now() + i), 80, false, false);
        }
    });
    store.reset();
    // SQLite deletes the log when the last connection closes cleanly; a log that is still there
    // means the connection was kept open.
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM samples"), "4");
    EXPECT_EQ(raw.one("SELECT COUNT(*) FROM level_samples"), "2");
}

TEST_F(EnergyStoreTest, AppUpsertKeepsAKnownPathWhenTheNewOneIsMissing)
{
    open();
    onQueue([&] {
        store->upsertApp("com.a", "Old", QString("/Applications/A.app"), at(100));
        // An empty path counts as missing too, so the stored one stays, while the name and
        // last_seen take the new values. For com.b no path was ever known, so it stays NULL.
        store->upsertApp("com.a", "New", QString(""), at(200));
        store->upsertApp("com.b", "B", std::nullopt, at(300));
        store->upsertApp("com.b", "B2", std::nullopt, at(400));
    });
    EXPECT_THAT(RawDb(dbPath()).rows("SELECT * FROM apps ORDER BY bundle_id"),
                ElementsAre("com.a|New|/Applications/A.app|200", "com.b|B2|NULL|400"));
}

TEST_F(EnergyStoreTest, DayRollupCoversTheHalfOpenDayAndReplacesOnlyItsOwnApps)
{
    open();
    const std::int64_t start = 1'767'571'200; // 2026-01-05 00:00 UTC
    onQueue([&] {
        // For com.a the day holds 2 and 6: average 4, peak 6, two samples, one of them on battery.
        // The 100 at exactly start + kDay belongs to the next day; counting it would raise the
        // average to 36.
        store->insertSamples(at(start), 60, true, {{"com.a", {}, 2, {}}, {"com.b", {}, 4, {}}});
        store->insertSamples(at(start + 60), 60, false, {{"com.a", {}, 6, {}}});
        store->insertSamples(at(start + kDay), 60, true, {{"com.a", {}, 100, {}}}); // the next day's
    });
    RawDb raw(dbPath());
    // A rollup whose samples are gone, as after pruning. Rolling up the day again must leave it,
    // as it could not be computed anew.
    raw.exec("INSERT INTO daily_app_rollups VALUES ('2026-01-05', 'com.gone', 1, 1, 1, 1);");
    // Done twice to show that a repeated rollup replaces its rows instead of adding to them. The
    // result is the number of apps written, here com.a and com.b.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(onQueue([&] { return store->rollupAppDay(at(start), at(start + kDay), "2026-01-05"); }), 2);
    EXPECT_THAT(
        raw.rows("SELECT * FROM daily_app_rollups ORDER BY bundle_id"),
        ElementsAre("2026-01-05|com.a|4.0|6.0|2|1", "2026-01-05|com.b|4.0|4.0|1|1", "2026-01-05|com.gone|1.0|1.0|1|1"));
}

// Each case writes the same day twice and reads the merged row. The start keeps its first known
// value, min and max only widen, capacities and health survive a missing value, and the remaining
// fields take the latest, even when that is NULL.
TEST_F(EnergyStoreTest, BatteryDayUpsertMergesAsTheRulesSay)
{
    struct Case {
        const char* name;
        Snapshot first;
        Snapshot second;
        const char* expected; // start|end|min|max|minutes|capacity|design|health
    };
    const auto day = [](std::optional<int> start, std::optional<int> end, std::optional<int> min,
                        std::optional<int> max, int minutes, std::optional<int> capacity) {
        Snapshot s = Snapshot::empty("2026-01-05");
        s.startPct = start;
        s.endPct = end;
        s.minPct = min;
        s.maxPct = max;
        s.onBatteryMinutes = minutes;
        s.maxCapacityMah = capacity;
        // The design capacity and the health follow the capacity: given together as 5000 and 90,
        // or all three absent.
        s.designCapacityMah = capacity ? std::optional<int>(5000) : std::nullopt;
        s.healthPct = capacity ? std::optional<int>(90) : std::nullopt;
        return s;
    };
    const Case cases[] = {
        {"the first start stays, min and max widen, the rest is the latest", day(80, 75, 70, 85, 10, 4500),
         day(60, 65, 65, 90, 25, 4400), "80|65|65|90|25|4400|5000|90"},
        {"values that narrow leave min and max", day(80, 75, 60, 95, 10, {}), day(70, 72, 70, 90, 11, {}),
         "80|72|60|95|11|NULL|NULL|NULL"},
        {"absent min and max never erase stored ones", day(80, 75, 70, 85, 10, {}), day({}, {}, {}, {}, 12, {}),
         "80|NULL|70|85|12|NULL|NULL|NULL"},
        {"a start first known later is taken", day({}, 50, {}, {}, 1, {}), day(55, 54, 54, 55, 2, {}),
         "55|54|54|55|2|NULL|NULL|NULL"},
        {"capacities and health survive a write without them", day(80, 75, 70, 85, 10, 4500),
         day(80, 74, 70, 85, 11, {}), "80|74|70|85|11|4500|5000|90"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onQueue([&] {
            // Empties the table first, as all cases use the same day and would otherwise merge
            // with each other.
            store->exec("DELETE FROM daily_battery_rollups;");
            store->upsertDailyBattery(c.first);
            store->upsertDailyBattery(c.second);
        });
        EXPECT_EQ(RawDb(dbPath()).one("SELECT start_pct, end_pct, min_pct, max_pct, on_battery_minutes, "
                                      "max_capacity_mah, design_capacity_mah, health_pct FROM daily_battery_rollups"),
                  c.expected);
    }
    // Moves the clock away from the time of the earlier writes, so updated_at can only match if it
    // was taken when this row was written.
    scheduler.advance(std::chrono::seconds(30));
    Snapshot full = day(1, 2, 1, 2, 3, 4000);
    full.onACMinutes = 4;
    full.screenOnMinutes = 5;
    full.cycleCountEnd = 321;
    full.batteryConsumedPct = 12.5;
    full.avgTempC = 30.5;
    full.minTempC = 29;
    full.maxTempC = 33.25;
    full.tempSampleCount = 7;
    onQueue([&] {
        store->exec("DELETE FROM daily_battery_rollups;");
        store->upsertDailyBattery(full);
    });
    // Goes through the store's own reader with all fields filled with distinct values, where
    // possible, so a column bound or read in the wrong place shows up.
    EXPECT_EQ(onQueue([&] { return store->dailyBatterySnapshot("2026-01-05"); }), full);
    EXPECT_EQ(RawDb(dbPath()).one("SELECT updated_at FROM daily_battery_rollups"), std::to_string(now()));
}

TEST_F(EnergyStoreTest, PrunesKeepTheRowAtTheCutOff)
{
    open();
    // 30 days back from the manual clock, the same span that is passed in seconds to the three
    // prunes below.
    const std::int64_t cutoff = now() - 30 * kDay;
    onQueue([&] {
        // One second before, exactly at and one second after the limit: only the first may go,
        // which pins the comparison to strictly older.
        for (std::int64_t ts : {cutoff - 1, cutoff, cutoff + 1}) {
            store->insertSamples(at(ts), 60, true, {{"com.a", {}, 1, {}}});
            store->insertTempSample(at(ts), 30);
            store->insertLevelSample(at(ts), 50, false, true);
        }
        store->pruneSamples(30.0 * kDay);
        store->pruneTempSamples(30.0 * kDay);
        store->pruneLevelSamples(30.0 * kDay);
    });
    RawDb raw(dbPath());
    // The rows are sorted before they are joined, so the expected text does not depend on the
    // order in which SQLite finds them.
    const std::string kept = std::to_string(cutoff) + "," + std::to_string(cutoff + 1);
    for (const char* table : {"samples", "temp_samples", "level_samples"})
        EXPECT_EQ(
            raw.one((std::string("SELECT group_concat(ts) FROM (SELECT ts FROM ") + table + " ORDER BY ts)").c_str()),
            kept)
            << table;
}

TEST_F(EnergyStoreTest, WipeEmptiesEveryTableAndKeepsTheSchema)
{
    open();
    onQueue([&] {
        // Puts at least one row into each of the six tables, so that an empty table afterwards is
        // the wipe's doing.
        store->insertSamples(at(now()), 60, true, {{"com.a", {}, 1, {}}});
        store->upsertApp("com.a", "A", {}, at(now()));
        store->rollupAppDay(at(now() - 10), at(now() + 10), "2026-01-05");
        store->upsertDailyBattery(Snapshot::empty("2026-01-05"));
        store->insertTempSample(at(now()), 30);
        store->insertLevelSample(at(now()), 50, true, true);
    });
    const auto schema = RawDb(dbPath()).rows(kSchemaQuery);
    EXPECT_TRUE(onQueue([&] { return store->wipeAll(); }).ok());
    RawDb raw(dbPath());
    for (const char* table :
         {"samples", "apps", "daily_app_rollups", "daily_battery_rollups", "temp_samples", "level_samples"})
        EXPECT_EQ(raw.one((std::string("SELECT COUNT(*) FROM ") + table).c_str()), "0") << table;
    // The wipe deletes rows only; a table or index dropped along the way would be missing here.
    EXPECT_EQ(raw.rows(kSchemaQuery), schema);
    EXPECT_THAT(messages(), ElementsAre("⚡️ EnergyStore: wiped all samples, rollups, and apps"));
}

TEST_F(EnergyStoreTest, WritesThatFailAreLoggedRateLimitedAndLeaveTheFileIntact)
{
    open();
    // One value that was stored before the file was full; it has to be readable at the end.
    onQueue([&] { store->insertTempSample(at(now()), 30); });
    // Cap the file at the pages it has, so the next page a write needs is refused as a full disk would.
    const int pages = std::stoi(RawDb(dbPath()).one("PRAGMA page_count"));
    onQueue([&] {
        // The limit applies to the connection that sets it, so it has to go through the store's
        // own exec() and not through a RawDb.
        store->exec(("PRAGMA max_page_count = " + std::to_string(pages) + ";").c_str());
        // 400 long rows in a tick need more room than the pages at hand can offer, so the write is
        // sure to fail.
        const std::vector<Entry> many(400, Entry{"com.some.rather.long.bundle.identifier", {}, 1.5, {}});
        for (int tick = 0; tick < 3; ++tick)
            store->insertSamples(at(now() + tick), 60, true, many);
    });
    const auto afterFull = messages();
    ASSERT_FALSE(afterFull.empty());
    EXPECT_THAT(afterFull[0],
                HasSubstr("⚡️ EnergyStore write failed: database or disk is full sql=INSERT INTO samples"));
    // One line per statement a minute, however many rows failed.
    EXPECT_EQ(
        std::count_if(afterFull.begin(), afterFull.end(),
                      [](const std::string& m) { return m.find("sql=INSERT INTO samples") != std::string::npos; }),
        1);

    // Just over a minute later the statement may be logged again, and the line then also tells how
    // many failures were held back.
    scheduler.advance(std::chrono::seconds(61));
    onQueue([&] { store->insertSamples(at(now()), 60, true, std::vector<Entry>(400, Entry{"com.x", {}, 1, {}})); });
    EXPECT_THAT(messages().back(), HasSubstr("more since the last report)"));

    // The failed ticks must have been undone cleanly: the file is consistent and the earlier value
    // is still there.
    EXPECT_EQ(RawDb(dbPath()).one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(onQueue([&] { return store->tempSamples(1).size(); }), 1u);
}

// --- reads ----------------------------------------------------------------------------------------------------

TEST_F(EnergyStoreTest, BatteryRollupsOfTheLastDaysFillTheGapsWithEmptyDays)
{
    open();
    // The days are local ones, so the keys are built from the local date and not from the UTC one.
    const QDate today = scheduler.now().toLocalTime().date();
    const auto key = [&](int daysAgo) { return today.addDays(-daysAgo).toString("yyyy-MM-dd"); };
    Snapshot todays = Snapshot::empty(key(0));
    todays.startPct = 90;
    Snapshot older = Snapshot::empty(key(3));
    older.onBatteryMinutes = 45;
    // Seven days ending today reach back to key(6), so key(7) is the first that must be left out.
    Snapshot tooOld = Snapshot::empty(key(7));
    tooOld.healthPct = 80;
    onQueue([&] {
        for (const Snapshot& s : {todays, older, tooOld})
            store->upsertDailyBattery(s);
    });

    const auto week = onQueue([&] { return store->dailyBatteryRollups(7); });
    // Oldest first and without gaps: four of the seven days were not stored in this week's range
    // beyond the two that were, and stand in as empty snapshots...
    EXPECT_THAT(week, ElementsAre(Snapshot::empty(key(6)), Snapshot::empty(key(5)), Snapshot::empty(key(4)), older,
                                  Snapshot::empty(key(2)), Snapshot::empty(key(1)), todays));
    EXPECT_TRUE(onQueue([&] { return store->dailyBatteryRollups(0); }).empty());
    // The range includes both its ends and, unlike the call above, returns only the days that are
    // stored.
    EXPECT_THAT(onQueue([&] { return store->dailyBatteryRollupsInRange(key(7), key(3)); }), ElementsAre(tooOld, older));
    // A single day without a row gives no value, so a caller can tell it from a day that was
    // recorded but is empty.
    EXPECT_EQ(onQueue([&] { return store->dailyBatterySnapshot(key(1)); }), std::nullopt);
}

TEST_F(EnergyStoreTest, TemperatureAndLevelHistoriesStartAtTheCutOff)
{
    open();
    onQueue([&] {
        // 3601 s ago lies just outside the last hour and 3600 s ago just inside. The values are
        // inserted out of order, so the result also proves the sorting.
        store->insertTempSample(at(now() - 3601), 28);
        store->insertTempSample(at(now()), 31.5);
        store->insertTempSample(at(now() - 3600), 30);
        store->insertLevelSample(at(now() - 3600), 50, true, false);
        store->insertLevelSample(at(now()), 51, false, true);
    });
    // This time is the clock's start minus 600 s. The row leaves plugged out, as files from before
    // that column do, and must come back as unknown instead of false.
    RawDb(dbPath()).exec("INSERT INTO level_samples(ts, pct, charging) VALUES (1767603000, 49, 1);");
    using Temp = EnergyStore::TempSample;
    using Level = EnergyStore::LevelSample;
    EXPECT_THAT(onQueue([&] { return store->tempSamples(1); }),
                ElementsAre(Temp{at(now() - 3600), 30}, Temp{at(now()), 31.5}));
    EXPECT_THAT(onQueue([&] { return store->levelSamples(1); }),
                ElementsAre(Level{at(now() - 3600), 50, true, false}, Level{at(now() - 600), 49, true, std::nullopt},
                            Level{at(now()), 51, false, true}));
}

TEST_F(EnergyStoreTest, SummaryAndSingleValues)
{
    open();
    // On an empty file the counts are zero and the dates and the peak hour are absent, not set to
    // 1970 or to hour 0.
    EXPECT_EQ(onQueue([&] { return store->dataSummary(); }), EnergyStore::DataSummary{});
    EXPECT_EQ(onQueue([&] { return store->earliestSampleDate(); }), std::nullopt);
    EXPECT_EQ(onQueue([&] { return store->latestAppRollupDate(); }), std::nullopt);
    EXPECT_EQ(onQueue([&] { return store->peakOnBatteryHour(); }), std::nullopt);

    onQueue([&] {
        // The later tick is written first, so the earliest date has to come from comparing times
        // and not from the order of insertion.
        store->insertSamples(at(200), 60, true, {{"com.a", {}, 1, {}}, {"com.b", {}, 2, {}}});
        store->insertSamples(at(100), 60, false, {{"com.a", {}, 50, {}}});
        // The same samples are rolled up under two day keys, which gives 2 apps × 2 days = 4 rows
        // for the summary below.
        store->rollupAppDay(at(0), at(kDay), "1970-01-01");
        store->rollupAppDay(at(0), at(kDay), "1970-01-02");
        store->upsertDailyBattery(Snapshot::empty("1970-01-01"));
    });
    // In order: 3 samples, 4 app rollups, 1 battery day, and the times of the first and the last
    // sample.
    const EnergyStore::DataSummary expected{3, 4, 1, at(100), at(200)};
    EXPECT_EQ(onQueue([&] { return store->dataSummary(); }), expected);
    EXPECT_EQ(onQueue([&] { return store->sampleCount(); }), 3);
    EXPECT_EQ(onQueue([&] { return store->earliestSampleDate(); }), at(100));
    EXPECT_EQ(onQueue([&] { return store->latestAppRollupDate(); }), "1970-01-02");
}

// The count is kept between reads while the file stands still; every change, by the store or by another
// connection, is counted again.
TEST_F(EnergyStoreTest, TheSampleCountFollowsEveryChangeToTheFile)
{
    open();
    const std::int64_t cutoff = now() - 30 * kDay;
    struct Step {
        const char* what;
        std::function<void()> change;
        int count;
    };
    // The steps build on each other, so their order matters. The foreign row lies before the
    // cut-off, which is why the retention step then brings the count from 3 back to 2.
    const Step steps[] = {
        {"an empty file", [] {}, 0},
        {"a tick of two apps",
         [&] {
             store->insertSamples(at(cutoff + 10), 60, true, {{"com.a", {}, 1, {}}, {"com.b", {}, 2, {}}});
         },
         2},
        {"read again without a change", [] {}, 2},
        {"a row another connection wrote",
         [&] {
             RawDb(dbPath()).exec("INSERT INTO samples VALUES (" + std::to_string(cutoff - 10) +
                                  ", 'com.c', 3, NULL, 60, 1);");
         },
         3},
        {"the retention", [&] { store->pruneSamples(30.0 * kDay); }, 2},
        {"a wipe", [&] { ASSERT_TRUE(store->wipeAll().ok()); }, 0},
        {"a tick after the wipe",
         [&] {
             store->insertSamples(at(now()), 60, false, {{"com.a", {}, 1, {}}});
         },
         1},
    };
    for (const Step& step : steps) {
        // Change and read are separate calls, so the count cannot profit from being taken within
        // the same piece of work.
        onQueue([&] { step.change(); });
        EXPECT_EQ(onQueue([&] { return store->sampleCount(); }), step.count) << step.what;
    }
    // Deleted by another connection, after which the store is reopened: a count of 1 here would be
    // a leftover from the old connection.
    RawDb(dbPath()).exec("DELETE FROM samples;");
    open();
    EXPECT_EQ(onQueue([&] { return store->sampleCount(); }), 0) << "a new connection counts afresh";
}

TEST_F(EnergyStoreTest, PeakHourCountsOnlyOnBatterySamplesInLocalTime)
{
    open();
    // Built without a time zone, so it means local midnight and the expected hour holds in
    // whichever zone the test runs.
    const std::int64_t midnight = QDateTime(QDate(2026, 1, 4), QTime(0, 0)).toSecsSinceEpoch(); // local
    onQueue([&] {
        // Hour 3 adds up to 5 + 5 = 10 and beats the 8 of hour 14, though no single sample there
        // is larger. The 100 at hour 20 was taken on AC and must not count.
        store->insertSamples(at(midnight + 3 * 3600), 60, true, {{"com.a", {}, 5, {}}});
        store->insertSamples(at(midnight + 3 * 3600 + 60), 60, true, {{"com.a", {}, 5, {}}});
        store->insertSamples(at(midnight + 14 * 3600), 60, true, {{"com.a", {}, 8, {}}});
        store->insertSamples(at(midnight + 20 * 3600), 60, false, {{"com.a", {}, 100, {}}});
    });
    EXPECT_EQ(onQueue([&] { return store->peakOnBatteryHour(); }), 3);
}

TEST_F(EnergyStoreTest, WrappedTotalsComeFromTheRollupsOfTheRangeWithoutHiddenApps)
{
    open("io.tarnwick.ambrel");
    RawDb raw(dbPath());
    // A rollup's total is its average times its samples: com.a has 2 × 10 + 1 × 30 = 50 and com.b
    // 10 × 10 = 100. The third day lies outside the range. The upper-case /SYSTEM path has to be
    // recognised as a system folder too.
    raw.exec(
        "INSERT INTO apps VALUES ('com.a', 'A', '/Applications/A.app', 1), ('com.b', 'B', '/Applications/B.app', 1),"
        " ('com.sys', 'Sys', '/SYSTEM/Library/CoreServices/X.app', 1), ('com.nopath', 'N', NULL, 1),"
        " ('io.tarnwick.ambrel', 'Ambrel', '/Applications/Ambrel.app', 1);"
        "INSERT INTO daily_app_rollups VALUES"
        " ('2026-01-01', 'com.a', 2.0, 5, 10, 4), ('2026-01-02', 'com.a', 1.0, 3, 30, 30),"
        " ('2026-01-03', 'com.a', 100, 100, 100, 100),"
        " ('2026-01-01', 'com.b', 10.0, 12, 10, 0), ('2026-01-02', 'com.sys', 99, 99, 99, 99),"
        " ('2026-01-02', 'com.nopath', 99, 99, 99, 99), ('2026-01-02', 'io.tarnwick.ambrel', 99, 99, 99, 99);");
    using W = EnergyStore::WrappedAppAggregate;
    // The figures after the path are total impact, samples, samples on battery and days, so com.a
    // shows 10 + 30 = 40 samples and 4 + 30 = 34 on battery.
    EXPECT_THAT(onQueue([&] { return store->wrappedAppAggregates("2026-01-01", "2026-01-02", 10); }),
                ElementsAre(W{"com.b", "B", QString("/Applications/B.app"), 100, 10, 0, 1},
                            W{"com.a", "A", QString("/Applications/A.app"), 50, 40, 34, 2}));
    EXPECT_EQ(onQueue([&] { return store->wrappedAppAggregates("2026-01-01", "2026-01-02", 1); }).size(), 1u);
}

TEST_F(EnergyStoreTest, TopAppsRankTheWindowsAppsWithSharesMinutesAndSeries)
{
    open("io.tarnwick.ambrel");
    RawDb raw(dbPath());
    raw.exec(
        "INSERT INTO apps VALUES ('com.a', 'A', '/Applications/A.app', 1), ('com.b', 'B', '/Applications/B.app', 1),"
        " ('com.sys', 'Sys', '/System/Library/X.app', 1), ('com.nopath', 'N', NULL, 1),"
        " ('io.tarnwick.ambrel', 'Ambrel', '/Applications/Ambrel.app', 1);");
    // The window's start equals the first point of the series, so the offsets below translate
    // directly into hours of the series.
    const std::int64_t since = now() - kDay;
    onQueue([&] {
        // 120 distinct on-battery minutes; a at 2 and 4 (average 3) in the first and third hour, b at 1.
        for (int minute = 0; minute < 120; ++minute)
            store->insertSamples(at(since + minute * 60), 60, true, {{"com.b", {}, 1, {}}});
        store->insertSamples(at(since + 10), 60, false, {{"com.a", {}, 2, {}}});
        store->insertSamples(at(since + 2 * 3600 + 5), 60, false, {{"com.a", {}, 4, {}}});
        store->insertSamples(at(since - 1), 60, true, {{"com.a", {}, 1000, {}}}); // before the window
        store->insertSamples(at(now()), 60, false, {{"com.b", {}, 1, {}}});       // in the average, in no point
        // Three apps that must stay hidden, with impacts far above the others: if they entered the
        // total, both shares would collapse.
        store->insertSamples(at(now() - 5), 60, false,
                             {{"com.sys", {}, 50, {}}, {"com.nopath", {}, 50, {}}, {"io.tarnwick.ambrel", {}, 50, {}}});
    });

    const auto top = onQueue([&] { return store->topApps(EnergyTimeWindow::last24h, 10); });
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].bundleId, "com.a");
    EXPECT_EQ(top[0].appPath, QString("/Applications/A.app"));
    // The average is taken over the app's own samples, (2 + 4) / 2 = 3. The 1000 from one second
    // before the window would have ruined it.
    EXPECT_DOUBLE_EQ(top[0].averageImpact, 3);
    EXPECT_DOUBLE_EQ(top[0].peakImpact, 4);
    EXPECT_EQ(top[0].sampleCount, 2);
    // Shares compare the averages: 3 / (3 + 1) and 1 / (3 + 1).
    EXPECT_DOUBLE_EQ(top[0].share, 0.75);
    EXPECT_DOUBLE_EQ(top[1].share, 0.25);
    // The cost is the share of the on-battery minutes: 0.75 × 120 = 90 and 0.25 × 120 = 30.
    EXPECT_EQ(top[0].batteryMinutesCost, 90);
    EXPECT_EQ(top[1].batteryMinutesCost, 30);
    // The 120 samples on battery and the one at the window's end.
    EXPECT_EQ(top[1].sampleCount, 121);

    ASSERT_EQ(top[0].series.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(top[0].series[i].ts, at(since + i * 3600)) << i;
        // Hours without a sample give 0, so the series has its 24 points whatever was recorded.
        EXPECT_EQ(top[0].series[i].value, i == 0 ? 2 : i == 2 ? 4 : 0) << i;
    }
    EXPECT_EQ(top[1].series[23].value, 0); // the sample at now is past the last point

    EXPECT_EQ(onQueue([&] { return store->topApps(EnergyTimeWindow::last24h, 1); }).size(), 1u);
}

TEST_F(EnergyStoreTest, OnBatteryMinutesAreCappedAtTheWindowAndAbsentWithoutBatterySamples)
{
    struct Case {
        const char* name;
        // The number of distinct times with a sample on battery, each of which counts as one
        // minute.
        int onBatteryTimes;
        std::optional<double> expectedCost; // of the only app
    };
    // The app is the only one listed, so its share is 1 and the cost equals the counted minutes. A
    // day has 1440 of them, which is where 1500 is capped.
    const Case cases[] = {
        {"one minute per distinct time", 7, 7},
        {"capped at the window's minutes", 1500, 1440},
        {"absent without on-battery samples", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        QFile::remove(dbPath());
        open();
        onQueue([&] {
            store->upsertApp("com.a", "A", QString("/Applications/A.app"), at(now()));
            // One sample on AC keeps the app in the list when there are none on battery, so the
            // missing cost can be seen on an existing row.
            store->insertSamples(at(now() - 30), 60, false, {{"com.a", {}, 1, {}}});
            // At 50 s apart even 1500 times span under 21 hours and stay inside the window. com.z
            // shares the times of com.a, so counting rows instead of distinct times would give 14
            // in place of 7.
            for (int i = 0; i < c.onBatteryTimes; ++i)
                store->insertSamples(at(now() - 40 - i * 50), 60, true, {{"com.a", {}, 1, {}}, {"com.z", {}, 1, {}}});
        });
        const auto top = onQueue([&] { return store->topApps(EnergyTimeWindow::last24h, 5); });
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0].batteryMinutesCost, c.expectedCost);
    }
}

TEST_F(EnergyStoreTest, WindowsOfOnlyHiddenAppsGiveNoTopApps)
{
    open("io.tarnwick.ambrel");
    onQueue([&] {
        store->upsertApp("com.sys", "Sys", QString("/System/Library/CoreServices/X.app"), at(now()));
        store->upsertApp("com.nopath", "N", std::nullopt, at(now()));
        store->upsertApp("io.tarnwick.ambrel", "Ambrel", QString("/Applications/Ambrel.app"), at(now()));
        // There are samples, but all belong to apps that are hidden: one by its system path, one
        // for having no path, one as the store's own app.
        store->insertSamples(at(now() - 10), 60, true,
                             {{"com.sys", {}, 5, {}}, {"com.nopath", {}, 5, {}}, {"io.tarnwick.ambrel", {}, 5, {}}});
    });
    // With nobody left to rank, the total impact is zero; every window has to answer with an empty
    // list instead of dividing by it.
    for (EnergyTimeWindow window : EnergyTimeWindow::all())
        EXPECT_TRUE(onQueue([&] { return store->topApps(window, 10); }).empty());
}

} // namespace
