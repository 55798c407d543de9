// libFuzzer target for the Battery page's level history over a damaged database: the bytes become a window, a
// present and a list of level samples whose times step forwards, backwards, repeat or leap (records of 7 bytes: a
// signed 32-bit step in seconds, a signed level byte that may lie outside 0–100, and a flag byte: charging,
// plugged present, plugged). Every derivation the level card and chart run must return without a crash, the bars
// stay at most 111, the bar width within its clamp, the nearest bar inside the list and every interval's edges
// valid dates. Built and run by scripts/fuzz through tests/fuzz/CMakeLists.txt, not by CTest.

#include "ui/insights/model/ChargeIntervals.h"
#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightsHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace energy;

namespace {

template <typename T> T take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    if (size < sizeof value) return value;
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr double windows[] = {6, 12, 24, 168, 336, 0, -5, 1e12};
    const double windowHours = windows[take<std::uint8_t>(data, size) % 8];
    // Times near the present of a real Mac, in seconds; the steps may carry them decades either way.
    double seconds = 1'800'000'000.0;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000LL + take<std::int32_t>(data, size), Qt::UTC);

    std::vector<EnergyStore::LevelSample> samples;
    while (size >= 6) {
        seconds += take<std::int32_t>(data, size);
        EnergyStore::LevelSample sample;
        sample.ts = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
        sample.pct = take<std::int8_t>(data, size);
        const auto flags = take<std::uint8_t>(data, size);
        sample.charging = (flags & 1) != 0;
        if (flags & 2) sample.plugged = (flags & 4) != 0;
        samples.push_back(sample);
    }

    for (const ChargeInterval& interval : insights::chargeIntervals(samples, windowHours))
        if (!interval.start.isValid() || !interval.end.isValid() || interval.id().isEmpty()) std::abort();
    const auto states = insights::sampleStates(samples);
    if (states.size() != samples.size()) std::abort();
    for (const Run& run : insights::stateRuns(static_cast<int>(samples.size()), states, samples, 900))
        if (run.lo < 0 || run.hi < run.lo || run.hi >= static_cast<int>(samples.size())) std::abort();

    const auto bars = insights::levelBars(samples, windowHours, now);
    if (samples.size() >= 2 && bars.size() > static_cast<std::size_t>(insights::kMaxLevelBars)) std::abort();
    const insights::LevelDomain domain = insights::levelChartDomain(samples, windowHours, now);
    for (double width : {-1.0, 0.0, 320.0, 1e9}) {
        const double bar = insights::barWidthPoints(width, bars, domain.spanSeconds());
        if (!(bar >= 1.5 && bar <= 16)) std::abort();
    }
    if (const auto nearest = insights::nearestBar(bars, now); nearest && *nearest >= bars.size()) std::abort();
    insights::sampleGaps(samples);

    for (BatteryLevelRange range : insights::kLevelRanges) {
        const auto cut = insights::levelSamplesForRange(range, samples, samples);
        if (cut.size() > samples.size()) std::abort();
        insights::showsLevelChart(range, cut);
        insights::historyExplanation(range, cut);
    }
    if (const auto last = insights::lastCharge(samples); last && !last->at.isValid()) std::abort();
    return 0;
}
