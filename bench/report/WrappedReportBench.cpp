// The yearly report's build on the energy histories of the store's benchmarks (EnergyBenchHistory.h), at the real
// density: a year of daily battery and app rollups with 30 days of raw samples ("month", what retention leaves) or a
// whole year of them ("year", the worst a file could hold). The build runs as the report window asks for it: its
// three reads and the composition in one block on the store's queue, off the calling thread.
//   past year:    2025, the rollups' whole year; no peak-hour query (another year takes the fallback hour);
//   current year: 2026 up to the histories' "now", with the peak-hour query over every stored sample.
// Goal: each build within 100 ms.

#include "bench/energy/EnergyBenchHistory.h"
#include "ui/report/WrappedReportBuilder.h"

#include <benchmark/benchmark.h>

using namespace energy;

namespace {

using namespace energybench;

History& history(std::int64_t which)
{
    static History year("year", 365);
    static History month("month", 30);
    return which == 0 ? year : month;
}

void BM_WrappedBuild(benchmark::State& state)
{
    EnergyStore& store = history(state.range(0)).store();
    const int year = static_cast<int>(state.range(1));
    state.SetLabel(std::string(state.range(0) == 0 ? "year" : "month") + (year == 2026 ? ", current" : ", past"));
    const report::WrappedReport::BatteryReadings readings{87, 312, 6068, 5279, 11.4};
    for (auto _ : state) {
        report::WrappedReport report;
        store.queue().sync([&] { report = report::buildWrappedReportOnQueue(store, year, readings, kNow); });
        benchmark::DoNotOptimize(report);
    }
}

} // namespace

BENCHMARK(BM_WrappedBuild)->ArgsProduct({{1, 0}, {2025, 2026}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
