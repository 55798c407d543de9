/*
 * Turns a request, given as an op name with JSON arguments, into calls on the machine's Bluetooth
 * model and its GATT peripherals, and their outcome into a JSON value or an error text.
 * handleBluetoothRequest sorts ops by prefix and name and hands them to the helper for centrals,
 * connections, advertisers or GATT peripherals. Most helpers compare op with the names they know
 * and treat what is left as their last case, so the routing conditions and the helpers have to be
 * changed together. Arguments are read through RequestArguments, whose failed() is checked before
 * their values reach the model. Events travel back through the Send function built in
 * handleBluetoothRequest.
 */
#include "sim/BluetoothRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/BluetoothModel.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>

namespace sim {

namespace bt = platform::simproto::bluetooth;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// A double holds each integer up to this one exactly, whereas 2^53 + 1 rounds to 2^53, so a larger
// id could be taken for another central's. It is the upper bound for the central argument.
constexpr double kLargestSafeInteger = 9007199254740991.0; // 2^53 - 1

// Scan is handled first because it alone needs a second argument. Stop-scan is compared by name,
// and whatever else is routed here releases the central, so a new central op needs its own branch
// above the last return.
Reply centralRequest(BluetoothModel& model, const QString& op, RequestArguments& a, qint64 pid,
                     const BluetoothModel::Send& send)
{
    const qint64 central = a.integer(bt::kCentral, 1, kLargestSafeInteger);
    if (op == QLatin1String(bt::kScan)) {
        const bool allowDuplicates = a.boolean(bt::kAllowDuplicates);
        // One check covers both reads above, the central and the flag, and has to come before
        // startScan so that a bad argument starts nothing.
        if (a.failed()) return Reply::failure(a.error());
        const bool held = model.startScan(pid, central, allowDuplicates, send);
        // The reply is true only if startScan accepted the caller's central and that central is
        // scanning now. An accepted scan can therefore still be answered with false.
        return Reply::success(QJsonObject{{QLatin1String(bt::kScanning), held && model.isScanning(central)}});
    }
    if (a.failed()) return Reply::failure(a.error());
    if (op == QLatin1String(bt::kStopScan)) return Reply::success(model.stopScan(pid, central));
    return Reply::success(model.releaseCentral(pid, central));
}

// Remove and add finish in their own branches. Range and set share the path below them: build a
// changed advertiser from the existing one, then replace it in the model.
Reply advertiserRequest(BluetoothModel& model, const QString& op, const QJsonObject& arguments,
                        const BluetoothModel::Send& send)
{
    RequestArguments a(arguments);
    const QString id = a.text(bt::kAdvertiser);
    if (a.failed()) return Reply::failure(a.error());
    // The advertiser's own JSON form names it "id".
    QJsonObject fields = arguments;
    // With the request's own key gone, an id still found in fields was sent by the caller. The set
    // path relies on that to refuse it.
    fields.remove(QLatin1String(bt::kAdvertiser));
    if (op == QLatin1String(bt::kRemove)) {
        if (!model.removeAdvertiser(id)) return Reply::failure(QStringLiteral("no advertiser \"%1\"").arg(id));
        return Reply::success(model.toJson());
    }
    // Null when the id is unknown. Add goes on regardless, so the null check stands after its
    // branch, and range and set must pass it before they use the pointer.
    const BluetoothAdvertiser* existing = model.advertiser(id);
    if (op == QLatin1String(bt::kAdd)) {
        // insert overwrites, so the advertiser argument wins over an id in the same request:
        // advertiser "a" with id "b" adds "a".
        fields.insert(QLatin1String(bt::kAdvertiserId), id);
        const auto advertiser = advertiserFromJson(fields);
        if (!advertiser) return Reply::failure(advertiser.error());
        const auto added = model.addAdvertiser(advertiser.value(), send);
        return added ? Reply::success(model.toJson()) : Reply::failure(added.error());
    }
    if (!existing) return Reply::failure(QStringLiteral("no advertiser \"%1\"").arg(id));
    QJsonObject changes = fields;
    if (op == QLatin1String(bt::kRange)) {
        const bool inRange = a.boolean(bt::kInRange);
        if (a.failed()) return Reply::failure(a.error());
        // This discards the other fields of the request, so a range op changes nothing but the
        // range flag, whatever else was sent with it.
        changes = {{QLatin1String(bt::kInRange), inRange}};
    } else if (changes.contains(QLatin1String(bt::kAdvertiserId))) {
        // Refused even when the id equals the present one, since only its presence is looked at.
        return Reply::failure(QStringLiteral("an advertiser's id does not change"));
    }
    // The result is a separate value, so a field that does not parse fails here while the model
    // still holds the old advertiser.
    const auto changed = advertiserFromJson(changes, existing);
    if (!changed) return Reply::failure(changed.error());
    const auto replaced = model.replaceAdvertiser(changed.value(), send);
    return replaced ? Reply::success(model.toJson()) : Reply::failure(replaced.error());
}

// Gives nullopt when the value is not an array, which includes a missing one, or when a single
// entry is bad. An empty array is valid and gives an empty list. Order and duplicates are kept.
std::optional<std::vector<platform::BluetoothUuid>> uuidList(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    std::vector<platform::BluetoothUuid> out;
    for (const QJsonValue& entry : value.toArray()) {
        const auto uuid = platform::BluetoothUuid::fromString(entry.toString());
        // toString gives empty text for a number or an object, so the type is tested too, and the
        // refusal does not depend on how fromString treats empty text.
        if (!entry.isString() || !uuid) return std::nullopt;
        out.push_back(*uuid);
    }
    return out;
}

// known may be null, and the entry then carries the identifier alone. The name is likewise left
// out when the peripheral has none.
QJsonObject peripheralEntry(const QUuid& identifier, const GattPeripheral* known)
{
    QJsonObject entry{{QLatin1String(bt::kIdentifier), identifier.toString(QUuid::WithoutBraces)}};
    if (known && known->name) entry.insert(QLatin1String(bt::kName), *known->name);
    return entry;
}

// The requests of a central's own connections; the central must be the caller's.
Reply connectionRequest(BluetoothModel& model, const QString& op, RequestArguments& a, qint64 pid,
                        const BluetoothModel::Send& send)
{
    GattPeripheralModel& gatt = model.gatt();
    const qint64 central = a.integer(bt::kCentral, 1, kLargestSafeInteger);
    // These two ops take a list instead of one peripheral, so they are answered before the
    // peripheral argument is demanded below.
    if (op == QLatin1String(bt::kRetrieveConnected) || op == QLatin1String(bt::kRetrievePeripherals)) {
        const bool connected = op == QLatin1String(bt::kRetrieveConnected);
        const QJsonValue list = a.raw(connected ? bt::kServices : bt::kIdentifiers);
        if (a.failed()) return Reply::failure(a.error());
        QJsonArray out;
        if (connected) {
            const auto services = uuidList(list);
            if (!services) return Reply::failure(QStringLiteral("argument \"services\": expected a list of UUIDs"));
            // A central the caller does not hold gets an empty list, not an error. The test
            // follows the parsing, so malformed arguments are reported in either case.
            if (!model.holds(pid, central)) return Reply::success(out);
            for (const GattPeripheral* p : gatt.linkedWith(*services))
                out.append(peripheralEntry(p->identifier, p));
            return Reply::success(out);
        }
        if (!list.isArray()) return Reply::failure(QStringLiteral("argument \"identifiers\": expected a list"));
        std::vector<QUuid> identifiers;
        for (const QJsonValue& entry : list.toArray()) {
            const QUuid identifier = QUuid::fromString(entry.toString());
            // QUuid::fromString reports unreadable text by returning a null UUID, so this is the
            // parse check. One bad entry fails the whole request.
            if (identifier.isNull())
                return Reply::failure(QStringLiteral("\"%1\" is not a UUID").arg(entry.toString()));
            // Keeps the first of equal identifiers and their order: A, B, A is answered with one
            // entry for A and then one for B.
            if (std::find(identifiers.begin(), identifiers.end(), identifier) == identifiers.end())
                identifiers.push_back(identifier);
        }
        if (!model.holds(pid, central)) return Reply::success(out);
        // peripheral() may find nothing, and the identifier is listed all the same, without a
        // name.
        for (const QUuid& identifier : identifiers)
            out.append(peripheralEntry(identifier, gatt.peripheral(identifier)));
        return Reply::success(out);
    }
    // From here on arguments are read step by step, each just before the first op that needs it:
    // peripheral, then service, then characteristic, then the enabled flag. Reading them all at
    // the top would make connect fail for want of a service.
    const QUuid identifier = QUuid::fromString(a.text(bt::kPeripheral));
    if (a.failed()) return Reply::failure(a.error());
    if (identifier.isNull()) return Reply::failure(QStringLiteral("argument \"peripheral\": expected a UUID"));
    // Each gatt call below is guarded by this, so for a central the caller does not hold the call
    // is skipped and the reply is false, or disconnected for connect.
    const bool held = model.holds(pid, central);
    if (op == QLatin1String(bt::kConnect)) {
        // CoreBluetooth ignores a connect while the radio is not on.
        const bool ignored = !held || model.state() != platform::BluetoothState::poweredOn;
        const auto state =
            ignored ? platform::BluetoothPeripheralState::disconnected : gatt.connect(central, identifier, send);
        return Reply::success(QJsonObject{{QLatin1String(bt::kState), static_cast<int>(state)}});
    }
    if (op == QLatin1String(bt::kCancelConnection))
        return Reply::success(
            QJsonObject{{QLatin1String(bt::kWasConnected), held && gatt.cancel(central, identifier, send)}});
    if (op == QLatin1String(bt::kDiscoverServices)) {
        const auto services = uuidList(a.raw(bt::kServices));
        if (!services) return Reply::failure(QStringLiteral("argument \"services\": expected a list of UUIDs"));
        return Reply::success(held && gatt.discoverServices(central, identifier, *services, send));
    }
    const auto service = platform::BluetoothUuid::fromString(a.text(bt::kService));
    if (a.failed()) return Reply::failure(a.error());
    if (!service) return Reply::failure(QStringLiteral("argument \"service\": expected a UUID"));
    if (op == QLatin1String(bt::kDiscoverCharacteristics))
        return Reply::success(held && gatt.discoverCharacteristics(central, identifier, *service, send));
    const auto characteristic = platform::BluetoothUuid::fromString(a.text(bt::kCharacteristic));
    if (a.failed()) return Reply::failure(a.error());
    if (!characteristic) return Reply::failure(QStringLiteral("argument \"characteristic\": expected a UUID"));
    if (op == QLatin1String(bt::kReadValue))
        return Reply::success(held && gatt.read(central, identifier, *service, *characteristic, send));
    // The other connection ops have returned by now, so what remains is switching notifications on
    // or off.
    const bool enabled = a.boolean(bt::kEnabled);
    if (a.failed()) return Reply::failure(a.error());
    return Reply::success(
        QJsonObject{{QLatin1String(bt::kNotifying),
                     held && gatt.setNotify(central, identifier, *service, *characteristic, enabled)}});
}

void peripheralsChanged(const BluetoothModel::Send& send)
{
    // The event has no fields, so a receiver has to ask for the list again. The callers send it
    // after the model has changed, so that such a request meets the new state. An empty Send is
    // skipped, as calling an empty std::function throws.
    if (send) send(QString::fromLatin1(bt::kEventPeripheralsChanged), {});
}

QJsonObject gattList(const BluetoothModel& model)
{
    return {{QLatin1String(bt::kPeripherals), model.gattPeripheralsJson(true)},
            {QLatin1String(bt::kConnections), model.gattConnectionsJson()}};
}

// The CLI's requests on the peripherals.
Reply gattRequest(BluetoothModel& model, const QString& op, const QJsonObject& arguments,
                  const BluetoothModel::Send& send)
{
    GattPeripheralModel& gatt = model.gatt();
    // Answered before the peripheral argument is read, because listing names no peripheral.
    if (op == QLatin1String(bt::kGattList)) return Reply::success(gattList(model));
    RequestArguments a(arguments);
    const QString name = a.text(bt::kPeripheral);
    if (a.failed()) return Reply::failure(a.error());
    // The identifier is worked out from the text alone, without the model, so add can use it for a
    // peripheral that does not exist yet and later requests with the same text can find it.
    const QUuid identifier = gattPeripheralIdentifier(name);
    if (identifier.isNull())
        return Reply::failure(QStringLiteral("argument \"peripheral\": expected a UUID or a name"));
    // The peripheral's own JSON form names it "identifier".
    QJsonObject fields = arguments;
    fields.remove(QLatin1String(bt::kPeripheral));
    if (op == QLatin1String(bt::kGattAdd)) {
        // Written after the caller's fields were copied, so it replaces an identifier sent along
        // with the request.
        fields.insert(QLatin1String(bt::kIdentifier), identifier.toString(QUuid::WithoutBraces));
        const auto peripheral = gattPeripheralFromJson(fields);
        if (!peripheral) return Reply::failure(peripheral.error());
        const auto added = gatt.add(peripheral.value(), send);
        if (!added) return Reply::failure(added.error());
        peripheralsChanged(send);
        return Reply::success(gattList(model));
    }
    const GattPeripheral* existing = gatt.peripheral(identifier);
    if (!existing) return Reply::failure(QStringLiteral("no peripheral \"%1\"").arg(name));
    if (op == QLatin1String(bt::kGattRemove)) {
        gatt.remove(identifier, send);
        peripheralsChanged(send);
        return Reply::success(gattList(model));
    }
    // The edits below go to a copy. A bad argument or a refused behaviour returns early and leaves
    // the stored peripheral as it was; replace at the end puts the finished copy in.
    GattPeripheral changed = *existing;
    if (op == QLatin1String(bt::kGattLink)) {
        changed.linked = a.boolean(bt::kLinked);
        if (a.failed()) return Reply::failure(a.error());
    } else if (op == QLatin1String(bt::kGattBehave)) {
        const QString behaviour = a.text(bt::kBehaviour);
        if (a.failed()) return Reply::failure(a.error());
        // This behaviour acts on the model directly and leaves the copy unused, so it returns
        // before replace. It does not send the peripherals-changed event from here.
        if (behaviour == QLatin1String("modify-services")) {
            gatt.modifyServices(identifier, send);
            return Reply::success(gattList(model));
        }
        // Both arguments are optional and stay empty when absent, so applyGattBehaviour can tell
        // no seconds from 0 seconds. The bounds for seconds are 0 and 86400, one day.
        std::optional<double> seconds;
        if (a.has(bt::kSeconds)) seconds = a.number(bt::kSeconds, 0, 86400);
        std::optional<QString> text;
        if (a.has(bt::kText)) text = a.text(bt::kText);
        if (a.failed()) return Reply::failure(a.error());
        const auto applied = applyGattBehaviour(changed, behaviour, seconds, text);
        if (!applied) return Reply::failure(applied.error());
    } else {
        // The remaining case reads the request's fields with the existing peripheral as the base.
        const auto set = gattPeripheralFromJson(fields, existing);
        if (!set) return Reply::failure(set.error());
        changed = set.value();
    }
    const auto replaced = gatt.replace(std::move(changed), send);
    if (!replaced) return Reply::failure(replaced.error());
    peripheralsChanged(send);
    return Reply::success(gattList(model));
}

// {"identifier", "name"?, "services", "linked"} of every peripheral (kListPeripherals).
QJsonArray peripheralListing(const GattPeripheralModel& gatt)
{
    QJsonArray out;
    for (const GattPeripheral& p : gatt.peripherals()) {
        QJsonObject entry = peripheralEntry(p.identifier, &p);
        QJsonArray services;
        // The services are those gattDatabase gives for the peripheral, and only their UUIDs are
        // listed, without characteristics.
        for (const GattServiceEntry& service : gattDatabase(p))
            services.append(service.uuid.toString());
        entry.insert(QLatin1String(bt::kServices), services);
        entry.insert(QLatin1String(bt::kLinked), p.linked);
        out.append(entry);
    }
    return out;
}

} // namespace

