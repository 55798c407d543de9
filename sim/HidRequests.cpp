/*
 * Routes one request by its op name, either to registry lookups and notification ports or to the
 * device list and failure switches, and turns the outcome into a JSON reply. Three outcomes are
 * kept apart: none means the op belongs elsewhere, a failure means bad arguments or a refused
 * command, and a success can still carry null, false or a failure field when the simulated
 * registry says no. Scalar arguments are read first and the reader's error state is checked before
 * their values are used, so a malformed request changes nothing.
 */
#include "sim/HidRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

#include <algorithm>
#include <optional>

namespace sim {

namespace hp = platform::simproto::hid;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// Up to this value a double holds each whole number exactly, so an id sent as a JSON number keeps
// its value.
constexpr double kLargestId = 9007199254740991.0; // 2^53 - 1

Reply fail(QString error)
{
    return Reply::failure(std::move(error));
}

// A request's list of names: an array of at most `most` strings.
platform::Result<QStringList, QString> nameList(RequestArguments& a, const char* key, qsizetype most, const char* what)
{
    const QJsonValue value = a.raw(key);
    // A value that is not an array converts to an empty one, so the isArray test is what tells a
    // wrong type from a list that is really empty. An empty list is accepted and gives no names.
    const QJsonArray items = value.toArray();
    if (!value.isArray() || items.size() > most ||
        std::any_of(items.begin(), items.end(), [](const QJsonValue& item) { return !item.isString(); }))
        return platform::Result<QStringList, QString>::failure(
            QStringLiteral("argument \"%1\": expected a list of at most %2 %3")
                .arg(QLatin1String(key))
                .arg(most)
                .arg(QLatin1String(what)));
    QStringList names;
    for (const QJsonValue& item : items)
        names.append(item.toString());
    return platform::Result<QStringList, QString>::success(std::move(names));
}

QJsonValue notificationReply(std::optional<quint64> id)
{
    // A refused notification is a successful null, not an error, so the caller can tell it from a
    // malformed request.
    if (!id) return QJsonValue();
    return QJsonObject{{QLatin1String(hp::kNotification), static_cast<qint64>(*id)}};
}

// One class's lookup as the wire gives it: its entries (with their properties when asked; an entry whose properties
// cannot be read is left out), or why the lookup failed.
QJsonObject lookupReply(const RegistryModel& registry, const QString& cls, bool withProperties,
                        const std::optional<QStringList>& keys = std::nullopt)
{
    // A failed lookup still gives an object, with a failure field in place of the entries. In a
    // request for several classes, one that fails therefore leaves the other listings intact.
    const auto found = registry.lookup(cls);
    if (!found)
        return {{QLatin1String(hp::kFailure),
                 QString::fromLatin1(found.error() == platform::RegistryMatchError::noMatchingDictionary
                                         ? hp::kNoMatchingDictionary
                                         : hp::kListingFailed)}};
    QJsonArray entries;
    for (const auto entry : found.value()) {
        // Properties are not read in this form, so an entry that cannot be read is still listed by
        // its id.
        if (!withProperties) {
            entries.append(QString::number(entry));
            continue;
        }
        auto properties = registry.properties(entry);
        if (!properties) continue;
        if (keys) {
            // Moves the wanted keys over and drops the rest. Extracting takes a key out of the
            // source, so a name asked for twice is found once, and a name the entry lacks is
            // passed over. An entry with none of the names stays in the reply with empty
            // properties.
            platform::Value::Dictionary named;
            for (const QString& key : *keys)
                if (auto it = properties->find(key); it != properties->end()) named.insert(properties->extract(it));
            properties = std::move(named);
        }
        entries.append(QJsonObject{{QLatin1String(hp::kEntry), QString::number(entry)},
                                   {QLatin1String(hp::kProperties), platform::Value(*properties).toTaggedJson()}});
    }
    return {{QLatin1String(hp::kEntries), entries}};
}

// The registry side: lookups with their failures, ports and notifications of the calling process.
std::optional<Reply> handleRegistryRequest(Machine& machine, const QString& op, RequestArguments& a, qint64 pid)
{
    HidDeviceModel& hid = machine.hid();
    // The forms with a list of classes come before the single-class ones, because they share the
    // op name and differ only in this argument.
    if (op == QLatin1String(hp::kLookupProperties) && a.has(hp::kClasses)) {
        const auto names = nameList(a, hp::kClasses, hp::kMaxLookupClasses, "class names");
        if (!names) return fail(names.error());
        QJsonArray listings;
        // One listing per name, in the order of the request and with repeats kept, so the caller
        // can pair them by position.
        for (const QString& name : names.value())
            listings.append(lookupReply(machine.registry(), name, true));
        return Reply::success(QJsonObject{{QLatin1String(hp::kListings), listings}});
    }
    if (op == QLatin1String(hp::kLookupNamedProperties) && a.has(hp::kClasses)) {
        const auto names = nameList(a, hp::kClasses, hp::kMaxLookupClasses, "class names");
        if (!names) return fail(names.error());
        // An empty list is not the same as no list: it gives entries with empty properties, while
        // a lookup without names gives the full set.
        const auto wanted = nameList(a, hp::kKeys, hp::kMaxPropertyKeys, "property names");
        if (!wanted) return fail(wanted.error());
        QJsonArray listings;
        for (const QString& name : names.value())
            listings.append(lookupReply(machine.registry(), name, true, wanted.value()));
        return Reply::success(QJsonObject{{QLatin1String(hp::kListings), listings}});
    }
    if (op == QLatin1String(hp::kLookupNamedProperties)) {
        const QString cls = a.text(hp::kClass);
        if (a.failed()) return fail(a.error());
        const auto wanted = nameList(a, hp::kKeys, hp::kMaxPropertyKeys, "property names");
        if (!wanted) return fail(wanted.error());
        return Reply::success(lookupReply(machine.registry(), cls, true, wanted.value()));
    }
    if (op == QLatin1String(hp::kLookup) || op == QLatin1String(hp::kLookupProperties)) {
        const QString cls = a.text(hp::kClass);
        if (a.failed()) return fail(a.error());
        return Reply::success(lookupReply(machine.registry(), cls, op == QLatin1String(hp::kLookupProperties)));
    }
    if (op == QLatin1String(hp::kCreatePort)) {
        const auto port = hid.createPort(pid);
        // The null reply comes from the notificationPort switch and stands for a port that could
        // not be created.
        if (!port) return Reply::success(QJsonValue());
        return Reply::success(QJsonObject{{QLatin1String(hp::kPort), static_cast<qint64>(*port)}});
    }
    if (op == QLatin1String(hp::kDestroyPort)) {
        // Ids start at 1, so the lower bound turns away 0 and negative numbers before the cast to
        // unsigned.
        const auto port = a.integer(hp::kPort, 1, kLargestId);
        if (a.failed()) return fail(a.error());
        // A port the process does not hold gives false, not an error.
        return Reply::success(hid.destroyPort(pid, static_cast<quint64>(port)));
    }
    if (op == QLatin1String(hp::kAddNotification)) {
        const auto port = a.integer(hp::kPort, 1, kLargestId);
        const QString type = a.text(hp::kType);
        const QString cls = a.text(hp::kClass);
        if (a.failed()) return fail(a.error());
        // Interest is not a valid type here, as it is registered on an entry through its own op
        // below.
        if (type != QLatin1String(hp::kMatchedType) && type != QLatin1String(hp::kTerminatedType))
            return fail(QStringLiteral("argument \"type\": expected IOServiceMatched or IOServiceTerminate"));
        const auto kind = type == QLatin1String(hp::kMatchedType) ? HidDeviceModel::NotificationType::matched
                                                                  : HidDeviceModel::NotificationType::terminated;
        return Reply::success(notificationReply(hid.addNotification(pid, static_cast<quint64>(port), kind, cls)));
    }
    if (op == QLatin1String(hp::kAddInterest)) {
        const auto port = a.integer(hp::kPort, 1, kLargestId);
        const auto entry = a.entry(hp::kEntry);
        if (a.failed()) return fail(a.error());
        return Reply::success(notificationReply(hid.addInterestNotification(pid, static_cast<quint64>(port), entry)));
    }
    if (op == QLatin1String(hp::kRelease)) {
        const auto id = a.integer(hp::kNotification, 1, kLargestId);
        if (a.failed()) return fail(a.error());
        return Reply::success(hid.releaseNotification(pid, static_cast<quint64>(id)));
    }
    // The op had a registry prefix but fits none of the names; handleHidRequest turns this into
    // the unknown-op error.
    return std::nullopt;
}

// The CLI's side: the accessories and the failure switches.
std::optional<Reply> handleDeviceRequest(Machine& machine, const QString& op, const QJsonObject& arguments,
                                         RequestArguments& a)
{
    HidDeviceModel& hid = machine.hid();
    if (op == QLatin1String(hp::kList)) return Reply::success(hid.devicesJson());
    if (op == QLatin1String(hp::kAdd)) {
        // The settings' form names the device "id", which the wire keeps for the envelope.
        QJsonObject fields = arguments;
        // Taking the value out also removes its old key, which fromJson would refuse as an unknown
        // field. A value already under the id key is replaced.
        if (fields.contains(QLatin1String(hp::kDevice)))
            fields.insert(QLatin1String(hp::kId), fields.take(QLatin1String(hp::kDevice)));
        auto device = HidDevice::fromJson(fields);
        if (!device) return fail(device.error());
        const auto added = hid.add(std::move(device).value());
        if (!added) return fail(added.error());
        return Reply::success(QJsonObject{{QLatin1String(hp::kId), added.value()}});
    }
    // The fail op may come without a device and reads it further down, so it is left out here to
    // keep the missing argument from counting as an error.
    const QString id = op == QLatin1String(hp::kFail) ? QString() : a.text(hp::kDevice);
    if (a.failed()) return fail(a.error());
    if (op == QLatin1String(hp::kRemove)) {
        const auto removed = hid.remove(id);
        return removed ? Reply::success(true) : fail(removed.error());
    }
    if (op == QLatin1String(hp::kInterest)) {
        const auto sent = hid.sendInterest(id);
        if (!sent) return fail(sent.error());
        return Reply::success(QJsonObject{{QLatin1String(hp::kDelivered), sent.value()}});
    }
    if (op == QLatin1String(hp::kSet)) {
        HidDeviceModel::Change change;
        // Three cases: no percent leaves the value alone, null removes it and a number sets it.
        // The null case assigns an empty inner optional; a plain nullopt would empty the outer one
        // and mean no change.
        if (a.has(hp::kPercent)) {
            if (a.isNull(hp::kPercent))
                change.percent = std::optional<qint64>();
            else
                change.percent = a.integer(hp::kPercent, -4294967295.0, 4294967295.0);
        }
        if (a.has(hp::kFlags)) change.flags = a.integer(hp::kFlags, 0, 4294967295.0);
        if (a.has(hp::kProduct)) change.product = a.text(hp::kProduct);
        // Checked after all three fields are read and before change is called, so one bad field
        // keeps the others from being applied.
        if (a.failed()) return fail(a.error());
        const auto changed = hid.change(id, change);
        if (!changed) return fail(changed.error());
        return Reply::success(changed.value().toJson());
    }
    if (op == QLatin1String(hp::kFail)) {
        const QString what = a.text(hp::kFailure);
        QString argument;
        // With both given, the device wins because it is read second. With neither, the argument
        // stays empty, which the switches "off" and "notificationPort" accept.
        if (a.has(hp::kClass)) argument = a.text(hp::kClass);
        if (a.has(hp::kDevice)) argument = a.text(hp::kDevice);
        if (a.failed()) return fail(a.error());
        const auto set = hid.fail(what, argument);
        if (!set) return fail(set.error());
        // Answers the whole set of switches, not just the one that was changed.
        return Reply::success(hid.failuresJson());
    }
    return std::nullopt;
}

} // namespace

std::optional<platform::Result<QJsonValue, QString>> handleHidRequest(Machine& machine, const QString& op,
                                                                      const QJsonObject& arguments, qint64 pid)
{
    // The first prefix has no closing dot, so it covers the plain lookup and its longer variants
    // alike.
    const bool registryOp = op.startsWith(QLatin1String("registry.lookup")) ||
                            op.startsWith(QLatin1String("registry.port.")) ||
                            op.startsWith(QLatin1String("registry.notify."));
    // None leaves the op to the caller. Past this point the request is always answered, so a
    // misspelt op under one of these prefixes ends in the unknown-op error below.
    if (!registryOp && !op.startsWith(QLatin1String("hid."))) return std::nullopt;
    RequestArguments a(arguments);
    if (registryOp) {
        if (auto reply = handleRegistryRequest(machine, op, a, pid)) return reply;
    } else if (auto reply = handleDeviceRequest(machine, op, arguments, a)) {
        return reply;
    }
    return fail(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace sim
