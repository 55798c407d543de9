#pragma once

#include "platform/SystemInfo.h"
#include "platform/VideoPlayer.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Scheduler;
}

namespace tutorial {

// What the menu-bar preview card, its popovers and the tutorial's video player use of the process. The
// references must outlive every view made with it.
struct TutorialEnvironment {
    // Posts the player's deferred set-up and the video view's rebuilds to the main thread; dates the diagnostics.
    platform::Scheduler& scheduler;
    foundation::LogManager& log;
    // The running system's version: the video player starts at once from macOS 26 on.
    platform::OperatingSystemVersion systemVersion;
    // The application bundle's resources folder, where "ambrel-remove-battery.mp4" lives.
    QString resourcesFolder;
    // Opens a link of the help text; called only with a target the view allows. Empty: the desktop's opener.
    std::function<bool(const QUrl&)> openUrl;
    // The locale of the application's chosen language, read as each popover is made; empty: the default locale.
    std::function<QLocale()> locale = {};
    // Makes the video's player (Platform::videoPlayerFactory()); empty or null: the video falls back to its
    // placeholder, as for a file that cannot play.
    platform::VideoPlayerFactory videoPlayers = {};

    // "<bundle>/Resources" of the running program (BundleInfo::main()).
    static QString bundledResourcesFolder();
};

} // namespace tutorial
