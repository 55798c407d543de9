/*
 * Answers the main thread from snapshot_ and registrations_, while the calls to the simulator run
 * on queue_. An event is parsed on the channel's thread, posted to the main thread, sent through
 * the queue for a fresh snapshot and then matched to a registration in handleEvent(). A
 * registration takes the path add(), sendRegistration(), queue, and its answer fills in the
 * simulator's number that handleEvent() and unregister() go by. Work on the queue captures the
 * channel and copied values, so both members are touched only by the code that runs on the main
 * thread.
 */
#include "platform/sim/SimClassicBluetooth.h"

#include "platform/BackgroundWork.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

#include <algorithm>

namespace platform {

namespace cl = simproto::classic;

std::optional<ClassicBluetoothDevice> classicDeviceFromWire(const QJsonValue& json)
{
    const QJsonObject o = json.toObject();
    const QString handle = o.value(QLatin1String(cl::kHandle)).toString();
    // JSON that is no object reads as an empty one, so it ends here too, as does a handle that is
    // not a string.
    if (handle.isEmpty()) return std::nullopt;
    ClassicBluetoothDevice device;
    device.handle = handle;
    if (const QJsonValue name = o.value(QLatin1String(cl::kName)); name.isString()) device.name = name.toString();
    if (const QJsonValue address = o.value(QLatin1String(cl::kAddress)); address.isString())
        device.addressString = address.toString();
    const qint64 cod = o.value(QLatin1String(cl::kCod)).toInteger();
    // Only what fits 32 bits is kept: 4294967295 passes, while 4294967296 and -1 become 0, as does
    // a missing class.
    device.classOfDevice = cod >= 0 && cod <= 0xFFFFFFFF ? static_cast<std::uint32_t>(cod) : 0;
    device.isConnected = o.value(QLatin1String(cl::kConnected)).toBool();
    return device;
}

// Tells three cases apart: no object at all gives nothing, an object without a usable list gives a
// snapshot whose paired is unset, and an empty array gives a list of no devices.
std::optional<SimClassicBluetooth::Snapshot> classicSnapshotFromWire(const QJsonValue& json)
{
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    SimClassicBluetooth::Snapshot snapshot;
    if (const QJsonValue list = o.value(QLatin1String(cl::kPairedList)); list.isArray()) {
        std::vector<ClassicBluetoothDevice> devices;
        for (const QJsonValue& entry : list.toArray()) {
            auto device = classicDeviceFromWire(entry);
            // One bad entry drops the whole list, and the properties with it, as they are read
            // only further down.
            if (!device) return snapshot;
            devices.push_back(std::move(*device));
        }
        snapshot.paired = std::move(devices);
    }
    const QJsonObject properties = o.value(QLatin1String(cl::kProperties)).toObject();
    for (auto device = properties.begin(); device != properties.end(); ++device) {
        const QJsonObject values = device.value().toObject();
        // A value that cannot be decoded is skipped on its own. A device gets an entry in the map
        // only with its first readable value, so property() finds nothing for the others.
        for (auto value = values.begin(); value != values.end(); ++value)
            if (auto read = Value::fromTaggedJson(value.value()))
                snapshot.properties[device.key()].emplace(value.key(), std::move(*read));
    }
    return snapshot;
}

namespace {

// Waits for the reply: the constructor calls it directly, later reads call it from the queue. A
// failed call and an unusable answer look the same to the caller.
std::optional<SimClassicBluetooth::Snapshot> fetchSnapshot(SimChannel& channel)
{
    const auto reply = channel.call(QString::fromLatin1(cl::kSnapshot));
    if (!reply) return std::nullopt;
    return classicSnapshotFromWire(reply.value());
}

} // namespace

SimClassicBluetooth::SimClassicBluetooth(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue,
                                         QObject* parent)
    : ClassicBluetooth(parent), channel_(channel), scheduler_(scheduler),
      queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.classic")))
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object goes.
    QPointer<SimClassicBluetooth> self(this);
    // Subscribed before the first read at the end of the constructor, so a change that falls
    // between the two is still heard and leads to another read.
    subscription_ = channel.subscribe(
        {QString::fromLatin1(cl::kEventConnected), QString::fromLatin1(cl::kEventDisconnected),
         QString::fromLatin1(cl::kEventDevicesChanged)},
        [self, &scheduler](const QString& event, const QJsonObject& fields) {
            // Comes without being in the list above, as the channel hands it to every handler. The
            // registrations are queued ahead of the snapshot read.
            if (event == QLatin1String(SimChannel::kReattachedEvent)) {
                scheduler.post([self] {
                    if (!self) return;
                    self->reregister();
                    self->readSnapshot();
                });
                return;
            }
            if (event == QLatin1String(cl::kEventDevicesChanged)) {
                scheduler.post([self] {
                    if (self) self->readSnapshot();
                });
                return;
            }
            const bool connected = event == QLatin1String(cl::kEventConnected);
            if (!connected && event != QLatin1String(cl::kEventDisconnected)) return;
            const qint64 simNotification = fields.value(QLatin1String(cl::kNotification)).toInteger();
            const auto device = classicDeviceFromWire(fields.value(QLatin1String(cl::kDevice)));
            // A missing number reads as 0, which is also the mark of a registration not held yet;
            // let through, it would match such a registration in handleEvent().
            if (simNotification <= 0 || !device) return;
            // The snapshot is read again first, so the slots read the device as the event left it.
            scheduler.post([self, connected, simNotification, device = *device] {
                if (!self) return;
                // Does not use readSnapshot(), which returns early when a read is already queued:
                // each event needs a delivery of its own after its read. A failed read empties the
                // snapshot, yet the event is still handled.
                runThenDeliver(
                    *self->queue_, self->scheduler_, self.data(),
                    [&channel = self->channel_] { return fetchSnapshot(channel); },
                    [self, connected, simNotification, device](std::optional<Snapshot> snapshot) {
                        self->snapshot_ = snapshot ? std::move(*snapshot) : Snapshot{};
                        self->handleEvent(connected, static_cast<std::uint64_t>(simNotification), device);
                    });
            });
        });
    // The one bounded read at start-up; from then on the simulator's events keep the snapshot.
    snapshot_ = fetchSnapshot(channel).value_or(Snapshot{});
}

