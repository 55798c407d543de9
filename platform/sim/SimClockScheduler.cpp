#include "platform/sim/SimClockScheduler.h"

#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

// The clock's time in a reply or an event; none when it carries none.
std::optional<qint64> clockMsOf(const QJsonObject& object)
{
    const QJsonValue ms = object.value(QLatin1String(simproto::reply::kMs));
    if (!ms.isDouble()) return std::nullopt;
    return static_cast<qint64>(ms.toDouble());
}

} // namespace

// Deadline order with the scheduling order among equals, and each timer by the id its handle releases.
struct SimClockScheduler::Timers {
    using Key = std::pair<Duration, std::uint64_t>; // deadline, sequence
    struct Entry {
        Key key;
        Duration interval;
        Task task;
        std::shared_ptr<TimerHandle::State> state;
    };

    std::map<std::uint64_t, Entry> byId;
    std::set<std::pair<Key, std::uint64_t>> byDeadline;
    std::uint64_t sequence = 0;

    void insert(std::uint64_t id, Entry entry)
    {
        byDeadline.emplace(entry.key, id);
        byId.insert_or_assign(id, std::move(entry));
    }
    void erase(std::uint64_t id)
    {
        const auto it = byId.find(id);
        if (it == byId.end()) return;
        byDeadline.erase({it->second.key, id});
        byId.erase(it);
    }
};

// Reads the clock's events off the main thread until stopped or the simulator goes, and writes the main thread's
// acknowledgements, so that the main thread never waits on the socket. A byte on a pipe that the blocking read also
// waits on tells it to stop or that an acknowledgement waits.
class SimClockScheduler::Reader {
public:
    Reader(SimClockScheduler& owner, LineSocket socket, int wakeRead, int wakeWrite)
        : owner_(owner), wakeRead_(wakeRead), wakeWrite_(wakeWrite)
    {
        thread_ = std::thread([this, socket = std::move(socket)]() mutable { run(std::move(socket)); });
    }
    ~Reader()
    {
        stopping_ = true;
        wake();
        if (thread_.joinable()) thread_.join();
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Any thread: the follower has run everything due up to machineMs. Only the newest is written.
    void acknowledge(qint64 machineMs)
    {
        qint64 seen = ackMs_.load();
        while (machineMs > seen && !ackMs_.compare_exchange_weak(seen, machineMs)) {
        }
        if (!ackSignalled_.exchange(true)) wake();
    }

private:
    void wake()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    }

    void run(LineSocket socket)
    {
        ::pthread_setname_np(::pthread_self(), "sim-clock");
        qint64 sentMs = 0;
        qint64 nextId = kFirstAckId;
        for (;;) {
            const auto line = socket.readLine(std::nullopt, wakeRead_);
            if (!line && line.error().error == LineSocket::Error::cancelled) {
                char bytes[64];
                while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
                }
                if (stopping_) return;
                // Cleared before the time is read: an acknowledgement given meanwhile wakes the next read.
                ackSignalled_ = false;
                const qint64 ms = ackMs_.load();
                if (ms <= sentMs) continue;
                sentMs = ms;
                // Its reply, like every other line but the clock's events, is skipped below. A failed write closes
                // the socket, and the next read reports the simulator gone.
                [[maybe_unused]] const auto sent =
                    socket.writeLine(simwire::encodeRequest(nextId++, QLatin1String(simproto::kClockAck),
                                                            {{QLatin1String(simproto::arg::kMs), ms}}),
                                     LineSocket::Clock::now() + kAckWriteTimeout);
                continue;
            }
            if (!line) {
                owner_.lost();
                return;
            }
            const auto object = simwire::decodeObject(line.value());
            if (!object ||
                object->value(QLatin1String(simproto::kEvent)).toString() != QLatin1String(simproto::kEventClock))
                continue;
            if (const auto ms = clockMsOf(*object)) owner_.offer(*ms);
        }
    }

    // After the ids of follow()'s own exchanges.
    static constexpr qint64 kFirstAckId = 3;
    // The simulator reads its clients on every turn of its loop; a write that waits this long meets a hung one.
    static constexpr std::chrono::seconds kAckWriteTimeout{5};

    SimClockScheduler& owner_;
    int wakeRead_;
    int wakeWrite_;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> ackMs_{0};
    std::atomic<bool> ackSignalled_{false};
    std::thread thread_;
};

Result<std::unique_ptr<SimClockScheduler>, QString> SimClockScheduler::follow(const QString& socketPath,
                                                                              std::chrono::milliseconds timeout)
{
    using R = Result<std::unique_ptr<SimClockScheduler>, QString>;
    auto connected = LineSocket::connectTo(socketPath);
    if (!connected)
        return R::failure(QStringLiteral("cannot follow the machine's clock: %1").arg(connected.error().message));
    LineSocket socket = std::move(connected).value();
    const auto deadline = LineSocket::Clock::now() + timeout;
    // One exchange before the reader runs: the answer to id, skipping the events that may come first.
    const auto exchange = [&](qint64 id, const char* op, const QJsonObject& arguments) -> Result<QJsonObject, QString> {
        using X = Result<QJsonObject, QString>;
        if (auto sent = socket.writeLine(simwire::encodeRequest(id, QLatin1String(op), arguments), deadline); !sent)
            return X::failure(sent.error().message);
        for (;;) {
            const auto line = socket.readLine(deadline);
            if (!line) return X::failure(line.error().message);
            const auto object = simwire::decodeObject(line.value());
            if (!object || object->value(QLatin1String(simproto::kId)).toInteger(-1) != id) continue;
            if (!object->value(QLatin1String(simproto::kOk)).toBool())
                return X::failure(object->value(QLatin1String(simproto::kError)).toString());
            return X::success(*object);
        }
    };
    const auto subscribed =
        exchange(1, simproto::kSubscribe,
                 {{QLatin1String(simproto::arg::kEvents), QJsonArray{QLatin1String(simproto::kEventClock)}},
                  {QLatin1String(simproto::arg::kGate), true}});
    if (!subscribed) return R::failure(QStringLiteral("cannot follow the machine's clock: %1").arg(subscribed.error()));
    const auto clock = exchange(2, simproto::kClock, {});
    const auto startMs =
        clock ? clockMsOf(clock.value().value(QLatin1String(simproto::kResult)).toObject()) : std::nullopt;
    if (!startMs)
        return R::failure(QStringLiteral("cannot follow the machine's clock: %1")
                              .arg(clock ? QStringLiteral("the simulator tells no time") : clock.error()));

    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return R::failure(QStringLiteral("cannot follow the machine's clock: no pipe"));
    auto scheduler = std::make_unique<SimClockScheduler>(*startMs);
    scheduler->reader_ = std::make_unique<Reader>(*scheduler, std::move(socket), wake[0], wake[1]);
    return R::success(std::move(scheduler));
}

