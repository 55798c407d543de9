/*
 * Matches pins to devices by shared alias and converts the pin list to and from its stored JSON.
 * Encoding and decoding mirror each other: keys, the optional percent and the 2001-based time must
 * change in both together. Decoding checks each value's type before using it and stops at the
 * first bad pin, so a caller gets either the full list or one error text.
 */
#include "devices/MenuBarDevicePin.h"

#include "devices/BluetoothDevice.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <cmath>

namespace devices {

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the epoch of stored dates.
constexpr double kReferenceDateOffsetSeconds = 978'307'200.0;
// Beyond this many seconds from the reference date a stored time is no real one (and would overflow the
// conversion to milliseconds).
constexpr double kLargestStoredSeconds = 1e11;
// The largest magnitude a double holds as an exact integer.
constexpr double kLargestExactInteger = 9'007'199'254'740'992.0;

using Decoded = platform::Result<std::vector<MenuBarDevicePin>, QString>;

// The index counts from zero, so a fault in the first pin reads "pin 0: ...".
QString at(qsizetype index, const char* problem)
{
    return QStringLiteral("pin %1: %2").arg(index).arg(QLatin1String(problem));
}

} // namespace

// One shared alias is enough; the name is not compared, so a pin without aliases matches no
// device.
bool MenuBarDevicePin::matches(const BluetoothDevice& device) const
{
    if (device.aliasIDs.isEmpty()) return false;
    return std::any_of(aliasIDs.begin(), aliasIDs.end(),
                       [&](const QString& id) { return device.aliasIDs.contains(id); });
}

QByteArray encodeMenuBarPins(const std::vector<MenuBarDevicePin>& pins)
{
    QJsonArray array;
    for (const MenuBarDevicePin& pin : pins) {
        QJsonObject object;
        object.insert(QLatin1String("aliasIDs"), QJsonArray::fromStringList(pin.aliasIDs));
        object.insert(QLatin1String("name"), pin.name);
        object.insert(QLatin1String("kind"), pin.kind.rawValue());
        if (pin.lastKnownPercent)
            object.insert(QLatin1String("lastKnownPercent"), static_cast<qint64>(*pin.lastKnownPercent));
        // Dividing by 1000.0 keeps the milliseconds: a time 1.5 s after the reference date is
        // stored as 1.5.
        const double seconds =
            static_cast<double>(pin.lastSeen.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffsetSeconds;
        object.insert(QLatin1String("lastSeen"), seconds);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Decoded decodeMenuBarPins(const QByteArray& data)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Decoded::failure(
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray()) return Decoded::failure(QStringLiteral("not a JSON array"));

    std::vector<MenuBarDevicePin> pins;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) return Decoded::failure(at(i, "not an object"));
        const QJsonObject object = array.at(i).toObject();
        MenuBarDevicePin pin;

        const QJsonValue aliases = object.value(QLatin1String("aliasIDs"));
        // An empty array is accepted; such a pin is then identified by its name.
        if (!aliases.isArray()) return Decoded::failure(at(i, "\"aliasIDs\" missing or not an array"));
        for (const QJsonValue& alias : aliases.toArray()) {
            if (!alias.isString()) return Decoded::failure(at(i, "an alias ID is not a string"));
            pin.aliasIDs << alias.toString();
        }

        const QJsonValue name = object.value(QLatin1String("name"));
        if (!name.isString()) return Decoded::failure(at(i, "\"name\" missing or not a string"));
        pin.name = name.toString();

        const QJsonValue kind = object.value(QLatin1String("kind"));
        if (!kind.isString()) return Decoded::failure(at(i, "\"kind\" missing or not a string"));
        const std::optional<DeviceKind> decodedKind = DeviceKind::fromRawValue(kind.toString());
        if (!decodedKind) return Decoded::failure(at(i, "\"kind\" names no device kind"));
        pin.kind = *decodedKind;

        const QJsonValue percent = object.value(QLatin1String("lastKnownPercent"));
        if (!percent.isUndefined()) {
            const double number = percent.toDouble();
            // 42.0 passes and 42.5 fails. The magnitude check comes before the cast, because
            // converting a double outside the integer's range is undefined.
            if (!percent.isDouble() || !std::isfinite(number) || std::trunc(number) != number ||
                std::fabs(number) > kLargestExactInteger)
                return Decoded::failure(at(i, "\"lastKnownPercent\" is not an integer"));
            pin.lastKnownPercent = static_cast<std::int64_t>(number);
        }

        const QJsonValue lastSeen = object.value(QLatin1String("lastSeen"));
        const double seconds = lastSeen.toDouble();
        if (!lastSeen.isDouble() || !std::isfinite(seconds) || std::fabs(seconds) > kLargestStoredSeconds)
            return Decoded::failure(at(i, "\"lastSeen\" missing or not a date"));
        // Rounds to the nearest millisecond, since a stored fraction may lie just below its exact
        // value and truncation would lose one. Stored 1.5 becomes 978307201500 ms.
        pin.lastSeen = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(std::llround((seconds + kReferenceDateOffsetSeconds) * 1000.0)), Qt::UTC);
        pins.push_back(std::move(pin));
    }
    return Decoded::success(std::move(pins));
}

} // namespace devices
