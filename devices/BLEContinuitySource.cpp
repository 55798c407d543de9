/*
 * Listens for Bluetooth advertisements in timed scan windows, decodes them into devices with
 * battery levels and hands the list to the owning service. start() creates the central after a
 * short delay; once Bluetooth is on, startScanWindow() and endScanWindow() call each other through
 * timers until a pause or stop() breaks the cycle. Each decoded advertisement goes through
 * storeDevice(), which publishes only when there is something new to tell, and a one-shot timer
 * removes devices not heard from for 300 s. Everything runs on the object's own thread, which must
 * also be the service's thread.
 */
#include "devices/BLEContinuitySource.h"

#include "devices/ProximityPairingDecoder.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <vector>

namespace devices {

namespace {

using platform::BluetoothState;

constexpr double kDeferredCreationSeconds = 0.5;
constexpr double kFirstWindowSeconds = 20;
constexpr double kAgeOutSweepSeconds = 15;
constexpr qint64 kStaleAfterSeconds = 300;
constexpr double kDiagnosticsSeconds = 30;
constexpr std::size_t kMaxLoggedUnknownModels = 5;
// A repeated advertisement only renews lastSeen. The owner is handed that renewal once the time it was last handed
// is this old: under the minute a "last seen … ago" text counts in, and far inside the widgets' presence window.
constexpr qint64 kRenewSeenAfterMs = 30'000;

// A duration in a log line: truncated to whole seconds.
QString wholeSeconds(double seconds)
{
    return QString::number(static_cast<qint64>(seconds));
}

// An unlisted value keeps its number in the log, so 7 reads "unknown(7)".
QString authorizationName(platform::BluetoothAuthorizationRaw raw)
{
    switch (raw) {
    case 0:
        return QStringLiteral("notDetermined");
    case 1:
        return QStringLiteral("restricted");
    case 2:
        return QStringLiteral("denied");
    case 3:
        return QStringLiteral("allowedAlways");
    default:
        return QStringLiteral("unknown(%1)").arg(raw);
    }
}

} // namespace

BLEContinuitySource::BLEContinuitySource(BluetoothDeviceService& owner, platform::Bluetooth& bluetooth,
                                         DeviceSourceContext context)
    : service_(&owner), bluetooth_(bluetooth), context_(context)
{
}

BLEContinuitySource::~BLEContinuitySource()
{
    // All four timers, the diagnostics one included, and the pending creation: none may fire into a freed reader.
    scanWindowTimer_.cancel();
    idleTimer_.cancel();
    ageOutTimer_.cancel();
    diagnosticsTimer_.cancel();
    deferredCreation_.cancel();
    if (centralManager_) centralManager_->stopScan();
}

void BLEContinuitySource::log(const QString& line)
{
    context_.log.log(line);
}

platform::TimerHandle BLEContinuitySource::schedule(double seconds, void (BLEContinuitySource::*step)())
{
    // The timer holds a guarded pointer, so a step that comes due after this object is destroyed
    // does nothing.
    QPointer<BLEContinuitySource> self(this);
    return context_.scheduler.schedule(platform::durationFromSeconds(seconds), [self, step] {
        if (self) (self->*step)();
    });
}

bool BLEContinuitySource::isPoweredOn() const
{
    return centralManager_ && centralManager_->state() == BluetoothState::poweredOn;
}

void BLEContinuitySource::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A second start() without a stop() between them changes nothing, so the sweep beat and the
    // diagnostics timer are not set up twice.
    if (hasRequestedScan_) return;
    hasRequestedScan_ = true;
    logAuthorization();
    // A creation still pending from a start before a quick stop serves this start too.
    if (!deferredCreation_.isActive())
        deferredCreation_ = schedule(kDeferredCreationSeconds, &BLEContinuitySource::createManagerIfNeeded);

    // The sweeps keep the 15 s beat of this start; one runs only when a known device can have gone stale by then.
    ageOutBeatStart_ = context_.scheduler.elapsed();
    aimAgeOut();
    QPointer<BLEContinuitySource> self(this);
    diagnosticsTimer_ =
        context_.scheduler.scheduleRepeating(platform::durationFromSeconds(kDiagnosticsSeconds), [self] {
            if (self) self->logDiagnostics();
        });
    log(QStringLiteral("BLEContinuitySource.start() — deferring manager creation to next tick"));
}

void BLEContinuitySource::logAuthorization()
{
    log(QStringLiteral("BLE: TCC authorization = ") + authorizationName(bluetooth_.authorization()));
}

