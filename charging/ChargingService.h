#pragma once

#include "battery/ChargeControlSettings.h"
#include "charging/CableLight.h"
#include "charging/CapabilityProbe.h"
#include "charging/ChargeInhibitRequests.h"
#include "charging/ChargeSettingHandlers.h"
#include "charging/ChargingDecision.h"
#include "charging/ChargingRules.h"
#include "charging/ChargingToasts.h"
#include "charging/ChargingTypes.h"
#include "charging/FakeBatteryNote.h"
#include "charging/FirmwareLimitModes.h"
#include "charging/HelperClient.h"
#include "charging/HelperLifecycle.h"
#include "charging/InhibitKeysMode.h"
#include "charging/NativeLimitMode.h"
#include "charging/QuitRelease.h"
#include "charging/SleepPrevention.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
class LogSnagService;
} // namespace foundation

namespace battery {
class BatteryService;
} // namespace battery

namespace platform {
class BackgroundWork;
class NativeChargeLimitFramework;
class ServiceManagement;
class SystemInfo;
class UserDefaults;
class UserNotificationCenter;
} // namespace platform

namespace charging {

class DischargeSafetyLatch;
class NativeChargeLimitClient;

// Posted on the in-process notification centre, no object, whenever isDischargingByUs() really changed.
inline constexpr const char* kDischargeStateDidChangeNotification = "io.tarnwick.ambrel.dischargeStateDidChange";

// The charge-control engine: holds the charging settings and the published charge-control state, finds out which
// control this Mac offers (the helper's inhibit keys, the firmware's BCLM or band, or the charge limit of macOS),
// decides on every change whether the battery may charge, must be held or must run from the battery while plugged
// in, and applies that through the privileged helper or macOS. It registers and watches the helper and latches
// discharge off when discharging misbehaves. Each of those jobs is a plain class of its own (the probe, the decision
// pass and its modes, the setting handling, the helper's requests and life, the toasts, the quit release); the
// service publishes their state and wires them to each other, the battery service and the platform.
//
// One instance per process, owned by the process services. Main thread only: XPC replies, timers and observers
// reach it through the scheduler and do nothing once it is gone. Settings are read from the standard defaults at
// each use; a change from any writer (the setters below, the alert store, an outside defaults write) runs the same
// change handling, once per real change. Every published property has a …Changed(value) signal emitted only on a
// real change, followed by changed().
//
// Every command that changes the hardware is remembered as last applied (empty = unknown); a decision sends only
// when the wanted value differs. A dropped connection, a failed reply or a setting that alters the hold forgets it.
class ChargingService : public QObject {
    Q_OBJECT

public:
    // All must outlive the service.
    struct Dependencies {
        platform::UserDefaults& defaults; // the standard domain
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::ServiceManagement& serviceManagement;
        const platform::SystemInfo& systemInfo;
        platform::UserNotificationCenter& userNotifications;
        platform::NativeChargeLimitFramework& nativeChargeLimit;
        // The idle-sleep assertion while charging toward the limit.
        platform::PowerAssertions& powerAssertions;
        // Makes the connection to the helper's Mach service, privileged.
        HelperClient::ConnectionFactory makeHelperConnection;
        // Where the application runs from (logged when the registration is refused); empty: the main bundle's.
        QString bundlePath = {};
        // The helper's "Charging Helper Unreachable" and "… Recovered" events; none are sent when null.
        foundation::LogSnagService* logSnag = nullptr;
        // Opens a System Settings page (the Login Items page); nothing is opened when empty.
        std::function<void(const QUrl&)> openURL = {};
        // The user's home folder, written "~" in logs and reports; empty: the process's.
        QString homePath = {};
        // Where the power manager's assertions and the boot time are asked, off the main thread; null asks on the
        // main thread (fakes that answer at once).
        platform::BackgroundWork* background = nullptr;
    };

    static constexpr platform::Duration kDebounce = ChargeSettingHandlers::kDebounce;
    static constexpr std::int64_t kExpectedHelperProtocol = 7;

    using LowPowerModeCompletion = ChargeInhibitRequests::LowPowerModeCompletion;

    explicit ChargingService(Dependencies dependencies, QObject* parent = nullptr);
    ~ChargingService() override;

