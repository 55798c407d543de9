// libFuzzer target for the classic-Bluetooth poller's reading of one paired device: the input is a property
// dictionary in platform::Value's tagged JSON, as the simulated Mac carries it, with any of "name", "addressString"
// and "classOfDevice" and the five battery properties, each of any type. Checks what the poller promises of every
// reading: levels 1…100, earbud batteries in the order left, right, case, a single battery otherwise, trimmed names,
// and "kvc:" ids. Built and run by scripts/fuzz, not by CTest.

#include "devices/ClassicDeviceReading.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

namespace {

const char* propertyName(ClassicLevelProperty property)
{
    switch (property) {
    case ClassicLevelProperty::single:
        return "batteryPercentSingle";
    case ClassicLevelProperty::left:
        return "batteryPercentLeft";
    case ClassicLevelProperty::right:
        return "batteryPercentRight";
    case ClassicLevelProperty::caseLevel:
        return "batteryPercentCase";
    case ClassicLevelProperty::headset:
        return "batteryPercentHeadset";
    }
    return "";
}

void check(bool condition)
{
    if (!condition) std::abort();
}

bool isHorizontalWhitespace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QJsonValue json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const auto value = platform::Value::fromTaggedJson(json);
    if (!value || !value->isDictionary()) return 0;
    const platform::Value& properties = *value;

    const std::optional<QString> name = properties["name"].asString();
    const std::optional<QString> address = properties["addressString"].asString();
    const std::uint64_t cod = properties["classOfDevice"].asUInt64().value_or(0);
    int headsetLookups = 0;
    const ClassicDeviceReading reading =
        readClassicDevice(name, address, static_cast<std::uint32_t>(cod), [&](ClassicLevelProperty p) {
            if (p == ClassicLevelProperty::headset) ++headsetLookups;
            const QString key = QString::fromLatin1(propertyName(p));
            return properties.contains(key) ? std::optional<platform::Value>(properties[key]) : std::nullopt;
        });

    check(headsetLookups <= 1);
    check(reading.trimmedName.isEmpty() || (!isHorizontalWhitespace(reading.trimmedName.front()) &&
                                            !isHorizontalWhitespace(reading.trimmedName.back())));
    check(reading.name.isEmpty() || reading.name == reading.trimmedName);
    check(reading.address == reading.address.toLower());
    check(reading.batteries.size() <= 3);
    bool earbuds = false;
    int previousSlot = -1;
    for (const BluetoothBattery& battery : reading.batteries) {
        check(battery.percent && *battery.percent >= 1 && *battery.percent <= 100);
        check(!battery.isCharging && !battery.isApproximate);
        const bool single = battery.slot == BluetoothBattery::Slot::single;
        check(!single || reading.batteries.size() == 1);
        earbuds = earbuds || !single;
        check(static_cast<int>(battery.slot) > previousSlot);
        previousSlot = static_cast<int>(battery.slot);
    }
    check(earbuds == (reading.left || reading.right || reading.caseLevel));
    if (earbuds) check(reading.kind != DeviceKind::headphones && reading.kind != DeviceKind::other);

    const QString id =
        classicDeviceID(reading, reading.name.isEmpty() ? QStringLiteral("Bluetooth Device") : reading.name);
    check(id.startsWith(QLatin1String("kvc:")) && id.size() > 4);
    (void)classOfDeviceDescription(static_cast<std::uint32_t>(cod));
    (void)addressTail(address.value_or(QString()));
    return 0;
}
