// libFuzzer target for the two stored forms the widget bridge reads back: the device registry in the app group's
// defaults (which other processes can write) and the playground's custom sample in the standard defaults. Each
// either fails whole or gives a value whose encoding decodes again to the same encoding (a lone surrogate in a text
// becomes U+FFFD once, then stays); the custom sample's device is
// built from whatever decoded, so its clamping is exercised on any level. Built and run by scripts/fuzz, not by CTest.

#include "widgets/bridge/WidgetDeviceRegistry.h"
#include "widgets/bridge/WidgetSampleScenario.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto entries = widgetbridge::WidgetDeviceRegistry::decode(bytes)) {
        const QByteArray encoded = widgetbridge::WidgetDeviceRegistry::encode(entries.value());
        const auto again = widgetbridge::WidgetDeviceRegistry::decode(encoded);
        if (!again || widgetbridge::WidgetDeviceRegistry::encode(again.value()) != encoded) std::abort();
    }

    if (const auto sample = widgetbridge::WidgetCustomSample::fromJson(bytes)) {
        const auto again = widgetbridge::WidgetCustomSample::fromJson(sample->toJson());
        if (!again || again->toJson() != sample->toJson()) std::abort();
        const widgetmodel::WidgetDevice device = sample->makeDevice(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        if (!device.percent || *device.percent < 0 || *device.percent > 100) std::abort();
        for (const widgetmodel::WidgetBatterySlot& slot : device.batteries)
            if (!slot.percent || *slot.percent < 0 || *slot.percent > 100) std::abort();
    }
    return 0;
}
