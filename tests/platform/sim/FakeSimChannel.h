#pragma once

#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

// A scripted SimChannel: one canned reply per op (success or failure), every call
// recorded, and events delivered on demand. Thread-safe like the real channels.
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

    // Delivers an event to the subscribed handler, on the calling thread.
    void emitEvent(const QString& event, const QJsonObject& fields = {})
    {
        EventHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        if (handler) handler(event, fields);
    }
    QStringList subscribedEvents() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Interface: SimChannel
    platform::Result<QJsonValue, QString> call(const QString& op, const QJsonObject& arguments) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({op, arguments});
        const auto it = replies_.find(op);
        return it != replies_.end() ? it->second : Reply::failure(QStringLiteral("no reply scripted for ") + op);
    }
    void subscribe(const QStringList& events, EventHandler handler) override
    {
        std::lock_guard lock(mutex_);
        events_ = events;
        handler_ = std::move(handler);
    }

private:
    using Reply = platform::Result<QJsonValue, QString>;

    mutable std::mutex mutex_;
    std::map<QString, Reply> replies_;
    std::vector<Call> calls_;
    QStringList events_;
    EventHandler handler_;
};
