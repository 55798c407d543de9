/*
 * Turns changes in the application's state into snapshot files for the widgets, and successful
 * writes into reload requests. Triggers reach publish() either directly and forced (launch, wake,
 * heartbeat, refresh button) or through schedulePublish(), which first drops changes that would
 * not alter the snapshot. publish() builds with makeSnapshot(), writeSnapshot() stores the result
 * in place or on the serial queue, and finishWrite() records the outcome on the main thread and
 * asks the throttle for a reload. lastWritten_, confirmed_ and writesInFlight_ tie these steps
 * together. writeGoodbyeSnapshot() ends it all: saidGoodbye_ stops the main thread's side and
 * WriteLane::closed the queue's.
 */
#include "widgets/bridge/SnapshotWidgetBridge.h"

#include "widgets/bridge/WidgetChangeUrgency.h"
#include "widgets/bridge/WidgetSnapshotWriter.h"

#include "platform/BackgroundWork.h"
#include "platform/MainThreadWaits.h"
#include "platform/SerialQueue.h"
#include "platform/SleepWake.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopedValueRollback>

#include <mutex>

using namespace devices;
using namespace battery;

namespace widgetbridge {

namespace {

constexpr char kContainerUnavailable[] = "App Group container unavailable — check the application-groups entitlement";

} // namespace

// Shared by the bridge and its queued writes.
struct SnapshotWidgetBridge::WriteLane {
    // Held for the whole of a queued write and of the goodbye write, so the two cannot overlap; it
    // also guards closed.
    std::mutex mutex;
    // The goodbye is written: a snapshot queued before it must not land after it.
    bool closed = false;
};

// The registry is loaded while later members are not yet constructed. The callbacks it gets,
// keepRegistryAside() and log(), may therefore use nothing but deps_, which is declared first.
SnapshotWidgetBridge::SnapshotWidgetBridge(Dependencies dependencies, QObject* parent)
    : WidgetBridge(parent), deps_(std::move(dependencies)),
      registry_(WidgetDeviceRegistry::load({deps_.groupDefaults, deps_.makeRegistryKey, deps_.symbolExists,
                                            [this](const QByteArray& data) { return keepRegistryAside(data); },
                                            [this](const QString& line) { log(line); }})),
      throttle_(deps_.scheduler, {[this] { deps_.widgetCenter.reloadAllTimelines(); },
                                  [this](std::int64_t count) {
                                      // Without the group suite the reload count is not stored.
                                      if (!deps_.groupDefaults) return;
                                      const QScopedValueRollback own(writingOwnDefaults_, true);
                                      // Nobody reads it back: the file may have it later.
                                      deps_.groupDefaults->setWrittenLater(QString::fromLatin1(kReloadCountKey),
                                                                           platform::Value(count));
                                  },
                                  [this](const QString& line) { log(line); },
                                  [this] {
                                      state_.lastReloadDate = throttle_.lastReloadDate();
                                      state_.reloadsLast24h = throttle_.reloadsLast24h();
                                      Q_EMIT stateChanged();
                                  }})
{
    // Asked once, for the state shown to others. Writes do not rely on it: each asks for the
    // container again, so one that appears later is used.
    state_.containerAvailable = deps_.container && deps_.container().has_value();
    lane_ = std::make_shared<WriteLane>();
    // A null writeQueue_ is how the rest of the class knows that writes are made in place.
    if (deps_.writeInBackground)
        writeQueue_ = std::make_unique<platform::SerialQueue>(QStringLiteral("io.tarnwick.ambrel.widget-snapshot"));
}

SnapshotWidgetBridge::~SnapshotWidgetBridge()
{
    // After this no refresh callback runs; what it queued finds the lifetime gone.
    if (refreshObserver_) deps_.notices.removeObserver(*refreshObserver_);
}

void SnapshotWidgetBridge::log(const QString& line) const
{
    if (deps_.log) deps_.log(line);
}

void SnapshotWidgetBridge::start(BatteryService& battery, BluetoothDeviceService& devices)
{
    // Without a sources maker the bridge stays unstarted, and publish(), the heartbeat, refresh
    // requests and the goodbye all return early.
    if (isStarted() || !deps_.makeSources) return;
    startWith(deps_.makeSources(battery, devices));
}

void SnapshotWidgetBridge::startWith(std::unique_ptr<WidgetSources> sources)
{
    // sources_ is what isStarted() tests, so a second start is ignored and observers and timers
    // are not set up twice.
    if (isStarted() || !sources) return;
    sources_ = std::move(sources);
    // A missing container is reported but does not stop the start: later writes ask for it again,
    // and the first that succeeds clears lastError.
    if (!state_.containerAvailable) {
        state_.lastError = QString::fromUtf8(kContainerUnavailable);
        log(QStringLiteral("⚠️ Widgets: ") + *state_.lastError);
        Q_EMIT stateChanged();
    }

    // Every watched change, the charging service's and any other writer's defaults write included, lands in one
    // debounce.
    connect(sources_.get(), &WidgetSources::changed, this, &SnapshotWidgetBridge::schedulePublish);
    // The bridge's own writes (the device registry, the reload count) change nothing a snapshot shows: a build after
    // them would only find the snapshot it has just written.
    const auto anyKey = [this](const QString&, const platform::Value&) {
        // The flag is up just for the duration of the bridge's own call, so a notice delivered
        // within it is ignored and later ones count again.
        if (!writingOwnDefaults_) schedulePublish();
    };
    defaultsObservers_.push_back(deps_.standardDefaults.observeAll(anyKey));
    if (deps_.groupDefaults) defaultsObservers_.push_back(deps_.groupDefaults->observeAll(anyKey));
    // The subscriptions hand over the current values once, as the Mac's published values do.
    schedulePublish();

    connect(&deps_.sleepWake, &platform::SleepWake::didWake, this, [this] { publish(QStringLiteral("wake"), true); });

    // The notice may arrive on another thread, so the outer callback touches nothing but its
    // captured scheduler and weak pointer. The bridge itself is used after the hop, once the lock
    // has shown that it still exists.
    refreshObserver_ =
        deps_.notices.addObserver(QString::fromLatin1(kRefreshRequestedNotice),
                                  [&scheduler = deps_.scheduler, weak = std::weak_ptr<int>(lifetime_), this] {
                                      scheduler.post([weak, this] {
                                          if (weak.lock()) handleRefreshRequest();
                                      });
                                  });

    heartbeatTimer_ = deps_.scheduler.scheduleRepeatingWithTolerance(kHeartbeatInterval, kHeartbeatTolerance,
                                                                     [this] { heartbeat(); });
    refreshInstalledWidgetCount();
    configurationsTimer_ = deps_.scheduler.scheduleRepeatingWithTolerance(
        kConfigurationsInterval, kConfigurationsTolerance, [this] { refreshInstalledWidgetCount(); });

    // Forced, so a file is written at each launch even if nothing has changed. The debounce armed
    // above still fires later; it then compares with this snapshot and writes only if something
    // differs.
    publish(QStringLiteral("launch"), true);
    const auto container = deps_.container ? deps_.container() : std::nullopt;
    // After the launch write's outcome and its reload line, as when the write is made in place.
    afterQueuedWrites([this, line = QStringLiteral("🧩 Widgets: bridge started (container: %1)")
                                        .arg(container ? QDir::toNativeSeparators(*container)
                                                       : QStringLiteral("nil"))] { log(line); });
}

void SnapshotWidgetBridge::afterQueuedWrites(std::function<void()> then)
{
    if (!writeQueue_) {
        then();
        return;
    }
    // The queue is serial, so this task runs after the writes already queued, each of which has
    // posted its outcome by then. Posting from here, rather than calling then directly, puts it
    // behind those outcomes on the main thread.
    writeQueue_->async(
        [&scheduler = deps_.scheduler, weak = std::weak_ptr<const void>(lifetime_), then = std::move(then)]() mutable {
            scheduler.post([weak, then = std::move(then)] {
                if (weak.lock()) then();
            });
        });
}

void SnapshotWidgetBridge::schedulePublish()
{
    if (saidGoodbye_) return;
    // A pending timer is armed anew, counting from the latest change: with changes at 0 ms and 400
    // ms it is due at 1000 ms. With nothing written yet there is no snapshot to compare with, so
    // the look below is skipped.
    if (publishTimer_.isActive() || !lastWritten_) {
        armPublishTimer();
        return;
    }
    // With no publication pending, a change that leaves the snapshot as it was written (a reading assigned again, a
    // sighting's time renewed) needs none, nor the wake 0.6 s later. Looked at once the current turn is over, when
    // every value the turn moves has moved.
    if (changeCheckPosted_) return;
    changeCheckPosted_ = true;
    deps_.scheduler.post([this, weak = std::weak_ptr<int>(lifetime_)] {
        if (!weak.lock()) return;
        // Cleared before any return below, or no later change could post another look.
        changeCheckPosted_ = false;
        if (saidGoodbye_ || publishTimer_.isActive()) return;
        std::optional<widgetmodel::WidgetSnapshot> snapshot;
        {
            // Building may write the device registry to defaults the bridge observes. Unmarked,
            // that write would call schedulePublish() from within this look and could post the
            // next one, again and again.
            const QScopedValueRollback own(writingOwnDefaults_, true);
            snapshot = makeSnapshot();
        }
        // lastWritten_ is tested again because a failed write may have emptied it since the look
        // was posted; the timer is then armed.
        if (snapshot && lastWritten_ && equalsIgnoringTimestamps(*lastWritten_, *snapshot)) return;
        armPublishTimer();
    });
}

void SnapshotWidgetBridge::armPublishTimer()
{
    // The snapshot built for the look is not kept: publish() builds a new one, so changes made
    // during the 600 ms are in it.
    publishTimer_ = deps_.scheduler.schedule(kDebounce, [this] { publish(QStringLiteral("change"), false); });
}

const WidgetHostFacts& SnapshotWidgetBridge::hostFacts()
{
    // Read at most once and then kept. The result refers to a member, either facts_ or
    // unknownFacts_, so it stays valid after the call.
    if (facts_) return *facts_;
    if (!platform::mainthreadwaits::waitingIsAFault()) {
        facts_ = deps_.readHostFacts ? deps_.readHostFacts() : WidgetHostFacts{};
        return *facts_;
    }
    // Inside the loop the reads must not wait here: they come later, and a publication follows them.
    if (!factsRequested_ && deps_.readHostFacts) {
        // Stays set, so builds made while the read is under way do not start another. When the
        // facts arrive, schedulePublish() compares the new build with the snapshot written without
        // them and publishes if they made a difference.
        factsRequested_ = true;
        deps_.backgroundWork.run(platform::WorkOwner(std::weak_ptr<const void>(lifetime_)), deps_.readHostFacts,
                                 [this](WidgetHostFacts facts) {
                                     facts_ = std::move(facts);
                                     schedulePublish();
                                 });
    }
    return unknownFacts_;
}

std::optional<widgetmodel::WidgetSnapshot> SnapshotWidgetBridge::makeSnapshot()
{
    if (!sources_) return std::nullopt;
    const QDateTime now = deps_.scheduler.now();
    // Read even when a sample is published, since the sample takes its language from the live
    // state.
    const WidgetLiveState live = sources_->read();
    const WidgetHostFacts& facts = hostFacts();
    const QString override =
        deps_.standardDefaults.stringForKey(QString::fromLatin1(kSampleScenarioOverrideKey)).value_or(QString());
    if (auto sample = makeSampleFeedSnapshot(override, WidgetCustomSample::load(deps_.standardDefaults), now)) {
        // Builds are frequent, so a scenario is logged when it changes, not each time. Going back
        // to live data resets the memory, and choosing the same scenario again is then logged
        // again.
        if (lastLoggedScenario_ != override) {
            lastLoggedScenario_ = override;
            log(QStringLiteral("🧩 Widgets: publishing SAMPLE scenario '%1' instead of live data").arg(override));
        }
        sample->appVersion = facts.appVersion + QStringLiteral(" (sample)");
        sample->languageCode = live.languageCode;
        return sample;
    }
    lastLoggedScenario_.reset();
    return makeLiveWidgetSnapshot(live, facts, registry_, now, deps_.symbolExists);
}

// A forced publication writes even an unchanged snapshot and is urgent. An unforced one writes if
// nothing has been written yet or if more than the timestamps differ, and isUrgentChange() decides
// its urgency.
void SnapshotWidgetBridge::publish(const QString& reason, bool force)
{
    if (!isStarted() || saidGoodbye_) return;
    // Covers the build's registry writes and, when writes are made in place, the reload count
    // stored on the way. The earlier value is restored on every return.
    const QScopedValueRollback own(writingOwnDefaults_, true);
    const auto snapshot = makeSnapshot();
    if (!snapshot) return;
    if (force) {
        writeSnapshot(*snapshot, reason, true);
    } else if (!lastWritten_) {
        writeSnapshot(*snapshot, reason, isUrgentChange(std::nullopt, *snapshot));
    } else if (!equalsIgnoringTimestamps(*lastWritten_, *snapshot)) {
        writeSnapshot(*snapshot, reason, isUrgentChange(lastWritten_, *snapshot));
    }
}

void SnapshotWidgetBridge::writeSnapshot(const widgetmodel::WidgetSnapshot& snapshot, const QString& reason,
                                         bool urgent)
{
    std::optional<QString> container = deps_.container ? deps_.container() : std::nullopt;
    // Later publications compare with what is on its way.
    lastWritten_ = snapshot;
    // Counted, and lastWritten_ set, before the write starts: an in-place write calls
    // finishWrite() at once, and its failure must be able to put lastWritten_ back without being
    // overwritten here.
    ++writesInFlight_;
    if (!writeQueue_) {
        finishWrite(snapshot, reason, urgent, WidgetSnapshotStore::write(snapshot, container));
        return;
    }
    // The task owns copies of all it needs and shares the lane, so it can run without touching the
    // bridge. It carries this solely for the callback that postToOwner() delivers to the main
    // thread.
    writeQueue_->async([lane = lane_, &scheduler = deps_.scheduler, weak = std::weak_ptr<const void>(lifetime_),
                        snapshot, container = std::move(container), reason, urgent, this] {
        std::optional<WriteResult> written;
        {
            const std::lock_guard lock(lane->mutex);
            // Dropped without an outcome, so writesInFlight_ is not lowered for it; nothing
            // depends on that count after the goodbye.
            if (lane->closed) return;
            written = WidgetSnapshotStore::write(snapshot, container);
        }
        platform::postToOwner(
            scheduler, platform::WorkOwner(weak),
            [this, snapshot, reason, urgent](const WriteResult& result) {
                finishWrite(snapshot, reason, urgent, result);
            },
            std::move(*written));
    });
}

void SnapshotWidgetBridge::finishWrite(const widgetmodel::WidgetSnapshot& snapshot, const QString& reason, bool urgent,
                                       const WriteResult& written)
{
    --writesInFlight_;
    // An outcome that arrives after the goodbye must not change the state or ask for a reload.
    if (saidGoodbye_) return;
    if (!written) {
        // The next publication of any kind compares with the last snapshot that landed, so it tries again.
        if (writesInFlight_ == 0) lastWritten_ = confirmed_;
        state_.lastError = written.error().description;
        log(QStringLiteral("⚠️ Widgets: snapshot write failed: ") + written.error().description);
        Q_EMIT stateChanged();
        return;
    }
    confirmed_ = snapshot;
    state_.lastSnapshot = snapshot;
    // The time the snapshot was built, not the time the file landed.
    state_.lastWriteDate = snapshot.generatedAt;
    state_.lastError.reset();
    Q_EMIT stateChanged();
    // Asked for after success alone, since a reload after a failed write would show the widgets
    // nothing new.
    throttle_.request(urgent, reason);
}

void SnapshotWidgetBridge::heartbeat()
{
    if (!isStarted() || saidGoodbye_) return;
    const auto last = throttle_.lastReloadDate();
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(kHeartbeatQuietTime);
    // A recent reload makes the heartbeat needless: 1000 s after one it is skipped, 1080 s after
    // one it publishes. With no reload on record it publishes too.
    if (!last || last->msecsTo(deps_.scheduler.now()) >= quiet.count()) publish(QStringLiteral("heartbeat"), true);
}

void SnapshotWidgetBridge::handleRefreshRequest()
{
    if (!isStarted() || saidGoodbye_) return;
    const platform::Duration now = deps_.scheduler.elapsed();
    // A folded request does not move the window. With requests at 0 s, 3 s and 6 s, the second is
    // folded and the third publishes, so steady requests still get through.
    if (lastRefreshPublication_ && now - *lastRefreshPublication_ < kRefreshFoldWindow) {
        log(QStringLiteral("🧩 Widgets: refresh request folded into the widget-button publication of %1 s ago")
                .arg(static_cast<double>((now - *lastRefreshPublication_).count()) / 1000.0, 0, 'f', 1));
        return;
    }
    log(QStringLiteral("🧩 Widgets: refresh requested from a widget"));
    lastRefreshPublication_ = now;
    publish(QStringLiteral("widget-button"), true);
}

void SnapshotWidgetBridge::refreshInstalledWidgetCount()
{
    deps_.widgetCenter.getCurrentConfigurations(
        [this, &scheduler = deps_.scheduler, weak = std::weak_ptr<int>(lifetime_)](auto answer) {
            // The centre's worker: nothing of the bridge is touched before the hop, which may find it gone.
            scheduler.post([this, weak, answer = std::move(answer)]() mutable {
                if (weak.lock()) applyCurrentConfigurations(std::move(answer));
            });
        });
}

void SnapshotWidgetBridge::applyCurrentConfigurations(
    platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString> answer)
{
    if (answer) {
        state_.installedWidgetCount = static_cast<std::int64_t>(answer.value().size());
    } else {
        // An older count is not kept after a failure: the number becomes unknown rather than
        // stale.
        state_.installedWidgetCount.reset();
        log(QStringLiteral("🧩 Widgets: getCurrentConfigurations failed: ") + answer.error());
    }
    Q_EMIT stateChanged();
}

void SnapshotWidgetBridge::writeGoodbyeSnapshot()
{
    if (!isStarted() || saidGoodbye_) return;
    // Nothing may overwrite the goodbye while the process winds down.
    saidGoodbye_ = true;
    // saidGoodbye_ is already set, so whatever is posted but not yet run returns early; cancelling
    // the timers and the pending reload removes the rest.
    publishTimer_.cancel();
    throttle_.cancelPending();
    heartbeatTimer_.cancel();
    configurationsTimer_.cancel();
    // Needs no writingOwnDefaults_ guard: schedulePublish() returns at once after the goodbye.
    auto snapshot = makeSnapshot();
    if (!snapshot) return;
    snapshot->appIsRunning = false;
    const auto container = deps_.container ? deps_.container() : std::nullopt;
    const WriteResult written = [&] {
        // Waits at most for the one write under way, which then cannot land after the goodbye; what is queued
        // behind it is dropped.
        const std::lock_guard lock(lane_->mutex);
        // Set under the lock, so each queued write either finished before this point or finds the
        // lane closed.
        lane_->closed = true;
        return WidgetSnapshotStore::write(*snapshot, container);
    }();
    // After a failure the old file is still in place, so no reload is asked for.
    if (!written) {
        log(QStringLiteral("⚠️ Widgets: goodbye snapshot write failed: ") + written.error().description);
        return;
    }
    // Goes past the throttle, whose delayed reloads were cancelled above and might come too late
    // at quit.
    deps_.widgetCenter.reloadAllTimelines();
}

std::optional<QString> SnapshotWidgetBridge::keepRegistryAside(const QByteArray& data) const
{
    const auto container = deps_.container ? deps_.container() : std::nullopt;
    if (!container || !QDir().mkpath(*container)) return std::nullopt;
    const QString stamp = deps_.scheduler.now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(*container).filePath(QStringLiteral("widgetDeviceRegistry.undecodable-%1.json").arg(stamp));
    // The stamp has a resolution of one second, so a second file within it gets the suffix -2, the
    // next -3. NewOnly below also makes the open fail if the name is taken after this test, so an
    // earlier file is not overwritten.
    for (int n = 2; QFile::exists(path); ++n)
        path =
            QDir(*container).filePath(QStringLiteral("widgetDeviceRegistry.undecodable-%1-%2.json").arg(stamp).arg(n));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size()) return std::nullopt;
    return path;
}

} // namespace widgetbridge