void BLEContinuitySource::createManagerIfNeeded()
{
    // stop() leaves the pending creation running, so this check turns it into a no-op when no
    // start() has followed.
    if (!hasRequestedScan_) return;
    // The central outlives stop(), so a restart reuses it. Creating and connecting it just once
    // also keeps an advertisement from being handled twice.
    if (!centralManager_) {
        centralManager_ = bluetooth_.createCentral();
        connect(centralManager_.get(), &platform::BluetoothCentral::stateChanged, this,
                &BLEContinuitySource::handleStateChange);
        connect(centralManager_.get(), &platform::BluetoothCentral::peripheralDiscovered, this,
                &BLEContinuitySource::handleAdvert);
        log(QStringLiteral("BLE: CBCentralManager created, waiting for state update"));
    }
    // A reused central may already be on and then reports no state change, so the first window
    // starts here. A new one usually gets its window from handleStateChange().
    if (isPoweredOn()) startScanWindow(kFirstWindowSeconds, true);
}

void BLEContinuitySource::startScanWindow(double seconds, bool quiet)
{
    // Each way into a scan ends here, so a timer or state change that arrives after stop() or with
    // Bluetooth off starts nothing.
    if (!hasRequestedScan_ || !isPoweredOn()) return;
    // The aim is in the monotonic time the timers run on, lastSeen in wall time: after a sleep the two have parted.
    aimAgeOut();
    // Duplicates allowed: every advertisement carries the levels of that moment, not only a device's first.
    centralManager_->scanForPeripherals(true);
    // Ends the previous window's countdown, so that an overlapping start gets its full length. In
    // continuous mode no end is scheduled, and the seconds passed in are ignored.
    scanWindowTimer_.cancel();
    if (!continuousScan_) scanWindowTimer_ = schedule(seconds, &BLEContinuitySource::endScanWindow);
    if (!quiet)
        log(QStringLiteral("BLE scan window started (") +
            (continuousScan_ ? QStringLiteral("continuous") : wholeSeconds(seconds) + QLatin1Char('s')) +
            QLatin1Char(')'));
}

void BLEContinuitySource::endScanWindow()
{
    if (centralManager_) centralManager_->stopScan();
    if (continuousScan_) return;
    QPointer<BLEContinuitySource> self(this);
    // The idle gap is counted from the end of the window: in normal mode 10 s of scanning and 50 s
    // of rest make a cycle of about 60 s.
    idleTimer_ = context_.scheduler.schedule(platform::durationFromSeconds(scanIdleDuration_), [self] {
        if (self) self->startScanWindow(self->scanDuration_, false);
    });
}

void BLEContinuitySource::setScanMode(BluetoothDeviceService::ScanMode mode)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Both timers go before the new mode is set, or the old cycle would start or end a window in
    // the middle of the new one.
    scanWindowTimer_.cancel();
    idleTimer_.cancel();
    if (centralManager_) centralManager_->stopScan();

    const QString name = deviceScanModeName(mode);
    switch (mode) {
    case DeviceScanMode::paused:
        log(QStringLiteral("BLEContinuitySource → paused (") + name + QLatin1Char(')'));
        // Pausing leaves the three scan values as they were and keeps the known devices, which
        // still age out through their own timer.
        return;
    case DeviceScanMode::normal:
        scanDuration_ = 10;
        scanIdleDuration_ = 50;
        continuousScan_ = false;
        break;
    case DeviceScanMode::minimal:
        scanDuration_ = 10;
        scanIdleDuration_ = 290;
        continuousScan_ = false;
        break;
    case DeviceScanMode::active:
        scanDuration_ = 0;
        scanIdleDuration_ = 0;
        continuousScan_ = true;
        break;
    }
    log(QStringLiteral("BLEContinuitySource → ") + name + QStringLiteral(" (scan ") +
        (continuousScan_ ? QStringLiteral("continuous") : wholeSeconds(scanDuration_) + QLatin1Char('s')) +
        QStringLiteral(" / idle ") + wholeSeconds(scanIdleDuration_) + QStringLiteral("s)"));
    // Before start() or with Bluetooth off, the mode is only stored. The first window then lasts
    // 20 s unless the mode is continuous, and the stored times apply from the following gap on.
    if (hasRequestedScan_ && isPoweredOn()) startScanWindow(scanDuration_, false);
}

void BLEContinuitySource::handleStateChange(BluetoothState state)
{
    switch (state) {
    case BluetoothState::unknown:
        log(QStringLiteral("BLE: Bluetooth state unknown"));
        return;
    case BluetoothState::resetting:
        log(QStringLiteral("BLE: Bluetooth resetting"));
        return;
    case BluetoothState::unsupported:
        log(QStringLiteral("⚠️ BLE: Bluetooth not supported on this Mac"));
        return;
    case BluetoothState::unauthorized:
        log(QStringLiteral("⚠️ BLE: Bluetooth permission denied by user — device scanning disabled"));
        return;
    case BluetoothState::poweredOff:
        log(QStringLiteral("BLE: Bluetooth powered off"));
        // The map is emptied first, so that aimAgeOut() finds nothing to wait for and cancels its
        // timer, and the owner is then handed an empty list. The states above leave the devices to
        // age out.
        knownDevices_.clear();
        aimAgeOut();
        publishDevices();
        return;
    case BluetoothState::poweredOn:
        log(QStringLiteral("BLE: Bluetooth powered on — starting scan"));
        if (hasRequestedScan_) startScanWindow(kFirstWindowSeconds, true);
        return;
    }
    // The cases above all return, so this line is reached only by a value that none of them names.
    log(QStringLiteral("BLE: Bluetooth state ") + QString::number(static_cast<int>(state)));
}

