#include "battery/BatteryService.h"

#include "battery/BatteryReading.h"
#include "battery/CheckedConversion.h"
#include "battery/TimeRemainingText.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/PowerSources.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>

#include <type_traits>

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString onOff(bool value)
{
    return value ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString secondsText(platform::Duration duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0, 'f', 1);
}

} // namespace

// The registry as the reads see it. Once the service is going away every call answers
// "nothing" at once, so a read still running against a stalled Mac ends with the call
// it is in, and destruction waits for one reply timeout at most.
class BatteryService::ReadRegistry final : public platform::Registry {
public:
    ReadRegistry(platform::Registry& registry, const std::atomic<bool>& stopping)
        : registry_(registry), stopping_(stopping)
    {
    }

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        return stopping_ ? std::vector<platform::RegistryEntryId>{} : registry_.matchingServices(className);
    }
    std::optional<QString> className(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::nullopt : registry_.className(entry);
    }
    std::optional<platform::Value::Dictionary> properties(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::nullopt : registry_.properties(entry);
    }
    std::optional<platform::Value> property(platform::RegistryEntryId entry, const QString& key) override
    {
        return stopping_ ? std::nullopt : registry_.property(entry, key);
    }
    platform::RegistryEntryId serviceRoot() override { return stopping_ ? 0 : registry_.serviceRoot(); }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::vector<platform::RegistryEntryId>{} : registry_.children(entry);
    }

private:
    platform::Registry& registry_;
    const std::atomic<bool>& stopping_;
};

BatteryService::BatteryService(platform::PowerSources& powerSources, platform::Registry& registry,
                               platform::SystemInfo& systemInfo, SMCService& smc, platform::UserDefaults& userDefaults,
                               platform::Scheduler& scheduler, LogManager& logger, QObject* parent)
    : QObject(parent), powerSources_(powerSources), systemInfo_(systemInfo), smc_(smc), userDefaults_(userDefaults),
      scheduler_(scheduler), logger_(logger), readRegistry_(std::make_unique<ReadRegistry>(registry, stopping_)),
      healthReader_(*readRegistry_, smc)
{
    simulateNoBattery_ = userDefaults_.boolForKey(QString::fromLatin1(simulateNoBatteryKey));
    lastHealthMetricsUpdate_ = scheduler_.elapsed();

    timer_ = scheduler_.scheduleRepeating(currentPollingInterval_, [this] { refresh(); });

    // The notification hops to the main queue before it touches the service, and a hop
    // that lands after the service is gone does nothing.
    notificationConnection_ = connect(&powerSources_, &platform::PowerSources::powerSourcesChanged, this, [this] {
        scheduler_.post([self = QPointer<BatteryService>(this)] {
            if (self) self->handlePowerSourceChange();
        });
    });
    if (notificationConnection_)
        log(QStringLiteral("✅ IOKit power source notifications registered (instant plug/unplug detection)"));
    else
        log(QStringLiteral("⚠️ Failed to create IOKit notification run loop source"));

    if (smc_.open())
        log(QStringLiteral("✅ SMCService opened (live 1 Hz battery telemetry)"));
    else
        log(QStringLiteral("⚠️ SMCService failed to open — falling back to IOKit cadence"));

    // Waited for, on the read queue, so the first published state is a real reading
    // rather than a placeholder whose replacement would look like a change of plug state
    // to the services started next. This is start-up, before any view exists; a stalled
    // simulator delays it by its reply timeouts, never without end.
    auto [power, health] = readQueue_.syncResult([this] {
        return std::pair{readPowerSources(false), healthReader_.readDetailed()};
    });
    applySnapshot(power);
    applyDetailedHealth(health);
    finishChanges();
    log(QStringLiteral("BatteryService initialized with adaptive polling (5s <15%, 30s ≥15%) + instant charging "
                       "notifications"));
}

BatteryService::~BatteryService()
{
    // Reads still queued are skipped and a running one ends at its next outside call;
    // its hop finds the service gone. The queue joins its worker first among the members.
    stopping_ = true;
    livePowerTimer_.cancel();
    drainProbeTimer_.cancel();
    timer_.cancel();
    disconnect(notificationConnection_);
    smc_.close();
}

