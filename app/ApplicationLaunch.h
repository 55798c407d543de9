#pragma once

#include "app/SingleInstance.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/factory/PlatformFactory.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace overlays {
class OverlayWindow;
} // namespace overlays
namespace kit {
class AnimationClock;
} // namespace kit
namespace platform {
class MenuBarStripStatusBar;
} // namespace platform

namespace app {

class AmbrelApp;

// The application's start-up once a program has read its arguments: the platform, the process-wide logger, the
// services and the application object, then the event loop until the application quits. `ambrel` runs it, and
// so does the review-screenshots tool, over the same code. The program hands in how its platform is made (so
// this library picks no backend) and what it adds around the application. Main thread only; needs a
// QApplication.
struct ApplicationLaunch {
    // The application as a program's hook sees it, once its body is built; every reference lives until the loop
    // has ended.
    struct Running {
        platform::Platform& machine;
        foundation::LogManager& log;
        AmbrelApp& app;
        // What presents the fired alerts' toasts and glow.
        overlays::OverlayWindow& overlays;
        // The clock of every animation.
        kit::AnimationClock& animation;
        // The window that draws the bar, or null when the desktop draws it (a tray).
        platform::MenuBarStripStatusBar* strip = nullptr;
    };

    using PlatformMaker = std::function<platform::Result<std::unique_ptr<platform::Platform>, QString>(
        const platform::PlatformChoice&, platform::Platform::LogSink)>;

    PlatformMaker makePlatform;
    platform::PlatformKind kind = platform::PlatformKind::simulatedMac;
    platform::StatusBarBackend statusBar = platform::StatusBarBackend::strip;
    // Runs in place of the application, with the platform (which then shows no menu-bar item) and the logger in
    // place; its value is the exit status. The support report's run.
    std::function<int(platform::Platform&, foundation::LogManager&)> instead;
    // The instance that holds this home, with the outcome of its listen(): it gets the logger, relaunches step
    // aside for their successor, and later starts' requests reach the delegate. Null for a run that never takes
    // an instance's place.
    SingleInstance* instance = nullptr;
    platform::Result<void, QString> listening = platform::Result<void, QString>::success();
    // The links given on the command line, as written, opened once the loop turns.
    QStringList urls;
    // The program whose `--post` child posts each outside request (foundation/ProcessHttpPoster); empty, they are
    // posted in this process.
    QString postingProgram;
    // Once the application is built, before the loop turns.
    std::function<void(Running&)> started;
};

// The exit status of the application's run (QApplication::exit's code), or why it could not start, for the program
// to print.
platform::Result<int, QString> runApplication(const ApplicationLaunch& launch, platform::Scheduler& scheduler);

} // namespace app
