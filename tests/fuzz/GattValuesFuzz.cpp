// libFuzzer target for the GATT reader's characteristic values: any bytes as a Battery Level, a Battery Level
// Status, a Manufacturer Name and a Model Number, as a nearby peripheral may send them, then classified and logged.
// Built and run by scripts/fuzz, not by CTest.

#include "devices/GATTClassification.h"
#include "devices/GATTValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

namespace foundation {

// The fuzz build links no string tables: every localized text is its English key.
QString localized(const QString& englishKey, const char*)
{
    return englishKey;
}

} // namespace foundation

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray value(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const gatt::BatteryLevel level = gatt::parseBatteryLevel(value);
    if (const auto percent = level.percent(); percent && (*percent < 0 || *percent > 255)) std::abort();
    if ((level.outcome == gatt::BatteryLevel::Outcome::empty) != value.isEmpty()) std::abort();

    if (gatt::batteryLevelStatusCharging(value).has_value() != (value.size() >= 3)) std::abort();

    // The text is a prefix of what was sent: capped, never altered.
    const QString text = gatt::decodeInformationString(value);
    if (text.size() > gatt::kInformationStringMaxLength) std::abort();
    if (!text.isEmpty() && (!value.startsWith(text.toUtf8()) || text.back().isHighSurrogate())) std::abort();

    // Split the bytes into a name and a model at the first 0xFF, as two strings a device might report.
    const qsizetype split = value.indexOf('\xff');
    const QString name = QString::fromUtf8(split < 0 ? value : value.left(split));
    const QString model = split < 0 ? QString() : gatt::decodeInformationString(value.mid(split + 1));
    gatt::HIDInterfaceQuery interfaces = [&name] {
        return std::optional<std::vector<platform::Value::Dictionary>>(std::vector<platform::Value::Dictionary>{
            {{QStringLiteral("Product"), platform::Value(name.trimmed())},
             {QStringLiteral("PrimaryUsagePage"), platform::Value(1)},
             {QStringLiteral("PrimaryUsage"), platform::Value(static_cast<int>(name.size() % 8))}}});
    };
    const DeviceKind kind = gatt::classifyKind(name, text, model, interfaces);
    switch (kind.value()) {
    case DeviceKind::iPhone:
    case DeviceKind::iPad:
    case DeviceKind::appleWatch:
    case DeviceKind::keyboard:
    case DeviceKind::mouse:
    case DeviceKind::headphones:
    case DeviceKind::gameController:
    case DeviceKind::other:
        break;
    default:
        std::abort();
    }

    for (const QString& line : {gatt::modelLine(name, model, kind.rawValue()), gatt::batteryLine(name, level.raw),
                                gatt::subscribedLine(text)})
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();
    return 0;
}
