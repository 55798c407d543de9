/*
 * Keeps the published battery state up to date from reads that BatteryReader makes off the main
 * thread. A repeating poll, the power-source notification, the live-power timer and the drain
 * probe only ask for reads; the results come back to the apply methods on the main thread. These
 * feed the charge-hold, drain and discharge detectors and pass new values through publish(), which
 * signals each changed field and marks a change as pending. finishChanges() then sends one
 * changed() for the batch, so a path that publishes has to end with it. The first reading must be
 * applied before any later one, which is why each read handler starts with completeFirstReading().
 */
#include "battery/BatteryService.h"

#include "battery/BatteryReading.h"
#include "battery/CheckedConversion.h"
#include "battery/PowerTelemetrySampler.h"
#include "battery/TimeRemainingText.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/PowerSources.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>

#include <type_traits>
#include <utility>

using namespace foundation;

namespace battery {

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

BatteryService::BatteryService(platform::PowerSources& powerSources, platform::Registry& registry,
                               platform::SystemInfo& systemInfo, SMCService& smc, platform::UserDefaults& userDefaults,
                               platform::Scheduler& scheduler, LogManager& logger, FirstReading firstReading,
                               QObject* parent)
    : QObject(parent), powerSources_(powerSources), smc_(smc), userDefaults_(userDefaults), scheduler_(scheduler),
      logger_(logger), reader_(powerSources, registry, systemInfo, smc, scheduler,
                               // A later read lands after the first one, which ran before it on the same queue.
                               {[this](const auto& read) {
                                    // The start-up may not have collected the first reading yet
                                    // when a later result lands. Taking it here keeps the order,
                                    // so older values never overwrite newer ones.
                                    completeFirstReading();
                                    applyPowerSources(read);
                                },
                                [this](const auto& read) {
                                    completeFirstReading();
                                    applyHealth(read);
                                },
                                [this](const auto& read) {
                                    completeFirstReading();
                                    applyLiveSample(read);
                                },
                                [this](const auto& read) {
                                    completeFirstReading();
                                    applyDrainProbe(read);
                                }})
{
    simulateNoBattery_ = userDefaults_.boolForKey(QString::fromLatin1(simulateNoBatteryKey));
    // The age of the health data counts from construction until a detailed read sets the real
    // time.
    lastHealthMetricsUpdate_ = scheduler_.elapsed();

    // The timer only asks for reads, so it may start before the first reading is in.
    timer_ = scheduler_.scheduleRepeating(currentPollingInterval_, [this] { refresh(); });

    // The notification hops to the main queue before it touches the service, and a hop
    // that lands after the service is gone does nothing.
    notificationConnection_ = connect(&powerSources_, &platform::PowerSources::powerSourcesChanged, this, [this] {
        // A burst of notifications makes one hop: the first sets the flag, and the others return
        // until the hop has cleared it.
        if (std::exchange(notificationPending_, true)) return;
        scheduler_.post([self = QPointer<BatteryService>(this)] {
            if (!self) return;
            // Cleared before the read is asked for, so a notification that arrives from now on
            // schedules a hop of its own.
            self->notificationPending_ = false;
            self->handlePowerSourceChange();
        });
    });
    if (notificationConnection_)
        log(QStringLiteral("✅ IOKit power source notifications registered (instant plug/unplug detection)"));
    else
        log(QStringLiteral("⚠️ Failed to create IOKit notification run loop source"));

    // Waited for, so the first published state is a real reading rather than a
    // placeholder whose replacement would look like a change of plug state to the
    // services started next. A stalled simulator delays it by its reply timeouts,
    // never without end.
    if (firstReading == FirstReading::whenCompleted) {
        // Opening runs on the reader's queue just before the reading, which needs the open
        // connection for the battery temperature. The lambda captures the SMC service alone, not
        // this object.
        reader_.startFirstRead([&smc = smc_] { return smc.open(); });
        // From here completeFirstReading() has something to take, whether the owner or a later
        // read's handler calls it first.
        firstReadingPending_ = true;
        return;
    }
    // The SMC is opened before the reading for the same reason as above: a closed one would leave
    // out its temperature.
    logSmcOpening(smc_.open());
    applyFirstReading(reader_.readNow());
}

void BatteryService::completeFirstReading()
{
    // The flag is cleared before anything is applied, so a second call returns at once, even one
    // made by an observer of the signals sent below. When the flag is set, takeFirstRead() may
    // block until the reading is done.
    if (!std::exchange(firstReadingPending_, false)) return;
    const BatteryReader::PreparedFirstRead first = reader_.takeFirstRead();
    logSmcOpening(first.prepared);
    applyFirstReading(first.read);
}

void BatteryService::logSmcOpening(bool opened)
{
    // A failed opening is only logged. The service goes on with the registry and power-source
    // values, and the SMC part of each live sample stays empty.
    if (opened)
        log(QStringLiteral("✅ SMCService opened (live 1 Hz battery telemetry)"));
    else
        log(QStringLiteral("⚠️ SMCService failed to open — falling back to IOKit cadence"));
}

void BatteryService::applyFirstReading(const BatteryReader::FirstRead& first)
{
    // The snapshot goes first, so the detailed read works on statistics that already hold the
    // snapshot's health keys and has the last word on those both set.
    applySnapshot(first.powerSources);
    applyDetailedHealth(first.health);
    // Announces what the detailed read changed; a successful snapshot has already announced its
    // own changes.
    finishChanges();
    log(QStringLiteral("BatteryService initialized with adaptive polling (5s <15%, 30s ≥15%) + instant charging "
                       "notifications"));
}

BatteryService::~BatteryService()
{
    // First, so a running read ends at its next outside call while the rest shuts down.
    reader_.stop();
    // A first reading never taken may still be opening the SMC: it has ended before the SMC is closed.
    if (std::exchange(firstReadingPending_, false)) static_cast<void>(reader_.takeFirstRead());
    // With the timers cancelled and the notification disconnected, nothing asks for another read
    // while the members go away.
    livePowerTimer_.cancel();
    drainProbeTimer_.cancel();
    timer_.cancel();
    disconnect(notificationConnection_);
    smc_.close();
}

bool BatteryService::isPluggedInNotCharging() const
{
    // isCharging_ means plugged in, while isActuallyCharging_ means that charge flows. Plugged in
    // without flow counts here unless the system holds the charge, but a confirmed drain counts
    // even during a hold.
    return isCharging_ && (isDrainingOnAC_ || (!isActuallyCharging_ && !isSystemHoldingCharge_));
}

std::optional<QString> BatteryService::drainOnACTimeText() const
{
    if (!isDrainingOnAC_) return std::nullopt;
    // The estimate rests on the remaining capacity and the last current the detector saw while
    // plugged in, not on the system's own time to empty.
    return TimeRemainingText::drainOnAC(statistics_.remainingCapacity, drainOnAC_.lastPluggedCurrentMA());
}

QString BatteryService::lastUpdatedText() const
{
    // The cast drops fractions: 59.9 s counts as 59.
    const auto since =
        std::chrono::duration_cast<std::chrono::seconds>(scheduler_.elapsed() - lastHealthMetricsUpdate_);
    return BatteryHealthReader::lastUpdatedText(since.count());
}

// ---------------------------------------------------------------------------------------------
// The power-source read

void BatteryService::refresh()
{
    // The poll passes false for notified, so its read is applied even when it equals the last one.
    // The second argument decides whether an unchanged read reaches the main thread at all.
    reader_.readPowerSources(false, unchangedReadWouldDecide());
}

bool BatteryService::unchangedReadWouldDecide() const
{
    // Asked when the read starts: a poll that repeats the last reading is handed over only when applying it again
    // would still change something here, so an idle poll does not wake the main thread.
    if (otherReadsSinceSnapshot_) return true;
    // applySnapshot() is what starts the periodic detailed read, so a due one needs a snapshot
    // handed over.
    if (scheduler_.elapsed() - lastHealthMetricsUpdate_ >= healthMetricsRefreshInterval) return true;
    // A hold has begun but is not reported yet; it is confirmed by time passing, and the detector
    // sees time only when it is updated.
    if (chargeHold_.systemHoldSince() && !isSystemHoldingCharge_) return true;
    // The same holds for a drain decision still open.
    if (drainOnAC_.isDeciding()) return true;
    // On battery, an unchanged level may still be due as a new discharge sample.
    return !isCharging_ && dischargeSamples_.wouldRecord(percent_);
}

void BatteryService::applyPowerSources(const BatteryReader::PowerSourcesRead& read)
{
    // The system posts a change for fields nobody here reads; the poll still applies its reads, as time moves the
    // estimates on.
    if (read.notified && read.snapshotRead && lastPowerSources_ && lastPowerSources_->sameReadingAs(read)) return;
    // A failed read gets here even when notified, so that the failure is logged and remembered.
    applySnapshot(read);
    if (!read.notified) return;
    // The live values would otherwise show the old power flow until the next timer tick.
    if (isLivePowerRunning()) sampleLivePower();
    log(QStringLiteral("⚡ Instant charging state update (IOKit notification)"));
}

void BatteryService::applySnapshot(const BatteryReader::PowerSourcesRead& read)
{
    // A failed read is remembered too. The next good one then differs from it and is applied, even
    // if its values match those from before the failure.
    lastPowerSources_ = read;
    // From here the published state reflects this snapshot; a health, live or probe read sets the
    // flag again when it changes things on top of it.
    otherReadsSinceSnapshot_ = false;
    // The exchange logs an outage once, at its first failed read, and the one further down logs
    // its end once.
    if (!read.snapshotRead) {
        // Nothing is published: the last values stay, and nothing is recomputed from them.
        if (!std::exchange(powerSourcesFailing_, true))
            log(QStringLiteral("⚠️ Power sources unavailable: keeping the last reading until the next good read"));
        return;
    }
    if (std::exchange(powerSourcesFailing_, false)) log(QStringLiteral("✅ Power sources readable again"));

    // A battery whose capacities are unusable is treated like a missing one.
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
    // The level and plug state come first, because the polling period below is chosen from the new
    // percent_.
    applyReading(*reading, read.lowPowerMode);

    BatteryStatistics statistics = statistics_;
    // The keys are applied to a copy, so publishStatistics() can compare it with the published
    // values and signal just the fields that differ.
    BatteryHealthReader::applyPowerSourceHealthKeys(*read.internalBattery, statistics, scheduler_.localZone());
    publishStatistics(statistics);

    retimePolling();
    // A detailed read already under way will set the time itself.
    if (scheduler_.elapsed() - lastHealthMetricsUpdate_ >= healthMetricsRefreshInterval &&
        !reader_.isInFlight(BatteryReader::Kind::health))
        reader_.readHealth(false);
    finishChanges();
}

// Applies one reading in a fixed order: hold, drain, charge flow, level, plug state, Low Power
// Mode, then the time text. Until isCharging_ is published near the end, the new plug state lives
// only in the local pluggedIn, which is why the detectors get it as an argument.
void BatteryService::applyReading(const BatteryReading& reading, bool lowPowerMode)
{
    const platform::Duration now = scheduler_.elapsed();
    // A missing power-source state keeps the last known plug state, so an incomplete description
    // does not look like unplugging.
    const bool pluggedIn = reading.isPluggedIn.value_or(isCharging_);
    // Without a charging flag, plugged in is taken as charging and unplugged as not charging.
    const bool actuallyCharging = reading.isCharging.value_or(pluggedIn);

    // The detector gets every applied reading, not just changed ones, because a hold is measured
    // by how long it lasts.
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
        // Only the moment of plugging in starts this probe, not every reading while plugged in. It
        // watches the current more closely than the slow poll would.
        if (pluggedIn) startDrainProbe(kPluggedInProbeDuration);
    }
    if (lowPowerMode != isLowPowerMode_) {
        log(QStringLiteral("Low Power Mode changed: ") + onOff(lowPowerMode));
        publish(isLowPowerMode_, lowPowerMode, &BatteryService::isLowPowerModeChanged);
    }
    // isCharging_ is already the new value here. The sample is recorded before the estimate below,
    // so the estimate includes it.
    if (!isCharging_) dischargeSamples_.record(percent_, now);

