#include "ui/insights/model/InsightChartMath.h"

#include <algorithm>
#include <cmath>

namespace insights {

namespace {

// The first element nearest in time to `at`: a later one replaces it only when strictly nearer.
template <typename T, typename DateOf>
std::optional<std::size_t> nearestIndex(const std::vector<T>& items, const QDateTime& at, DateOf dateOf)
{
    if (items.empty()) return std::nullopt;
    const double target = toSeconds(at);
    std::size_t best = 0;
    double bestDistance = std::abs(toSeconds(dateOf(items[0])) - target);
    for (std::size_t i = 1; i < items.size(); ++i) {
        const double distance = std::abs(toSeconds(dateOf(items[i])) - target);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

double toSeconds(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

ValueRange trendYDomain(const std::vector<double>& values)
{
    if (values.empty()) return {0, 1};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (*lo == *hi) return {*lo - 1, *hi + 1};
    const double pad = (*hi - *lo) * 0.15;
    return {*lo - pad, *hi + pad};
}

std::vector<QDateTime> axisDates(const std::vector<TrendPoint>& points, int count)
{
    std::vector<QDateTime> dates;
    if (count < 0) return dates;
    if (points.size() <= static_cast<std::size_t>(count)) {
        for (const TrendPoint& point : points)
            dates.push_back(point.date);
        return dates;
    }
    if (count == 0) return dates;
    if (count == 1) return {points.front().date}; // no step to spread by; the series' start stands for it
    const double step = static_cast<double>(points.size() - 1) / static_cast<double>(count - 1);
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(std::lround(i * step));
        dates.push_back(points[std::min(index, points.size() - 1)].date);
    }
    return dates;
}

std::optional<TrendPoint> nearestTrendPoint(const std::vector<TrendPoint>& points, const QDateTime& at)
{
    const auto index = nearestIndex(points, at, [](const TrendPoint& point) { return point.date; });
    if (!index) return std::nullopt;
    return points[*index];
}

LevelDomain levelChartDomain(const std::vector<LevelSample>& samples, double windowHours, const QDateTime& now)
{
    const double window = std::isfinite(windowHours) && windowHours > 0 ? windowHours * 3600.0 : 0.0;
    double upper = toSeconds(now);
    if (!samples.empty()) upper = std::max(upper, toSeconds(samples.back().ts));
    double lower = upper - window;
    if (!samples.empty()) lower = std::max(lower, toSeconds(samples.front().ts));
    return {lower, upper};
}

double minimumBucketSeconds(double windowHours)
{
    return windowHours <= 12 ? 360.0 : 900.0;
}

double bucketWidthSeconds(double spanSeconds, double windowHours)
{
    const double span = std::isfinite(spanSeconds) ? std::max(spanSeconds, 3600.0) : 3600.0;
    const double candidate = 60.0 * std::ceil(span / 110.0 / 60.0);
    return std::max(candidate, minimumBucketSeconds(windowHours));
}

std::vector<LevelSample> levelBars(const std::vector<LevelSample>& samples, double windowHours, const QDateTime& now)
{
    if (samples.size() < 2) return samples;
    const LevelDomain domain = levelChartDomain(samples, windowHours, now);
    const double width = bucketWidthSeconds(domain.spanSeconds(), windowHours);
    const double aligned = std::floor(domain.lower / width) * width;

    // The span bounds the count at 111; the clamp only guards rounding of far-off times. Samples out of order can
    // put the domain's start after its end, which leaves one bucket.
    const double rawCount = std::ceil((domain.upper - aligned) / width);
    const int count = std::isfinite(rawCount) ? static_cast<int>(std::clamp(rawCount, 1.0, double(kMaxLevelBars))) : 1;

    std::vector<double> sum(count, 0.0);
    std::vector<int> samplesIn(count, 0);
    std::vector<char> charging(count, 0);
    for (const LevelSample& sample : samples) {
        const double k = std::trunc((toSeconds(sample.ts) - aligned) / width);
        if (!(k >= 0 && k < count)) continue;
        const auto i = static_cast<std::size_t>(k);
        sum[i] += sample.pct;
        samplesIn[i] += 1;
        if (sample.charging) charging[i] = 1;
    }

    // Whether a bucket after i held samples before the fill pass.
    std::vector<char> laterHasSamples(count, 0);
    for (int i = count - 2; i >= 0; --i)
        laterHasSamples[i] = laterHasSamples[i + 1] || samplesIn[i + 1] > 0;

    const double nowSeconds = toSeconds(now);
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (samplesIn[i] > 0) {
            last = i;
            continue;
        }
        if (last < 0) continue;
        const bool nearLast = (i - last) * width <= kFillReachSeconds;
        const bool presentOrBridged = laterHasSamples[i] || nowSeconds - (aligned + i * width) < kFillReachSeconds;
        if (!nearLast || !presentOrBridged) continue;
        sum[i] = sum[last] / samplesIn[last];
        samplesIn[i] = -1; // filled: one sample's worth, and never the last bucket with samples
        charging[i] = charging[last];
    }

    std::vector<LevelSample> bars;
    for (int i = 0; i < count; ++i) {
        if (samplesIn[i] == 0) continue;
        const double divisor = samplesIn[i] < 0 ? 1.0 : samplesIn[i];
        double middle = aligned + (i + 0.5) * width;
        middle = std::min(std::max(middle, domain.lower), domain.upper);
        LevelSample bar;
        bar.ts = fromSeconds(middle);
        bar.pct = static_cast<int>(std::lround(sum[i] / divisor));
        bar.charging = charging[i] != 0;
        bars.push_back(bar);
    }
    return bars;
}

double barSpacingSeconds(const std::vector<LevelSample>& bars)
{
    if (bars.size() < 2) return 300.0;
    std::vector<double> steps;
    steps.reserve(bars.size() - 1);
    for (std::size_t i = 1; i < bars.size(); ++i)
        steps.push_back(toSeconds(bars[i].ts) - toSeconds(bars[i - 1].ts));
    std::sort(steps.begin(), steps.end());
    return std::max(steps[steps.size() / 2], 60.0);
}

double barWidthPoints(double viewWidth, const std::vector<LevelSample>& bars, double spanSeconds)
{
    if (!(viewWidth > 0)) return 3.0;
    const double plot = std::max(40.0, viewWidth - 46.0);
    const double span = std::isfinite(spanSeconds) ? std::max(spanSeconds, 3600.0) : 3600.0;
    const double width = 0.85 * plot * barSpacingSeconds(bars) / span;
    return std::isfinite(width) ? std::clamp(width, 1.5, 16.0) : 16.0;
}

double barCornerRadius(double barWidth)
{
    return barWidth >= 3.0 ? 2.0 : 1.0;
}

bool levelIsHealthy(int pct)
{
    return pct > 20;
}

std::optional<std::size_t> nearestBar(const std::vector<LevelSample>& bars, const QDateTime& at)
{
    return nearestIndex(bars, at, [](const LevelSample& bar) { return bar.ts; });
}

bool isMultiDay(double spanSeconds)
{
    return std::max(spanSeconds, 3600.0) > 129600.0;
}

std::vector<std::pair<QDateTime, QDateTime>> sampleGaps(const std::vector<LevelSample>& samples)
{
    std::vector<std::pair<QDateTime, QDateTime>> gaps;
    // Each local time converted once: glibc reads the zone file again on every conversion (mktime(3) calls tzset).
    double previous = samples.empty() ? 0 : toSeconds(samples.front().ts);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double seconds = toSeconds(samples[i].ts);
        if (seconds - previous > kRecordingGapSeconds) gaps.emplace_back(samples[i - 1].ts, samples[i].ts);
        previous = seconds;
    }
    return gaps;
}

GapMarker gapMarker(double width)
{
    return {width > 6.0, width > 34.0};
}

IntervalMarks intervalMarks(double width)
{
    const double band = std::max(std::abs(width), 3.0);
    return {band, std::max(band - 2.0, 2.0), band >= 22.0};
}

} // namespace insights