std::optional<platform::Result<QJsonValue, QString>> handleBluetoothRequest(Machine& machine, const QString& op,
                                                                            const QJsonObject& arguments, qint64 pid)
{
    // Empty tells the caller that the op belongs elsewhere, while a failure means it belongs here
    // and went wrong. An unknown "bt." or "ble." op therefore reaches the failure at the end
    // instead of returning empty.
    if (!op.startsWith(QLatin1String("bt.")) && !op.startsWith(QLatin1String("ble.")) &&
        !op.startsWith(QLatin1String("gatt.")))
        return std::nullopt;
    BluetoothModel& model = machine.bluetooth();
    // Holds machine by reference, so a copy that the model keeps, for instance for a running scan,
    // must not outlive the machine.
    const BluetoothModel::Send send = [&machine](const QString& event, const QJsonObject& fields) {
        machine.sendEvent(event, fields);
    };
    RequestArguments a(arguments);

    if (op == QLatin1String(bt::kCreateCentral))
        return Reply::success(QJsonObject{{QLatin1String(bt::kCentral), model.createCentral(pid)},
                                          {QLatin1String(bt::kState), static_cast<int>(model.state())}});
    // centralRequest takes an op it does not compare by name as a release, so only these three may
    // be sent there.
    if (op == QLatin1String(bt::kReleaseCentral) || op == QLatin1String(bt::kScan) ||
        op == QLatin1String(bt::kStopScan))
        return centralRequest(model, op, a, pid, send);
    // The same holds for connectionRequest, which ends in the set-notify case.
    if (op == QLatin1String(bt::kRetrieveConnected) || op == QLatin1String(bt::kRetrievePeripherals) ||
        op == QLatin1String(bt::kConnect) || op == QLatin1String(bt::kCancelConnection) ||
        op == QLatin1String(bt::kDiscoverServices) || op == QLatin1String(bt::kDiscoverCharacteristics) ||
        op == QLatin1String(bt::kReadValue) || op == QLatin1String(bt::kSetNotify))
        return connectionRequest(model, op, a, pid, send);
    // The arguments are passed on unparsed, as gattRequest also needs the plain object to build a
    // peripheral from it.
    if (op.startsWith(QLatin1String("gatt."))) return gattRequest(model, op, arguments, send);
    if (op == QLatin1String(bt::kListPeripherals)) return Reply::success(peripheralListing(model.gatt()));
    if (op == QLatin1String(bt::kReadState))
        return Reply::success(QJsonObject{{QLatin1String(bt::kState), static_cast<int>(model.state())}});
    if (op == QLatin1String(bt::kReadAuthorization))
        return Reply::success(QJsonObject{{QLatin1String(bt::kAuthorization), model.authorization()}});
    if (op == QLatin1String(bt::kStatus)) return Reply::success(model.toJson());
    if (op == QLatin1String(bt::kPower)) {
        const QString name = a.text(bt::kState);
        if (a.failed()) return Reply::failure(a.error());
        const auto state = bluetoothStateFromName(name);
        if (!state)
            return Reply::failure(QStringLiteral("\"%1\" is not poweredOn, poweredOff, resetting, unsupported, "
                                                 "unauthorized or unknown")
                                      .arg(name));
        // setState is given send, so no event is sent from here, unlike for the authorization
        // below.
        model.setState(*state, send);
        return Reply::success(model.toJson());
    }
    if (op == QLatin1String(bt::kSetAuthorization)) {
        const QString name = a.text(bt::kAuthorization);
        if (a.failed()) return Reply::failure(a.error());
        const auto raw = bluetoothAuthorizationFromName(name);
        if (!raw)
            return Reply::failure(
                QStringLiteral("\"%1\" is not notDetermined, restricted, denied or allowedAlways").arg(name));
        // Compared before the new value is set, since afterwards there would be no old value to
        // compare with. setAuthorization takes no Send, so the event is sent here, and only on a
        // change: setting denied twice in a row sends one event.
        const bool changed = model.authorization() != *raw;
        model.setAuthorization(*raw);
        if (changed && send)
            send(QString::fromLatin1(bt::kEventAuthorizationChanged), {{QLatin1String(bt::kAuthorization), *raw}});
        return Reply::success(model.toJson());
    }
    if (op == QLatin1String(bt::kAdd) || op == QLatin1String(bt::kSet) || op == QLatin1String(bt::kRange) ||
        op == QLatin1String(bt::kRemove))
        return advertiserRequest(model, op, arguments, send);
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace sim
