/*
 * Finds Bluetooth LE peripherals that offer a Battery Service, reads level, charging state, maker
 * and model from them, and hands the result as rows to the owning service. Once the radio is on, a
 * repeating tick collects candidates and passes them to attemptConnect, where policy_ decides
 * whether to connect. From there the signals lead on: connected, services, characteristics,
 * values. An entry in connectedDevices_ exists only from a found Battery Service until the link,
 * the radio or the source ends. Readings also go to cache_, and publishDevices builds the rows
 * from both. Everything runs on the object's own thread except the registry read, which uses
 * readQueue_.
 */
#include "devices/GATTBatterySource.h"

#include "devices/GATTClassification.h"
#include "devices/GATTValues.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/LogEscaping.h"
#include "platform/Registry.h"

#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace devices {

namespace {

using platform::BluetoothPeripheralPtr;
using platform::BluetoothState;
using platform::BluetoothUuid;

constexpr double kCentralCreationDelaySeconds = 1;
constexpr double kTickSeconds = 45;
// Checked only inside tick(), so it takes effect in steps of kTickSeconds. After a scan at 0 s,
// the ticks at 45, 90 and 135 s skip it and the one at 180 s scans again, because the test there
// is "less than".
constexpr qint64 kScanIntervalSeconds = 180;
constexpr double kScanSeconds = 10;

// Why an attempt was made. The text travels from attemptConnect to handleConnectTimeout, so the
// start and the time-out of one attempt carry the same reason in the log. It has no influence on
// the gate.
const QString kKnownReconnect = QStringLiteral("known-reconnect");
const QString kFirstReadRetry = QStringLiteral("first-read retry");
const QString kSystemConnected = QStringLiteral("system-connected");
const QString kDiscoveredPaired = QStringLiteral("discovered-paired");

// Read by the other sources, or no battery of interest.
const char* const kIgnoredDiscoveryWords[] = {"airpods",  "beats",    "magic mouse", "magic keyboard",
                                              "keyboard", "trackpad", "mouse",       "scale",
                                              "watch",    "tag",      "pencil",      "sensor"};

// A remote name in a diagnostics line: "?" when missing, escaped so it cannot forge a line.
QString shownName(const std::optional<QString>& name)
{
    return name ? platform::escapedForLog(*name) : QStringLiteral("?");
}

} // namespace

GATTBatterySource::GATTBatterySource(BluetoothDeviceService& owner, platform::Bluetooth& bluetooth,
                                     platform::ClassicBluetooth& classic, platform::Registry& registry,
                                     platform::UserDefaults& defaults, DeviceSourceContext context)
    : service_(&owner), bluetooth_(bluetooth), classic_(classic), registry_(registry), context_(context),
      cache_(defaults), readQueue_(deviceReadQueue(context, "io.tarnwick.ambrel.devices.gatt"))
{
    connect(
        &classic_, &platform::ClassicBluetooth::deviceConnected, this,
        [this](platform::ClassicBluetoothNotification notification, const platform::ClassicBluetoothDevice& device) {
            // The signal names the registration it was raised for, and only the one made in
            // start() counts. After stop() connectNotification_ is empty, so this connection stays
            // in place but does nothing, and start() and stop() can alternate without connecting
            // the signal again.
            if (!connectNotification_ || notification != *connectNotification_) return;
            // Queued, as the notification's work is: the classic reader sees the connect first.
            QPointer<GATTBatterySource> self(this);
            context_.scheduler.post([self, device] {
                if (self) self->handleClassicConnectNudge(device);
            });
        });
}

GATTBatterySource::~GATTBatterySource()
{
    deferred_.clear();
    scanTimer_.cancel();
    scanStop_.cancel();
    if (connectNotification_) classic_.unregister(*connectNotification_);
}

void GATTBatterySource::log(const QString& line) const
{
    context_.log.log(line);
}

void GATTBatterySource::keepDeferred(platform::TimerHandle handle)
{
    // Handles whose timers are no longer active go before the new one is added. Each connection
    // attempt adds a handle, so without this the list would grow for as long as the source runs.
    std::erase_if(deferred_, [](const platform::TimerHandle& h) { return !h.isActive(); });
    deferred_.push_back(std::move(handle));
}

bool GATTBatterySource::isPoweredOn() const
{
    // Also false while no central exists, that is before the delayed creation and after stop().
    // Callers may therefore use centralManager_ without a further null check once this returned
    // true.
    return centralManager_ && centralManager_->state() == BluetoothState::poweredOn;
}

void GATTBatterySource::cancelIfPoweredOn(const BluetoothPeripheralPtr& peripheral)
{
    if (isPoweredOn()) centralManager_->cancelPeripheralConnection(peripheral);
}

bool GATTBatterySource::isKnown(const QUuid& identifier) const
{
    return cache_.knownPeripheralIDs().count(identifier) > 0;
}