bool BatteryService::isPluggedInNotCharging() const
{
    return isCharging_ && (isDrainingOnAC_ || (!isActuallyCharging_ && !isSystemHoldingCharge_));
}

std::optional<QString> BatteryService::drainOnACTimeText() const
{
    if (!isDrainingOnAC_) return std::nullopt;
    return TimeRemainingText::drainOnAC(statistics_.remainingCapacity, drainOnAC_.lastPluggedCurrentMA());
}

QString BatteryService::lastUpdatedText() const
{
    const auto since =
        std::chrono::duration_cast<std::chrono::seconds>(scheduler_.elapsed() - lastHealthMetricsUpdate_);
    return BatteryHealthReader::lastUpdatedText(since.count());
}

// ---------------------------------------------------------------------------------------------
// Reads off the main thread

void BatteryService::request(Read kind)
{
    ReadSlot& read = slot(kind);
    if (read.inFlight) {
        read.again = true;
        return;
    }
    read.inFlight = true;
    dispatch(kind);
}

void BatteryService::finishRead(Read kind)
{
    ReadSlot& read = slot(kind);
    read.inFlight = false;
    if (std::exchange(read.again, false)) request(kind);
}

template <typename Raw>
void BatteryService::readOffMain(Read kind, std::function<Raw()> read, void (BatteryService::*apply)(const Raw&))
{
    // The pointer is taken here, on the main thread; the hop checks it there, where the
    // service is destroyed, and the queue never outlives the members a read uses.
    readQueue_.async([this, self = QPointer<BatteryService>(this), kind, read = std::move(read), apply] {
        if (stopping_) return;
        scheduler_.post([self, kind, apply, raw = read()] {
            if (!self) return;
            (self.data()->*apply)(raw);
            self->finishRead(kind);
        });
    });
}

void BatteryService::dispatch(Read kind)
{
    switch (kind) {
    case Read::powerSources: {
        const auto read = [this, notified = std::exchange(powerSourcesNotified_, false)] {
            return readPowerSources(notified);
        };
        readOffMain<PowerSourcesRead>(kind, read, &BatteryService::applyPowerSources);
        return;
    }
    case Read::health: {
        const auto read = [this, manual = std::exchange(manualHealthRefresh_, false)] {
            return HealthRead{healthReader_.readDetailed(), manual};
        };
        readOffMain<HealthRead>(kind, read, &BatteryService::applyHealth);
        return;
    }
    case Read::livePower:
        readOffMain<LiveRead>(
            kind, [this] { return readLiveSample(); }, &BatteryService::applyLiveSample);
        return;
    case Read::drainProbe: {
        const auto read = [this] { return healthReader_.registryProperties(QStringLiteral("AppleSmartBattery")); };
        readOffMain<std::optional<platform::Value::Dictionary>>(kind, read, &BatteryService::applyDrainProbe);
        return;
    }
    }
}

BatteryService::PowerSourcesRead BatteryService::readPowerSources(bool notified) const
{
    PowerSourcesRead read;
    read.notified = notified;
    const std::optional<platform::PowerSourcesSnapshot> snapshot = powerSources_.copySnapshot();
    if (!snapshot) return read;
    read.snapshotRead = true;
    // Only the internal battery's description is kept; the SMC and Low Power Mode are
    // asked only when there is one.
    const platform::Value::Dictionary* description = findInternalBattery(*snapshot);
    if (!description || stopping_) return read;
    read.internalBattery = healthReader_.withSmcTemperature(*description);
    if (!stopping_) read.lowPowerMode = systemInfo_.isLowPowerModeEnabled();
    return read;
}

