#pragma once

#include <QtCore/QLocale>

#include <functional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace overlays {

// What the overlay presenters and their views (the toasts, the glow) read: time, the stored settings and the language
// of the toasts. Their owner makes one and hands it to their constructors. Main thread only; the references outlive
// every presenter and view given the context.
struct OverlayContext {
    platform::Scheduler& scheduler;
    platform::UserDefaults& defaults; // the standard domain
    foundation::LogManager& log;
    // The locale of the application's chosen language; empty: the system's.
    std::function<QLocale()> locale;
};

} // namespace overlays
