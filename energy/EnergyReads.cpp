/*
 * Answers each request for energy history from an empty result, synthetic data or a query on the
 * store. The switches are read while the call runs, so the source is settled before anything is
 * queued and a later change leaves a pending answer alone. The list reads hand two callables to a
 * shared template, one making synthetic rows and one querying the store, and at most one of them
 * runs. The sample count and the earliest date have no synthetic step and go straight from the
 * empty check to the store.
 */
#include "energy/EnergyReads.h"

namespace energy {

EnergyReads::EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                         std::function<QDateTime()> clock, MockInputs mock)
    : store_(store), defaults_(defaults), scheduler_(scheduler), clock_(std::move(clock)), mock_(std::move(mock))
{
}

bool EnergyReads::forcedEmpty() const
{
    return EnergySamplerService::kForceEmptyEnergyData.readFrom(defaults_);
}

const DayKeyFormatter& EnergyReads::dayKeys() const
{
    // Queued generators keep using this reference after the fetch has returned, so the formatter
    // must live until that work has run, not merely until the call ends.
    return mock_.dayKeys != nullptr ? *mock_.dayKeys : store_.dayKeys();
}

void EnergyReads::fetchDailyBatteryRollups(int days, platform::WorkOwner owner,
                                           Done<std::vector<EnergyStore::DailyBatterySnapshot>> done)
{
    // The generator runs later on the store's queue, so it carries its own copies of the day count
    // and the zone and does not capture this object; only the formatter is held by reference.
    fetchGeneratedOffMain(
        std::move(owner), std::move(done),
        [days, zone = mock_.zone, &keys = dayKeys()](const QDateTime& now) {
            return EnergyMockData::dailyBatteryRollups(days, now, zone, keys);
        },
        [days](EnergyStore& store) { return store.dailyBatteryRollups(days); });
}

void EnergyReads::fetchStoredDailyBatteryRollups(int days, platform::WorkOwner owner,
                                                 Done<std::vector<EnergyStore::DailyBatterySnapshot>> done)
{
    fetchGeneratedOffMain(
        std::move(owner), std::move(done),
        [days, zone = mock_.zone, &keys = dayKeys()](const QDateTime& now) {
            return EnergyMockData::dailyBatteryRollups(days, now, zone, keys);
        },
        [days](EnergyStore& store) { return store.storedDailyBatteryRollups(days); });
}

void EnergyReads::fetchTempSamples(int hours, platform::WorkOwner owner,
                                   Done<std::vector<EnergyStore::TempSample>> done)
{
    fetchGeneratedOffMain(
        std::move(owner), std::move(done),
        [hours](const QDateTime& now) { return EnergyMockData::tempSamples(hours, now); },
        [hours](EnergyStore& store) { return store.tempSamples(hours); });
}

void EnergyReads::fetchLevelSamples(int hours, platform::WorkOwner owner,
                                    Done<std::vector<EnergyStore::LevelSample>> done)
{
    fetchGeneratedOffMain(
        std::move(owner), std::move(done),
        [hours, zone = mock_.zone](const QDateTime& now) { return EnergyMockData::levelSamples(hours, now, zone); },
        [hours](EnergyStore& store) { return store.levelSamples(hours); });
}

void EnergyReads::fetchTopApps(EnergyTimeWindow window, int limit, platform::WorkOwner owner,
                               Done<std::vector<EnergyAppAggregate>> done)
{
    // The synthetic lambda can capture by reference because the shared body calls it before
    // returning. The query runs after this call has ended and therefore copies its arguments.
    fetchWithDebugOverrides(
        std::move(owner), std::move(done),
        [&] { return EnergyMockData::topApps(window, limit, clock_(), mock_.applicationPath); },
        [window, limit](EnergyStore& store) { return store.topApps(window, limit); });
}

void EnergyReads::fetchEnergySeries(const QString& bundleId, EnergyTimeWindow window, platform::WorkOwner owner,
                                    Done<std::vector<EnergyBucket>> done)
{
    fetchWithDebugOverrides(
        std::move(owner), std::move(done),
        [&]() -> std::vector<EnergyBucket> {
            // The limit is the number of seeds, so the cap does not cut off an app that ranks low.
            // The loop keeps the temporary list alive, which lets the matching series be moved out
            // instead of copied.
            for (EnergyAppAggregate& app :
                 EnergyMockData::topApps(window, int(EnergyMockData::seeds.size()), clock_(), mock_.applicationPath))
                if (app.bundleId == bundleId) return std::move(app.series);
            return {};
        },
        [bundleId, window](EnergyStore& store) { return store.energySeries(bundleId, window); });
}

void EnergyReads::fetchSampleCount(platform::WorkOwner owner, Done<int> done)
{
    Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
    if (forcedEmpty()) return deliver(std::move(owner), std::move(done), 0);
    platform::runThenDeliver(
        store_.queue(), scheduler_, std::move(owner), [&store = store_] { return store.sampleCount(); },
        std::move(done));
}

void EnergyReads::fetchEarliestSampleDate(platform::WorkOwner owner, Done<std::optional<QDateTime>> done)
{
    Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
    // The empty optional is spelled out because deliver deduces one type from both the callback
    // and the answer; a bare std::nullopt would not match.
    if (forcedEmpty()) return deliver(std::move(owner), std::move(done), std::optional<QDateTime>());
    platform::runThenDeliver(
        store_.queue(), scheduler_, std::move(owner), [&store = store_] { return store.earliestSampleDate(); },
        std::move(done));
}

} // namespace energy
