// libFuzzer target for the registry HID reader's reading of one service: any tagged-JSON property dictionary, as a
// driver (or a simulated Mac) may publish it, read under each watched class with the usages the same dictionary shows
// as an IOHIDDevice entry. Built and run by scripts/fuzz, not by CTest.

#include "devices/HIDServiceReading.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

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
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // A tagged dictionary is a JSON object ({"dict": {…}}); nothing else can be one.
    if (!document.isObject()) return 0;
    const auto value = platform::Value::fromTaggedJson(document.object());
    if (!value || !value->isDictionary()) return 0;
    const platform::Value::Dictionary& properties = *value->asDictionary();

    HIDUsageMap usages;
    addHIDUsage(usages, properties);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (const WatchedHIDClass& watched : watchedHIDClasses()) {
        const auto reading = readHIDService(properties, watched.name, usages, now);
        if (!reading) continue;
        // The level is passed on as the driver reports it, so only the reading's shape is checked.
        const BluetoothDevice& device = reading->device;
        if (!device.id.startsWith(QLatin1String("hid:")) || device.batteries.size() != 1 || device.name.isEmpty())
            std::abort();
        if (unclassifiedHIDLine(*reading, watched.name).contains(QLatin1Char('\n'))) std::abort();
    }
    return 0;
}
