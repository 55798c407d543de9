#pragma once

#include "platform/SystemStatistics.h"
#include "platform/sim/SimChannel.h"

namespace platform {

// The simulated Mac's statistics library: load() asks "statistics.load" whether the library and its entry are there
// (`ambrel-sim apps library …` switches it), and the entry is "statistics.topCoalitions", whose reply carries the
// property-list tree as tagged JSON. A failed request is a missing library at load() and a null result at the call.
// Any thread; both calls wait for the simulator.
class SimSystemStatistics final : public SystemStatistics {
public:
    // channel must outlive this object.
    explicit SimSystemStatistics(SimChannel& channel) : channel_(channel) {}

    // Interface: SystemStatistics
    SystemStatisticsLoad load() override;
    std::optional<Value> topCoalitions(int count, double windowSeconds) override;

private:
    SimChannel& channel_;
};

} // namespace platform
