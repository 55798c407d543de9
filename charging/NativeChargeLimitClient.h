#pragma once

#include "platform/NativeChargeLimitFramework.h"
#include "platform/Result.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

// The application's only door to the charge limit of macOS (PowerUI's PowerUISmartChargeClient). The
// constructor loads the framework and creates the framework client, after checking that every method it will
// call has exactly the expected type encoding; anything unexpected leaves the client unavailable (with a reason)
// rather than calling an unknown method. A client that failed to be created stays unavailable for the life of
// this object.
//
// One instance, owned by the charging service; main thread only; the framework calls are synchronous. Logs only
// in probe(), with the "NativeChargeLimit: " prefix. framework and log must outlive this object.
class NativeChargeLimitClient {
public:
    // A failure with the text the user is shown (description()).
    struct Failure {
        enum class Kind { unavailable, invalidLimit, rejected };

        Kind kind = Kind::unavailable;
        QString reason;         // unavailable
        std::int64_t limit = 0; // invalidLimit
        QString selector;       // rejected
        std::int64_t code = 0;  // rejected
        QString message;        // rejected

        static Failure unavailable(QString reason);
        static Failure invalidLimit(std::int64_t limit);
        static Failure rejected(QString selector, std::int64_t code, QString message);

        // "PowerUI charge limit unavailable: <reason>", "limit <n>% is not one macOS offers" or
        // "<selector> refused (code <n>): <message>".
        QString description() const;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    struct State {
        bool enabled = false;
        std::int64_t limit = 0; // percent

        friend bool operator==(const State&, const State&) = default;
    };

    // The limits assumed when macOS offers none: 80, 85, 90, 95, 100.
    static const std::vector<std::int64_t>& defaultLimits();
    // The only limits setLimit() accepts, and the only offered ones kept when they are read.
    static constexpr std::int64_t kMinimumLimit = 80;
    static constexpr std::int64_t kMaximumLimit = 100;
    static constexpr const char* kClientName = "Ambrel";

    NativeChargeLimitClient(platform::NativeChargeLimitFramework& framework, foundation::LogManager& log);
    NativeChargeLimitClient(const NativeChargeLimitClient&) = delete;
    NativeChargeLimitClient& operator=(const NativeChargeLimitClient&) = delete;

    // Whether macOS supports its charge limit here. Asks the framework once (and then fills
    // availableLimits()); later calls return the first answer.
    bool probe();

    platform::Result<State, Failure> readState();
    // The offered limits, ascending (duplicates kept), only those within 80…100; empty when macOS offers none.
    platform::Result<std::vector<std::int64_t>, Failure> readAvailableLimits();
    // Refuses, without calling macOS, a limit outside 80…100 or not among availableLimits() (the default list
    // while that is empty).
    platform::Result<void, Failure> setLimit(std::int64_t limit);
    // Calls a framework method that takes only an error out-parameter and returns BOOL ("disableMCL:",
    // "temporarilyDisableMCL:").
    platform::Result<void, Failure> performSelectorNamed(const QString& selector);

    // Why the framework client is unavailable; empty while nothing went wrong.
    const std::optional<QString>& unavailableReason() const { return unavailableReason_; }
    // What isMCLSupported answered at the probe; false until then.
    bool isSupported() const { return isSupported_; }
    // Ascending; empty until the probe, the default list when a supported macOS offers none.
    const std::vector<std::int64_t>& availableLimits() const { return availableLimits_; }
    bool didProbe() const { return didProbe_; }
    bool hasClient() const { return client_ != platform::NativeChargeLimitFramework::kNil; }

private:
    void createClient();
    Failure notLoaded() const;
    platform::Result<void, Failure> callBool(const QString& selector, std::optional<std::uint8_t> limit);

    platform::NativeChargeLimitFramework& framework_;
    foundation::LogManager& log_;
    std::optional<QString> unavailableReason_;
    bool isSupported_ = false;
    std::vector<std::int64_t> availableLimits_;
    platform::NativeChargeLimitFramework::ObjectRef client_ = platform::NativeChargeLimitFramework::kNil;
    bool didProbe_ = false;
};

// The limits in list notation: "[80, 85, 90, 95, 100]".
QString limitListNotation(const std::vector<std::int64_t>& limits);

} // namespace charging