// --- lifecycle --------------------------------------------------------------------------------------------------

void GATTBatterySource::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (hasRequestedStart_) return;
    hasRequestedStart_ = true;
    // Published before the central exists, so cached rows need not wait for the delay below or for
    // the radio to report its state.
    publishDevices();
    if (!connectNotification_) connectNotification_ = classic_.registerForConnectNotifications();
    QPointer<GATTBatterySource> self(this);
    keepDeferred(context_.scheduler.schedule(platform::durationFromSeconds(kCentralCreationDelaySeconds), [self] {
        if (self) self->createCentralManager();
    }));
    log(QStringLiteral("GATTBatterySource.start() — deferred"));
}

void GATTBatterySource::createCentralManager()
{
    // stop() does not cancel the delayed call, so it must check again. A stop() within the delay
    // makes it return on the first condition. With start, stop and start inside one second two
    // calls are pending: the first creates the central and the second finds it and returns.
    if (!hasRequestedStart_ || centralManager_) return;
    centralManager_ = bluetooth_.createCentral();
    platform::BluetoothCentral* central = centralManager_.get();
    // Power on is learned from this signal alone: the first tick comes from handleStateChange and
    // not from here.
    connect(central, &platform::BluetoothCentral::stateChanged, this, &GATTBatterySource::handleStateChange);
    connect(central, &platform::BluetoothCentral::peripheralDiscovered, this,
            &GATTBatterySource::considerDiscoveredPeripheral);
    connect(central, &platform::BluetoothCentral::connected, this, &GATTBatterySource::handleConnected);
    connect(central, &platform::BluetoothCentral::failedToConnect, this, &GATTBatterySource::handleFailedToConnect);
    connect(central, &platform::BluetoothCentral::disconnected, this, &GATTBatterySource::handleDisconnected);
}

void GATTBatterySource::handleStateChange(BluetoothState state)
{
    switch (state) {
    case BluetoothState::unauthorized:
        // The sessions go without a final cache write. Nothing is lost by that, as
        // handleValueUpdated stored each level when it arrived, and the publication below can fall
        // back on those entries.
        connectedDevices_.clear();
        policy_.onBluetoothUnauthorized();
        log(QStringLiteral("GATTBatterySource: Bluetooth unauthorized — dropping cached entries from UI"));
        publishDevices();
        return;
    case BluetoothState::poweredOff:
        // The tick timer keeps running while the radio is off. Each tick then publishes and
        // returns before it touches the central, so the rows are still worked out against the
        // current time.
        connectedDevices_.clear();
        policy_.onBluetoothPoweredOff();
        log(QStringLiteral("GATTBatterySource: Bluetooth powered off"));
        publishDevices();
        return;
    case BluetoothState::poweredOn:
        log(QStringLiteral("GATTBatterySource: Bluetooth powered on"));
        if (hasRequestedStart_) {
            // Set only here, so a start request and a powered radio must have come together once
            // before a classic connect can nudge the source. It stays set through a later power
            // off, which is why handleClassicConnectNudge also asks isPoweredOn().
            isStarted_ = true;
            startTickTimer();
        }
        return;
    // Nothing is dropped in these states: sessions, rows and the policy's bookkeeping stay until a
    // definite state is reported.
    case BluetoothState::unknown:
    case BluetoothState::resetting:
    case BluetoothState::unsupported:
        return;
    }
}

void GATTBatterySource::startTickTimer()
{
    if (!hasRequestedStart_) return;
    tick();
    // The radio can go off and on again while the old timer still runs. Without the cancel, a
    // second power on could leave two timers ticking.
    scanTimer_.cancel();
    QPointer<GATTBatterySource> self(this);
    scanTimer_ = context_.scheduler.scheduleRepeating(platform::durationFromSeconds(kTickSeconds), [self] {
        if (self) self->tick();
    });
}

void GATTBatterySource::stop()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Cleared before anything is taken down, so a delayed createCentralManager or a power-on
    // report that still arrives starts nothing.
    hasRequestedStart_ = false;
    isStarted_ = false;
    scanTimer_.cancel();
    if (isPoweredOn()) centralManager_->stopScan();
    scanStop_.cancel();
    if (connectNotification_) classic_.unregister(*connectNotification_);
    connectNotification_.reset();
    // The links are ended while the sessions still hold their peripherals and the central still
    // exists. Both are gone further down, so this loop cannot move below them.
    for (const auto& [id, session] : connectedDevices_)
        cancelIfPoweredOn(session.peripheral);
    connectedDevices_.clear();
    // Time-outs of attempts still under way stay scheduled after this. As their attempts are no
    // longer pending, the policy answers them with acted = false and handleConnectTimeout returns
    // at once.
    policy_.onStopped();
    if (service_) {
        Q_ASSERT(QThread::currentThread() == service_->thread());
        // Hands over an empty list itself instead of calling publishDevices(), which would bring
        // the cached rows back even with no session left.
        service_->gattDevices = service_->collapseDuplicateIDs({}, QString::fromLatin1(gatt::kSourceName));
        service_->recomputeDevices();
    }
    // The central's peripheral objects may outlive it; they must not reach this source any more.
    for (const auto& [id, peripheral] : delegated_)
        disconnect(peripheral.get(), nullptr, this, nullptr);
    // Cleared after the loop above, as these pointers may be the last to keep the peripherals
    // alive. The handlers find their peripheral in this map, so an emptied map also makes
    // delegatedPeripheral() return null.
    delegated_.clear();
    if (centralManager_) disconnect(centralManager_.get(), nullptr, this, nullptr);
    centralManager_.reset();
    log(QStringLiteral("GATTBatterySource stopped"));
}

