#pragma once

#include "platform/sim/SimChannel.h"
#include "platform/sim/SimEventDispatch.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// A scripted SimChannel: one canned reply per op (success or failure), every call
// recorded, and events delivered on demand to every subscribed handler. Thread-safe
// like the real channels.
class FakeSimChannel final : public platform::SimChannel {
public:
    struct Call {
        QString op;
        QJsonObject arguments;
    };

    void reply(const QString& op, const QJsonValue& result)
    {
        std::lock_guard lock(mutex_);
        replies_.insert_or_assign(op, Reply::success(result));
    }
    void fail(const QString& op, const QString& error)
    {
        std::lock_guard lock(mutex_);
        replies_.insert_or_assign(op, Reply::failure(error));
    }

    // Runs action once, during the next call of op and before its reply, with nothing locked (an event that
    // arrives while a reply is on its way).
    void whileAnswering(const QString& op, std::function<void()> action)
    {
        std::lock_guard lock(mutex_);
        pending_.insert_or_assign(op, std::move(action));
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int callCount(const QString& op) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.op == op; }));
    }
    Call lastCall() const
    {
        std::lock_guard lock(mutex_);
        return calls_.empty() ? Call{} : calls_.back();
    }

    // Delivers an event to the handlers subscribed to it, on the calling thread; returns how many ran.
    int emitEvent(const QString& event, const QJsonObject& fields = {}) { return dispatch_.deliver(event, fields); }
    QStringList subscribedEvents() const { return dispatch_.events(); }
    int subscriberCount() const { return dispatch_.size(); }

    // Interface: SimChannel
    platform::Result<QJsonValue, QString> send(const QString& op, const QJsonObject& arguments) override
    {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = pending_.find(op); it != pending_.end()) {
                action = std::move(it->second);
                pending_.erase(it);
            }
        }
        if (action) action();
        std::lock_guard lock(mutex_);
        calls_.push_back({op, arguments});
        const auto it = replies_.find(op);
        return it != replies_.end() ? it->second : Reply::failure(QStringLiteral("no reply scripted for ") + op);
    }
    platform::SimSubscription subscribe(const QStringList& events, EventHandler handler) override
    {
        return dispatch_.add(events, std::move(handler));
    }

private:
    using Reply = platform::Result<QJsonValue, QString>;

    mutable std::mutex mutex_;
    std::map<QString, Reply> replies_;
    std::map<QString, std::function<void()>> pending_;
    std::vector<Call> calls_;
    platform::SimEventDispatch dispatch_;
};
