/*
 * Keeps the delivered notifications in one vector, in which deliver drops the entry with the same
 * identifier, appends the new one and trims the front, and which toJson writes out in that order.
 */
#include "sim/NotificationModel.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

#include <algorithm>

namespace sim {

namespace proto = platform::simproto;

void NotificationModel::deliver(DeliveredNotification notification)
{
    // Erasing before the append matters: done afterwards, it would remove the new entry too.
    std::erase_if(delivered_,
                  [&](const DeliveredNotification& shown) { return shown.identifier == notification.identifier; });
    delivered_.push_back(std::move(notification));
    // With 51 entries and a capacity of 50, the first one goes.
    if (delivered_.size() > kCapacity)
        delivered_.erase(delivered_.begin(),
                         delivered_.begin() + static_cast<std::ptrdiff_t>(delivered_.size() - kCapacity));
}

QJsonArray NotificationModel::toJson() const
{
    QJsonArray out;
    for (const DeliveredNotification& n : delivered_)
        out.append(QJsonObject{{QLatin1String(proto::reply::kIdentifier), n.identifier},
                               {QLatin1String(proto::reply::kTitle), n.title},
                               {QLatin1String(proto::reply::kBody), n.body},
                               {QLatin1String(proto::reply::kSound), n.sound},
                               {QLatin1String(proto::reply::kTime), n.time.toUTC().toString(Qt::ISODateWithMs)}});
    return out;
}

} // namespace sim
