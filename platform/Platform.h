#pragma once

#include "platform/Accessibility.h"
#include "platform/ApplicationActivation.h"
#include "platform/AudioPlayer.h"
#include "platform/BackgroundWork.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/DarwinNotifyCenter.h"
#include "platform/Displays.h"
#include "platform/FileRevealer.h"
#include "platform/HapticFeedback.h"
#include "platform/HotKeys.h"
#include "platform/InterfacePreferences.h"
#include "platform/LoginItem.h"
#include "platform/MailComposer.h"
#include "platform/NativeChargeLimitFramework.h"
#include "platform/NotificationAuthorization.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/PowerAssertions.h"
#include "platform/PowerSources.h"
#include "platform/PrivilegedRunner.h"
#include "platform/ProcessList.h"
#include "platform/Registry.h"
#include "platform/SavePanel.h"
#include "platform/Scheduler.h"
#include "platform/ServiceManagement.h"
#include "platform/SleepWake.h"
#include "platform/SmcUserClient.h"
#include "platform/SystemInfo.h"
#include "platform/SystemSounds.h"
#include "platform/SystemStatistics.h"
#include "platform/Updater.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"
#include "platform/VideoPlayer.h"
#include "platform/WidgetCenter.h"
#include "platform/Workspace.h"
#include "platform/XpcConnection.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

class StatusBar;

// The backends of one process, chosen at start-up (platform/factory builds them for a program;
// tests pass fakes) and handed down to every service; nothing reaches for a global backend.
// Main thread only (the backends themselves say where else they may be used). Owns everything
// but the scheduler.
class Platform {
public:
    using LogSink = std::function<void(const QString&)>;
    // Builds the status bar over the application's defaults (which it keeps a reference to).
    using StatusBarMaker = std::function<std::unique_ptr<StatusBar>(UserDefaults& applicationDefaults)>;
    // Makes a client connection to a named XPC service (privileged: a launch daemon's, not a user agent's).
    using XpcConnectionFactory =
        std::function<std::unique_ptr<XpcConnection>(const QString& serviceName, bool privileged)>;

    // The application's own defaults domain, stored in <preferences>/io.tarnwick.ambrel.json.
    static constexpr const char* kStandardDomain = "io.tarnwick.ambrel";

    // What a process runs on. A capability left empty gets an explicit "unsupported" backend
    // (no power-source snapshot, an empty registry, SMC calls failing with kIOReturnError,
    // FixedSystemInfo, no applications, no displays, no audio output, no video player, a revealer that only
    // logs, save panels answered as cancelled, UnavailableMailComposer, no launch daemons, no XPC services, no sleep
    // or wake, user notifications that are only logged, privileged runs that fail, no power assertions, no
    // Accessibility trust, no statistics library, no readable process table, no global hot keys, an activation policy
    // only remembered, notification permission always refused, no update framework, no Bluetooth radio, no paired
    // classic devices, Darwin notices that reach no one, no widget host), so tests pass only what they use. No status
    // bar maker: the process has no status bar.
    struct Backends {
        // Whatever the backends below share (a connection to the simulated Mac, say). Declared
        // first so that it is released after all of them.
        std::shared_ptr<void> keepAlive;

        std::unique_ptr<PowerSources> powerSources;
        std::unique_ptr<Registry> registry;
        std::unique_ptr<SmcUserClient> smcUserClient;
        std::unique_ptr<SystemInfo> systemInfo;
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<Displays> displays;
        AudioPlayerFactory audioPlayerFactory;
        // The tutorial's video player; by default every player is null.
        VideoPlayerFactory videoPlayerFactory;
        std::unique_ptr<FileRevealer> fileRevealer;
        // Where the user saves a file; by default every panel answers as cancelled.
        std::unique_ptr<SavePanel> savePanel;
        std::unique_ptr<MailComposer> mailComposer;
        std::unique_ptr<ServiceManagement> serviceManagement;
        std::unique_ptr<LoginItem> loginItem;
        StatusBarMaker statusBar;
        // Each willSleep and didWake is also posted on notificationCenter() (see SleepWake.h).
        std::unique_ptr<SleepWake> sleepWake;
        XpcConnectionFactory xpcConnections;
        std::unique_ptr<UserNotificationCenter> userNotifications;
        // The charge limit of macOS; by default a framework that never loads.
        std::unique_ptr<NativeChargeLimitFramework> nativeChargeLimit;
        // Tools run as root after the password prompt; by default every run fails without a prompt.
        std::unique_ptr<PrivilegedRunner> privilegedRunner;
        // The power manager's assertions; by default none can be taken.
        std::unique_ptr<PowerAssertions> powerAssertions;
        std::unique_ptr<HapticFeedback> hapticFeedback;
        // The named system sounds and the beep; by default our synthesised ones through audioPlayerFactory.
        std::unique_ptr<SystemSounds> systemSounds;
        std::unique_ptr<InterfacePreferences> interfacePreferences;
        // Other processes' user interface; by default never trusted.
        std::unique_ptr<Accessibility> accessibility;
        // The private statistics library of per-app energy; by default the library is missing.
        std::unique_ptr<SystemStatistics> systemStatistics;
        // The kernel's process table; by default it cannot be read.
        std::unique_ptr<ProcessList> processList;
        // Global hot keys; by default none can be registered.
        std::unique_ptr<HotKeys> hotKeys;
        // The application's activation policy; by default only remembered in the process.
        std::unique_ptr<ApplicationActivation> applicationActivation;
        // The user's permission for notifications; by default every request is refused.
        std::unique_ptr<NotificationAuthorization> notificationAuthorization;
        // The software-update framework; by default there is none.
        std::unique_ptr<Updater> updater;
        // CoreBluetooth; by default every central reports the radio unsupported.
        std::unique_ptr<Bluetooth> bluetooth;
        // IOBluetooth's paired devices; by default there is no list.
        std::unique_ptr<ClassicBluetooth> classicBluetooth;
        // Name-only notices between processes; by default a post reaches no one, this process included.
        std::unique_ptr<DarwinNotifyCenter> darwinNotifyCenter;
        // The widget host; by default reloads reach no one and the placed widgets cannot be listed. Declared after
        // darwinNotifyCenter, which it may post through.
        std::unique_ptr<WidgetCenter> widgetCenter;
        // Not a backend: whether the standard defaults' file is written on a queue of its own (see UserDefaults),
        // as a program with a menu bar wants; tests that read the file after a write keep it written in place.
        bool writeDefaultsInBackground = false;
    };

