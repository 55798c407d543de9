#pragma once

#include "energy/EnergySamplePipeline.h"
#include "energy/EnergySamplerService.h"
#include "energy/SystemStatsBridge.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation
namespace platform {
class SerialQueue;
class Workspace;
} // namespace platform

namespace energy {

class EnergyStore;

// The sampler of per-app energy. Once started it ticks 5 s after start, then every 60 s on battery power or 300 s on
// mains power (the period is chosen again after every successful sample), once after every wake, and — until the
// first success — up to 15 quick retries 12 s after a tick without data. Each tick ticks the daily aggregator and
// runs one pipeline: the library's top coalitions, names and paths of newly seen apps, the samples written to the
// store, the live rows published. Without the statistics library it stands down for good: nothing ticks.
//
// The process services own the one instance (the Mac's shared sampler); there is no global accessor.
//
// Threads: construct, use and destroy on the main thread (the scheduler's thread). A pipeline runs on `background`;
// its main-thread steps are posted to the scheduler and waited for, or run inline when the pipeline already runs on
// the main thread (an inline executor). At most one pipeline runs at a time: a tick that arrives meanwhile is kept
// (the newest tick's time and power flag win) and its pipeline starts when the running one has ended.
// Destruction cancels a running pipeline — it writes and publishes nothing more — and waits for the sampler's own
// queue; an injected executor must not run the sampler's tasks after the dependencies are gone.
class EnergySampler final : public EnergySamplerService {
    Q_OBJECT
public:
    static constexpr double sampleIntervalOnBattery = 60; // seconds
    static constexpr double sampleIntervalOnAC = 300;     // seconds
    static constexpr double quickRetryInterval = 12;      // seconds
    static constexpr int maxQuickRetries = 15;            // per launch
    static constexpr platform::Duration kFirstSampleDelay = std::chrono::seconds(5);
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.energySampler";

    // Every reference must outlive the sampler.
    struct Dependencies {
        platform::Scheduler& scheduler;              // main thread, timers
        platform::NotificationCenter& notifications; // did-wake arrives here (platform::kWorkspaceDidWakeNotification)
        foundation::LogManager& log;
        SystemStatsBridge::TopCoalitions& topCoalitions;
        SystemStatsBridge::ShapeLog& shapeLog;
        EnergyStore& store;
        platform::Workspace& workspace; // application lookup and bundle information (any thread)
        QString ownBundleId;            // empty when the application has none
        std::function<void(battery::BatteryService&)> startAggregator; // the daily aggregator's start (may be empty)
        std::function<void()> tickAggregator;                          // its tick (may be empty)
        // Runs a pipeline off the main thread; empty → the sampler's own serial queue
        // "io.tarnwick.ambrel.energySampler" (low priority). Tests hand in an executor they run by hand.
        std::function<void(platform::Task)> background;
    };

    explicit EnergySampler(Dependencies dependencies, QObject* parent = nullptr);
    ~EnergySampler() override;

    // EnergySamplerService:
    // Probes the library off the main thread and starts once the answer is back; a no-op while a probe runs or the
    // sampling timer exists (a failed start probes and logs again).
    void start(battery::BatteryService& battery) override;
    void sampleNow() override;

    // Replaces the sampling timer with one whose period fits the power source now.
    void scheduleTimer();
    // One extra tick quickRetryInterval from now, while nothing has been sampled and fewer than maxQuickRetries were
    // scheduled in this launch.
    void scheduleQuickRetry();
    // Starts the pipeline of one tick, or keeps the tick for later while one runs.
    void performSample(const QDateTime& tick, bool onBattery);

    // For tests and diagnostics.
    bool hasSampledThisSession() const { return hasSampledThisSession_; }
    int quickRetryCount() const { return quickRetryCount_; }
    // The period of the sampling timer, seconds; none before a successful start.
    std::optional<double> currentIntervalSeconds() const { return currentInterval_; }
    bool isPipelineRunning() const { return pipelineRunning_; }
    EnergySamplePipeline::MetaMap metaCache() const;

private:
    struct Shared;
    struct Tick {
        QDateTime time;
        bool onBattery = false;
    };

    static void runPipeline(EnergySampler* self, const std::shared_ptr<Shared>& shared, Tick tick);
    // The rest of start() once the library's probe has answered.
    void finishStart(bool present);
    // Runs on the main thread while the sampler lives; a posted or deferred job.
    platform::Task whileAlive(std::function<void()> job) const;
    void publish(std::vector<LiveEnergyRow> rows, const QDateTime& tick);
    void pipelineEnded();

    Dependencies deps_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<platform::SerialQueue> ownQueue_;
    battery::BatteryService* battery_ = nullptr;

    platform::TimerHandle timer_;
    std::optional<double> currentInterval_;
    platform::TimerHandle firstSample_;
    std::vector<platform::TimerHandle> quickRetries_;
    platform::ObserverToken wakeObserver_;

    bool hasSampledThisSession_ = false;
    int quickRetryCount_ = 0;

    bool pipelineRunning_ = false;
    bool probing_ = false;
    std::optional<Tick> pendingTick_;
};

} // namespace energy
