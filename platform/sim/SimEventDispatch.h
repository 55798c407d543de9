#pragma once

#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace platform {

// The handlers subscribed to one SimChannel, and their delivery: what every channel needs
// behind subscribe(). Thread-safe. Tokens it hands out may outlive it (cancelling them then
// does nothing).
class SimEventDispatch {
public:
    SimEventDispatch();
    ~SimEventDispatch();
    SimEventDispatch(const SimEventDispatch&) = delete;
    SimEventDispatch& operator=(const SimEventDispatch&) = delete;

    // An empty list: every event.
    SimSubscription add(QStringList events, SimChannel::EventHandler handler);

    // Hands the event to every handler subscribed to it (SimChannel::kReattachedEvent: to every
    // handler), one after the other on the calling thread. A handler added or removed meanwhile
    // may or may not see this event. Returns how many handlers ran.
    int deliver(const QString& event, const QJsonObject& fields);

    // How many handlers are subscribed.
    int size() const;
    // The events the handlers asked for, each once, in the order first asked.
    QStringList events() const;

private:
    struct Entry;
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