BatteryService::LiveRead BatteryService::readLiveSample() const
{
    LiveRead read;
    for (const char* className : {"AppleSmartBattery", "IOPMPowerSource"}) {
        read.properties = healthReader_.registryProperties(QString::fromLatin1(className));
        if (read.properties) break;
    }
    if (!read.properties) return read;
    if (smc_.isOpen()) {
        read.smc.batteryVoltageRaw = smc_.readValue(QStringLiteral("B0AV"));
        read.smc.batteryCurrent = smc_.batteryCurrent();
        read.smc.adapterInputPower = smc_.adapterInputPower();
    }
    read.withPack = healthReader_.withSmcTemperature(healthReader_.attachPackNode(*read.properties));
    return read;
}

// ---------------------------------------------------------------------------------------------
// The power-source read

void BatteryService::refresh()
{
    request(Read::powerSources);
}

void BatteryService::applyPowerSources(const PowerSourcesRead& read)
{
    applySnapshot(read);
    if (!read.notified) return;
    if (isLivePowerRunning()) sampleLivePower();
    log(QStringLiteral("⚡ Instant charging state update (IOKit notification)"));
}

void BatteryService::applySnapshot(const PowerSourcesRead& read)
{
    if (!read.snapshotRead) {
        // Nothing is published: the last values stay, and nothing is recomputed from them.
        if (!std::exchange(powerSourcesFailing_, true))
            log(QStringLiteral("⚠️ Power sources unavailable: keeping the last reading until the next good read"));
        return;
    }
    if (std::exchange(powerSourcesFailing_, false)) log(QStringLiteral("✅ Power sources readable again"));

    const std::optional<BatteryReading> reading =
        read.internalBattery ? toBatteryReading(read.internalBattery->properties) : std::nullopt;
    if (!reading) {
        // Everything else keeps its last value, and the polling period stays as it is.
        if (detectedHasBattery_)
            log(QStringLiteral("🖥️ No internal battery detected — running in desktop-Mac mode"));
        publish(detectedHasBattery_, false, &BatteryService::detectedHasBatteryChanged);
        finishChanges();
        return;
    }
    publish(detectedHasBattery_, true, &BatteryService::detectedHasBatteryChanged);
    applyReading(*reading, read.lowPowerMode);

    BatteryStatistics statistics = statistics_;
    BatteryHealthReader::applyPowerSourceHealthKeys(*read.internalBattery, statistics);
    publishStatistics(statistics);

    retimePolling();
    // A detailed read already under way will set the time itself.
    if (scheduler_.elapsed() - lastHealthMetricsUpdate_ >= healthMetricsRefreshInterval && !slot(Read::health).inFlight)
        request(Read::health);
    finishChanges();
}

