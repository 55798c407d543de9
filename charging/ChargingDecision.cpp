/*
 * Runs one decision: run() checks whether there is anything to decide and hands over to the part
 * responsible for the current mode. Only the inhibit branch goes on here, passing the outcome of
 * the mode's own pass to the sleep assertion and the cable light, then gathering facts for the
 * interference check. The class keeps no results between passes; it asks the host and the parts
 * anew each time.
 */
#include "charging/ChargingDecision.h"

#include "charging/CableLight.h"
#include "charging/ChargeInhibitRequests.h"
#include "charging/FirmwareLimitModes.h"
#include "charging/NativeLimitMode.h"
#include "charging/QuitRelease.h"
#include "charging/SleepPrevention.h"

using namespace battery;
using namespace foundation;

namespace charging {

void ChargingDecision::run()
{
    const std::optional<InhibitKeysMode::BatteryFacts> battery = host_.measuredBattery();
    if (!battery || parts_.quit.hasBegun()) return;
    if (parts_.inhibitMode.endOverrideIfUnplugged(*battery)) return;

    switch (host_.capabilityMode()) {
    case ChargingCapabilityMode::firmwareLimit:
        parts_.firmwareModes.applyFirmwareLimitDecision();
        return;
    case ChargingCapabilityMode::firmwareManaged:
        parts_.firmwareModes.applyFirmwareManagedDecision();
        return;
    case ChargingCapabilityMode::nativeLimit:
        parts_.nativeMode.applyDecision();
        return;
    case ChargingCapabilityMode::unsupported:
        // An earlier pass may have run while the mode was still unknown and taken the inhibit
        // branch, so an assertion or a pause flag left from it is cleared here.
        parts_.sleepPrevention.updateSleepAssertion(false);
        host_.setChargingPausedByUs(false);
        return;
    case ChargingCapabilityMode::unknown:
    case ChargingCapabilityMode::inhibitKeys:
        applyInhibitDecision(*battery);
        return;
    }
}

void ChargingDecision::applyInhibitDecision(const InhibitKeysMode::BatteryFacts& battery)
{
    const InhibitKeysMode::Pass pass = parts_.inhibitMode.applyDecision(battery);
    parts_.sleepPrevention.updateSleepAssertion(pass.preventSleep);
    parts_.cableLight.update(pass.plugged);
    checkMacOSInterference(battery, pass.plugged);
    parts_.inhibitMode.updateReassertTimer();
}

void ChargingDecision::checkMacOSInterference(const InhibitKeysMode::BatteryFacts& battery, bool plugged)
{
    SleepPrevention::Pass pass;
    pass.helperRunning = host_.helperStatus().isRunning();
    pass.plugged = plugged;
    pass.manageEnabled = host_.manageEnabled();
    pass.heatPaused = host_.isHeatPausedByUs();
    // Read after applyDecision has run, so the check sees any value recorded during this pass and
    // not the one from the pass before.
    pass.lastAppliedAllowCharging = parts_.requests.lastAppliedAllowCharging();
    pass.lastAppliedDischarge = parts_.requests.lastAppliedDischarge();
    pass.percent = battery.percent;
    parts_.sleepPrevention.checkMacOSInterference(pass);
}

} // namespace charging
