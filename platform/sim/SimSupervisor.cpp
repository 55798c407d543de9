#include "platform/sim/SimSupervisor.h"

#include "platform/LogEscaping.h"
#include "platform/SerialQueue.h"

#include <algorithm>

namespace platform {

struct SimSupervisor::State : std::enable_shared_from_this<State> {
    State(QString runtimeFolder, Scheduler& mainScheduler, SerialQueue& startQueue, Starter start, LogSink sink)
        : runtime(std::move(runtimeFolder)), scheduler(mainScheduler), queue(startQueue), starter(std::move(start)),
          log(std::move(sink))
    {
    }

    void lost()
    {
        if (isLost) return;
        isLost = true;
        failureLogged = false;
        nextDelay = kFirstRetry;
        say(QStringLiteral("⚠️ Lost the simulated Mac at %1; reconnecting").arg(escapedForLog(runtime)));
        scheduleAttempt();
    }

    void back()
    {
        if (!isLost) return;
        isLost = false;
        retry.cancel();
        say(QStringLiteral("✅ The simulated Mac at %1 is back").arg(escapedForLog(runtime)));
    }

    void scheduleAttempt()
    {
        const std::weak_ptr<State> weak = weak_from_this();
        retry = scheduler.schedule(nextDelay, [weak] {
            if (const auto self = weak.lock()) self->attempt();
        });
        nextDelay = std::min(nextDelay * 2, kMaxRetry);
    }

    // The start runs off the main thread; its outcome hops back. Still lost afterwards (the channel
    // has not yet noticed a simulator that serves now), the next attempt is scheduled: it finds
    // the simulator serving and starts nothing.
    void attempt()
    {
        if (!isLost || !starter) return;
        const std::weak_ptr<State> weak = weak_from_this();
        queue.async([weak, starter = starter, stop = stop, &scheduler = scheduler] {
            // Queued work still runs while the queue winds down; a closing process starts nothing.
            if (*stop) return;
            auto outcome = starter(*stop);
            scheduler.post([weak, outcome = std::move(outcome)] {
                if (const auto self = weak.lock()) self->attempted(outcome);
            });
        });
    }

    void attempted(const Result<void, QString>& outcome)
    {
        if (!isLost) return;
        if (!outcome && !failureLogged) {
            failureLogged = true;
            say(QStringLiteral("⚠️ Could not start a simulated Mac: %1; trying again")
                    .arg(escapedForLog(outcome.error())));
        }
        scheduleAttempt();
    }

    void say(const QString& line) const
    {
        if (log) log(line);
    }

    const QString runtime;
    Scheduler& scheduler;
    SerialQueue& queue;
    const Starter starter;
    const LogSink log;

    bool isLost = false;
    bool failureLogged = false;
    Duration nextDelay = kFirstRetry;
    TimerHandle retry;
    // Shared with the starts, which may outlive this state on the queue.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

SimSupervisor::SimSupervisor(QString runtimeFolder, Scheduler& scheduler, SerialQueue& queue, Starter starter,
                             LogSink log)
    : state_(std::make_shared<State>(std::move(runtimeFolder), scheduler, queue, std::move(starter), std::move(log)))
{
}

SimSupervisor::~SimSupervisor()
{
    *state_->stop = true;
    state_->retry.cancel();
}

void SimSupervisor::linkChanged(bool reachable)
{
    const std::weak_ptr<State> weak = state_;
    state_->scheduler.post([weak, reachable] {
        const auto self = weak.lock();
        if (!self) return;
        if (reachable)
            self->back();
        else
            self->lost();
    });
}

bool SimSupervisor::isLost() const
{
    return state_->isLost;
}

} // namespace platform
