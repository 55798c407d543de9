/*
 * Connects the charge-control parts to each other, to the battery and to the stored settings, and
 * holds the state they publish. Battery readings, setting changes and helper events come in here,
 * and the decision pass in decision_ turns them into requests to the helper or to macOS. The parts
 * report back through hosts_ to the private setters, which emit signals only on a real change.
 * Whether charge is really held is worked out from what the parts have confirmed, not from the
 * published pause flag. Construct the service first, then call start() once the battery service
 * exists; until then no battery signal triggers a decision.
 */
#include "charging/ChargingService.h"

#include "battery/BatteryService.h"
#include "battery/ChargeControlSettings.h"
#include "charging/ChargeHoldFacts.h"
#include "charging/ChargingServiceHosts.h"
#include "charging/DischargeSafetyLatch.h"
#include "charging/NativeChargeLimitClient.h"
#include "charging/OsBuildVersion.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/BundleInfo.h"
#include "platform/SleepWake.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

using namespace battery;

namespace charging {

// The order of construction matters. Each part is handed references to parts made before it, so
// moving one up would dereference an empty pointer. It is also the order in which the members are
// declared, so destruction takes a part away before the parts it refers to.
ChargingService::ChargingService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), settings_(deps_.defaults, deps_.notifications)
{
    // Both paths are filled in before lifecycle_ is built from them further down.
    if (deps_.bundlePath.isEmpty()) deps_.bundlePath = platform::BundleInfo::main().bundlePath();
    if (deps_.homePath.isEmpty()) deps_.homePath = QDir::homePath();

    hosts_ = std::make_unique<Hosts>(*this);
    // The gate below reads lifecycle_, which is still null at this point. That works because
    // helperStatus_ starts as not registered, so the && stops before lifecycle_ is touched. Keep
    // the status test first.
    helper_ = std::make_unique<HelperClient>(deps_.makeHelperConnection, deps_.scheduler);
    // No connection while the helper is not running or is being reinstalled.
    helper_->setConnectionGate([this] { return helperStatus_.isRunning() && !lifecycle_->reinstall().isRunning(); });
    connect(helper_.get(), &HelperClient::connectionLost, this, [this] { hosts_->resetHelperConnection(); });

    // The callback clears both discharge settings in the store instead of telling the helper
    // directly, so a trip takes the same path as a user switching them off.
    latch_ = std::make_unique<DischargeSafetyLatch>(
        DischargeSafetyLatch::Dependencies{deps_.defaults, deps_.scheduler, deps_.log, deps_.userNotifications,
                                           deps_.systemInfo, deps_.background},
        [this] {
            // Each store runs its change handling, which decides.
            setAutoDischargeEnabled(false);
            setForceDischargeActive(false);
        });
    // The latch may already be set when it is built, so its state is copied straight into the
    // fields. The connections below carry only later changes, and no signal is emitted during
    // construction.
    dischargeSafetyLatched_ = latch_->isLatched();
    dischargeSafetyReason_ = latch_->reason();
    connect(latch_.get(), &DischargeSafetyLatch::latchedChanged, this, [this](bool latched) {
        publish(dischargeSafetyLatched_, latched, &ChargingService::dischargeSafetyLatchedChanged);
    });
    connect(latch_.get(), &DischargeSafetyLatch::reasonChanged, this,
            [this](std::optional<DischargeSafetyReason> reason) {
                publish(dischargeSafetyReason_, reason, &ChargingService::dischargeSafetyReasonChanged);
            });

    nativeClient_ = std::make_unique<NativeChargeLimitClient>(deps_.nativeChargeLimit, deps_.log);
    nativeMode_ =
        std::make_unique<NativeLimitMode>(*hosts_, *nativeClient_, deps_.defaults, deps_.scheduler, deps_.log);
    firmwareModes_ = std::make_unique<FirmwareLimitModes>(*hosts_, *helper_, deps_.log);
    requests_ = std::make_unique<ChargeInhibitRequests>(*hosts_, *helper_, deps_.scheduler, deps_.log);
    inhibitMode_ =
        std::make_unique<InhibitKeysMode>(*hosts_, *requests_, *latch_, deps_.defaults, deps_.scheduler, deps_.log);
    capabilityProbe_ = std::make_unique<CapabilityProbe>(
        *hosts_, CapabilityProbe::Dependencies{*helper_, *nativeClient_, *nativeMode_, *firmwareModes_, deps_.defaults,
                                               deps_.scheduler, deps_.systemInfo, deps_.log});
    sleepPrevention_ = std::make_unique<SleepPrevention>(*hosts_, deps_.powerAssertions, deps_.log, deps_.background);
    cableLight_ = std::make_unique<CableLight>(*hosts_, *helper_, deps_.scheduler, deps_.log);
    quit_ = std::make_unique<QuitRelease>(*requests_, *cableLight_, deps_.scheduler);
    decision_ = std::make_unique<ChargingDecision>(
        *hosts_, ChargingDecision::Parts{*inhibitMode_, *firmwareModes_, *nativeMode_, *requests_, *sleepPrevention_,
                                         *cableLight_, *quit_});
    lifecycle_ = std::make_unique<HelperLifecycle>(
        *hosts_, HelperLifecycle::Dependencies{deps_.scheduler, deps_.log, deps_.defaults, deps_.serviceManagement,
                                               systemQueue_, *helper_, deps_.makeHelperConnection, deps_.bundlePath,
                                               deps_.homePath, deps_.openURL, deps_.logSnag});

    // The work goes through the scheduler instead of running inside the notification. Dropping the
    // observer token cannot recall a task already posted, hence the guard as well.
    observers_.push_back(deps_.notifications.addObserver(
        QString::fromLatin1(platform::kApplicationDidBecomeActiveNotification), nullptr,
        [this](const platform::Notification&) { deps_.scheduler.post(guarded([this] { refreshHelperStatus(); })); }));
    observers_.push_back(deps_.notifications.addObserver(
        QString::fromLatin1(platform::kWorkspaceDidWakeNotification), nullptr, [this](const platform::Notification&) {
            deps_.scheduler.post(guarded([this] { lastSystemWakeAt_ = deps_.scheduler.now(); }));
        }));
    settingHandlers_ = std::make_unique<ChargeSettingHandlers>(*hosts_, settings_, deps_.defaults, deps_.scheduler);
    // Three callbacks for the settings: whether the helper runs, how to request its registration,
    // and whether the macOS limit is the mode in use. They read the fields when called, so the
    // answers follow later changes of state.
    settings_.setController({[this] { return helperStatus_.isRunning(); },
                             // Switching management on has already registered it; a second request is only for a
                             // helper that is not registered at all or failed to.
                             [this] {
                                 if (helperStatus_.kind == ChargingHelperStatus::Kind::notRegistered ||
                                     helperStatus_.kind == ChargingHelperStatus::Kind::error)
                                     registerHelper();
                             },
                             [this] { return capabilityMode_ == ChargingCapabilityMode::nativeLimit; }});
}

