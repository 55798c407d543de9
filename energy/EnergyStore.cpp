#include "energy/EnergyStore.h"

#include "energy/EnergyStoreStatement.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace foundation;

namespace energy {

using detail::Statement;

namespace {

// Every column this code knows, by table. A file with any other table or column was written by a newer version.
const std::map<QString, std::set<QString>>& knownSchema()
{
    static const std::map<QString, std::set<QString>> schema{
        {QStringLiteral("samples"),
         {"ts", "bundle_id", "energy_impact", "responsible_bundle_id", "window_s", "on_battery"}},
        {QStringLiteral("apps"), {"bundle_id", "display_name", "app_path", "last_seen"}},
        {QStringLiteral("daily_app_rollups"),
         {"date", "bundle_id", "avg_energy_impact", "max_energy_impact", "sample_count", "on_battery_samples"}},
        {QStringLiteral("daily_battery_rollups"),
         {"date", "start_pct", "end_pct", "min_pct", "max_pct", "on_battery_minutes", "on_ac_minutes",
          "screen_on_minutes", "cycle_count_end", "updated_at", "battery_consumed_pct", "avg_temp_c", "min_temp_c",
          "max_temp_c", "temp_sample_count", "max_capacity_mah", "design_capacity_mah", "health_pct"}},
        {QStringLiteral("temp_samples"), {"ts", "temp_c"}},
        {QStringLiteral("level_samples"), {"ts", "pct", "charging", "plugged"}},
        {QStringLiteral("hourly_app_energy"), {"hour", "bundle_id", "impact_sum", "sample_count", "max_impact"}},
        {QStringLiteral("hourly_battery_ticks"), {"hour", "ticks", "impact_sum"}},
    };
    return schema;
}

// The file carries no version of its own; a user_version above this one is a newer writer's mark.
constexpr int kUserVersion = 0;

// NOFOLLOW: a link at the file's name would send the app's rows and deletes into whatever it points at.
constexpr int kReadWriteFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;

const QString kLogPrefix = QStringLiteral("⚡️ EnergyStore");

// True for a missing or empty file (SQLite makes a new database of it) and for one that starts like a database.
bool hasDatabaseHeader(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() == 0) return true;
    if (!file.open(QIODevice::ReadOnly)) return true; // let SQLite report what it finds
    static const QByteArray kHeader("SQLite format 3\0", 16);
    const QByteArray head = file.read(kHeader.size());
    // A read that failed says nothing about the file: SQLite reports it, and the file is not judged.
    if (head.size() != kHeader.size() && file.error() != QFileDevice::NoError) return true;
    return head == kHeader;
}

// The first of the file and its companions that is a symbolic link; empty when none is.
QString linkAmong(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString name = path + QString::fromLatin1(suffix);
        if (QFileInfo(name).isSymLink()) return name;
    }
    return {};
}

// quick_check's verdict for one log line: its first problems, each escaped, and how many it found. The verdict is
// one text of up to 100 lines (SQLite stops there) under a "*** in database main ***" heading, each line naming
// page numbers and structures of a file we cannot trust.
QString checkSummary(const QString& verdict)
{
    constexpr qsizetype kShown = 3;
    constexpr qsizetype kProblemLength = 120;
    QStringList problems;
    for (const QString& line : verdict.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("*** "))) problems.push_back(line);
    if (problems.isEmpty()) return platform::escapedForLog(verdict, kProblemLength);
    QStringList shown;
    for (qsizetype i = 0; i < std::min(kShown, problems.size()); ++i)
        shown.push_back(platform::escapedForLog(problems[i], kProblemLength));
    QString summary =
        QStringLiteral("quick_check found %1 problem(s): ").arg(problems.size()) + shown.join(QStringLiteral("; "));
    if (problems.size() > kShown) summary += QStringLiteral("; and %1 more").arg(problems.size() - kShown);
    return summary;
}

} // namespace

