#include "platform/sim/SimBluetooth.h"

#include "platform/BackgroundWork.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

#include <algorithm>
#include <atomic>

#include <map>
#include <vector>

namespace platform {

namespace bt = simproto::bluetooth;

class SimBluetoothCentral;

namespace {

// One of the simulator's peripherals as the listings need it.
struct KnownPeripheral {
    QUuid identifier;
    std::optional<QString> name;
    std::vector<BluetoothUuid> services;
    bool linked = false;

    bool operator==(const KnownPeripheral&) const = default;
};

// Whether the Mac's answer to a scan says it scans.
bool scanAccepted(const QJsonValue& reply)
{
    return reply.toObject().value(QLatin1String(bt::kScanning)).toBool();
}

// Whether the answer to a connect leaves the peripheral disconnected; a call that failed counts as that too.
bool connectRefused(const std::optional<QJsonValue>& reply)
{
    const int state = reply ? reply->toObject().value(QLatin1String(bt::kState)).toInt() : 0;
    return state == static_cast<int>(BluetoothPeripheralState::disconnected);
}

} // namespace

// The channel, the scheduler, the queue every request is sent from and the live centrals by their ref on the
// current simulator; the map is read and written on the main thread only. The permission is what the simulator last
// said, from any thread.
struct SimBluetooth::Hub {
    Hub(SimChannel& onChannel, Scheduler& onScheduler, std::shared_ptr<SerialQueue> from)
        : channel(onChannel), scheduler(onScheduler), queue(std::move(from))
    {
    }

