#pragma once

#include "energy/DayKeyFormatter.h"
#include "energy/EnergyModels.h"
#include "energy/EnergyStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace energy {

// Plausible energy history without a database, for showing the energy views full of data on any Mac. Every value
// follows from the row's position, the moment "now" and the calendar; there is no random source, so the same inputs
// give the same rows. Nothing here fails, logs or touches the store or its queue; it runs on the caller's thread.
namespace EnergyMockData {

// One synthetic app.
struct Seed {
    const char* bundleId;
    const char* name;
    const char* appPath; // nullptr when the seed has no fixed path
    double share;        // 0...1; the ten add up to 1
    double avgImpact;
    double peakImpact;
    int baseBatteryMin; // battery minutes attributed in the 24-hour window
};

extern const std::array<Seed, 10> seeds;

// The window's multiplier of sample counts and battery minutes: 1.0, 6.5, 28.0.
double windowScale(EnergyTimeWindow window);

// The installed application's bundle path for a bundle identifier, or nothing (the workspace's answer).
using ApplicationPathResolver = std::function<std::optional<QString>(const QString& bundleId)>;

// One snapshot per day from days − 1 days before today to today, oldest first, every optional present. Days are
// calendar days in zone; keys come from dayKeys. A weekend day (Saturday, Sunday) uses lighter bases.
std::vector<EnergyStore::DailyBatterySnapshot>
dailyBatteryRollups(int days, const QDateTime& now, const QTimeZone& zone, const DayKeyFormatter& dayKeys);
// One sample every 300 s over the last `hours`, oldest first; the newest lies 300 s before now. Empty for hours ≤ 0.
std::vector<EnergyStore::TempSample> tempSamples(int hours, const QDateTime& now);
// One sample every 300 s over the last `hours`, following a daily charge curve in zone's local time; `plugged`
// is absent. Empty for hours ≤ 0.
std::vector<EnergyStore::LevelSample> levelSamples(int hours, const QDateTime& now, const QTimeZone& zone);
// The first `limit` seeds (none for limit ≤ 0) as aggregates with one series point per bucket of the window, from
// a span before now up to now. A seed without a fixed path takes the resolver's answer, when there is a resolver.
std::vector<EnergyAppAggregate> topApps(EnergyTimeWindow window, int limit, const QDateTime& now,
                                        const ApplicationPathResolver& applicationPath = {});

} // namespace EnergyMockData

} // namespace energy