ChargingService::~ChargingService()
{
    // Nothing may call back into a half-destroyed service.
    observers_.clear();
    // Destroyed by hand because the handlers react to settings and would otherwise live until the
    // members are torn down.
    settingHandlers_.reset();
    // Qt would drop these connections by itself, but only in the QObject destructor, which runs
    // after this class's members are gone. A battery signal in between would reach destroyed
    // parts.
    for (const auto& connection : batteryConnections_)
        disconnect(connection);
}

// Wraps a task so that it does nothing once the service is gone. The task holds only a weak
// pointer to lifetime_, so a pending task does not prolong the service's life. The lock is
// released before the task runs, so this relies on tasks and the destructor sharing the main
// thread.
platform::Task ChargingService::guarded(std::function<void()> task)
{
    return [alive = std::weak_ptr<int>(lifetime_), task = std::move(task)] {
        if (alive.lock()) task();
    };
}

void ChargingService::log(const QString& message, bool flush)
{
    deps_.log.log(message, flush);
}

// --- published state

template <typename T, typename Signal> void ChargingService::publish(T& field, const T& value, Signal signal)
{
    // The field is written before the signals go out, so a slot that reads the getter already sees
    // the new value.
    if (field == value) return;
    field = value;
    Q_EMIT(this->*signal)(field);
    Q_EMIT changed();
}

