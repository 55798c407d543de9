#include "charging/ChargingService.h"

#include "battery/BatteryService.h"
#include "battery/ChargeControlSettings.h"
#include "charging/CapabilityReport.h"
#include "charging/DischargeSafetyLatch.h"
#include "charging/NativeChargeLimitClient.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/BundleInfo.h"
#include "platform/SleepWake.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

using helperproto::Method;
using platform::Value;
using namespace std::chrono_literals;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// How the Part's log lines write an optional Bool.
QString optionalText(const std::optional<bool>& value)
{
    if (!value) return QStringLiteral("nil");
    return QStringLiteral("Optional(%1)").arg(boolText(*value));
}

QString replyMessageOr(const std::optional<helperproto::StatusReply>& reply, const QString& fallback)
{
    return reply && reply->message ? *reply->message : fallback;
}

QString joinedLimits(const std::vector<std::int64_t>& limits)
{
    QStringList parts;
    for (const std::int64_t limit : limits)
        parts << QString::number(limit);
    return parts.join(QLatin1Char('/'));
}

} // namespace

ChargingService::ChargingService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), settings_(deps_.defaults)
{
    if (deps_.bundlePath.isEmpty()) deps_.bundlePath = platform::BundleInfo::main().bundlePath();
    if (deps_.homePath.isEmpty()) deps_.homePath = QDir::homePath();

    helper_ = std::make_unique<HelperClient>(deps_.makeHelperConnection, deps_.scheduler);
    // No connection while the helper is not running or is being reinstalled.
    helper_->setConnectionGate([this] { return helperStatus_.isRunning() && !reinstall_->isRunning(); });
    connect(helper_.get(), &HelperClient::connectionLost, this, [this] { resetHelperConnection(); });

    latch_ = std::make_unique<DischargeSafetyLatch>(
        DischargeSafetyLatch::Dependencies{deps_.defaults, deps_.scheduler, deps_.log, deps_.userNotifications,
                                           deps_.systemInfo},
        [this] {
            // Each store runs its change handling, which decides.
            setAutoDischargeEnabled(false);
            setForceDischargeActive(false);
        });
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
    nativeMode_ = std::make_unique<NativeLimitMode>(static_cast<NativeLimitMode::Host&>(*this), *nativeClient_,
                                                    deps_.defaults, deps_.scheduler, deps_.log);
    firmwareModes_ =
        std::make_unique<FirmwareLimitModes>(static_cast<FirmwareLimitModes::Host&>(*this), *helper_, deps_.log);
    sleepPrevention_ =
        std::make_unique<SleepPrevention>(static_cast<SleepPrevention::Host&>(*this), deps_.powerAssertions, deps_.log);
    cableLight_ =
        std::make_unique<CableLight>(static_cast<CableLight::Host&>(*this), *helper_, deps_.scheduler, deps_.log);
    health_ = std::make_unique<HelperHealth>(
        static_cast<HelperHealth::Host&>(*this),
        HelperHealth::Dependencies{deps_.scheduler, deps_.log, deps_.defaults, deps_.serviceManagement, systemQueue_,
                                   *helper_, deps_.makeHelperConnection, deps_.bundlePath, deps_.homePath});
    // Logs name the application's folder with "~" for the home folder: the log goes into support mails.
    registration_ = std::make_unique<HelperRegistration>(static_cast<HelperRegistration::Host&>(*this),
                                                         deps_.serviceManagement, systemQueue_, deps_.scheduler,
                                                         deps_.log, health_->displayBundlePath(), deps_.openURL);
    reinstall_ =
        std::make_unique<HelperReinstall>(static_cast<HelperReinstall::Host&>(*this), deps_.serviceManagement,
                                          systemQueue_, deps_.scheduler, deps_.log, health_->displayBundlePath());

    observers_.push_back(deps_.notifications.addObserver(
        QString::fromLatin1(platform::kApplicationDidBecomeActiveNotification), nullptr,
        [this](const platform::Notification&) { deps_.scheduler.post(guarded([this] { refreshHelperStatus(); })); }));
    observers_.push_back(deps_.notifications.addObserver(
        QString::fromLatin1(platform::kWorkspaceDidWakeNotification), nullptr, [this](const platform::Notification&) {
            deps_.scheduler.post(guarded([this] { lastSystemWakeAt_ = deps_.scheduler.now(); }));
        }));
    observeSettings();
}

ChargingService::~ChargingService()
{
    // Nothing may call back into a half-destroyed service.
    observers_.clear();
    for (const auto& connection : batteryConnections_)
        disconnect(connection);
}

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
    if (helperNeedsRestart_ == value) return;
    publish(helperNeedsRestart_, value, &ChargingService::helperNeedsRestartChanged);
    // The reachability probes run exactly while it is true.
    health_->helperNeedsRestartDidChange(value);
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
void ChargingService::setDebugEmulation(const DebugEmulation& emulation)
{
    publish(debugEmulation_, emulation, &ChargingService::debugEmulationChanged);
}

void ChargingService::setDischargingByUs(bool value)
{
    if (isDischargingByUs_ == value) return;
    isDischargingByUs_ = value;
    Q_EMIT isDischargingByUsChanged(value);
    deps_.notifications.post(QString::fromLatin1(kDischargeStateDidChangeNotification));
    Q_EMIT changed();
}

