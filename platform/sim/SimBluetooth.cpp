#include "platform/sim/SimBluetooth.h"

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

// The channel, the scheduler and the live centrals by their ref on the current simulator; the map is read and
// written on the main thread only. The permission is what the simulator last said, from any thread.
struct SimBluetooth::Hub {
    Hub(SimChannel& channel, Scheduler& scheduler) : channel(channel), scheduler(scheduler) {}

    SimChannel& channel;
    Scheduler& scheduler;
    std::map<qint64, SimBluetoothCentral*> centrals;
    std::atomic<BluetoothAuthorizationRaw> authorization{0};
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

// What a peripheral shares with its central: the central's ref on the current simulator, 0 while it has none. The
// central owns it; a peripheral that outlives its central finds it gone.
struct CentralLink {
    std::weak_ptr<SimBluetooth::Hub> hub;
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
        const auto reply = call(bt::kSetNotify, {{QLatin1String(bt::kService), characteristic.service.toString()},
                                                 {QLatin1String(bt::kCharacteristic), characteristic.uuid.toString()},
                                                 {QLatin1String(bt::kEnabled), enabled}});
        const bool notifying = reply && reply->toObject().value(QLatin1String(bt::kNotifying)).toBool();
        if (BluetoothCharacteristic* known = find(characteristic.service, characteristic.uuid))
            known->isNotifying = notifying;
    }

    // For the central, on the main thread.
    void setName(const std::optional<QString>& name)
    {
        if (name) name_ = name;
    }
    void setState(BluetoothPeripheralState state)
    {
        state_ = state;
        // A link's GATT objects do not survive it; the next link discovers them again.
        if (state == BluetoothPeripheralState::disconnected) services_.reset();
    }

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
    std::optional<QJsonValue> call(const char* op, QJsonObject arguments)
    {
        const auto link = link_.lock();
        if (!link || link->ref == 0) return std::nullopt;
        const auto hub = link->hub.lock();
        if (!hub) return std::nullopt;
        arguments.insert(QLatin1String(bt::kCentral), link->ref);
        arguments.insert(QLatin1String(bt::kPeripheral), identifier_.toString(QUuid::WithoutBraces));
        const auto reply = hub->channel.call(QString::fromLatin1(op), arguments);
        if (!reply) return std::nullopt;
        return reply.value();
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
    std::optional<std::vector<BluetoothService>> services_;
};

class SimBluetoothCentral final : public BluetoothCentral {
public:
    SimBluetoothCentral(const std::shared_ptr<SimBluetooth::Hub>& hub, QObject* parent)
        : BluetoothCentral(parent), hub_(hub), link_(std::make_shared<CentralLink>(CentralLink{hub, 0}))
    {
        create(*hub);
    }

    ~SimBluetoothCentral() override
    {
        // Held peripherals go quiet: their link expires with link_.
        for (const auto& [identifier, peripheral] : peripherals_)
            peripheral->setState(BluetoothPeripheralState::disconnected);
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        hub->centrals.erase(ref_);
        (void)hub->channel.call(QString::fromLatin1(bt::kReleaseCentral), {{QLatin1String(bt::kCentral), ref_}});
    }

    // Interface: BluetoothCentral
    BluetoothState state() const override { return state_; }

    void scanForPeripherals(bool allowDuplicates) override
    {
        allowDuplicates_ = allowDuplicates;
        scanning_ = false;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        // The advertisements heard at once come as events during the call and are emitted only once posted back,
        // by then with the answer below in place. A radio that is not powered on scans nothing.
        const auto reply =
            hub->channel.call(QString::fromLatin1(bt::kScan), {{QLatin1String(bt::kCentral), ref_},
                                                               {QLatin1String(bt::kAllowDuplicates), allowDuplicates}});
        scanning_ = reply && reply.value().toObject().value(QLatin1String(bt::kScanning)).toBool();
    }

    void stopScan() override
    {
        scanning_ = false;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return;
        (void)hub->channel.call(QString::fromLatin1(bt::kStopScan), {{QLatin1String(bt::kCentral), ref_}});
    }

    bool isScanning() const override { return scanning_; }

    std::vector<BluetoothPeripheralPtr>
    retrieveConnectedPeripherals(const std::vector<BluetoothUuid>& services) override
    {
        return retrieve(bt::kRetrieveConnected, {{QLatin1String(bt::kServices), uuidArray(services)}});
    }

    std::vector<BluetoothPeripheralPtr> retrievePeripherals(const std::vector<QUuid>& identifiers) override
    {
        QJsonArray list;
        std::vector<QUuid> distinct;
        for (const QUuid& identifier : identifiers) {
            if (identifier.isNull() || std::find(distinct.begin(), distinct.end(), identifier) != distinct.end())
                continue;
            distinct.push_back(identifier);
            list.append(identifier.toString(QUuid::WithoutBraces));
        }
        auto found = retrieve(bt::kRetrievePeripherals, {{QLatin1String(bt::kIdentifiers), list}});
        // Objects stand for identifiers whether or not the simulator can be reached, as the Mac makes them locally.
        if (found.empty())
            for (const QUuid& identifier : distinct)
                found.push_back(peripheralFor(identifier));
        return found;
    }

    void connectPeripheral(const BluetoothPeripheralPtr& peripheral) override
    {
        SimBluetoothPeripheral* own = ours(peripheral);
        const auto hub = hub_.lock();
        if (!own || !hub || ref_ == 0 || own->state() == BluetoothPeripheralState::connected) return;
        const auto reply = hub->channel.call(
            QString::fromLatin1(bt::kConnect),
            {{QLatin1String(bt::kCentral), ref_},
             {QLatin1String(bt::kPeripheral), peripheral->identifier().toString(QUuid::WithoutBraces)}});
        const auto state = reply ? reply.value().toObject().value(QLatin1String(bt::kState)).toInt() : 0;
        // Connected comes with its event, posted after this call; until then the peripheral is connecting.
        if (state != static_cast<int>(BluetoothPeripheralState::disconnected))
            own->setState(BluetoothPeripheralState::connecting);
    }

