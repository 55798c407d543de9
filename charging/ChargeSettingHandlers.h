#pragma once

#include "charging/ChargingTypes.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Setting.h"

#include <cstdint>
#include <vector>

namespace battery {
class ChargeControlSettings;
} // namespace battery

namespace platform {
class UserDefaults;
} // namespace platform

namespace charging {

// The change handling of each charge-control setting, whichever writer stored it (the service's setters, the alert
// store, macOS's own limit adopted, an outside defaults write), once per real change:
// - management, sailing and the one-time charge to full forget the applied hold and decide at once; the limit and the
//   sailing threshold forget it and decide 0.25 s after the last change, as does the heat threshold without
//   forgetting it, so a slider drag decides once;
// - switching management on asks for the helper, unless it runs or macOS's own limit needs none;
// - forced discharge and the one-time charge to full exclude each other, whichever came last wins;
// - heat protection, sleep prevention and the cable light are read by the next pass.
// Every handled change ends in the host's settingDidChange().
//
// A plain class owned by the charging service; main thread only. Everything passed in must outlive it; its
// observers and its debounce timer go with it.
class ChargeSettingHandlers {
public:
    static constexpr platform::Duration kDebounce{250};

    // What the handling needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual ChargingCapabilityMode capabilityMode() const = 0;
        virtual void registerHelper() = 0;
        // Forgets the applied hold, so the next pass sends it again and sailing starts afresh.
        virtual void resetHold() = 0;
        virtual void reevaluate() = 0;
        // The discharge safety latch follows the automatic discharge switch.
        virtual void autoDischargeDidChange(bool enabled) = 0;
        virtual void notify(NotificationKind kind) = 0;
        // The stored limit changed (published before settingDidChange()).
        virtual void announceLimitPercent(std::int64_t percent) = 0;
        virtual void settingDidChange() = 0;
    };

    ChargeSettingHandlers(Host& host, battery::ChargeControlSettings& settings, platform::UserDefaults& defaults,
                          platform::Scheduler& scheduler);
    ChargeSettingHandlers(const ChargeSettingHandlers&) = delete;
    ChargeSettingHandlers& operator=(const ChargeSettingHandlers&) = delete;

    // One pass 0.25 s after the last call; an earlier pending one is dropped.
    void scheduleReevaluate();

private:
    template <typename T, typename Handler> void onSettingChange(platform::Setting<T>& setting, Handler handler);
    void manageEnabledDidChange();
    void limitPercentDidChange(std::int64_t value);
    void chargeLimitOverrideDidChange(bool previous);

    Host& host_;
    battery::ChargeControlSettings& settings_;
    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    platform::TimerHandle debounceTimer_;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace charging