EnergyStore::DailyBatterySnapshot EnergyStore::DailyBatterySnapshot::empty(QString date)
{
    DailyBatterySnapshot snapshot;
    snapshot.date = std::move(date);
    return snapshot;
}

EnergyStore::EnergyStore(const platform::Paths& paths, LogManager& log, std::function<QDateTime()> clock,
                         Options options)
    : log_(log), clock_(std::move(clock)), options_(std::move(options)),
      dayKeys_(options_.dayKeys != nullptr ? options_.dayKeys : &ownDayKeys_),
      statements_(std::make_unique<detail::StatementCache>()), queue_(QString::fromLatin1(kQueueLabel))
{
    open(paths);
}

EnergyStore::~EnergyStore()
{
    // Work already queued still needs the connection.
    queue_.sync([] {});
    closeConnection();
}

void EnergyStore::open(const platform::Paths& paths)
{
    const QString support = paths.applicationSupport();
    if (support.isEmpty()) return;
    const QString folder = QDir(support).filePath(QString::fromLatin1(kFolderName));
    dbURL_ = QDir(folder).filePath(QString::fromLatin1(kFileName));
    openFile();
}

void EnergyStore::openFile()
{
    const QString& path = *dbURL_;
    reopenPending_ = false;
    QDir().mkpath(QFileInfo(path).path()); // a failure shows in the open below

    if (const QString link = linkAmong(path); !link.isEmpty()) {
        log_.log(kLogPrefix + QStringLiteral(": ") + link +
                     QStringLiteral(" is a symbolic link, which is never followed; the energy history is not "
                                    "recorded while it is there"),
                 false);
        return;
    }

    // A foreign header is caught before SQLite opens the file, because closing a connection over it would delete
    // the companions that belong to it.
    QString problem;
    int rc = hasDatabaseHeader(path) ? openConnection(path, kReadWriteFlags) : SQLITE_NOTADB;
    if (rc == SQLITE_OK) rc = probe(&problem);
    if (detail::isDamage(rc) && QFileInfo(path).isFile()) {
        // A file SQLite read and found damaged or no database: keep it for inspection and start a new history.
        if (problem.isEmpty()) problem = QString::fromUtf8(sqlite3_errstr(rc));
        closeWithoutCheckpoint();
        if (moveAside(path, problem)) {
            rc = openConnection(path, kReadWriteFlags);
            if (rc == SQLITE_OK) rc = probe(&problem);
        }
    }
    if (rc != SQLITE_OK) {
        closeConnection();
        // Anything else (out of descriptors, an I/O or permission error) leaves the file as it is, to be opened
        // again by the next read or write.
        reopenPending_ = !detail::isDamage(rc);
        if (!openFailureLogged_) log_.log(kLogPrefix + QStringLiteral(": failed to open db at ") + path, false);
        openFailureLogged_ = true;
        return;
    }
    openFailureLogged_ = false;
    damage_ = SQLITE_OK;

    if (hasForeignSchema()) {
        closeConnection();
        if (openConnection(path, kReadOnlyFlags) != SQLITE_OK) {
            closeConnection();
            log_.log(kLogPrefix + QStringLiteral(": failed to open db at ") + path, false);
            return;
        }
        readOnly_ = true;
        log_.log(kLogPrefix + QStringLiteral(": db at ") + path +
                     QStringLiteral(" has tables or columns of a newer version; opened read-only"),
                 false);
        return;
    }

    exec("PRAGMA journal_mode=WAL;");
    exec("PRAGMA synchronous=NORMAL;");
    exec("PRAGMA temp_store=MEMORY;");
    // SQLite's default page cache (2 MB) fills as the history grows over the first days and stays resident; the
    // file's pages are in the system's cache anyway, so a small one costs the queries little.
    exec("PRAGMA cache_size=-512;");
    createSchema();
    prepareSummary();
    reclaimFreePages();
}

bool EnergyStore::settle()
{
    if (damage_ != SQLITE_OK) return replaceDamagedFile();
    if (db_ == nullptr && reopenPending_) openFile();
    return false;
}

