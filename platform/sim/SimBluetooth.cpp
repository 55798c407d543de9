#include "platform/sim/SimBluetooth.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

#include <map>
#include <vector>

namespace platform {

namespace bt = simproto::bluetooth;

class SimBluetoothCentral;

// The channel, the scheduler and the live centrals by their ref on the current simulator; the map is read and
// written on the main thread only.
struct SimBluetooth::Hub {
    SimChannel& channel;
    Scheduler& scheduler;
    std::map<qint64, SimBluetoothCentral*> centrals;
};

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

} // namespace

class SimBluetoothCentral final : public BluetoothCentral {
public:
    SimBluetoothCentral(const std::shared_ptr<SimBluetooth::Hub>& hub, QObject* parent)
        : BluetoothCentral(parent), hub_(hub)
    {
        create(*hub);
    }

    ~SimBluetoothCentral() override
    {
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

    // On the main thread.
    void handleEvent(const QString& event, const QJsonObject& fields)
    {
        if (event == QLatin1String(bt::kEventStateChanged)) {
            report(stateFromRaw(fields.value(QLatin1String(bt::kState)).toInteger(-1)));
            return;
        }
        // A discovery posted before stopScan() is dropped: only a scanning central hears anything.
        if (event != QLatin1String(bt::kEventDiscovered) || !scanning_) return;
        if (const auto discovery = discoveryFrom(fields)) Q_EMIT peripheralDiscovered(*discovery);
    }

    // On the main thread, once the channel has reached a new simulator.
    void recreate()
    {
        const auto hub = hub_.lock();
        if (!hub) return;
        hub->centrals.erase(ref_);
        ref_ = 0;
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
        if (state != BluetoothState::poweredOn) scanning_ = false;
        Q_EMIT stateChanged(state);
    }

    std::weak_ptr<SimBluetooth::Hub> hub_;
    qint64 ref_ = 0;
    BluetoothState state_ = BluetoothState::unknown;
    bool scanning_ = false;
    bool allowDuplicates_ = false;
};

SimBluetooth::SimBluetooth(SimChannel& channel, Scheduler& scheduler)
    : hub_(std::make_shared<Hub>(Hub{channel, scheduler, {}}))
{
    std::weak_ptr<Hub> weak = hub_;
    subscription_ =
        channel.subscribe({QString::fromLatin1(bt::kEventStateChanged), QString::fromLatin1(bt::kEventDiscovered)},
                          [weak, &scheduler](const QString& event, const QJsonObject& fields) {
                              if (event == QLatin1String(SimChannel::kReattachedEvent)) {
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
    const auto reply = hub_->channel.call(QString::fromLatin1(bt::kReadAuthorization));
    if (!reply) return 0;
    return static_cast<BluetoothAuthorizationRaw>(
        reply.value().toObject().value(QLatin1String(bt::kAuthorization)).toInteger(0));
}

} // namespace platform