SimClassicBluetooth::~SimClassicBluetooth()
{
    // The subscription goes first, so no event reaches a half-destroyed object.
    subscription_.reset();
}

void SimClassicBluetooth::readSnapshot()
{
    // The flag is shared with the queued task, which may outlive this object. Three changes before
    // the queue gets to the task make one read.
    if (snapshotQueued_->exchange(true)) return;
    runThenDeliver(
        *queue_, scheduler_, this,
        [&channel = channel_, queued = snapshotQueued_] {
            *queued = false;
            // The flag is down before the call starts, so a change during it queues a further
            // read; lowered afterwards, that change could be missed.
            return fetchSnapshot(channel);
        },
        [this](std::optional<Snapshot> snapshot) { snapshot_ = snapshot ? std::move(*snapshot) : Snapshot{}; });
}

std::optional<std::vector<ClassicBluetoothDevice>> SimClassicBluetooth::pairedDevices()
{
    return snapshot_.paired;
}

// Looks up by handle alone, so an older copy of a device still finds the current values.
std::optional<Value> SimClassicBluetooth::property(const ClassicBluetoothDevice& device, const QString& key)
{
    const auto values = snapshot_.properties.find(device.handle);
    if (values == snapshot_.properties.end()) return std::nullopt;
    const auto value = values->second.find(key);
    if (value == values->second.end()) return std::nullopt;
    return value->second;
}