    SimChannel& channel;
    Scheduler& scheduler;
    std::shared_ptr<SerialQueue> queue;
    std::map<qint64, SimBluetoothCentral*> centrals;
    std::atomic<BluetoothAuthorizationRaw> authorization{0};
    // The simulator's peripherals as last listed; main thread only.
    std::vector<KnownPeripheral> peripherals;
    // Set while a listing is queued and not yet started, so a burst of changes lists once. Shared with the queue,
    // which must never hold the hub itself (its last reference would go there).
    std::shared_ptr<std::atomic<bool>> listingQueued = std::make_shared<std::atomic<bool>>(false);
    // The table as last handed to the main thread, which peripherals holds once the posts have run; read and
    // written on the queue only (and at construction, before anything is queued).
    std::shared_ptr<std::vector<KnownPeripheral>> lastListed = std::make_shared<std::vector<KnownPeripheral>>();
};

namespace {

// The permission as the simulator answers it; one that cannot be reached answers notDetermined (0).
BluetoothAuthorizationRaw readAuthorization(SimChannel& channel)
{
    const auto reply = channel.call(QString::fromLatin1(bt::kReadAuthorization));
    if (!reply) return 0;
    return static_cast<BluetoothAuthorizationRaw>(
        reply.value().toObject().value(QLatin1String(bt::kAuthorization)).toInteger(0));
}

// The simulator's peripherals; none when it cannot be reached or answers something else.
std::optional<std::vector<KnownPeripheral>> listPeripherals(SimChannel& channel)
{
    const auto reply = channel.call(QString::fromLatin1(bt::kListPeripherals));
    if (!reply || !reply.value().isArray()) return std::nullopt;
    std::vector<KnownPeripheral> out;
    for (const QJsonValue& entry : reply.value().toArray()) {
        const QJsonObject o = entry.toObject();
        KnownPeripheral known;
        known.identifier = QUuid::fromString(o.value(QLatin1String(bt::kIdentifier)).toString());
        if (known.identifier.isNull()) continue;
        if (const QJsonValue name = o.value(QLatin1String(bt::kName)); name.isString()) known.name = name.toString();
        for (const QJsonValue& service : o.value(QLatin1String(bt::kServices)).toArray())
            if (const auto uuid = BluetoothUuid::fromString(service.toString())) known.services.push_back(*uuid);
        known.linked = o.value(QLatin1String(bt::kLinked)).toBool();
        out.push_back(std::move(known));
    }
    return out;
}

// Lists the peripherals again from the queue, after a change or a change of simulator; the table is replaced on the
// main thread. One that cannot be listed keeps the last table.
void relistPeripherals(const std::shared_ptr<SimBluetooth::Hub>& hub)
{
    if (hub->listingQueued->exchange(true)) return;
    std::weak_ptr<SimBluetooth::Hub> weak = hub;
    hub->queue->async([weak, &channel = hub->channel, &scheduler = hub->scheduler, queued = hub->listingQueued,
                       last = hub->lastListed] {
        *queued = false;
        auto listed = listPeripherals(channel);
        // A table like the one the main thread already holds is not handed over again.
        if (!listed || *listed == *last) return;
        *last = *listed;
        scheduler.post([weak, listed = std::move(*listed)]() mutable {
            if (const auto alive = weak.lock()) alive->peripherals = std::move(listed);
        });
    });
}

} // namespace

namespace {

BluetoothState stateFromRaw(qint64 raw)
{
    if (raw < static_cast<int>(BluetoothState::unknown) || raw > static_cast<int>(BluetoothState::poweredOn))
        return BluetoothState::unknown;
    return static_cast<BluetoothState>(raw);
}

std::optional<BluetoothDiscovery> discoveryFrom(const QJsonObject& fields)
{
    BluetoothDiscovery discovery;
    discovery.identifier = QUuid::fromString(fields.value(QLatin1String(bt::kIdentifier)).toString());
    if (discovery.identifier.isNull()) return std::nullopt;
    const QJsonValue name = fields.value(QLatin1String(bt::kName));
    if (name.isString()) discovery.name = name.toString();
    const auto data = Value::fromTaggedJson(fields.value(QLatin1String(bt::kAdvertisementData)));
    if (data && data->asDictionary()) discovery.advertisementData = *data->asDictionary();
    discovery.rssi = fields.value(QLatin1String(bt::kRssi)).toInt();
    return discovery;
}

std::optional<QString> errorFrom(const QJsonObject& fields)
{
    const QJsonValue error = fields.value(QLatin1String(bt::kErrorText));
    if (!error.isString()) return std::nullopt;
    return error.toString();
}

BluetoothUuid uuidFrom(const QJsonValue& value)
{
    return BluetoothUuid::fromString(value.toString()).value_or(BluetoothUuid());
}

QJsonArray uuidArray(const std::vector<BluetoothUuid>& uuids)
{
    QJsonArray out;
    for (const BluetoothUuid& uuid : uuids)
        out.append(uuid.toString());
    return out;
}

// A central's ref on the current simulator as the queue knows it: set there by the creation's answer, read there by
// every later request, so a request made before the answer came back still names the central. 0: none.
//
// Where the channel answers the main thread (callFromMain), the requests are sent from there instead and the rest
// is main-thread only: a request made while the creation is unanswered is held until its answer, as the queue would
// hold it, and only the latest creation's answer counts.
struct RemoteCentral {
    std::atomic<qint64> ref{0};
    int creation = 0;
    bool creating = false;
    std::vector<std::function<void()>> held;
};

// The ref and first state a creation answered; 0 and unknown when it failed.
std::pair<qint64, BluetoothState> createdFrom(const Result<QJsonValue, QString>& reply)
{
    std::pair<qint64, BluetoothState> created{0, BluetoothState::unknown};
    if (reply) {
        const QJsonObject result = reply.value().toObject();
        created.first = std::max<qint64>(0, result.value(QLatin1String(bt::kCentral)).toInteger());
        created.second = stateFromRaw(result.value(QLatin1String(bt::kState)).toInteger(-1));
    }
    return created;
}

using Answered = std::function<void(const std::optional<QJsonValue>&)>;
// Whether a reply can move anything on the main thread; asked on the queue.
using ActsOn = std::function<bool(const std::optional<QJsonValue>&)>;

// Sends op of this central from the main thread, when the channel can: false, and nothing sent, when it cannot.
bool sendFromMain(const std::shared_ptr<SimBluetooth::Hub>& hub, const std::shared_ptr<RemoteCentral>& remote,
                  const char* op, QJsonObject& arguments, WorkOwner& owner, Answered& answered, ActsOn& actsOn)
{
    if (!hub->channel.canCallFromMain()) return false;
    if (remote->creating) {
        // The central only weakly: a held request that kept it would keep itself, when no answer ever comes.
        remote->held.push_back([weak = std::weak_ptr<SimBluetooth::Hub>(hub),
                                weakRemote = std::weak_ptr<RemoteCentral>(remote), op, arguments, owner, answered,
                                actsOn]() mutable {
            const auto alive = weak.lock();
            const auto central = weakRemote.lock();
            if (alive && central) sendFromMain(alive, central, op, arguments, owner, answered, actsOn);
        });
        return true;
    }
    const auto deliver = [owner, answered, actsOn](const std::optional<QJsonValue>& reply) {
        if (answered && owner.alive() && (!actsOn || actsOn(reply))) answered(reply);
    };
    const qint64 ref = remote->ref;
    if (ref == 0) {
        // As on the queue: the central the simulator never created hears its request fail, after this call.
        if (answered) hub->scheduler.post([deliver] { deliver(std::nullopt); });
        return true;
    }
    arguments.insert(QLatin1String(bt::kCentral), ref);
    // A request nobody hears the answer of wants no reply, and its reply wakes nothing.
    SimChannel::Answered handOver;
    if (answered)
        handOver = [deliver](const Result<QJsonValue, QString>& reply) {
            deliver(reply ? std::optional<QJsonValue>(reply.value()) : std::nullopt);
        };
    return hub->channel.callFromMain(QString::fromLatin1(op), arguments, std::move(handOver));
}

// Sends op of this central in order with its other requests: from the main thread where the channel answers there,
// else from the hub's queue. answered (when given) hears the reply on the main thread, unless owner has gone. With
// actsOn, a reply it turns down is not handed over (on the queue, so it does not wake the main thread). A central the
// simulator never created sends nothing.
void sendInOrder(const std::shared_ptr<SimBluetooth::Hub>& hub, const std::shared_ptr<RemoteCentral>& remote,
                 const char* op, QJsonObject arguments, WorkOwner owner = WorkOwner(std::weak_ptr<const void>()),
                 Answered answered = {}, ActsOn actsOn = {})
{
    if (sendFromMain(hub, remote, op, arguments, owner, answered, actsOn)) return;
    auto request = [&channel = hub->channel, remote, op, arguments = std::move(arguments)]() mutable {
        const qint64 ref = remote->ref;
        if (ref == 0) return std::optional<QJsonValue>();
        arguments.insert(QLatin1String(bt::kCentral), ref);
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        return reply ? std::optional<QJsonValue>(reply.value()) : std::nullopt;
    };
    if (!answered) {
        hub->queue->async([request = std::move(request)]() mutable { (void)request(); });
        return;
    }
    if (!actsOn) actsOn = [](const std::optional<QJsonValue>&) { return true; };
    runThenDeliverIf(*hub->queue, hub->scheduler, std::move(owner), std::move(request), std::move(actsOn),
                     [answered = std::move(answered)](const std::optional<QJsonValue>& reply) { answered(reply); });
}

// What a peripheral shares with its central: whether the central is held on the current simulator (as the main
// thread last heard) and where its requests go. The central owns it; a peripheral that outlives its central finds it
// gone.
struct CentralLink {
    std::weak_ptr<SimBluetooth::Hub> hub;
    std::shared_ptr<RemoteCentral> remote;
    qint64 ref = 0;
};

} // namespace

// One central's view of one peripheral. Its requests name the central and the peripheral; the events its central
// routes to it update what it knows and are then emitted.
class SimBluetoothPeripheral final : public BluetoothPeripheral {
public:
    SimBluetoothPeripheral(const std::shared_ptr<CentralLink>& link, const QUuid& identifier)
        : link_(link), identifier_(identifier)
    {
    }

