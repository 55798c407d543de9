#include "devices/BluetoothDeviceService.h"

#include <QtCore/QStringList>

BluetoothDeviceService::DeviceMap
BluetoothDeviceService::collapseDuplicateIDs(const std::vector<BluetoothDevice>& devices, const QString& sourceName)
{
    DeviceMap collapsed;
    QStringList repeated;
    for (const BluetoothDevice& device : devices) {
        const auto [it, inserted] = collapsed.try_emplace(device.id, device);
        if (inserted) continue;
        if (!repeated.contains(device.id)) repeated.append(device.id);
        // The later reading wins unless it has fewer batteries.
        if (device.batteries.size() >= it->second.batteries.size()) it->second = device;
    }
    if (!repeated.isEmpty())
        logDeviceLine(sourceName + QStringLiteral(": collapsed duplicate device IDs [") +
                      repeated.join(QStringLiteral(", ")) + QLatin1Char(']'));
    return collapsed;
}

bool BluetoothDeviceService::isAddressLikeName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.isEmpty()) return false;
    int hexDigits = 0;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
        if (hex)
            ++hexDigits;
        else if (u != u':' && u != u'-')
            return false;
    }
    return hexDigits == 12;
}
