#include "sim/BluetoothRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/BluetoothModel.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

namespace sim {

namespace bt = platform::simproto::bluetooth;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

constexpr double kLargestSafeInteger = 9007199254740991.0; // 2^53 - 1

Reply centralRequest(BluetoothModel& model, const QString& op, RequestArguments& a, qint64 pid,
                     const BluetoothModel::Send& send)
{
    const qint64 central = a.integer(bt::kCentral, 1, kLargestSafeInteger);
    if (op == QLatin1String(bt::kScan)) {
        const bool allowDuplicates = a.boolean(bt::kAllowDuplicates);
        if (a.failed()) return Reply::failure(a.error());
        const bool held = model.startScan(pid, central, allowDuplicates, send);
        return Reply::success(QJsonObject{{QLatin1String(bt::kScanning), held && model.isScanning(central)}});
    }
    if (a.failed()) return Reply::failure(a.error());
    if (op == QLatin1String(bt::kStopScan)) return Reply::success(model.stopScan(pid, central));
    return Reply::success(model.releaseCentral(pid, central));
}

Reply advertiserRequest(BluetoothModel& model, const QString& op, const QJsonObject& arguments,
                        const BluetoothModel::Send& send)
{
    RequestArguments a(arguments);
    const QString id = a.text(bt::kAdvertiser);
    if (a.failed()) return Reply::failure(a.error());
    // The advertiser's own JSON form names it "id".
    QJsonObject fields = arguments;
    fields.remove(QLatin1String(bt::kAdvertiser));
    if (op == QLatin1String(bt::kRemove)) {
        if (!model.removeAdvertiser(id)) return Reply::failure(QStringLiteral("no advertiser \"%1\"").arg(id));
        return Reply::success(model.toJson());
    }
    const BluetoothAdvertiser* existing = model.advertiser(id);
    if (op == QLatin1String(bt::kAdd)) {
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
        changes = {{QLatin1String(bt::kInRange), inRange}};
    } else if (changes.contains(QLatin1String(bt::kAdvertiserId))) {
        return Reply::failure(QStringLiteral("an advertiser's id does not change"));
    }
    const auto changed = advertiserFromJson(changes, existing);
    if (!changed) return Reply::failure(changed.error());
    const auto replaced = model.replaceAdvertiser(changed.value(), send);
    return replaced ? Reply::success(model.toJson()) : Reply::failure(replaced.error());
}

} // namespace

std::optional<platform::Result<QJsonValue, QString>> handleBluetoothRequest(Machine& machine, const QString& op,
                                                                            const QJsonObject& arguments, qint64 pid)
{
    if (!op.startsWith(QLatin1String("bt.")) && !op.startsWith(QLatin1String("ble."))) return std::nullopt;
    BluetoothModel& model = machine.bluetooth();
    const BluetoothModel::Send send = [&machine](const QString& event, const QJsonObject& fields) {
        machine.sendEvent(event, fields);
    };
    RequestArguments a(arguments);

    if (op == QLatin1String(bt::kCreateCentral))
        return Reply::success(QJsonObject{{QLatin1String(bt::kCentral), model.createCentral(pid)},
                                          {QLatin1String(bt::kState), static_cast<int>(model.state())}});
    if (op == QLatin1String(bt::kReleaseCentral) || op == QLatin1String(bt::kScan) ||
        op == QLatin1String(bt::kStopScan))
        return centralRequest(model, op, a, pid, send);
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
        model.setAuthorization(*raw);
        return Reply::success(model.toJson());
    }
    if (op == QLatin1String(bt::kAdd) || op == QLatin1String(bt::kSet) || op == QLatin1String(bt::kRange) ||
        op == QLatin1String(bt::kRemove))
        return advertiserRequest(model, op, arguments, send);
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace sim