    // Interface: BluetoothPeripheral
    QUuid identifier() const override { return identifier_; }
    std::optional<QString> name() const override { return name_; }
    BluetoothPeripheralState state() const override
    {
        return link_.expired() ? BluetoothPeripheralState::disconnected : state_;
    }
    std::optional<std::vector<BluetoothService>> services() const override { return services_; }

    void discoverServices(const std::vector<BluetoothUuid>& services) override
    {
        call(bt::kDiscoverServices, {{QLatin1String(bt::kServices), uuidArray(services)}});
    }

    void discoverCharacteristics(const BluetoothUuid& service) override
    {
        call(bt::kDiscoverCharacteristics, {{QLatin1String(bt::kService), service.toString()}});
    }

    void readValue(const BluetoothCharacteristic& characteristic) override
    {
        call(bt::kReadValue, {{QLatin1String(bt::kService), characteristic.service.toString()},
                              {QLatin1String(bt::kCharacteristic), characteristic.uuid.toString()}});
    }

    void setNotifyValue(bool enabled, const BluetoothCharacteristic& characteristic) override
    {
        // Answered at once from what the peripheral is known to allow, then set to what the simulator says.
        BluetoothCharacteristic* known = find(characteristic.service, characteristic.uuid);
        if (known)
            known->isNotifying = enabled && state() == BluetoothPeripheralState::connected &&
                                 (known->properties & (kCharacteristicNotify | kCharacteristicIndicate)) != 0;
        const BluetoothUuid service = characteristic.service;
        const BluetoothUuid uuid = characteristic.uuid;
        call(bt::kSetNotify,
             {{QLatin1String(bt::kService), service.toString()},
              {QLatin1String(bt::kCharacteristic), uuid.toString()},
              {QLatin1String(bt::kEnabled), enabled}},
             [this, service, uuid](const std::optional<QJsonValue>& reply) {
                 if (BluetoothCharacteristic* now = find(service, uuid))
                     now->isNotifying = reply && reply->toObject().value(QLatin1String(bt::kNotifying)).toBool();
             });
    }