void ChargingService::setHelperStatus(const ChargingHelperStatus& status)
{
    publish(helperStatus_, status, &ChargingService::helperStatusChanged);
}
void ChargingService::setChargingPausedByUs(bool paused)
{
    publish(isChargingPausedByUs_, paused, &ChargingService::isChargingPausedByUsChanged);
}
void ChargingService::setHeatPausedByUs(bool value)
{
    publish(isHeatPausedByUs_, value, &ChargingService::isHeatPausedByUsChanged);
}
void ChargingService::setPreventingSleep(bool value)
{
    publish(isPreventingSleep_, value, &ChargingService::isPreventingSleepChanged);
}
void ChargingService::setLastErrorMessage(std::optional<QString> message)
{
    publish(lastErrorMessage_, message, &ChargingService::lastErrorMessageChanged);
}
void ChargingService::setHelperProtocolVersion(std::optional<std::int64_t> value)
{
    publish(helperProtocolVersion_, value, &ChargingService::helperProtocolVersionChanged);
}
void ChargingService::setHelperNeedsRestart(bool value)
{
    // publish() makes the same comparison, but its early return would not stop the call after it.
    // Without this test, a repeated value would reach the probes again as if it had changed.
    if (helperNeedsRestart_ == value) return;
    publish(helperNeedsRestart_, value, &ChargingService::helperNeedsRestartChanged);
    // The reachability probes run exactly while it is true.
    lifecycle_->health().helperNeedsRestartDidChange(value);
}
void ChargingService::setCapabilityMode(ChargingCapabilityMode mode)
{
    publish(capabilityMode_, mode, &ChargingService::capabilityModeChanged);
}
void ChargingService::setNativeLimitError(std::optional<QString> value)
{
    publish(nativeLimitError_, value, &ChargingService::nativeLimitErrorChanged);
}
void ChargingService::setCableLEDSupported(bool value)
{
    publish(cableLEDSupported_, value, &ChargingService::cableLEDSupportedChanged);
}
void ChargingService::setMacOSChargingInterference(bool value)
{
    publish(macOSChargingInterference_, value, &ChargingService::macOSChargingInterferenceChanged);
}
void ChargingService::setDebugEmulation(const DebugEmulation& emulation)
{
    publish(debugEmulation_, emulation, &ChargingService::debugEmulationChanged);
}

void ChargingService::previewChargingPausedByUs(bool paused)
{
    log(QStringLiteral("ChargingService: 🧪 debug: isChargingPausedByUs shown as %1 (nothing sent to the helper)")
            .arg(paused ? QStringLiteral("true") : QStringLiteral("false")));
    // Only the published flag moves. isHoldingCharge() asks requests_ for the confirmed pause, so
    // its answer is not affected by the preview.
    setChargingPausedByUs(paused);
}

void ChargingService::setDischargingByUs(bool value)
{
    // Written out instead of using publish() because the notification has to go between the
    // property's signal and changed(). Listeners to changed() therefore run after the
    // notification's observers have been told.
    if (isDischargingByUs_ == value) return;
    isDischargingByUs_ = value;
    Q_EMIT isDischargingByUsChanged(value);
    deps_.notifications.post(QString::fromLatin1(kDischargeStateDidChangeNotification));
    Q_EMIT changed();
}

// --- derived queries

std::int64_t ChargingService::effectiveLimit() const
{
    return rules::effectiveLimit(chargingInputs());
}

bool ChargingService::isDischargeActiveOrRecent() const
{
    return inhibitMode_->isDischargeActiveOrRecent();
}

