#include "energy/EnergyReads.h"

EnergyReads::EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, std::function<QDateTime()> clock,
                         MockInputs mock)
    : store_(store), defaults_(defaults), clock_(std::move(clock)), mock_(std::move(mock))
{
}

bool EnergyReads::forcedEmpty() const
{
    return defaults_.boolForKey(QString::fromLatin1(EnergySamplerService::kForceEmptyEnergyDataKey));
}

const DayKeyFormatter& EnergyReads::dayKeys() const
{
    return mock_.dayKeys != nullptr ? *mock_.dayKeys : store_.dayKeys();
}

std::vector<EnergyStore::DailyBatterySnapshot> EnergyReads::fetchDailyBatteryRollups(int days)
{
    return fetchWithDebugOverrides(
        [&] { return EnergyMockData::dailyBatteryRollups(days, clock_(), mock_.zone, dayKeys()); },
        [&](EnergyStore& store) { return store.dailyBatteryRollups(days); });
}

std::vector<EnergyStore::TempSample> EnergyReads::fetchTempSamples(int hours)
{
    return fetchWithDebugOverrides([&] { return EnergyMockData::tempSamples(hours, clock_()); },
                                   [&](EnergyStore& store) { return store.tempSamples(hours); });
}

std::vector<EnergyStore::LevelSample> EnergyReads::fetchLevelSamples(int hours)
{
    return fetchWithDebugOverrides([&] { return EnergyMockData::levelSamples(hours, clock_(), mock_.zone); },
                                   [&](EnergyStore& store) { return store.levelSamples(hours); });
}

std::vector<EnergyAppAggregate> EnergyReads::fetchTopApps(EnergyTimeWindow window, int limit)
{
    return fetchWithDebugOverrides(
        [&] { return EnergyMockData::topApps(window, limit, clock_(), mock_.applicationPath); },
        [&](EnergyStore& store) { return store.topApps(window, limit); });
}

int EnergyReads::fetchSampleCount()
{
    Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
    if (forcedEmpty()) return 0;
    return store_.queue().syncResult([&] { return store_.sampleCount(); });
}