    TimeRemainingText::Input text;
    text.isPluggedIn = isCharging_;
    text.percent = percent_;
    text.timeToFullChargeMinutes = reading.timeToFullChargeMinutes;
    text.timeToEmptyMinutes = reading.timeToEmptyMinutes;
    // While plugged in the estimate stays unset, as samples taken on battery say nothing about the
    // time to full.
    if (!isCharging_) text.sampleEstimateMinutes = dischargeSamples_.estimateTimeToEmptyMinutes(percent_);
    publish(timeRemaining_, std::optional<QString>(TimeRemainingText::forInput(text)),
            &BatteryService::timeRemainingChanged);
}

void BatteryService::handlePowerSourceChange()
{
    // The live sample and the log line follow the read, in applyPowerSources().
    reader_.readPowerSources(true);
}

void BatteryService::retimePolling()
{
    // The real level decides, never the fake one.
    const platform::Duration wanted =
        percent_ < lowBatteryThreshold ? lowBatteryPollingInterval : normalPollingInterval;
    // Without this check every reading would start the period anew. A level equal to
    // lowBatteryThreshold already gets the normal interval.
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
    // The statistics copy is filled in and published below; the returned text, if there is one, is
    // a line for the log.
    const std::optional<QString> gaugeLine = reader_.healthReader().applyDetailed(read, statistics, amperage_);
    publishStatistics(statistics);
    if (gaugeLine) log(*gaugeLine);
    lastHealthMetricsUpdate_ = scheduler_.elapsed();
    // lastUpdatedText() derives from this time: a refresh that read the same values still changed it.
    changePending_ = true;
}