    Platform(Paths paths, Scheduler& scheduler, Backends backends, LogSink log = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const Paths& paths() const { return paths_; }
    Scheduler& scheduler() const { return scheduler_; }
    NotificationCenter& notificationCenter() { return notificationCenter_; }

    // The standard domain, opened on first use.
    UserDefaults& standardUserDefaults();
    // A named suite, opened on first use and kept: the app group's lives in its group
    // container (Library/Preferences/<group>.json), any other in <preferences>/<name>.json.
    // Null for a name that cannot be a suite: empty, a path, or the standard domain's own.
    UserDefaults* userDefaultsSuite(const QString& suiteName);
    // The file of a defaults domain under paths, where standardUserDefaults() and userDefaultsSuite() keep it
    // (the standard domain by its name); none for a name that is no domain: empty, or a path.
    static std::optional<QString> defaultsFilePath(const Paths& paths, const QString& domain);

    PowerSources& powerSources() { return *backends_.powerSources; }
    Registry& registry() { return *backends_.registry; }
    SmcUserClient& smcUserClient() { return *backends_.smcUserClient; }
    SystemInfo& systemInfo() { return *backends_.systemInfo; }
    Workspace& workspace() { return *backends_.workspace; }
    Displays& displays() { return *backends_.displays; }
    // Makes the player of each sound; its players are null when the process has no audio output.
    const AudioPlayerFactory& audioPlayerFactory() const { return backends_.audioPlayerFactory; }
    // Makes the tutorial's video player; its players are null when the process cannot play video.
    const VideoPlayerFactory& videoPlayerFactory() const { return backends_.videoPlayerFactory; }
    FileRevealer& fileRevealer() { return *backends_.fileRevealer; }
    SavePanel& savePanel() { return *backends_.savePanel; }
    MailComposer& mailComposer() { return *backends_.mailComposer; }
    ServiceManagement& serviceManagement() { return *backends_.serviceManagement; }
    LoginItem& loginItem() { return *backends_.loginItem; }
    SleepWake& sleepWake() { return *backends_.sleepWake; }
    UserNotificationCenter& userNotifications() { return *backends_.userNotifications; }
    NativeChargeLimitFramework& nativeChargeLimit() { return *backends_.nativeChargeLimit; }
    PrivilegedRunner& privilegedRunner() { return *backends_.privilegedRunner; }
    PowerAssertions& powerAssertions() { return *backends_.powerAssertions; }
    HapticFeedback& hapticFeedback() { return *backends_.hapticFeedback; }
    SystemSounds& systemSounds() { return *backends_.systemSounds; }
    InterfacePreferences& interfacePreferences() { return *backends_.interfacePreferences; }
    Accessibility& accessibility() { return *backends_.accessibility; }
    SystemStatistics& systemStatistics() { return *backends_.systemStatistics; }
    ProcessList& processList() { return *backends_.processList; }
    HotKeys& hotKeys() { return *backends_.hotKeys; }
    ApplicationActivation& applicationActivation() { return *backends_.applicationActivation; }
    NotificationAuthorization& notificationAuthorization() { return *backends_.notificationAuthorization; }
    Updater& updater() { return *backends_.updater; }
    Bluetooth& bluetooth() { return *backends_.bluetooth; }
    ClassicBluetooth& classicBluetooth() { return *backends_.classicBluetooth; }
    DarwinNotifyCenter& darwinNotifyCenter() { return *backends_.darwinNotifyCenter; }
    WidgetCenter& widgetCenter() { return *backends_.widgetCenter; }
    // A new, not yet resumed connection to the named service; without a factory, one whose every call fails
    // (later) with connectionInvalid.
    std::unique_ptr<XpcConnection> makeXpcConnection(const QString& serviceName, bool privileged);
    // The status bar, built on first use over the standard defaults; null in a process without one.
    StatusBar* statusBar();
    // Where calls that may wait on another process run, off the main thread (see MainThreadWaits.h).
    BackgroundWork& backgroundWork() { return *backgroundWork_; }

private:
    Paths paths_;
    Scheduler& scheduler_;
    LogSink log_;
    NotificationCenter notificationCenter_;
    Backends backends_;
    // Before the defaults, so that it outlives their last write.
    std::unique_ptr<SerialQueue> defaultsWrites_;
    std::unique_ptr<UserDefaults> standard_;
    std::map<QString, std::unique_ptr<UserDefaults>> suites_;
    // After the backends, so it stops (running what is queued) while they still exist.
    std::unique_ptr<BackgroundWork> backgroundWork_;
    // Last, so it goes first: it holds on to the standard defaults.
    std::unique_ptr<StatusBar> statusBar_;
};

} // namespace platform
