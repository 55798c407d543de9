#pragma once

#include "platform/Displays.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/PowerSources.h"
#include "platform/Registry.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/SmcUserClient.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// The backends of one process, chosen at start-up and handed down to every
// service; nothing reaches for a global backend. Main thread only (the backends
// themselves say where else they may be used). Owns everything but the scheduler.
class Platform {
public:
    enum class Kind { Sim, Linux };
    using LogSink = std::function<void(const QString&)>;

    // The application's own defaults domain, stored in <preferences>/io.tarnwick.ambrel.json.
    static constexpr const char* kStandardDomain = "io.tarnwick.ambrel";
    // How long create() waits for a simulator it started to answer.
    static constexpr std::chrono::seconds kSimulatorStartTimeout{10};
    // An auto-started simulator exits this long after its last client has gone.
    static constexpr int kSimulatorIdleExitSeconds = 5;

    // A capability left empty gets an explicit "unsupported" backend (no power-source
    // snapshot, an empty registry, SMC calls failing with kIOReturnError, FixedSystemInfo,
    // no applications, no displays), so tests pass only what they use.
    struct Parts {
        std::unique_ptr<PowerSources> powerSources;
        std::unique_ptr<Registry> registry;
        std::unique_ptr<SmcUserClient> smcUserClient;
        std::unique_ptr<SystemInfo> systemInfo;
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<Displays> displays;
        // The channel the sim backends share; destroyed after them.
        std::unique_ptr<SimChannel> simChannel;
    };

    Platform(Paths paths, Scheduler& scheduler, Parts parts, LogSink log = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The backends for a program. Sim: connects to the ambrel-sim serving paths.runtime();
    // when none answers it starts one (found beside the running executable, else on PATH;
    // detached, exiting a few seconds after its last client has gone) and waits, at most
    // kSimulatorStartTimeout, until it answers. Linux: not available yet.
    static Result<std::unique_ptr<Platform>, QString> create(Kind kind, const Paths& paths, Scheduler& scheduler,
                                                             LogSink log = {});
    // "sim" or "linux", as given to --platform.
    static std::optional<Kind> kindFromName(const QString& name);

    const Paths& paths() const { return paths_; }
    Scheduler& scheduler() const { return scheduler_; }
    NotificationCenter& notificationCenter() { return notificationCenter_; }

    // The standard domain, opened on first use.
    UserDefaults& standardUserDefaults();
    // A named suite, opened on first use and kept: the app group's lives in its group
    // container (Library/Preferences/<group>.json), any other in <preferences>/<name>.json.
    // Null for a name that cannot be a suite: empty, a path, or the standard domain's own.
    UserDefaults* userDefaultsSuite(const QString& suiteName);

    PowerSources& powerSources() { return *parts_.powerSources; }
    Registry& registry() { return *parts_.registry; }
    SmcUserClient& smcUserClient() { return *parts_.smcUserClient; }
    SystemInfo& systemInfo() { return *parts_.systemInfo; }
    Workspace& workspace() { return *parts_.workspace; }
    Displays& displays() { return *parts_.displays; }

private:
    // Destroys the backends before the channel they share.
    struct OwnedParts {
        std::unique_ptr<SimChannel> simChannel;
        std::unique_ptr<PowerSources> powerSources;
        std::unique_ptr<Registry> registry;
        std::unique_ptr<SmcUserClient> smcUserClient;
        std::unique_ptr<SystemInfo> systemInfo;
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<Displays> displays;
    };

    Paths paths_;
    Scheduler& scheduler_;
    LogSink log_;
    NotificationCenter notificationCenter_;
    OwnedParts parts_;
    std::unique_ptr<UserDefaults> standard_;
    std::map<QString, std::unique_ptr<UserDefaults>> suites_;
};

} // namespace platform
