#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace devices {

// The GATT characteristic values the GATT battery reader reads, parsed as the Battery Service and the Device
// Information Service define them, and the log lines of the reading. Pure: no peripheral, clock or log.
namespace gatt {

// Longest Manufacturer Name or Model Number text kept (UTF-16 units, never splitting a surrogate pair): a nearby
// device chooses these strings, and they end up in the stored cache, the rows and the log.
inline constexpr qsizetype kInformationStringMaxLength = 64;
// The Battery Level byte is meant as a percentage, but a device may send any byte; values above this are passed on
// as they come (views clamp what they draw).
inline constexpr int kBatteryLevelMaximum = 100;
// The no-Battery-Service cooldown, in seconds; its log line prints the same number.
inline constexpr int kNoBatteryCooldownSeconds = 60;

// Battery Level (2A19): the first byte, unsigned.
struct BatteryLevel {
    enum class Outcome {
        // Empty value: no reading.
        empty,
        // The percent, 0...255 as sent: nothing above 100 is clamped or dropped.
        reading,
    };
    Outcome outcome = Outcome::empty;
    // The first byte (0...255); 0 for an empty value.
    int raw = 0;

    // The percent when the value is a reading.
    std::optional<int> percent() const { return outcome == Outcome::reading ? std::optional<int>(raw) : std::nullopt; }
    bool operator==(const BatteryLevel&) const = default;
};
BatteryLevel parseBatteryLevel(const QByteArray& value);

// Battery Level Status (2BED): byte 0 flags, bytes 1-2 the little-endian power state. Bits 5-6 of byte 1 are the
// charge state; state 1 (0x20 after the mask 0x60) is charging, every other state is not. None for a value shorter
// than 3 bytes, which is ignored.
std::optional<bool> batteryLevelStatusCharging(const QByteArray& value);

// Manufacturer Name (2A29) and Model Number (2A24): the value as UTF-8, untrimmed, cut to
// kInformationStringMaxLength; the empty text when the bytes are not valid UTF-8 (a byte order mark is kept as text).
QString decodeInformationString(const QByteArray& value);

// "Office iPhone" and "iPad mini" are phones and tablets: the lower-cased name contains "iphone" or "ipad". False
// without a name.
bool isPhoneOrTabletName(const std::optional<QString>& name);

// What a visit without a Battery Service led to.
enum class NoBatteryServiceOutcome {
    // Known peripheral: 60 s cooldown.
    cooldown,
    // Unconfirmed phone or tablet: 60 s cooldown, then waits for a first read.
    cooldownFirstRead,
    // Anything else: rejected.
    skipping,
};

// Log lines of the reading. Names come from the peripheral as it is now: none prints as "?". Every outside text is
// escaped for the log.
QString noBatteryServiceLine(const std::optional<QString>& name, NoBatteryServiceOutcome outcome);
QString subscribedLine(const std::optional<QString>& name);
QString batteryLine(const std::optional<QString>& name, int percent);
QString modelLine(const std::optional<QString>& name, const QString& model, const QString& kindRaw);

// One text per byte, in order: two lower-case hex digits ("%02x"); none for an empty buffer.
QStringList hexByteStrings(const QByteArray& bytes);

} // namespace gatt

} // namespace devices