void BLEContinuitySource::handleAdvert(const platform::BluetoothDiscovery& discovery)
{
    using ProximityPairingDecoder::RejectionReason;
    ++counters_.seen;
    // The scheduler's wall time is passed in with the advertisement; the age-out compares lastSeen
    // with that same clock.
    auto result = ProximityPairingDecoder::decodeDiscovery(discovery, context_.scheduler.now());
    if (result) {
        ++counters_.decoded;
        storeDevice(std::move(result).value());
        return;
    }
    switch (result.error()) {
    case RejectionReason::wrongType:
        ++counters_.rejectedWrongType;
        return;
    case RejectionReason::noBattery:
        ++counters_.rejectedNoBattery;
        return;
    case RejectionReason::unknownModel:
        ++counters_.rejectedUnknownModel;
        logUnknownModel(discovery);
        return;
    }
}

void BLEContinuitySource::logUnknownModel(const platform::BluetoothDiscovery& discovery)
{
    const auto entry =
        discovery.advertisementData.find(QString::fromLatin1(platform::kAdvertisementManufacturerDataKey));
    if (entry == discovery.advertisementData.end() || !entry->second.isData()) return;
    const QByteArray bytes = *entry->second.asData();
    // A crowded room must not flood the log: five distinct payloads in the reader's life.
    if (loggedUnknownModelHashes_.size() >= kMaxLoggedUnknownModels) return;
    // Only the hash is kept, and insert() reports false for one already present, so a repeated
    // payload is logged once and does not use up another of the five places.
    if (!loggedUnknownModelHashes_.insert(qHash(bytes)).second) return;
    log(QStringLiteral("BLE unknown-model advert [") + QString::number(bytes.size()) + QStringLiteral("B]: ") +
        QString::fromLatin1(bytes.toHex(' ')));
}

void BLEContinuitySource::storeDevice(BluetoothDevice device)
{
    const QString id = device.id;
    if (const auto known = knownDevices_.find(id); known != knownDevices_.end()) {
        BluetoothDevice renewed = known->second;
        // With lastSeen made equal, the comparison below shows whether anything else about the
        // device has changed.
        renewed.lastSeen = device.lastSeen;
        const auto handed = handedOverSeen_.find(id);
        // A device handed over at 12:00:00 and heard unchanged at 12:00:29 is only renewed here,
        // while at 12:00:30 it is published again. A changed level is published at once, whatever
        // the time.
        if (renewed == device && handed != handedOverSeen_.end() &&
            handed->second.msecsTo(device.lastSeen) < kRenewSeenAfterMs) {
            // The stale sweep reads the fresh time; the owner's merge has nothing new to do.
            known->second.lastSeen = device.lastSeen;
            aimAgeOut();
            return;
        }
    }
    knownDevices_.insert_or_assign(id, std::move(device));
    aimAgeOut();
    publishDevices();
}

void BLEContinuitySource::publishDevices()
{
    if (!service_) return;
    Q_ASSERT(QThread::currentThread() == service_->thread());
    std::vector<BluetoothDevice> devices;
    devices.reserve(knownDevices_.size());
    // Rebuilt from the map on each publish, so a removed device leaves no entry behind. As the
    // whole list goes out, one device's change restarts the 30 s for the others too.
    handedOverSeen_.clear();
    for (const auto& [id, device] : knownDevices_) {
        devices.push_back(device);
        handedOverSeen_.emplace(id, device.lastSeen);
    }
    // recomputeDevices() comes after the new list is in place, so that the owner works from it and
    // not from the previous one.
    service_->bleDevices = service_->collapseDuplicateIDs(devices, QStringLiteral("BLE"));
    service_->recomputeDevices();
}