bool EnergyStore::replaceDamagedFile()
{
    const int code = std::exchange(damage_, SQLITE_OK);
    if (db_ == nullptr || !dbURL_) return false;
    const QString path = *dbURL_;
    const QString reason = QString::fromUtf8(sqlite3_errstr(code));
    closeWithoutCheckpoint();
    readOnly_ = false;
    summaryReady_ = false;
    // Once per store: a new file found damaged as well points at the disk, and replacing file after file would
    // only fill it.
    if (replacedDamagedFile_ || !moveAside(path, reason)) {
        log_.log(kLogPrefix + QStringLiteral(": db at ") + path + QStringLiteral(" is damaged (") + reason +
                     QStringLiteral("); it is left as it is and the energy history is not recorded"),
                 false);
        return false;
    }
    replacedDamagedFile_ = true;
    openFile();
    return db_ != nullptr && !readOnly_;
}

int EnergyStore::openConnection(const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) closeConnection();
    return rc;
}

void EnergyStore::closeConnection()
{
    // A statement still compiled would keep the connection open.
    statements_->clear();
    countedSamples_.reset();
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

void EnergyStore::closeWithoutCheckpoint()
{
    // Closing the last connection copies the WAL into the file; a file about to be kept aside stays as it was.
    if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeConnection();
}

int EnergyStore::probe(QString* problem)
{
    // sqlite3_open_v2 reads nothing; the first statement is what finds a file that is not a database. A file
    // with a good header and damaged pages passes that, but not the check of every page's structure.
    Statement statement(db_, nullptr, "PRAGMA quick_check;");
    if (!statement.valid()) return sqlite3_extended_errcode(db_);
    const int rc = statement.step();
    if (rc != SQLITE_ROW) return rc;
    const QString verdict = statement.textAt(0).value_or(QString());
    if (verdict == QLatin1String("ok")) return SQLITE_OK;
    *problem = checkSummary(verdict);
    return SQLITE_CORRUPT;
}

bool EnergyStore::moveAside(const QString& path, const QString& reason)
{
    const QString stamp = clock_().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QStringLiteral("-") + QString::number(n);
    if (!QFile::rename(path, target)) return false;
    // The companions travel with the file, so the copy opens with its own log and a new file starts clean.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QString::fromLatin1(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, target + QString::fromLatin1(suffix)))
            QFile::remove(companion);
    }
    log_.log(kLogPrefix + QStringLiteral(": moved unreadable db aside to ") + target + QStringLiteral(" (") + reason +
                 QStringLiteral(")"),
             false);
    return true;
}

bool EnergyStore::hasForeignSchema()
{
    {
        Statement version(db_, &damage_, "PRAGMA user_version;");
        if (version.valid() && version.next() && version.intAt(0) > kUserVersion) return true;
    }
    Statement tables(db_, &damage_,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                     "ESCAPE '\\';");
    if (!tables.valid()) return false;
    while (tables.next()) {
        const QString table = tables.textAt(0).value_or(QString());
        const auto known = knownSchema().find(table);
        if (known == knownSchema().end()) return true;
        const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8() + "\");";
        Statement columns(db_, &damage_, sql.constData());
        while (columns.valid() && columns.next())
            if (known->second.count(columns.textAt(1).value_or(QString())) == 0) return true;
    }
    return false;
}

