/*
 * Parsing runs from loose to strict: parsePhoneList yields the phones, phoneResultFromAnswer pairs
 * one of them with the bytes it returned, and parseWatch turns each dictionary under "Watches"
 * into a typed value. Small helpers read a property-list dictionary so that a missing key or an
 * unexpected type becomes an empty optional or map rather than a failure. The text half goes the
 * other way, outcomeLine joining phoneLine, which joins watchLine. Text that came from a device
 * passes through escapedForLog before it enters a line.
 */
#include "devices/mobile/WatchRelayText.h"

#include "platform/LogEscaping.h"
#include "platform/PropertyList.h"

#include <QtCore/QStringList>

namespace devices {

namespace watchrelay {

namespace {

using platform::Value;

const QString kEllipsis = QStringLiteral("\u2026");

// Lookup without a presence check: a missing key yields a null Value, so callers chain a
// conversion directly and handle "absent" and "wrong type" in one place.
const Value& valueFor(const Value::Dictionary& dictionary, const char* key)
{
    // Static because the function returns a reference; a local null would be gone before the
    // caller read it.
    static const Value null;
    const auto it = dictionary.find(QString::fromLatin1(key));
    return it != dictionary.end() ? it->second : null;
}

std::optional<QString> stringFor(const Value::Dictionary& dictionary, const char* key)
{
    return valueFor(dictionary, key).asString();
}

// A phone's number as a Boolean: any number that is not zero is true.
std::optional<bool> booleanOf(const Value& value)
{
    // The first conversion that succeeds decides. A value that none accepts stays absent, which
    // watchLine keeps apart from false.
    if (const auto flag = value.asBool()) return flag;
    if (const auto integer = value.asInt64()) return *integer != 0;
    if (const auto number = value.asNumber()) return *number != 0.0;
    return std::nullopt;
}

// A dictionary whose every value is a string; empty when any is not.
std::map<QString, QString> stringMap(const Value& value)
{
    std::map<QString, QString> out;
    const Value::Dictionary* dictionary = value.asDictionary();
    if (!dictionary) return out;
    for (const auto& [key, item] : *dictionary) {
        const auto text = item.asString();
        // Drops the entries gathered so far as well, so a caller gets the whole map or nothing.
        if (!text) return {};
        out.emplace(key, *text);
    }
    return out;
}

// A dictionary whose every value is a number, each as an integer; empty when any is no number. A number no
// integer can hold is left out.
std::map<QString, std::int64_t> integerMap(const Value& value)
{
    std::map<QString, std::int64_t> out;
    const Value::Dictionary* dictionary = value.asDictionary();
    if (!dictionary) return out;
    for (const auto& [key, item] : *dictionary) {
        // Booleans are let through with the numbers. The two failures differ: a wrong type here
        // empties the whole map, while a failed conversion on the next line costs only that entry.
        if (!item.isNumber() && !item.isBool()) return {};
        if (const auto integer = platform::propertyListInteger(item)) out.emplace(key, *integer);
    }
    return out;
}

// Entries come out in key order, as "A:12,B:7", because std::map is sorted. Only the key is
// escaped here; a format that returns device text must escape it itself.
template <typename T, typename Format> QString joinedEntries(const std::map<QString, T>& entries, Format format)
{
    QStringList pieces;
    for (const auto& [key, value] : entries)
        pieces << platform::escapedForLog(key) + QLatin1Char(':') + format(value);
    return pieces.join(QLatin1Char(','));
}

QString escapedOr(const std::optional<QString>& text, const QString& fallback)
{
    return text ? platform::escapedForLog(*text) : fallback;
}

} // namespace

QString lastSix(const QString& udid)
{
    return udid.size() <= 6 ? udid : udid.right(6);
}

QString phoneLabel(const QString& udid)
{
    return QStringLiteral("phone ") + kEllipsis + platform::escapedForLog(lastSix(udid));
}

std::vector<PhoneEntry> parsePhoneList(const QByteArray& text)
{
    std::vector<PhoneEntry> phones;
    const QString decoded = QString::fromUtf8(text);
    // For example, "A\tWiFi\nB\n" gives A with "WiFi" and B with "USB". Fields after the second
    // are ignored.
    for (const QString& line : decoded.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.isEmpty()) continue;
        phones.push_back({fields.at(0), fields.size() > 1 ? fields.at(1) : QString::fromLatin1(kUSBTransport)});
    }
    return phones;
}

std::optional<WatchResult> parseWatch(const Value::Dictionary& watch)
{
    if (watch.empty()) return std::nullopt;
    const auto udid = stringFor(watch, "UDID");
    if (!udid || udid->isEmpty()) return std::nullopt;

    WatchResult result;
    result.udid = *udid;
    const Value& capacity = valueFor(watch, "BatteryCurrentCapacity");
    // An unusable level costs only the percentage, not the watch: 0 and 100 are kept, while 101
    // leaves percent empty and watchLine says "no battery value".
    if (capacity.isNumber() || capacity.isBool())
        if (const auto percent = platform::propertyListInteger(capacity); percent && *percent >= 0 && *percent <= 100)
            result.percent = static_cast<int>(*percent);
    result.isCharging = booleanOf(valueFor(watch, "BatteryIsCharging"));
    result.name = stringFor(watch, "DeviceName");
    result.productType = stringFor(watch, "ProductType");
    result.errors = stringMap(valueFor(watch, "Errors"));
    result.elapsedMs = integerMap(valueFor(watch, "ElapsedMs"));
    return result;
}

PhoneResult phoneResultFromAnswer(const PhoneEntry& phone, const std::optional<QByteArray>& answer, std::int32_t status,
                                  const std::optional<QString>& detail)
{
    // These fields are filled before the first early return, so a failed phone still carries what
    // phoneLine prints about it.
    PhoneResult result;
    result.udid = phone.udid;
    result.transport = phone.transport;
    result.lockdownStatus = status;
    result.detail = detail;
    if (!answer) return result;
    // The answer arrives as a C string, read as UTF-8 (a broken sequence becomes U+FFFD) before it is parsed.
    const auto tree = platform::readPropertyList(QString::fromUtf8(*answer).toUtf8());
    const Value::Dictionary* top = tree ? tree->asDictionary() : nullptr;
    if (!top) return result;

    // Set before the watch list is examined: from here on, an unreadable list is reported by
    // phoneLine as "no watch", not as "failed".
    result.answered = true;
    result.registryError = stringFor(*top, "RegistryError");
    // One entry that is no dictionary makes the whole list unreadable, as a typed cast of the list would.
    const Value::Array* watches = valueFor(*top, "Watches").asArray();
    if (!watches) return result;
    // Collected apart from the result, so a return inside the loop leaves result.watches empty
    // instead of half filled.
    std::vector<WatchResult> parsed;
    for (const Value& item : *watches) {
        const Value::Dictionary* watch = item.asDictionary();
        if (!watch) return result;
        // A dictionary without a usable UDID is skipped and its neighbours stay, unlike an entry
        // that is no dictionary at all.
        if (auto one = parseWatch(*watch)) parsed.push_back(std::move(*one));
    }
    result.watches = std::move(parsed);
    return result;
}

QString watchLine(const WatchResult& watch, bool verbose)
{
    QString line = QStringLiteral("watch ") + kEllipsis + platform::escapedForLog(lastSix(watch.udid));
    // Tests whether a level is present, not its value, so an empty battery prints " 0%".
    line += watch.percent ? QLatin1Char(' ') + QString::number(*watch.percent) + QLatin1Char('%')
                          : QStringLiteral(" no battery value");
    // Three outcomes: an unknown charging state adds no words.
    if (watch.isCharging) line += *watch.isCharging ? QStringLiteral(" charging") : QStringLiteral(" not charging");
    if (verbose) {
        if (watch.productType) line += QLatin1Char(' ') + platform::escapedForLog(*watch.productType);
        line += QStringLiteral(" ms=") +
                joinedEntries(watch.elapsedMs, [](std::int64_t ms) { return QString::number(ms); });
    }
    if (!watch.errors.empty())
        line += QStringLiteral(" errors=") +
                joinedEntries(watch.errors, [](const QString& error) { return platform::escapedForLog(error); });
    return line;
}

QString phoneLine(const PhoneResult& phone, bool verbose)
{
    const QString prefix = platform::escapedForLog(phone.transport) + QLatin1Char(' ') + phoneLabel(phone.udid);
    // Must come before the test for empty watches, since a phone that did not answer has none
    // either. With no detail and status 1 the line ends in ": failed (no detail, lockdown 1)".
    if (!phone.answered)
        return prefix + QStringLiteral(": failed (") + escapedOr(phone.detail, QStringLiteral("no detail")) +
               QStringLiteral(", lockdown ") + QString::number(phone.lockdownStatus) + QLatin1Char(')');
    if (phone.watches.empty())
        return prefix + QStringLiteral(": no watch (") +
               escapedOr(phone.registryError, QStringLiteral("empty registry")) + QStringLiteral("; ") +
               escapedOr(phone.detail, QString()) + QLatin1Char(')');
    QStringList watches;
    for (const WatchResult& watch : phone.watches)
        watches << watchLine(watch, verbose);
    return prefix + QStringLiteral(": ") + watches.join(QStringLiteral(", ")) + QStringLiteral(" (") +
           escapedOr(phone.detail, QString()) + QLatin1Char(')');
}

QString outcomeLine(int phoneCount, int skippedCount, const std::vector<PhoneResult>& results, double seconds)
{
    // The count alone decides this, whatever results holds.
    if (phoneCount == 0) return QStringLiteral("no iPhone reachable over USB or Wi-Fi");
    QStringList pieces;
    for (const PhoneResult& result : results)
        pieces << phoneLine(result, false);
    // Phones in cooldown appear only as a number. With two phones, both skipped, and no results,
    // the line is "2 phone(s) in no-watch cooldown [0.0 s]" for a duration of 0.
    if (skippedCount > 0) pieces << QString::number(skippedCount) + QStringLiteral(" phone(s) in no-watch cooldown");
    return pieces.join(QStringLiteral("; ")) + QString::asprintf(" [%.1f s]", seconds);
}

} // namespace watchrelay

} // namespace devices
