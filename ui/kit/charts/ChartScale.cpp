/*
 * Maps data values to plot positions and back, and picks round values for axis marks. The number
 * functions share one step chooser, so a widened domain and its marks follow the same rounding
 * rule. Time marks work differently: a step is chosen from a table by its approximate length, then
 * the calendar is walked day by day or month by month and the times that fall on that step are
 * kept. Bad input gives an empty result or a default domain, not an error.
 */
#include "ui/kit/charts/ChartScale.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace charts {

namespace {

// More marks than any chart can label; it bounds the loops below whatever count a caller asks for.
constexpr int kMaxTicks = 1000;

bool finite(double value)
{
    return std::isfinite(value);
}

// The round step for about `count` marks over a span, as factor × 10^exponent with factor 1, 2, 5 or 10.
struct NiceStep {
    double factor = 1;
    int exponent = 0;
    double value() const { return factor * std::pow(10.0, exponent); }
    // i × step, computed so that 3 × 0.1 gives 0.3 and not 0.30000000000000004.
    double multiple(double i) const
    {
        if (exponent >= 0) return i * value();
        // Dividing by a whole number rounds once, where multiplying by an inexact 0.1 would carry
        // its error along. For a step of 0.2 the divisor is 10 / 2 = 5, so i = 3 gives 0.6.
        return i / (std::pow(10.0, -exponent) / factor);
    }
};

// Needs a span above 0 and a count of at least 1, since the logarithm has no finite value
// otherwise; callers see to both. A span of 100 with 6 marks gives raw 16.7, exponent 1 and normal
// 1.67, so the factor is 2 and the step 20.
NiceStep niceStep(double span, int count)
{
    const double raw = span / count;
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double normal = raw / std::pow(10.0, exponent);
    // Geometric midpoints between 1, 2, 5 and 10, so the step nearest in ratio wins.
    double factor = 10;
    if (normal < std::sqrt(2.0))
        factor = 1;
    else if (normal < std::sqrt(10.0))
        factor = 2;
    else if (normal < std::sqrt(50.0))
        factor = 5;
    // Ten is rewritten as 1 in the next decade: raw 80 has normal 8, picks 10 and becomes 1 × 10²,
    // a step of 100.
    if (factor == 10) {
        factor = 1;
        ++exponent;
    }
    return {factor, exponent};
}

} // namespace

bool LinearScale::isValid() const
{
    return finite(lo_) && finite(hi_) && finite(from_) && finite(to_) && hi_ != lo_;
}

std::optional<double> LinearScale::position(double value) const
{
    if (!isValid() || !finite(value)) return std::nullopt;
    // A backward range needs no special case: domain 0 to 10 on range 200 to 0 puts 2.5 at 200 +
    // 0.25 × −200 = 150.
    return from_ + (value - lo_) / (hi_ - lo_) * (to_ - from_);
}

std::optional<double> LinearScale::value(double position) const
{
    // A range without length is refused only here, where it would be the divisor; position() still
    // maps every finite value to that one point.
    if (!isValid() || !finite(position) || to_ == from_) return std::nullopt;
    return lo_ + (position - from_) / (to_ - from_) * (hi_ - lo_);
}

// The upper limit on the padding leaves each band at least a twentieth of its step, so bars never
// vanish.
CategoryScale::CategoryScale(int count, double from, double to, double paddingRatio)
    : count_(std::max(count, 0)), from_(from), to_(to), padding_(std::clamp(paddingRatio, 0.0, 0.95))
{
}

double CategoryScale::step() const
{
    return count_ > 0 ? (to_ - from_) / count_ : 0.0;
}

std::optional<double> CategoryScale::position(int index) const
{
    if (index < 0 || index >= count_) return std::nullopt;
    // Four categories over 0 to 200 have steps of 50, so index 1 sits at 75.
    return from_ + (index + 0.5) * step();
}

std::optional<int> CategoryScale::index(double position) const
{
    if (count_ == 0 || !finite(position) || step() == 0) return std::nullopt;
    // Clamping happens before the cast, because a far-off position could exceed what an int holds.
    // A backward range works too, as both the distance and the step are then negative.
    const double i = std::floor((position - from_) / step());
    return static_cast<int>(std::clamp(i, 0.0, static_cast<double>(count_ - 1)));
}

std::vector<double> niceTicks(double lo, double hi, int desiredCount)
{
    if (desiredCount < 1 || !finite(lo) || !finite(hi)) return {};
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) return {lo};
    const NiceStep step = niceStep(hi - lo, std::min(desiredCount, kMaxTicks));
    // Rounding inwards keeps the marks inside the range: 3 to 47 with 5 marks has step 10, so i
    // runs from 1 to 4 and gives 10, 20, 30, 40.
    const double first = std::ceil(lo / step.value());
    const double last = std::floor(hi / step.value());
    std::vector<double> ticks;
    // The size limit also ends the loop when i is so large that adding 1 no longer changes it.
    for (double i = first; i <= last && ticks.size() < static_cast<std::size_t>(kMaxTicks) * 2; ++i)
        ticks.push_back(step.multiple(i));
    return ticks;
}

