#pragma once

#include "platform/SystemStatistics.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace energy {

// The one door to the system's statistics library: binds its "top coalitions" entry once, and turns the tree it
// returns into plain report windows. Nothing else touches platform::SystemStatistics.
namespace SystemStatsBridge {

// One coalition of a report window.
struct RawEntry {
    QString bundleId;                           // never empty
    std::optional<QString> displayName;         // absent rather than empty
    double energyImpact = 0;                    // the library's units; 0 when it gave none
    std::optional<QString> responsibleBundleId; // absent rather than empty

    bool operator==(const RawEntry&) const = default;
};

// One report window of the library.
struct RawWindow {
    std::int64_t reportDuration = 0; // seconds; 0 when missing or not a number
    std::vector<RawEntry> entries;   // in the order of the window's "bundle_identifiers"

    bool operator==(const RawWindow&) const = default;
};

// What the sampler asks for on every tick: 15 coalitions over 60 s.
inline constexpr int kCoalitionCount = 15;
inline constexpr double kWindowSeconds = 60.0;

// The library's entry, bound on the first question and kept, present or absent, for the life of this object (the
// process keeps one). Safe to use from any thread; the binding runs at most once even when two threads ask first.
class TopCoalitions {
public:
    // statistics must outlive this object.
    explicit TopCoalitions(platform::SystemStatistics& statistics) : statistics_(statistics) {}
    TopCoalitions(const TopCoalitions&) = delete;
    TopCoalitions& operator=(const TopCoalitions&) = delete;

    // How the binding went; libraryMissing and symbolMissing both mean the entry is absent.
    platform::SystemStatisticsLoad load();
    bool isPresent() { return load() == platform::SystemStatisticsLoad::loaded; }

    // Calls the entry; none when it is absent or returned null.
    std::optional<platform::Value> call(int count = kCoalitionCount, double windowSeconds = kWindowSeconds);

private:
    platform::SystemStatistics& statistics_;
    std::once_flag once_;
    platform::SystemStatisticsLoad load_ = platform::SystemStatisticsLoad::libraryMissing;
};

// Logs the shape of the first parsed result, once: "⚡️ SystemStatsBridge: top-level=<class> parsedAs=<shape>".
// The process keeps one; safe to use from any thread.
class ShapeLog {
public:
    using Sink = std::function<void(const QString&)>;

    // sink: the logger's log() with the flush flag off (a function, so the parser links without the logger).
    explicit ShapeLog(Sink sink) : sink_(std::move(sink)) {}

    // Logs unless a shape was logged before.
    void logOnce(const platform::Value& topLevel, const QString& shape);
    bool didLog() const { return didLog_.load(); }

private:
    Sink sink_;
    std::atomic<bool> didLog_{false};
};

// The parse and the shape it recognised: "array-of-windows count=N", "single-window", "dict-of-windows count=N" or
// "UNRECOGNIZED" (with no windows).
struct Parse {
    std::vector<RawWindow> windows;
    QString shape;
};
Parse parse(const platform::Value& topLevel);

// The windows of the entry's result (possibly none), logging its shape when it is the first parse for log.
std::vector<RawWindow> parseTopCoalitions(const platform::Value& topLevel, ShapeLog& log);

// The class the Mac's run time would name for the object (NSArray, NSDictionary, NSNumber, NSString, …).
QString className(const platform::Value& value);

// --- the pieces of the parse -------------------------------------------------------------------------------------

// A dictionary with "bundle_identifiers", "energy_impacts" or "display_names".
bool looksLikeWindow(const platform::Value::Dictionary& dictionary);
// The window, or none when the dictionary does not look like one.
std::optional<RawWindow> parseWindow(const platform::Value::Dictionary& dictionary);
// A number's value as a double; none for anything else (Booleans count, as CFBoolean is a number on the Mac).
std::optional<double> numberValue(const platform::Value& value);
// The elements of an array of strings, each at its own position: a number becomes its text (an integer without a
// fraction), any other element is absent in place, so the positions of the parallel arrays never shift. Empty when
// the value is not an array.
std::vector<std::optional<QString>> stringArray(const platform::Value& value);
// The same for numbers: their value, anything else absent in place.
std::vector<std::optional<double>> doubleArray(const platform::Value& value);

} // namespace SystemStatsBridge

} // namespace energy
