#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceScanMode.h"
#include "devices/DeviceSourceContext.h"
#include "devices/mobile/WatchRelayText.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QThread;

namespace platform {
class SerialQueue;
class UserDefaults;
} // namespace platform

namespace devices {

class BluetoothDeviceService;

// The Apple Watch relay: reads the battery of each Watch paired with an iPhone the Mac can reach, through the
// lockdown shim, and hands the watches to the device service (ids "watch:<UDID>", kind appleWatch, source
// companionProxy). A 60 s timer starts a read once `nextReadAt` has passed; plug-ins and pairings pull it forward.
// One read at a time runs on the serial queue "io.tarnwick.ambrel.watchrelay", which only calls the shim and
// returns values; every field is read and written on the main thread (asserted).
//
// The shim's device events may arrive on any thread. Their context is a heap token holding the relay weakly: the
// callback copies the UDID and posts the token's weak reference to the main thread, so an event that races with a
// stop or the relay's end finds nothing. The token is freed only after lockdownShimStopDeviceEvents has returned.
//
// On a cable, a phone with a watch gets the phone's Wi-Fi sync switched on once (the user's relay switch is the
// consent), so that later reads reach it over the network; each attempt is logged with its detail, and the phones
// done are kept, sorted, under "appleWatchWifiSyncHandledUDIDs".
//
// The service is held weakly; the defaults and the context outlive the relay.
class CompanionWatchSource final {
public:
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.watchrelay";
    static constexpr const char* kWifiSyncHandledKey = "appleWatchWifiSyncHandledUDIDs";
    static constexpr const char* kSourceName = "Watch";

    // The relay's state as the devices page shows it.
    struct Status {
        enum class Kind { noPhone, ok, off, searching, phoneLocked, noWatch, failing };
        Kind kind = Kind::off;
        // noPhone: a phone was set up with the relay before (Wi-Fi sync was switched on somewhere).
        bool everSetUp = false;
        // ok: the newest reading's level, when it was read and whether the phone may be unplugged.
        int percent = 0;
        QDateTime at;
        bool canUnplug = false;

        static Status off() { return {}; }
        static Status of(Kind kind)
        {
            Status status;
            status.kind = kind;
            return status;
        }
        static Status noPhone(bool everSetUp)
        {
            Status status = of(Kind::noPhone);
            status.everSetUp = everSetUp;
            return status;
        }
        static Status ok(int percent, QDateTime at, bool canUnplug)
        {
            return Status{Kind::ok, false, percent, std::move(at), canUnplug};
        }
        // The case name, with its values for noPhone and ok: "ok(percent: 80, at: 2026-03-01 14:05:09 +0000,
        // canUnplug: true)".
        QString description() const;
        // The same case with the same values; values of other cases do not count.
        bool operator==(const Status& other) const;
    };

    // The last battery reading of one watch.
    struct Reading {
        int percent = 0;
        bool isCharging = false;
        QDateTime at;
        bool operator==(const Reading&) const = default;
    };

    // The name and model of one watch, and when the phone told them.
    struct Identity {
        std::optional<QString> name;
        std::optional<QString> productType;
        QDateTime fetchedAt;
        bool operator==(const Identity&) const = default;
    };

    using PhoneEntry = watchrelay::PhoneEntry;
    using WatchResult = watchrelay::WatchResult;
    using PhoneResult = watchrelay::PhoneResult;

    CompanionWatchSource(BluetoothDeviceService& service, platform::UserDefaults& defaults,
                         DeviceSourceContext context);
    // Ends the event subscription; a read still on the queue finishes there and its results are dropped.
    ~CompanionWatchSource();
    CompanionWatchSource(const CompanionWatchSource&) = delete;
    CompanionWatchSource& operator=(const CompanionWatchSource&) = delete;