    void cancelPeripheralConnection(const BluetoothPeripheralPtr& peripheral) override
    {
        SimBluetoothPeripheral* own = ours(peripheral);
        const auto hub = hub_.lock();
        if (!own || own->state() == BluetoothPeripheralState::disconnected) return;
        bool wasConnected = false;
        if (hub && ref_ != 0) {
            const auto reply = hub->channel.call(
                QString::fromLatin1(bt::kCancelConnection),
                {{QLatin1String(bt::kCentral), ref_},
                 {QLatin1String(bt::kPeripheral), peripheral->identifier().toString(QUuid::WithoutBraces)}});
            wasConnected = reply && reply.value().toObject().value(QLatin1String(bt::kWasConnected)).toBool();
        }
        // Only an established link is told its end; a pending connect just stops.
        own->setState(wasConnected ? BluetoothPeripheralState::disconnecting : BluetoothPeripheralState::disconnected);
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
        // A discovery posted before stopScan() is dropped: only a scanning central hears anything.
        if (event != QLatin1String(bt::kEventDiscovered) || !scanning_) return;
        if (const auto discovery = discoveryFrom(fields)) {
            const auto it = peripherals_.find(discovery->identifier);
            if (it != peripherals_.end()) it->second->setName(discovery->name);
            Q_EMIT peripheralDiscovered(*discovery);
        }
    }

    // On the main thread, once the channel has reached a new simulator.
    void recreate()
    {
        const auto hub = hub_.lock();
        if (!hub) return;
        hub->centrals.erase(ref_);
        ref_ = 0;
        link_->ref = 0;
        // A restarted Mac holds no links: they end with the state it reports.
        for (const auto& [identifier, peripheral] : peripherals_)
            peripheral->setState(BluetoothPeripheralState::disconnected);
        create(*hub);
        if (scanning_ && ref_ != 0)
            (void)hub->channel.call(
                QString::fromLatin1(bt::kScan),
                {{QLatin1String(bt::kCentral), ref_}, {QLatin1String(bt::kAllowDuplicates), allowDuplicates_}});
    }

private:
    void create(SimBluetooth::Hub& hub)
    {
        const auto reply = hub.channel.call(QString::fromLatin1(bt::kCreateCentral));
        BluetoothState first = BluetoothState::unknown;
        if (reply) {
            const QJsonObject result = reply.value().toObject();
            ref_ = result.value(QLatin1String(bt::kCentral)).toInteger();
            link_->ref = ref_;
            first = stateFromRaw(result.value(QLatin1String(bt::kState)).toInteger(-1));
            if (ref_ > 0) hub.centrals[ref_] = this;
        }
        // Never from inside the creating call: the caller connects its slots first.
        QPointer<SimBluetoothCentral> self(this);
        hub.scheduler.post([self, first] {
            if (self) self->report(first);
        });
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

    std::vector<BluetoothPeripheralPtr> retrieve(const char* op, QJsonObject arguments)
    {
        std::vector<BluetoothPeripheralPtr> out;
        const auto hub = hub_.lock();
        if (!hub || ref_ == 0) return out;
        arguments.insert(QLatin1String(bt::kCentral), ref_);
        const auto reply = hub->channel.call(QString::fromLatin1(op), arguments);
        if (!reply) return out;
        for (const QJsonValue& entry : reply.value().toArray()) {
            const QJsonObject o = entry.toObject();
            const QUuid identifier = QUuid::fromString(o.value(QLatin1String(bt::kIdentifier)).toString());
            if (identifier.isNull()) continue;
            auto peripheral = peripheralFor(identifier);
            const QJsonValue name = o.value(QLatin1String(bt::kName));
            if (name.isString()) peripheral->setName(name.toString());
            out.push_back(peripheral);
        }
        return out;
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
};

SimBluetooth::SimBluetooth(SimChannel& channel, Scheduler& scheduler) : hub_(std::make_shared<Hub>(channel, scheduler))
{
    std::weak_ptr<Hub> weak = hub_;
    subscription_ = channel.subscribe(
        {QString::fromLatin1(bt::kEventStateChanged), QString::fromLatin1(bt::kEventDiscovered),
         QString::fromLatin1(bt::kEventAuthorizationChanged), QString::fromLatin1(bt::kEventConnected),
         QString::fromLatin1(bt::kEventFailedToConnect), QString::fromLatin1(bt::kEventDisconnected),
         QString::fromLatin1(bt::kEventServicesDiscovered), QString::fromLatin1(bt::kEventCharacteristicsDiscovered),
         QString::fromLatin1(bt::kEventValueUpdated), QString::fromLatin1(bt::kEventServicesModified)},
        [weak, &scheduler, rereads = &rereads_](const QString& event, const QJsonObject& fields) {
            if (event == QLatin1String(bt::kEventAuthorizationChanged)) {
                if (const auto hub = weak.lock())
                    hub->authorization = static_cast<BluetoothAuthorizationRaw>(
                        fields.value(QLatin1String(bt::kAuthorization)).toInteger(0));
                return;
            }
            if (event == QLatin1String(SimChannel::kReattachedEvent)) {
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
    // The one bounded read at start-up; from then on the simulator's events keep it.
    hub_->authorization = readAuthorization(channel);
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
