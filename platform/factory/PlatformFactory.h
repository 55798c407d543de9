#pragma once

#include "platform/LocalTimeZone.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/qt/MenuBarStripStatusBar.h"
#include "platform/qt/StatusBarBackend.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

// The machine a process runs on, as given to --platform.
enum class PlatformKind {
    // The Mac's hardware and services from ambrel-sim; the desktop's own for sound, files and the bar.
    simulatedMac,
    // This Linux machine's own services throughout (not available yet).
    linuxDesktop,
};

// Everything a process decides about its backends, in one place.
struct PlatformChoice {
    PlatformKind kind = PlatformKind::simulatedMac;
    // Where the menu-bar item lives; none for a process that shows none (a report run, say).
    std::optional<StatusBarBackend> statusBar;
    MenuBarStripOptions stripOptions;
    // The program whose `--play-sounds` child plays the sounds (platform/qt/SoundProcess.h); empty, they play in
    // this process.
    QString soundProgram;
};

// The one place that turns a choice into backends: every program builds its Platform here,
// and nothing else picks a backend.
class PlatformFactory {
public:
    // Set to 1, the application's time is the simulated Mac's clock rather than the wall clock (SimClockScheduler),
    // so that a simulated month runs in minutes at the simulator's speed. For the soak; never set in a product run.
    static constexpr const char* kMachineClockVariable = "AMBREL_MACHINE_CLOCK";

    // The application's scheduler: Qt's event loop on the wall clock (local times in `zone`), or on the machine's clock
    // when kMachineClockVariable asks for it (which needs a simulator serving paths, and fails with the reason without
    // one). Create it on the main thread before the event loop runs; it may wait up to the default reply timeout.
    static Result<std::unique_ptr<Scheduler>, QString>
    createScheduler(const Paths& paths, const QProcessEnvironment& environment, const LocalTimeZone& zone);

    // "sim" or "linux".
    static std::optional<PlatformKind> kindFromName(const QString& name);

    // The whole bundle of the choice. The simulated Mac is found or started as
    // connectSimulatedMac() says (this blocks until it answers, at most
    // SimLauncher::kStartTimeout). The tray fails here, with a reason, on a desktop without
    // one; the status bar itself is built on first use. log gets the backends' own lines,
    // from any thread.
    static Result<std::unique_ptr<Platform>, QString> create(const PlatformChoice& choice, const Paths& paths,
                                                             Scheduler& scheduler, Platform::LogSink log = {});

    // The machine's own backends only (power sources, registry, SMC, system information, …), for
    // a daemon that has no sound, files to show, mail or bar: the widget host.
    static Result<std::unique_ptr<Platform>, QString> createForDaemon(PlatformKind kind, const Paths& paths,
                                                                      Scheduler& scheduler, Platform::LogSink log = {});

    // The registry and the SMC alone, for the privileged helper: every other capability is the unsupported one,
    // and nothing subscribes to the machine's events, so what happens on the desk never wakes the helper.
    static Result<std::unique_ptr<Platform>, QString>
    createForPrivilegedHelper(PlatformKind kind, const Paths& paths, Scheduler& scheduler, Platform::LogSink log = {});
};

} // namespace platform
