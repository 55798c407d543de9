/*
 * Chooses the toast for a confirmed pause or a system hold; both routes to limitHit claim the same
 * announcer, so the first one to claim silences the other.
 */
#include "charging/ChargingToasts.h"

#include "foundation/LogManager.h"

using namespace foundation;

namespace charging {

std::optional<NotificationKind> ChargingToasts::pauseConfirmed(bool heatPaused)
{
    if (heatPaused) return NotificationKind::heatPaused;
    if (limitHit_.claim()) return NotificationKind::limitHit;
    log_.log(
        QStringLiteral("ChargingService: limit-hit notification suppressed (already announced this plug session)"));
    return std::nullopt;
}

std::optional<NotificationKind> ChargingToasts::systemHoldDidChange(const SystemHold& hold)
{
    // With a limit of 80, 78 passes and 77 does not. A hold rejected here never reaches the claim
    // below.
    if (!hold.holding || hold.mode != ChargingCapabilityMode::nativeLimit || !hold.manageEnabled ||
        hold.overrideActive || !hold.percent || *hold.percent < hold.limitPercent - 2)
        return std::nullopt;
    if (limitHit_.claim()) return NotificationKind::limitHit;
    return std::nullopt;
}

} // namespace charging
