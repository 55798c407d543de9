/*
 * Reads and sets a display's brightness through a library bound at run time, and reports each
 * failure as a BrightnessError value. Both brightness calls go through loadDisplayServices()
 * first, so a caller need not bind anything beforehand; finding the built-in display needs no
 * binding.
 */
#include "foundation/DisplayBrightness.h"

#include "foundation/LogManager.h"

#include <algorithm>
#include <cmath>

namespace foundation {

DisplayBrightness::DisplayBrightness(platform::Displays& displays, LogManager& logger)
    : displays_(displays), logger_(logger)
{
}

bool DisplayBrightness::loadDisplayServices()
{
    // Threads that arrive during the first load wait here until it ends, so servicesAvailable_ is
    // already written when it is read below and needs no lock of its own.
    std::call_once(loadOnce_, [this] {
        const platform::DisplayServicesLoad outcome = displays_.loadDisplayServices();
        servicesAvailable_ = outcome == platform::DisplayServicesLoad::loaded;
        if (outcome == platform::DisplayServicesLoad::libraryMissing)
            logger_.log(QStringLiteral("Brightness: DisplayServices not available"));
        else if (outcome == platform::DisplayServicesLoad::symbolsMissing)
            logger_.log(QStringLiteral("Brightness: DisplayServices brightness symbols missing"));
    });
    return servicesAvailable_;
}

std::optional<platform::DisplayId> DisplayBrightness::builtInDisplayID()
{
    for (const platform::DisplayId display : displays_.onlineDisplays()) {
        if (displays_.isBuiltin(display)) return display;
    }
    return std::nullopt;
}

platform::Result<float, BrightnessError> DisplayBrightness::brightness(platform::DisplayId display)
{
    using R = platform::Result<float, BrightnessError>;
    if (!loadDisplayServices()) return R::failure(BrightnessError::servicesUnavailable);
    float value = 0.0f;
    // Both checks are needed: a call can report success and still leave a NaN or infinity in
    // value.
    if (displays_.getBrightness(display, &value) != 0 || !std::isfinite(value))
        return R::failure(BrightnessError::callFailed);
    return R::success(value);
}

platform::Result<void, BrightnessError> DisplayBrightness::setBrightness(platform::DisplayId display, float brightness)
{
    using R = platform::Result<void, BrightnessError>;
    // Checked before the clamp, which would let NaN through and turn infinity into 1. After it,
    // 1.4 is set as 1.0 and -0.2 as 0.0.
    if (!std::isfinite(brightness)) return R::failure(BrightnessError::invalidBrightness);
    if (!loadDisplayServices()) return R::failure(BrightnessError::servicesUnavailable);
    if (displays_.setBrightness(display, std::clamp(brightness, 0.0f, 1.0f)) != 0)
        return R::failure(BrightnessError::callFailed);
    return R::success();
}

} // namespace foundation