    // For the central, on the main thread.
    void setName(const std::optional<QString>& name)
    {
        if (name) name_ = name;
    }
    void setState(BluetoothPeripheralState state)
    {
        if (state == BluetoothPeripheralState::connecting && state_ != state) ++connectAttempt_;
        state_ = state;
        // A link's GATT objects do not survive it; the next link discovers them again.
        if (state == BluetoothPeripheralState::disconnected) services_.reset();
    }

    // Which connect the peripheral is in, so a late answer to an earlier one changes nothing.
    int connectAttempt() const { return connectAttempt_; }

    void handleEvent(const QString& event, const QJsonObject& fields)
    {
        const auto error = errorFrom(fields);
        if (event == QLatin1String(bt::kEventServicesDiscovered)) {
            const QJsonValue list = fields.value(QLatin1String(bt::kServices));
            if (!list.isArray()) {
                services_.reset();
            } else {
                std::vector<BluetoothService> services;
                for (const QJsonValue& entry : list.toArray()) {
                    const BluetoothUuid uuid = uuidFrom(entry);
                    const BluetoothService* known = findService(uuid);
                    services.push_back(known ? *known : BluetoothService{uuid, std::nullopt});
                }
                services_ = std::move(services);
            }
            Q_EMIT servicesDiscovered(error);
        } else if (event == QLatin1String(bt::kEventCharacteristicsDiscovered)) {
            const BluetoothUuid serviceUuid = uuidFrom(fields.value(QLatin1String(bt::kService)));
            BluetoothService fresh{serviceUuid, std::nullopt};
            BluetoothService* service = findService(serviceUuid);
            if (!service) service = &fresh;
            const QJsonValue list = fields.value(QLatin1String(bt::kCharacteristics));
            if (!list.isArray()) {
                service->characteristics.reset();
            } else {
                std::vector<BluetoothCharacteristic> characteristics;
                for (const QJsonValue& entry : list.toArray()) {
                    const QJsonObject o = entry.toObject();
                    BluetoothCharacteristic c{
                        serviceUuid, uuidFrom(o.value(QLatin1String(bt::kUuid))),
                        static_cast<std::uint32_t>(o.value(QLatin1String(bt::kProperties)).toInt()), std::nullopt,
                        false};
                    if (const BluetoothCharacteristic* known = find(serviceUuid, c.uuid)) {
                        c.value = known->value;
                        c.isNotifying = known->isNotifying;
                    }
                    characteristics.push_back(std::move(c));
                }
                service->characteristics = std::move(characteristics);
            }
            Q_EMIT characteristicsDiscovered(*service, error);
        } else if (event == QLatin1String(bt::kEventValueUpdated)) {
            const BluetoothUuid serviceUuid = uuidFrom(fields.value(QLatin1String(bt::kService)));
            const BluetoothUuid uuid = uuidFrom(fields.value(QLatin1String(bt::kCharacteristic)));
            BluetoothCharacteristic fresh{serviceUuid, uuid, 0, std::nullopt, false};
            BluetoothCharacteristic* characteristic = find(serviceUuid, uuid);
            if (!characteristic) characteristic = &fresh;
            if (!error)
                characteristic->value =
                    QByteArray::fromBase64(fields.value(QLatin1String(bt::kValue)).toString().toLatin1());
            Q_EMIT valueUpdated(*characteristic, error);
        } else if (event == QLatin1String(bt::kEventServicesModified)) {
            std::vector<BluetoothService> invalidated;
            for (const QJsonValue& entry : fields.value(QLatin1String(bt::kInvalidated)).toArray()) {
                const BluetoothUuid uuid = uuidFrom(entry);
                const BluetoothService* known = findService(uuid);
                invalidated.push_back(known ? *known : BluetoothService{uuid, std::nullopt});
                if (services_) std::erase_if(*services_, [&uuid](const BluetoothService& s) { return s.uuid == uuid; });
            }
            Q_EMIT servicesModified(invalidated);
        }
    }

private:
    // Sent from the queue; the outcome comes as the central's event.
    void call(const char* op, QJsonObject arguments, Answered answered = {})
    {
        const auto link = link_.lock();
        if (!link || link->ref == 0) return;
        const auto hub = link->hub.lock();
        if (!hub) return;
        arguments.insert(QLatin1String(bt::kPeripheral), identifier_.toString(QUuid::WithoutBraces));
        sendInOrder(hub, link->remote, op, std::move(arguments), this, std::move(answered));
    }

