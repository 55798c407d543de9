#pragma once

#include "energy/DayKeyFormatter.h"
#include "energy/EnergyMockData.h"
#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "energy/EnergyStore.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <functional>
#include <utility>
#include <vector>

// The energy history as the views read it, behind the two developer switches of the standard user defaults:
// "ambrel_forceEmptyEnergyData" makes every answer empty (0 for the sample count) and wins over
// "ambrel_useFakeEnergyData", which answers the list reads with EnergyMockData instead of the database. Both are read
// anew on every call, so a change shows on the next fetch; an absent key reads false.
//
// This sits beside the store rather than in it so the store, which runs on its own queue and is shared with the
// sampler and the aggregator, never reaches into user defaults (main-thread only).
//
// Threads: call on the thread that owns the user defaults (the main thread). The database branch enters the store's
// queue synchronously and waits for the query; the synthetic branch runs on the calling thread and never touches the
// store. Never call a fetch from the store's queue (asserted): a serial queue that waits on itself deadlocks on the
// Mac, and here it would run the query in the middle of the queue's current task.
class EnergyReads {
public:
    // What the synthetic data needs besides "now".
    struct MockInputs {
        QTimeZone zone = QTimeZone::systemTimeZone();            // the calendar of the synthetic days and charge curve
        const DayKeyFormatter* dayKeys = nullptr;                // the store's dayKeys() when null; must outlive this
        EnergyMockData::ApplicationPathResolver applicationPath; // may be empty: seeds without a path keep none
    };

    // store and defaults must outlive this. clock gives "now" for the synthetic data (the store has its own).
    EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, std::function<QDateTime()> clock,
                MockInputs mock);
    EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, std::function<QDateTime()> clock)
        : EnergyReads(store, defaults, std::move(clock), MockInputs())
    {
    }

    std::vector<EnergyStore::DailyBatterySnapshot> fetchDailyBatteryRollups(int days);
    std::vector<EnergyStore::TempSample> fetchTempSamples(int hours);
    std::vector<EnergyStore::LevelSample> fetchLevelSamples(int hours);
    std::vector<EnergyAppAggregate> fetchTopApps(EnergyTimeWindow window, int limit);
    // The real number of sample rows; only the forced-empty switch changes it (to 0).
    int fetchSampleCount();

private:
    // The shared body: empty when forced, else the synthetic rows, else the query on the store's queue.
    template <typename Synthetic, typename Query>
    auto fetchWithDebugOverrides(Synthetic&& synthetic, Query&& query) -> decltype(synthetic())
    {
        Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
        if (forcedEmpty()) return {};
        if (defaults_.boolForKey(QString::fromLatin1(EnergySamplerService::kUseFakeEnergyDataKey))) return synthetic();
        return store_.queue().syncResult([&] { return query(store_); });
    }
    bool forcedEmpty() const;
    const DayKeyFormatter& dayKeys() const;

    EnergyStore& store_;
    const platform::UserDefaults& defaults_;
    std::function<QDateTime()> clock_;
    MockInputs mock_;
};
