/*
 * Turns the battery facts and the charging inputs into two helper commands, charging allowed and
 * battery discharge, and sends each when its value changes. applyDecision() takes both values from
 * the rules, lets the latch veto a discharge, and records a value as applied only when its send
 * returns true. The recorded values then drive the other methods: updateReassertTimer() starts or
 * stops the repetition from them after a pass, and endOverrideIfUnplugged() uses them to tell a
 * real unplug from a discharge of ours.
 */
#include "charging/InhibitKeysMode.h"

#include "charging/ChargeInhibitRequests.h"
#include "charging/ChargingStateKeys.h"
#include "charging/DischargeSafetyLatch.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"

using namespace foundation;

namespace charging {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

InhibitKeysMode::InhibitKeysMode(Host& host, ChargeInhibitRequests& requests, DischargeSafetyLatch& latch,
                                 platform::UserDefaults& defaults, platform::Scheduler& scheduler, LogManager& log)
    : host_(host), requests_(requests), latch_(latch), defaults_(defaults), scheduler_(scheduler), log_(log)
{
}

bool InhibitKeysMode::isDischargeActiveOrRecent() const
{
    if (host_.isDischargingByUs() || requests_.lastAppliedDischarge() == true) return true;
    return lastDischargeReleaseAt_ && scheduler_.elapsed() - *lastDischargeReleaseAt_ < kRecentDischarge;
}

// The override ends only after AC was seen, a flag kept in the user defaults, and only above the
// limit: with a limit of 80, an unplugged battery at 85% ends it, while one at exactly 80% does
// not.
bool InhibitKeysMode::endOverrideIfUnplugged(const BatteryFacts& battery)
{
    const rules::Inputs in = host_.chargingInputs();
    if (!in.chargeLimitOverrideActive || !in.manageEnabled) return false;
    const auto& sawAC = state::kOverrideSawAC;
    if (battery.isCharging || requests_.lastAppliedDischarge() == true || host_.isDischargingByUs()) {
        if (!sawAC.readFrom(defaults_)) sawAC.writeTo(defaults_, true);
        return false;
    }
    // A discharge in progress has already returned above, so what this first check adds is the 10
    // s after a release, when isCharging may still read false with the adapter connected.
    if (isDischargeActiveOrRecent() || !sawAC.readFrom(defaults_) || in.limitPercent >= battery.percent) return false;
    log_.log(QStringLiteral("ChargingService: one-time charge to 100% used (unplugged at %1%) — override off, %2% "
                            "limit back on")
                 .arg(battery.percent)
                 .arg(in.limitPercent),
             true);
    host_.setChargeLimitOverride(false);
    return true;
}

InhibitKeysMode::Pass InhibitKeysMode::applyDecision(const BatteryFacts& battery)
{
    const rules::Inputs in = host_.chargingInputs();
    const bool plugged = battery.isCharging || requests_.lastAppliedDischarge() == true || host_.isDischargingByUs();
    host_.notePluggedForNotifications(plugged);

    const rules::Allow allow =
        rules::shouldAllowCharging(in, battery.percent, battery.temperature, plugged, hasReachedLimit_);
    // Fed back into the next pass, so that a hold can depend on the limit having been reached
    // before and not only on the present percentage.
    hasReachedLimit_ = allow.hasReachedLimit;
    bool discharge = rules::shouldDischarge(in, battery.percent, plugged);
    const bool preventSleep = rules::shouldPreventSleep(in, allow.allow, battery.isCharging);

    // A send that returns false leaves the recorded value alone, so the next pass sees the
    // difference again and retries.
    if (requests_.lastAppliedAllowCharging() != allow.allow && requests_.sendChargingAllowed(allow.allow)) {
        log_.log(QStringLiteral("ChargingService: decision flip allow=%1 (pct=%2 limit=%3 temp=%4°C manage=%5 "
                                "sailing=%6/%7 heat=%8 override=%9 plugged=%10)")
                     .arg(boolText(allow.allow))
                     .arg(battery.percent)
                     .arg(rules::effectiveLimit(in))
                     .arg(QString::asprintf("%.0f", battery.temperature))
                     .arg(boolText(in.manageEnabled))
                     .arg(boolText(in.sailingModeEnabled))
                     .arg(in.sailingThresholdPercent)
                     .arg(boolText(allow.heatPause))
                     .arg(boolText(in.chargeLimitOverrideActive))
                     .arg(boolText(plugged)));
        requests_.setLastAppliedAllowCharging(allow.allow);
    }
    host_.setHeatPausedByUs(allow.heatPause);

    // A veto has to come before the comparison below: it turns the wish into false, which also
    // releases a discharge already applied.
    if (discharge && !latch_.mayEngage(host_.capabilityMode(), host_.yieldedToMacOSControls())) discharge = false;
    if (requests_.lastAppliedDischarge() != discharge && requests_.sendBatteryDischarge(discharge)) {
        log_.log(QStringLiteral("ChargingService: discharge flip %1 (auto=%2 force=%3 plugged=%4 ac=%5)")
                     .arg(boolText(discharge), boolText(in.autoDischargeEnabled), boolText(in.forceDischargeActive),
                          boolText(plugged), boolText(battery.isCharging)));
        requests_.setLastAppliedDischarge(discharge);
        if (discharge)
            latch_.recordEngage(in.forceDischargeActive);
        else
            lastDischargeReleaseAt_ = scheduler_.elapsed();
    }
    return {plugged, preventSleep};
}

void InhibitKeysMode::updateReassertTimer()
{
    const ChargingCapabilityMode mode = host_.capabilityMode();
    if (mode == ChargingCapabilityMode::firmwareLimit || mode == ChargingCapabilityMode::firmwareManaged ||
        host_.yieldedToMacOSControls()) {
        reassertTimer_.cancel();
        return;
    }
    if (requests_.lastAppliedAllowCharging() == false || requests_.lastAppliedDischarge() == true) {
        // An active timer is left to run: restarting it on each pass would put off the next send,
        // and passes less than 5 minutes apart would keep it from ever firing.
        if (!reassertTimer_.isActive())
            reassertTimer_ = scheduler_.scheduleRepeating(kReassertInterval, [this] { reassert(); });
        return;
    }
    reassertTimer_.cancel();
}

// Repeats only charging off and discharge on. The results of the sends are ignored, and the
// recorded values stay as they are.
void InhibitKeysMode::reassert()
{
    if (!host_.helperStatus().isRunning()) return;
    if (requests_.lastAppliedAllowCharging() == false) requests_.sendChargingAllowed(false);
    if (requests_.lastAppliedDischarge() == true) requests_.sendBatteryDischarge(true);
}

} // namespace charging
