#pragma once

#include "platform/Scheduler.h"
#include "platform/XpcConnection.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A client connection whose other side is the test. Calls are recorded; the test answers them (reply, fail),
// drops the connection (interrupt) or invalidates it as the peer would. As with the real connection, a
// handler never runs inside call(): it runs when the test answers, when the call's time-out passes on the
// scheduler, or, for a call on an invalidated connection, on a posted task. invalidate() and interrupt() fail
// every pending call first (connectionInvalid, connectionInterrupted), then emit their signal.
// A responder, when set, answers each new call through a posted task. Main thread only.
class FakeXpcConnection final : public platform::XpcConnection {
public:
    using Outcome = platform::Result<platform::Value::Array, platform::XpcError>;
    // Answers a call, or leaves it pending (nullopt) for the test.
    using Responder =
        std::function<std::optional<Outcome>(std::int32_t method, const platform::Value::Array& arguments)>;

    struct Call {
        std::int32_t method = 0;
        platform::Value::Array arguments;
        platform::Duration timeout{0};
        bool answered = false;
    };

    explicit FakeXpcConnection(platform::Scheduler& scheduler, Responder responder = {})
        : scheduler_(scheduler), responder_(std::move(responder))
    {
    }
    ~FakeXpcConnection() override { *alive_ = false; }

    // Every call made, answered or not, in order.
    const std::vector<Call>& calls() const { return calls_; }
    std::size_t pendingCalls() const { return handlers_.size(); }
    int resumeCount() const { return resumeCount_; }
    bool isInvalidated() const { return invalidated_; }
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    // Answers call number index (0-based); false when it was already answered or never made.
    bool reply(std::size_t index, platform::Value::Array values)
    {
        return complete(index, Outcome::success(std::move(values)));
    }
    bool fail(std::size_t index, platform::XpcError error) { return complete(index, Outcome::failure(error)); }
    // The peer went away: pending calls fail with connectionInterrupted, then interrupted() is emitted.
    void interrupt()
    {
        failAll(platform::XpcError::connectionInterrupted);
        Q_EMIT interrupted();
    }

    // Interface: platform::XpcConnection
    void call(std::int32_t method, platform::Value::Array arguments, platform::XpcReplyHandler handler,
              platform::Duration timeout = std::chrono::seconds(5)) override
    {
        const std::size_t index = calls_.size();
        calls_.push_back(Call{method, arguments, timeout, false});
        if (invalidated_) {
            calls_.back().answered = true;
            scheduler_.post([alive = alive_, handler = std::move(handler)] {
                if (*alive) handler(Outcome::failure(platform::XpcError::connectionInvalid));
            });
            return;
        }
        Pending pending;
        pending.handler = std::move(handler);
        pending.timeout = scheduler_.schedule(timeout, [this, index] { fail(index, platform::XpcError::timedOut); });
        handlers_.emplace(index, std::move(pending));
        if (responder_) {
            if (auto outcome = responder_(method, arguments)) {
                scheduler_.post([alive = alive_, this, index, outcome = *std::move(outcome)] {
                    if (*alive) complete(index, outcome);
                });
            }
        }
    }
    void resume() override { ++resumeCount_; }
    void invalidate() override
    {
        if (invalidated_) return;
        invalidated_ = true;
        failAll(platform::XpcError::connectionInvalid);
        Q_EMIT invalidated();
    }

private:
    struct Pending {
        platform::XpcReplyHandler handler;
        platform::TimerHandle timeout;
    };

    bool complete(std::size_t index, Outcome outcome)
    {
        const auto found = handlers_.find(index);
        if (found == handlers_.end()) return false;
        Pending pending = std::move(found->second);
        handlers_.erase(found);
        pending.timeout.cancel();
        calls_[index].answered = true;
        pending.handler(std::move(outcome));
        return true;
    }
    void failAll(platform::XpcError error)
    {
        while (!handlers_.empty())
            complete(handlers_.begin()->first, Outcome::failure(error));
    }

    platform::Scheduler& scheduler_;
    Responder responder_;
    std::vector<Call> calls_;
    std::map<std::size_t, Pending> handlers_;
    int resumeCount_ = 0;
    bool invalidated_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes FakeXpcConnections for a client's connection factory and keeps sight of each one it made (a
// connection the client has destroyed reads as null). Main thread only.
class FakeXpcConnectionMaker {
public:
    explicit FakeXpcConnectionMaker(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    // The responder given to every connection made from now on.
    void setResponder(FakeXpcConnection::Responder responder) { responder_ = std::move(responder); }
    std::unique_ptr<platform::XpcConnection> make()
    {
        auto connection = std::make_unique<FakeXpcConnection>(scheduler_, responder_);
        made_.emplace_back(connection.get());
        return connection;
    }
    std::function<std::unique_ptr<platform::XpcConnection>()> factory()
    {
        return [this] { return make(); };
    }

    std::size_t count() const { return made_.size(); }
    FakeXpcConnection* at(std::size_t index) const { return made_.at(index).data(); }
    FakeXpcConnection* last() const { return made_.empty() ? nullptr : made_.back().data(); }

private:
    platform::Scheduler& scheduler_;
    FakeXpcConnection::Responder responder_;
    std::vector<QPointer<FakeXpcConnection>> made_;
};
