// The Battery page's level-history derivations over 14 days of minute samples (20,161, the most the level samples'
// retention keeps): the charge intervals, the level chart's bars, its recording gaps and the card's texts, as the
// card computes them once per change of its samples or range. The history cycles through the day as a laptop does:
// hours on battery losing 1 % every 6 minutes, charging on the adapter with the odd dip, and a stretch held at 100 %
// plugged in but not charging, with a night's gap in the recording every day.
// Goal: each range's whole set of derivations within 5 ms.

#include "ui/insights/model/ChargeIntervals.h"
#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightsHeader.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using insights::LevelSample;

const QDateTime kNow(QDate(2026, 3, 19), QTime(12, 0), Qt::UTC);

std::vector<LevelSample> fortnightOfMinutes()
{
    std::vector<LevelSample> samples;
    const QDateTime start = kNow.addSecs(-336 * 3600);
    int pct = 80;
    for (int minute = 0; minute <= 336 * 60; ++minute) {
        const int ofDay = minute % 1440;
        if (ofDay >= 120 && ofDay < 300) continue; // asleep: nothing recorded
        LevelSample sample;
        sample.ts = start.addSecs(minute * 60LL);
        if (ofDay < 600) { // on battery
            if (minute % 6 == 0) pct = std::max(5, pct - 1);
            sample.plugged = false;
        } else if (ofDay < 1000) { // charging, with a reading now and then a point lower
            if (minute % 2 == 0) pct = std::min(100, pct + 1);
            if (minute % 97 == 0) pct = std::max(0, pct - 1);
            sample.charging = pct < 100;
            sample.plugged = true;
        } else { // held on the adapter
            sample.plugged = true;
        }
        sample.pct = pct;
        samples.push_back(sample);
    }
    return samples;
}

void BM_LevelHistoryDerivations(benchmark::State& state)
{
    const std::vector<LevelSample> fortnight = fortnightOfMinutes();
    const std::vector<LevelSample> day = insights::recentSamples(fortnight, 24);
    const auto range = insights::kLevelRanges[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        const std::vector<LevelSample> samples = insights::levelSamplesForRange(range, day, fortnight);
        const double hours = insights::hours(range);
        const std::vector<ChargeInterval> intervals = insights::chargeIntervals(samples, hours);
        benchmark::DoNotOptimize(insights::anyDraining(intervals));
        const std::vector<LevelSample> bars = insights::levelBars(samples, hours, kNow);
        const insights::LevelDomain domain = insights::levelChartDomain(samples, hours, kNow);
        benchmark::DoNotOptimize(insights::barWidthPoints(600, bars, domain.spanSeconds()));
        benchmark::DoNotOptimize(insights::sampleGaps(samples).size());
        benchmark::DoNotOptimize(insights::showsLevelChart(range, samples));
        benchmark::DoNotOptimize(insights::historyExplanation(range, samples).size());
        benchmark::DoNotOptimize(insights::lastCharge(day));
    }
    state.SetLabel(insights::rawValue(range).toStdString());
}
BENCHMARK(BM_LevelHistoryDerivations)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The interval derivation alone on the fortnight, its costliest input.
void BM_ChargeIntervalsFortnight(benchmark::State& state)
{
    const std::vector<LevelSample> fortnight = fortnightOfMinutes();
    for (auto _ : state)
        benchmark::DoNotOptimize(insights::chargeIntervals(fortnight, 336).size());
    state.counters["intervals"] = static_cast<double>(insights::chargeIntervals(fortnight, 336).size());
}
BENCHMARK(BM_ChargeIntervalsFortnight)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
