/*
 * Generates a synthetic year of energy history straight into an existing SQLite database, and
 * reports how large that database became. A fixed table of apps gives each process a base impact,
 * and a seeded generator picks which of them run in each tick and how hard. Every tick feeds the
 * day's in-memory totals, which become the rollup rows at the day's end, while only the newest
 * days also write their ticks as raw samples. All days share one generator, so adding, removing or
 * reordering a draw changes every row that follows.
 */
#include "bench/energy/EnergyBenchHistory.h"

#include "energy/DayKeyFormatter.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace energy;

namespace energybench {

// Position matters here: the index constants below point into this table, the generator picks apps
// by index, and the dashboard benchmark shows the first ten entries as its live rows. Moving an
// entry therefore changes the generated history.
const std::array<BenchApp, 32> kApps{{
    {"com.apple.Safari", "Safari", "/Applications/Safari.app", 9.0},
    {"com.google.Chrome", "Google Chrome", "/Applications/Google Chrome.app", 14.0},
    {"com.tinyspeck.slackmacgap", "Slack", "/Applications/Slack.app", 4.5},
    {"com.apple.dt.Xcode", "Xcode", "/Applications/Xcode.app", 22.0},
    {"com.microsoft.VSCode", "Visual Studio Code", "/Applications/Visual Studio Code.app", 8.0},
    {"com.todesktop.230313mzl4w4u92", "Cursor", "/Applications/Cursor.app", 11.0},
    {"com.apple.mail", "Mail", "/System/Applications/Mail.app", 1.5},
    {"com.spotify.client", "Spotify", "/Applications/Spotify.app", 3.0},
    {"us.zoom.xos", "zoom.us", "/Applications/zoom.us.app", 18.0},
    {"com.figma.Desktop", "Figma", "/Applications/Figma.app", 7.0},
    {"com.apple.Terminal", "Terminal", "/System/Applications/Utilities/Terminal.app", 1.2},
    {"com.googlecode.iterm2", "iTerm2", "/Applications/iTerm.app", 1.8},
    {"com.apple.MobileSMS", "Messages", "/System/Applications/Messages.app", 0.8},
    {"com.apple.Music", "Music", "/System/Applications/Music.app", 2.2},
    {"com.apple.Notes", "Notes", "/System/Applications/Notes.app", 0.6},
    {"com.hnc.Discord", "Discord", "/Applications/Discord.app", 4.0},
    {"notion.id", "Notion", "/Applications/Notion.app", 3.5},
    {"com.1password.1password", "1Password", "/Applications/1Password.app", 0.7},
    {"company.thebrowser.Browser", "Arc", "/Applications/Arc.app", 10.0},
    {"org.mozilla.firefox", "Firefox", "/Applications/Firefox.app", 9.5},
    {"com.docker.docker", "Docker Desktop", "/Applications/Docker.app", 16.0},
    {"com.raycast.macos", "Raycast", "/Applications/Raycast.app", 0.9},
    {"com.microsoft.teams2", "Microsoft Teams", "/Applications/Microsoft Teams.app", 12.0},
    {"com.microsoft.Outlook", "Microsoft Outlook", "/Applications/Microsoft Outlook.app", 3.2},
    {"com.apple.Preview", "Preview", "/System/Applications/Preview.app", 0.5},
    {"com.apple.finder", "Finder", "/System/Library/CoreServices/Finder.app", 1.0},
    {"com.apple.WindowServer", "WindowServer", "/System/Library/PrivateFrameworks/SkyLight.framework", 25.0},
    {"com.apple.Spotlight", "Spotlight", "/System/Library/CoreServices/Spotlight.app", 2.0},
    {"com.apple.dock", "Dock", "/System/Library/CoreServices/Dock.app", 0.4},
    {"kernel_task", "kernel_task", nullptr, 6.0},
    {"com.apple.mds", "mds_stores", nullptr, 3.0},
    {"com.apple.backupd", "backupd", nullptr, 1.5},
}};

namespace {

// In every tick.
constexpr std::size_t kFinder = 25;
constexpr std::size_t kWindowServer = 26;
constexpr std::size_t kKernelTask = 29;
// Must equal the number of entries that `working` starts with, because each tick copies that many
// from its front and draws the rest from behind them.
constexpr std::size_t kAlwaysRunning = 3;

// A fixed pseudo-random sequence, so every build of a history holds the same rows.
class Sequence {
public:
    // Runs the seed through one step of the same recurrence, so that a small seed doesn't leave a
    // small starting state.
    explicit Sequence(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    std::uint32_t next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 of the 64 bits: in a generator modulo a power of two the low bits
        // repeat after short periods, which the `%` draws below would show. The largest result is
        // 2^31 - 1, so unit() stays below 1.
        return std::uint32_t(state_ >> 33);
    }
    double unit() { return next() / 2147483648.0; } // [0, 1)

private:
    std::uint64_t state_;
};

// Owns one SQLite handle and closes it at scope end, hence no copying. Statements from prepare()
// belong to the caller and must be finalized first, as sqlite3_close refuses to close a connection
// that still has some.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is not created, so the store must have made
        // the database beforehand.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* get() const { return db_; }
    void exec(const char* sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "energy bench: %s in %s\n", error ? error : "?", sql);
            // Aborting leaves the folder without its "complete" marker, which History writes only
            // after the fill returns, so the next run starts over instead of reusing half a
            // history.
            std::abort();
        }
    }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "energy bench: %s in %s\n", sqlite3_errmsg(db_), sql);
            std::abort();
        }
        return statement;
    }