void BatteryService::applyReading(const BatteryReading& reading, bool lowPowerMode)
{
    const platform::Duration now = scheduler_.elapsed();
    const bool pluggedIn = reading.isPluggedIn.value_or(isCharging_);
    const bool actuallyCharging = reading.isCharging.value_or(pluggedIn);

    const ChargeHoldDetector::Outcome hold =
        chargeHold_.update(pluggedIn, actuallyCharging, reading.percent, reading.isOptimizedChargingEngaged, now);
    if (hold.isHolding != isSystemHoldingCharge_) {
        log(QStringLiteral("macOS charge hold ") +
            (hold.isHolding ? QStringLiteral("detected") : QStringLiteral("cleared")) + QStringLiteral(" (pluggedIn=") +
            flag(pluggedIn) + QStringLiteral(" isCharging=") + flag(actuallyCharging) + QStringLiteral(" pct=") +
            QString::number(reading.percent) + QStringLiteral(" obc=") + flag(reading.isOptimizedChargingEngaged) +
            QStringLiteral(" heldFor=") + QString::number(hold.heldForSeconds) + QStringLiteral("s)"));
        publish(isSystemHoldingCharge_, hold.isHolding, &BatteryService::isSystemHoldingChargeChanged);
    }

    // Before the new level is published, so a confirmation names the level it saw.
    if (!pluggedIn)
        updateDrainOnAC(0.0, false);
    else if (reading.currentMilliamps)
        updateDrainOnAC(static_cast<double>(*reading.currentMilliamps), true);

    if (actuallyCharging != isActuallyCharging_) {
        log(QStringLiteral("Charge flow changed: ") +
            (actuallyCharging ? QStringLiteral("charging") : QStringLiteral("not charging")) +
            QStringLiteral(" (pluggedIn=") + flag(pluggedIn) + QStringLiteral(" pct=") +
            QString::number(reading.percent) + QStringLiteral(")"));
        publish(isActuallyCharging_, actuallyCharging, &BatteryService::isActuallyChargingChanged);
    }
    if (reading.percent != percent_) {
        // Set first, so an observer of percent finds the matching previous value.
        publish(previousPercent_, percent_, &BatteryService::previousPercentChanged);
        log(QStringLiteral("Battery level changed: ") + QString::number(reading.percent) + QStringLiteral("%"));
        publish(percent_, reading.percent, &BatteryService::percentChanged);
    }
    if (pluggedIn != isCharging_) {
        log(QStringLiteral("Charging state changed: ") + onOff(pluggedIn));
        publish(isCharging_, pluggedIn, &BatteryService::isChargingChanged);
        if (pluggedIn) startDrainProbe(pluggedInProbeDuration);
    }
    if (lowPowerMode != isLowPowerMode_) {
        log(QStringLiteral("Low Power Mode changed: ") + onOff(lowPowerMode));
        publish(isLowPowerMode_, lowPowerMode, &BatteryService::isLowPowerModeChanged);
    }
    if (!isCharging_) dischargeSamples_.record(percent_, now);

    TimeRemainingText::Input text;
    text.isPluggedIn = isCharging_;
    text.percent = percent_;
    text.timeToFullChargeMinutes = reading.timeToFullChargeMinutes;
    text.timeToEmptyMinutes = reading.timeToEmptyMinutes;
    if (!isCharging_) text.sampleEstimateMinutes = dischargeSamples_.estimateTimeToEmptyMinutes(percent_);
    publish(timeRemaining_, std::optional<QString>(TimeRemainingText::forInput(text)),
            &BatteryService::timeRemainingChanged);
}

void BatteryService::handlePowerSourceChange()
{
    // The live sample and the log line follow the read, in applyPowerSources().
    powerSourcesNotified_ = true;
    request(Read::powerSources);
}

void BatteryService::retimePolling()
{
    // The real level decides, never the fake one.
    const platform::Duration wanted =
        percent_ < lowBatteryThreshold ? lowBatteryPollingInterval : normalPollingInterval;
    if (wanted == currentPollingInterval_) return;
    currentPollingInterval_ = wanted;
    timer_ = scheduler_.scheduleRepeating(wanted, [this] { refresh(); });
    log(QStringLiteral("⚡ Polling interval adjusted to ") + secondsText(wanted) + QStringLiteral("s (battery at ") +
        QString::number(percent_) + QStringLiteral("%)"));
}

// ---------------------------------------------------------------------------------------------
// Health

void BatteryService::applyDetailedHealth(const BatteryHealthReader::DetailedRead& read)
{
    BatteryStatistics statistics = statistics_;
    const std::optional<QString> gaugeLine = healthReader_.applyDetailed(read, statistics, amperage_);
    publishStatistics(statistics);
    if (gaugeLine) log(*gaugeLine);
    lastHealthMetricsUpdate_ = scheduler_.elapsed();
}

void BatteryService::applyHealth(const HealthRead& read)
{
    applyDetailedHealth(read.registry);
    if (read.manual) log(QStringLiteral("🔄 Manual refresh: detailed battery stats"));
    finishChanges();
}

void BatteryService::refreshHealthMetrics()
{
    manualHealthRefresh_ = true;
    request(Read::health);
}

// ---------------------------------------------------------------------------------------------
// Live power

void BatteryService::startLivePower(const QString& owner)
{
    livePowerOwners_.insert(owner);
    if (isLivePowerRunning()) return;
    sampleLivePower();
    livePowerTimer_ = scheduler_.scheduleRepeating(livePowerInterval, [this] { sampleLivePower(); });
}

void BatteryService::stopLivePower(const QString& owner)
{
    livePowerOwners_.erase(owner);
    if (livePowerOwners_.empty()) livePowerTimer_.cancel();
}

