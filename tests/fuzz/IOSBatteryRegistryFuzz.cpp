// libFuzzer target for an iPhone's battery registry text as the shim or idevicediagnostics prints it: any bytes read
// as UTF-8 text, parsed as a property list and decoded into a battery, whose fields must keep their stated ranges.
// Built and run by scripts/fuzz, not by CTest.

#include "devices/mobile/IOSBatteryRegistry.h"

#include <QtCore/QTimeZone>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QDateTime now(QDate(2026, 3, 1), QTime(14, 5, 9), QTimeZone::utc());

    const auto dictionary = ios::parsePropertyList(text);
    const auto battery = ios::decodeBatteryRegistry(text, now);
    if (!dictionary && battery) std::abort();
    if (!battery) return 0;

    if (battery->designCapacity <= 0 && battery->fullChargeCapacity <= 0) std::abort();
    if (!battery->rawDump) std::abort();
    if (battery->uiChargePercent && !(*battery->uiChargePercent >= 0.0 && *battery->uiChargePercent <= 100.0))
        std::abort();
    if (battery->appleHealthMetric && (*battery->appleHealthMetric < 1 || *battery->appleHealthMetric > 100))
        std::abort();
    if (battery->temperatureC && !(*battery->temperatureC >= 1.0 && *battery->temperatureC <= 80.0)) std::abort();
    if (!std::isfinite(battery->voltage)) std::abort();
    if (battery->dateOfFirstUse.has_value() != battery->ageDays.has_value()) std::abort();
    if (battery->dateOfFirstUse && !battery->dateOfFirstUse->isValid()) std::abort();
    if (battery->manufacturer.has_value() != battery->manufacturerPrefix.has_value()) std::abort();
    if (battery->manufacturerCode) {
        if (battery->manufacturerCode->isEmpty()) std::abort();
        for (const QChar c : *battery->manufacturerCode)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) std::abort();
    }
    // The same text always gives the same reading.
    if (ios::decodeBatteryRegistry(text, now) != battery) std::abort();
    return 0;
}