    // Starts charge control over the application's battery service; acts once only (the battery service must
    // outlive the service or be destroyed first, which stops the decision).
    void start(battery::BatteryService& battery);
    // On quit: releases a discharge this application applied and calls done exactly once, when the helper has
    // answered the release or after 2 s, or at once when nothing had to be sent.
    void prepareForQuit(std::function<void()> done);
    // start() has run, with a battery service that still exists.
    bool isStarted() const { return !battery_.isNull(); }

    // Settings (stored at once; the change handling follows from the store, as it does for every other writer).
    // A value outside the setting's range is refused and nothing is stored.
    battery::ChargeControlSettings& settings() { return settings_; }
    const battery::ChargeControlSettings& settings() const { return settings_; }
    bool manageEnabled() const { return settings_.manageEnabled.get(); }
    std::int64_t limitPercent() const { return settings_.limitPercent.get(); }
    bool sailingModeEnabled() const { return settings_.sailingModeEnabled.get(); }
    std::int64_t sailingThresholdPercent() const { return settings_.sailingThresholdPercent.get(); }
    bool heatProtectionEnabled() const { return settings_.heatProtectionEnabled.get(); }
    std::int64_t heatThresholdCelsius() const { return settings_.heatThresholdCelsius.get(); }
    bool sleepPreventionEnabled() const { return settings_.sleepPreventionEnabled.get(); }
    bool cableLEDEnabled() const { return settings_.cableLEDEnabled.get(); }
    bool autoDischargeEnabled() const { return settings_.autoDischargeEnabled.get(); }
    bool forceDischargeActive() const { return settings_.forceDischargeActive.get(); }
    bool chargeLimitOverrideActive() const { return settings_.limitOverrideActive.get(); }
    void setManageEnabled(bool enabled) { settings_.manageEnabled.set(enabled); }
    void setLimitPercent(std::int64_t percent) { settings_.limitPercent.set(percent); }
    void setSailingModeEnabled(bool enabled) { settings_.sailingModeEnabled.set(enabled); }
    void setSailingThresholdPercent(std::int64_t points) { settings_.sailingThresholdPercent.set(points); }
    void setHeatProtectionEnabled(bool enabled) { settings_.heatProtectionEnabled.set(enabled); }
    void setHeatThresholdCelsius(std::int64_t celsius) { settings_.heatThresholdCelsius.set(celsius); }
    void setSleepPreventionEnabled(bool enabled) { settings_.sleepPreventionEnabled.set(enabled); }
    void setCableLEDEnabled(bool enabled) { settings_.cableLEDEnabled.set(enabled); }
    void setAutoDischargeEnabled(bool enabled) { settings_.autoDischargeEnabled.set(enabled); }
    void setForceDischargeActive(bool active) { settings_.forceDischargeActive.set(active); }
    void setChargeLimitOverrideActive(bool active) { settings_.limitOverrideActive.set(active); }

    // Published state.
    ChargingHelperStatus helperStatus() const { return helperStatus_; }
    bool isChargingPausedByUs() const { return isChargingPausedByUs_; }
    bool isHeatPausedByUs() const { return isHeatPausedByUs_; }
    bool isDischargingByUs() const { return isDischargingByUs_; }
    bool isPreventingSleep() const { return isPreventingSleep_; }
    const std::optional<QString>& lastErrorMessage() const { return lastErrorMessage_; }
    std::optional<std::int64_t> helperProtocolVersion() const { return helperProtocolVersion_; }
    bool helperNeedsRestart() const { return helperNeedsRestart_; }
    ChargingCapabilityMode capabilityMode() const { return capabilityMode_; }
    bool dischargeSafetyLatched() const { return dischargeSafetyLatched_; }
    std::optional<DischargeSafetyReason> dischargeSafetyReason() const { return dischargeSafetyReason_; }
    std::optional<QString> nativeLimitError() const { return nativeLimitError_; }
    bool cableLEDSupported() const { return cableLEDSupported_; }
    bool macOSChargingInterference() const { return macOSChargingInterference_; }
    // The app has stopped fighting macOS's own charging controls in the current hold.
    bool yieldedToMacOSControls() const { return sleepPrevention_->yieldedToMacOSControls(); }