void BatteryService::sampleLivePower()
{
    request(Read::livePower);
}

void BatteryService::applyLiveSample(const LiveRead& read)
{
    if (!read.properties) return;
    const PowerTelemetrySampler::ServiceState state{isCharging_, isDrainingOnAC_, drainOnAC_.hasDrainCandidate(),
                                                    powerTelemetry_};
    const PowerTelemetrySampler::Sample sample = PowerTelemetrySampler::sample(*read.properties, state, read.smc);

    if (sample.voltage) publish(statistics_.voltage, *sample.voltage, &BatteryService::voltageChanged);
    publish(amperage_, sample.amperage, &BatteryService::amperageChanged);
    publish(statistics_.powerUsage, sample.powerUsage, &BatteryService::powerUsageChanged);
    updateDrainOnAC(sample.registryCurrentMA, isCharging_);
    publish(powerTelemetry_, sample.telemetry, &BatteryService::powerTelemetryChanged);

    // The registry voltage settles the published voltage; batteryPower keeps the one chosen above.
    BatteryStatistics statistics = statistics_;
    BatteryHealthReader::applyBatteryProperties(read.withPack, statistics, amperage_);
    publishStatistics(statistics);
    finishChanges();
}

// ---------------------------------------------------------------------------------------------
// Drain on AC

void BatteryService::updateDrainOnAC(double currentMA, bool pluggedIn)
{
    const DrainOnACDetector::Outcome outcome =
        drainOnAC_.update(currentMA, pluggedIn, isLivePowerRunning(), scheduler_.elapsed());
    if (outcome.wantsProbe) startDrainProbe(drainCandidateProbeDuration);
    switch (outcome.event) {
    case DrainOnACDetector::Event::none:
        return;
    case DrainOnACDetector::Event::confirmed:
        log(QStringLiteral("Draining on AC: confirmed (current=") + truncatedText(currentMA) +
            QStringLiteral(" mA, pct=") + QString::number(percent_) + QStringLiteral(", adapter=") +
            truncatedText(powerTelemetry_.adapterWatts) + QStringLiteral(" W)"));
        break;
    case DrainOnACDetector::Event::clearedByCurrent:
        log(QStringLiteral("Draining on AC: cleared (current=") + truncatedText(currentMA) + QStringLiteral(" mA)"));
        break;
    case DrainOnACDetector::Event::clearedByUnplugging:
        log(QStringLiteral("Draining on AC: cleared (unplugged)"));
        break;
    }
    publish(isDrainingOnAC_, drainOnAC_.isDrainingOnAC(), &BatteryService::isDrainingOnACChanged);
}

void BatteryService::startDrainProbe(platform::Duration duration)
{
    drainProbeUntil_ = scheduler_.elapsed() + duration;
    if (!drainProbeTimer_.isActive())
        drainProbeTimer_ = scheduler_.scheduleRepeating(drainProbeInterval, [this] { drainProbeTick(); });
}

void BatteryService::drainProbeTick()
{
    if (!isCharging_ || isDrainingOnAC_ || !drainProbeUntil_ || scheduler_.elapsed() >= *drainProbeUntil_) {
        stopDrainProbe();
        return;
    }
    // While live power runs, the 1 s sampler feeds the detection already.
    if (isLivePowerRunning()) return;
    request(Read::drainProbe);
}

void BatteryService::applyDrainProbe(const std::optional<platform::Value::Dictionary>& battery)
{
    // The probe may have ended, or live power taken over, while the read ran.
    if (!battery || !drainProbeUntil_ || isLivePowerRunning()) return;
    updateDrainOnAC(PowerTelemetrySampler::registryCurrentMA(*battery), isCharging_);
    finishChanges();
}

void BatteryService::stopDrainProbe()
{
    drainProbeTimer_.cancel();
    drainProbeUntil_.reset();
}

// ---------------------------------------------------------------------------------------------
// Developer switches

