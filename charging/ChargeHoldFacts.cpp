/*
 * Tells whether a hold is both due and confirmed: it first rules out the cases where no hold can
 * apply, then asks for the confirmation that belongs to the mode.
 */
#include "charging/ChargeHoldFacts.h"

namespace charging {

bool isConfirmedHold(const ChargeHoldFacts& f)
{
    if (!f.manageEnabled || !f.batteryKnown || !f.isCharging) return false;
    // With a limit of 80, a battery at 80 % passes on to the mode check; at 79 % only a heat pause
    // or our own discharge still does.
    if (!f.heatPaused && !f.dischargingByUs && f.percent < f.effectiveLimit) return false;
    switch (f.mode) {
    case ChargingCapabilityMode::unknown:
    case ChargingCapabilityMode::inhibitKeys:
        return f.helperRunning && (f.chargingPauseConfirmed || (f.dischargingByUs && f.dischargeConfirmed));
    case ChargingCapabilityMode::firmwareLimit:
        return f.helperRunning && f.firmwareLimitConfirmed;
    case ChargingCapabilityMode::firmwareManaged:
        return f.helperRunning && f.firmwareManagedConfirmed;
    case ChargingCapabilityMode::nativeLimit:
        return f.nativeLimitApplied && !f.nativeLimitFailed;
    case ChargingCapabilityMode::unsupported:
        return false;
    }
    return false;
}

} // namespace charging