Domain niceDomain(double lo, double hi, int desiredCount)
{
    if (!finite(lo) || !finite(hi)) return {};
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    // Unlike niceTicks, a count below 1 is taken as 1 here, so a domain always results.
    const NiceStep step = niceStep(hi - lo, std::clamp(desiredCount, 1, kMaxTicks));
    // Rounding outwards turns 3 to 47 with 5 marks into 0 to 50.
    return {step.multiple(std::floor(lo / step.value())), step.multiple(std::ceil(hi / step.value()))};
}

namespace {

enum class StepUnit { seconds, days, weeks, months };

struct TimeStep {
    StepUnit unit;
    int amount;
    // Used only to compare steps; the marks themselves come from the calendar, so an average month
    // length is good enough.
    double approxSeconds() const
    {
        switch (unit) {
        case StepUnit::seconds:
            return amount;
        case StepUnit::days:
            return amount * 86400.0;
        case StepUnit::weeks:
            return amount * 7 * 86400.0;
        case StepUnit::months:
            return amount * 30.44 * 86400.0;
        }
        return amount;
    }
};

// Every step divides a day, a week or a year evenly, so marks fall on the same wall-clock times each period.
constexpr std::array kTimeSteps{
    TimeStep{StepUnit::seconds, 60},    TimeStep{StepUnit::seconds, 120},   TimeStep{StepUnit::seconds, 300},
    TimeStep{StepUnit::seconds, 600},   TimeStep{StepUnit::seconds, 900},   TimeStep{StepUnit::seconds, 1800},
    TimeStep{StepUnit::seconds, 3600},  TimeStep{StepUnit::seconds, 7200},  TimeStep{StepUnit::seconds, 10800},
    TimeStep{StepUnit::seconds, 21600}, TimeStep{StepUnit::seconds, 43200}, TimeStep{StepUnit::days, 1},
    TimeStep{StepUnit::days, 2},        TimeStep{StepUnit::weeks, 1},       TimeStep{StepUnit::weeks, 2},
    TimeStep{StepUnit::months, 1},      TimeStep{StepUnit::months, 2},      TimeStep{StepUnit::months, 3},
    TimeStep{StepUnit::months, 6},      TimeStep{StepUnit::months, 12},     TimeStep{StepUnit::months, 24},
    TimeStep{StepUnit::months, 60},     TimeStep{StepUnit::months, 120},    TimeStep{StepUnit::months, 600},
};

double secondsOf(const QDateTime& time)
{
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

std::vector<double> niceTimeTicks(double lo, double hi, int desiredCount, const QTimeZone& zone)
{
    if (desiredCount < 1 || !finite(lo) || !finite(hi) || lo == hi) return {};
    if (lo > hi) std::swap(lo, hi);
    // Beyond what QDateTime holds (a few hundred million years) there is nothing to mark.
    if (std::abs(lo) > 1e15 || std::abs(hi) > 1e15) return {};
    const int count = std::min(desiredCount, kMaxTicks);
    const double span = hi - lo;
    const TimeStep* best = &kTimeSteps.front();
    for (const TimeStep& step : kTimeSteps) {
        // The strict comparison keeps the earlier, finer step on a tie: 24 hours with 6 marks
        // wanted gives 8 marks at three hours and 4 at six, both 2 off, so three hours wins.
        if (std::abs(span / step.approxSeconds() - count) < std::abs(span / best->approxSeconds() - count))
            best = &step;
    }
    const QTimeZone tz = zone.isValid() ? zone : QTimeZone::utc();
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(lo * 1000)), tz).date();
    const QDate lastDay = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::ceil(hi * 1000)), tz).date();

    std::vector<double> ticks;
    // The walks below start on whole days or months and so may begin before lo; this drops what
    // lies outside. Requiring a later time than the last mark also removes repeats when a clock
    // change maps two wall times to one instant. False means the list is full and the walk must
    // stop.
    const auto add = [&](const QDateTime& at) {
        const double t = secondsOf(at);
        if (at.isValid() && t >= lo && t <= hi && (ticks.empty() || t > ticks.back())) ticks.push_back(t);
        return ticks.size() < static_cast<std::size_t>(kMaxTicks) * 2;
    };
    switch (best->unit) {
    case StepUnit::seconds:
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            // Seconds are added to the wall-clock time, not to the instant, so marks stay on the
            // hour after a clock change within the day.
            for (int s = 0; s < 86400; s += best->amount)
                if (!add(QDateTime(day, QTime(0, 0).addSecs(s), tz))) return ticks;
        }
        break;
    case StepUnit::days:
    case StepUnit::weeks:
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            // Julian day 0 is a Monday, so week marks fall on Mondays.
            const qint64 julian = day.toJulianDay();
            // Counting from a fixed day, not from the start of the range, keeps marks on the same
            // dates as the range scrolls.
            const bool onStep = best->unit == StepUnit::days ? julian % best->amount == 0
                                                             : julian % 7 == 0 && (julian / 7) % best->amount == 0;
            if (onStep && !add(day.startOfDay(tz))) return ticks;
        }
        break;
    case StepUnit::months:
        for (QDate month(firstDay.year(), firstDay.month(), 1); month <= lastDay; month = month.addMonths(1)) {
            // Months are numbered continuously across years: April 2024 is 24291, divisible by 3,
            // so quarterly marks fall in January, April, July and October.
            const int index = month.year() * 12 + month.month() - 1;
            if (index % best->amount == 0 && !add(month.startOfDay(tz))) return ticks;
        }
        break;
    }
    return ticks;
}

} // namespace charts