void BatteryService::setSimulateNoBattery(bool simulate)
{
    if (simulate == simulateNoBattery_) return;
    publish(simulateNoBattery_, simulate, &BatteryService::simulateNoBatteryChanged);
    userDefaults_.set(QString::fromLatin1(simulateNoBatteryKey), platform::Value(simulate));
    log(QStringLiteral("🖥️ Simulate desktop Mac ") + onOff(simulate));
    finishChanges();
}

void BatteryService::setFakeBatteryState(std::int64_t percent, bool isCharging, bool isLowPowerMode)
{
    publish(fakeBatteryPercent_, percent, &BatteryService::fakeBatteryPercentChanged);
    publish(fakeIsCharging_, isCharging, &BatteryService::fakeIsChargingChanged);
    publish(fakeIsLowPowerMode_, isLowPowerMode, &BatteryService::fakeIsLowPowerModeChanged);
    publish(fakeBatteryEnabled_, true, &BatteryService::fakeBatteryEnabledChanged);
    log(QStringLiteral("🎬 Fake battery state enabled: ") + QString::number(percent) + QStringLiteral("%, charging: ") +
        flag(isCharging) + QStringLiteral(", low power: ") + flag(isLowPowerMode));
    finishChanges();
}

void BatteryService::resetFakeBatteryState()
{
    publish(fakeBatteryEnabled_, false, &BatteryService::fakeBatteryEnabledChanged);
    log(QStringLiteral("🔄 Reset to real battery state: ") + QString::number(percent_) +
        QStringLiteral("%, charging: ") + flag(isCharging_));
    finishChanges();
}

void BatteryService::setFakeBatteryEnabled(bool enabled)
{
    publish(fakeBatteryEnabled_, enabled, &BatteryService::fakeBatteryEnabledChanged);
    finishChanges();
}

void BatteryService::setFakeBatteryPercent(std::int64_t percent)
{
    publish(fakeBatteryPercent_, percent, &BatteryService::fakeBatteryPercentChanged);
    finishChanges();
}

void BatteryService::setFakeIsCharging(bool isCharging)
{
    publish(fakeIsCharging_, isCharging, &BatteryService::fakeIsChargingChanged);
    finishChanges();
}

void BatteryService::setFakeIsLowPowerMode(bool isLowPowerMode)
{
    publish(fakeIsLowPowerMode_, isLowPowerMode, &BatteryService::fakeIsLowPowerModeChanged);
    finishChanges();
}

// ---------------------------------------------------------------------------------------------
// Publication

template <typename T, typename Signal>
void BatteryService::publish(T& field, const std::type_identity_t<T>& value, Signal signal)
{
    if (field == value) return;
    field = value;
    Q_EMIT(this->*signal)(field);
    changePending_ = true;
}

void BatteryService::publishStatistics(const BatteryStatistics& statistics)
{
    publish(statistics_.cycleCount, statistics.cycleCount, &BatteryService::cycleCountChanged);
    publish(statistics_.designCapacity, statistics.designCapacity, &BatteryService::designCapacityChanged);
    publish(statistics_.currentMaxCapacity, statistics.currentMaxCapacity, &BatteryService::currentMaxCapacityChanged);
    publish(statistics_.remainingCapacity, statistics.remainingCapacity, &BatteryService::remainingCapacityChanged);
    publish(statistics_.batteryHealth, statistics.batteryHealth, &BatteryService::batteryHealthChanged);
    publish(statistics_.hasHealthData, statistics.hasHealthData, &BatteryService::hasHealthDataChanged);
    publish(statistics_.voltage, statistics.voltage, &BatteryService::voltageChanged);
    publish(statistics_.temperature, statistics.temperature, &BatteryService::temperatureChanged);
    publish(statistics_.powerUsage, statistics.powerUsage, &BatteryService::powerUsageChanged);
    publish(statistics_.batterySerialNumber, statistics.batterySerialNumber,
            &BatteryService::batterySerialNumberChanged);
    publish(statistics_.manufactureDate, statistics.manufactureDate, &BatteryService::manufactureDateChanged);
}

void BatteryService::finishChanges()
{
    if (!std::exchange(changePending_, false)) return;
    Q_EMIT changed();
}

void BatteryService::log(const QString& message)
{
    logger_.log(message);
}
