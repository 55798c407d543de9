#pragma once

#include <QtCore/QLocale>

#include <functional>

class LogManager;

namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

// What the type-level overlay presenters (the toasts, the glow) read: time, the stored settings and the language
// of the toasts. The shell installs one at start-up before any toast is asked for; with none installed the
// presenters show nothing. Main thread only; the references outlive the installation.
struct OverlayContext {
    platform::Scheduler& scheduler;
    platform::UserDefaults& defaults; // the standard domain
    LogManager& log;
    // The locale of the application's chosen language; empty: the system's.
    std::function<QLocale()> locale;

    // Installs `context` (null uninstalls) and answers the one installed.
    static void install(const OverlayContext* context);
    static const OverlayContext* current();
};
