/*
 * Routes one JSON request about paired classic devices to the machine's ClassicBluetoothModel and
 * turns the outcome into a result that holds either a JSON value or an error text.
 * handleClassicBluetoothRequest answers the requests that read devices or manage notifications
 * itself and hands the rest to handleControl, whose empty answer becomes the "unknown op" failure.
 * Control requests that change the model send their events after the model has accepted the
 * change, so a refused request sends none. The model holds the shared state; nothing is kept here
 * between calls.
 */
#include "sim/ClassicBluetoothRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/ClassicBluetoothModel.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>

namespace sim {

namespace cl = platform::simproto::classic;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// The upper bound for a notification number in a request. Integers up to it are exact in a double,
// while 2^53 + 1 would round to 2^53 and name another registration.
constexpr double kLargestSafeInteger = 9007199254740991.0; // 2^53 - 1

// Sends one event for each delivery and answers with how many there were. Two deliveries give two
// events and a count of 2; an empty list is a success with 0. A failure from the model is passed
// on before anything is sent.
Reply tell(Machine& machine, const char* event,
           const platform::Result<std::vector<ClassicBluetoothModel::Delivery>, QString>& deliveries)
{
    if (!deliveries) return Reply::failure(deliveries.error());
    for (const auto& d : deliveries.value())
        machine.sendEvent(QString::fromLatin1(event),
                          {{QLatin1String(cl::kNotification), static_cast<qint64>(d.notification)},
                           {QLatin1String(cl::kDevice), ClassicBluetoothModel::wireJson(d.device)}});
    return Reply::success(QJsonObject{{QLatin1String(cl::kDelivered), static_cast<qint64>(deliveries.value().size())}});
}

// The levels of an add or set request into the device; the reason when a slot is unknown.
std::optional<QString> applyLevels(ClassicDevice& device, const QJsonValue& levels, const QJsonValue& removed)
{
    // An absent argument arrives as undefined and is fine. An explicit null is neither undefined
    // nor an object, so it is refused.
    if (!levels.isUndefined() && !levels.isObject()) return QStringLiteral("argument \"levels\": expected an object");
    const QJsonObject given = levels.toObject();
    // Both arguments are checked in full before the device is touched, so an error leaves its
    // levels as they were.
    for (auto it = given.begin(); it != given.end(); ++it)
        if (!ClassicBluetoothModel::slotNames().contains(it.key()))
            return QStringLiteral("argument \"levels\": \"%1\" is not a slot (single, left, right, case, headset)")
                .arg(it.key());
    if (!removed.isUndefined() && !removed.isArray())
        return QStringLiteral("argument \"removeLevels\": expected an array of slots");
    for (const QJsonValue& slot : removed.toArray())
        if (!ClassicBluetoothModel::slotNames().contains(slot.toString()))
            return QStringLiteral("argument \"removeLevels\": \"%1\" is not a slot").arg(slot.toString());
    // Levels are written first and removals follow, so a slot named in both arguments ends up
    // without a level.
    for (auto it = given.begin(); it != given.end(); ++it)
        device.levels[it.key()] = ClassicBluetoothModel::levelFromJson(it.value());
    for (const QJsonValue& slot : removed.toArray())
        device.levels.erase(slot.toString());
    return std::nullopt;
}

// The event carries no fields: a listener learns that something changed and has to ask for the
// list to see what.
void devicesChanged(Machine& machine)
{
    machine.sendEvent(QString::fromLatin1(cl::kEventDevicesChanged), {});
}

// The list as kPaired answers it: null while the system gives none.
QJsonValue pairedJson(const ClassicBluetoothModel& model)
{
    // Null stays distinct from an empty array, which means that there is a list and it has no
    // devices.
    if (model.listUnavailable()) return QJsonValue();
    QJsonArray devices;
    for (const ClassicDevice& d : model.devices())
        devices.append(ClassicBluetoothModel::wireJson(d));
    return devices;
}

// kSnapshot: the list and the level properties of every device.
QJsonObject snapshotJson(const ClassicBluetoothModel& model)
{
    QJsonObject properties;
    for (const ClassicDevice& d : model.devices()) {
        QJsonObject values;
        for (const char* key :
             {cl::kPropertySingle, cl::kPropertyLeft, cl::kPropertyRight, cl::kPropertyCase, cl::kPropertyHeadset}) {
            // A key without a slot takes the end iterator, so the one test below covers both a
            // missing slot and a missing level.
            const auto slot = ClassicBluetoothModel::slotForProperty(QString::fromLatin1(key));
            const auto it = slot ? d.levels.find(*slot) : d.levels.end();
            if (it != d.levels.end()) values.insert(QLatin1String(key), it->second.toTaggedJson());
        }
        // A device without levels still gets an empty object under its handle.
        properties.insert(d.handle, values);
    }
    // The properties come from the model's devices whether or not the list is available;
    // pairedJson alone turns to null.
    return {{QLatin1String(cl::kPairedList), pairedJson(model)}, {QLatin1String(cl::kProperties), properties}};
}

// The control requests of `ambrel-sim classic …`.
std::optional<Reply> handleControl(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    ClassicBluetoothModel& model = machine.classicBluetooth();
    RequestArguments a(arguments);
    if (op == QLatin1String(cl::kList)) return Reply::success(model.toJson());
    if (op == QLatin1String(cl::kAdd)) {
        // Only these fields are copied, so other arguments are dropped here and never reach
        // classicDeviceFromJson.
        QJsonObject fields;
        for (const char* key : {cl::kAddress, cl::kName, cl::kCod, cl::kConnected, cl::kLevels})
            if (arguments.contains(QLatin1String(key)))
                fields.insert(QLatin1String(key), arguments.value(QLatin1String(key)));
        auto device = classicDeviceFromJson(fields, QStringLiteral("argument"));
        if (!device) return Reply::failure(device.error());
        auto added = model.add(std::move(device).value());
        if (!added) return Reply::failure(added.error());
        devicesChanged(machine);
        return Reply::success(ClassicBluetoothModel::deviceJson(added.value()));
    }
    // The requests below name a device. The reference is read before op is compared further, so an
    // error here is the answer even for an op that no branch knows.
    const QString reference = a.text(cl::kDevice);
    if (a.failed()) return Reply::failure(a.error());
    if (op == QLatin1String(cl::kRemove)) {
        const auto removed = model.remove(reference);
        if (!removed) return Reply::failure(removed.error());
        devicesChanged(machine);
        return Reply::success(true);
    }
    if (op == QLatin1String(cl::kConnect) || op == QLatin1String(cl::kDisconnect)) {
        const bool connect = op == QLatin1String(cl::kConnect);
        auto reply = tell(machine, connect ? cl::kEventConnected : cl::kEventDisconnected,
                          connect ? model.connect(reference) : model.disconnect(reference));
        // Also heard by a process that registered for nothing: the list tells who is connected.
        if (reply) devicesChanged(machine);
        return reply;
    }
    if (op == QLatin1String(cl::kSet)) {
        ClassicDevice* device = model.find(reference);
        if (!device) return Reply::failure(QStringLiteral("no paired device \"%1\"").arg(reference));
        // Edits go to a copy, which replaces the device only once each argument has passed. A good
        // name sent with a bad cod changes neither.
        ClassicDevice changed = *device;
        const QJsonValue name = arguments.value(QLatin1String(cl::kName));
        if (!name.isUndefined() && !name.isNull() && !name.isString())
            return Reply::failure(QStringLiteral("argument \"name\": expected text or null"));
        // An absent name keeps the current one, null clears it and text replaces it.
        if (!name.isUndefined()) changed.name = name.isNull() ? std::nullopt : std::optional<QString>(name.toString());
        if (arguments.contains(QLatin1String(cl::kCod))) {
            const auto cod = classOfDeviceFromJson(arguments.value(QLatin1String(cl::kCod)));
            if (!cod)
                return Reply::failure(QStringLiteral("argument \"cod\": expected an integer or hex text 0…0xffffff"));
            changed.classOfDevice = *cod;
        }
        if (auto e = applyLevels(changed, arguments.value(QLatin1String(cl::kLevels)),
                                 arguments.value(QLatin1String(cl::kRemoveLevels))))
            return Reply::failure(*e);
        *device = changed;
        devicesChanged(machine);
        return Reply::success(ClassicBluetoothModel::deviceJson(*device));
    }
    return std::nullopt;
}

} // namespace