    // When started or starting, nothing. Otherwise the shim is asked whether it is usable, and the device events
    // subscribed, on the queue, since either may wait on the shim; when the answer is back on the main thread and
    // the shim is usable: status searching, the 60 s timer and a first read 5 s from now, ignoring every phone
    // cooldown once; "Watch relay: started". Without the shim the relay stays stopped.
    void start();
    // When started: the timer and the subscription end, the readings go and the watches leave the service at once;
    // status off; "Watch relay: stopped". Identities, cooldowns and the failure count stay. A start still waiting
    // for the shim's answer is called off silently; its subscription ends when the answer comes.
    void stop();
    // Starts a read unless one runs or the last one started less than 60 s ago.
    void readIfDue();
    // The timer's action: pushes the aging readings, logs a read running for over 120 s once, and starts a read
    // once `nextReadAt` has passed.
    void tick();
    // Seconds until the next scheduled read: 900 while paused or minimal; 120 while a watch charges or is at 20 %
    // or below; else 300.
    double readInterval() const;
    bool isStarted() const { return isStarted_; }
    // A start waits for the shim's answer.
    bool isStarting() const { return startPending_; }

    // The device service's current scan mode; read when the next read is scheduled.
    DeviceScanMode scanMode = DeviceScanMode::normal;

    // Lines for the diagnostics report; one line while the relay is not started. The shim is never asked here, on
    // any thread: the report gives the queue's last answer (none yet counts as unavailable) and has the queue ask
    // again for the next report.
    QStringList statusReport() const;
    // Whether the lockdown shim is usable. May wait on the shim: never on the main thread inside its loop.
    static bool shimAvailable();
    // The developer probe: asks every reachable phone for its watches with the wide key list and logs each answer,
    // touching no relay. Returns at once; the work, the shim check included, runs on `queue`. The log and the queue
    // outlive the work.
    static void probe(foundation::LogManager& log, platform::SerialQueue& queue);

    // --- the read, its parts and its results (main thread unless said otherwise) ---

    // Marks the read as running, builds the skip set and the key list and hands the work to the queue.
    void startRead();
    // A read soon: no sooner than `seconds` from now (an earlier `nextReadAt` stays), or right after the running
    // read.
    void scheduleSoonRead(double seconds);
    // A shim event: 0 removed, 1 added, 2 paired.
    void handleDeviceEvent(int event, const QString& udid, bool isUSB);
    // Applies a read's results: readings, identities, cooldowns, Wi-Fi sync, the next read, the status, the
    // outcome line and the push. Dropped when the relay was stopped meanwhile.
    void finishRead(int phoneCount, int skippedCount, const std::vector<PhoneResult>& results, double elapsed);
    // Drops readings older than 5400 s and hands the watches to the service when anything visible changed.
    void pushDevices();
    // The watches as the service receives them, from `readings` at `now`.
    std::vector<BluetoothDevice> devicesAt(const QDateTime& now) const;
    // The text that decides whether a push is needed: per device by id, "id|name|lowest|charging|connected|minute".
    static QString signature(std::vector<BluetoothDevice> devices);
    // The phones that have Wi-Fi sync on already; empty when the key holds no array of strings.
    std::set<QString> handledWifiSyncUDIDs() const;

    // On the queue, or anywhere: the shim calls of one read.
    static std::vector<PhoneEntry> listPhones();
    static std::optional<QByteArray> companionValuesText(const QString& udid, const char* keys, char** detail,
                                                         std::int32_t* status);
    static PhoneResult queryCompanionValues(const PhoneEntry& phone, const char* keys);
    static PhoneResult readPhone(const PhoneEntry& phone, const char* keys, const std::set<QString>& handled);
    struct WifiSyncOutcome {
        std::int32_t status = 0;
        std::optional<QString> detail;
    };
    static WifiSyncOutcome enableWifiSync(const QString& udid);

    // --- read-only state, for the report and tests ---

