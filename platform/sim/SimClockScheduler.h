#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <thread>

class QTimer;

namespace platform {

// A scheduler whose time is the simulated Mac's clock (SimProtocol.h "clock") instead of the wall clock, so that a
// process follows a machine that runs faster than real time: now() is the machine's time, elapsed() the machine time
// since this scheduler started, and a timer fires once the machine's clock has reached its deadline. For the soak and
// other runs of a month in minutes; a product run uses QtScheduler.
//
// It behaves as QtScheduler does when the clock jumps (a tick of a fast machine, a sleep): every timer that fell due
// runs once, late, in deadline order, and a repeating timer skips the ticks it missed. A timer scheduled already
// due runs on the next pass of the event loop. The machine's clock, not a timer, wakes it, and it runs what fell due
// at each move of that clock, so a timer's tolerance has no wakes to share and is ignored. Once the simulator has gone,
// the clock goes on at the wall clock's pace from where the machine left it, so the process can still quit.
//
// Following a simulator, it gates the machine's clock (SimProtocol.h "subscribe" with "gate"): once the main thread has
// run what fell due, the time is acknowledged, and the simulator's ticks never take the clock more than a small lead
// past it. A main thread that stalls (a loaded machine, a view being built) therefore slows the machine down instead
// of missing the ticks of its repeating timers; only a sleep or a step jumps.
//
// Threads: create, schedule and destroy on the main thread (the Qt event loop's); post() from any thread. A reader
// thread of its own takes the clock's events, hands only the newest to the main thread and writes the
// acknowledgements, so the main thread never waits on the socket.
class SimClockScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    // Follows the simulator serving socketPath: subscribes to its clock and reads the time now, waiting at most
    // timeout (before the event loop runs). Fails with the reason when no simulator answers.
    static Result<std::unique_ptr<SimClockScheduler>, QString> follow(const QString& socketPath,
                                                                      std::chrono::milliseconds timeout);
    // Follows nothing: the clock stands at startMs until advanceTo() moves it (tests).
    explicit SimClockScheduler(qint64 startMs, QObject* parent = nullptr);
    ~SimClockScheduler() override;

    QDateTime now() const override;
    Duration elapsed() const override;
    TimerHandle schedule(Duration delay, Task task) override;
    TimerHandle scheduleRepeating(Duration interval, Task task) override;
    TimerHandle scheduleWithTolerance(Duration delay, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingWithTolerance(Duration interval, Duration tolerance, Task task) override;
    TimerHandle scheduleRepeatingFrom(Duration first, Duration interval, Task task) override;
    void post(Task task) override;

    // Moves the clock to machineMs (never back), runs what fell due and, when following, acknowledges the time. Main
    // thread.
    void advanceTo(qint64 machineMs);

private:
    struct Timers;
    class Reader;

    TimerHandle add(Duration delay, Duration interval, Task task, bool repeating);
    void runDue();
    // From the reader thread: the newest time, posted once until the main thread has taken it.
    void offer(qint64 machineMs);
    // From the reader thread, once: the simulator has gone.
    void lost();

    qint64 startMs_;
    qint64 nowMs_;
    std::shared_ptr<Timers> timers_;
    std::atomic<qint64> offeredMs_{0};
    std::atomic<bool> offerPosted_{false};
    // After the simulator has gone: the wall clock moves the machine's on.
    QTimer* wallClock_ = nullptr;
    QElapsedTimer sinceLost_;
    qint64 lostAtMs_ = 0;
    // Last: it stops before anything it reaches goes.
    std::unique_ptr<Reader> reader_;
};

} // namespace platform
