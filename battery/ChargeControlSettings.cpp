/*
 * Binds the charge-control settings to their UserDefaults keys and posts a notification when the
 * manage switch or the limit changes. The allowed limit range follows the charging mode, which the
 * controller's callback reports when one is set and the persisted mode string supplies otherwise.
 * stored() gathers several values into one struct.
 */
#include "battery/ChargeControlSettings.h"

#include "platform/UserDefaults.h"

namespace battery {

namespace cs = chargesettings;

ChargeControlSettings::ChargeControlSettings(platform::UserDefaults& defaults,
                                             platform::NotificationCenter& notificationCenter)
    : manageEnabled(defaults, cs::kManageEnabled), limitPercent(defaults, cs::kLimitPercent),
      limitOverrideActive(defaults, cs::kLimitOverrideActive), sailingModeEnabled(defaults, cs::kSailingModeEnabled),
      sailingThresholdPercent(defaults, cs::kSailingThresholdPercent),
      heatProtectionEnabled(defaults, cs::kHeatProtectionEnabled),
      heatThresholdCelsius(defaults, cs::kHeatThresholdCelsius),
      sleepPreventionEnabled(defaults, cs::kSleepPreventionEnabled), cableLEDEnabled(defaults, cs::kCableLEDEnabled),
      autoDischargeEnabled(defaults, cs::kAutoDischargeEnabled),
      forceDischargeActive(defaults, cs::kForceDischargeActive),
      capabilityModeDetected(defaults, cs::kCapabilityModeDetected), defaults_(defaults),
      notificationCenter_(notificationCenter)
{
    // The handler drops the values it receives and posts only a name, so receivers must read the
    // settings again. It captures this, so the object must stay at its address while the observers
    // can fire.
    const auto post = [this](const auto&, const auto&) {
        notificationCenter_.post(QString::fromLatin1(kChargeConfigDidChangeNotification));
    };
    manageObserver_ = manageEnabled.onChange(post);
    limitObserver_ = limitPercent.onChange(post);
}

ChargeControlSettings::Stored ChargeControlSettings::stored() const
{
    Stored s;
    s.capabilityModeDetected = capabilityModeDetected.stored();
    s.manageEnabled = manageEnabled.get();
    s.limitOverrideActive = limitOverrideActive.get();
    s.limitPercent = limitPercent.get();
    s.sailingModeEnabled = sailingModeEnabled.get();
    s.sailingThresholdPercent = sailingThresholdPercent.get();
    return s;
}

bool ChargeControlSettings::isNativeLimitMode() const
{
    // A set callback wins even when it answers false; the persisted mode counts only without one.
    if (controller_.isNativeLimitMode) return controller_.isNativeLimitMode();
    return capabilityModeDetected.stored() == QStringLiteral("nativeLimit");
}

ChargeControlSettings::LimitRange ChargeControlSettings::limitRange() const
{
    // A limit of 60 fits the second range but not the native one; limitPercent itself is left
    // unchanged.
    return isNativeLimitMode() ? LimitRange{80, 100} : LimitRange{50, 100};
}

void ChargeControlSettings::registerHelper() const
{
    // Without a callback this returns silently, so the caller cannot tell that nothing was
    // registered.
    if (controller_.registerHelper) controller_.registerHelper();
}

} // namespace battery
