/*
 * Turns raw GATT characteristic bytes into a battery level, a charging state or text, and builds
 * the log lines that report them. The functions keep no state between calls, so their order does
 * not matter, and a value that is too short or cannot be decoded comes back as an empty result.
 * Device names and models go through escapedForLog before they enter a line.
 */
#include "devices/GATTValues.h"

#include "platform/LogEscaping.h"

#include <QtCore/QStringDecoder>

namespace devices {

namespace gatt {

namespace {

QString nameForLog(const std::optional<QString>& name)
{
    return name ? platform::escapedForLog(*name) : QStringLiteral("?");
}

const QString kPrefix = QStringLiteral("GATTBatterySource: '");

} // namespace

BatteryLevel parseBatteryLevel(const QByteArray& value)
{
    if (value.isEmpty()) return {};
    // The cast matters where char is signed: byte 0xC8 would otherwise read as -56 instead of 200.
    const int raw = static_cast<unsigned char>(value.at(0));
    return {BatteryLevel::Outcome::reading, raw};
}

std::optional<bool> batteryLevelStatusCharging(const QByteArray& value)
{
    if (value.size() < 3) return std::nullopt;
    // A byte 1 of 0x21 masks to 0x20 and counts as charging; 0x41 masks to 0x40 and does not.
    return (static_cast<unsigned char>(value.at(1)) & 0x60) == 0x20;
}

QString decodeInformationString(const QByteArray& value)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(value);
    if (decoder.hasError()) return {};
    if (text.size() > kInformationStringMaxLength) {
        qsizetype cut = kInformationStringMaxLength;
        // If unit 63 is the first half of a pair, its second half lies beyond the cut, so both go
        // and 63 units remain.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    return text;
}

bool isPhoneOrTabletName(const std::optional<QString>& name)
{
    if (!name) return false;
    const QString lower = name->toLower();
    return lower.contains(QLatin1String("iphone")) || lower.contains(QLatin1String("ipad"));
}

QString noBatteryServiceLine(const std::optional<QString>& name, NoBatteryServiceOutcome outcome)
{
    QString line = kPrefix + nameForLog(name) + QStringLiteral("' has no Battery Service — ");
    if (outcome == NoBatteryServiceOutcome::skipping) return line + QStringLiteral("skipping");
    // arg() runs on this literal alone, before it joins the line, so a "%1" inside a device name
    // is not taken for a placeholder. The parenthesis opened here is closed by the last return.
    line +=
        QStringLiteral("cooldown %1s (phone locked or Bluetooth off in Control Center").arg(kNoBatteryCooldownSeconds);
    if (outcome == NoBatteryServiceOutcome::cooldownFirstRead) line += QStringLiteral(", first read");
    return line + QLatin1Char(')');
}

QString subscribedLine(const std::optional<QString>& name)
{
    return QStringLiteral("GATTBatterySource: Subscribed to battery notifications for '") + nameForLog(name) +
           QLatin1Char('\'');
}

QString batteryLine(const std::optional<QString>& name, int percent)
{
    return kPrefix + nameForLog(name) + QStringLiteral("' battery = %1%").arg(percent);
}

QString modelLine(const std::optional<QString>& name, const QString& model, const QString& kindRaw)
{
    return kPrefix + nameForLog(name) + QStringLiteral("' model = '") + platform::escapedForLog(model) +
           QStringLiteral("' → ") + kindRaw;
}

QStringList hexByteStrings(const QByteArray& bytes)
{
    QStringList out;
    out.reserve(bytes.size());
    for (const char byte : bytes)
        out << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    return out;
}

} // namespace gatt

} // namespace devices