void BatteryService::applyHealth(const BatteryReader::HealthRead& read)
{
    // The detailed read may have replaced values that the snapshot also sets, so the next poll
    // must be applied even if it repeats the last one.
    otherReadsSinceSnapshot_ = true;
    applyDetailedHealth(read.registry);
    if (read.manual) log(QStringLiteral("🔄 Manual refresh: detailed battery stats"));
    finishChanges();
}

void BatteryService::refreshHealthMetrics()
{
    // This only asks. If a health read is already in flight, another follows it and carries the
    // manual flag.
    reader_.readHealth(true);
}

// ---------------------------------------------------------------------------------------------
// Live power

void BatteryService::startLivePower(const QString& owner)
{
    // Owners are kept by name, so starting twice under one name needs just one stop.
    livePowerOwners_.insert(owner);
    if (isLivePowerRunning()) return;
    // The first sample is asked for at once, so a view need not wait a whole interval for its
    // values.
    sampleLivePower();
    livePowerTimer_ = scheduler_.scheduleRepeating(livePowerInterval, [this] { sampleLivePower(); });
}

void BatteryService::stopLivePower(const QString& owner)
{
    livePowerOwners_.erase(owner);
    // The timer runs until the last owner leaves. A sample already under way is still applied when
    // it lands.
    if (livePowerOwners_.empty()) livePowerTimer_.cancel();
}

