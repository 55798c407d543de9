#pragma once

#include "ui/insights/model/InsightChartMath.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The level history's charge intervals and the texts around the level chart, as plain functions of the samples, so
// the views compute them once per change of their inputs. Samples are expected oldest first; a damaged history
// (samples out of order, repeated times, levels outside 0–100) gives odd intervals but never fails.

// A stretch of time in which the Mac was charging (draining false), or plugged in while the battery lost charge.
struct ChargeInterval {
    QDateTime start;
    QDateTime end;
    bool draining = false;

    // start as Unix seconds in shortest round-trip decimal (a whole second with ".0"), a hyphen, then true or false.
    QString id() const;
    bool operator==(const ChargeInterval&) const = default;
};

// One stretch of samples of one state: indices of its first and last sample, both included.
struct Run {
    int lo = 0;
    int hi = 0;
    bool draining = false;
    bool operator==(const Run&) const = default;
};

namespace insights {

// Per sample: absent when not plugged in, false when charging, true when draining.
using SampleState = std::optional<bool>;

inline constexpr double kRunGapSeconds = 900;
inline constexpr double kEdgeMarginSeconds = 150;
inline constexpr int kMaxRelabellings = 6;

// Each sample's state from its plugged flag (or, on old rows without one, its charging flag) and the level's step
// from the previous plugged-in sample within 900 s.
std::vector<SampleState> sampleStates(const std::vector<LevelSample>& samples);

// Stretches of samples of one state with no step longer than `maxGapSeconds`; samples without a state break them.
// Uses the first min(count, states, samples) entries.
std::vector<Run> stateRuns(int count, const std::vector<SampleState>& states, const std::vector<LevelSample>& samples,
                           double maxGapSeconds);

// The charge intervals of `samples` for a window of `windowHours`: runs shorter than min(8 % of the window, 900 s)
// that touch a neighbour take its state (at most six times), then each run becomes one interval, edged at the
// midpoint to a neighbour within 900 s or 150 s beyond its outer sample. Nothing is clipped to the window.
std::vector<ChargeInterval> chargeIntervals(const std::vector<LevelSample>& samples, double windowHours);
bool anyDraining(const std::vector<ChargeInterval>& intervals);

// The samples from the last one's ts minus `hours` on; an empty list stays empty.
std::vector<LevelSample> recentSamples(const std::vector<LevelSample>& samples, double hours);
// Hours from the first sample to the last; 0 for an empty list.
double historySpanHours(const std::vector<LevelSample>& samples);
// The range's samples: 6 h, 12 h cut from the day's samples and 7 d from the fortnight's, counting back from the
// last sample; 24 h and 14 d as loaded.
std::vector<LevelSample> levelSamplesForRange(BatteryLevelRange range, const std::vector<LevelSample>& daySamples,
                                              const std::vector<LevelSample>& fortnightSamples);
// Whether the range's samples make a chart (at least 2 samples over 2.1 h for 6 h, 3 h otherwise) rather than the
// collecting placeholder.
bool showsLevelChart(BatteryLevelRange range, const std::vector<LevelSample>& samples);

// The caption under the level chart, composed in English in every language.
QString historyExplanation(BatteryLevelRange range, const std::vector<LevelSample>& samples);

// The card's localized texts.
QString batteryLevelTitle();
QString chargingLegendText();
QString drainingLegendText();
QString levelCollectingText();

} // namespace insights
