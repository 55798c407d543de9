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

    // Interface: SleepPrevention::Host
    void preventingSleepDidChange(bool preventing) override;
    void interferenceDidChange(bool interfering) override;
    void reassertHold() override;
    void decideAgain() override;

    // Interface: CableLight::Host (with setCableLEDSupported and setLastErrorMessage)
    std::optional<CableLight::Facts> lightFacts() const override;
    void lastLEDProbeResultDidChange(const QString& result) override;
    void ledOriginalValuesDidChange(const std::map<QString, std::int64_t>& values) override;
    // The Mac's own limit mode started or stopped holding the charge: nothing of ours to do.
    void systemHoldingChargeDidChange(bool holding);
    // Signalled only: AlertCoordinator turns the request into the charging toast.
    void notify(NotificationKind kind) override;

    // Interface: ChargeInhibitRequests::Host (with the members above)
    void chargingPauseConfirmed() override;

    // Interface: CapabilityProbe::Host (with the members above)
    void stopForcedDischarge() override;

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
    bool started_ = false;
    std::optional<QDateTime> lastSystemWakeAt_;
    mutable std::optional<QString> osBuildVersion_;
    ChargingToasts toasts_{deps_.log};
    FakeBatteryNote fakeBatteryNote_;

    std::vector<platform::ObserverToken> observers_;
    std::vector<QMetaObject::Connection> batteryConnections_;

    // Declared after the state they read, so they go first.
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
