#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace platform {

// A connection to the simulated Mac: one request, one reply (see SimProtocol.h).
// Implemented over the daemon's socket, and in-process over a sim::Machine in tests.
class SimChannel {
public:
    using EventHandler = std::function<void(const QString& event, const QJsonObject& fields)>;

    virtual ~SimChannel() = default;

    // Sends op with its arguments and waits for the reply. Thread-safe.
    // Failure carries the daemon's error text or the transport's.
    virtual Result<QJsonValue, QString> call(const QString& op, const QJsonObject& arguments = {}) = 0;

    // Subscribes to events; the handler may run on any thread (backends hop to
    // the main thread through the scheduler). One handler per channel.
    virtual void subscribe(const QStringList& events, EventHandler handler) = 0;
};

} // namespace platform
