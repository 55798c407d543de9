/*
 * Watches the charge-control settings and routes each change to the host, which forgets the hold
 * where the setting alters it and then decides, at once or through a shared debounce timer. The
 * constructor registers the observers, and onSettingChange wraps each handler so that
 * settingDidChange follows it, even where the handler does nothing. Two handlers also write the
 * other's setting to keep forced discharge and the charge to full apart.
 */
#include "charging/ChargeSettingHandlers.h"

#include "charging/ChargingStateKeys.h"

#include "battery/ChargeControlSettings.h"

using namespace battery;

namespace charging {

ChargeSettingHandlers::ChargeSettingHandlers(Host& host, battery::ChargeControlSettings& settings,
                                             platform::UserDefaults& defaults, platform::Scheduler& scheduler)
    : host_(host), settings_(settings), defaults_(defaults), scheduler_(scheduler)
{
    using std::int64_t;
    onSettingChange(settings_.manageEnabled, [this](bool, bool) { manageEnabledDidChange(); });
    onSettingChange(settings_.limitPercent, [this](int64_t, int64_t value) { limitPercentDidChange(value); });
    onSettingChange(settings_.sailingModeEnabled, [this](bool, bool) {
        host_.resetHold();
        host_.reevaluate();
    });
    onSettingChange(settings_.sailingThresholdPercent, [this](int64_t, int64_t) {
        host_.resetHold();
        scheduleReevaluate();
    });
    onSettingChange(settings_.autoDischargeEnabled, [this](bool, bool) {
        host_.autoDischargeDidChange(settings_.autoDischargeEnabled.get());
        host_.reevaluate();
    });
    // Only switching on clears the other setting. The other's handler then finds its own setting
    // off and writes nothing back, so the two cannot switch each other in a loop.
    onSettingChange(settings_.forceDischargeActive, [this](bool, bool) {
        // Forced discharge and the one-time charge to full exclude each other.
        if (settings_.forceDischargeActive.get() && settings_.limitOverrideActive.get())
            settings_.limitOverrideActive.set(false);
        host_.reevaluate();
    });
    onSettingChange(settings_.limitOverrideActive,
                    [this](bool previous, bool) { chargeLimitOverrideDidChange(previous); });
    // The heat threshold alters no hold; the debounced pass takes it up, so a slider drag decides once.
    onSettingChange(settings_.heatThresholdCelsius, [this](int64_t, int64_t) { scheduleReevaluate(); });
    // Heat protection, sleep prevention and the cable light have no change handling: the next pass reads them.
    onSettingChange(settings_.heatProtectionEnabled, [](bool, bool) {});
    onSettingChange(settings_.sleepPreventionEnabled, [](bool, bool) {});
    onSettingChange(settings_.cableLEDEnabled, [](bool, bool) {});
}

template <typename T, typename Handler>
void ChargeSettingHandlers::onSettingChange(platform::Setting<T>& setting, Handler handler)
{
    // The returned token is stored because the observation ends with it. handler is captured by
    // value, as the parameter is gone once registration returns.
    observers_.push_back(setting.onChange([this, handler](const T& previous, const T& value) {
        handler(previous, value);
        host_.settingDidChange();
    }));
}

void ChargeSettingHandlers::scheduleReevaluate()
{
    // Replacing the handle drops the pending pass: changes at 0 and 200 ms lead to a single pass
    // at 450 ms.
    debounceTimer_ = scheduler_.schedule(kDebounce, [this] { host_.reevaluate(); });
}

void ChargeSettingHandlers::manageEnabledDidChange()
{
    // The hold is forgotten before the pass, so that the pass sends it again instead of taking it
    // as already applied.
    host_.resetHold();
    host_.reevaluate();
    // Switching management on asks for the helper, whoever flipped the switch.
    if (settings_.manageEnabled.get() && !host_.helperStatus().isRunning() &&
        host_.capabilityMode() != ChargingCapabilityMode::nativeLimit)
        host_.registerHelper();
}

void ChargeSettingHandlers::limitPercentDidChange(std::int64_t value)
{
    host_.resetHold();
    scheduleReevaluate();
    // Not debounced: each step of a slider drag is published, while the decision waits for the
    // last one.
    host_.announceLimitPercent(value);
}

void ChargeSettingHandlers::chargeLimitOverrideDidChange(bool previous)
{
    const bool active = settings_.limitOverrideActive.get();
    if (active && settings_.forceDischargeActive.get()) settings_.forceDischargeActive.set(false);
    // Stored before the decision below, when the override ends as well as when it starts, so that
    // one override leaves no true behind for the next.
    state::kOverrideSawAC.writeTo(defaults_, false);
    if (active && !previous) host_.notify(NotificationKind::overrideOn);
    host_.resetHold();
    host_.reevaluate();
}

} // namespace charging
