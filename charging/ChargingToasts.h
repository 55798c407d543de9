#pragma once

#include "charging/ChargingTypes.h"
#include "charging/LimitHitAnnouncer.h"

#include <cstdint>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

// Which charging toast a pause or a hold brings: a heat pause always announces itself; reaching the limit is
// announced once per plug session, whether the helper's pause confirmed it or macOS's own limit holds the charge at
// (or within 2 points of) the limit.
//
// A plain class owned by the charging service; main thread only. log must outlive it.
class ChargingToasts {
public:
    explicit ChargingToasts(foundation::LogManager& log) : log_(log) {}
    ChargingToasts(const ChargingToasts&) = delete;
    ChargingToasts& operator=(const ChargingToasts&) = delete;

    // Every decision pass reports whether the Mac counts as plugged in.
    void notePlugged(bool plugged) { limitHit_.notePlugged(plugged); }
    // The helper confirmed a charging pause of ours; a limit toast already shown this plug session is logged as
    // suppressed.
    std::optional<NotificationKind> pauseConfirmed(bool heatPaused);

    // macOS's hold as the battery service reports it, and the charge control's view of it.
    struct SystemHold {
        bool holding = false;
        ChargingCapabilityMode mode = ChargingCapabilityMode::unknown;
        bool manageEnabled = false;
        bool overrideActive = false;
        // The measured battery; none without a battery service.
        std::optional<std::int64_t> percent;
        std::int64_t limitPercent = 0;
    };
    // In the macOS charge-limit mode macOS pauses charging itself; nothing of ours to do in the other modes.
    std::optional<NotificationKind> systemHoldDidChange(const SystemHold& hold);

private:
    foundation::LogManager& log_;
    LimitHitAnnouncer limitHit_;
};

} // namespace charging
