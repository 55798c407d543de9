#include "energy/EnergySampler.h"

#include "battery/BatteryService.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/SerialQueue.h"
#include "platform/SleepWake.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

using namespace battery;

namespace energy {

namespace pipeline = EnergySamplePipeline;
using SystemStatsBridge::RawEntry;

namespace {

// insertSamples takes the window length as an int; a library reporting more is clamped, never wrapped.
int windowSeconds(std::int64_t reportDuration)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(reportDuration, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// What a pipeline shares with the sampler: the dependencies it reaches off the main thread, and the cancel flag that
// the destructor sets (on the main thread) so a running pipeline gives up and its last step never runs.
struct EnergySampler::Shared {
    explicit Shared(const Dependencies& deps)
        : scheduler(deps.scheduler), topCoalitions(deps.topCoalitions), shapeLog(deps.shapeLog), store(deps.store),
          workspace(deps.workspace), ownBundleId(deps.ownBundleId), mainThread(std::this_thread::get_id())
    {
    }

    platform::Scheduler& scheduler;
    SystemStatsBridge::TopCoalitions& topCoalitions;
    SystemStatsBridge::ShapeLog& shapeLog;
    EnergyStore& store;
    platform::Workspace& workspace;
    QString ownBundleId;
    std::thread::id mainThread;

    std::mutex mutex;
    bool cancelled = false;
    // The apps' names and paths resolved so far, under mutex. Kept here rather than on the main thread, so a tick
    // whose apps are all known does not wait for a turn of the main loop to read it; each pipeline works on a copy.
    pipeline::MetaMap metaCache;

    bool isCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    // Runs a pipeline's last step on the main thread, without waiting for it (the worker would only wake to end).
    // step owns what it needs; it never runs once the sampler is gone.
    void onMainLast(std::function<void()> step, const std::shared_ptr<Shared>& self)
    {
        if (std::this_thread::get_id() == mainThread) {
            if (!isCancelled()) step();
            return;
        }
        scheduler.post([self, step = std::move(step)] {
            if (!self->isCancelled()) step();
        });
    }
};

EnergySampler::EnergySampler(Dependencies dependencies, QObject* parent)
    : EnergySamplerService(parent), deps_(std::move(dependencies))
{
    shared_ = std::make_shared<Shared>(deps_);
    if (!deps_.background) {
        // SerialQueue has no priority classes: "utility" is a queue of its own that never runs on the main thread.
        ownQueue_ = std::make_unique<platform::SerialQueue>(QString::fromLatin1(kQueueLabel));
        deps_.background = [queue = ownQueue_.get()](platform::Task task) { queue->async(std::move(task)); };
    }
}

EnergySampler::~EnergySampler()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
    }
    // A running pipeline gives up at its next check; joining the queue lets it finish before the references go.
    ownQueue_.reset();
}

EnergySamplePipeline::MetaMap EnergySampler::metaCache() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->metaCache;
}

platform::Task EnergySampler::whileAlive(std::function<void()> job) const
{
    return [weak = std::weak_ptr<Shared>(shared_), job = std::move(job)] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (shared && !shared->isCancelled()) job();
    };
}

void EnergySampler::start(BatteryService& battery)
{
    if (timer_.isActive() || probing_) return;
    battery_ = &battery;
    probing_ = true;

    // Binding the library asks the simulated Mac, so it runs where the pipelines run and the answer hops back.
    deps_.background([weak = std::weak_ptr<Shared>(shared_), self = this] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || shared->isCancelled()) return;
        const bool present = shared->topCoalitions.isPresent();
        shared->scheduler.post([weak, self, present] {
            const std::shared_ptr<Shared> alive = weak.lock();
            if (alive && !alive->isCancelled()) self->finishStart(present);
        });
    });
}

void EnergySampler::finishStart(bool present)
{
    probing_ = false;
    if (!battery_) return;
    BatteryService& battery = *battery_;
    setAvailable(present);
    if (!present) {
        deps_.log.log(QStringLiteral("⚡️ EnergySampler: libsystemstats unavailable. feature disabled"));
        return;
    }

    const double interval = battery_->isCharging() ? sampleIntervalOnAC : sampleIntervalOnBattery;
    deps_.log.log(
        QStringLiteral("⚡️ EnergySampler: started (interval %1s)").arg(QString::number(interval, 'f', 1)));
    if (deps_.startAggregator) deps_.startAggregator(battery);

    firstSample_ = deps_.scheduler.schedule(kFirstSampleDelay, whileAlive([this] { sampleNow(); }));
    scheduleTimer();
    wakeObserver_ = deps_.notifications.addObserver(
        QString::fromLatin1(platform::kWorkspaceDidWakeNotification), nullptr,
        [this](const platform::Notification&) { deps_.scheduler.post(whileAlive([this] { sampleNow(); })); });
}

