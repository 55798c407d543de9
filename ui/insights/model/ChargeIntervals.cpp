/*
 * Groups battery-level samples into intervals of plugged-in time, each marked as charging or
 * draining, and chooses the samples and wording for a range. Each sample first gets a state,
 * neighbours with equal states form runs, short runs take over the state of a touching run, and
 * the remaining runs become intervals with start and end times. The samples must be ordered oldest
 * first, because steps, gaps and spans are taken between neighbours or between the first and last
 * sample.
 */
#include "ui/insights/model/ChargeIntervals.h"

#include "foundation/Localized.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

using namespace foundation;

// Built from the start and the flag but not the end, so an interval keeps its id while newer
// samples extend it. Whole seconds get ".0": a start of 1000 gives "1000.0-false" when charging.
QString ChargeInterval::id() const
{
    QString seconds = QString::number(insights::toSeconds(start), 'f', QLocale::FloatingPointShortest);
    if (!seconds.contains(u'.')) seconds += QStringLiteral(".0");
    return seconds + (draining ? QStringLiteral("-true") : QStringLiteral("-false"));
}

namespace insights {

namespace {

std::vector<double> secondsOf(const std::vector<LevelSample>& samples)
{
    std::vector<double> seconds;
    seconds.reserve(samples.size());
    for (const LevelSample& sample : samples)
        seconds.push_back(toSeconds(sample.ts));
    return seconds;
}

// Finds the longest stretches of equal, known state in which no step between samples exceeds
// maxGap. Both indices are inclusive, and samples without a state belong to no run: charging,
// charging, none, draining gives the runs 0–1 and 3–3.
std::vector<Run> runsOver(const std::vector<SampleState>& states, const std::vector<double>& t, double maxGap)
{
    std::vector<Run> runs;
    const std::size_t n = std::min(states.size(), t.size());
    std::size_t i = 0;
    while (i < n) {
        if (!states[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < n && states[j + 1] == states[i] && t[j + 1] - t[j] <= maxGap)
            ++j;
        runs.push_back({static_cast<int>(i), static_cast<int>(j), *states[i]});
        i = j + 1;
    }
    return runs;
}

struct Edges {
    double start = 0;
    double end = 0;
};

// Each edge lies halfway to the neighbouring sample when that is close enough, so two touching
// runs meet at the same moment: with samples at 100 s and 160 s, both use 130 s. Beside a longer
// gap, or at either end of the list, a fixed margin is used instead.
Edges edgesOf(const Run& run, const std::vector<double>& t)
{
    const auto lo = static_cast<std::size_t>(run.lo);
    const auto hi = static_cast<std::size_t>(run.hi);
    Edges edges;
    edges.start = lo > 0 && t[lo] - t[lo - 1] <= kRunGapSeconds ? (t[lo - 1] + t[lo]) / 2 : t[lo] - kEdgeMarginSeconds;
    edges.end =
        hi + 1 < t.size() && t[hi + 1] - t[hi] <= kRunGapSeconds ? (t[hi] + t[hi + 1]) / 2 : t[hi] + kEdgeMarginSeconds;
    return edges;
}

// No state means unplugged, true means draining and false means charging. A falling level drains,
// a rising one charges, and an unchanged one keeps the previous state. While plugged in and
// charging, close samples of 50, 49, 49 and 50 give false, true, true, false.
std::vector<SampleState> statesOver(const std::vector<LevelSample>& samples, const std::vector<double>& t)
{
    std::vector<SampleState> states(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const LevelSample& sample = samples[i];
        // Rows recorded before the plugged column are judged by their charging flag alone.
        if (!sample.plugged.value_or(sample.charging)) continue;
        // `states[i - 1]` tests whether a state exists, not whether it is true. After an unplugged
        // sample or a long gap the level step says nothing about this plugged-in stretch, so the
        // flags decide instead.
        if (i > 0 && states[i - 1] && t[i] - t[i - 1] <= kRunGapSeconds) {
            const int step = sample.pct - samples[i - 1].pct;
            states[i] = step < 0 ? true : step > 0 ? false : *states[i - 1];
        } else {
            states[i] = sample.plugged.value_or(false) && !sample.charging;
        }
    }
    return states;
}

} // namespace

std::vector<SampleState> sampleStates(const std::vector<LevelSample>& samples)
{
    return statesOver(samples, secondsOf(samples));
}

std::vector<Run> stateRuns(int count, const std::vector<SampleState>& states, const std::vector<LevelSample>& samples,
                           double maxGapSeconds)
{
    // A negative count becomes zero, and the smallest of the three sizes keeps the copy below
    // within range.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), states.size(), samples.size()});
    std::vector<double> t = secondsOf(samples);
    t.resize(n);
    return runsOver(std::vector<SampleState>(states.begin(), states.begin() + static_cast<std::ptrdiff_t>(n)), t,
                    maxGapSeconds);
}

std::vector<ChargeInterval> chargeIntervals(const std::vector<LevelSample>& samples, double windowHours)
{
    if (samples.empty()) return {};
    const std::vector<double> t = secondsOf(samples);
    std::vector<SampleState> states = statesOver(samples, t);
    // A window that is zero, negative or not finite gives a minimum length of zero, so no run
    // counts as short.
    const double window = std::isfinite(windowHours) && windowHours > 0 ? windowHours : 0.0;
    // The shorter of 8% of the window and 900 s: a 2-hour window gives 576 s, a 24-hour window is
    // held at 900 s.
    const double minimumLength = std::min(window * 3600.0 * 0.08, 900.0);

    // Each pass relabels at most one run, the first short one that touches another, then finds the
    // runs again because the two have merged and the old indices no longer hold. A draining sample
    // with close charging neighbours 60 s to either side spans 60 s, so it turns charging and the
    // next pass sees one run. Short runs left after the last allowed pass stay as they are.
    for (int pass = 0; pass < kMaxRelabellings; ++pass) {
        const std::vector<Run> runs = runsOver(states, t, kRunGapSeconds);
        bool relabelled = false;
        for (std::size_t k = 0; k < runs.size() && !relabelled; ++k) {
            const Run& run = runs[k];
            const Edges edges = edgesOf(run, t);
            if (!(edges.end - edges.start < minimumLength)) continue;
            const auto lo = static_cast<std::size_t>(run.lo);
            const auto hi = static_cast<std::size_t>(run.hi);
            // Touching needs consecutive indices and a short enough gap, since runs can also be
            // split by time alone.
            const bool previousTouches = k > 0 && runs[k - 1].hi + 1 == run.lo &&
                                         t[lo] - t[static_cast<std::size_t>(runs[k - 1].hi)] <= kRunGapSeconds;
            const bool nextTouches =
                k + 1 < runs.size() && runs[k + 1].lo == run.hi + 1 && t[hi + 1] - t[hi] <= kRunGapSeconds;
            // A short run standing alone has no state to take over and is kept.
            if (!previousTouches && !nextTouches) continue;
            // The earlier neighbour wins when both sides touch.
            const bool draining = previousTouches ? runs[k - 1].draining : runs[k + 1].draining;
            std::fill(states.begin() + static_cast<std::ptrdiff_t>(lo),
                      states.begin() + static_cast<std::ptrdiff_t>(hi) + 1, SampleState(draining));
            relabelled = true;
        }
        if (!relabelled) break;
    }

    std::vector<ChargeInterval> intervals;
    for (const Run& run : runsOver(states, t, kRunGapSeconds)) {
        const Edges edges = edgesOf(run, t);
        intervals.push_back({fromSeconds(edges.start), fromSeconds(edges.end), run.draining});
    }
    return intervals;
}

bool anyDraining(const std::vector<ChargeInterval>& intervals)
{
    return std::any_of(intervals.begin(), intervals.end(), [](const ChargeInterval& i) { return i.draining; });
}

std::vector<LevelSample> recentSamples(const std::vector<LevelSample>& samples, double hours)
{
    if (samples.empty()) return {};
    // The range counts back from the latest sample, not from the present: with a last sample at
    // 15:00, six hours keeps everything from 09:00 on, that moment included.
    const QDateTime from = samples.back().ts.addMSecs(-std::llround(hours * 3600.0 * 1000.0));
    std::vector<LevelSample> recent;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(recent),
                 [&](const LevelSample& sample) { return sample.ts >= from; });
    return recent;
}

double historySpanHours(const std::vector<LevelSample>& samples)
{
    if (samples.empty()) return 0;
    return (toSeconds(samples.back().ts) - toSeconds(samples.front().ts)) / 3600.0;
}

std::vector<LevelSample> levelSamplesForRange(BatteryLevelRange range, const std::vector<LevelSample>& daySamples,
                                              const std::vector<LevelSample>& fortnightSamples)
{
    switch (range) {
    case BatteryLevelRange::sixHours:
    case BatteryLevelRange::twelveHours:
        return recentSamples(daySamples, hours(range));
    // The day and fortnight lists are returned uncut, so their length is up to the caller; the
    // other ranges are cut from one of them.
    case BatteryLevelRange::day:
        return daySamples;
    case BatteryLevelRange::week:
        return recentSamples(fortnightSamples, hours(range));
    case BatteryLevelRange::fortnight:
        return fortnightSamples;
    }
    return daySamples;
}

bool showsLevelChart(BatteryLevelRange range, const std::vector<LevelSample>& samples)
{
    if (samples.size() < 2) return false;
    // The six-hour range asks for less history: samples spanning 2.5 hours are enough there but
    // not for the longer ranges.
    const double needed = range == BatteryLevelRange::sixHours ? 2.1 : 3.0;
    return historySpanHours(samples) >= needed;
}

QString historyExplanation(BatteryLevelRange range, const std::vector<LevelSample>& samples)
{
    const double span = historySpanHours(samples);
    const bool longRange = range == BatteryLevelRange::week || range == BatteryLevelRange::fortnight;
    if (longRange && span < 25) {
        // Rounded to the nearest hour and never shown below one: 1.4 gives "1 hour", 1.5 gives "2
        // hours", and 0.3 still reads "1 hour".
        const long long n = std::llround(span);
        const QString unit = n >= 2 ? QStringLiteral("hours") : QStringLiteral("hour");
        const bool week = range == BatteryLevelRange::week;
        return QStringLiteral("Only %1 %2 of history so far: the %3 view fills in over the next %4.")
            .arg(n >= 2 ? n : 1)
            .arg(unit, week ? QStringLiteral("7-day") : QStringLiteral("14-day"),
                 week ? QStringLiteral("week") : QStringLiteral("two weeks"));
    }
    QString amount;
    if (span >= 24) {
        // A rounded value of one drops the number, giving "over the last day"; 36 hours is 1.5
        // days and rounds to "2 days".
        const long long d = std::llround(span / 24);
        amount = d >= 2 ? QString::number(d) + QStringLiteral(" days") : QStringLiteral("day");
    } else {
        const long long h = std::llround(span);
        amount = h >= 2 ? QString::number(h) + QStringLiteral(" hours") : QStringLiteral("hour");
    }
    return QStringLiteral("Battery charge over the last ") + amount + u'.';
}

QString batteryLevelTitle()
{
    return localized(QStringLiteral("Battery Level"), "Card title");
}

QString chargingLegendText()
{
    return localized(QStringLiteral("Charging"), "Charge state label: battery is charging");
}

QString drainingLegendText()
{
    return localized(QStringLiteral("Plugged in but draining"),
                     "Battery Level chart legend: plugged in but the battery was losing charge");
}

QString levelCollectingText()
{
    return localized(
        QStringLiteral("Building your battery-level history — your charge timeline fills in as you use your Mac."),
        "Battery level collecting state");
}

} // namespace insights
