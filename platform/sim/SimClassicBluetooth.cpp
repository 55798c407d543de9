#include "platform/sim/SimClassicBluetooth.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace platform {

namespace cl = simproto::classic;

std::optional<ClassicBluetoothDevice> classicDeviceFromWire(const QJsonValue& json)
{
    const QJsonObject o = json.toObject();
    const QString handle = o.value(QLatin1String(cl::kHandle)).toString();
    if (handle.isEmpty()) return std::nullopt;
    ClassicBluetoothDevice device;
    device.handle = handle;
    if (const QJsonValue name = o.value(QLatin1String(cl::kName)); name.isString()) device.name = name.toString();
    if (const QJsonValue address = o.value(QLatin1String(cl::kAddress)); address.isString())
        device.addressString = address.toString();
    const qint64 cod = o.value(QLatin1String(cl::kCod)).toInteger();
    device.classOfDevice = cod >= 0 && cod <= 0xFFFFFFFF ? static_cast<std::uint32_t>(cod) : 0;
    device.isConnected = o.value(QLatin1String(cl::kConnected)).toBool();
    return device;
}

SimClassicBluetooth::SimClassicBluetooth(SimChannel& channel, Scheduler& scheduler, QObject* parent)
    : ClassicBluetooth(parent), channel_(channel)
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object goes.
    QPointer<SimClassicBluetooth> self(this);
    subscription_ =
        channel.subscribe({QString::fromLatin1(cl::kEventConnected), QString::fromLatin1(cl::kEventDisconnected)},
                          [self, &scheduler](const QString& event, const QJsonObject& fields) {
                              if (event == QLatin1String(SimChannel::kReattachedEvent)) {
                                  scheduler.post([self] {
                                      if (self) self->reregister();
                                  });
                                  return;
                              }
                              const bool connected = event == QLatin1String(cl::kEventConnected);
                              if (!connected && event != QLatin1String(cl::kEventDisconnected)) return;
                              const qint64 simNotification = fields.value(QLatin1String(cl::kNotification)).toInteger();
                              const auto device = classicDeviceFromWire(fields.value(QLatin1String(cl::kDevice)));
                              if (simNotification <= 0 || !device) return;
                              scheduler.post([self, connected, simNotification, device = *device] {
                                  if (self)
                                      self->handleEvent(connected, static_cast<std::uint64_t>(simNotification), device);
                              });
                          });
}

SimClassicBluetooth::~SimClassicBluetooth()
{
    // The subscription goes first, so no event reaches a half-destroyed object.
    subscription_.reset();
}

std::optional<std::vector<ClassicBluetoothDevice>> SimClassicBluetooth::pairedDevices()
{
    const auto reply = channel_.call(QString::fromLatin1(cl::kPaired));
    if (!reply || !reply.value().isArray()) return std::nullopt;
    std::vector<ClassicBluetoothDevice> devices;
    for (const QJsonValue& entry : reply.value().toArray()) {
        // A list with anything but devices in it is no list, as the system's would be.
        auto device = classicDeviceFromWire(entry);
        if (!device) return std::nullopt;
        devices.push_back(std::move(*device));
    }
    return devices;
}

std::optional<Value> SimClassicBluetooth::property(const ClassicBluetoothDevice& device, const QString& key)
{
    const auto reply = channel_.call(QString::fromLatin1(cl::kProperty),
                                     {{QLatin1String(cl::kHandle), device.handle}, {QLatin1String(cl::kKey), key}});
    if (!reply || reply.value().isNull()) return std::nullopt;
    return Value::fromTaggedJson(reply.value());
}

std::uint64_t SimClassicBluetooth::registerOnSimulator(const Registration& registration)
{
    const auto reply = registration.connect ? channel_.call(QString::fromLatin1(cl::kRegisterConnect))
                                            : channel_.call(QString::fromLatin1(cl::kRegisterDisconnect),
                                                            {{QLatin1String(cl::kHandle), registration.handle}});
    if (!reply) return 0;
    const qint64 notification = reply.value().toObject().value(QLatin1String(cl::kNotification)).toInteger();
    return notification > 0 ? static_cast<std::uint64_t>(notification) : 0;
}

std::optional<ClassicBluetoothNotification> SimClassicBluetooth::registerForConnectNotifications()
{
    Registration registration{true, QString(), 0};
    registration.simNotification = registerOnSimulator(registration);
    if (registration.simNotification == 0) return std::nullopt;
    const ClassicBluetoothNotification notification = nextNotification_++;
    registrations_.emplace(notification, registration);
    return notification;
}

std::optional<ClassicBluetoothNotification>
SimClassicBluetooth::registerForDisconnectNotification(const ClassicBluetoothDevice& device)
{
    Registration registration{false, device.handle, 0};
    registration.simNotification = registerOnSimulator(registration);
    if (registration.simNotification == 0) return std::nullopt;
    const ClassicBluetoothNotification notification = nextNotification_++;
    registrations_.emplace(notification, registration);
    return notification;
}

void SimClassicBluetooth::unregister(ClassicBluetoothNotification notification)
{
    const auto it = registrations_.find(notification);
    if (it == registrations_.end()) return;
    if (it->second.simNotification != 0)
        (void)channel_.call(QString::fromLatin1(cl::kUnregister),
                            {{QLatin1String(cl::kNotification), static_cast<qint64>(it->second.simNotification)}});
    registrations_.erase(it);
}

void SimClassicBluetooth::handleEvent(bool connected, std::uint64_t simNotification,
                                      const ClassicBluetoothDevice& device)
{
    for (const auto& [notification, registration] : registrations_) {
        if (registration.simNotification != simNotification || registration.connect != connected) continue;
        if (connected)
            Q_EMIT deviceConnected(notification, device);
        else
            Q_EMIT deviceDisconnected(notification, device);
        return;
    }
}

void SimClassicBluetooth::reregister()
{
    for (auto& [notification, registration] : registrations_)
        registration.simNotification = registerOnSimulator(registration);
}

} // namespace platform