    const Status& status() const { return status_; }
    bool isReading() const { return isReading_; }
    const QDateTime& nextReadAt() const { return nextReadAt_; }
    const QDateTime& quickRetryUntil() const { return quickRetryUntil_; }
    int consecutiveFailures() const { return consecutiveFailures_; }
    bool hasEventSubscription() const { return eventsHandle_ != nullptr; }
    const std::set<QString>& forceReadUDIDs() const { return forceReadUDIDs_; }
    const std::map<QString, Reading>& readings() const { return readings_; }
    const std::map<QString, Identity>& identities() const { return identities_; }
    const std::map<QString, QDateTime>& noWatchUntil() const { return noWatchUntil_; }
    const std::map<QString, QDateTime>& declinedUntil() const { return declinedUntil_; }
    const QString& lastOutcomeLine() const { return lastOutcomeLine_; }
    bool lastReadingCanUnplug() const { return lastReadingCanUnplug_; }

private:
    struct EventToken;
    struct PendingEvents;
    enum class ShimAnswerValue : std::uint8_t { unknown, available, unavailable };
    using ShimAnswer = std::atomic<ShimAnswerValue>;
    static void deviceEventCallback(std::int32_t event, const char* udid, std::int32_t connection, void* context);

    void assertMainThread() const;
    void setStatus(const Status& status);
    void endEventSubscription();
    // The main thread's part of start `attempt`, once the queue has the shim's answer; dropped unless that start
    // still waits. A subscription it does not take ends with `events`.
    void completeStart(std::uint64_t attempt, bool available, PendingEvents& events);
    // Has the queue ask the shim whether it is usable, for the next report.
    void refreshShimAnswer() const;
    // On the queue: asks the shim and keeps its answer in `answer`.
    static bool askShim(ShimAnswer& answer);
    // The queue's part of one read; its results hop back to finishRead while the relay exists.
    static void performRead(const std::set<QString>& skip, const char* keys, const std::set<QString>& handled,
                            std::weak_ptr<CompanionWatchSource*> relay, platform::Scheduler& scheduler,
                            const QDateTime& startedAt);

    QPointer<BluetoothDeviceService> service_;
    QThread* ownerThread_;
    platform::UserDefaults& defaults_;
    DeviceSourceContext context_;
    // Destroyed after the timers and before the rest: a read still running finishes there first.
    std::unique_ptr<platform::SerialQueue> queue_;
    bool isStarted_ = false;
    // A start waits for the queue's answer; starts and stops count up `startAttempt_`, so an answer for an earlier
    // one finds a different count and is dropped.
    bool startPending_ = false;
    std::uint64_t startAttempt_ = 0;
    // What the shim last answered on the queue when asked whether it is usable. Shared, so the queue's work can
    // outlive the relay's own members while the queue drains.
    std::shared_ptr<ShimAnswer> shimAnswer_ = std::make_shared<ShimAnswer>(ShimAnswerValue::unknown);
    bool isReading_ = false;
    std::optional<QDateTime> readStartedAt_;
    bool wedgeLogged_ = false;
    std::optional<QDateTime> lastAttemptAt_;
    QDateTime nextReadAt_;
    int consecutiveFailures_ = 0;
    void* eventsHandle_ = nullptr;
    EventToken* eventsToken_ = nullptr;
    QDateTime quickRetryUntil_;
    bool readRequestedDuringRead_ = false;
    bool bypassCooldownOnce_ = false;
    std::set<QString> forceReadUDIDs_;
    std::map<QString, Reading> readings_;
    std::map<QString, Identity> identities_;
    std::map<QString, QDateTime> noWatchUntil_;
    std::map<QString, QDateTime> declinedUntil_;
    QString lastPushedSignature_;
    QString lastOutcomeLine_ = QStringLiteral("no read attempted yet");
    bool lastReadingCanUnplug_ = false;
    Status status_;
    // Held weakly by the event token, the queue's hand-back and posted work, which do nothing once it is gone.
    std::shared_ptr<CompanionWatchSource*> alive_;
    // Last, so they are cancelled first.
    platform::TimerHandle timer_;
    platform::TimerHandle firstTick_;
    std::vector<platform::TimerHandle> soonTicks_;
};

} // namespace devices