// --- the tick ---------------------------------------------------------------------------------------------------

void GATTBatterySource::tick()
{
    // Comes before the power check, so rows are refreshed on each tick whether or not the radio
    // can be used.
    publishDevices();
    if (!isPoweredOn()) return;
    // Known first, so a known peripheral that is also system-connected is attempted as a known reconnect.
    retryKnownPeripherals();
    for (const BluetoothPeripheralPtr& peripheral : centralManager_->retrieveConnectedPeripherals(
             {platform::gattid::batteryService(), platform::gattid::humanInterfaceDevice()})) {
        // Must come before the attempt, whose gate reads the back-off. Take a strike that set 3600
        // s: the first tick that sees the peripheral system-connected cuts it to 60 s. The tick 45
        // s later is still held back and has nothing to cut, as only 15 s remain. The one at 90 s
        // gets past this back-off.
        capTimeoutBackoff(peripheral, GATTAttemptPolicy::kSystemConnectedCeilingSeconds);
        attemptConnect(peripheral, kSystemConnected);
    }
    const QDateTime now = context_.scheduler.now();
    // tick() is also called for a classic connect and a manual refresh. The time kept here stops
    // such extra ticks from starting a scan each; they only retry the peripherals above.
    if (lastScanAt_ && lastScanAt_->secsTo(now) < kScanIntervalSeconds) return;
    lastScanAt_ = now;
    centralManager_->scanForPeripherals(false);
    QPointer<GATTBatterySource> self(this);
    scanStop_ = context_.scheduler.schedule(platform::durationFromSeconds(kScanSeconds), [self] {
        if (self) self->stopDiscoveryScan();
    });
}

void GATTBatterySource::stopDiscoveryScan()
{
    // The radio may have gone off, or stop() may have dropped the central, since the scan began.
    if (isPoweredOn()) centralManager_->stopScan();
}

void GATTBatterySource::retryKnownPeripherals()
{
    const std::set<QUuid> known = cache_.knownPeripheralIDs();
    if (!known.empty()) {
        const std::vector<QUuid> ids(known.begin(), known.end());
        for (const BluetoothPeripheralPtr& peripheral : centralManager_->retrievePeripherals(ids))
            attemptConnect(peripheral, kKnownReconnect);
    }
    // The waiting peripherals are copied out first, so the loop over the policy's own set has
    // ended before attemptConnect calls back into the policy. Those already known are left out, as
    // the loop above has just tried them.
    std::vector<QUuid> waiting;
    for (const QUuid& id : policy_.lockedMobileCandidates())
        if (!known.count(id)) waiting.push_back(id);
    if (waiting.empty()) return;
    for (const BluetoothPeripheralPtr& peripheral : centralManager_->retrievePeripherals(waiting))
        attemptConnect(peripheral, kFirstReadRetry);
}

void GATTBatterySource::considerDiscoveredPeripheral(const platform::BluetoothDiscovery& discovery)
{
    const QUuid& id = discovery.identifier;
    // Tested again by the gate in attemptConnect. Doing it here as well spares the name tests and
    // the reading of the paired list for advertisements that could lead nowhere.
    if (connectedDevices_.count(id) || policy_.isPending(id) || policy_.isRejected(id)) return;
    if (!discovery.name || discovery.name->isEmpty()) return;
    const QString& name = *discovery.name;
    const QString lower = name.toLower();
    // A word matches anywhere in the lower-cased name, also inside a longer word, so each short
    // word added to the list holds back more names than the one it was meant for.
    for (const char* word : kIgnoredDiscoveryWords)
        if (lower.contains(QLatin1String(word))) return;
    for (const QStringList* words : {&mouseNameWords(), &keyboardNameWords(), &trackpadNameWords()})
        if (DeviceKind::classify(name, *words)) return;
    // An unconfirmed peripheral is tried only when a paired classic device has the same name, so
    // unrelated devices nearby are not connected to. A known one needs no such pairing, as its
    // Battery Service has been seen before.
    if (!isKnown(id) && pairedClassicDevices(name).empty()) return;
    if (!centralManager_) return;
    // The discovery carries only an identifier and a name here, while connecting needs the
    // peripheral object. One identifier is asked for, so the first result is the one wanted; an
    // empty result ends the matter until the next discovery.
    const auto peripherals = centralManager_->retrievePeripherals({id});
    if (!peripherals.empty()) attemptConnect(peripherals.front(), kDiscoveredPaired);
}

