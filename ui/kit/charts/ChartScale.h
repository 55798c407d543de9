#pragma once

#include <QtCore/QTimeZone>

#include <optional>
#include <vector>

// The scales of the chart kit: how a value of the data (a number, Unix seconds, or a category's index) becomes a
// position along one side of the plot, and back, and which values get an axis mark. Positions are in points,
// counted from the plot's own edge (0 at its left or top). Plain values, so a view's geometry is tested without
// drawing.

namespace charts {

// A linear map from the domain [lo, hi] onto the range [from, to] (either may run backwards, as a y scale does:
// from the plot's bottom up). A domain without width, or one that is not finite, maps nothing.
class LinearScale {
public:
    LinearScale() = default;
    LinearScale(double lo, double hi, double from, double to) : lo_(lo), hi_(hi), from_(from), to_(to) {}

    bool isValid() const;
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    // Nothing for an invalid scale or a value that is not finite; values outside the domain extrapolate.
    std::optional<double> position(double value) const;
    std::optional<double> value(double position) const;

private:
    double lo_ = 0;
    double hi_ = 0;
    double from_ = 0;
    double to_ = 0;
};

// Evenly spaced bands, one per category in order, over the range [from, to]; `paddingRatio` of each step is left
// between neighbouring bands, and half of it outside the first and last.
class CategoryScale {
public:
    CategoryScale() = default;
    CategoryScale(int count, double from, double to, double paddingRatio = 0.2);

    int count() const { return count_; }
    double step() const;
    double bandwidth() const { return step() * (1 - padding_); }
    // The middle of category `index`'s band; nothing outside 0…count − 1.
    std::optional<double> position(int index) const;
    // The category whose step holds `position` (the nearest one beyond the ends); nothing without categories or for
    // a position that is not finite.
    std::optional<int> index(double position) const;

private:
    int count_ = 0;
    double from_ = 0;
    double to_ = 0;
    double padding_ = 0.2;
};

// Round values for about `desiredCount` marks over [lo, hi]: multiples of 1, 2 or 5 × 10ⁿ that lie inside the
// range (either order), ascending. One value for a range without width; none for a count below 1 or a bound that
// is not finite.
std::vector<double> niceTicks(double lo, double hi, int desiredCount);

struct Domain {
    double lo = 0;
    double hi = 1;
    bool operator==(const Domain&) const = default;
};
// [lo, hi] widened outwards to the round values niceTicks would choose, so an automatic scale starts and ends on a
// mark. A range without width is widened by one on each side first; bounds that are not finite give 0…1.
Domain niceDomain(double lo, double hi, int desiredCount);

// Round times (Unix seconds) for about `desiredCount` marks over [lo, hi]: the step among minutes, hours, days,
// weeks, months and years whose mark count is nearest to the desired one, the marks falling on whole steps of the
// wall clock in `zone` (hours on the hour, days at midnight, months on the first). Ascending; none for a count
// below 1, a range without width or bounds that are not finite.
std::vector<double> niceTimeTicks(double lo, double hi, int desiredCount, const QTimeZone& zone);

} // namespace charts
