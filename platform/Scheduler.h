#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

using Duration = std::chrono::milliseconds;

// A length given in (possibly fractional) seconds, as timers take it; truncated to the millisecond.
inline Duration durationFromSeconds(double seconds)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}
using Task = std::function<void()>;

// How long from now until the next tick of a period counted from anchor (both on the elapsed() clock): a whole
// period when now is on a tick, or before the anchor.
inline Duration untilNextTick(Duration now, Duration anchor, Duration interval)
{
    if (interval <= Duration::zero() || now < anchor) return std::max(interval, Duration::zero());
    return interval - (now - anchor) % interval;
}

// A timer that stays scheduled while its handle lives. Destroying or cancelling
// the handle stops it; a callback already running finishes. Move-only.
class TimerHandle {
public:
    struct State;

    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel();
    // True while the timer may still fire: a one-shot that has not run, or a repeating timer.
    bool isActive() const;

private:
    std::shared_ptr<State> state_;
};

// The one source of time and timers for services (the main run loop's stand-in).
// All timer callbacks and posted tasks run on the main thread (for the manual
// backend: on the thread that calls advance() or runPending()).
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Wall-clock "now" (virtual time for the manual backend).
    virtual QDateTime now() const = 0;
    // The zone now() gives local times in, when the backend keeps one; invalid when local times come from the C
    // library (Qt::LocalTime), which looks at the zone file again at each conversion. Thread-safe.
    virtual QTimeZone localZone() const { return {}; }
    // Monotonic time since the scheduler started; never jumps.
    virtual Duration elapsed() const = 0;

    // Runs task once after delay. Main thread only.
    [[nodiscard]] virtual TimerHandle schedule(Duration delay, Task task) = 0;
    // Runs task every interval until the handle goes away. Main thread only.
    [[nodiscard]] virtual TimerHandle scheduleRepeating(Duration interval, Task task) = 0;
    // As schedule() and scheduleRepeating(), for a timer that may run up to tolerance after each deadline (never
    // before it), so that the thread wakes once for it and the timers due near it. A repeating timer keeps its period
    // from its deadlines, so the lateness does not accumulate. A tolerance smaller than the small leeway a backend
    // gives every timer leaves that leeway. By default the tolerance is ignored: a backend that wakes for each timer
    // on its own has no wakes to share. Main thread only.
    [[nodiscard]] virtual TimerHandle scheduleWithTolerance(Duration delay, Duration tolerance, Task task)
    {
        static_cast<void>(tolerance);
        return schedule(delay, std::move(task));
    }
    [[nodiscard]] virtual TimerHandle scheduleRepeatingWithTolerance(Duration interval, Duration tolerance, Task task)
    {
        static_cast<void>(tolerance);
        return scheduleRepeating(interval, std::move(task));
    }
    // As scheduleRepeating(), with the first run after `first` and the later ones every interval from that deadline:
    // a timer whose period changes keeps the phase it had (see untilNextTick), and with it the wakes it shares with
    // the timers started beside it. By default the first run is one interval away. Main thread only.
    [[nodiscard]] virtual TimerHandle scheduleRepeatingFrom(Duration first, Duration interval, Task task)
    {
        static_cast<void>(first);
        return scheduleRepeating(interval, std::move(task));
    }
    // Queues task to run on the main thread soon. Callable from any thread.
    virtual void post(Task task) = 0;

    // Runs `readable` on the main thread each time `fd` has input (or is closed), until the watch goes away; the
    // caller keeps the descriptor open that long. A reader on the main thread wakes it once per message where a
    // reader thread handing messages over wakes two threads. Null where the backend has no event loop to watch
    // with (the manual one, the machine's clock): read on a thread of your own then. Destroying the watch inside
    // `readable` is allowed. Main thread only.
    class ReadableWatch {
    public:
        virtual ~ReadableWatch() = default;
    };
    [[nodiscard]] virtual std::unique_ptr<ReadableWatch> watchReadable(int fd, Task readable)
    {
        static_cast<void>(fd);
        static_cast<void>(readable);
        return nullptr;
    }
    // Whether watchReadable gives watches. Any thread.
    virtual bool canWatchReadable() const { return false; }
};

// Shared state of one timer; backends create it, handles cancel it.
struct TimerHandle::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> fired{false};
    bool repeating = false;
    // Set by the backend before the handle is returned; called once, on the first
    // cancellation, to free the backend's resources. Must not assume the backend
    // still exists (handles may outlive their scheduler).
    std::function<void()> release;
};

} // namespace platform