SimClockScheduler::SimClockScheduler(qint64 startMs, QObject* parent)
    : QObject(parent), startMs_(startMs), nowMs_(startMs), timers_(std::make_shared<Timers>())
{
}

SimClockScheduler::~SimClockScheduler()
{
    // Joined here, while the object is whole: the reader may be posting to it.
    reader_.reset();
}

QDateTime SimClockScheduler::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs_);
}

Duration SimClockScheduler::elapsed() const
{
    return Duration(nowMs_ - startMs_);
}

TimerHandle SimClockScheduler::schedule(Duration delay, Task task)
{
    return add(std::max(delay, Duration::zero()), Duration::zero(), std::move(task), false);
}

TimerHandle SimClockScheduler::scheduleRepeating(Duration interval, Task task)
{
    // A zero interval would run on every pass.
    const Duration period = std::max(interval, Duration(1));
    return add(period, period, std::move(task), true);
}

TimerHandle SimClockScheduler::scheduleWithTolerance(Duration delay, Duration /*tolerance*/, Task task)
{
    return schedule(delay, std::move(task));
}

TimerHandle SimClockScheduler::scheduleRepeatingWithTolerance(Duration interval, Duration /*tolerance*/, Task task)
{
    return scheduleRepeating(interval, std::move(task));
}

TimerHandle SimClockScheduler::scheduleRepeatingFrom(Duration first, Duration interval, Task task)
{
    return add(std::max(first, Duration::zero()), std::max(interval, Duration(1)), std::move(task), true);
}

void SimClockScheduler::post(Task task)
{
    if (!task) return;
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

TimerHandle SimClockScheduler::add(Duration delay, Duration interval, Task task, bool repeating)
{
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = repeating;
    const std::uint64_t id = timers_->sequence++;
    timers_->insert(id, {{elapsed() + delay, id}, interval, std::move(task), state});
    state->release = [weak = std::weak_ptr<Timers>(timers_), id] {
        if (const auto timers = weak.lock()) timers->erase(id);
    };
    // Due already: on the next pass of the loop, as a zero-length QTimer would, not at the next move of the clock.
    if (delay <= Duration::zero())
        QMetaObject::invokeMethod(
            this, [this] { runDue(); }, Qt::QueuedConnection);
    return TimerHandle(std::move(state));
}

void SimClockScheduler::advanceTo(qint64 machineMs)
{
    nowMs_ = std::max(nowMs_, machineMs);
    runDue();
    // Only now may the machine's clock run on: a stalled main thread holds it within the lead.
    if (reader_) reader_->acknowledge(nowMs_);
}

void SimClockScheduler::runDue()
{
    const Duration now = elapsed();
    // Only what was due when the pass began: a timer the callbacks schedule for now waits for the next pass.
    const std::uint64_t last = timers_->sequence;
    for (;;) {
        auto it = std::find_if(timers_->byDeadline.begin(), timers_->byDeadline.end(),
                               [last](const auto& item) { return item.first.second < last; });
        if (it == timers_->byDeadline.end() || it->first.first > now) return;
        const std::uint64_t id = it->second;
        Timers::Entry& entry = timers_->byId.at(id);
        Task task = entry.task;
        const auto state = entry.state;
        if (state->repeating) {
            // Missed ticks are skipped, not replayed in a burst.
            Duration next = entry.key.first + entry.interval;
            if (next <= now) next = now + entry.interval;
            Timers::Entry moved = std::move(entry);
            timers_->erase(id);
            moved.key = {next, timers_->sequence++};
            timers_->insert(id, std::move(moved));
        } else {
            state->fired = true;
            timers_->erase(id);
        }
        if (task && !state->cancelled) task();
    }
}

void SimClockScheduler::lost()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            lostAtMs_ = nowMs_;
            sinceLost_.start();
            wallClock_ = new QTimer(this);
            QObject::connect(wallClock_, &QTimer::timeout, this,
                             [this] { advanceTo(lostAtMs_ + sinceLost_.elapsed()); });
            wallClock_->start(100);
        },
        Qt::QueuedConnection);
}

void SimClockScheduler::offer(qint64 machineMs)
{
    qint64 seen = offeredMs_.load();
    while (machineMs > seen && !offeredMs_.compare_exchange_weak(seen, machineMs)) {
    }
    if (offerPosted_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            offerPosted_ = false;
            advanceTo(offeredMs_.load());
        },
        Qt::QueuedConnection);
}

} // namespace platform
