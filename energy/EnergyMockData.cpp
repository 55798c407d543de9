/*
 * Builds demo energy history from a fixed table of ten apps and from arithmetic on row indexes.
 * The temperature and level series share one 300-second grid: sampleCountFor turns hours into a
 * count and sampleTime places each index before now. Levels are then read off a curve by local
 * time of day, while daily rows walk calendar dates in the given zone. App aggregates take table
 * rows in order and scale their 24-hour figures by windowScale. The functions keep no state
 * between calls and need no particular call order.
 */
#include "energy/EnergyMockData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace energy {

namespace EnergyMockData {

// Row order is the result order: topApps keeps the first rows without sorting, so shares must not
// rise down the table.
const std::array<Seed, 10> seeds{{
    {"com.todesktop.230313mzl4w4u92", "Cursor", nullptr, 0.42, 58000, 142000, 38},
    {"com.apple.dt.Xcode", "Xcode", "/Applications/Xcode.app", 0.18, 28000, 96000, 22},
    {"com.thebrowser.Browser", "Arc", nullptr, 0.11, 16400, 48000, 14},
    {"com.apple.Safari", "Safari", "/Applications/Safari.app", 0.07, 10800, 31000, 9},
    {"com.tinyspeck.slackmacgap", "Slack", nullptr, 0.06, 9400, 22000, 8},
    {"com.raycast.macos", "Raycast", nullptr, 0.05, 7200, 19000, 6},
    {"com.figma.Desktop", "Figma", nullptr, 0.04, 6400, 17000, 5},
    {"com.spotify.client", "Spotify", nullptr, 0.03, 4800, 11000, 3},
    {"us.zoom.xos", "Zoom", nullptr, 0.02, 3200, 9000, 3},
    {"com.apple.mail", "Mail", "/Applications/Mail.app", 0.02, 2400, 5400, 2},
}};

namespace {

constexpr int kSampleSpacingSeconds = 300;

int trunc(double x)
{
    return int(x);
}

int sampleCountFor(int hours)
{
    // 24 hours give 24 * 3600 / 300 = 288 samples. Multiplying as double keeps a large hour count
    // from overflowing int.
    return hours <= 0 ? 0 : trunc(double(hours) * 3600 / kSampleSpacingSeconds);
}

QDateTime sampleTime(const QDateTime& now, int n, int k)
{
    return now.addSecs(-std::int64_t(kSampleSpacingSeconds) * (n - k));
}

struct LevelPoint {
    double level;
    bool charging;
};

// The daily curve by fraction of the local day: 45 at midnight, 100 at 07:12, 60 at 13:12, 92 at 15:50:24, 42 by
// midnight; charging on the two rises.
LevelPoint baseLevel(double f)
{
    // Neighbouring branches meet at their borders (100 at 0.3, 60 at 0.55, 92 at 0.66), so
    // changing one formula means changing the next. At f = 0.15 the level is 45 + 55 * 0.5 = 72.5,
    // with charging set.
    if (f < 0.3) return {45 + 55 * f / 0.3, 0.04 < f && f < 0.26};
    if (f < 0.55) return {100 - 160 * (f - 0.3), false};
    if (f < 0.66) return {60 + 32 * (f - 0.55) / 0.11, true};
    return {92 - 50 * (f - 0.66) / 0.34, false};
}

} // namespace

double windowScale(EnergyTimeWindow window)
{
    switch (window.value()) {
    case EnergyTimeWindow::last24h:
        return 1.0;
    case EnergyTimeWindow::last7d:
        return 6.5;
    case EnergyTimeWindow::last30d:
        return 28.0;
    }
    return 1.0;
}

std::vector<EnergyStore::DailyBatterySnapshot>
dailyBatteryRollups(int days, const QDateTime& now, const QTimeZone& zone, const DayKeyFormatter& dayKeys)
{
    std::vector<EnergyStore::DailyBatterySnapshot> rows;
    const QDate today = now.toTimeZone(zone).date();
    const QDate start = today.addDays(-(std::int64_t(days) - 1));
    // Must come before reserve: a negative count cast to size_t would ask for an enormous block.
    if (days <= 0 || !start.isValid()) return rows;
    rows.reserve(std::size_t(days));
    for (int i = 0; i < days; ++i) {
        const QDate day = start.addDays(i);
        const QDateTime dayStart = day.startOfDay(zone);
        if (!day.isValid() || !dayStart.isValid()) continue;
        const bool weekend = day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday;
        const int baseScreen = weekend ? 280 : 540;
        const int baseConsumption = weekend ? 80 : 140;
        const double baseTemp = weekend ? 30 : 33;
        // Runs from -25 to 24 and repeats every 50 rows: i = 0 gives 17 - 25 = -8, i = 1 gives 48
        // - 25 = 23. Since i counts from the oldest row, the same date can get other figures when
        // days changes.
        const int j = ((31 * i + 17) % 50) - 25;
        const double consumed = std::max(0, baseConsumption + j);

        EnergyStore::DailyBatterySnapshot row;
        row.date = dayKeys.key(dayStart);
        row.startPct = 88;
        // A weekday with j = -8 has consumed = 132, so endPct is 88 - 66 = 22 and minPct is 88 -
        // 73 = 15. Dividing by 1.8 takes off more than halving, which keeps minPct at or below
        // endPct.
        row.endPct = std::max(15, 88 - trunc(consumed * 0.5));
        row.minPct = std::max(8, 88 - trunc(consumed / 1.8));
        row.maxPct = 100;
        row.onBatteryMinutes = trunc(consumed * 3);
        row.onACMinutes = 480 - trunc(consumed * 3 * 0.5);
        row.screenOnMinutes = std::max(0, baseScreen + 2 * j);
        row.cycleCountEnd = 1239 - (days - 1 - i);
        row.batteryConsumedPct = consumed;
        const double avgTemp = baseTemp + j / 25.0;
        row.avgTempC = avgTemp;
        row.minTempC = avgTemp - 4;
        row.maxTempC = avgTemp + 6;
        row.tempSampleCount = 200;
        // Loses a point about every six rows: 75 for i = 0, 74 for i = 1 to 6, 73 for i = 7 to 12.
        const int health = trunc(75 - double(i) / 6);
        row.healthPct = health;
        row.maxCapacityMah = trunc(health * 8694.0 / 100);
        row.designCapacityMah = 8694;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<EnergyStore::TempSample> tempSamples(int hours, const QDateTime& now)
{
    const int n = sampleCountFor(hours);
    std::vector<EnergyStore::TempSample> samples;
    samples.reserve(std::size_t(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        // Stays between 26.5 and 35.4; k = 0 gives 31 + 0 + 1.1 - 1 = 31.1.
        const double tempC = 31 + 3.5 * std::sin(k / 12.0) + ((11 + 37 * k) % 20) / 10.0 - 1;
        samples.push_back({sampleTime(now, n, k), tempC});
    }
    return samples;
}

std::vector<EnergyStore::LevelSample> levelSamples(int hours, const QDateTime& now, const QTimeZone& zone)
{
    const int n = sampleCountFor(hours);
    std::vector<EnergyStore::LevelSample> samples;
    samples.reserve(std::size_t(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        const QDateTime ts = sampleTime(now, n, k);
        const QDateTime dayStart = ts.toTimeZone(zone).date().startOfDay(zone);
        // Real time since the local day began over a fixed 24 hours, so f passes 1 late on a
        // 25-hour day; the last branch of baseLevel covers that.
        const double f = double(dayStart.msecsTo(ts)) / 1000.0 / 86400;
        LevelPoint point = baseLevel(f);
        // Shifts the level by at most 1.5 either way; without the clamp, values near the peak
        // would exceed 100.
        point.level += 0.5 * (((5 + 17 * k) % 7) - 3);
        point.level = std::clamp(point.level, 5.0, 100.0);
        samples.push_back({ts, int(std::lround(point.level)), point.charging, std::nullopt});
    }
    return samples;
}

std::vector<EnergyAppAggregate> topApps(EnergyTimeWindow window, int limit, const QDateTime& now,
                                        const ApplicationPathResolver& applicationPath)
{
    const double scale = windowScale(window);
    const int buckets = window.seriesBuckets();
    const double span = double(window.spanSeconds());

    // Every seed is resolved before the limit applies, as the workspace would be asked for each.
    std::vector<std::optional<QString>> paths;
    paths.reserve(seeds.size());
    for (const Seed& seed : seeds) {
        if (seed.appPath)
            paths.emplace_back(QString::fromUtf8(seed.appPath));
        else
            paths.push_back(applicationPath ? applicationPath(QString::fromUtf8(seed.bundleId)) : std::nullopt);
    }

    // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge count.
    const std::size_t kept = std::min<std::size_t>(seeds.size(), std::size_t(std::max(limit, 0)));
    std::vector<EnergyAppAggregate> apps;
    apps.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const Seed& seed = seeds[i];
        EnergyAppAggregate app;
        app.bundleId = QString::fromUtf8(seed.bundleId);
        app.displayName = QString::fromUtf8(seed.name);
        app.appPath = paths[i];
        app.averageImpact = seed.avgImpact;
        app.peakImpact = seed.peakImpact;
        app.sampleCount = trunc(60 * scale);
        app.share = seed.share;
        app.batteryMinutesCost = seed.baseBatteryMin * scale;
        app.series.reserve(std::size_t(buckets));
        for (int b = 0; b < buckets; ++b) {
            // Dividing by buckets - 1 puts the first point a full span before now and the last
            // exactly on now.
            const double t = double(b) / (buckets - 1);
            const double offset = t * span - span;
            // The factor swings between 0.1 and 1.3, and the row index shifts the phase so that
            // the apps do not peak together.
            const double value = std::max(0.0, seed.avgImpact * (0.7 + 0.6 * std::sin(6.28 * t + double(i))));
            app.series.push_back({now.addMSecs(std::llround(offset * 1000)), value});
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

} // namespace EnergyMockData

} // namespace energy