void EnergyStore::createSchema()
{
    exec("CREATE TABLE IF NOT EXISTS samples(ts INTEGER NOT NULL, bundle_id TEXT NOT NULL, "
         "energy_impact REAL NOT NULL, responsible_bundle_id TEXT, window_s INTEGER NOT NULL);");
    exec("CREATE INDEX IF NOT EXISTS idx_samples_ts ON samples(ts);");
    exec("CREATE INDEX IF NOT EXISTS idx_samples_bundle_ts ON samples(bundle_id, ts);");
    execQuietly("ALTER TABLE samples ADD COLUMN on_battery INTEGER NOT NULL DEFAULT 1;");
    exec("CREATE TABLE IF NOT EXISTS apps(bundle_id TEXT PRIMARY KEY, display_name TEXT NOT NULL, app_path TEXT, "
         "last_seen INTEGER NOT NULL);");
    exec("CREATE TABLE IF NOT EXISTS daily_app_rollups(date TEXT NOT NULL, bundle_id TEXT NOT NULL, "
         "avg_energy_impact REAL NOT NULL, max_energy_impact REAL NOT NULL, sample_count INTEGER NOT NULL, "
         "on_battery_samples INTEGER NOT NULL, PRIMARY KEY(date, bundle_id));");
    exec("CREATE INDEX IF NOT EXISTS idx_daily_app_rollups_date ON daily_app_rollups(date);");
    exec("CREATE INDEX IF NOT EXISTS idx_daily_app_rollups_bundle ON daily_app_rollups(bundle_id);");
    exec("CREATE TABLE IF NOT EXISTS daily_battery_rollups(date TEXT PRIMARY KEY, start_pct INTEGER, "
         "end_pct INTEGER, min_pct INTEGER, max_pct INTEGER, on_battery_minutes INTEGER NOT NULL DEFAULT 0, "
         "on_ac_minutes INTEGER NOT NULL DEFAULT 0, screen_on_minutes INTEGER NOT NULL DEFAULT 0, "
         "cycle_count_end INTEGER, updated_at INTEGER NOT NULL);");
    for (const char* added : {
             "ALTER TABLE daily_battery_rollups ADD COLUMN battery_consumed_pct REAL NOT NULL DEFAULT 0;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN avg_temp_c REAL;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN min_temp_c REAL;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN max_temp_c REAL;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN temp_sample_count INTEGER NOT NULL DEFAULT 0;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN max_capacity_mah INTEGER;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN design_capacity_mah INTEGER;",
             "ALTER TABLE daily_battery_rollups ADD COLUMN health_pct INTEGER;",
         })
        execQuietly(added);
    exec("CREATE TABLE IF NOT EXISTS temp_samples(ts INTEGER NOT NULL, temp_c REAL NOT NULL);");
    exec("CREATE INDEX IF NOT EXISTS idx_temp_samples_ts ON temp_samples(ts);");
    exec("CREATE TABLE IF NOT EXISTS level_samples(ts INTEGER NOT NULL, pct INTEGER NOT NULL, "
         "charging INTEGER NOT NULL);");
    exec("CREATE INDEX IF NOT EXISTS idx_level_samples_ts ON level_samples(ts);");
    execQuietly("ALTER TABLE level_samples ADD COLUMN plugged INTEGER;");

    // Earlier versions kept covering indexes beside the two above, each with one of them as its prefix and the
    // rest of the row after it: 22 MB of a 30-day file of 50. The hourly summary now answers the on-battery
    // minutes and the peak hour; the few rows of cut hours and of one app's series are looked up through the two
    // above.
    for (const char* dropped :
         {"DROP INDEX IF EXISTS idx_samples_ts_on_battery;", "DROP INDEX IF EXISTS idx_samples_ts_battery_impact;",
          "DROP INDEX IF EXISTS idx_samples_ts_battery_impact_bundle;",
          "DROP INDEX IF EXISTS idx_samples_bundle_ts_impact;"})
        execQuietly(dropped);

    // The hourly summary of samples (hour = the UTC hour's first second): per app, the sum, count and maximum of
    // the impacts; per hour, the distinct on-battery tick times and the sum of their impacts. Without rowid, a range of
    // hours is one range of the table itself.
    exec("CREATE TABLE IF NOT EXISTS hourly_app_energy(hour INTEGER NOT NULL, bundle_id TEXT NOT NULL, "
         "impact_sum REAL NOT NULL, sample_count INTEGER NOT NULL, max_impact REAL NOT NULL, "
         "PRIMARY KEY(hour, bundle_id)) WITHOUT ROWID;");
    exec("CREATE TABLE IF NOT EXISTS hourly_battery_ticks(hour INTEGER PRIMARY KEY, ticks INTEGER NOT NULL, "
         "impact_sum REAL NOT NULL DEFAULT 0);");
    // A summary from before the on-battery impact sums: the column and an emptied summary commit together, and
    // prepareSummary() refills both from the samples; an open cut short leaves the old summary or an empty one.
    if (execCode("BEGIN IMMEDIATE TRANSACTION;") == SQLITE_OK) {
        const bool migrated =
            execCode("ALTER TABLE hourly_battery_ticks ADD COLUMN impact_sum REAL NOT NULL DEFAULT 0;") == SQLITE_OK &&
            execCode("DELETE FROM hourly_app_energy;") == SQLITE_OK &&
            execCode("DELETE FROM hourly_battery_ticks;") == SQLITE_OK;
        if (!migrated || execCode("COMMIT;") != SQLITE_OK) execQuietly("ROLLBACK;");
    }
}