std::vector<platform::ClassicBluetoothDevice> GATTBatterySource::pairedClassicDevices(const QString& name) const
{
    std::vector<platform::ClassicBluetoothDevice> matching;
    const auto paired = classic_.pairedDevices();
    // A paired list that cannot be read counts as empty. For a discovery this means that an
    // unconfirmed peripheral is not attempted.
    if (!paired) return matching;
    const QString wanted = name.toLower();
    for (const platform::ClassicBluetoothDevice& device : *paired)
        if (device.name.value_or(QString()).toLower() == wanted) matching.push_back(device);
    return matching;
}

bool GATTBatterySource::isPairedClassicDeviceConnected(const QString& name) const
{
    const auto devices = pairedClassicDevices(name);
    // Several paired devices can share a name. One connected device among them is enough.
    return std::any_of(devices.begin(), devices.end(),
                       [](const platform::ClassicBluetoothDevice& device) { return device.isConnected; });
}

QStringList GATTBatterySource::diagnosticsLines() const
{
    if (!centralManager_) return {QStringLiteral("CoreBluetooth: not started")};
    const BluetoothState state = centralManager_->state();
    if (state != BluetoothState::poweredOn)
        return {QStringLiteral("CoreBluetooth: state %1 (not powered on)").arg(static_cast<int>(state))};

    struct Entry {
        QString name;
        QStringList labels;
    };
    std::map<QUuid, Entry> entries;
    const std::pair<const char*, BluetoothUuid> services[] = {{"Battery", platform::gattid::batteryService()},
                                                              {"HID", platform::gattid::humanInterfaceDevice()},
                                                              {"DeviceInfo", platform::gattid::deviceInformation()}};
    for (const auto& [label, uuid] : services) {
        for (const BluetoothPeripheralPtr& peripheral : centralManager_->retrieveConnectedPeripherals({uuid})) {
            // A peripheral that offers several of the services comes up once for each of them. The
            // map merges these by identifier: one found under Battery and DeviceInfo gives a
            // single entry with both labels in the order of the list above, named at its first
            // appearance.
            auto [it, inserted] = entries.try_emplace(peripheral->identifier());
            if (inserted) it->second.name = shownName(peripheral->name());
            it->second.labels << QString::fromLatin1(label);
        }
    }
    std::vector<const Entry*> ordered;
    for (const auto& [id, entry] : entries)
        ordered.push_back(&entry);
    // Entries with equal names keep the order of the map, which is by identifier, so the report
    // does not change between two calls with the same peripherals. The pointers stay valid because
    // the map is not changed after they were taken.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });

    QStringList lines{QStringLiteral("CoreBluetooth system-connected LE peripherals: %1").arg(entries.size())};
    for (const Entry* entry : ordered)
        lines << QStringLiteral("- '") + entry->name + QStringLiteral("': ") +
                     entry->labels.join(QStringLiteral(", ")) +
                     (entry->labels.contains(QStringLiteral("Battery")) ? QString()
                                                                        : QStringLiteral(" (no Battery Service)"));
    lines << QStringLiteral("Known GATT peripherals (Battery Service confirmed): %1, live GATT sessions: %2")
                 .arg(cache_.knownPeripheralIDs().size())
                 .arg(connectedDevices_.size());
    return lines;
}

// --- connection control -----------------------------------------------------------------------------------------

void GATTBatterySource::attemptConnect(const BluetoothPeripheralPtr& peripheral, const QString& reason)
{
    // Known, waiting, system-connected and discovered peripherals all come through here, so the
    // policy's gate applies to each. The retries offer the same candidates on every tick, so most
    // calls may end at the gate, and a candidate held back is not logged.
    if (!peripheral || !centralManager_) return;
    const QUuid id = peripheral->identifier();
    const auto state = peripheral->state();
    GATTAttemptPolicy::Candidate candidate;
    candidate.identifier = id;
    candidate.hasLiveSession = connectedDevices_.count(id) > 0;
    candidate.isConnectingOrConnected = state == platform::BluetoothPeripheralState::connecting ||
                                        state == platform::BluetoothPeripheralState::connected;
    candidate.isKnown = isKnown(id);
    const GATTAttemptPolicy::Attempt attempt = policy_.attempt(candidate, context_.scheduler.now());
    if (attempt.gate != GATTAttemptPolicy::Gate::pass) return;
    log(gatt::attemptLine(reason, peripheral->name(), id));
    // Hooked up before the connect, so the peripheral's signals already have a receiver when the
    // link comes up.
    becomeDelegate(peripheral);
    centralManager_->connectPeripheral(peripheral);
    // The peripheral is held strongly until the time-out has run, as the object may be the only one left.
    QPointer<GATTBatterySource> self(this);
    // The number ties the time-out to this attempt. Say attempt 1 starts at 0 s and fails at 2 s,
    // and attempt 2 starts at 5 s. The timer firing at 10 s brings number 1 and is ignored;
    // attempt 2 still has until its own timer at 15 s.
    const int number = attempt.number;
    keepDeferred(context_.scheduler.schedule(platform::durationFromSeconds(GATTAttemptPolicy::kConnectTimeoutSeconds),
                                             [self, id, number, peripheral, reason] {
                                                 if (self) self->handleConnectTimeout(id, number, peripheral, reason);
                                             }));
}