void BLEContinuitySource::aimAgeOut()
{
    if (!hasRequestedScan_ || knownDevices_.empty()) {
        ageOutTimer_.cancel();
        return;
    }
    // One timer is enough for all devices: the one heard from longest ago is the first to go
    // stale, and the aim is taken again after each sweep.
    const auto oldest = std::min_element(knownDevices_.begin(), knownDevices_.end(), [](const auto& a, const auto& b) {
        return a.second.lastSeen < b.second.lastSeen;
    });
    // Stale once lastSeen is strictly earlier than the cut-off: a millisecond past lastSeen + 300 s.
    const platform::Duration now = context_.scheduler.elapsed();
    // A device last heard 100 s ago gives -100000 + 300000 + 1 = 200001 ms. For one already stale
    // the result is zero or less, and the next line raises it to 0.
    const qint64 untilStale = context_.scheduler.now().msecsTo(oldest->second.lastSeen) + kStaleAfterSeconds * 1000 + 1;
    const platform::Duration staleAt = now + platform::Duration(std::max<qint64>(untilStale, 0));
    // The first beat of the repeating sweep that would have found it stale, so it goes when it always went.
    const platform::Duration beat = platform::durationFromSeconds(kAgeOutSweepSeconds);
    // Division rounded up to the next beat, and at least 1 so that no sweep falls on the start
    // itself. With the start at 0 and staleAt at 1200001 ms, 1215000 / 15000 gives beat 81, due at
    // 1215 s; at exactly 1200000 ms it would be beat 80.
    const auto beats =
        std::max<platform::Duration::rep>(1, (staleAt - ageOutBeatStart_ + beat - platform::Duration(1)) / beat);
    // The beat can already lie in the past when a device is overdue, and the delay passed to the
    // scheduler must not be negative.
    const platform::Duration due = std::max(now, ageOutBeatStart_ + beats * beat);
    // Advertisements arrive often and each stored one comes through here, so a timer already set
    // for the same beat is left alone.
    if (ageOutTimer_.isActive() && ageOutDue_ == due) return;
    ageOutDue_ = due;
    // In whole milliseconds, never through seconds: a millisecond early finds nothing stale and waits a beat more.
    QPointer<BLEContinuitySource> self(this);
    ageOutTimer_ = context_.scheduler.schedule(due - now, [self] {
        if (self) self->sweepAndAimAgain();
    });
}

void BLEContinuitySource::sweepAndAimAgain()
{
    // The timer fires once, so it has to be aimed again even when the sweep removed nothing.
    ageOutStaleDevices();
    aimAgeOut();
}

void BLEContinuitySource::ageOutStaleDevices()
{
    const QDateTime now = context_.scheduler.now();
    const QDateTime cutoff = now.addSecs(-kStaleAfterSeconds);
    std::vector<BluetoothDevice> stale;
    for (auto it = knownDevices_.begin(); it != knownDevices_.end();) {
        // Strictly earlier: a device last seen exactly 300 s ago stays, which is why the aim adds
        // one millisecond.
        if (it->second.lastSeen < cutoff) {
            // Moved out before the erase, because the log lines below still need its name and
            // time.
            stale.push_back(std::move(it->second));
            it = knownDevices_.erase(it);
        } else {
            ++it;
        }
    }
    if (stale.empty()) return;
    // The name is the advertiser's choice: escaped, so it cannot forge or split a log line.
    for (const BluetoothDevice& device : stale)
        log(QStringLiteral("BLE aged out: ") + platform::escapedForLog(device.name) + QStringLiteral(" (last seen ") +
            QString::number(device.lastSeen.secsTo(now)) + QStringLiteral("s ago)"));
    publishDevices();
}

void BLEContinuitySource::logDiagnostics()
{
    // -1 stands for a central not yet created, which keeps it apart from the states a central
    // reports itself.
    const int state = centralManager_ ? static_cast<int>(centralManager_->state()) : -1;
    log(QStringLiteral("BLE diag: state=%1 seen=%2 decoded=%3 wrongType=%4 unknownModel=%5 noBattery=%6 known=%7")
            .arg(state)
            .arg(counters_.seen)
            .arg(counters_.decoded)
            .arg(counters_.rejectedWrongType)
            .arg(counters_.rejectedUnknownModel)
            .arg(counters_.rejectedNoBattery)
            .arg(knownDevices_.size()));
}

void BLEContinuitySource::stop()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Cleared first, so that a creation still pending or a later power-on finds no request and
    // starts no scan. The counters and the hashes of logged payloads are kept for the next start.
    hasRequestedScan_ = false;
    if (centralManager_) centralManager_->stopScan();
    scanWindowTimer_.cancel();
    idleTimer_.cancel();
    ageOutTimer_.cancel();
    diagnosticsTimer_.cancel();
    knownDevices_.clear();
    handedOverSeen_.clear();
    if (service_) {
        Q_ASSERT(QThread::currentThread() == service_->thread());
        // The owner gets an empty list at once instead of keeping devices that no sweep would
        // remove any more.
        service_->bleDevices = service_->collapseDuplicateIDs({}, QStringLiteral("BLE"));
        service_->recomputeDevices();
    }
    log(QStringLiteral("BLEContinuitySource stopped"));
}

} // namespace devices