    BluetoothService* findService(const BluetoothUuid& uuid)
    {
        if (!services_) return nullptr;
        const auto it = std::find_if(services_->begin(), services_->end(),
                                     [&uuid](const BluetoothService& s) { return s.uuid == uuid; });
        return it == services_->end() ? nullptr : &*it;
    }

    BluetoothCharacteristic* find(const BluetoothUuid& service, const BluetoothUuid& uuid)
    {
        BluetoothService* s = findService(service);
        if (!s || !s->characteristics) return nullptr;
        const auto it = std::find_if(s->characteristics->begin(), s->characteristics->end(),
                                     [&uuid](const BluetoothCharacteristic& c) { return c.uuid == uuid; });
        return it == s->characteristics->end() ? nullptr : &*it;
    }

    std::weak_ptr<CentralLink> link_;
    QUuid identifier_;
    std::optional<QString> name_;
    BluetoothPeripheralState state_ = BluetoothPeripheralState::disconnected;
    int connectAttempt_ = 0;
    std::optional<std::vector<BluetoothService>> services_;
};

class SimBluetoothCentral final : public BluetoothCentral {
public:
    SimBluetoothCentral(const std::shared_ptr<SimBluetooth::Hub>& hub, QObject* parent)
        : BluetoothCentral(parent), hub_(hub),
          link_(std::make_shared<CentralLink>(CentralLink{hub, std::make_shared<RemoteCentral>(), 0}))
    {
        create(*hub);
    }

    ~SimBluetoothCentral() override
    {
        // Held peripherals go quiet: their link expires with link_.
        for (const auto& [identifier, peripheral] : peripherals_)
            peripheral->setState(BluetoothPeripheralState::disconnected);
        const auto hub = hub_.lock();
        if (!hub) return;
        if (ref_ != 0) hub->centrals.erase(ref_);
        // Queued after the creation, so a central given up before its answer is let go on the simulator too.
        sendInOrder(hub, link_->remote, bt::kReleaseCentral, {});
    }

    // Interface: BluetoothCentral
    BluetoothState state() const override { return state_; }

    void scanForPeripherals(bool allowDuplicates) override
    {
        allowDuplicates_ = allowDuplicates;
        // Answered at once from the radio's last state; a radio that is not powered on scans nothing. The
        // advertisements heard at once are posted back after this call, and the simulator's answer settles isScanning
        // unless another scan or stop came since.
        scanning_ = ref_ != 0 && state_ == BluetoothState::poweredOn;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        sendScan(hub);
    }

    void stopScan() override
    {
        scanning_ = false;
        ++scanRequests_;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        sendInOrder(hub, link_->remote, bt::kStopScan, {});
    }

    bool isScanning() const override { return scanning_; }

    // The listings answer from the hub's table of the simulator's peripherals; only a central the simulator holds
    // sees the system's links and the peripherals' names.
    std::vector<BluetoothPeripheralPtr>
    retrieveConnectedPeripherals(const std::vector<BluetoothUuid>& services) override
    {
        std::vector<BluetoothPeripheralPtr> out;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return out;
        for (const KnownPeripheral& known : hub->peripherals) {
            const bool exposes = std::any_of(known.services.begin(), known.services.end(), [&](const auto& uuid) {
                return std::find(services.begin(), services.end(), uuid) != services.end();
            });
            if (known.linked && exposes) out.push_back(adoptKnown(known));
        }
        return out;
    }

    std::vector<BluetoothPeripheralPtr> retrievePeripherals(const std::vector<QUuid>& identifiers) override
    {
        // Objects stand for identifiers whether or not the simulator knows them, as the Mac makes them locally.
        std::vector<BluetoothPeripheralPtr> found;
        std::vector<QUuid> distinct;
        const auto hub = hub_.lock();
        for (const QUuid& identifier : identifiers) {
            if (identifier.isNull() || std::find(distinct.begin(), distinct.end(), identifier) != distinct.end())
                continue;
            distinct.push_back(identifier);
            const KnownPeripheral* known = nullptr;
            if (hub && ref_ != 0)
                for (const KnownPeripheral& entry : hub->peripherals)
                    if (entry.identifier == identifier) known = &entry;
            found.push_back(known ? adoptKnown(*known) : peripheralFor(identifier));
        }
        return found;
    }

