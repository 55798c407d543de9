// The lockdown shim over the simulated Mac: each entry is one request to ambrel-sim (SimProtocol.h, namespace
// lockdown), the values it answers rendered as XML property lists (platform/PropertyList.h). Calls share the channel,
// which serialises them; the time a phone takes over a call is spent afterwards, on the caller's thread, so one slow
// phone holds up no other call. Device events come from the channel's events and are raised on a thread of the shim's
// own, one subscriber after the other.
#include "platform/lockdown/LockdownShim.h"
#include "platform/sim/SimLockdownBinding.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Value.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

namespace ld = platform::simproto::lockdown;

// Stands in wherever there is no usable code: a failed request, a reply without a numeric code, or
// code 0 whose values cannot be rendered.
constexpr int32_t kNotReachable = 1;
// A phone's delay is capped, so a mistyped hang cannot hold a caller for days.
constexpr qint64 kMaxDelayMs = 3600 * 1000;

// Allocates with malloc because lockdownShimFree() releases with free(). Three bytes take four,
// the last being the terminator; empty input gives an empty string, not NULL.
char* copyText(const QByteArray& bytes)
{
    auto* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
    if (!text) return nullptr;
    std::memcpy(text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    text[bytes.size()] = '\0';
    return text;
}

// The tagged dictionary of a reply as an XML property list, newly allocated; NULL when it is no dictionary.
char* xmlPropertyList(const QJsonValue& tagged)
{
    const auto value = platform::Value::fromTaggedJson(tagged);
    if (!value || !value->isDictionary()) return nullptr;
    const auto xml = platform::writePropertyListXml(*value);
    return xml ? copyText(*xml) : nullptr;
}

// Starts out as a failure, so the early returns of ask() need to fill in just the detail.
struct PhoneAnswer {
    int32_t code = kNotReachable;
    QJsonObject reply;
    QString detail;
};

// Holds the state behind the C entry points. Two locks split it: bindingMutex_ for the channel and
// the delay, eventMutex_ for subscribers and queued events. Where both are needed, bindingMutex_
// is taken first; the reverse order could deadlock with bind() or subscribe(). Neither is held
// while a request, a delay or a subscriber's callback runs.
class SimShim {
public:
    static SimShim& instance()
    {
        static SimShim shim;
        return shim;
    }

    ~SimShim()
    {
        {
            // Set under the lock, so the worker cannot check quit_, miss the notification and then
            // sleep for good.
            std::lock_guard lock(eventMutex_);
            quit_ = true;
        }
        eventCv_.notify_all();
        if (worker_.joinable()) worker_.join();
        channelEvents_.reset();
    }

    void bind(std::shared_ptr<platform::SimChannel> channel, platform::LockdownShimDelay delay)
    {
        std::lock_guard lock(bindingMutex_);
        // Before the channel goes: once reset returns no handler of the old channel runs.
        channelEvents_.reset();
        // Tells a bound channel from none: after bind(nullptr) this is false, and channelLocked()
        // opens the shim's own connection when next asked.
        bound_ = static_cast<bool>(channel);
        channel_ = std::move(channel);
        delay_ = std::move(delay);
        bool anyone = false;
        {
            std::lock_guard events(eventMutex_);
            anyone = !subscribers_.empty();
        }
        // With no subscribers nothing is opened or followed here; the next subscribe() does it.
        if (anyone && channelLocked()) followEventsLocked();
    }

    std::shared_ptr<platform::SimChannel> channel()
    {
        // The caller gets its own shared_ptr, so a request goes on outside the lock and a bind()
        // in the meantime cannot destroy the channel under it.
        std::lock_guard lock(bindingMutex_);
        return channelLocked();
    }

    platform::Result<QJsonValue, QString> call(const char* op, const QJsonObject& arguments = {})
    {
        auto link = channel();
        if (!link) return platform::Result<QJsonValue, QString>::failure(QStringLiteral("no simulated Mac"));
        return link->call(QString::fromLatin1(op), arguments);
    }

    bool available()
    {
        const auto reply = call(ld::kAvailable);
        return reply && reply.value().toBool();
    }

    // One request about a phone, after which the caller has spent the time the phone takes.
    PhoneAnswer ask(const char* op, const char* udid, QJsonObject arguments = {})
    {
        PhoneAnswer answer;
        if (!udid) {
            answer.detail = QStringLiteral("no UDID");
            return answer;
        }
        arguments.insert(QLatin1String(ld::kUdid), QString::fromUtf8(udid));
        const auto reply = call(op, arguments);
        // No delay is spent on these failures, since there is no reply to take one from.
        if (!reply || !reply.value().isObject()) {
            answer.detail = reply ? QStringLiteral("malformed answer of the simulated Mac")
                                  : QStringLiteral("simulated Mac: ") + reply.error();
            return answer;
        }
        answer.reply = reply.value().toObject();
        const QJsonValue code = answer.reply.value(QLatin1String(ld::kCode));
        answer.code = code.isDouble() ? static_cast<int32_t>(code.toInteger()) : kNotReachable;
        answer.detail = answer.reply.value(QLatin1String(ld::kDetail)).toString();
        spend(answer.reply.value(QLatin1String(ld::kDelayMs)).toInteger());
        return answer;
    }

    void spend(qint64 delayMs)
    {
        if (delayMs <= 0) return;
        // A delay of 7,200,000 ms is cut to 3,600,000 ms, one hour.
        const std::chrono::milliseconds delay(std::min(delayMs, kMaxDelayMs));
        platform::LockdownShimDelay wait;
        {
            // Copied under the lock and called after it is released; waiting with bindingMutex_
            // held would block the calls about other phones too.
            std::lock_guard lock(bindingMutex_);
            wait = delay_;
        }
        if (wait)
            wait(delay);
        else
            // The stand-in of a device that is slow to answer: the caller's thread is held as the real call holds it.
            std::this_thread::sleep_for(delay);
    }

    void* subscribe(lockdownShimDeviceEventCallback callback, void* context)
    {
        // available() takes bindingMutex_ through channel(), so it must run before the lock below;
        // the mutex is not recursive.
        if (!callback || !available()) return nullptr;
        std::lock_guard lock(bindingMutex_);
        if (!channelLocked()) return nullptr;
        // Must come before eventMutex_ is taken, as followEventsLocked() requires. An active
        // subscription is shared by the later subscribers.
        if (!channelEvents_.isActive()) followEventsLocked();
        std::lock_guard events(eventMutex_);
        // The thread starts with the first subscriber and then stays until destruction, even when
        // nobody is subscribed. It first blocks on eventMutex_, held here, so it sees the new
        // subscriber complete.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        // Handles count up from 1 and are not reused. 0 is kept free: it is the NULL of a failed
        // subscribe() and the "nobody" of running_.
        const std::uintptr_t handle = nextHandle_++;
        // If the next sequence is 5, events up to 4 still waiting in the queue are skipped for
        // this subscriber and event 5 is its first.
        subscribers_.emplace(handle, Subscriber{callback, context, nextSequence_});
        return reinterpret_cast<void*>(handle);
    }

    // Once this returns on a thread other than the worker, the callback is neither running nor
    // called again, so the caller may release its context. For that reason the caller must not
    // hold a lock the callback needs.
    void stop(void* handle)
    {
        const auto key = reinterpret_cast<std::uintptr_t>(handle);
        std::unique_lock lock(eventMutex_);
        subscribers_.erase(key);
        // A subscriber that stops from inside its own callback is the one running: nothing to wait for.
        if (std::this_thread::get_id() == worker_.get_id()) return;
        // run() clears running_ and notifies after each callback, which ends this wait. An unknown
        // or already stopped handle matches nothing and returns at once.
        eventCv_.wait(lock, [&] { return running_ != key; });
    }

    std::size_t subscriptionCount()
    {
        std::lock_guard lock(eventMutex_);
        return subscribers_.size();
    }

private:
    struct Subscriber {
        lockdownShimDeviceEventCallback callback = nullptr;
        void* context = nullptr;
        // The first event it is told about: none from before it subscribed.
        std::uint64_t since = 0;
    };
    // Owns its UDID bytes, because delivery happens later and on another thread than the one the
    // channel's fields arrived on.
    struct Event {
        std::uint64_t sequence = 0;
        int32_t kind = 0;
        QByteArray udid;
        int32_t usb = 0;
    };

    SimShim() = default;

    // Needs bindingMutex_ held. The connection opened here is kept in channel_ for later calls.
    std::shared_ptr<platform::SimChannel> channelLocked()
    {
        if (!channel_ && !bound_) {
            // Not bound: this process's simulated Mac, found as every sim backend finds it.
            const QString runtime = platform::Paths::fromEnvironment().runtime();
            channel_ = std::make_shared<platform::SocketSimChannel>(platform::SocketSimChannel::socketPath(runtime));
        }
        return channel_;
    }

    // With bindingMutex_ held and eventMutex_ not.
    void followEventsLocked()
    {
        const QStringList names{QString::fromLatin1(ld::kEventDevice)};
        // The handler takes eventMutex_ on the channel's side. Ending a subscription waits for a
        // running handler, so doing that with eventMutex_ held could deadlock.
        channelEvents_ = channel_->subscribe(names, [this](const QString& event, const QJsonObject& fields) {
            if (event != QLatin1String(ld::kEventDevice)) return;
            const QJsonValue kind = fields.value(QLatin1String(ld::kKind));
            const QString udid = fields.value(QLatin1String(ld::kUdid)).toString();
            if (!kind.isDouble() || udid.isEmpty()) return;
            {
                std::lock_guard events(eventMutex_);
                // Dropped while nobody listens, so the queue does not grow.
                if (subscribers_.empty()) return;
                // The number is drawn and the event queued under one lock, so queue order is
                // sequence order, which the comparison with since relies on.
                queue_.push_back(Event{nextSequence_++, static_cast<int32_t>(kind.toInteger()), udid.toUtf8(),
                                       fields.value(QLatin1String(ld::kUsb)).toBool() ? 1 : 0});
            }
            eventCv_.notify_all();
        });
    }

    // Delivers one event to all its subscribers before taking the next, with the lock released
    // around each callback so that callbacks may subscribe or stop.
    void run()
    {
        ::pthread_setname_np(::pthread_self(), "lockdown-shim");
        std::unique_lock lock(eventMutex_);
        for (;;) {
            eventCv_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            const Event event = queue_.front();
            queue_.pop_front();
            std::uintptr_t after = 0;
            for (;;) {
                // Looks the position up again by handle, because the map may change while the lock
                // is released and an iterator could dangle. With handles 1, 3 and 4, if 3 is
                // stopped during the callback of 1, the search past 1 finds 4.
                auto it = subscribers_.upper_bound(after);
                while (it != subscribers_.end() && it->second.since > event.sequence)
                    ++it;
                if (it == subscribers_.end()) break;
                after = it->first;
                // A copy, since stop() called from inside the callback erases the map entry.
                const Subscriber subscriber = it->second;
                // Set before the lock is released, so a stop() that gets in during the callback
                // knows to wait for it.
                running_ = after;
                lock.unlock();
                subscriber.callback(event.kind, event.udid.constData(), event.usb, subscriber.context);
                lock.lock();
                running_ = 0;
                eventCv_.notify_all();
                // Events still queued at shutdown are not delivered.
                if (quit_) return;
            }
        }
    }

    // Guards bound_, channel_, delay_ and channelEvents_.
    std::mutex bindingMutex_;
    bool bound_ = false;
    std::shared_ptr<platform::SimChannel> channel_;
    platform::LockdownShimDelay delay_;
    // After the channel, so it goes first.
    platform::SimSubscription channelEvents_;

    // Guards the members from here down, and is the lock eventCv_ waits with. That condition
    // serves both the worker waiting for events and stop() waiting for a callback, hence
    // notify_all().
    std::mutex eventMutex_;
    std::condition_variable eventCv_;
    std::map<std::uintptr_t, Subscriber> subscribers_;
    std::uintptr_t nextHandle_ = 1;
    std::uint64_t nextSequence_ = 1;
    std::deque<Event> queue_;
    std::uintptr_t running_ = 0;
    bool quit_ = false;
    std::thread worker_;
};

// Writes NULL for an empty text, so the caller's pointer is set either way. A text written here is
// the caller's to release with lockdownShimFree().
void setDetail(char** detail, const QString& text)
{
    if (detail) *detail = text.isEmpty() ? nullptr : copyText(text.toUtf8());
}

} // namespace

