/*
 * Reads the batteries of Apple Watches through the iPhones they belong to and hands them to the
 * Bluetooth device service as devices. Timers, phone events and readIfDue lead on the main thread
 * to startRead, which sends performRead to a serial queue where the phones are queried. Its
 * results are posted back to finishRead, which updates the readings, cooldowns, next due time and
 * status, then pushes the devices. Code on the queue works on copies and a weak reference that is
 * locked only in the step posted back. A start completes only once the queue has answered, and an
 * answer to a start that stop has ended is dropped.
 */
#include "devices/mobile/CompanionWatchSource.h"

#include "devices/BluetoothDeviceService.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/lockdown/LockdownShim.h"

#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace foundation;

using namespace std::chrono_literals;

namespace devices {

namespace {

using Status = CompanionWatchSource::Status;

const QString kLogPrefix = QStringLiteral("Watch relay: ");
const QString kProbePrefix = QStringLiteral("Watch relay probe: ");
// Foundation's distant past: earlier than any time the scheduler gives.
const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

// Period of the repeating tick. A tick starts a read only when nextReadAt_ has come, so this is
// how often the due time is looked at, not how often phones are read.
constexpr qint64 kCheckPeriodSeconds = 60;
// The check may come this much late together with other wake-ups.
constexpr std::chrono::seconds kCheckTolerance{10};
constexpr qint64 kFirstReadDelaySeconds = 5;
// Past this age a running read is logged once. It is not aborted, and no second read is started
// beside it.
constexpr qint64 kWedgeSeconds = 120;
// Shortest gap between two attempts for readIfDue and for phones that appear on Wi-Fi; USB and
// pairing events do not wait for it.
constexpr qint64 kMinimumReadSpacingSeconds = 60;
constexpr qint64 kQuickRetryWindowSeconds = 120;
// Up to this age (15 minutes) a reading shows its watch as connected and keeps the status at ok.
// From there to kFreshAgeSeconds (90 minutes) the watch stays listed but unconnected, and after
// that its reading is dropped.
constexpr qint64 kConnectedAgeSeconds = 900;
constexpr qint64 kFreshAgeSeconds = 5400;
constexpr qint64 kIdentityAgeSeconds = 86400;
// How long a phone that answered without a watch is skipped; a phone that declined trust is
// skipped for a day. A USB plug-in or a completed pairing lifts either cooldown for the next read.
constexpr qint64 kNoWatchCooldownSeconds = 3600;
constexpr qint64 kDeclinedCooldownSeconds = 86400;
constexpr qint64 kQuickRetrySeconds = 10;
constexpr qint64 kNoPhoneNoEventsSeconds = 120;
// A soon tick fires this much after the due time it was made for, so that it does not arrive just
// before nextReadAt_ and do nothing.
constexpr double kSoonReadSlackSeconds = 0.2;
// Wait after each failed read in a row: 3, 5, 10, 20, then 30 minutes. finishRead caps its index
// at 4, so a change in length here needs a change there.
constexpr qint64 kBackOffSeconds[] = {180, 300, 600, 1200, 1800};

// Statuses of a phone that did not answer which finishRead treats as a lock or trust matter; any
// other status counts as a plain failure.
constexpr std::int32_t kLockedStatus = -17;
constexpr std::int32_t kDeclinedStatus = -18;
constexpr std::int32_t kTrustPendingStatus = -19;

QString kindName(Status::Kind kind)
{
    switch (kind) {
    case Status::Kind::noPhone:
        return QStringLiteral("noPhone");
    case Status::Kind::ok:
        return QStringLiteral("ok");
    case Status::Kind::off:
        return QStringLiteral("off");
    case Status::Kind::searching:
        return QStringLiteral("searching");
    case Status::Kind::phoneLocked:
        return QStringLiteral("phoneLocked");
    case Status::Kind::noWatch:
        return QStringLiteral("noWatch");
    case Status::Kind::failing:
        return QStringLiteral("failing");
    }
    // Reached only by a value outside the enumerators above.
    return QStringLiteral("off");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Seconds from `from` to `to`, fractional.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// Whether `to` lies more than `seconds` after `from`, to the millisecond.
bool isLongerThan(const QDateTime& from, const QDateTime& to, qint64 seconds)
{
    return from.msecsTo(to) > seconds * 1000;
}

// Inclusive, unlike isLongerThan: a read exactly 60.000 s after the last attempt is allowed, while
// a reading exactly 900.000 s old still counts as connected.
bool isAtLeast(const QDateTime& from, const QDateTime& to, qint64 seconds)
{
    return from.msecsTo(to) >= seconds * 1000;
}

// Fractions below a millisecond are cut off: 1.5 s adds 1500 ms.
QDateTime secondsAfter(const QDateTime& time, double seconds)
{
    return time.addMSecs(static_cast<qint64>(seconds * 1000.0));
}

} // namespace

// --- Status ---------------------------------------------------------------------------------------------------

QString CompanionWatchSource::Status::description() const
{
    switch (kind) {
    case Kind::noPhone:
        return kindName(kind) + QStringLiteral("(everSetUp: ") + boolText(everSetUp) + QLatin1Char(')');
    case Kind::ok:
        return kindName(kind) + QStringLiteral("(percent: ") + QString::number(percent) + QStringLiteral(", at: ") +
               at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000, canUnplug: ") +
               boolText(canUnplug) + QLatin1Char(')');
    default:
        return kindName(kind);
    }
}

// Only the fields that belong to the kind are compared, so two searching statuses are equal
// whatever percent or time they carry. setStatus relies on this to tell the service about real
// changes only.
bool CompanionWatchSource::Status::operator==(const Status& other) const
{
    if (kind != other.kind) return false;
    if (kind == Kind::noPhone) return everSetUp == other.everSetUp;
    if (kind == Kind::ok) return percent == other.percent && at == other.at && canUnplug == other.canUnplug;
    return true;
}

// --- events ---------------------------------------------------------------------------------------------------

// The subscription's context. It never points at the relay itself: an event raised while the relay stops or goes
// finds only an expired weak reference. Freed after lockdownShimStopDeviceEvents has returned, when the shim
// guarantees no callback of the subscription runs any more.
struct CompanionWatchSource::EventToken {
    std::weak_ptr<CompanionWatchSource*> relay;
    // Outlives the relay, and so the subscription.
    platform::Scheduler* scheduler;
};

// Called by the shim, so it does no work of its own: it copies the id, because the posted step
// runs after this call has returned, and leaves the rest to the scheduler. A connection other than
// 0 means USB.
void CompanionWatchSource::deviceEventCallback(std::int32_t event, const char* udid, std::int32_t connection,
                                               void* context)
{
    if (!udid || !context) return;
    const auto* token = static_cast<const EventToken*>(context);
    token->scheduler->post([relay = token->relay, event, id = QString::fromUtf8(udid), isUSB = connection != 0] {
        if (const auto self = relay.lock()) (*self)->handleDeviceEvent(event, id, isUSB);
    });
}

// A subscription made on the queue for a start that has not completed yet. The start takes it; otherwise it ends
// with this object, wherever the hand-back is run or dropped.
struct CompanionWatchSource::PendingEvents {
    void* handle = nullptr;
    EventToken* token = nullptr;