    // The developer tools' emulation switches: they change only what the user interface shows; no decision and no
    // helper call reads them.
    using DebugEmulation = ChargingDebugEmulation;
    const DebugEmulation& debugEmulation() const { return debugEmulation_; }
    void setDebugEmulation(const DebugEmulation& emulation);
    // The developer tools' previews: a charging toast of the kind (through the same request, and so the same master
    // switch, as a real one), and the paused-by-us flag shown flipped, in memory only (the next confirmed charging
    // write sets it again; nothing is sent).
    void previewNotification(NotificationKind kind) { Q_EMIT chargingNotificationRequested(kind); }
    void previewChargingPausedByUs(bool paused);

    // Derived queries.
    // Charge management holds the battery now, and the control that holds it confirmed it: never a hold the
    // helper or macOS has not acknowledged.
    bool isHoldingCharge() const;
    // The mode as the user interface shows it (the emulation switches first); the decision uses capabilityMode().
    ChargingCapabilityMode effectiveCapabilityMode() const;
    // Discharging now, a discharge applied, or released less than 10 s ago.
    bool isDischargeActiveOrRecent() const;
    // Running, with a helper of protocol 7 or more.
    bool isHelperReady() const;
    // "kern.osversion", or "?" when unreadable; read once.
    QString osBuildVersion() const;
    // The build string ends in a lowercase letter (a pre-release system).
    bool isBetaOS() const;
    // What the charging page shows while the macOS charge limit holds the battery.
    NativeLimitHoldState nativeLimitHoldState() const;
    // The limit the decision holds at: 100 while the one-time override is on.
    std::int64_t effectiveLimit() const;

    // One decision pass. Also run by the charging page.
    void reevaluate();
    // One pass 0.25 s after the last call (a setting without change handling, such as the heat threshold slider).
    void scheduleReevaluate();
    // Registers the helper's daemon and refreshes the status.
    void registerHelper();
    void refreshHelperStatus();
    // Releases the charge controls, unregisters the helper's daemon and refreshes (the developer menu).
    void uninstallHelper();
    void openLoginItemsSettings();
    // The explanation of a refused registration, shown instead of the plain status while it applies.
    std::optional<QString> registerFailureGuidance() const
    {
        return lifecycle_->registration().registerFailureGuidance();
    }
    bool isReinstallingHelper() const { return lifecycle_->reinstall().isRunning(); }
    // The helper's health: the user's reinstall (the helper banner, the developer panel) and the "user-recheck" of
    // the developer panel go to it directly.
    HelperHealth& helperHealth() { return lifecycle_->health(); }
    // Switches Low Power Mode through the helper; completion runs exactly once, on the main thread.
    void setLowPowerMode(bool on, LowPowerModeCompletion completion);
    // The cable light; the charging debug panel's light tools and readouts use it directly (their changes are also
    // published as lastLEDProbeResultChanged and ledOriginalValuesChanged below).
    CableLight& cableLight() { return *cableLight_; }
    const CableLight& cableLight() const { return *cableLight_; }
    // The discharge safety latch; the developer tools' latch buttons trip and clear it directly.
    DischargeSafetyLatch& dischargeSafetyLatch() { return *latch_; }
    // Where the system calls of the helper's registration run; tests drain it.
    platform::SerialQueue& systemQueue() { return systemQueue_; }

Q_SIGNALS:
    void helperStatusChanged(const ChargingHelperStatus& value);
    void isChargingPausedByUsChanged(bool value);
    void isHeatPausedByUsChanged(bool value);
    void isDischargingByUsChanged(bool value);
    void isPreventingSleepChanged(bool value);
    void lastErrorMessageChanged(const std::optional<QString>& value);
    void helperProtocolVersionChanged(std::optional<std::int64_t> value);
    void helperNeedsRestartChanged(bool value);
    void capabilityModeChanged(ChargingCapabilityMode value);
    void dischargeSafetyLatchedChanged(bool value);
    void dischargeSafetyReasonChanged(std::optional<DischargeSafetyReason> value);
    void nativeLimitErrorChanged(const std::optional<QString>& value);
    void cableLEDSupportedChanged(bool value);
    void macOSChargingInterferenceChanged(bool value);
    void lastLEDProbeResultChanged(const QString& value);
    void ledOriginalValuesChanged(const std::map<QString, std::int64_t>& value);
    void debugEmulationChanged(const ChargingService::DebugEmulation& value);
    // The stored charge limit changed, whoever wrote it (the service's setter, the alert store, macOS's own limit
    // adopted, an outside defaults write); followed by changed(), as is a change of any other setting.
    void limitPercentChanged(std::int64_t value);
    // A charging toast is due (the toast presenter shows it).
    void chargingNotificationRequested(NotificationKind kind);
    // After any published change.
    void changed();

private:
    // Implements the parts' Host interfaces over the members below (ChargingServiceHosts.h).
    class Hosts;