std::optional<platform::Result<QJsonValue, QString>>
handleClassicBluetoothRequest(Machine& machine, const QString& op, const QJsonObject& arguments, qint64 pid)
{
    // An empty answer is given here alone. Once the prefix matches, each path below ends in a
    // reply, be it a failure.
    if (!op.startsWith(QLatin1String("classic."))) return std::nullopt;
    ClassicBluetoothModel& model = machine.classicBluetooth();
    RequestArguments a(arguments);
    if (op == QLatin1String(cl::kPaired)) return Reply::success(pairedJson(model));
    if (op == QLatin1String(cl::kSnapshot)) return Reply::success(snapshotJson(model));
    if (op == QLatin1String(cl::kProperty)) {
        const QString handle = a.text(cl::kHandle);
        const QString key = a.text(cl::kKey);
        if (a.failed()) return Reply::failure(a.error());
        const ClassicDevice* device = model.findByHandle(handle);
        const auto slot = ClassicBluetoothModel::slotForProperty(key);
        // An unknown handle, an unknown key and a slot without a level all get the same answer, a
        // successful null.
        if (!device || !slot) return Reply::success(QJsonValue());
        const auto it = device->levels.find(*slot);
        if (it == device->levels.end()) return Reply::success(QJsonValue());
        return Reply::success(it->second.toTaggedJson());
    }
    if (op == QLatin1String(cl::kRegisterConnect))
        return Reply::success(
            QJsonObject{{QLatin1String(cl::kNotification), static_cast<qint64>(model.registerConnect(pid))}});
    if (op == QLatin1String(cl::kRegisterDisconnect)) {
        const QString handle = a.text(cl::kHandle);
        if (a.failed()) return Reply::failure(a.error());
        // The model may give no number for this handle. That is answered with a null notification
        // inside a success, so a caller has to look at the field and not just at the outcome.
        const auto notification = model.registerDisconnect(pid, handle);
        return Reply::success(
            QJsonObject{{QLatin1String(cl::kNotification),
                         notification ? QJsonValue(static_cast<qint64>(*notification)) : QJsonValue()}});
    }
    if (op == QLatin1String(cl::kUnregister)) {
        // The lower bound of 1 keeps zero and negative numbers away from the cast to an unsigned
        // type below.
        const auto notification = a.integer(cl::kNotification, 1, kLargestSafeInteger);
        if (a.failed()) return Reply::failure(a.error());
        return Reply::success(model.unregister(pid, static_cast<std::uint64_t>(notification)));
    }
    if (auto reply = handleControl(machine, op, arguments)) return reply;
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace sim
