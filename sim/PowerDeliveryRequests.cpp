/*
 * Matches an operation name to a charger change, a cable change or a status query, and answers the
 * two state-changing ones with the same summary as the query. Arguments are converted completely
 * before the machine is touched, so a failed conversion returns early.
 */
#include "sim/PowerDeliveryRequests.h"

#include "sim/Machine.h"
#include "sim/PowerDeliveryValues.h"

namespace sim {

namespace {

using Reply = platform::Result<QJsonValue, QString>;

QJsonObject summary(const Machine& machine)
{
    return {{QStringLiteral("charger"), powerdelivery::chargerJson(machine)},
            {QStringLiteral("cable"), powerdelivery::cableJson(machine)}};
}

} // namespace

std::optional<Reply> handlePowerDeliveryRequest(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    namespace pd = powerdelivery;
    if (op == QLatin1String(pd::kChargerSet)) {
        // The present wattage goes in as the fallback for a charger kind that may come without
        // watts, such as none.
        const auto change = pd::chargerFromJson(arguments, machine.battery().adapter().watts);
        if (!change) return Reply::failure(change.error());
        machine.setCharger(change.value().charger, change.value().watts, change.value().name);
        return Reply::success(summary(machine));
    }
    if (op == QLatin1String(pd::kCableSet)) {
        const auto cable = pd::cableFromJson(arguments);
        if (!cable) return Reply::failure(cable.error());
        machine.setCable(cable.value());
        return Reply::success(summary(machine));
    }
    if (op == QLatin1String(pd::kStatus)) return Reply::success(summary(machine));
    return std::nullopt;
}

} // namespace sim
