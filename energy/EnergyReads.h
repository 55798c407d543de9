#pragma once

#include "energy/DayKeyFormatter.h"
#include "energy/EnergyMockData.h"
#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "energy/EnergyStore.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace energy {

// The energy history as the views read it, behind the two developer switches of the standard user defaults:
// "ambrel_forceEmptyEnergyData" makes every answer empty (0 for the sample count) and wins over
// "ambrel_useFakeEnergyData", which answers the list reads with EnergyMockData instead of the database. Both are read
// anew on every call, so a change shows on the next fetch; an absent key reads false.
//
// This sits beside the store rather than in it so the store, which runs on its own queue and is shared with the
// sampler and the aggregator, never reaches into user defaults (main-thread only).
//
// Threads: call on the main thread (which owns the user defaults). Every fetch is asynchronous: its answer goes to
// done on the main thread through the scheduler, never before the call has returned, and is dropped when owner has
// gone by then. The database branch queues the query on the store's queue and never waits for it; the synthetic
// branch never touches the store: the battery lists (rollups, temperatures, levels) are generated on the store's
// queue from the "now" read at the call, since a fortnight of them costs the main thread tens of milliseconds; the
// top apps are made on the calling thread, whose resolver asks the workspace. Answers of one reads object come in
// the order they were asked for. Never call a fetch from the store's queue (asserted).
class EnergyReads {
public:
    // What the synthetic data needs besides "now".
    struct MockInputs {
        QTimeZone zone = QTimeZone::systemTimeZone();            // the calendar of the synthetic days and charge curve
        const DayKeyFormatter* dayKeys = nullptr;                // the store's dayKeys() when null; must outlive this
        EnergyMockData::ApplicationPathResolver applicationPath; // may be empty: seeds without a path keep none
    };
    template <typename T> using Done = std::function<void(T)>;

    // store, defaults and scheduler must outlive this. clock gives "now" for the synthetic data (the store has its
    // own); scheduler delivers the answers.
    EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                std::function<QDateTime()> clock, MockInputs mock);
    EnergyReads(EnergyStore& store, const platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                std::function<QDateTime()> clock)
        : EnergyReads(store, defaults, scheduler, std::move(clock), MockInputs())
    {
    }

    void fetchDailyBatteryRollups(int days, platform::WorkOwner owner,
                                  Done<std::vector<EnergyStore::DailyBatterySnapshot>> done);
    // The stored rows alone: a day without a row is absent rather than an empty snapshot. The synthetic data has
    // every day.
    void fetchStoredDailyBatteryRollups(int days, platform::WorkOwner owner,
                                        Done<std::vector<EnergyStore::DailyBatterySnapshot>> done);
    void fetchTempSamples(int hours, platform::WorkOwner owner, Done<std::vector<EnergyStore::TempSample>> done);
    void fetchLevelSamples(int hours, platform::WorkOwner owner, Done<std::vector<EnergyStore::LevelSample>> done);
    void fetchTopApps(EnergyTimeWindow window, int limit, platform::WorkOwner owner,
                      Done<std::vector<EnergyAppAggregate>> done);
    // One app's series over the window, in the window's buckets ending now; the synthetic switch answers the
    // synthetic app's series (none for an app it does not make up).
    void fetchEnergySeries(const QString& bundleId, EnergyTimeWindow window, platform::WorkOwner owner,
                           Done<std::vector<EnergyBucket>> done);
    // The real number of sample rows; only the forced-empty switch changes it (to 0).
    void fetchSampleCount(platform::WorkOwner owner, Done<int> done);
    // The time of the oldest sample row; none when there is none and when the forced-empty switch is on. The
    // synthetic switch does not change it, as it does not change the count.
    void fetchEarliestSampleDate(platform::WorkOwner owner, Done<std::optional<QDateTime>> done);

private:
    // The shared body: empty when forced, else the synthetic rows, else the query on the store's queue.
    template <typename T, typename Synthetic, typename Query>
    void fetchWithDebugOverrides(platform::WorkOwner owner, Done<T> done, Synthetic&& synthetic, Query query)
    {
        Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
        if (forcedEmpty()) return deliver(std::move(owner), std::move(done), T{});
        if (EnergySamplerService::kUseFakeEnergyData.readFrom(defaults_))
            return deliver(std::move(owner), std::move(done), T(synthetic()));
        platform::runThenDeliver(
            store_.queue(), scheduler_, std::move(owner),
            [&store = store_, query = std::move(query)]() -> T { return query(store); }, std::move(done));
    }
    // The same for a synthetic list that reads no state: made by generate(now) on the store's queue, `now` read here.
    template <typename T, typename Generate, typename Query>
    void fetchGeneratedOffMain(platform::WorkOwner owner, Done<T> done, Generate generate, Query query)
    {
        Q_ASSERT_X(!store_.queue().isCurrent(), "EnergyReads", "a fetch must not run on the store's queue");
        if (forcedEmpty()) return deliver(std::move(owner), std::move(done), T{});
        if (EnergySamplerService::kUseFakeEnergyData.readFrom(defaults_)) {
            return platform::runThenDeliver(
                store_.queue(), scheduler_, std::move(owner),
                [generate = std::move(generate), now = clock_()]() -> T { return T(generate(now)); }, std::move(done));
        }
        platform::runThenDeliver(
            store_.queue(), scheduler_, std::move(owner),
            [&store = store_, query = std::move(query)]() -> T { return query(store); }, std::move(done));
    }
    // An answer known at once, handed over as the store's would be: on a later turn of the main loop, and only to
    // an owner still there. Through the store's queue, so it never overtakes an earlier database answer.
    template <typename T> void deliver(platform::WorkOwner owner, Done<T> done, T answer)
    {
        platform::runThenDeliver(
            store_.queue(), scheduler_, std::move(owner),
            [answer = std::move(answer)]() mutable { return std::move(answer); }, std::move(done));
    }
    bool forcedEmpty() const;
    const DayKeyFormatter& dayKeys() const;

    EnergyStore& store_;
    const platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    std::function<QDateTime()> clock_;
    MockInputs mock_;
};

} // namespace energy