void BatteryService::sampleLivePower()
{
    // Ticks do not pile up behind a slow read: the reader keeps at most one running and one more
    // to follow.
    reader_.readLiveSample();
}

void BatteryService::applyLiveSample(const BatteryReader::LiveRead& read)
{
    // An unreadable battery keeps the last values and announces nothing.
    if (!read.battery) return;
    otherReadsSinceSnapshot_ = true;
    // The sampler sees the state from before this sample, including the previous telemetry, so it
    // must be gathered before the publishing below.
    const PowerTelemetrySampler::ServiceState state{isCharging_, isDrainingOnAC_, drainOnAC_.hasDrainCandidate(),
                                                    powerTelemetry_};
    const PowerTelemetrySampler::Sample sample =
        PowerTelemetrySampler::sample(read.battery->properties, state, read.smc);

    if (sample.voltage) publish(statistics_.voltage, *sample.voltage, &BatteryService::voltageChanged);
    publish(amperage_, sample.amperage, &BatteryService::amperageChanged);
    publish(statistics_.powerUsage, sample.powerUsage, &BatteryService::powerUsageChanged);
    // The detector gets the registry's current, as it does from the probe, and not the amperage
    // published above.
    updateDrainOnAC(sample.registryCurrentMA, isCharging_);
    publish(powerTelemetry_, sample.telemetry, &BatteryService::powerTelemetryChanged);

    // The registry voltage settles the published voltage; batteryPower keeps the one chosen above.
    BatteryStatistics statistics = statistics_;
    // The copy was taken after the sample's values were published; an earlier one could put the
    // old voltage and power back.
    BatteryHealthReader::applyBatteryProperties(*read.battery, statistics, amperage_);
    publishStatistics(statistics);
    finishChanges();
}

// ---------------------------------------------------------------------------------------------
// Drain on AC

void BatteryService::updateDrainOnAC(double currentMA, bool pluggedIn)
{
    // Three feeds meet here: power-source readings, live samples and probe reads. Each caller
    // sends changed() itself afterwards.
    const DrainOnACDetector::Outcome outcome =
        drainOnAC_.update(currentMA, pluggedIn, isLivePowerRunning(), scheduler_.elapsed());
    // Handled before the event, because a drain that is only suspected has no event yet and the
    // switch then returns.
    if (outcome.wantsProbe) startDrainProbe(kDrainCandidateProbeDuration);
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
    // Confirming and both ways of clearing end here, and the detector's own answer is published
    // rather than one derived from the event.
    publish(isDrainingOnAC_, drainOnAC_.isDrainingOnAC(), &BatteryService::isDrainingOnACChanged);
}

