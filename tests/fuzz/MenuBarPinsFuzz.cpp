// libFuzzer target for the menu-bar pins' stored form: any bytes as the "menuBarPinnedDevices" data, as a hand edit,
// another version or a damaged disk may leave it. The decoder rejects it whole or gives a list that survives a save
// and a load unchanged. Built and run by scripts/fuzz, not by CTest.

#include "devices/MenuBarDevicePin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray stored(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = decodeMenuBarPins(stored);
    if (!decoded) {
        if (decoded.error().isEmpty()) std::abort();
        return 0;
    }
    for (const MenuBarDevicePin& pin : decoded.value()) {
        if (!pin.lastSeen.isValid()) std::abort();
        (void)pin.identifier();
    }
    const auto again = decodeMenuBarPins(encodeMenuBarPins(decoded.value()));
    if (!again || again.value() != decoded.value()) std::abort();
    return 0;
}
