#pragma once

#include "widgets/bridge/WidgetBridge.h"
#include "widgets/bridge/WidgetDeviceRegistry.h"
#include "widgets/bridge/WidgetReloadThrottle.h"
#include "widgets/bridge/WidgetSnapshotBuilder.h"
#include "widgets/bridge/WidgetSnapshotWriter.h"
#include "widgets/bridge/WidgetSources.h"
#include "widgets/model/WidgetShared.h"

#include "platform/DarwinNotifyCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/WidgetCenter.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class BackgroundWork;
class SerialQueue;
class SleepWake;
class UserDefaults;
} // namespace platform

namespace widgetbridge {

// The application's widget bridge. From start() on it follows the live state (the sources' changes and every
// defaults change, debounced by 0.6 s), the system's wake, a widget's refresh button (the Darwin notice
// kRefreshRequestedNotice, from any process) and a 1200 s heartbeat; each publication builds a snapshot, writes it
// into the app group's container when forced or changed (ignoring timestamps), and asks for a reload through the
// reload throttle. Every 600 s it counts the placed widgets. The goodbye at quit writes a snapshot with appIsRunning
// false and reloads at once, outside the throttle; nothing is published after it.
//
// Main thread only; the Darwin notice and the widget centre's answer arrive elsewhere and hop to the main thread.
// Every reference handed in must outlive the bridge.
class SnapshotWidgetBridge final : public WidgetBridge {
    Q_OBJECT
public:
    // The name the widgets' refresh button posts; one spelling for both sides.
    static constexpr const char* kRefreshRequestedNotice = widgetmodel::kWidgetRefreshRequestedNotice;
    static constexpr const char* kReloadCountKey = "widgetReloadLog";
    static constexpr std::chrono::milliseconds kDebounce{600};
    static constexpr std::chrono::seconds kHeartbeatInterval{1200};
    static constexpr std::chrono::seconds kHeartbeatQuietTime{1080};
    static constexpr std::chrono::seconds kConfigurationsInterval{600};
    // How late the heartbeat and the placed-widget count may come, together with other wake-ups.
    static constexpr std::chrono::seconds kHeartbeatTolerance{60};
    static constexpr std::chrono::seconds kConfigurationsTolerance{60};
    // A refresh request this soon after the last "widget-button" publication is folded into it: any process can
    // post the notice, and each forced publication writes the file.
    static constexpr std::chrono::seconds kRefreshFoldWindow{5};

    using SourcesMaker =
        std::function<std::unique_ptr<WidgetSources>(battery::BatteryService&, devices::BluetoothDeviceService&)>;

    struct Dependencies {
        platform::Scheduler& scheduler;
        platform::UserDefaults& standardDefaults;
        // The app group's defaults (registry, reload count); null when the suite cannot be opened.
        platform::UserDefaults* groupDefaults;
        platform::DarwinNotifyCenter& notices;
        platform::WidgetCenter& widgetCenter;
        platform::SleepWake& sleepWake;
        // Where the host facts are read once the main thread runs its loop.
        platform::BackgroundWork& backgroundWork;
        // The app group's container as the system answers it now; none without the entitlement. Asked at every
        // write.
        std::function<std::optional<QString>()> container;
        // The program's version, the Mac's model and name; may wait (read once, off the main thread in its loop).
        std::function<WidgetHostFacts()> readHostFacts;
        SymbolExists symbolExists;
        std::function<void(const QString& line)> log;
        // The live sources over the services start() is given.
        SourcesMaker makeSources;
        // A new registry key; empty for the random one.
        std::function<QString()> makeRegistryKey = {};
        // Snapshots are written on a queue of the bridge's own, their results handled back on the main thread: a
        // rename, and the freeing of the replaced file's blocks, can wait for the disk under heavy writing. Off,
        // each write is made before the publication returns.
        bool writeInBackground = false;
    };

    explicit SnapshotWidgetBridge(Dependencies dependencies, QObject* parent = nullptr);
    ~SnapshotWidgetBridge() override;

    // Interface: WidgetBridge
    void start(battery::BatteryService& battery, devices::BluetoothDeviceService& devices) override;
    void writeGoodbyeSnapshot() override;
    void publish(const QString& reason, bool force) override;
    const WidgetBridgeState& state() const override { return state_; }
    void applyCurrentConfigurations(
        platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString> answer) override;

    // start() over sources of the caller's (tests; start() makes the live ones).
    void startWith(std::unique_ptr<WidgetSources> sources);
    // The snapshot as a publication would build it now; none before start.
    std::optional<widgetmodel::WidgetSnapshot> makeSnapshot();
    const WidgetDeviceRegistry& registry() const { return registry_; }
    bool isStarted() const { return sources_ != nullptr; }
    // The queue snapshots are written on; none when they are written in place. For tests.
    platform::SerialQueue* writeQueue() const { return writeQueue_.get(); }

private:
    struct WriteLane;
    using WriteResult = platform::Result<void, WidgetSnapshotStore::WriteError>;

    void schedulePublish();
    void armPublishTimer();
    void writeSnapshot(const widgetmodel::WidgetSnapshot& snapshot, const QString& reason, bool urgent);
    // Runs then on the main thread once the outcomes of the writes queued so far have been handled; at once when
    // writes are made in place.
    void afterQueuedWrites(std::function<void()> then);
    void finishWrite(const widgetmodel::WidgetSnapshot& snapshot, const QString& reason, bool urgent,
                     const WriteResult& written);
    void heartbeat();
    void handleRefreshRequest();
    void refreshInstalledWidgetCount();
    const WidgetHostFacts& hostFacts();
    std::optional<QString> keepRegistryAside(const QByteArray& data) const;
    void log(const QString& line) const;

    Dependencies deps_;
    WidgetBridgeState state_;
    WidgetDeviceRegistry registry_;
    WidgetReloadThrottle throttle_;
    std::unique_ptr<WidgetSources> sources_;
    // The last snapshot handed to the writer, which later publications compare with, and the last one it wrote.
    std::optional<widgetmodel::WidgetSnapshot> lastWritten_;
    std::optional<widgetmodel::WidgetSnapshot> confirmed_;
    int writesInFlight_ = 0;
    std::optional<QString> lastLoggedScenario_;
    std::optional<WidgetHostFacts> facts_;
    // What a build uses until the facts have been read.
    const WidgetHostFacts unknownFacts_;
    bool factsRequested_ = false;
    bool saidGoodbye_ = false;
    // Set while the bridge writes to the defaults it observes itself.
    bool writingOwnDefaults_ = false;
    // A look at whether a change moved the snapshot is posted for the end of the turn.
    bool changeCheckPosted_ = false;
    std::optional<platform::Duration> lastRefreshPublication_;
    platform::TimerHandle publishTimer_;
    platform::TimerHandle heartbeatTimer_;
    platform::TimerHandle configurationsTimer_;
    std::vector<platform::ObserverToken> defaultsObservers_;
    std::optional<platform::DarwinNotifyCenter::Token> refreshObserver_;
    // Followed weakly by what arrives from other threads, and checked on the main thread.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    std::shared_ptr<WriteLane> lane_;
    // Last, so that it is gone, its queued writes made, before anything its tasks use.
    std::unique_ptr<platform::SerialQueue> writeQueue_;
};

} // namespace widgetbridge
