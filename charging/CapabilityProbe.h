#pragma once

#include "charging/ChargingTypes.h"
#include "platform/Scheduler.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace charging {

class FirmwareLimitModes;
class HelperClient;
class NativeChargeLimitClient;
class NativeLimitMode;

// Finds out which charge control this Mac offers and settles the capability mode: on macOS 27 or later the charge
// limit of macOS when it can be driven, otherwise the helper's SMC probe (inhibit keys, the firmware band, BCLM, or
// none; an unusable SMC falls back to the macOS limit when that can be driven). The outcome is stored in the
// standard defaults for the diagnostics. Adopting the macOS limit starts its 600 s sync; the firmware band starts
// its 600 s re-assertion. Both timers repeat for the life of the object.
//
// A plain class owned by the charging service; main thread only. host and every dependency must outlive it; its
// timers do nothing once it is gone.
class CapabilityProbe {
public:
    static constexpr platform::Duration kNativeSyncInterval{600'000};
    static constexpr platform::Duration kFirmwareManagedReassertInterval{600'000};

    // What the probe needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingCapabilityMode capabilityMode() const = 0;
        virtual void setCapabilityMode(ChargingCapabilityMode mode) = 0;
        virtual void setCableLEDSupported(bool supported) = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        virtual void setNativeLimitError(std::optional<QString> error) = 0;
        virtual std::int64_t limitPercent() const = 0;
        // Stores the limit and runs the limit-change handling with the old value.
        virtual void adoptLimitPercent(std::int64_t percent) = 0;
        virtual bool forceDischargeActive() const = 0;
        // Stores forced discharge off and runs its change handling.
        virtual void stopForcedDischarge() = 0;
        virtual void reevaluate() = 0;
    };

    // All must outlive the probe.
    struct Dependencies {
        HelperClient& helper;
        NativeChargeLimitClient& nativeClient;
        NativeLimitMode& nativeMode;
        FirmwareLimitModes& firmwareModes;
        platform::UserDefaults& defaults; // the standard domain
        platform::Scheduler& scheduler;
        const platform::SystemInfo& systemInfo;
        foundation::LogManager& log;
    };

    CapabilityProbe(Host& host, Dependencies dependencies);
    CapabilityProbe(const CapabilityProbe&) = delete;
    CapabilityProbe& operator=(const CapabilityProbe&) = delete;

    // At start, while the mode is unknown: adopts the macOS charge limit on macOS 27 or later when it can be driven,
    // else records why not and leaves the mode to the SMC probe.
    void checkNativeLimitAvailability();
    // Asks the helper which SMC keys answer, while the mode is unknown or nativeLimit; unwatched, so an unanswered
    // probe changes nothing.
    void probe();

private:
    void handleReport(const QString& report, const QStringList& keys);
    void adoptNativeLimitMode(const QString& reason);
    // Starts a repeating timer in an empty slot; a running one is left alone.
    void ensureRepeatingTimer(platform::TimerHandle& slot, platform::Duration interval, std::function<void()> action);

    Host& host_;
    Dependencies deps_;
    platform::TimerHandle nativeSyncTimer_;
    platform::TimerHandle firmwareManagedReassertTimer_;
};

} // namespace charging
