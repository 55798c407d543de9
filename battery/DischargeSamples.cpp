/*
 * Keeps the battery levels seen in a sliding time window and extrapolates a time to empty from the
 * first and last of them. Callers pass times that never go backwards, because insertion order
 * alone makes the front the oldest.
 */
#include "battery/DischargeSamples.h"

#include "battery/CheckedConversion.h"

#include <algorithm>

namespace battery {

void DischargeSamples::record(std::int64_t percent, platform::Duration now)
{
    // An unchanged level also skips the pruning below, so a sample's date is when that level was
    // first seen.
    if (!samples_.empty() && samples_.back().percent == percent) return;
    samples_.push_back({now, percent});
    const platform::Duration oldestKept = now - maxDischargeSampleAge;
    std::erase_if(samples_, [oldestKept](const LevelSample& sample) { return sample.date < oldestKept; });
}

std::optional<std::int64_t> DischargeSamples::estimateTimeToEmptyMinutes(std::int64_t percent) const
{
    if (samples_.empty()) return std::nullopt;
    const LevelSample& oldest = samples_.front();
    const LevelSample& newest = samples_.back();
    // Also covers a single sample, and guarantees a drop of at least 1 for the division.
    if (newest.percent >= oldest.percent) return std::nullopt;
    const platform::Duration span = newest.date - oldest.date;
    if (span < kMinimumSpan) return std::nullopt;

    // percent ÷ (drop ÷ span) written as percent × span ÷ drop, so whole rates stay exact
    // (79 % after 1 % in 3 minutes gives 237, not 236.99…).
    const double spanMinutes = static_cast<double>(span.count()) / 60000.0;
    const double drop = static_cast<double>(oldest.percent - newest.percent);
    return checkedTruncate(static_cast<double>(percent) * spanMinutes / drop);
}

} // namespace battery