bool ChargingService::isHelperReady() const
{
    // An unknown version counts as not ready, and the test for a value must come before the
    // dereference. With 7 expected, a running helper that reports 6 is not ready, and one that
    // reports 7 or 8 is.
    return helperStatus_.isRunning() && helperProtocolVersion_ && *helperProtocolVersion_ >= kExpectedHelperProtocol;
}

bool ChargingService::isHoldingCharge() const
{
    // Gathers one snapshot and leaves the verdict to isConfirmedHold(). Without a battery the
    // reading fields keep their defaults, and batteryKnown is what tells that case apart from a
    // real reading.
    ChargeHoldFacts facts;
    facts.manageEnabled = manageEnabled();
    if (battery_) {
        facts.batteryKnown = true;
        facts.isCharging = battery_->isCharging();
        facts.percent = battery_->percent();
    }
    facts.effectiveLimit = effectiveLimit();
    facts.heatPaused = isHeatPausedByUs_;
    facts.dischargingByUs = isDischargingByUs_;
    // The real mode, not effectiveCapabilityMode(), so the emulation switches cannot change the
    // answer.
    facts.mode = capabilityMode_;
    facts.helperRunning = helperStatus_.isRunning();
    facts.chargingPauseConfirmed = requests_->isChargingPauseConfirmed();
    facts.dischargeConfirmed = requests_->isDischargeConfirmed();
    facts.firmwareLimitConfirmed = firmwareModes_->isFirmwareLimitConfirmed();
    facts.firmwareManagedConfirmed = firmwareModes_->isFirmwareManagedConfirmed();
    facts.nativeLimitApplied = nativeMode_->lastApplied().has_value();
    facts.nativeLimitFailed = nativeLimitError_.has_value();
    return isConfirmedHold(facts);
}

ChargingCapabilityMode ChargingService::effectiveCapabilityMode() const
{
    // The namespace is needed: unqualified, the name would find this member function instead of
    // the free function.
    return charging::effectiveCapabilityMode(debugEmulation_, capabilityMode_);
}

QString ChargingService::osBuildVersion() const
{
    // Filled on the first call and kept for the life of the service, whatever that read returned.
    if (!osBuildVersion_) osBuildVersion_ = readOsBuildVersion(deps_.systemInfo);
    return *osBuildVersion_;
}

bool ChargingService::isBetaOS() const
{
    return isPreReleaseBuild(osBuildVersion());
}

NativeLimitHoldState ChargingService::nativeLimitHoldState() const
{
    return nativeMode_->holdState();
}

// --- start-up

void ChargingService::start(BatteryService& battery)
{
    // A second call while the battery exists would connect every signal again, and each reading
    // would then run several decisions.
    if (battery_) return;
    battery_ = &battery;
    // The latch and the macOS limit are checked before any signal is connected, and so ahead of
    // the first decision at the end of this method.
    latch_->checkRebootStrikes();
    capabilityProbe_->checkNativeLimitAvailability();

    // The reading is noted first so that the decision pass that follows finds the native mode up
    // to date.
    const auto decide = [this] {
        nativeMode_->noteBatteryRead();
        reevaluate();
    };
    batteryConnections_.push_back(connect(&battery, &BatteryService::percentChanged, this, decide));
    batteryConnections_.push_back(connect(&battery, &BatteryService::temperatureChanged, this, decide));
    batteryConnections_.push_back(connect(&battery, &BatteryService::isChargingChanged, this, decide));
    // Draining on AC is only noted for the native mode; it does not start a decision pass.
    batteryConnections_.push_back(
        connect(&battery, &BatteryService::isDrainingOnACChanged, this, [this] { nativeMode_->noteBatteryRead(); }));
    batteryConnections_.push_back(connect(&battery, &BatteryService::isSystemHoldingChargeChanged, this,
                                          [this](bool holding) { systemHoldingChargeDidChange(holding); }));
    // Shared by the three emulation signals. It collects all the facts each time, and
    // fakeBatteryNote_ chooses whether they deserve a log line.
    const auto noteFake = [this] {
        FakeBatteryNote::Facts facts;
        if (battery_) {
            facts.fakeEnabled = battery_->fakeBatteryEnabled();
            facts.fakePercent = battery_->fakeBatteryPercent();
            facts.fakeIsCharging = battery_->fakeIsCharging();
            facts.percent = battery_->percent();
            facts.isCharging = battery_->isCharging();
        }
        if (const auto line = fakeBatteryNote_.lineFor(facts)) deps_.log.log(*line);
    };
    batteryConnections_.push_back(connect(&battery, &BatteryService::fakeBatteryEnabledChanged, this, noteFake));
    batteryConnections_.push_back(connect(&battery, &BatteryService::fakeBatteryPercentChanged, this, noteFake));
    batteryConnections_.push_back(connect(&battery, &BatteryService::fakeIsChargingChanged, this, noteFake));

    // The signals above report changes only, so values the battery already has are handled by hand
    // here. The helper status is refreshed before the first decision, which depends on it.
    refreshHelperStatus();
    nativeMode_->noteBatteryRead();
    reevaluate();
}