void GATTBatterySource::handleConnectTimeout(const QUuid& identifier, int attemptNumber,
                                             const BluetoothPeripheralPtr& peripheral, const QString& reason)
{
    const GATTAttemptPolicy::Timeout timeout =
        policy_.onConnectTimeout(identifier, attemptNumber, isKnown(identifier), context_.scheduler.now());
    if (!timeout.acted) return;
    // A Core Bluetooth connection request does not expire by itself. Without this cancel it would
    // stay open after the policy has counted the strike.
    cancelIfPoweredOn(peripheral);
    log(gatt::timeoutLine(reason, peripheral->name(), timeout.strike, timeout.backoffSeconds));
}

void GATTBatterySource::capTimeoutBackoff(const BluetoothPeripheralPtr& peripheral, int ceilingSeconds)
{
    if (const auto cut = policy_.capTimeoutBackoff(peripheral->identifier(), ceilingSeconds, context_.scheduler.now()))
        log(gatt::backoffCutLine(peripheral->name(), cut->fromSeconds, cut->toSeconds));
}

void GATTBatterySource::handleConnected(const BluetoothPeripheralPtr& peripheral)
{
    const QUuid id = peripheral->identifier();
    const bool wasKnown = isKnown(id);
    const QDateTime now = context_.scheduler.now();
    policy_.onConnected(id, now);
    // links_ is the memory that publishDevices hands to the publication for judging links. The
    // time has to be set at the connect itself, since no session exists until a Battery Service is
    // found.
    links_.lastSeen[id] = now;
    log(gatt::connectedLine(wasKnown, peripheral->name()));
    // Read before the services are asked for, so their answer usually finds it fresh.
    refreshHIDInterfaces();
    // Needed although attemptConnect did it too, as the object reported here may be another one
    // for the same identifier. For the same object the call returns at once.
    becomeDelegate(peripheral);
    discoverReadServices(peripheral);
}

void GATTBatterySource::handleFailedToConnect(const BluetoothPeripheralPtr& peripheral, const QString& error)
{
    const bool known = isKnown(peripheral->identifier());
    policy_.onConnectFailed(peripheral->identifier(), known);
    log(gatt::connectFailedLine(peripheral->name(), error.isEmpty() ? std::nullopt : std::optional<QString>(error),
                                known));
}

void GATTBatterySource::handleDisconnected(const BluetoothPeripheralPtr& peripheral,
                                           const std::optional<QString>& error)
{
    const QUuid id = peripheral->identifier();
    const QDateTime now = context_.scheduler.now();
    // Asked for each disconnect, with or without a session, since a link that never reached its
    // Battery Service can still be a flap. Only the row, the cache and the disconnect line below
    // depend on a session.
    const GATTAttemptPolicy::Disconnect outcome = policy_.onDisconnected(id, isKnown(id), hasRequestedStart_, now);
    const auto session = connectedDevices_.find(id);
    if (session != connectedDevices_.end()) {
        // Moved out before the erase, which destroys the entry, because the cache write needs its
        // values. The order also matters for the rows: they are published after the session is
        // gone and its last level is stored, so the level can carry on as a cached reading.
        const ConnectedGATTDevice ended = std::move(session->second);
        connectedDevices_.erase(session);
        log(gatt::disconnectedLine(peripheral->name(), error));
        if (ended.batteryPercent) writeCacheEntry(id, ended, *ended.batteryPercent);
        publishDevices();
    }
    if (outcome.flap) log(gatt::flapLine(peripheral->name(), *outcome.flap));
}

void GATTBatterySource::handleClassicConnectNudge(const platform::ClassicBluetoothDevice& device)
{
    if (!isStarted_ || !isPoweredOn()) return;
    log(gatt::nudgeLine(device.name));
    const int lifted = policy_.onClassicConnectNudge();
    if (lifted > 0) log(gatt::nudgeLiftedLine(lifted));
    // Runs a tick at once so that the lifted back-offs and rejections are used now instead of up
    // to 45 s later. The repeating timer keeps its own rhythm.
    tick();
}