    void connectPeripheral(const BluetoothPeripheralPtr& peripheral) override
    {
        SimBluetoothPeripheral* own = ours(peripheral);
        const auto hub = hub_.lock();
        // A radio that is not powered on ignores the connect, as the simulator would.
        if (!own || !hub || ref_ == 0 || state_ != BluetoothState::poweredOn ||
            own->state() == BluetoothPeripheralState::connected)
            return;
        // Connected comes with its event; until then the peripheral is connecting. Should the simulator ignore the
        // connect after all, this attempt ends as the Mac's would: silently.
        own->setState(BluetoothPeripheralState::connecting);
        const int attempt = own->connectAttempt();
        std::weak_ptr<SimBluetoothPeripheral> weak = peripherals_[peripheral->identifier()];
        // Only an answer that leaves the peripheral disconnected can end the attempt; any other stays on the queue.
        sendInOrder(
            hub, link_->remote, bt::kConnect,
            {{QLatin1String(bt::kPeripheral), peripheral->identifier().toString(QUuid::WithoutBraces)}}, this,
            [weak, attempt](const std::optional<QJsonValue>& reply) {
                const auto target = weak.lock();
                if (target && connectRefused(reply) && target->state() == BluetoothPeripheralState::connecting &&
                    target->connectAttempt() == attempt)
                    target->setState(BluetoothPeripheralState::disconnected);
            },
            connectRefused);
    }

    void cancelPeripheralConnection(const BluetoothPeripheralPtr& peripheral) override
    {
        SimBluetoothPeripheral* own = ours(peripheral);
        if (!own || own->state() == BluetoothPeripheralState::disconnected) return;
        // Only a link this central has heard established is told its end; a pending connect just stops, and the
        // events of a link that came up meanwhile are stale by then.
        const bool wasConnected = own->state() == BluetoothPeripheralState::connected ||
                                  own->state() == BluetoothPeripheralState::disconnecting;
        own->setState(wasConnected ? BluetoothPeripheralState::disconnecting : BluetoothPeripheralState::disconnected);
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        sendInOrder(hub, link_->remote, bt::kCancelConnection,
                    {{QLatin1String(bt::kPeripheral), peripheral->identifier().toString(QUuid::WithoutBraces)}});
    }

    // On the main thread.
    void handleEvent(const QString& event, const QJsonObject& fields)
    {
        if (event == QLatin1String(bt::kEventStateChanged)) {
            report(stateFromRaw(fields.value(QLatin1String(bt::kState)).toInteger(-1)));
            return;
        }
        if (event.startsWith(QLatin1String("gatt"))) {
            handlePeripheralEvent(event, fields);
            return;
        }
        if (event != QLatin1String(bt::kEventDiscovered)) return;
        // What the Mac heard at one moment comes in one post, and is told one advertisement at a time.
        const QPointer<SimBluetoothCentral> self(this);
        for (const QJsonValue& entry : fields.value(QLatin1String(bt::kDiscoveries)).toArray()) {
            // Only a scanning central hears anything: a stopScan() since, also from a slot of an advertisement before
            // in this batch, drops the rest; so does a slot that destroyed the central.
            if (!self || !scanning_) return;
            if (const auto discovery = discoveryFrom(entry.toObject())) {
                const auto it = peripherals_.find(discovery->identifier);
                if (it != peripherals_.end()) it->second->setName(discovery->name);
                Q_EMIT peripheralDiscovered(*discovery);
            }
        }
    }

