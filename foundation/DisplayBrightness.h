#pragma once

#include "platform/Displays.h"
#include "platform/Result.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace foundation {

class LogManager;

enum class BrightnessError {
    // The display-services library or one of its two entry points is missing.
    servicesUnavailable,
    // The entry point answered a non-zero status, or a brightness that is no number.
    callFailed,
    // The brightness to set is not a finite number.
    invalidBrightness,
};

// The brightness of a display through the system's display-services library,
// bound at run time, and the built-in display. Without the library brightness is
// neither read nor set; the user sees nothing and the log holds one line.
//
// The binding is made once per instance (the program keeps one), safe from any
// thread; so are the brightness calls, which wait on the display services and so are made off the main thread.
class DisplayBrightness final {
public:
    // The references must outlive the instance.
    DisplayBrightness(platform::Displays& displays, LogManager& logger);
    DisplayBrightness(const DisplayBrightness&) = delete;
    DisplayBrightness& operator=(const DisplayBrightness&) = delete;

    // Binds both entry points or neither; true when both are there. The first call
    // loads the library and logs a failure; later calls answer the same outcome
    // without loading or logging again.
    bool loadDisplayServices();
    // The first online display that is built in; nullopt when there is none.
    std::optional<platform::DisplayId> builtInDisplayID();

    // Brightness 0 (darkest) … 1 (brightest).
    platform::Result<float, BrightnessError> brightness(platform::DisplayId display);
    // Clamps brightness to 0…1 before setting it.
    platform::Result<void, BrightnessError> setBrightness(platform::DisplayId display, float brightness);

private:
    platform::Displays& displays_;
    LogManager& logger_;
    std::once_flag loadOnce_;
    bool servicesAvailable_ = false;
};

} // namespace foundation