void GATTBatterySource::manualRefresh()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The policy lifts the cooldowns before the tick asks its gate. With the radio off the tick
    // only publishes, but the cooldowns stay lifted for the next one.
    log(gatt::manualRefreshLine(policy_.onManualRefresh(cache_.knownPeripheralIDs())));
    tick();
}

// --- reading ----------------------------------------------------------------------------------------------------

void GATTBatterySource::becomeDelegate(const BluetoothPeripheralPtr& peripheral)
{
    const QUuid id = peripheral->identifier();
    const auto found = delegated_.find(id);
    // Connecting the same object twice would run every handler twice per signal. When a new object
    // stands for a known identifier, the old one is unhooked first, so just one object per
    // identifier reports here.
    if (found != delegated_.end() && found->second == peripheral) return;
    if (found != delegated_.end()) disconnect(found->second.get(), nullptr, this, nullptr);
    delegated_[id] = peripheral;
    platform::BluetoothPeripheral* object = peripheral.get();
    // The handlers capture the identifier and look the peripheral up when they run. Capturing the
    // shared pointer in a connection of the object itself would keep that object alive through its
    // own connection.
    connect(object, &platform::BluetoothPeripheral::servicesDiscovered, this,
            [this, id](const std::optional<QString>& error) { handleServicesDiscovered(id, error); });
    connect(object, &platform::BluetoothPeripheral::characteristicsDiscovered, this,
            [this, id](const platform::BluetoothService& service, const std::optional<QString>&) {
                handleCharacteristicsDiscovered(id, service);
            });
    connect(object, &platform::BluetoothPeripheral::valueUpdated, this,
            [this, id](const platform::BluetoothCharacteristic& characteristic, const std::optional<QString>& error) {
                handleValueUpdated(id, characteristic, error);
            });
    connect(object, &platform::BluetoothPeripheral::servicesModified, this,
            [this, id](const std::vector<platform::BluetoothService>&) { handleServicesModified(id); });
}

BluetoothPeripheralPtr GATTBatterySource::delegatedPeripheral(const QUuid& identifier) const
{
    const auto found = delegated_.find(identifier);
    return found == delegated_.end() ? nullptr : found->second;
}

void GATTBatterySource::discoverReadServices(const BluetoothPeripheralPtr& peripheral)
{
    peripheral->discoverServices({platform::gattid::batteryService(), platform::gattid::deviceInformation()});
}

void GATTBatterySource::handleServicesModified(const QUuid& identifier)
{
    const BluetoothPeripheralPtr peripheral = delegatedPeripheral(identifier);
    // The peripheral changed its services, so what was found before may no longer hold. Discovery
    // starts over and ends in handleServicesDiscovered as after a connect; without a link there is
    // nothing to ask.
    if (peripheral && peripheral->state() == platform::BluetoothPeripheralState::connected)
        discoverReadServices(peripheral);
}

void GATTBatterySource::handleServicesDiscovered(const QUuid& identifier, const std::optional<QString>& error)
{
    const BluetoothPeripheralPtr peripheral = delegatedPeripheral(identifier);
    if (!peripheral) return;
    const auto services = peripheral->services();
    // A missing list differs from an empty one. Missing means that discovery gave no answer, and
    // the peripheral is rejected. An empty list is an answer and falls through to the
    // no-Battery-Service path below.
    if (error || !services) {
        policy_.onServiceDiscoveryFailed(identifier);
        cancelIfPoweredOn(peripheral);
        return;
    }
    const std::optional<QString> name = peripheral->name();
    const bool hasBatteryService = std::any_of(services->begin(), services->end(), [](const auto& service) {
        return service.uuid == platform::gattid::batteryService();
    });
    if (hasBatteryService) {
        ConnectedGATTDevice session;
        session.peripheral = peripheral;
        session.name = name.value_or(QStringLiteral("Unknown Device"));
        session.kind = classify(name.value_or(QString()), QString(), QString());
        // The session must exist before the characteristics are asked for, as handleValueUpdated
        // stores values only in an existing one. A repeated discovery replaces the session, so
        // level, maker and model start empty and are filled by the reads that follow.
        connectedDevices_.insert_or_assign(identifier, std::move(session));
        cache_.addKnownPeripheral(identifier);
        policy_.onBatteryServiceFound(identifier);
        // Device Information is asked for along with the Battery Service, since it supplies the
        // maker and model used to refine the kind.
        for (const platform::BluetoothService& service : *services)
            peripheral->discoverCharacteristics(service.uuid);
        return;
    }
    const bool wasKnown = isKnown(identifier);
    const gatt::NoBatteryServiceOutcome outcome =
        policy_.onNoBatteryService(identifier, wasKnown, gatt::isPhoneOrTabletName(name), context_.scheduler.now());
    cancelIfPoweredOn(peripheral);
    log(gatt::noBatteryServiceLine(name, outcome));
}