void EnergyStore::reclaimFreePages()
{
    if (!writable()) return;
    const auto pragma = [this](const char* sql) -> std::int64_t {
        Statement scalar(db_, &damage_, sql);
        return scalar.valid() && scalar.next() ? scalar.int64At(0) : 0;
    };
    // Retention frees about a day's pages a day, which the next day's rows take again; this is far more.
    constexpr std::int64_t kFewestPages = 256;
    const std::int64_t free = pragma("PRAGMA freelist_count;");
    if (free >= kFewestPages && free * 4 > pragma("PRAGMA page_count;")) exec("VACUUM;");
}

void EnergyStore::execQuietly(const char* sql)
{
    execCode(sql);
}

int EnergyStore::execKept(const char* sql)
{
    if (db_ == nullptr) return SQLITE_MISUSE;
    detail::Statement statement(*statements_, db_, &damage_, sql);
    if (!statement.valid()) return sqlite3_errcode(db_);
    const int rc = statement.step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

int EnergyStore::execCode(const char* sql)
{
    if (db_ == nullptr) return SQLITE_MISUSE;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    detail::noteDamage(&damage_, rc);
    return rc;
}

bool EnergyStore::exec(const char* sql)
{
    if (db_ == nullptr) return false;
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    detail::noteDamage(&damage_, rc);
    if (rc == SQLITE_OK) return true;
    const QString message = error != nullptr ? QString::fromUtf8(error) : QStringLiteral("?");
    log_.log(kLogPrefix + QStringLiteral(" sql error: ") + message + QStringLiteral(" sql=") + QString::fromUtf8(sql),
             false);
    sqlite3_free(error);
    return false;
}

bool EnergyStore::stepWrite(sqlite3_stmt* statement, const char* sql)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    detail::noteDamage(&damage_, rc);
    reportWriteFailure(sql, QString::fromUtf8(sqlite3_errmsg(db_)));
    return false;
}

void EnergyStore::reportWriteFailure(const char* sql, const QString& message)
{
    // A full disk fails every tick's writes; one line per statement a minute says so without flooding the log.
    constexpr std::int64_t kReportInterval = 60;
    FailureReport& report = writeFailures_[sql];
    const std::int64_t now = nowSeconds();
    if (report.loggedAt && now - *report.loggedAt < kReportInterval) {
        ++report.heldBack;
        return;
    }
    QString line =
        kLogPrefix + QStringLiteral(" write failed: ") + message + QStringLiteral(" sql=") + QString::fromUtf8(sql);
    if (report.heldBack > 0)
        line +=
            QStringLiteral(" (") + QString::number(report.heldBack) + QStringLiteral(" more since the last report)");
    log_.log(line, false);
    report.loggedAt = now;
    report.heldBack = 0;
}

std::int64_t EnergyStore::nowSeconds() const
{
    return detail::unixSeconds(clock_());
}

} // namespace energy
