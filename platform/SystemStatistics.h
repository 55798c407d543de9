#pragma once

#include "platform/Value.h"

#include <optional>

namespace platform {

// How binding the statistics library went.
enum class SystemStatisticsLoad { loaded, libraryMissing, symbolMissing };

// The system's private statistics library ("/usr/lib/libsystemstats.dylib") and its one entry the energy engine uses,
// "systemstats_get_top_coalitions": the energy impact of the Mac's coalitions (an app with the processes that work
// for it) over a recent stretch of time. The library is no public interface of the system: it or its entry may be
// missing, and load() says so. Callers bind once per process (SystemStatsBridge does) and never retry a failure.
// Both calls may run on any thread and may block.
class SystemStatistics {
public:
    static constexpr const char* kLibraryPath = "/usr/lib/libsystemstats.dylib";
    static constexpr const char* kTopCoalitionsSymbol = "systemstats_get_top_coalitions";

    virtual ~SystemStatistics() = default;

    // Opens the library (immediate binding) and looks up the entry.
    virtual SystemStatisticsLoad load() = 0;

    // The entry, called only after load() gave loaded: the top `count` coalitions over the last `windowSeconds`
    // seconds, as the property-list tree it returned (an array, a dictionary, a number, a string or anything else);
    // none when it returned null. The caller owns the copy.
    virtual std::optional<Value> topCoalitions(int count, double windowSeconds) = 0;
};

// A system without the library.
class UnsupportedSystemStatistics final : public SystemStatistics {
public:
    SystemStatisticsLoad load() override { return SystemStatisticsLoad::libraryMissing; }
    std::optional<Value> topCoalitions(int, double) override { return std::nullopt; }
};

} // namespace platform