private:
    sqlite3* db_ = nullptr;
};

// For statements that return no rows: anything but SQLITE_DONE, a constraint failure included,
// ends the program. The reset makes the statement reusable but keeps its bindings, so a parameter
// not bound again carries the previous row's value.
void stepAndReset(sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
    sqlite3_reset(statement);
}

} // namespace

// Needs the schema in place, which History provides by opening and closing a store first.
// `sampleDays` counts back from the newest day: 365 gives every day raw samples, 14 only days 351
// to 364.
void fillHistory(const QString& dbPath, int sampleDays)
{
    constexpr int kRollupDays = 365;
    const DayKeyFormatter keys; // the system zone, as the store's own
    const std::int64_t now = kNow.toSecsSinceEpoch();
    // Days are 24-hour spans counted back from `now`, not calendar days. With kNow at 09:00 UTC
    // each starts at 09:00 UTC, and the last tick falls 300 s before `now`.
    const std::int64_t firstDay = now - kRollupDays * kDay;
    RawConnection raw(dbPath);
    // Skips waiting for the disk at each commit; a history can be generated again.
    raw.exec("PRAGMA synchronous=OFF;");

    sqlite3_stmt* app = raw.prepare("INSERT INTO apps(bundle_id, display_name, app_path, last_seen) VALUES (?,?,?,?)");
    sqlite3_stmt* sample = raw.prepare("INSERT INTO samples(ts, bundle_id, energy_impact, responsible_bundle_id, "
                                       "window_s, on_battery) VALUES (?,?,?,?,?,?)");
    // Names no columns, so the six values must match the table's column order and count.
    sqlite3_stmt* rollup = raw.prepare("INSERT INTO daily_app_rollups VALUES (?,?,?,?,?,?)");
    sqlite3_stmt* battery =
        raw.prepare("INSERT INTO daily_battery_rollups(date, start_pct, end_pct, min_pct, max_pct, on_battery_minutes, "
                    "on_ac_minutes, screen_on_minutes, cycle_count_end, updated_at, battery_consumed_pct, avg_temp_c, "
                    "min_temp_c, max_temp_c, temp_sample_count, max_capacity_mah, design_capacity_mah, health_pct) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* temp = raw.prepare("INSERT INTO temp_samples(ts, temp_c) VALUES (?,?)");
    sqlite3_stmt* level = raw.prepare("INSERT INTO level_samples(ts, pct, charging, plugged) VALUES (?,?,?,?)");

    raw.exec("BEGIN;");
    for (const BenchApp& a : kApps) {
        sqlite3_bind_text(app, 1, a.bundleId, -1, SQLITE_STATIC);
        sqlite3_bind_text(app, 2, a.name, -1, SQLITE_STATIC);
        // The explicit null is needed because bindings survive the reset: kernel_task would
        // otherwise be stored with the Dock's path.
        if (a.path != nullptr)
            sqlite3_bind_text(app, 3, a.path, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(app, 3);
        sqlite3_bind_int64(app, 4, now - 60);
        stepAndReset(app);
    }
    raw.exec("COMMIT;");

    Sequence random(2026);
    for (int d = 0; d < kRollupDays; ++d) {
        const std::int64_t dayStart = firstDay + d * kDay;
        // Takes the key from the middle of the span, 21:00 UTC, as the date in the system's zone.
        const QString key = keys.key(QDateTime::fromSecsSinceEpoch(dayStart + kDay / 2, Qt::UTC));
        const bool withSamples = d >= kRollupDays - sampleDays;
        // The day's working set: the three always-running processes and 15 of the others.
        std::vector<std::size_t> working{kWindowServer, kKernelTask, kFinder};
        while (working.size() < 18) {
            // Repeated picks are dropped and drawn again; the loop ends because 18 is below the
            // table's 32 entries.
            const std::size_t index = random.next() % kApps.size();
            if (std::find(working.begin(), working.end(), index) == working.end()) working.push_back(index);
        }
        struct Totals {
            double sum = 0;
            double max = 0;
            int count = 0;
            int onBattery = 0;
        };
        std::map<std::size_t, Totals> totals;

        raw.exec("BEGIN;");
        // On battery for eight hours from 8 h after the day's start: a tick a minute; otherwise one every five minutes.
        for (std::int64_t t = dayStart; t < dayStart + kDay;) {
            const std::int64_t secondOfDay = t - dayStart;
            const bool onBattery = secondOfDay >= 8 * 3600 && secondOfDay < 16 * 3600;
            // Gives 10 to 15 apps, always fewer than the 18 in the working set, so the search for
            // distinct ones below can finish.
            const int count = 10 + int(random.next() % 6);
            std::vector<std::size_t> tick(working.begin(), working.begin() + kAlwaysRunning);
            while (int(tick.size()) < count) {
                const std::size_t index = working[kAlwaysRunning + random.next() % (working.size() - kAlwaysRunning)];
                if (std::find(tick.begin(), tick.end(), index) == tick.end()) tick.push_back(index);
            }
            for (std::size_t index : tick) {
                const BenchApp& a = kApps[index];
                const double spike = random.next() % 40 == 0 ? 6.0 : 1.0;
                // The factor runs from 0.3 to just under 1.7, and about one draw in 40 is six
                // times higher. Safari at 9.0 lands between 2.7 and 15.3, or up to 91.8 in a
                // spike.
                const double impact = a.baseImpact * (0.3 + 1.4 * random.unit()) * spike;
                Totals& total = totals[index];
                total.sum += impact;
                total.max = std::max(total.max, impact);
                ++total.count;
                total.onBattery += onBattery ? 1 : 0;
                // Comes after the draws and the totals, so the rollups and all later random values
                // are the same whatever `sampleDays` is.
                if (!withSamples) continue;
                sqlite3_bind_int64(sample, 1, t);
                sqlite3_bind_text(sample, 2, a.bundleId, -1, SQLITE_STATIC);
                sqlite3_bind_double(sample, 3, impact);
                sqlite3_bind_null(sample, 4);
                // The window equals the step to the next tick, so a day has 480 ticks on battery
                // and 192 on AC, 672 in all.
                sqlite3_bind_int(sample, 5, onBattery ? 60 : 300);
                sqlite3_bind_int(sample, 6, onBattery ? 1 : 0);
                stepAndReset(sample);
            }
            t += onBattery ? 60 : 300;
        }
        for (const auto& [index, total] : totals) {
            const QByteArray keyBytes = key.toUtf8();
            sqlite3_bind_text(rollup, 1, keyBytes.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(rollup, 2, kApps[index].bundleId, -1, SQLITE_STATIC);
            // A plain mean over ticks: a 60 s tick weighs as much as a 300 s one. The count is at
            // least 1, since an entry only appears when a tick adds to it.
            sqlite3_bind_double(rollup, 3, total.sum / total.count);
            sqlite3_bind_double(rollup, 4, total.max);
            sqlite3_bind_int(rollup, 5, total.count);
            sqlite3_bind_int(rollup, 6, total.onBattery);
            stepAndReset(rollup);
        }

        const QByteArray keyBytes = key.toUtf8();
        const int consumed = 60 + int(random.next() % 60);
        // In the column order from start_pct to cycle_count_end. `consumed` is 60 to 119; at 100
        // the day ends at 45 and the minimum, -5, is raised to 5. The 480 and 960 minutes match
        // the battery and AC hours of the ticks.
        const int values[] = {95,
                              std::max(5, 95 - consumed / 2),
                              std::max(5, 95 - consumed),
                              100,
                              480,
                              960,
                              540 + int(random.next() % 120),
                              800 + d / 3};
        // SQLITE_TRANSIENT makes SQLite copy the key, whose buffer is local to this pass; the app
        // table's strings live for the whole program and are bound as SQLITE_STATIC.
        sqlite3_bind_text(battery, 1, keyBytes.constData(), -1, SQLITE_TRANSIENT);
        for (int c = 0; c < 8; ++c)
            sqlite3_bind_int(battery, 2 + c, values[c]);
        sqlite3_bind_int64(battery, 10, dayStart + kDay - 1);
        sqlite3_bind_double(battery, 11, consumed);
        sqlite3_bind_double(battery, 12, 31 + random.unit() * 3);
        sqlite3_bind_double(battery, 13, 27);
        sqlite3_bind_double(battery, 14, 38);
        sqlite3_bind_int(battery, 15, 200);
        sqlite3_bind_int(battery, 16, 6800 - d);
        sqlite3_bind_int(battery, 17, 8694);
        // Integer percentage, rounded down: 78 on the first day, 74 on the last.
        sqlite3_bind_int(battery, 18, (6800 - d) * 100 / 8694);
        stepAndReset(battery);

        // Temperatures every 300 s for the last 7 days, levels every 300 s (60 s while they change) for 14.
        if (d >= kRollupDays - 14) {
            for (std::int64_t t = dayStart; t < dayStart + kDay; t += 300) {
                if (d >= kRollupDays - 7) {
                    sqlite3_bind_int64(temp, 1, t);
                    sqlite3_bind_double(temp, 2, 30 + random.unit() * 6);
                    stepAndReset(temp);
                }
                const std::int64_t secondOfDay = t - dayStart;
                const bool onBattery = secondOfDay >= 8 * 3600 && secondOfDay < 16 * 3600;
                // On battery this writes five levels, at t to t + 240; on AC just the one at t.
                for (std::int64_t s = t; s < t + (onBattery ? 300 : 60); s += 60) {
                    sqlite3_bind_int64(level, 1, s);
                    sqlite3_bind_int(level, 2, 20 + int(random.next() % 80));
                    sqlite3_bind_int(level, 3, onBattery ? 0 : 1);
                    sqlite3_bind_int(level, 4, onBattery ? 0 : 1);
                    stepAndReset(level);
                }
            }
        }
        raw.exec("COMMIT;");
    }
    // Must come before `raw` goes out of scope, or its close would fail with statements still
    // open.
    for (sqlite3_stmt* statement : {app, sample, rollup, battery, temp, level})
        sqlite3_finalize(statement);
}

void reportFileSize(const char* name, const QString& dbPath)
{
    RawConnection raw(dbPath);
    const auto pragma = [&](const char* sql) {
        sqlite3_stmt* statement = raw.prepare(sql);
        const std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        return value;
    };
    const std::int64_t pageSize = pragma("PRAGMA page_size;");
    std::fprintf(stderr, "energy bench: the %s history's file is %.1f MB, %.1f MB of it free pages\n", name,
                 double(pragma("PRAGMA page_count;") * pageSize) / 1e6,
                 double(pragma("PRAGMA freelist_count;") * pageSize) / 1e6);
}

} // namespace energybench
