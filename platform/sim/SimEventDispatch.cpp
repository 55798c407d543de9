/*
 * Keeps a list of event handlers and runs the matching ones on the thread that delivers an event.
 * Two kinds of lock share the work: the state's mutex guards the list, and each entry's own mutex
 * covers a run of its handler. Delivery copies the list first and runs handlers with the list
 * unlocked, while cancelling marks the entry inactive and then takes it off the list.
 */
#include "platform/sim/SimEventDispatch.h"

#include "platform/sim/SimProtocol.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

struct SimEventDispatch::Entry {
    QStringList events;
    // Held while the handler runs, so that cancelling waits for a delivery in progress. Recursive,
    // because a handler may cancel its own token.
    std::recursive_mutex running;
    // Guarded by running, not by the list's mutex.
    bool active = true;
    SimChannel::EventHandler handler;

    bool wants(const QString& event) const
    {
        // An empty list does not cover the events that must be asked for by name; the reattached
        // event passes whatever the list says.
        return (events.isEmpty() && !simproto::isNamedOnlyEvent(event)) || events.contains(event) ||
               event == QLatin1String(SimChannel::kReattachedEvent);
    }
};

// Tokens hold this weakly, so they can be cancelled after the dispatcher has gone.
struct SimEventDispatch::State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
};

SimEventDispatch::SimEventDispatch() : state_(std::make_shared<State>()) {}

SimEventDispatch::~SimEventDispatch() = default;

SimSubscription SimEventDispatch::add(QStringList events, SimChannel::EventHandler handler)
{
    if (!handler) return {};
    auto entry = std::make_shared<Entry>();
    entry->events = std::move(events);
    entry->handler = std::move(handler);
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.push_back(entry);
    }
    // The entry goes with the last delivery that holds it, so a handler that cancels its own token
    // is not destroyed while it runs.
    return SimSubscription([weakState = std::weak_ptr<State>(state_), weakEntry = std::weak_ptr<Entry>(entry)] {
        const auto held = weakEntry.lock();
        if (!held) return;
        {
            // Waits for a run on another thread, so a caller must not hold a lock that the handler
            // needs. The flag is cleared as well as the entry removed, because a delivery may
            // already hold a copy of the list.
            std::lock_guard running(held->running);
            held->active = false;
        }
        // The entry's lock is released by now; the two locks are never held together here, so they
        // cannot deadlock against each other.
        if (const auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            auto& entries = state->entries;
            entries.erase(std::remove(entries.begin(), entries.end(), held), entries.end());
        }
    });
}

int SimEventDispatch::deliver(const QString& event, const QJsonObject& fields)
{
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(state_->mutex);
        // Copied so that a handler can add or cancel subscriptions without blocking on the list's
        // mutex.
        entries = state_->entries;
    }
    int ran = 0;
    for (const auto& entry : entries) {
        if (!entry->wants(event)) continue;
        std::lock_guard running(entry->running);
        // Read only once the lock is held: the entry may have been cancelled after the copy was
        // made.
        if (!entry->active) continue;
        entry->handler(event, fields);
        ++ran;
    }
    return ran;
}

int SimEventDispatch::size() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->entries.size());
}

QStringList SimEventDispatch::events() const
{
    std::lock_guard lock(state_->mutex);
    QStringList all;
    // A handler with an empty list adds nothing here, so the result does not show that someone
    // wants every event.
    for (const auto& entry : state_->entries) {
        for (const QString& event : entry->events) {
            if (!all.contains(event)) all << event;
        }
    }
    return all;
}

} // namespace platform