namespace platform {

void bindSimLockdownShim(std::shared_ptr<SimChannel> channel, LockdownShimDelay delay)
{
    SimShim::instance().bind(std::move(channel), std::move(delay));
}

std::size_t simLockdownShimSubscriptionCount()
{
    return SimShim::instance().subscriptionCount();
}

} // namespace platform

extern "C" {

int lockdownShimAvailable(void)
{
    return SimShim::instance().available() ? 1 : 0;
}

char* lockdownShimCopyDeviceList(void)
{
    const auto reply = SimShim::instance().call(ld::kDevices);
    // NULL means the list could not be read; with no devices the result is an empty string
    // instead.
    if (!reply || !reply.value().isArray()) return nullptr;
    QStringList lines;
    for (const QJsonValue& device : reply.value().toArray()) {
        const QString udid = device[QLatin1String(ld::kUdid)].toString();
        if (udid.isEmpty()) continue;
        // One line per device, UDID and transport parted by a tab, with no newline after the last.
        // Entries without a UDID are left out.
        lines.append(udid + QLatin1Char('\t') + device[QLatin1String(ld::kTransport)].toString());
    }
    return copyText(lines.join(QLatin1Char('\n')).toUtf8());
}

void* lockdownShimSubscribeDeviceEvents(lockdownShimDeviceEventCallback callback, void* context)
{
    return SimShim::instance().subscribe(callback, context);
}

void lockdownShimStopDeviceEvents(void* handle)
{
    if (handle) SimShim::instance().stop(handle);
}

char* lockdownShimCopyDeviceValues(const char* udid, int32_t* error)
{
    const PhoneAnswer answer = SimShim::instance().ask(ld::kValues, udid);
    char* xml = answer.code == 0 ? xmlPropertyList(answer.reply.value(QLatin1String(ld::kValuesKey))) : nullptr;
    // Code 0 with no property list is reported as kNotReachable, so a NULL result does not come
    // with error 0.
    if (error) *error = answer.code == 0 && !xml ? kNotReachable : answer.code;
    return xml;
}

char* lockdownShimCopyBatteryRegistry(const char* udid, char** detail, int32_t* error)
{
    const PhoneAnswer answer = SimShim::instance().ask(ld::kBattery, udid);
    char* xml = answer.code == 0 ? xmlPropertyList(answer.reply.value(QLatin1String(ld::kRegistry))) : nullptr;
    if (error) *error = answer.code == 0 && !xml ? kNotReachable : answer.code;
    // Set on success as well as failure, whenever the reply carries a text.
    setDetail(detail, answer.detail);
    return xml;
}

char* lockdownShimCopyCompanionValues(const char* phoneUdid, const char* keys, char** detail, int32_t* status)
{
    QJsonArray keyList;
    // Blank parts are dropped and the rest trimmed: "A, ,B" asks for A and B. NULL keys give an
    // empty list, and the request is still sent.
    for (const QString& key : QString::fromUtf8(keys ? keys : "").split(QLatin1Char(',')))
        if (!key.trimmed().isEmpty()) keyList.append(key.trimmed());
    const PhoneAnswer answer =
        SimShim::instance().ask(ld::kCompanion, phoneUdid, {{QLatin1String(ld::kKeys), keyList}});
    char* xml = answer.code == 0 ? xmlPropertyList(answer.reply.value(QLatin1String(ld::kAnswer))) : nullptr;
    if (status) *status = answer.code == 0 && !xml ? kNotReachable : answer.code;
    setDetail(detail, answer.detail);
    return xml;
}

int32_t lockdownShimEnableWifiSync(const char* udid, char** detail)
{
    const PhoneAnswer answer = SimShim::instance().ask(ld::kWifiSync, udid);
    setDetail(detail, answer.detail);
    const QJsonValue status = answer.reply.value(QLatin1String(ld::kStatus));
    return status.isDouble() ? static_cast<int32_t>(status.toInteger()) : 0;
}

void lockdownShimFree(char* text)
{
    // Matches the malloc() in copyText(); NULL is allowed.
    std::free(text);
}

} // extern "C"