// --- derived queries

std::int64_t ChargingService::effectiveLimit() const
{
    return chargingrules::effectiveLimit(settings_.inputs());
}

bool ChargingService::isDischargeActiveOrRecent() const
{
    if (isDischargingByUs_ || lastAppliedDischarge_ == true) return true;
    return lastDischargeReleaseAt_ && deps_.scheduler.elapsed() - *lastDischargeReleaseAt_ < 10s;
}

bool ChargingService::isHelperReady() const
{
    return helperStatus_.isRunning() && helperProtocolVersion_ && *helperProtocolVersion_ >= kExpectedHelperProtocol;
}

bool ChargingService::isHoldingCharge() const
{
    if (!manageEnabled() || !battery_ || !battery_->effectiveIsCharging()) return false;
    if (!isHeatPausedByUs_ && !isDischargingByUs_ && battery_->effectivePercent() < effectiveLimit()) return false;
    // Only a hold that the control holding it has confirmed counts.
    switch (capabilityMode_) {
    case ChargingCapabilityMode::unknown:
    case ChargingCapabilityMode::inhibitKeys:
        return helperStatus_.isRunning() &&
               ((lastAppliedAllowCharging_ == false && confirmedAllowCharging_ == false) ||
                (isDischargingByUs_ && lastAppliedDischarge_ == true && confirmedDischarge_ == true));
    case ChargingCapabilityMode::firmwareLimit:
        return helperStatus_.isRunning() && firmwareModes_->isFirmwareLimitConfirmed();
    case ChargingCapabilityMode::firmwareManaged:
        return helperStatus_.isRunning() && firmwareModes_->isFirmwareManagedConfirmed();
    case ChargingCapabilityMode::nativeLimit:
        return nativeMode_->lastApplied().has_value() && !nativeLimitError_;
    case ChargingCapabilityMode::unsupported:
        return false;
    }
    return false;
}

ChargingCapabilityMode ChargingService::effectiveCapabilityMode() const
{
    if (debugEmulation_.intelUI) return ChargingCapabilityMode::firmwareLimit;
    if (debugEmulation_.unsupportedUI) return ChargingCapabilityMode::unsupported;
    if (debugEmulation_.firmwareManagedUI) return ChargingCapabilityMode::firmwareManaged;
    if (debugEmulation_.nativeLimitUI) return ChargingCapabilityMode::nativeLimit;
    return capabilityMode_;
}

QString ChargingService::osBuildVersion() const
{
    if (osBuildVersion_) return *osBuildVersion_;
    std::size_t size = 0;
    QString build = QStringLiteral("?");
    if (deps_.systemInfo.sysctlByName("kern.osversion", nullptr, &size) && size > 0) {
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        if (deps_.systemInfo.sysctlByName("kern.osversion", bytes.data(), &size))
            build = QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(qstrnlen(bytes.constData(), size)));
    }
    osBuildVersion_ = build;
    return build;
}

bool ChargingService::isBetaOS() const
{
    const QString build = osBuildVersion();
    if (build.isEmpty()) return false;
    const QChar last = build.back();
    return last >= QLatin1Char('a') && last <= QLatin1Char('z');
}

NativeLimitHoldState ChargingService::nativeLimitHoldState() const
{
    return nativeMode_->holdState();
}

// --- start-up

void ChargingService::start(BatteryService& battery)
{
    if (battery_) return;
    battery_ = &battery;
    latch_->checkRebootStrikes();
    checkNativeLimitAvailability();

    const auto decide = [this] {
        nativeMode_->noteBatteryRead();
        reevaluate();
    };
    batteryConnections_.push_back(connect(&battery, &BatteryService::percentChanged, this, decide));
    batteryConnections_.push_back(connect(&battery, &BatteryService::temperatureChanged, this, decide));
    batteryConnections_.push_back(connect(&battery, &BatteryService::isChargingChanged, this, decide));
    batteryConnections_.push_back(
        connect(&battery, &BatteryService::isDrainingOnACChanged, this, [this] { nativeMode_->noteBatteryRead(); }));
    batteryConnections_.push_back(connect(&battery, &BatteryService::isSystemHoldingChargeChanged, this,
                                          [this](bool holding) { systemHoldingChargeDidChange(holding); }));

    refreshHelperStatus();
    nativeMode_->noteBatteryRead();
    reevaluate();
}

// --- settings

platform::Value ChargingService::typedSetting(const QString& key) const
{
    if (key == QLatin1String(ChargingSettings::kLimitPercentKey)) return Value(static_cast<long long>(limitPercent()));
    if (key == QLatin1String(ChargingSettings::kSailingThresholdPercentKey))
        return Value(static_cast<long long>(sailingThresholdPercent()));
    if (key == QLatin1String(ChargingSettings::kHeatThresholdCelsiusKey))
        return Value(static_cast<long long>(heatThresholdCelsius()));
    if (key == QLatin1String(ChargingSettings::kManageEnabledKey)) return manageEnabled();
    if (key == QLatin1String(ChargingSettings::kSailingModeEnabledKey)) return sailingModeEnabled();
    if (key == QLatin1String(ChargingSettings::kHeatProtectionEnabledKey)) return heatProtectionEnabled();
    if (key == QLatin1String(ChargingSettings::kSleepPreventionEnabledKey)) return sleepPreventionEnabled();
    if (key == QLatin1String(ChargingSettings::kCableLEDEnabledKey)) return cableLEDEnabled();
    if (key == QLatin1String(ChargingSettings::kAutoDischargeEnabledKey)) return autoDischargeEnabled();
    if (key == QLatin1String(ChargingSettings::kForceDischargeActiveKey)) return forceDischargeActive();
    if (key == QLatin1String(ChargingSettings::kLimitOverrideActiveKey)) return chargeLimitOverrideActive();
    return {};
}