void BatteryService::startDrainProbe(platform::Duration duration)
{
    // A new request replaces the deadline but leaves a running timer in step. Asked at 10 s for 20
    // s and again at 25 s for 20 s, the probe ends at 45 s, not 30 s.
    drainProbeUntil_ = scheduler_.elapsed() + duration;
    if (!drainProbeTimer_.isActive())
        drainProbeTimer_ = scheduler_.scheduleRepeating(kDrainProbeInterval, [this] { drainProbeTick(); });
}

void BatteryService::drainProbeTick()
{
    // The probe ends on unplugging, on a confirmed drain or when its time is up; a tick exactly at
    // the deadline stops it without another read.
    if (!isCharging_ || isDrainingOnAC_ || !drainProbeUntil_ || scheduler_.elapsed() >= *drainProbeUntil_) {
        stopDrainProbe();
        return;
    }
    // While live power runs, the 1 s sampler feeds the detection already.
    if (isLivePowerRunning()) return;
    // When live power stops before the deadline, the ticks that still come read again, since the
    // timer was left running.
    reader_.readDrainProbe();
}

void BatteryService::applyDrainProbe(const BatteryReader::DrainProbeRead& battery)
{
    // The probe may have ended, or live power taken over, while the read ran.
    if (!battery || !drainProbeUntil_ || isLivePowerRunning()) return;
    otherReadsSinceSnapshot_ = true;
    // The plug state is the one known now, when the result lands, not the one at the time of the
    // ask.
    updateDrainOnAC(PowerTelemetrySampler::registryCurrentMA(*battery), isCharging_);
    finishChanges();
}

void BatteryService::stopDrainProbe()
{
    drainProbeTimer_.cancel();
    // The empty deadline also tells applyDrainProbe() to ignore a read that lands after the end.
    drainProbeUntil_.reset();
}

// ---------------------------------------------------------------------------------------------
// Developer switches

void BatteryService::setSimulateNoBattery(bool simulate)
{
    // An unchanged value is neither stored nor logged again.
    if (simulate == simulateNoBattery_) return;
    publish(simulateNoBattery_, simulate, &BatteryService::simulateNoBatteryChanged);
    // Stored so that the constructor finds the choice at the next start.
    userDefaults_.set(QString::fromLatin1(simulateNoBatteryKey), platform::Value(simulate));
    log(QStringLiteral("🖥️ Simulate desktop Mac ") + onOff(simulate));
    finishChanges();
}

void BatteryService::setFakeBatteryState(std::int64_t percent, bool isCharging, bool isLowPowerMode)
{
    publish(fakeBatteryPercent_, percent, &BatteryService::fakeBatteryPercentChanged);
    publish(fakeIsCharging_, isCharging, &BatteryService::fakeIsChargingChanged);
    publish(fakeIsLowPowerMode_, isLowPowerMode, &BatteryService::fakeIsLowPowerModeChanged);
    // Switched on last, so an observer of this signal already finds the three fake values in
    // place. The real fields are not touched and keep following the reads.
    publish(fakeBatteryEnabled_, true, &BatteryService::fakeBatteryEnabledChanged);
    log(QStringLiteral("🎬 Fake battery state enabled: ") + QString::number(percent) + QStringLiteral("%, charging: ") +
        flag(isCharging) + QStringLiteral(", low power: ") + flag(isLowPowerMode));
    finishChanges();
}

void BatteryService::resetFakeBatteryState()
{
    // Only the switch goes off. The fake values stay, and setFakeBatteryEnabled(true) brings them
    // back.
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
    // The percentage is taken as given, without clamping, and setting it does not switch the fake
    // state on; the same goes for the two setters below.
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
    // The field is set before its signal, so a directly connected observer that reads the service
    // finds the new value.
    Q_EMIT(this->*signal)(field);
    changePending_ = true;
}

void BatteryService::publishStatistics(const BatteryStatistics& statistics)
{
    // Signals go out field by field, so an observer of an early one may still see old values in
    // the fields below. changed() marks the point where all of them agree.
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
    // Cleared before the signal, so a change published by an observer of changed() stays marked
    // for the next call. With nothing pending, extra calls cost nothing and send nothing.
    if (!std::exchange(changePending_, false)) return;
    Q_EMIT changed();
}

void BatteryService::log(const QString& message)
{
    logger_.log(message);
}

} // namespace battery