void GATTBatterySource::handleCharacteristicsDiscovered(const QUuid& identifier,
                                                        const platform::BluetoothService& service)
{
    const BluetoothPeripheralPtr peripheral = delegatedPeripheral(identifier);
    if (!peripheral || !service.characteristics) return;
    for (const platform::BluetoothCharacteristic& characteristic : *service.characteristics) {
        const bool canNotify = (characteristic.properties & platform::kCharacteristicNotify) != 0;
        if (characteristic.uuid == platform::gattid::batteryLevel()) {
            // The read fetches the present level, and the notification brings later changes. Both
            // arrive in handleValueUpdated, so one path serves them, and a peripheral that cannot
            // notify still gives its level once.
            peripheral->readValue(characteristic);
            if (canNotify) {
                peripheral->setNotifyValue(true, characteristic);
                log(gatt::subscribedLine(peripheral->name()));
            }
        } else if (characteristic.uuid == platform::gattid::batteryLevelStatus()) {
            peripheral->readValue(characteristic);
            if (canNotify) peripheral->setNotifyValue(true, characteristic);
        } else if (characteristic.uuid == platform::gattid::manufacturerName() ||
                   characteristic.uuid == platform::gattid::modelNumber()) {
            peripheral->readValue(characteristic);
        }
    }
}

void GATTBatterySource::handleValueUpdated(const QUuid& identifier,
                                           const platform::BluetoothCharacteristic& characteristic,
                                           const std::optional<QString>& error)
{
    // A failed or missing value changes nothing: the session keeps what it had, and the policy
    // does not count it as a reading.
    if (error || !characteristic.value) return;
    const BluetoothPeripheralPtr peripheral = delegatedPeripheral(identifier);
    const std::optional<QString> name = peripheral ? peripheral->name() : std::nullopt;
    const QByteArray& value = *characteristic.value;
    const auto session = connectedDevices_.find(identifier);
    // Null when a value arrives without a session. The branches then skip the session and the
    // cache, but a battery level still reaches the policy and the log.
    ConnectedGATTDevice* record = session == connectedDevices_.end() ? nullptr : &session->second;

    if (characteristic.uuid == platform::gattid::batteryLevel()) {
        const gatt::BatteryLevel level = gatt::parseBatteryLevel(value);
        if (level.outcome == gatt::BatteryLevel::Outcome::empty) return;
        if (record) {
            record->batteryPercent = level.raw;
            writeCacheEntry(identifier, *record, level.raw);
        }
        policy_.onBatteryReading(identifier);
        log(gatt::batteryLine(name, level.raw));
        publishDevices();
    } else if (characteristic.uuid == platform::gattid::manufacturerName()) {
        const QString text = gatt::decodeInformationString(value);
        if (record) {
            record->manufacturer = text;
            // Maker and model can arrive in either order, before or after the level, so each one
            // classifies with what is there so far. If 80 came first, it was cached with the kind
            // guessed from the name; this rewrites the entry with the same 80 and the new kind.
            // Without a level there is no entry to write.
            record->kind = classify(record->name, text, record->modelNumber.value_or(QString()));
            if (record->batteryPercent) writeCacheEntry(identifier, *record, *record->batteryPercent);
        }
        publishDevices();
    } else if (characteristic.uuid == platform::gattid::modelNumber()) {
        const QString text = gatt::decodeInformationString(value);
        if (record) {
            record->modelNumber = text;
            record->kind = classify(record->name, record->manufacturer.value_or(QString()), text);
            if (record->batteryPercent) writeCacheEntry(identifier, *record, *record->batteryPercent);
        }
        log(gatt::modelLine(name, text, record ? record->kind.rawValue() : DeviceKind(DeviceKind::other).rawValue()));
        publishDevices();
    } else if (characteristic.uuid == platform::gattid::batteryLevelStatus()) {
        const std::optional<bool> charging = gatt::batteryLevelStatusCharging(value);
        // A status that does not tell the charging state leaves the last one in place. The
        // charging state lives in the session only and is not part of a cached reading.
        if (!charging) return;
        if (record) record->isCharging = *charging;
        publishDevices();
    }
}

// --- classification, stores and rows ----------------------------------------------------------------------------

DeviceKind GATTBatterySource::classify(const QString& name, const QString& manufacturer, const QString& model) const
{
    // The interface list is passed as a function, so it is copied only if the classification asks
    // for it. It is the last list applied, which may still be absent or older than the present
    // connect; applyHIDInterfaces corrects the kinds later.
    return gatt::classifyKind(name, manufacturer, model, [this] { return hidInterfaces_; });
}