void ChargingService::observeSettings()
{
    for (const QString& key : ChargingSettings::keys()) {
        seenSettings_[key] = typedSetting(key);
        observers_.push_back(
            deps_.defaults.observe(key, [this](const QString& changed, const Value&) { settingObserved(changed); }));
    }
}

void ChargingService::settingObserved(const QString& key)
{
    // The value as the settings read it (with its default), so that a stored value equal to the default, or one
    // rewritten in another numeric type, is no change.
    const Value now = typedSetting(key);
    Value& seen = seenSettings_[key];
    if (seen == now) return;
    const Value old = std::exchange(seen, now);
    const bool oldBool = old.asBool().value_or(false);
    if (key == QLatin1String(ChargingSettings::kManageEnabledKey))
        manageEnabledDidChange(oldBool);
    else if (key == QLatin1String(ChargingSettings::kLimitPercentKey))
        limitPercentDidChange(old.asInt64().value_or(0));
    else if (key == QLatin1String(ChargingSettings::kSailingModeEnabledKey))
        sailingModeEnabledDidChange();
    else if (key == QLatin1String(ChargingSettings::kSailingThresholdPercentKey))
        sailingThresholdPercentDidChange();
    else if (key == QLatin1String(ChargingSettings::kAutoDischargeEnabledKey))
        autoDischargeEnabledDidChange();
    else if (key == QLatin1String(ChargingSettings::kForceDischargeActiveKey))
        forceDischargeActiveDidChange(oldBool);
    else if (key == QLatin1String(ChargingSettings::kLimitOverrideActiveKey))
        chargeLimitOverrideDidChange(oldBool);
    // Heat protection, sleep prevention and the cable light have no change handling: the next pass reads them.
}

void ChargingService::resetHold()
{
    lastAppliedAllowCharging_.reset();
    hasReachedLimit_ = false;
    firmwareModes_->forgetApplied();
}

void ChargingService::manageEnabledDidChange(bool)
{
    resetHold();
    reevaluate();
    deps_.notifications.post(QString::fromLatin1(kChargeConfigDidChangeNotification));
    // Switching management on asks for the helper, whoever flipped the switch.
    if (manageEnabled() && !helperStatus_.isRunning() && capabilityMode_ != ChargingCapabilityMode::nativeLimit)
        registerHelper();
}

void ChargingService::limitPercentDidChange(std::int64_t)
{
    resetHold();
    scheduleReevaluate();
    deps_.notifications.post(QString::fromLatin1(kChargeConfigDidChangeNotification));
}

void ChargingService::sailingModeEnabledDidChange()
{
    resetHold();
    reevaluate();
}

void ChargingService::sailingThresholdPercentDidChange()
{
    resetHold();
    scheduleReevaluate();
}

void ChargingService::autoDischargeEnabledDidChange()
{
    latch_->autoDischargeDidChange(autoDischargeEnabled());
    reevaluate();
}

void ChargingService::forceDischargeActiveDidChange(bool)
{
    // Forced discharge and the one-time charge to full exclude each other.
    if (forceDischargeActive() && chargeLimitOverrideActive()) setChargeLimitOverrideActive(false);
    reevaluate();
}

void ChargingService::chargeLimitOverrideDidChange(bool previous)
{
    const bool active = chargeLimitOverrideActive();
    if (active && forceDischargeActive()) setForceDischargeActive(false);
    deps_.defaults.set(QString::fromLatin1(kOverrideSawACKey), false);
    if (active && !previous) notify(NotificationKind::overrideOn);
    resetHold();
    reevaluate();
}

void ChargingService::scheduleReevaluate()
{
    reevaluateDebounceTimer_ = deps_.scheduler.schedule(kDebounce, [this] { reevaluate(); });
}

// --- the decision

void ChargingService::reevaluate()
{
    BatteryService* battery = battery_.data();
    if (!battery) return;
    if (endOverrideIfUnplugged(*battery)) return;

    switch (capabilityMode_) {
    case ChargingCapabilityMode::firmwareLimit:
        firmwareModes_->applyFirmwareLimitDecision();
        return;
    case ChargingCapabilityMode::firmwareManaged:
        firmwareModes_->applyFirmwareManagedDecision();
        return;
    case ChargingCapabilityMode::nativeLimit:
        nativeMode_->applyDecision();
        return;
    case ChargingCapabilityMode::unsupported:
        releaseSleepAssertion();
        setChargingPausedByUs(false);
        return;
    case ChargingCapabilityMode::unknown:
    case ChargingCapabilityMode::inhibitKeys:
        applyInhibitDecision(*battery);
        return;
    }
}