    // On the main thread, once the channel has reached a new simulator.
    void recreate()
    {
        const auto hub = hub_.lock();
        if (!hub) return;
        if (ref_ != 0) hub->centrals.erase(ref_);
        ref_ = 0;
        link_->ref = 0;
        // A restarted Mac holds no links: they end with the state it reports.
        for (const auto& [identifier, peripheral] : peripherals_)
            peripheral->setState(BluetoothPeripheralState::disconnected);
        const bool resume = scanning_;
        create(*hub);
        if (resume) sendScan(hub);
    }

private:
    // The creation is sent from the queue; the ref and the first state come back on the main thread, and the first
    // state is reported then (never from inside the creating call, so the caller connects its slots first). Every
    // later request is queued behind it.
    void create(SimBluetooth::Hub& hub)
    {
        const std::shared_ptr<RemoteCentral> remote = link_->remote;
        if (hub.channel.canCallFromMain()) {
            remote->ref = 0;
            remote->creating = true;
            const int creation = ++remote->creation;
            hub.channel.callFromMain(QString::fromLatin1(bt::kCreateCentral), {},
                                     [self = QPointer<SimBluetoothCentral>(this), remote,
                                      creation](const Result<QJsonValue, QString>& reply) {
                                         // A creation made again since (a later simulator) answers for itself.
                                         if (creation != remote->creation) return;
                                         const auto created = createdFrom(reply);
                                         remote->ref = created.first;
                                         remote->creating = false;
                                         // What waited goes first, ahead of anything the first state's slots ask, as
                                         // from the queue.
                                         for (std::function<void()>& request : std::exchange(remote->held, {}))
                                             request();
                                         if (self) self->adopt(created.first, created.second);
                                     });
            return;
        }
        runThenDeliver(
            *hub.queue, hub.scheduler, this,
            [&channel = hub.channel, remote] {
                remote->ref = 0;
                const auto created = createdFrom(channel.call(QString::fromLatin1(bt::kCreateCentral)));
                remote->ref = created.first;
                return created;
            },
            [this](const std::pair<qint64, BluetoothState>& created) { adopt(created.first, created.second); });
    }

    void adopt(qint64 ref, BluetoothState first)
    {
        const auto hub = hub_.lock();
        if (!hub) return;
        ref_ = ref;
        link_->ref = ref;
        if (ref_ > 0) hub->centrals[ref_] = this;
        report(first);
    }

    void sendScan(const std::shared_ptr<SimBluetooth::Hub>& hub)
    {
        const int request = ++scanRequests_;
        // Only the Mac's refusal moves isScanning: a call that failed (a simulator that went away, a central it no
        // longer holds) says nothing of the radio, and the reattach resumes the scan; an accepted scan leaves it as
        // this call set it. So only a refusal is handed to the main thread, where a later scan or stop outranks it.
        sendInOrder(
            hub, link_->remote, bt::kScan, {{QLatin1String(bt::kAllowDuplicates), allowDuplicates_}}, this,
            [this, request](const std::optional<QJsonValue>& reply) {
                if (request == scanRequests_ && reply && !scanAccepted(*reply)) scanning_ = false;
            },
            [](const std::optional<QJsonValue>& reply) { return reply && !scanAccepted(*reply); });
    }

    void report(BluetoothState state)
    {
        state_ = state;
        if (state != BluetoothState::poweredOn) {
            scanning_ = false;
            // The radio took every link and pending connect with it.
            for (const auto& [identifier, peripheral] : peripherals_)
                peripheral->setState(BluetoothPeripheralState::disconnected);
        }
        Q_EMIT stateChanged(state);
    }

    std::shared_ptr<SimBluetoothPeripheral> peripheralFor(const QUuid& identifier)
    {
        auto& slot = peripherals_[identifier];
        if (!slot) slot = std::make_shared<SimBluetoothPeripheral>(link_, identifier);
        return slot;
    }

    SimBluetoothPeripheral* ours(const BluetoothPeripheralPtr& peripheral) const
    {
        if (!peripheral) return nullptr;
        const auto it = peripherals_.find(peripheral->identifier());
        return it != peripherals_.end() && it->second == peripheral ? it->second.get() : nullptr;
    }

    std::shared_ptr<SimBluetoothPeripheral> adoptKnown(const KnownPeripheral& known)
    {
        auto peripheral = peripheralFor(known.identifier);
        if (known.name) peripheral->setName(*known.name);
        return peripheral;
    }

    void handlePeripheralEvent(const QString& event, const QJsonObject& fields)
    {
        const QUuid identifier = QUuid::fromString(fields.value(QLatin1String(bt::kIdentifier)).toString());
        const auto it = peripherals_.find(identifier);
        if (it == peripherals_.end()) return;
        const std::shared_ptr<SimBluetoothPeripheral> peripheral = it->second;
        const BluetoothPeripheralState state = peripheral->state();
        // Events of a link this central has since given up (cancelled, radio off) are stale.
        if (event == QLatin1String(bt::kEventConnected)) {
            if (state != BluetoothPeripheralState::connecting) return;
            peripheral->setState(BluetoothPeripheralState::connected);
            Q_EMIT connected(peripheral);
        } else if (event == QLatin1String(bt::kEventFailedToConnect)) {
            if (state != BluetoothPeripheralState::connecting) return;
            peripheral->setState(BluetoothPeripheralState::disconnected);
            Q_EMIT failedToConnect(peripheral, errorFrom(fields).value_or(QString()));
        } else if (event == QLatin1String(bt::kEventDisconnected)) {
            if (state != BluetoothPeripheralState::connected && state != BluetoothPeripheralState::disconnecting)
                return;
            peripheral->setState(BluetoothPeripheralState::disconnected);
            Q_EMIT disconnected(peripheral, errorFrom(fields));
        } else if (state == BluetoothPeripheralState::connected) {
            peripheral->handleEvent(event, fields);
        }
    }

