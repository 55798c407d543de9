#pragma once

#include "platform/PowerAssertions.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class BackgroundWork;
}

namespace charging {

// Two guards at the end of each charge-inhibit decision: the idle-sleep assertion held while the Mac charges toward
// the limit, and the watch for macOS's own charging controls overriding a hold. A battery that climbs 2 points or
// more above the level the hold began at is a lost round: the hold is sent again, and after 3 lost rounds the app
// stops fighting (yieldedToMacOSControls: the decision refuses discharge and stops re-asserting). A fall of 2 points
// below the baseline while interference is flagged means the hold took again.
//
// A plain class owned by the charging service; main thread only. Nothing is persisted: a launch starts watching
// afresh. host, assertions and log must outlive it.
class SleepPrevention {
public:
    static constexpr const char* kAssertionName = "Ambrel — charging to limit";
    static constexpr std::int64_t kTripPoints = 2;
    static constexpr std::int64_t kClearPoints = 2;
    static constexpr int kTripsToYield = 3;

    // What the guards do to the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        // The published isPreventingSleep and macOSChargingInterference, on each real change.
        virtual void preventingSleepDidChange(bool preventing) = 0;
        virtual void interferenceDidChange(bool interfering) = 0;
        // Sends the applied hold again (charging off, discharge on), while the helper runs.
        virtual void reassertHold() = 0;
        // A new decision pass, after yielding (it releases a discharge the gate now refuses).
        virtual void decideAgain() = 0;
    };

    // What one pass of the watch looks at.
    struct Pass {
        bool helperRunning = false;
        bool plugged = false;
        bool manageEnabled = false;
        bool heatPaused = false;
        std::optional<bool> lastAppliedAllowCharging;
        std::optional<bool> lastAppliedDischarge;
        std::int64_t percent = 0;
    };

    // background: where the power manager is asked, off the main thread (its answer comes back through the
    // scheduler); null asks on the caller's thread.
    SleepPrevention(Host& host, platform::PowerAssertions& assertions, foundation::LogManager& log,
                    platform::BackgroundWork* background = nullptr);
    SleepPrevention(const SleepPrevention&) = delete;
    SleepPrevention& operator=(const SleepPrevention&) = delete;

    // Takes the assertion when prevent and none is held (a failure is retried on the next call, silently), releases
    // it when not prevent. One assertion at most: one asked for while another is on its way waits for that answer,
    // and one that arrives once it is no longer wanted is released.
    void updateSleepAssertion(bool prevent);
    // One step of the interference watch. Frozen (nothing counted or reset) while the helper is not running.
    void checkMacOSInterference(const Pass& pass);

    bool isPreventingSleep() const { return assertionId_ != 0; }
    platform::PowerAssertionId assertionId() const { return assertionId_; }
    bool macOSChargingInterference() const { return interference_; }
    bool yieldedToMacOSControls() const { return yielded_; }
    std::optional<std::int64_t> holdBaselinePercent() const { return baseline_; }
    int interferenceTrips() const { return trips_; }

private:
    void setInterference(bool interfering);
    void settleCreated(const platform::Result<platform::PowerAssertionId, platform::PowerAssertionError>& created);
    void release(platform::PowerAssertionId id);

    Host& host_;
    platform::PowerAssertions& assertions_;
    foundation::LogManager& log_;
    platform::BackgroundWork* background_;
    platform::PowerAssertionId assertionId_ = 0;
    bool wanted_ = false;
    bool creating_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::optional<std::int64_t> baseline_;
    int trips_ = 0;
    bool yielded_ = false;
    bool interference_ = false;
};

} // namespace charging
