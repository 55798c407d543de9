#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using DisplayId = std::uint32_t;

// What binding the display-services library gave.
enum class DisplayServicesLoad { loaded, libraryMissing, symbolsMissing };

// The online displays and the private display-services library that reads and
// sets a display's brightness. Thread-safe.
class Displays {
public:
    virtual ~Displays() = default;

    // CGGetOnlineDisplayList.
    virtual std::vector<DisplayId> onlineDisplays() = 0;
    // CGDisplayIsBuiltin.
    virtual bool isBuiltin(DisplayId display) = 0;

    // The library's two entry points, found together or not at all (dlopen + dlsym).
    virtual DisplayServicesLoad loadDisplayServices() = 0;
    // DisplayServicesGetBrightness / SetBrightness: 0 on success, brightness 0…1.
    virtual std::int32_t getBrightness(DisplayId display, float* brightness) = 0;
    virtual std::int32_t setBrightness(DisplayId display, float brightness) = 0;
};

} // namespace platform