// Reads the registry on readQueue_ and posts the result back through the scheduler. The registry
// and the scheduler are captured by reference, so both must outlive any job still queued; the
// source itself may go, as the posted call checks its pointer.
void GATTBatterySource::refreshHIDInterfaces()
{
    // At most one read waits in the queue; one asked for while another runs comes after it.
    if (hidRead_->queued.exchange(true)) return;
    // The pointer only travels through the queue; it is read on the main thread, where this object goes.
    readQueue_->async([self = QPointer<GATTBatterySource>(this), read = hidRead_, &registry = registry_,
                       &scheduler = context_.scheduler]() mutable {
        // Cleared before the read and not after it. A request made while the registry is being
        // read then queues another read, which sees what changed in the meantime; cleared at the
        // end, that request would be dropped.
        read->queued = false;
        std::optional<std::vector<platform::Value::Dictionary>> interfaces;
        // A failed read leaves interfaces without a value, while a successful one that finds
        // nothing gives an empty list. The two compare as different, so a change from one to the
        // other is handed over.
        if (auto services = registry.servicesWithProperties(QStringLiteral("IOHIDInterface"))) {
            interfaces.emplace();
            for (platform::RegistryService& service : std::move(services).value())
                interfaces->push_back(std::move(service.properties));
        }
        // The kinds depend on nothing else of the read: one that lists what the last handed over changes none of
        // them, and is not handed over.
        if (interfaces == read->lastHandedOver) return;
        read->lastHandedOver = interfaces;
        scheduler.post([self = std::move(self), interfaces = std::move(interfaces)]() mutable {
            if (self) self->applyHIDInterfaces(std::move(interfaces));
        });
    });
}

void GATTBatterySource::applyHIDInterfaces(std::optional<std::vector<platform::Value::Dictionary>> interfaces)
{
    hidInterfaces_ = std::move(interfaces);
    bool changed = false;
    // Only live sessions are classified again; cached readings without a session keep their kind.
    // A session whose kind stays the same is not written, which also leaves the time of its cache
    // entry alone.
    for (auto& [identifier, session] : connectedDevices_) {
        const DeviceKind kind =
            classify(session.name, session.manufacturer.value_or(QString()), session.modelNumber.value_or(QString()));
        if (kind == session.kind) continue;
        session.kind = kind;
        if (session.batteryPercent) writeCacheEntry(identifier, session, *session.batteryPercent);
        changed = true;
    }
    if (changed) publishDevices();
}

void GATTBatterySource::writeCacheEntry(const QUuid& identifier, const ConnectedGATTDevice& session, int percent)
{
    // The readings are loaded and saved as a whole, so the entries of other peripherals have to be
    // loaded first or they would be lost. The entry takes the present time on each write, also
    // when only the kind changed or the link ended.
    GATTReadingCacheEntries entries = cache_.loadCachedReadings();
    entries.insert_or_assign(
        identifier, GATTCachedReading{session.name, session.kind.rawValue(), percent, context_.scheduler.now()});
    cache_.saveCachedReadings(entries);
}

void GATTBatterySource::publishDevices()
{
    gatt::PublicationInput input;
    for (const auto& [id, session] : connectedDevices_)
        input.sessions.push_back(
            gatt::LiveSession{id, session.name, session.kind, session.batteryPercent, session.isCharging});
    input.cache = cache_.loadCachedReadings();
    // Asked of the Bluetooth service and not of the central, which does not exist yet when start()
    // publishes for the first time.
    input.showsCachedRows = gatt::authorizationShowsCachedRows(bluetooth_.authorization());
    input.bluetoothPoweredOff = centralManager_ && centralManager_->state() == BluetoothState::poweredOff;
    // Given as a function, so the paired classic devices are read only if the publication needs to
    // ask about a name.
    input.isPairedClassicDeviceConnected = [this](const QString& name) { return isPairedClassicDeviceConnected(name); };
    input.now = context_.scheduler.now();
    const gatt::Publication publication = gatt::publishDevices(input, links_);

    // The publication names links it considers dropped, each with a reading to keep. They are
    // stored before the check for the owner below, so the cache is up to date even when the
    // service is already gone.
    for (const gatt::DroppedLink& dropped : publication.droppedLinks) {
        GATTReadingCacheEntries entries = cache_.loadCachedReadings();
        entries.insert_or_assign(dropped.identifier, dropped.reading);
        cache_.saveCachedReadings(entries);
        log(gatt::linkDroppedLine(dropped.reading.name));
    }
    if (!service_) return;
    Q_ASSERT(QThread::currentThread() == service_->thread());
    // The rows must be in place before recomputeDevices() runs, as the service works from its
    // stored lists.
    service_->gattDevices = service_->collapseDuplicateIDs(publication.rows, QString::fromLatin1(gatt::kSourceName));
    service_->recomputeDevices();
}

} // namespace devices