// --- settings

rules::Inputs ChargingService::chargingInputs() const
{
    // Built afresh on each call, so no setting is cached. A field added to Inputs must be copied
    // here too, or the rules will silently see its default. As an example of what the rules do
    // with these values, limit 80 with sailing on and threshold 5 gives a floor of 75: a battery
    // that has reached 80 is held down to 75 and charges again at 74.
    rules::Inputs in;
    in.manageEnabled = manageEnabled();
    in.limitPercent = limitPercent();
    in.sailingModeEnabled = sailingModeEnabled();
    in.sailingThresholdPercent = sailingThresholdPercent();
    in.heatProtectionEnabled = heatProtectionEnabled();
    in.heatThresholdCelsius = heatThresholdCelsius();
    in.sleepPreventionEnabled = sleepPreventionEnabled();
    in.autoDischargeEnabled = autoDischargeEnabled();
    in.forceDischargeActive = forceDischargeActive();
    in.chargeLimitOverrideActive = chargeLimitOverrideActive();
    return in;
}

void ChargingService::scheduleReevaluate()
{
    settingHandlers_->scheduleReevaluate();
}

// --- the decision

void ChargingService::reevaluate()
{
    // Runs at once, without the delay of scheduleReevaluate().
    decision_->run();
}

void ChargingService::systemHoldingChargeDidChange(bool holding)
{
    // Only a toast can come of this. toasts_ returns no kind when none is due, and then nothing is
    // emitted.
    ChargingToasts::SystemHold hold;
    hold.holding = holding;
    hold.mode = capabilityMode_;
    hold.manageEnabled = manageEnabled();
    hold.overrideActive = chargeLimitOverrideActive();
    if (battery_) hold.percent = battery_->percent();
    hold.limitPercent = limitPercent();
    if (const auto kind = toasts_.systemHoldDidChange(hold)) Q_EMIT chargingNotificationRequested(*kind);
}

// --- helper requests

void ChargingService::setLowPowerMode(bool on, LowPowerModeCompletion completion)
{
    requests_->setLowPowerMode(on, std::move(completion));
}

void ChargingService::prepareForQuit(std::function<void()> done)
{
    // The helper status and the discharge flag are read at the moment of quitting, so quit_ works
    // from the state at that time.
    quit_->run(helperStatus_.isRunning(), isDischargingByUs_, std::move(done));
}

// --- the helper's life

void ChargingService::registerHelper()
{
    // Also reached from the settings controller set up in the constructor, when management needs a
    // helper that is not registered or has failed.
    lifecycle_->registration().registerHelper();
}
void ChargingService::refreshHelperStatus()
{
    lifecycle_->registration().refreshStatus();
}
void ChargingService::uninstallHelper()
{
    lifecycle_->registration().uninstallHelper();
}
void ChargingService::openLoginItemsSettings()
{
    lifecycle_->registration().openLoginItemsSettings();
}

} // namespace charging
