#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace battery {

// The levels seen on battery over the last 15 minutes, oldest first, and the time to
// empty estimated from them. Times are the scheduler's monotonic elapsed time.
class DischargeSamples {
public:
    static constexpr platform::Duration maxDischargeSampleAge = std::chrono::seconds(900);
    static constexpr platform::Duration kMinimumSpan = std::chrono::minutes(2);

    struct LevelSample {
        platform::Duration date;
        std::int64_t percent = 0;
        bool operator==(const LevelSample&) const = default;
    };

    // Adds a sample unless the newest one has the same level, then drops samples older
    // than 900 s (one exactly 900 s old stays). Plugging in does not clear the list.
    void record(std::int64_t percent, platform::Duration now);
    // Whether record(percent, …) would change the samples at all.
    bool wouldRecord(std::int64_t percent) const { return samples_.empty() || samples_.back().percent != percent; }

    // Minutes until empty at the rate between the oldest and the newest sample:
    // percent ÷ ((oldest − newest) ÷ span in minutes), truncated. nullopt without a
    // drop or with a span under 2 minutes. 0 is a valid estimate.
    std::optional<std::int64_t> estimateTimeToEmptyMinutes(std::int64_t percent) const;

    const std::vector<LevelSample>& samples() const { return samples_; }

private:
    std::vector<LevelSample> samples_;
};

} // namespace battery
