#pragma once

#include "energy/EnergyStore.h"

#include <QtCore/QDateTime>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The drawing-free arithmetic of the Battery page's charts: the trend chart's value range, axis dates and hovered
// point, and the level chart's time domain, bars, bar width, recording gaps and label boundaries. Plain functions of
// their inputs, so a view computes them once per change of its inputs and its tests cover what it draws. Times are
// Unix seconds as doubles where a function says "seconds"; widths in points say so.

// One point of a trend chart; its date is its identity within a series.
struct TrendPoint {
    QDateTime date;
    double value = 0;
    std::optional<double> low;  // lower edge of the min–max band
    std::optional<double> high; // upper edge of the band
    bool operator==(const TrendPoint&) const = default;
};

namespace insights {

using LevelSample = energy::EnergyStore::LevelSample;

struct ValueRange {
    double lo = 0;
    double hi = 1;
    bool operator==(const ValueRange&) const = default;
};

// 0…1 for no values; lo − 1…hi + 1 when all are equal; else padded by 15 % of the spread on each side.
ValueRange trendYDomain(const std::vector<double>& values);

// The dates of at most `count` points, spread evenly over the series with the first and the last always among
// them (indices nearest to i × step, halves away from zero). All of them when there are at most `count`; none for a
// count of 0 or below.
std::vector<QDateTime> axisDates(const std::vector<TrendPoint>& points, int count);

// The point whose date is nearest to `at`; on a tie the earlier one in the list. Nothing for an empty list.
std::optional<TrendPoint> nearestTrendPoint(const std::vector<TrendPoint>& points, const QDateTime& at);

// The level chart's time domain [lower, upper]: upper is the later of the last sample and `now`; lower the later of
// upper − windowHours and the first sample. spanSeconds = upper − lower.
struct LevelDomain {
    double lower = 0; // seconds
    double upper = 0; // seconds
    double spanSeconds() const { return upper - lower; }
    bool operator==(const LevelDomain&) const = default;
};
// A window that is not a finite positive number of hours counts as none.
LevelDomain levelChartDomain(const std::vector<LevelSample>& samples, double windowHours, const QDateTime& now);

inline constexpr int kMaxLevelBars = 111;
inline constexpr double kFillReachSeconds = 900;

// 360 s up to a 12-hour window, else 900 s.
double minimumBucketSeconds(double windowHours);
// The domain (at least an hour) in 110 parts rounded up to whole minutes, and at least the minimum.
double bucketWidthSeconds(double spanSeconds, double windowHours);

// The bars: the samples averaged into aligned buckets (a bucket charges when any sample in it does), short holes
// bridged with the previous level and the present's bucket carried forward while the last sample is recent. At most
// kMaxLevelBars whatever the samples hold (unordered, duplicated, far apart). Fewer than 2 samples come back as they
// are. A bar's ts is its bucket's middle, kept inside the domain; its plugged is absent.
std::vector<LevelSample> levelBars(const std::vector<LevelSample>& samples, double windowHours, const QDateTime& now);

// The median spacing of consecutive bars (the upper middle of an even count), at least 60 s; 300 s for fewer than 2.
double barSpacingSeconds(const std::vector<LevelSample>& bars);
// The width of one bar for a chart view `viewWidth` points wide: 1.5…16 points, 3 for a view without width.
double barWidthPoints(double viewWidth, const std::vector<LevelSample>& bars, double spanSeconds);
// 2 points for bars at least 3 points wide, else 1.
double barCornerRadius(double barWidth);
// Bars of more than 20 % are green, the others red.
bool levelIsHealthy(int pct);

// The bar nearest in time to `at`; on a tie the earlier bar. Nothing without bars.
std::optional<std::size_t> nearestBar(const std::vector<LevelSample>& bars, const QDateTime& at);

// Whether the x axis labels dates (month and day) rather than hours, and the read-out shows the weekday: a domain
// longer than 36 hours.
bool isMultiDay(double spanSeconds);

// Recording gaps: consecutive raw samples more than 1500 s apart, from the earlier ts to the later.
inline constexpr double kRecordingGapSeconds = 1500;
std::vector<std::pair<QDateTime, QDateTime>> sampleGaps(const std::vector<LevelSample>& samples);

// How a gap of `width` points is marked: not at all up to 6, a dashed line above that, and the sleep symbol too
// above 34.
struct GapMarker {
    bool line = false;
    bool moon = false;
    bool operator==(const GapMarker&) const = default;
};
GapMarker gapMarker(double width);

// An interval spanning `width` points (either sign) is drawn at least 3 wide, its strip 2 narrower (at least 2),
// and gets its symbol from 22 points on.
struct IntervalMarks {
    double bandWidth = 3;
    double stripWidth = 2;
    bool symbol = false;
    bool operator==(const IntervalMarks&) const = default;
};
IntervalMarks intervalMarks(double width);

// Unix seconds of a date, and back (to the millisecond).
double toSeconds(const QDateTime& date);
QDateTime fromSeconds(double seconds);

} // namespace insights