bool ChargingService::endOverrideIfUnplugged(const BatteryService& battery)
{
    if (!chargeLimitOverrideActive() || !manageEnabled()) return false;
    const QString sawACKey = QString::fromLatin1(kOverrideSawACKey);
    if (battery.isCharging() || lastAppliedDischarge_ == true || isDischargingByUs_) {
        if (!deps_.defaults.boolForKey(sawACKey)) deps_.defaults.set(sawACKey, true);
        return false;
    }
    // An unplugged state right after our own discharge is not a real unplug.
    if (isDischargeActiveOrRecent() || !deps_.defaults.boolForKey(sawACKey) || limitPercent() >= battery.percent())
        return false;
    log(QStringLiteral("ChargingService: one-time charge to 100% used (unplugged at %1%) — override off, %2% limit "
                       "back on")
            .arg(battery.percent())
            .arg(limitPercent()),
        true);
    // Its change handling decides again.
    setChargeLimitOverrideActive(false);
    return true;
}

void ChargingService::applyInhibitDecision(const BatteryService& battery)
{
    const chargingrules::Inputs in = settings_.inputs();
    // The Mac counts as plugged in while we discharge it.
    const bool plugged = battery.isCharging() || lastAppliedDischarge_ == true || isDischargingByUs_;
    if (!plugged && lastPluggedStateForNotifications_ == true) hasNotifiedLimitThisPlugSession_ = false;
    lastPluggedStateForNotifications_ = plugged;

    const chargingrules::Allow allow =
        chargingrules::shouldAllowCharging(in, battery.percent(), battery.temperature(), plugged, hasReachedLimit_);
    hasReachedLimit_ = allow.hasReachedLimit;
    bool discharge = chargingrules::shouldDischarge(in, battery.percent(), plugged);
    const bool preventSleep = chargingrules::shouldPreventSleep(in, allow.allow, battery.isCharging());

    if (lastAppliedAllowCharging_ != allow.allow && sendChargingAllowed(allow.allow)) {
        log(QStringLiteral("ChargingService: decision flip allow=%1 (pct=%2 limit=%3 temp=%4°C manage=%5 "
                           "sailing=%6/%7 heat=%8 override=%9 plugged=%10)")
                .arg(boolText(allow.allow))
                .arg(battery.percent())
                .arg(chargingrules::effectiveLimit(in))
                .arg(QString::asprintf("%.0f", battery.temperature()))
                .arg(boolText(in.manageEnabled))
                .arg(boolText(in.sailingModeEnabled))
                .arg(in.sailingThresholdPercent)
                .arg(boolText(allow.heatPause))
                .arg(boolText(in.chargeLimitOverrideActive))
                .arg(boolText(plugged)));
        lastAppliedAllowCharging_ = allow.allow;
    }
    setHeatPausedByUs(allow.heatPause);

    if (discharge && !latch_->mayEngage(capabilityMode_, yieldedToMacOSControls())) discharge = false;
    if (lastAppliedDischarge_ != discharge && sendBatteryDischarge(discharge)) {
        log(QStringLiteral("ChargingService: discharge flip %1 (auto=%2 force=%3 plugged=%4 ac=%5)")
                .arg(boolText(discharge), boolText(in.autoDischargeEnabled), boolText(in.forceDischargeActive),
                     boolText(plugged), boolText(battery.isCharging())));
        lastAppliedDischarge_ = discharge;
        if (discharge)
            latch_->recordEngage(in.forceDischargeActive);
        else
            lastDischargeReleaseAt_ = deps_.scheduler.elapsed();
    }

    updateSleepAssertion(preventSleep);
    updateCableLED(battery, plugged);
    checkMacOSInterference(battery, plugged);
    updateInhibitReassertTimer();
}

void ChargingService::updateInhibitReassertTimer()
{
    if (capabilityMode_ == ChargingCapabilityMode::firmwareLimit ||
        capabilityMode_ == ChargingCapabilityMode::firmwareManaged || yieldedToMacOSControls()) {
        inhibitReassertTimer_.cancel();
        return;
    }
    if (lastAppliedAllowCharging_ == false || lastAppliedDischarge_ == true) {
        if (!inhibitReassertTimer_.isActive())
            inhibitReassertTimer_ =
                deps_.scheduler.scheduleRepeating(kInhibitReassertInterval, [this] { reassertInhibit(); });
        return;
    }
    inhibitReassertTimer_.cancel();
}

void ChargingService::reassertInhibit()
{
    if (!helperStatus_.isRunning()) return;
    if (lastAppliedAllowCharging_ == false) sendChargingAllowed(false);
    if (lastAppliedDischarge_ == true) sendBatteryDischarge(true);
}

void ChargingService::updateSleepAssertion(bool prevent)
{
    sleepPrevention_->updateSleepAssertion(prevent);
}

void ChargingService::checkMacOSInterference(const BatteryService& battery, bool plugged)
{
    SleepPrevention::Pass pass;
    pass.helperRunning = helperStatus_.isRunning();
    pass.plugged = plugged;
    pass.manageEnabled = manageEnabled();
    pass.heatPaused = isHeatPausedByUs_;
    pass.lastAppliedAllowCharging = lastAppliedAllowCharging_;
    pass.lastAppliedDischarge = lastAppliedDischarge_;
    pass.percent = battery.percent();
    sleepPrevention_->checkMacOSInterference(pass);
}

