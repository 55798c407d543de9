#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class SerialQueue;

// Notices that the simulated Mac went away and brings one back, as start-up does, so the
// backends (whose channel reconnects by itself) follow the new one. The channel reports what
// it sees through linkChanged(); on a loss the supervisor logs one line, then asks the starter
// for a simulator after kFirstRetry, and again with the wait doubled each time up to kMaxRetry,
// until the channel reaches one; then it logs that the Mac is back.
//
// Main thread only, but for linkChanged(). The scheduler and the queue the starts run on outlive
// it. Destruction tells a start in progress to stop (the starter sees its stop flag); the
// queue's own end waits for it.
class SimSupervisor {
public:
    using LogSink = std::function<void(const QString&)>;
    // Blocking, on the queue: makes sure a simulator serves, starting one if none does; gives up
    // early once stop is set.
    using Starter = std::function<Result<void, QString>(const std::atomic<bool>& stop)>;

    static constexpr Duration kFirstRetry{1000};
    static constexpr Duration kMaxRetry{30000};

    // runtimeFolder names the Mac in the log lines.
    SimSupervisor(QString runtimeFolder, Scheduler& scheduler, SerialQueue& queue, Starter starter, LogSink log);
    ~SimSupervisor();
    SimSupervisor(const SimSupervisor&) = delete;
    SimSupervisor& operator=(const SimSupervisor&) = delete;

    // What the channel saw: the simulator stopped or started answering. Callable from any thread;
    // acted on, in order, on the main thread.
    void linkChanged(bool reachable);

    // True from a loss until the channel reaches a simulator again.
    bool isLost() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
