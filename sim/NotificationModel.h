#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <cstddef>
#include <vector>

namespace sim {

// One user notification as the simulated Mac's notification centre shows it.
struct DeliveredNotification {
    QString identifier;
    QString title;
    QString body;
    bool sound = false; // the default notification sound
    QDateTime time;     // when the centre received it (UTC)

    bool operator==(const DeliveredNotification&) const = default;
};

// The notification centre's list of delivered notifications, oldest first. A request with
// an identifier already shown replaces that one (it moves to the end with its new time);
// only the newest kCapacity are kept, as Notification Center drops the oldest.
class NotificationModel {
public:
    static constexpr std::size_t kCapacity = 50;

    void deliver(DeliveredNotification notification);
    const std::vector<DeliveredNotification>& delivered() const { return delivered_; }

    // [{"identifier", "title", "body", "sound", "time" (ISO 8601, UTC, milliseconds)}, …], oldest first.
    QJsonArray toJson() const;

private:
    std::vector<DeliveredNotification> delivered_;
};

} // namespace sim