void ChargingService::updateCableLED(const BatteryService&, bool plugged)
{
    cableLight_->update(plugged);
}

void ChargingService::preventingSleepDidChange(bool preventing)
{
    setPreventingSleep(preventing);
}
void ChargingService::interferenceDidChange(bool interfering)
{
    publish(macOSChargingInterference_, interfering, &ChargingService::macOSChargingInterferenceChanged);
}
void ChargingService::reassertHold()
{
    reassertInhibit();
}
void ChargingService::decideAgain()
{
    reevaluate();
}

std::optional<CableLight::Facts> ChargingService::lightFacts() const
{
    if (!battery_) return std::nullopt;
    CableLight::Facts facts;
    facts.manageEnabled = manageEnabled();
    facts.cableLEDEnabled = cableLEDEnabled();
    facts.supported = cableLEDSupported_;
    facts.isDischargingByUs = isDischargingByUs_;
    facts.isHeatPausedByUs = isHeatPausedByUs_;
    facts.isCharging = battery_->isCharging();
    facts.lastAppliedDischarge = lastAppliedDischarge_;
    facts.percent = battery_->percent();
    facts.effectiveLimit = effectiveLimit();
    return facts;
}
void ChargingService::lastLEDProbeResultDidChange(const QString& result)
{
    Q_EMIT lastLEDProbeResultChanged(result);
    Q_EMIT changed();
}
void ChargingService::ledOriginalValuesDidChange(const std::map<QString, std::int64_t>& values)
{
    Q_EMIT ledOriginalValuesChanged(values);
    Q_EMIT changed();
}
void ChargingService::systemHoldingChargeDidChange(bool) {}

void ChargingService::releaseSleepAssertion()
{
    sleepPrevention_->updateSleepAssertion(false);
}

void ChargingService::notify(NotificationKind kind)
{
    Q_EMIT chargingNotificationRequested(kind);
}

// --- helper requests

bool ChargingService::sendChargingAllowed(bool allowed)
{
    return helper_->sendWatched(
        QStringLiteral("setChargingAllowed"), Method::setChargingAllowed, {Value(allowed)},
        [this, allowed](const Value::Array& values) {
            noteHelperReplied();
            handleChargingAllowedReply(allowed, helperproto::decodeStatusReply(values));
        },
        [this, allowed](const HelperClient::Failure& failure) {
            // The helper may or may not have written it: the next decision sends again.
            if (lastAppliedAllowCharging_ == allowed) lastAppliedAllowCharging_.reset();
            confirmedAllowCharging_.reset();
            recordXPCFailure(failure.description, failure.context);
            if (allowed) scheduleReleaseRetry();
        });
}

void ChargingService::handleChargingAllowedReply(bool allowed, const std::optional<helperproto::StatusReply>& reply)
{
    if (!reply || !reply->success) {
        log(QStringLiteral("ChargingService: setChargingAllowed(%1) FAILED: %2")
                .arg(boolText(allowed), replyMessageOr(reply, QStringLiteral("?"))),
            true);
        setLastErrorMessage(replyMessageOr(reply, QStringLiteral("Helper refused the write")));
        // A refused write is not in force: send it again, and keep retrying a refused release of the inhibit.
        if (lastAppliedAllowCharging_ == allowed) lastAppliedAllowCharging_.reset();
        confirmedAllowCharging_.reset();
        if (allowed) scheduleReleaseRetry();
        return;
    }
    if (lastAppliedAllowCharging_ != allowed) {
        log(QStringLiteral("ChargingService: ignoring stale XPC reply (allowed=%1, lastApplied=%2)")
                .arg(boolText(allowed), optionalText(lastAppliedAllowCharging_)));
        return;
    }
    const bool wasPaused = isChargingPausedByUs_;
    const bool hadAppliedBefore = hasAppliedChargingDecision_;
    confirmedAllowCharging_ = allowed;
    setChargingPausedByUs(!allowed);
    setLastErrorMessage(std::nullopt);
    hasAppliedChargingDecision_ = true;
    if (allowed) releaseSucceeded();

    // The first successful pause after launch never raises a toast.
    if (wasPaused || allowed || !hadAppliedBefore) return;
    if (isHeatPausedByUs_) {
        notify(NotificationKind::heatPaused);
    } else if (hasNotifiedLimitThisPlugSession_) {
        log(QStringLiteral("ChargingService: limit-hit notification suppressed (already announced this plug session)"));
    } else {
        hasNotifiedLimitThisPlugSession_ = true;
        notify(NotificationKind::limitHit);
    }
}

bool ChargingService::sendBatteryDischarge(bool on, std::function<void()> concluded)
{
    return helper_->sendWatched(
        QStringLiteral("setBatteryDischarge"), Method::setBatteryDischarge, {Value(on)},
        [this, on, concluded](const Value::Array& values) {
            noteHelperReplied();
            handleDischargeReply(on, helperproto::decodeStatusReply(values));
            if (concluded) concluded();
        },
        [this, on, concluded](const HelperClient::Failure& failure) {
            if (lastAppliedDischarge_ == on) lastAppliedDischarge_.reset();
            confirmedDischarge_.reset();
            recordXPCFailure(failure.description, failure.context);
            if (!on) scheduleReleaseRetry();
            if (concluded) concluded();
        });
}

