#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <functional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Paths;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace app {

// "Reset All Settings" of the developer tools, as a reset the next instance carries out: the running instance only
// writes a one-shot marker file in Application Support and relaunches; the new instance starts once the old one has
// ended (the single-instance lock, see SingleInstance) and, before any service reads a setting, removes every stored
// value of the standard defaults domain and then the marker. So nothing the old instance writes while it quits
// survives, and a relaunch that fails leaves the marker: the next start, by hand, still resets. The energy history,
// the logs, the app group's container and defaults and the helper's registration are never touched.
//
// Main thread only.
class SettingsReset {
public:
    static constexpr const char* kMarkerName = "reset-all-settings-on-next-launch";
    static constexpr const char* kTerminateReason = "Reset all settings: relaunch requested";

    // <Application Support>/Ambrel/<kMarkerName>; empty when the paths name no Application Support folder.
    static QString markerPath(const platform::Paths& paths);

    // At start-up, before anything reads the standard domain: when the marker is there, removes the domain's stored
    // values, then the marker, and logs both; true when it reset. A marker that cannot be removed is logged, and the
    // domain is reset again at the next start (a repeat that loses nothing, as every value is the default then).
    static bool applyPendingReset(const platform::Paths& paths, platform::UserDefaults& standard,
                                  foundation::LogManager& log);

    struct Relaunch {
        // Starts the new instance (it waits for this one to end); a failure says why.
        std::function<platform::Result<void, QString>()> launchNewInstance;
        // Ends this instance through the normal quit path, logging the reason.
        std::function<void(const QString& reason)> terminate;
    };

    // The developer action, after the user confirmed it: logs, writes the marker, relaunches and ends this instance
    // on the next turn of the main loop. Without the marker nothing else happens; a failed launch keeps this
    // instance running with the marker in place. Returns at once.
    static void request(const platform::Paths& paths, foundation::LogManager& log, platform::Scheduler& scheduler,
                        const Relaunch& relaunch);
};

} // namespace app