void EnergySampler::scheduleTimer()
{
    timer_.cancel();
    const double period = battery_ && battery_->isCharging() ? sampleIntervalOnAC : sampleIntervalOnBattery;
    currentInterval_ = period;
    timer_ = deps_.scheduler.scheduleRepeating(platform::durationFromSeconds(period), whileAlive([this] {
                                                   deps_.scheduler.post(whileAlive([this] { sampleNow(); }));
                                               }));
}

void EnergySampler::sampleNow()
{
    if (!isAvailable()) return;
    const QDateTime tick = deps_.scheduler.now();
    const bool onBattery = battery_ ? !battery_->isCharging() : false;
    if (deps_.tickAggregator) deps_.tickAggregator();
    performSample(tick, onBattery);
}

void EnergySampler::scheduleQuickRetry()
{
    if (hasSampledThisSession_) return;
    if (quickRetryCount_ >= maxQuickRetries) return;
    ++quickRetryCount_;
    std::erase_if(quickRetries_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    quickRetries_.push_back(
        deps_.scheduler.schedule(platform::durationFromSeconds(quickRetryInterval), whileAlive([this] {
                                     if (!hasSampledThisSession_) sampleNow();
                                 })));
}

void EnergySampler::performSample(const QDateTime& tick, bool onBattery)
{
    if (pipelineRunning_) {
        pendingTick_ = Tick{tick, onBattery};
        return;
    }
    pipelineRunning_ = true;
    deps_.background([this, shared = shared_, next = Tick{tick, onBattery}] { runPipeline(this, shared, next); });
}

void EnergySampler::publish(std::vector<LiveEnergyRow> rows, const QDateTime& tick)
{
    setLiveTop(std::move(rows));
    setLastSampleAt(tick);
    hasSampledThisSession_ = true;
    scheduleTimer();
}

void EnergySampler::pipelineEnded()
{
    pipelineRunning_ = false;
    if (const std::optional<Tick> next = std::exchange(pendingTick_, std::nullopt))
        performSample(next->time, next->onBattery);
}

// Off the main thread. `self` is touched only inside the main-thread steps, which do nothing once it is gone.
void EnergySampler::runPipeline(EnergySampler* self, const std::shared_ptr<Shared>& shared, Tick tick)
{
    if (shared->isCancelled()) return;
    const auto noData = [&] {
        shared->onMainLast(
            [self] {
                self->scheduleQuickRetry();
                self->pipelineEnded();
            },
            shared);
    };

    std::vector<SystemStatsBridge::RawWindow> windows;
    if (std::optional<platform::Value> result =
            shared->topCoalitions.call(SystemStatsBridge::kCoalitionCount, SystemStatsBridge::kWindowSeconds))
        windows = SystemStatsBridge::parseTopCoalitions(*result, shared->shapeLog);
    const SystemStatsBridge::RawWindow* window = pipeline::chooseWindow(windows);
    if (!window) return noData();
    const std::int64_t reportDuration = window->reportDuration;
    const std::vector<RawEntry>& entries = window->entries;

    if (shared->isCancelled()) return;
    pipeline::MetaMap meta;
    {
        std::lock_guard lock(shared->mutex);
        meta = shared->metaCache;
    }

    const std::vector<QString> missing = pipeline::missingIdentifiers(entries, meta);
    pipeline::MetaMap resolved;
    // Outside the lock: each lookup may be a round trip to another process.
    if (!missing.empty()) resolved = pipeline::resolveAppMeta(missing, shared->workspace);
    if (shared->isCancelled()) return;
    pipeline::mergeIntoMetaCache(meta, resolved);

    if (!resolved.empty()) {
        for (const auto& [bundleId, app] : resolved) {
            if (shared->isCancelled()) return;
            // Named captures: clang before 16 cannot capture a structured binding.
            shared->store.queue().sync([&, &bundleId = bundleId, &app = app] {
                shared->store.upsertApp(bundleId, app.displayName, app.appPath, tick.time);
            });
        }
        std::lock_guard lock(shared->mutex);
        pipeline::mergeIntoMetaCache(shared->metaCache, resolved);
    }

    const std::vector<RawEntry> kept = pipeline::userFacingEntries(entries, meta, shared->ownBundleId);
    if (!kept.empty()) {
        if (shared->isCancelled()) return;
        shared->store.queue().sync(
            [&] { shared->store.insertSamples(tick.time, windowSeconds(reportDuration), tick.onBattery, kept); });
    }

    const std::size_t shown = std::min(kept.size(), pipeline::kLiveRowLimit);
    std::vector<LiveEnergyRow> rows =
        pipeline::makeLiveRows(std::span(kept).first(shown), meta, pipeline::totalImpact(kept));
    shared->onMainLast(
        [self, rows = std::move(rows), at = tick.time]() mutable {
            self->publish(std::move(rows), at);
            self->pipelineEnded();
        },
        shared);
}

} // namespace energy