// Serves first registrations and renewals alike. The notification must already be in
// registrations_, as at() throws otherwise.
void SimClassicBluetooth::sendRegistration(ClassicBluetoothNotification notification)
{
    Registration& registration = registrations_.at(notification);
    // Forgets the former number at once, so neither an event nor unregister() can use it while the
    // new one is on its way.
    registration.simNotification = 0;
    // Marks this request as the newest. If a reattach starts attempt 2 while the answer to attempt
    // 1 is pending, that answer is later dropped because 1 is not 2.
    const int attempt = ++registration.attempt;
    runThenDeliver(
        *queue_, scheduler_, this,
        [&channel = channel_, connect = registration.connect, handle = registration.handle]() -> std::uint64_t {
            const auto reply = connect ? channel.call(QString::fromLatin1(cl::kRegisterConnect))
                                       : channel.call(QString::fromLatin1(cl::kRegisterDisconnect),
                                                      {{QLatin1String(cl::kHandle), handle}});
            // A failure becomes 0: the registration stays in the map, silent, until the next
            // reattach sends it again.
            if (!reply) return 0;
            const qint64 simNotification = reply.value().toObject().value(QLatin1String(cl::kNotification)).toInteger();
            return simNotification > 0 ? static_cast<std::uint64_t>(simNotification) : 0;
        },
        [this, notification, attempt](std::uint64_t simNotification) {
            // Looked up afresh, since unregister() may have erased the entry in the meantime.
            const auto it = registrations_.find(notification);
            if (it == registrations_.end()) {
                // Given up while the registration was on its way: let it go on the simulator too.
                if (simNotification != 0)
                    queue_->async([&channel = channel_, simNotification] {
                        (void)channel.call(QString::fromLatin1(cl::kUnregister),
                                           {{QLatin1String(cl::kNotification), static_cast<qint64>(simNotification)}});
                    });
                return;
            }
            if (it->second.attempt == attempt) it->second.simNotification = simNotification;
        });
}

// Stores the entry before sending, as sendRegistration() looks it up. The caller gets its number
// even if the simulator refuses later.
std::optional<ClassicBluetoothNotification> SimClassicBluetooth::add(Registration registration)
{
    const ClassicBluetoothNotification notification = nextNotification_++;
    registrations_.emplace(notification, std::move(registration));
    sendRegistration(notification);
    return notification;
}

std::optional<ClassicBluetoothNotification> SimClassicBluetooth::registerForConnectNotifications()
{
    return add(Registration{true, QString(), 0, 0});
}

std::optional<ClassicBluetoothNotification>
SimClassicBluetooth::registerForDisconnectNotification(const ClassicBluetoothDevice& device)
{
    // The simulator refuses a device it does not know; so does the snapshot of it, at once.
    const auto& paired = snapshot_.paired;
    // Without a list every device is refused, just like one missing from the list.
    if (!paired || std::none_of(paired->begin(), paired->end(),
                                [&](const ClassicBluetoothDevice& d) { return d.handle == device.handle; }))
        return std::nullopt;
    return add(Registration{false, device.handle, 0, 0});
}

void SimClassicBluetooth::unregister(ClassicBluetoothNotification notification)
{
    const auto it = registrations_.find(notification);
    if (it == registrations_.end()) return;
    // With 0 there is no number to send yet; the delivery in sendRegistration() finds the entry
    // gone and unregisters there once the number arrives.
    if (const std::uint64_t simNotification = it->second.simNotification; simNotification != 0)
        queue_->async([&channel = channel_, simNotification] {
            (void)channel.call(QString::fromLatin1(cl::kUnregister),
                               {{QLatin1String(cl::kNotification), static_cast<qint64>(simNotification)}});
        });
    // Erased without waiting for the simulator, so an event whose snapshot is still being read is
    // no longer emitted.
    registrations_.erase(it);
}

void SimClassicBluetooth::handleEvent(bool connected, std::uint64_t simNotification,
                                      const ClassicBluetoothDevice& device)
{
    for (const auto& [notification, registration] : registrations_) {
        // The kind must match as well as the number, so a disconnect event never reaches a connect
        // registration.
        if (registration.simNotification != simNotification || registration.connect != connected) continue;
        if (connected)
            Q_EMIT deviceConnected(notification, device);
        else
            Q_EMIT deviceDisconnected(notification, device);
        // Leaves the loop right after emitting: the slot may call unregister() and erase the very
        // entry the iteration stands on.
        return;
    }
}

// The loop may run over the map because sendRegistration() changes entries but adds and erases
// none.
void SimClassicBluetooth::reregister()
{
    for (const auto& [notification, registration] : registrations_)
        sendRegistration(notification);
}

} // namespace platform