    // Not copyable, because two owners would stop the same subscription and free the same token
    // twice.
    PendingEvents() = default;
    PendingEvents(const PendingEvents&) = delete;
    PendingEvents& operator=(const PendingEvents&) = delete;
    ~PendingEvents()
    {
        // The subscription ends before its token is freed, since a callback may use the token
        // until the stop call returns.
        if (handle) lockdownShimStopDeviceEvents(handle);
        delete token;
    }
};

// Does nothing without a subscription, so stop and the destructor may both call it. The token must
// be deleted after the shim's stop call, not before.
void CompanionWatchSource::endEventSubscription()
{
    if (!eventsHandle_) return;
    lockdownShimStopDeviceEvents(eventsHandle_);
    eventsHandle_ = nullptr;
    delete eventsToken_;
    eventsToken_ = nullptr;
}

// Turns a phone event into an early read. Event 2 is a completed pairing, 1 an arrival and 0 a
// departure; a departure from Wi-Fi is ignored. Pairing and plugging in also open the quick-retry
// window and put the phone on the forced list, so that its cooldown does not hide it from the next
// read.
void CompanionWatchSource::handleDeviceEvent(int event, const QString& udid, bool isUSB)
{
    assertMainThread();
    if (!isStarted_) return;
    const QString label = watchrelay::phoneLabel(udid);
    const QDateTime now = context_.scheduler.now();
    if (event == 2) {
        context_.log.log(kLogPrefix + label + QStringLiteral(" completed pairing (Trust tapped)"));
        quickRetryUntil_ = now.addSecs(kQuickRetryWindowSeconds);
        forceReadUDIDs_.insert(udid);
        scheduleSoonRead(1);
    } else if (event == 1 && isUSB) {
        context_.log.log(kLogPrefix + label + QStringLiteral(" plugged in"));
        quickRetryUntil_ = now.addSecs(kQuickRetryWindowSeconds);
        forceReadUDIDs_.insert(udid);
        scheduleSoonRead(3);
    } else if (event == 0 && isUSB) {
        context_.log.log(kLogPrefix + label + QStringLiteral(" unplugged"));
        scheduleSoonRead(5);
    } else if (event == 1) {
        // A phone on the network announces itself often; only one that has not been read for a minute counts.
        if (lastAttemptAt_ && !isAtLeast(*lastAttemptAt_, now, kMinimumReadSpacingSeconds)) return;
        context_.log.log(kLogPrefix + label + QStringLiteral(" appeared on Wi-Fi"));
        scheduleSoonRead(3);
    }
}

// Brings the next read forward and sets a one-off tick for it, so the read need not wait for the
// minute timer. During a read it only leaves a note, which finishRead turns into a new request.
void CompanionWatchSource::scheduleSoonRead(double seconds)
{
    assertMainThread();
    if (isReading_) {
        readRequestedDuringRead_ = true;
        return;
    }
    const QDateTime target = secondsAfter(context_.scheduler.now(), seconds);
    // The due time only moves earlier. With a read due in 300 s, a call with 3 makes it due in 3 s
    // and ticks at 3.2 s; with one due in 1 s, the due time stays.
    if (target < nextReadAt_) nextReadAt_ = target;
    // Handles of ticks that have fired are dropped here, so the list does not grow with every
    // event.
    std::erase_if(soonTicks_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    soonTicks_.push_back(context_.scheduler.schedule(platform::durationFromSeconds(seconds + kSoonReadSlackSeconds),
                                                     [this] { tick(); }));
}

// --- lifecycle ------------------------------------------------------------------------------------------------

CompanionWatchSource::CompanionWatchSource(BluetoothDeviceService& service, platform::UserDefaults& defaults,
                                           DeviceSourceContext context)
    : service_(&service), ownerThread_(service.thread()), defaults_(defaults), context_(context),
      queue_(std::make_unique<platform::SerialQueue>(QString::fromLatin1(kQueueLabel))), nextReadAt_(kDistantPast),
      quickRetryUntil_(kDistantPast), alive_(std::make_shared<CompanionWatchSource*>(this))
{
}

CompanionWatchSource::~CompanionWatchSource()
{
    endEventSubscription();
}

void CompanionWatchSource::assertMainThread() const
{
    Q_ASSERT(QThread::currentThread() == ownerThread_);
}

bool CompanionWatchSource::shimAvailable()
{
    return lockdownShimAvailable() != 0;
}

// Takes the shared answer rather than the relay, so it can run on the queue after the relay has
// gone. Relaxed order is enough because the value stands alone and announces no other data.
bool CompanionWatchSource::askShim(ShimAnswer& answer)
{
    const bool available = shimAvailable();
    answer.store(available ? ShimAnswerValue::available : ShimAnswerValue::unavailable, std::memory_order_relaxed);
    return available;
}

void CompanionWatchSource::setStatus(const Status& status)
{
    if (status == status_) return;
    status_ = status;
    if (service_) service_->setWatchRelayStatus(status_);
}

// Only begins the start: isStarted_ stays false until completeStart gets the queue's answer.
// Further calls in the meantime do nothing.
void CompanionWatchSource::start()
{
    assertMainThread();
    if (isStarted_ || startPending_) return;
    startPending_ = true;
    // Gives this start its own number. If start takes 1, a stop raises the count to 2 and another
    // start takes 3, so the late answer carrying 1 matches nothing and is dropped.
    const std::uint64_t attempt = ++startAttempt_;
    // Both shim calls may wait on the shim, so they run on the queue; the rest of the start waits for the answer.
    queue_->async([attempt, subscribe = !eventsHandle_, relay = std::weak_ptr<CompanionWatchSource*>(alive_),
                   scheduler = &context_.scheduler, answer = shimAnswer_] {
        // The relay went before the queue got here, so no subscription is made for it.
        if (relay.expired()) return;
        const bool available = askShim(*answer);
        auto events = std::make_shared<PendingEvents>();
        if (available && subscribe) {
            auto token = std::make_unique<EventToken>(EventToken{relay, scheduler});
            events->handle = lockdownShimSubscribeDeviceEvents(&CompanionWatchSource::deviceEventCallback, token.get());
            // The token changes hands only when the subscription exists; otherwise the unique_ptr
            // frees it.
            if (events->handle) events->token = token.release();
        }
        scheduler->post([relay, attempt, available, events = std::move(events)] {
            if (const auto self = relay.lock()) (*self)->completeStart(attempt, available, *events);
        });
    });
}

// Second half of start, on the main thread. On either early return a subscription in events is
// left where it is, and the PendingEvents destructor ends it. When the shim is unavailable the
// relay stays stopped, and a later start asks again.
void CompanionWatchSource::completeStart(std::uint64_t attempt, bool available, PendingEvents& events)
{
    assertMainThread();
    if (!startPending_ || attempt != startAttempt_) return;
    startPending_ = false;
    if (!available) return;
    isStarted_ = true;
    setStatus(Status::of(Status::Kind::searching));
    consecutiveFailures_ = 0;
    quickRetryUntil_ = kDistantPast;
    // The first read after a start asks every listed phone, even those whose cooldown is still
    // running.
    bypassCooldownOnce_ = true;
    if (!eventsHandle_) {
        if (events.handle) {
            // Emptying both fields hands the subscription to the relay; otherwise the
            // PendingEvents destructor would end it right after this start.
            eventsHandle_ = std::exchange(events.handle, nullptr);
            eventsToken_ = std::exchange(events.token, nullptr);
        } else {
            context_.log.log(kLogPrefix + QStringLiteral("device events unavailable, relying on the timer"));
        }
    }
    nextReadAt_ = context_.scheduler.now().addSecs(kFirstReadDelaySeconds);
    // The handles are members, so neither timer outlives the relay.
    timer_ = context_.scheduler.scheduleRepeatingWithTolerance(std::chrono::seconds(kCheckPeriodSeconds),
                                                               kCheckTolerance, [this] { tick(); });
    firstTick_ = context_.scheduler.schedule(std::chrono::seconds(kFirstReadDelaySeconds), [this] { tick(); });
    context_.log.log(kLogPrefix + QStringLiteral("started"));
}

// Ends the timers and events, forgets the readings and empties the service's watch list. Cooldowns
// and identities stay for the next start. A read already on the queue is not cancelled: isReading_
// stays set until its results arrive, so a quick restart cannot begin a second one.
void CompanionWatchSource::stop()
{
    assertMainThread();
    if (startPending_) {
        // Its answer finds another count and is dropped.
        startPending_ = false;
        ++startAttempt_;
    }
    if (!isStarted_) return;
    isStarted_ = false;
    timer_.cancel();
    firstTick_.cancel();
    soonTicks_.clear();
    endEventSubscription();
    readings_.clear();
    // An empty signature stands for an empty list, which is what the service is given below; the
    // first reading after a restart therefore differs and is pushed.
    lastPushedSignature_.clear();
    setStatus(Status::off());
    if (service_) {
        service_->watchDevices = service_->collapseDuplicateIDs({}, QString::fromLatin1(kSourceName));
        service_->recomputeDevices();
    }
    context_.log.log(kLogPrefix + QStringLiteral("stopped"));
}

void CompanionWatchSource::tick()
{
    assertMainThread();
    if (!isStarted_) return;
    // Pushed on every tick, before any read, because readings age without one: a watch turns
    // unconnected after 15 minutes and disappears after 90.
    pushDevices();
    const QDateTime now = context_.scheduler.now();
    if (isReading_) {
        if (!wedgeLogged_ && readStartedAt_) {
            const double running = secondsBetween(*readStartedAt_, now);
            if (running > kWedgeSeconds) {
                wedgeLogged_ = true;
                context_.log.log(kLogPrefix + QStringLiteral("read still running after ") +
                                 QString::number(static_cast<qint64>(running)) +
                                 QStringLiteral(" s, not starting another"));
            }
        }
        return;
    }
    if (now >= nextReadAt_) startRead();
}

// A read on request. It ignores nextReadAt_, and so any back-off, and asks only that the last
// attempt began at least 60 s ago.
void CompanionWatchSource::readIfDue()
{
    assertMainThread();
    if (!isStarted_ || isReading_) return;
    const QDateTime now = context_.scheduler.now();
    if (lastAttemptAt_ && !isAtLeast(*lastAttemptAt_, now, kMinimumReadSpacingSeconds)) return;
    startRead();
}

// Seconds to the next read when nothing went wrong. Scan modes paused and minimal win over
// everything: a charging watch at 15 % is read every 900 s there, but every 120 s in other modes.
// Without readings the answer is 300 or 900.
double CompanionWatchSource::readInterval() const
{
    if (scanMode == DeviceScanMode::paused || scanMode == DeviceScanMode::minimal) return 900;
    const bool needsCloserLook = std::any_of(readings_.begin(), readings_.end(), [](const auto& entry) {
        return entry.second.isCharging || entry.second.percent <= 20;
    });
    return needsCloserLook ? 120 : 300;
}

// --- one read -------------------------------------------------------------------------------------------------

std::set<QString> CompanionWatchSource::handledWifiSyncUDIDs() const
{
    std::set<QString> handled;
    const auto stored = defaults_.arrayForKey(QString::fromLatin1(kWifiSyncHandledKey));
    if (!stored) return handled;
    for (const platform::Value& item : *stored) {
        const auto udid = item.asString();
        // One entry that is not a string makes the whole stored list count as empty.
        if (!udid) return {};
        handled.insert(*udid);
    }
    return handled;
}

// Fixes on the main thread all that the read needs, then passes copies to the queue. Callers must
// have checked that no read is running.
void CompanionWatchSource::startRead()
{
    assertMainThread();
    const QDateTime now = context_.scheduler.now();
    isReading_ = true;
    readStartedAt_ = now;
    lastAttemptAt_ = now;
    wedgeLogged_ = false;

    std::set<QString> skip;
    // A phone is skipped while either cooldown lies in the future, unless an event forced it. The
    // bypass and the forced list are both used up by this read, whatever it brings.
    if (!bypassCooldownOnce_) {
        for (const auto* cooldowns : {&noWatchUntil_, &declinedUntil_})
            for (const auto& [udid, until] : *cooldowns)
                if (until > now) skip.insert(udid);
        for (const QString& udid : forceReadUDIDs_)
            skip.erase(udid);
    }
    bypassCooldownOnce_ = false;
    forceReadUDIDs_.clear();

    // The full key set is asked for when no identity is known or one of them is more than a day
    // old; otherwise the battery keys do.
    const bool identitiesStale =
        identities_.empty() || std::any_of(identities_.begin(), identities_.end(), [&now](const auto& entry) {
            return isLongerThan(entry.second.fetchedAt, now, kIdentityAgeSeconds);
        });
    const char* keys = identitiesStale ? watchrelay::kFullKeys : watchrelay::kBatteryKeys;
    queue_->async([skip = std::move(skip), keys, handled = handledWifiSyncUDIDs(),
                   relay = std::weak_ptr<CompanionWatchSource*>(alive_), scheduler = &context_.scheduler,
                   now] { performRead(skip, keys, handled, relay, *scheduler, now); });
}

// Runs on the queue and is handed everything it uses. The weak reference is locked only in the
// posted step, so the relay is not touched from here.
void CompanionWatchSource::performRead(const std::set<QString>& skip, const char* keys,
                                       const std::set<QString>& handled, std::weak_ptr<CompanionWatchSource*> relay,
                                       platform::Scheduler& scheduler, const QDateTime& startedAt)
{
    const std::vector<PhoneEntry> phones = listPhones();
    std::vector<PhoneResult> results;
    for (const PhoneEntry& phone : phones)
        if (!skip.contains(phone.udid)) results.push_back(readPhone(phone, keys, handled));
    // Counts every listed phone, skipped ones included, so finishRead can tell no phone from
    // phones that were left alone.
    const int phoneCount = static_cast<int>(phones.size());
    const int skippedCount = static_cast<int>(skip.size());
    scheduler.post([relay = std::move(relay), phoneCount, skippedCount, results = std::move(results), startedAt] {
        const auto self = relay.lock();
        if (!self) return;
        CompanionWatchSource& source = **self;
        // The queue has no clock of its own: the read's duration is measured on the main thread, from its start
        // to the arrival of its results.
        const double elapsed = secondsBetween(startedAt, source.context_.scheduler.now());
        source.finishRead(phoneCount, skippedCount, results, elapsed);
    });
}

// The shim's text is copied, then given back through the shim's own free function. No text gives
// an empty list, which finishRead treats as no phone.
std::vector<CompanionWatchSource::PhoneEntry> CompanionWatchSource::listPhones()
{
    char* text = lockdownShimCopyDeviceList();
    if (!text) return {};
    const QByteArray copy(text);
    lockdownShimFree(text);
    return watchrelay::parsePhoneList(copy);
}

std::optional<QByteArray> CompanionWatchSource::companionValuesText(const QString& udid, const char* keys,
                                                                    char** detail, std::int32_t* status)
{
    // The temporary UTF-8 copy of the id lives until the end of this statement, so the pointer is
    // valid during the call but must not be kept.
    char* answer = lockdownShimCopyCompanionValues(udid.toUtf8().constData(), keys, detail, status);
    if (!answer) return std::nullopt;
    const QByteArray copy(answer);
    lockdownShimFree(answer);
    return copy;
}

CompanionWatchSource::PhoneResult CompanionWatchSource::queryCompanionValues(const PhoneEntry& phone, const char* keys)
{
    std::int32_t status = 0;
    char* detail = nullptr;
    const auto answer = companionValuesText(phone.udid, keys, &detail, &status);
    std::optional<QString> detailText;
    // The detail is a separate allocation and is freed whether or not there was an answer.
    if (detail) {
        detailText = QString::fromUtf8(detail);
        lockdownShimFree(detail);
    }
    return watchrelay::phoneResultFromAnswer(phone, answer, status, detailText);
}

CompanionWatchSource::PhoneResult CompanionWatchSource::readPhone(const PhoneEntry& phone, const char* keys,
                                                                  const std::set<QString>& handled)
{
    PhoneResult result = queryCompanionValues(phone, keys);
    // Wi-Fi sync is tried only over USB, only after the phone has shown a watch, and only if it is
    // not yet on the handled list.
    if (phone.transport == QLatin1String(watchrelay::kUSBTransport) && !result.watches.empty() &&
        !handled.contains(phone.udid)) {
        WifiSyncOutcome sync = enableWifiSync(phone.udid);
        result.wifiSync = sync.status;
        result.wifiSyncDetail = std::move(sync.detail);
    }
    return result;
}

CompanionWatchSource::WifiSyncOutcome CompanionWatchSource::enableWifiSync(const QString& udid)
{
    char* detail = nullptr;
    WifiSyncOutcome outcome;
    outcome.status = lockdownShimEnableWifiSync(udid.toUtf8().constData(), &detail);
    if (detail) {
        outcome.detail = QString::fromUtf8(detail);
        lockdownShimFree(detail);
    }
    return outcome;
}

// --- results --------------------------------------------------------------------------------------------------

void CompanionWatchSource::finishRead(int phoneCount, int skippedCount, const std::vector<PhoneResult>& results,
                                      double elapsed)
{
    assertMainThread();
    // Cleared before the check for a stopped relay; otherwise a read that ends after stop would
    // block all reads after the next start.
    isReading_ = false;
    readStartedAt_.reset();
    if (!isStarted_) return;

    const QDateTime now = context_.scheduler.now();
    std::set<QString> handled = handledWifiSyncUDIDs();
    bool gotReading = false, canUnplug = false, failure = false, locked = false, noWatch = false;

    for (const PhoneResult& result : results) {
        if (result.wifiSync) {
            // Other outcomes leave the phone off the list, so the next USB read that finds a watch
            // tries again. The set is updated before the watches are looked at, so the very read
            // that handled the phone can already report canUnplug.
            if (*result.wifiSync == 1 || *result.wifiSync == 2) handled.insert(result.udid);
            context_.log.log(kLogPrefix + QStringLiteral("Wi-Fi sync for ") + watchrelay::phoneLabel(result.udid) +
                             QStringLiteral(": ") +
                             (result.wifiSyncDetail ? platform::escapedForLog(*result.wifiSyncDetail)
                                                    : QStringLiteral("no detail")));
        }
        if (!result.answered) {
            if (result.lockdownStatus == kLockedStatus || result.lockdownStatus == kTrustPendingStatus) {
                locked = true;
            } else if (result.lockdownStatus == kDeclinedStatus) {
                // startRead skips the phone until this time or until an event forces it. For the
                // status a declined phone counts as locked.
                declinedUntil_[result.udid] = now.addSecs(kDeclinedCooldownSeconds);
                context_.log.log(kLogPrefix + watchrelay::phoneLabel(result.udid) +
                                 QStringLiteral(" declined trust, leaving it alone until it's plugged in again"));
                locked = true;
            } else {
                failure = true;
            }
            continue;
        }
        declinedUntil_.erase(result.udid);
        if (result.watches.empty()) {
            noWatchUntil_[result.udid] = now.addSecs(kNoWatchCooldownSeconds);
            noWatch = true;
            continue;
        }
        noWatchUntil_.erase(result.udid);
        for (const WatchResult& watch : result.watches) {
            // An answer with neither name nor model leaves the stored identity and its fetch time
            // alone, so a battery-only read does not wipe the name.
            if (watch.name || watch.productType) identities_[watch.udid] = Identity{watch.name, watch.productType, now};
            // A watch without a percentage marks the read as failed, but another watch's reading
            // still decides the due time below.
            if (!watch.percent) {
                failure = true;
                continue;
            }
            readings_[watch.udid] = Reading{*watch.percent, watch.isCharging.value_or(false), now};
            if (result.transport == QLatin1String(watchrelay::kUSBTransport) && handled.contains(result.udid))
                canUnplug = true;
            gotReading = true;
        }
    }

    const QString handledKey = QString::fromLatin1(kWifiSyncHandledKey);
    // Written only when something was added. The set iterates in order, so the stored array is
    // sorted.
    if (handledWifiSyncUDIDs() != handled) {
        platform::Value::Array sorted;
        for (const QString& udid : handled)
            sorted.emplace_back(udid);
        defaults_.set(handledKey, platform::Value(std::move(sorted)));
    }
    // Kept from the last read that brought a reading, because an older reading may still be shown
    // as ok after a failed read.
    if (gotReading) lastReadingCanUnplug_ = canUnplug;
    const bool quick = now < quickRetryUntil_;

    if (gotReading) {
        consecutiveFailures_ = 0;
        quickRetryUntil_ = kDistantPast;
        nextReadAt_ = secondsAfter(now, readInterval());
    } else if (phoneCount == 0) {
        // With device events a new phone announces itself, so the normal interval is enough;
        // without them the next look is due in 120 s.
        consecutiveFailures_ = 0;
        nextReadAt_ = eventsHandle_ ? secondsAfter(now, readInterval()) : now.addSecs(kNoPhoneNoEventsSeconds);
    } else if (failure || locked) {
        // Within two minutes of a plug-in or pairing, while the user may still be unlocking the
        // phone, a failure is due again in 10 s and does not count towards the back-off.
        if (quick) {
            nextReadAt_ = now.addSecs(kQuickRetrySeconds);
        } else {
            // The count is read before it is raised: the first failure waits 180 s, the second 300
            // s, the fifth and later ones 1800 s.
            nextReadAt_ = now.addSecs(kBackOffSeconds[std::min(consecutiveFailures_, 4)]);
            ++consecutiveFailures_;
        }
    } else {
        consecutiveFailures_ = 0;
        nextReadAt_ = secondsAfter(now, readInterval());
    }

    if (readRequestedDuringRead_) {
        // Must follow the choice of nextReadAt_, which would overwrite the earlier time, and the
        // clearing of isReading_, without which the request would only be noted again.
        readRequestedDuringRead_ = false;
        scheduleSoonRead(2);
    }

    // Cooldowns from earlier reads count too, so a phone that answered without a watch within the
    // last hour gives noWatch even after it has gone.
    const bool anyNoWatch = std::any_of(noWatchUntil_.begin(), noWatchUntil_.end(),
                                        [&now](const auto& entry) { return entry.second > now; });
    const Reading* newest = nullptr;
    for (const auto& [udid, reading] : readings_)
        if (!newest || reading.at > newest->at) newest = &reading;

    // A recent reading outranks this read's outcome: if the last reading is 10 minutes old and
    // this read failed, the status stays ok with that reading.
    if (newest && !isLongerThan(newest->at, now, kConnectedAgeSeconds)) {
        setStatus(Status::ok(newest->percent, newest->at, lastReadingCanUnplug_));
    } else if (phoneCount == 0) {
        const auto stored = defaults_.arrayForKey(handledKey);
        // A non-empty handled list serves as the sign that a phone was set up before.
        setStatus(anyNoWatch ? Status::of(Status::Kind::noWatch) : Status::noPhone(stored && !stored->empty()));
    } else if (locked) {
        setStatus(Status::of(Status::Kind::phoneLocked));
    } else if (failure) {
        setStatus(Status::of(quick ? Status::Kind::searching : Status::Kind::failing));
    } else {
        // With no results, because each listed phone was skipped, the status is noWatch.
        setStatus(Status::of(!results.empty() && !noWatch ? Status::Kind::failing : Status::Kind::noWatch));
    }

    lastOutcomeLine_ = watchrelay::outcomeLine(phoneCount, skippedCount, results, elapsed);
    context_.log.log(kLogPrefix + lastOutcomeLine_);
    pushDevices();
}

// --- the watches as devices -----------------------------------------------------------------------------------

std::vector<BluetoothDevice> CompanionWatchSource::devicesAt(const QDateTime& now) const
{
    std::vector<BluetoothDevice> devices;
    for (const auto& [udid, reading] : readings_) {
        BluetoothDevice device;
        device.id = QStringLiteral("watch:") + udid;
        device.aliasIDs = {device.id};
        const auto identity = identities_.find(udid);
        if (identity != identities_.end() && identity->second.name && !identity->second.name->isEmpty())
            device.name = *identity->second.name;
        else
            device.name = localized(QStringLiteral("Apple Watch"), "DeviceKind fallback name");
        device.kind = DeviceKind::appleWatch;
        device.batteries = {
            BluetoothBattery{BluetoothBattery::Slot::single, reading.percent, reading.isCharging, false}};
        device.isConnected = !isLongerThan(reading.at, now, kConnectedAgeSeconds);
        device.isReadingLive = true;
        device.lastSeen = reading.at;
        device.source = BluetoothDevice::Source::companionProxy;
        devices.push_back(std::move(device));
    }
    return devices;
}

// A text of what matters about the list, used to notice changes. The list is taken by value
// because it is sorted here, so the order of the readings makes no difference. A missing
// percentage is written as -1.
QString CompanionWatchSource::signature(std::vector<BluetoothDevice> devices)
{
    std::sort(devices.begin(), devices.end(),
              [](const BluetoothDevice& a, const BluetoothDevice& b) { return a.id < b.id; });
    QStringList texts;
    for (const BluetoothDevice& device : devices) {
        const bool charging = std::any_of(device.batteries.begin(), device.batteries.end(),
                                          [](const BluetoothBattery& battery) { return battery.isCharging; });
        // An unconnected watch is stamped with its reading's minute, so time passing alone changes nothing.
        const qint64 minute = device.isConnected ? 0 : device.lastSeen.toSecsSinceEpoch() / 60;
        // A connected watch has 0 as its minute, so a newer reading with the same values gives the
        // same text and no push. An unconnected one last seen at second 3725 has 62.
        texts << QStringList{device.id,
                             device.name,
                             QString::number(device.lowestPercent().value_or(-1)),
                             boolText(charging),
                             boolText(device.isConnected),
                             QString::number(minute)}
                     .join(QLatin1Char('|'));
    }
    return texts.join(QLatin1Char(';'));
}

// Drops readings older than 90 minutes, then passes the list to the service only if its signature
// changed. Called on every tick, so in the usual case it ends without a recompute.
void CompanionWatchSource::pushDevices()
{
    assertMainThread();
    const QDateTime now = context_.scheduler.now();
    std::erase_if(readings_,
                  [&now](const auto& entry) { return isLongerThan(entry.second.at, now, kFreshAgeSeconds); });
    const std::vector<BluetoothDevice> devices = devicesAt(now);
    QString text = signature(devices);
    if (text == lastPushedSignature_) return;
    lastPushedSignature_ = std::move(text);
    if (!service_) return;
    service_->watchDevices = service_->collapseDuplicateIDs(devices, QString::fromLatin1(kSourceName));
    service_->recomputeDevices();
}

// --- report and probe -----------------------------------------------------------------------------------------

QStringList CompanionWatchSource::statusReport() const
{
    // Reports the answer already at hand and asks for a new one for the next report; waiting for
    // the queue here could hold up the main thread behind a running read.
    const bool available = shimAnswer_->load(std::memory_order_relaxed) == ShimAnswerValue::available;
    refreshShimAnswer();
    QStringList lines;
    lines << QStringLiteral("Apple Watch relay: ") + (isStarted_ ? QStringLiteral("on") : QStringLiteral("off")) +
                 QStringLiteral(" (shim ") + (available ? QStringLiteral("available") : QStringLiteral("unavailable")) +
                 QStringLiteral(", status ") + status_.description() + QLatin1Char(')');
    if (!isStarted_) return lines;
    lines << QStringLiteral("  plug/unplug events: ") +
                 (eventsHandle_ ? QStringLiteral("subscribed") : QStringLiteral("unavailable (timer only)"));
    lines << QStringLiteral("  last read: ") + lastOutcomeLine_;
    const QDateTime now = context_.scheduler.now();
    for (const auto& [udid, reading] : readings_) {
        const auto identity = identities_.find(udid);
        const std::optional<QString> model =
            identity != identities_.end() ? identity->second.productType : std::optional<QString>();
        // Only the last six characters of the id are shown, and text that came from the phone is
        // escaped. The age is in whole minutes: 119 s gives 1.
        lines << QStringLiteral("  watch \u2026") + platform::escapedForLog(watchrelay::lastSix(udid)) +
                     QStringLiteral(": ") + QString::number(reading.percent) + QLatin1Char('%') +
                     (reading.isCharging ? QStringLiteral(" charging") : QString()) + QStringLiteral(", ") +
                     QString::number(reading.at.secsTo(now) / 60) + QStringLiteral(" min old, ") +
                     (model ? platform::escapedForLog(*model) : QStringLiteral("model ?"));
    }
    if (consecutiveFailures_ > 0)
        lines << QStringLiteral("  consecutive failures: ") + QString::number(consecutiveFailures_);
    lines << QStringLiteral("  Wi-Fi sync handled for ") + QString::number(handledWifiSyncUDIDs().size()) +
                 QStringLiteral(" phone(s)");
    return lines;
}

void CompanionWatchSource::refreshShimAnswer() const
{
    queue_->async([answer = shimAnswer_] { askShim(*answer); });
}

// Queries every phone once for the log, on the given queue and without any relay state. It calls
// queryCompanionValues rather than readPhone, so it does not turn on Wi-Fi sync. The log is
// captured by reference and must outlive the queued work.
void CompanionWatchSource::probe(LogManager& log, platform::SerialQueue& queue)
{
    queue.async([&log] {
        if (!shimAvailable()) {
            log.log(kProbePrefix + QStringLiteral("shim unavailable (Intel Mac or library not linked)"));
            return;
        }
        log.log(kProbePrefix + QStringLiteral("starting"));
        const std::vector<PhoneEntry> phones = listPhones();
        if (phones.empty()) {
            log.log(kProbePrefix + QStringLiteral("no iPhone reachable over USB or Wi-Fi"), true);
            return;
        }
        for (const PhoneEntry& phone : phones)
            log.log(kProbePrefix + watchrelay::phoneLine(queryCompanionValues(phone, watchrelay::kProbeKeys), true),
                    true);
        log.log(kProbePrefix + QStringLiteral("done"), true);
    });
}

} // namespace devices