    std::weak_ptr<SimBluetooth::Hub> hub_;
    std::shared_ptr<CentralLink> link_;
    std::map<QUuid, std::shared_ptr<SimBluetoothPeripheral>> peripherals_;
    qint64 ref_ = 0;
    BluetoothState state_ = BluetoothState::unknown;
    bool scanning_ = false;
    bool allowDuplicates_ = false;
    // Counts the scans and stops asked for, so only the answer to the latest settles isScanning.
    int scanRequests_ = 0;
};

SimBluetooth::SimBluetooth(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue)
    : hub_(std::make_shared<Hub>(channel, scheduler,
                                 queue ? std::move(queue)
                                       : std::make_shared<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.bluetooth"))))
{
    std::weak_ptr<Hub> weak = hub_;
    subscription_ = channel.subscribe(
        {QString::fromLatin1(bt::kEventStateChanged), QString::fromLatin1(bt::kEventDiscovered),
         QString::fromLatin1(bt::kEventAuthorizationChanged), QString::fromLatin1(bt::kEventConnected),
         QString::fromLatin1(bt::kEventFailedToConnect), QString::fromLatin1(bt::kEventDisconnected),
         QString::fromLatin1(bt::kEventServicesDiscovered), QString::fromLatin1(bt::kEventCharacteristicsDiscovered),
         QString::fromLatin1(bt::kEventValueUpdated), QString::fromLatin1(bt::kEventServicesModified),
         QString::fromLatin1(bt::kEventPeripheralsChanged)},
        [weak, &scheduler, rereads = &rereads_](const QString& event, const QJsonObject& fields) {
            if (event == QLatin1String(bt::kEventAuthorizationChanged)) {
                if (const auto hub = weak.lock())
                    hub->authorization = static_cast<BluetoothAuthorizationRaw>(
                        fields.value(QLatin1String(bt::kAuthorization)).toInteger(0));
                return;
            }
            if (event == QLatin1String(bt::kEventPeripheralsChanged)) {
                if (const auto hub = weak.lock()) relistPeripherals(hub);
                return;
            }
            if (event == QLatin1String(SimChannel::kReattachedEvent)) {
                if (const auto hub = weak.lock()) relistPeripherals(hub);
                // The permission may differ on the new simulator, and its changes between were lost.
                rereads->async([weak] {
                    if (const auto hub = weak.lock()) hub->authorization = readAuthorization(hub->channel);
                });
                scheduler.post([weak] {
                    const auto hub = weak.lock();
                    if (!hub) return;
                    std::vector<QPointer<SimBluetoothCentral>> centrals;
                    for (const auto& [ref, central] : hub->centrals)
                        centrals.emplace_back(central);
                    for (const auto& central : centrals)
                        if (central) central->recreate();
                });
                return;
            }
            const qint64 ref = fields.value(QLatin1String(bt::kCentral)).toInteger();
            if (ref <= 0) return;
            scheduler.post([weak, ref, event, fields] {
                const auto hub = weak.lock();
                if (!hub) return;
                const auto it = hub->centrals.find(ref);
                if (it != hub->centrals.end()) it->second->handleEvent(event, fields);
            });
        });
    // The bounded reads at start-up; from then on the simulator's events keep them.
    hub_->authorization = readAuthorization(channel);
    if (auto listed = listPeripherals(channel)) {
        *hub_->lastListed = *listed;
        hub_->peripherals = std::move(*listed);
    }
}

SimBluetooth::~SimBluetooth()
{
    subscription_.reset();
}

std::unique_ptr<BluetoothCentral> SimBluetooth::createCentral(QObject* parent)
{
    return std::make_unique<SimBluetoothCentral>(hub_, parent);
}

BluetoothAuthorizationRaw SimBluetooth::authorization() const
{
    return hub_->authorization;
}

} // namespace platform