    // Each publishes a real change: the property's signal, then changed().
    template <typename T, typename Signal> void publish(T& field, const T& value, Signal signal);
    void setHelperStatus(const ChargingHelperStatus& status);
    void setChargingPausedByUs(bool paused);
    void setHeatPausedByUs(bool value);
    // Also posted on the in-process notification centre.
    void setDischargingByUs(bool value);
    void setPreventingSleep(bool value);
    void setMacOSChargingInterference(bool value);
    void setLastErrorMessage(std::optional<QString> message);
    void setHelperProtocolVersion(std::optional<std::int64_t> value);
    // Also starts or stops the helper's reachability probes.
    void setHelperNeedsRestart(bool value);
    void setCapabilityMode(ChargingCapabilityMode mode);
    void setNativeLimitError(std::optional<QString> value);
    void setCableLEDSupported(bool value);

    rules::Inputs chargingInputs() const;
    // The Mac's own limit mode started or stopped holding the charge: nothing of ours to do but the toast.
    void systemHoldingChargeDidChange(bool holding);
    // A task for the scheduler that runs only while the service exists.
    platform::Task guarded(std::function<void()> task);
    void log(const QString& message, bool flush = false);

    Dependencies deps_;
    // The service-management calls, off the main thread; declared early so it outlives their users.
    platform::SerialQueue systemQueue_{QStringLiteral("io.tarnwick.ambrel.charging.system")};
    battery::ChargeControlSettings settings_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    // Published.
    ChargingHelperStatus helperStatus_ = ChargingHelperStatus::notRegistered();
    bool isChargingPausedByUs_ = false;
    bool isHeatPausedByUs_ = false;
    bool isDischargingByUs_ = false;
    bool isPreventingSleep_ = false;
    std::optional<QString> lastErrorMessage_;
    std::optional<std::int64_t> helperProtocolVersion_;
    bool helperNeedsRestart_ = false;
    ChargingCapabilityMode capabilityMode_ = ChargingCapabilityMode::unknown;
    bool dischargeSafetyLatched_ = false;
    std::optional<DischargeSafetyReason> dischargeSafetyReason_;
    DebugEmulation debugEmulation_;
    std::optional<QString> nativeLimitError_;
    bool cableLEDSupported_ = true;
    bool macOSChargingInterference_ = false;

    // Internal state.
    QPointer<battery::BatteryService> battery_;
    std::optional<QDateTime> lastSystemWakeAt_;
    mutable std::optional<QString> osBuildVersion_;
    ChargingToasts toasts_{deps_.log};
    FakeBatteryNote fakeBatteryNote_;

    std::vector<platform::ObserverToken> observers_;
    std::vector<QMetaObject::Connection> batteryConnections_;

    // Declared after the state they read, so they go first; the parts hold hosts_, which goes after them.
    std::unique_ptr<Hosts> hosts_;
    std::unique_ptr<HelperClient> helper_;
    std::unique_ptr<DischargeSafetyLatch> latch_;
    std::unique_ptr<NativeChargeLimitClient> nativeClient_;
    std::unique_ptr<NativeLimitMode> nativeMode_;
    std::unique_ptr<FirmwareLimitModes> firmwareModes_;
    std::unique_ptr<ChargeInhibitRequests> requests_;
    std::unique_ptr<InhibitKeysMode> inhibitMode_;
    std::unique_ptr<CapabilityProbe> capabilityProbe_;
    std::unique_ptr<SleepPrevention> sleepPrevention_;
    std::unique_ptr<CableLight> cableLight_;
    std::unique_ptr<QuitRelease> quit_;
    std::unique_ptr<ChargingDecision> decision_;
    std::unique_ptr<HelperLifecycle> lifecycle_;
    std::unique_ptr<ChargeSettingHandlers> settingHandlers_;
};

} // namespace charging