void ChargingService::handleDischargeReply(bool on, const std::optional<helperproto::StatusReply>& reply)
{
    if (reply && reply->success) {
        log(QStringLiteral("ChargingService: discharge=%1 applied via SMC key %2")
                .arg(boolText(on), replyMessageOr(reply, QStringLiteral("?"))));
        const bool wasDischarging = isDischargingByUs_;
        confirmedDischarge_ = on;
        setDischargingByUs(on);
        if (!wasDischarging && on) notify(NotificationKind::dischargeActive);
        if (!on) releaseSucceeded();
        return;
    }
    log(QStringLiteral("ChargingService: discharge=%1 FAILED: %2")
            .arg(boolText(on), replyMessageOr(reply, QStringLiteral("?"))));
    setLastErrorMessage(replyMessageOr(reply, QStringLiteral("Discharge write failed (hardware may not support)")));
    // isDischargingByUs stays as it was: a failed release leaves the Mac on its battery until one succeeds.
    if (lastAppliedDischarge_ == on) lastAppliedDischarge_.reset();
    confirmedDischarge_.reset();
    if (!on) scheduleReleaseRetry();
}

void ChargingService::scheduleReleaseRetry()
{
    if (releaseRetryTimer_.isActive()) return;
    const platform::Duration delay = releaseRetryDelay_;
    releaseRetryDelay_ = std::min(delay * 2, kReleaseRetryLongest);
    log(QStringLiteral("ChargingService: release not confirmed — deciding again in %1s")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
    releaseRetryTimer_ = deps_.scheduler.schedule(delay, [this] { reevaluate(); });
}

void ChargingService::releaseSucceeded()
{
    releaseRetryDelay_ = kReleaseRetryFirst;
    releaseRetryTimer_.cancel();
}

void ChargingService::resetHelperConnection()
{
    helper_->resetConnection();
    lastAppliedAllowCharging_.reset();
    lastAppliedDischarge_.reset();
    confirmedAllowCharging_.reset();
    confirmedDischarge_.reset();
    firmwareModes_->forgetApplied();
    cableLight_->forgetApplied();
}

void ChargingService::noteHelperReplied()
{
    health_->noteHelperReplied();
}

void ChargingService::recordXPCFailure(const QString& description, const QString& context)
{
    health_->recordXPCFailure(description, context);
}

bool ChargingService::sendHelperInfo(std::function<void(const helperproto::HelperInfo&)> onReply)
{
    return helper_->sendUnwatched(
        Method::helperInfo, {},
        [this, onReply = std::move(onReply)](const Value::Array& values) {
            if (const auto info = helperproto::decodeHelperInfoReply(values))
                onReply(*info);
            else
                log(QStringLiteral("ChargingService: unreadable helperInfo reply ignored"));
        },
        [](platform::XpcError) {});
}

void ChargingService::setLowPowerMode(bool on, LowPowerModeCompletion completion)
{
    const QString notAvailable = QStringLiteral("Helper not available");
    if (!isHelperReady() || !helper_->connection()) {
        completion(false, notAvailable);
        return;
    }
    auto fired = std::make_shared<bool>(false);
    auto once = [fired, completion = std::move(completion)](bool success, std::optional<QString> message) {
        if (std::exchange(*fired, true)) return;
        completion(success, std::move(message));
    };
    const bool sent = helper_->sendWatched(
        QStringLiteral("setLowPowerMode"), Method::setLowPowerMode, {Value(on)},
        [this, on, once](const Value::Array& values) {
            noteHelperReplied();
            const auto reply = helperproto::decodeStatusReply(values);
            const bool success = reply && reply->success;
            if (success)
                log(QStringLiteral("ChargingService: Low Power Mode %1 via helper")
                        .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF")));
            else
                log(QStringLiteral("ChargingService: Low Power Mode write via helper FAILED: %1")
                        .arg(replyMessageOr(reply, QStringLiteral("?"))),
                    true);
            once(success, reply ? reply->message : std::nullopt);
        },
        [this, once](const HelperClient::Failure& failure) {
            recordXPCFailure(failure.description, failure.context);
            // A time-out is answered by the 5.5 s deadline below.
            if (!failure.timedOut) once(false, failure.description);
        });
    if (!sent) {
        once(false, notAvailable);
        return;
    }
    std::erase_if(lowPowerModeDeadlines_, [](const platform::TimerHandle& timer) { return !timer.isActive(); });
    lowPowerModeDeadlines_.push_back(deps_.scheduler.schedule(
        kLowPowerModeDeadline, [once] { once(false, QStringLiteral("No reply from helper")); }));
}

void ChargingService::prepareForQuit(std::function<void()> done)
{
    // done runs once every wait below is over: the helper's confirmation of a discharge release (at most 2 s) and
    // the pause after the cable light's last write. Both run on the scheduler; nothing blocks the main thread.
    auto waits = std::make_shared<int>(1);
    auto oneWaitOver = [waits, done = std::move(done)] {
        if (--*waits == 0 && done) done();
    };
    if (helperStatus_.isRunning() && (isDischargingByUs_ || lastAppliedDischarge_ == true)) {
        log(QStringLiteral("ChargingService: quitting mid-discharge — releasing discharge"), true);
        // The helper keeps nothing once we are gone: wait (boundedly) for it to confirm the release.
        auto concluded = std::make_shared<bool>(false);
        auto releaseOver = [concluded, oneWaitOver] {
            if (!std::exchange(*concluded, true)) oneWaitOver();
        };
        ++*waits;
        if (sendBatteryDischarge(false, releaseOver)) {
            quitWaitTimer_ = deps_.scheduler.schedule(kQuitReleaseWait, [this, concluded, releaseOver] {
                if (*concluded) return;
                log(QStringLiteral("ChargingService: discharge release not confirmed within 2s — quitting anyway"),
                    true);
                releaseOver();
            });
        } else {
            releaseOver();
        }
    }
    if (helperStatus_.isRunning() && cableLight_->writeQuitValue()) {
        ++*waits;
        quitLightPauseTimer_ = deps_.scheduler.schedule(kQuitLightPause, oneWaitOver);
    }
    oneWaitOver();
}

// --- the capability probe

void ChargingService::ensureRepeatingTimer(platform::TimerHandle& slot, platform::Duration interval,
                                           std::function<void()> action)
{
    if (slot.isActive()) return;
    slot = deps_.scheduler.scheduleRepeating(interval, std::move(action));
}

void ChargingService::checkNativeLimitAvailability()
{
    if (capabilityMode_ != ChargingCapabilityMode::unknown) return;
    const int major = deps_.systemInfo.operatingSystemVersion().major;
    if (major < 27) return;
    if (nativeClient_->probe()) {
        adoptNativeLimitMode(QStringLiteral("macOS %1 gates the SMC charge keys").arg(major));
        return;
    }
    const QString reason = nativeClient_->unavailableReason().value_or(QStringLiteral("isMCLSupported=false"));
    deps_.defaults.set(QString::fromLatin1(kNativeLimitInfoKey),
                       QStringLiteral("PowerUI unavailable (%1)").arg(reason));
    log(QStringLiteral("ChargingService: macOS %1 but Apple's Charge Limit can't be driven (%2) — falling back to the "
                       "SMC probe")
            .arg(major)
            .arg(reason),
        true);
}

void ChargingService::probeCapabilities()
{
    if (capabilityMode_ != ChargingCapabilityMode::unknown && capabilityMode_ != ChargingCapabilityMode::nativeLimit)
        return;
    const QStringList keys = capabilityProbeKeys();
    // No watchdog: an unanswered probe leaves the mode as it is until the next verified contact.
    helper_->sendUnwatched(
        Method::probeSMCKeys, {Value(keys.join(QLatin1Char(',')))},
        [this, keys](const Value::Array& values) {
            if (const auto report = helperproto::decodeProbeReply(values)) handleCapabilityReport(*report, keys);
        },
        [](platform::XpcError) {});
}

void ChargingService::handleCapabilityReport(const QString& report, const QStringList& keys)
{
    // The mode may have been settled while the probe was in flight.
    if (capabilityMode_ != ChargingCapabilityMode::unknown && capabilityMode_ != ChargingCapabilityMode::nativeLimit)
        return;
    const CapabilityReport parsed = parseCapabilityReport(report);
    const QString entries = probeSummaryEntries(keys, parsed);
    const QString suffix = gatedKeySuffix(parsed);
    deps_.defaults.set(QString::fromLatin1(kCapabilityProbeSummaryKey), entries + suffix);
    const ChargingCapabilityMode detected = detectCapabilityMode(parsed);
    const QString prefix = QStringLiteral("ChargingService: SMC charging capabilities — ") + entries;

    if (capabilityMode_ == ChargingCapabilityMode::nativeLimit) {
        setCableLEDSupported(false);
        log(prefix + QStringLiteral(" → SMC would be %1; staying in nativeLimit").arg(rawValue(detected)) + suffix,
            true);
        return;
    }
    if (detected == ChargingCapabilityMode::unsupported && nativeClient_->probe()) {
        setCableLEDSupported(false);
        log(prefix + QStringLiteral(" → no usable SMC key, switching to Apple's Charge Limit") + suffix, true);
        adoptNativeLimitMode(QStringLiteral("no usable SMC charge keys"));
        return;
    }
    setCapabilityMode(detected);
    setCableLEDSupported(parsed.usable.contains(QStringLiteral("ACLC")));
    log(prefix + QStringLiteral(" → mode=%1").arg(rawValue(detected)) + suffix, true);
    deps_.defaults.set(QString::fromLatin1(kCapabilityModeDetectedKey), rawValue(detected));
    deps_.defaults.set(QString::fromLatin1(kCapabilityProbedAtKey), deps_.scheduler.now());
    if (detected == ChargingCapabilityMode::unsupported)
        setLastErrorMessage(QStringLiteral("No supported charge-control keys on this Mac"));
    if (detected == ChargingCapabilityMode::firmwareManaged)
        ensureRepeatingTimer(firmwareManagedReassertTimer_, kFirmwareManagedReassertInterval, [this] {
            if (capabilityMode_ != ChargingCapabilityMode::firmwareManaged) return;
            firmwareModes_->forgetAppliedBand();
            reevaluate();
        });
    reevaluate();
}

void ChargingService::adoptNativeLimitMode(const QString& reason)
{
    setCapabilityMode(ChargingCapabilityMode::nativeLimit);
    setLastErrorMessage(std::nullopt);
    setNativeLimitError(std::nullopt);
    const std::vector<std::int64_t> offered = nativeClient_->availableLimits();
    log(QStringLiteral("ChargingService: charge control mode=nativeLimit (%1); macOS offers %2%")
            .arg(reason, joinedLimits(offered)),
        true);
    deps_.defaults.set(QString::fromLatin1(kCapabilityModeDetectedKey), rawValue(ChargingCapabilityMode::nativeLimit));
    deps_.defaults.set(QString::fromLatin1(kCapabilityProbedAtKey), deps_.scheduler.now());
    deps_.defaults.set(QString::fromLatin1(kNativeLimitInfoKey),
                       QStringLiteral("PowerUI limits ") + limitListNotation(offered));

    const std::int64_t stored = limitPercent();
    const std::int64_t snapped = chargingrules::snapToOfferedLimit(stored, offered);
    if (snapped != stored) {
        log(QStringLiteral("ChargingService: native limit — snapping stored limit %1% → %2%").arg(stored).arg(snapped));
        setLimitPercent(snapped);
    }
    // macOS cannot run the Mac from its battery on AC.
    if (forceDischargeActive()) setForceDischargeActive(false);
    ensureRepeatingTimer(nativeSyncTimer_, kNativeSyncInterval,
                         [this] { nativeMode_->sync(QStringLiteral("periodic")); });
    nativeMode_->sync(QStringLiteral("launch"));
    reevaluate();
}

// --- NativeLimitMode::Host

void ChargingService::adoptLimitPercent(std::int64_t percent)
{
    setLimitPercent(percent);
}
void ChargingService::setChargeLimitOverride(bool active)
{
    setChargeLimitOverrideActive(active);
}

void ChargingService::setErrors(std::optional<QString> lastError, std::optional<QString> nativeError)
{
    setLastErrorMessage(std::move(lastError));
    setNativeLimitError(std::move(nativeError));
}

void ChargingService::releaseSleepAssertionAndPause()
{
    releaseSleepAssertion();
    setChargingPausedByUs(false);
}

std::optional<NativeLimitMode::BatteryFacts> ChargingService::battery() const
{
    if (!battery_) return std::nullopt;
    NativeLimitMode::BatteryFacts facts;
    facts.isCharging = battery_->isCharging();
    facts.effectiveIsCharging = battery_->effectiveIsCharging();
    facts.effectivePercent = battery_->effectivePercent();
    facts.isDrainingOnAC = battery_->isDrainingOnAC();
    return facts;
}

void ChargingService::notePluggedForNotifications(bool plugged)
{
    if (lastPluggedStateForNotifications_ == true && !plugged) hasNotifiedLimitThisPlugSession_ = false;
    lastPluggedStateForNotifications_ = plugged;
}

// --- HelperRegistration::Host

bool ChargingService::helperIsWanted() const
{
    return manageEnabled() || deps_.defaults.boolForKey(QString::fromLatin1(kLowPowerModeHelperOptInKey));
}

void ChargingService::helperDidStart()
{
    reevaluate();
}
void ChargingService::helperIsRunning()
{
    health_->verifyHelperVersion();
}

void ChargingService::registerHelper()
{
    registration_->registerHelper();
}
void ChargingService::refreshHelperStatus()
{
    registration_->refreshStatus();
}

void ChargingService::uninstallHelper()
{
    registration_->uninstallHelper();
}
void ChargingService::openLoginItemsSettings()
{
    registration_->openLoginItemsSettings();
}
void ChargingService::registerWasRefused()
{
    health_->handleRegisterFailure(true);
}
void ChargingService::approvalSettled()
{
    health_->noteApprovalSettled();
}
void ChargingService::releaseChargeControls()
{
    sendChargingAllowed(true);
    sendBatteryDischarge(false);
}
void ChargingService::forgetHelper()
{
    resetHelperConnection();
    health_->forgetVerifiedVersion();
    setHelperProtocolVersion(std::nullopt);
}

// --- HelperHealth::Host and HelperReinstall::Host

void ChargingService::reinstallHelper()
{
    health_->reinstallHelper();
}
void ChargingService::probeHelperAgain(const QString& reason, bool resetAutoReinstall)
{
    health_->probeHelperAgain(reason, resetAutoReinstall);
}
void ChargingService::setRegisterFailureGuidance(std::optional<QString> guidance)
{
    registration_->setRegisterFailureGuidance(std::move(guidance));
}
void ChargingService::refreshHelperStatus(std::function<void()> done)
{
    registration_->refreshStatus(std::move(done));
}
void ChargingService::reinstallHelperSequenced(std::function<void()> done)
{
    reinstall_->run(std::move(done));
}
void ChargingService::reinstallRegisterWasRefused()
{
    health_->handleRegisterFailure(false);
}
void ChargingService::reinstallDidSettle()
{
    health_->noteReinstallEnded();
}
void ChargingService::reportHelperUnreachable(const LogSnagService::HelperUnreachable& report)
{
    if (deps_.logSnag) deps_.logSnag->sendHelperUnreachable(report);
}
void ChargingService::reportHelperRecovered(int wedgedSessions, const QString& healedBy,
                                            std::optional<double> unreachableFor)
{
    if (deps_.logSnag) deps_.logSnag->sendHelperRecovered(wedgedSessions, healedBy, unreachableFor);
}
