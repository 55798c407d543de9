// The energy store's reads and one tick's write, on a database at the real density: a tick every 60 s for 8 hours a
// day on battery and every 300 s for the rest on AC, 10 to 15 apps a tick, a year of daily app and battery rollups,
// and the temperature and level samples the aggregator keeps (7 and 14 days). Two histories:
//   year:  a year of raw samples, the worst a file could hold if retention never ran;
//   month: 30 days of samples (what retention leaves) with the same year of rollups.
// Every read runs on the store's queue, as the views' fetches do, so the times are wall-clock times of the caller.
// Goals: each view query within 10 ms on the month history, the peak on-battery hour too; the month's file
// within 24 MB (printed at the start).
//
// The histories are those of EnergyBenchHistory.h, kept in the temporary folder between runs.

#include "bench/energy/EnergyBenchHistory.h"
#include "energy/DayKeyFormatter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace energy;

namespace {

using namespace energybench;

// Seconds the stores' clock runs past kNow: 0 but in the benchmark that moves it.
std::int64_t gClockOffset = 0;

History& history(std::int64_t which)
{
    static History year("year", 365, [] { return kNow.addSecs(gClockOffset); });
    static History month("month", 30, [] { return kNow.addSecs(gClockOffset); });
    return which == 0 ? year : month;
}

const char* historyName(std::int64_t which)
{
    return which == 0 ? "year" : "month";
}

template <typename Read> void onQueue(benchmark::State& state, Read read)
{
    EnergyStore& store = history(state.range(0)).store();
    state.SetLabel(historyName(state.range(0)));
    for (auto _ : state)
        store.queue().sync([&] { benchmark::DoNotOptimize(read(store)); });
}

void BM_TopApps(benchmark::State& state)
{
    const EnergyTimeWindow window = EnergyTimeWindow::all()[std::size_t(state.range(1))];
    onQueue(state, [&](EnergyStore& store) { return store.topApps(window, 50); });
}

// Later by 8.5 hours and a few seconds, so every bucket edge cuts an hour on battery (a tick a minute) in half: the
// worst case for a read that takes whole hours from a summary and the cut ones from the samples.
void BM_TopAppsMidHour(benchmark::State& state)
{
    const EnergyTimeWindow window = EnergyTimeWindow::all()[std::size_t(state.range(1))];
    gClockOffset = 8 * 3600 + 1817;
    onQueue(state, [&](EnergyStore& store) { return store.topApps(window, 50); });
    gClockOffset = 0;
}

void BM_DailyBatteryRollupsOfAYear(benchmark::State& state)
{
    onQueue(state, [](EnergyStore& store) { return store.dailyBatteryRollups(365); });
}

void BM_WrappedAppAggregatesOfAYear(benchmark::State& state)
{
    const DayKeyFormatter keys; // the system zone, as the store's own
    const QString first = keys.key(kNow.addDays(-364));
    const QString last = keys.key(kNow);
    onQueue(state, [&](EnergyStore& store) { return store.wrappedAppAggregates(first, last, 50); });
}

void BM_OneAppsWeekSeries(benchmark::State& state)
{
    const std::int64_t now = kNow.toSecsSinceEpoch();
    onQueue(state, [&](EnergyStore& store) {
        return store.energySeries(QStringLiteral("com.apple.Safari"), now - 7 * kDay, now, 14400, 42);
    });
}

void BM_PeakOnBatteryHour(benchmark::State& state)
{
    onQueue(state, [](EnergyStore& store) { return store.peakOnBatteryHour(); });
}

void BM_DataSummary(benchmark::State& state)
{
    onQueue(state, [](EnergyStore& store) { return store.dataSummary(); });
}

// One tick of 15 apps, each after "now" so the reads above never see them; they are deleted afterwards so the kept
// history stays as it was built.
void BM_InsertOneTick(benchmark::State& state)
{
    History& h = history(state.range(0));
    state.SetLabel(historyName(state.range(0)));
    std::vector<SystemStatsBridge::RawEntry> entries;
    for (std::size_t i = 0; i < 15; ++i)
        entries.push_back({QString::fromLatin1(kApps[i].bundleId), QString::fromLatin1(kApps[i].name),
                           kApps[i].baseImpact, std::nullopt});
    std::int64_t tick = kNow.toSecsSinceEpoch();
    for (auto _ : state) {
        tick += 60;
        h.store().queue().sync(
            [&] { h.store().insertSamples(QDateTime::fromSecsSinceEpoch(tick, Qt::UTC), 60, true, entries); });
    }
    h.store().queue().sync([&] {
        const QByteArray now = QByteArray::number(kNow.toSecsSinceEpoch());
        const QByteArray sql = "DELETE FROM samples WHERE ts > " + now +
                               "; DELETE FROM hourly_app_energy WHERE hour >= " + now +
                               "; DELETE FROM hourly_battery_ticks WHERE hour >= " + now + ";";
        h.store().exec(sql.constData());
    });
}

void histories(benchmark::internal::Benchmark* b)
{
    b->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_TopApps)
    ->ArgNames({"history", "window"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TopAppsMidHour)
    ->ArgNames({"history", "window"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DailyBatteryRollupsOfAYear)->Apply(histories);
BENCHMARK(BM_WrappedAppAggregatesOfAYear)->Apply(histories);
BENCHMARK(BM_OneAppsWeekSeries)->Apply(histories);
BENCHMARK(BM_PeakOnBatteryHour)->Apply(histories);
BENCHMARK(BM_DataSummary)->Apply(histories);
BENCHMARK(BM_InsertOneTick)->Apply(histories)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
