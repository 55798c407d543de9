/*
 * Turns the property-list text of an iOS battery registry into one IOSBattery, or nothing when the
 * text can't be parsed or carries no capacity. decodeBatteryRegistry parses the text, unwraps an
 * outer "IORegistry", sets the pack node aside and picks the battery node; parseBattery then fills
 * the result field by field. The same figure may sit in the node, in its BatteryData, or in the
 * pack's two counterparts, so most helpers differ in which of these places they ask and in what
 * order. Nothing is kept between calls: the helpers pass references and pointers into the parsed
 * dictionaries, which must outlive them.
 */
#include "devices/mobile/IOSBatteryRegistry.h"

#include "platform/PropertyList.h"

#include <QtCore/QStringEncoder>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace devices {

namespace ios {

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;

// decodeBatteryRegistry takes the node under this key as the pack, and findBatteryNode skips it so
// that the pack is not picked as the main battery.
const QString kPackNodeKey = QStringLiteral("AmbrelPackNode");
const QString kBatteryDataKey = QStringLiteral("BatteryData");
// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateMsecsSinceEpoch = 978307200000;
// The registry's "MaxCapacity" is a percentage up to here and milliampere-hours above.
constexpr std::int64_t kMaxPercentStyleCapacity = 200;
// Counted in characters as characterCount sees them; a longer string is left out of the dump
// whole, not cut.
constexpr int kLongestDumpedString = 48;

// Stands in for a missing BatteryData or pack, so lookups in parseBattery need no null checks and
// simply find nothing.
const Dictionary kEmpty;

// The result refers into `dictionary`, or to a shared null value when the key is absent, so a
// caller must not pass a temporary dictionary and keep the reference.
const Value& valueFor(const Dictionary& dictionary, const QString& key)
{
    static const Value null;
    const auto it = dictionary.find(key);
    return it != dictionary.end() ? it->second : null;
}

// Booleans count as numbers here, which is why numberText has to print them too.
bool isNumber(const Value& value)
{
    return value.isNumber() || value.isBool();
}

std::optional<std::int64_t> integerFor(const Dictionary& dictionary, const QString& key)
{
    return platform::propertyListInteger(valueFor(dictionary, key));
}

// Any number, non-zero being true; a number that is not finite counts as absent.
bool booleanFor(const Dictionary& dictionary, const QString& key)
{
    const Value& value = valueFor(dictionary, key);
    // The Boolean is asked for first, so a stored false answers at once and does not fall through
    // to the number test.
    if (const auto flag = value.asBool()) return *flag;
    const auto number = value.asNumber();
    return number && std::isfinite(*number) && *number != 0.0;
}

// Null when the key is absent or holds another type; otherwise the pointer is good only as long as
// `dictionary` is.
const Dictionary* dictionaryFor(const Dictionary& dictionary, const QString& key)
{
    return valueFor(dictionary, key).asDictionary();
}

// Text length as a person counts it: "é" written with a combining accent is one character.
int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Cuts only at character boundaries, so a combining accent stays with its letter. A text shorter
// than `count` comes back whole, because `end` stays at the last boundary found.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
    }
    return text.left(end);
}

// Integers in decimal, Booleans as 1 and 0, reals in their shortest exact form ("3.87").
QString numberText(const Value& value)
{
    // Callers check isNumber first: the final line dereferences asDouble without a test, so a
    // value of another type must not get here.
    if (const auto flag = value.asBool()) return *flag ? QStringLiteral("1") : QStringLiteral("0");
    if (value.type() == Value::Type::integer) return QString::number(*value.asInt64());
    if (value.type() == Value::Type::unsignedInteger) return QString::number(*value.asUInt64());
    return QString::number(*value.asDouble(), 'g', QLocale::FloatingPointShortest);
}

// Zero, negative and non-finite counts give no date. 86400 becomes 2001-01-02 00:00:00 UTC, and
// fractions are kept to the millisecond.
std::optional<QDateTime> dateFromReferenceSeconds(const Value& value)
{
    const auto flag = value.asBool();
    const auto seconds = flag ? std::optional<double>(*flag ? 1.0 : 0.0) : value.asNumber();
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return std::nullopt;
    // Past this no millisecond count fits in 64 bits.
    constexpr double kLimitMsecs = 9.0e18;
    const double msecs = std::round(*seconds * 1000.0);
    // Tested before the cast, since converting a double beyond the 64-bit range is undefined.
    // Taking the reference offset off the limit keeps the later sum in range as well.
    if (msecs >= kLimitMsecs - double(kReferenceDateMsecsSinceEpoch)) return std::nullopt;
    const QDateTime date =
        QDateTime::fromMSecsSinceEpoch(kReferenceDateMsecsSinceEpoch + static_cast<qint64>(msecs), QTimeZone::utc());
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Whole days from `from` to `to` on the local calendar: a day is counted once the same wall-clock time is reached
// again, so a day that daylight saving shortens or lengthens still counts as one.
std::int64_t wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    // daysTo compares dates alone, so the count is pulled one day towards zero when the time of
    // day is not yet reached. From 1 March 18:00 to 3 March 09:00 it gives 2, but 1 March plus 2
    // days is 3 March 18:00, past the end, so the result is 1.
    qint64 days = start.date().daysTo(end.date());
    if (days > 0 && start.addDays(days) > end) --days;
    if (days < 0 && start.addDays(days) < end) ++days;
    return days;
}

// The first source that has the figure wins. MaxCapacity comes last and only when
// `milliampereHours` is set, since otherwise a percentage such as 100 would pass for a capacity of
// 100 mAh.
std::optional<std::int64_t> fullChargeCapacity(std::span<const Dictionary* const> wide, const Dictionary& top,
                                               const Dictionary& batteryData, bool milliampereHours)
{
    if (const auto raw = firstInteger(QStringLiteral("AppleRawMaxCapacity"), wide)) return raw;
    if (const auto full = integerFor(batteryData, QStringLiteral("FullChargeCapacity"))) return full;
    if (const auto full = integerFor(top, QStringLiteral("FullChargeCapacity"))) return full;
    if (milliampereHours) return integerFor(top, QStringLiteral("MaxCapacity"));
    return std::nullopt;
}

// Follows the same pattern as fullChargeCapacity, with CurrentCapacity used only when its partner
// MaxCapacity is in milliampere-hours.
std::optional<std::int64_t> currentCapacity(std::span<const Dictionary* const> wide, const Dictionary& top,
                                            const Dictionary& batteryData, bool milliampereHours)
{
    if (const auto raw = firstInteger(QStringLiteral("AppleRawCurrentCapacity"), wide)) return raw;
    if (const auto remaining = integerFor(batteryData, QStringLiteral("RemainingCapacity"))) return remaining;
    if (milliampereHours) return integerFor(top, QStringLiteral("CurrentCapacity"));
    return std::nullopt;
}

// Works only when MaxCapacity is percent-style, from 1 to 200. A missing one reads as 0 and fails
// the range test, and one in milliampere-hours, say 2815, gives no percentage here.
std::optional<double> uiChargePercent(const Dictionary& top)
{
    const std::int64_t max = integerFor(top, QStringLiteral("MaxCapacity")).value_or(0);
    const std::int64_t current = integerFor(top, QStringLiteral("CurrentCapacity")).value_or(0);
    if (max < 1 || max > kMaxPercentStyleCapacity || current < 0 || current > max) return std::nullopt;
    // Multiplied first, so 57 of 100 is exactly 57.
    return 100.0 * double(current) / double(max);
}

// Data that decodes to no code does not end the search; the next source is tried.
std::optional<QString> manufacturerCode(const Dictionary& top, const Dictionary& batteryData,
                                        const Dictionary& packData)
{
    const std::pair<const Dictionary*, QString> sources[] = {
        {&top, QStringLiteral("ManufacturerData")},
        {&batteryData, QStringLiteral("MfgData")},
        {&packData, QStringLiteral("MfgData")},
    };
    for (const auto& [dictionary, key] : sources)
        if (const auto data = valueFor(*dictionary, key).asData())
            if (auto code = decodeManufacturerCode(*data)) return code;
    return std::nullopt;
}

// The first BatteryData holding the key decides, whatever its value's type.
const Value& batteryDataValue(const Dictionary& batteryData, const Dictionary& packData, const QString& key)
{
    return batteryData.count(key) ? valueFor(batteryData, key) : valueFor(packData, key);
}

} // namespace

std::optional<Dictionary> parsePropertyList(const QString& text)
{
    // A lone surrogate has no UTF-8 form; the text is refused rather than altered.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // The encoder runs only when its result is converted to a QByteArray here, so hasError has to
    // be asked after this line.
    const QByteArray bytes = encoder(text);
    if (encoder.hasError() || bytes.isEmpty()) return std::nullopt;
    const auto root = platform::readPropertyList(bytes);
    if (!root) return std::nullopt;
    const Dictionary* dictionary = root->asDictionary();
    if (!dictionary) return std::nullopt;
    // Returned as a copy, because `dictionary` points into `root`, which ends with this function.
    return *dictionary;
}

std::optional<IOSBattery> decodeBatteryRegistry(const QString& text, const QDateTime& now)
{
    const auto parsed = parsePropertyList(text);
    if (!parsed) return std::nullopt;
    const Dictionary* wrapped = dictionaryFor(*parsed, QStringLiteral("IORegistry"));
    // Refers into `parsed`, which therefore has to stay alive until parseBattery returns.
    const Dictionary& root = wrapped ? *wrapped : *parsed;
    std::optional<Dictionary> pack;
    if (const Dictionary* node = dictionaryFor(root, kPackNodeKey)) pack = *node;
    if (const auto node = findBatteryNode(root)) return parseBattery(*node, pack, now);
    // A root without any marker key still gets its chance: one holding just MaxCapacity = 3000 is
    // no battery node to looksLikeBatteryNode, yet parseBattery accepts 3000 as its full-charge
    // capacity.
    return parseBattery(root, pack, now);
}

// One of the keys is enough, whatever the type of its value.
bool looksLikeBatteryNode(const Dictionary& dictionary)
{
    for (const char* key : {"AppleRawMaxCapacity", "DesignCapacity", "CycleCount", "BatteryData"})
        if (dictionary.count(QString::fromLatin1(key))) return true;
    return false;
}

// Tests the dictionary itself, then its direct children and no deeper; the first match is returned
// as a copy.
std::optional<Dictionary> findBatteryNode(const Dictionary& dictionary)
{
    if (looksLikeBatteryNode(dictionary)) return dictionary;
    for (const auto& [key, value] : dictionary) {
        if (key == kPackNodeKey) continue;
        if (const Dictionary* child = value.asDictionary(); child && looksLikeBatteryNode(*child)) return *child;
    }
    return std::nullopt;
}

// The order of `list` is the order of precedence, and null entries are allowed. A value that is no
// number, or that propertyListInteger refuses, is passed over for the next dictionary, while a 0
// counts as found.
std::optional<std::int64_t> firstInteger(const QString& key, std::span<const Dictionary* const> list)
{
    for (const Dictionary* dictionary : list) {
        if (!dictionary) continue;
        const Value& value = valueFor(*dictionary, key);
        if (!isNumber(value)) continue;
        if (const auto integer = platform::propertyListInteger(value)) return integer;
    }
    return std::nullopt;
}

// Prefers a percentage that the registry states and falls back to nominal over design capacity.
// BatteryData is asked before the node itself, the reverse of topThenData in parseBattery.
std::optional<std::int64_t> healthMetric(const Dictionary& top, const Dictionary& batteryData)
{
    const std::array<const Dictionary*, 2> health{&batteryData, &top};
    for (const char* key :
         {"MaximumCapacityPercent", "Maximum Capacity Percent", "last_value_MaximumCapacityPercent"}) {
        const auto percent = firstInteger(QString::fromLatin1(key), health);
        // Outside 1 to 100 the figure is not believed and the next key name is tried.
        if (percent && *percent >= 1 && *percent <= 100) return percent;
    }
    const std::int64_t nominal = firstInteger(QStringLiteral("NominalChargeCapacity"), health).value_or(0);
    const auto design = firstInteger(QStringLiteral("DesignCapacity"), health);
    if (nominal <= 0 || !design || *design <= 0) return std::nullopt;
    // std::round takes halves away from zero; multiplied first, so 2985 of 3000 is exactly 99.5.
    const double ratio = std::round(100.0 * double(nominal) / double(*design));
    // A new battery can hold more than its design: 3100 of 3000 rounds to 103 and is reported as
    // 100. Capping before the cast also keeps the value within integer range.
    const auto percent = static_cast<std::int64_t>(std::min(ratio, 100.0));
    // A ratio that rounds to nothing, such as 10 of 3000, counts as unknown rather than as 0 %
    // health.
    if (percent == 0) return std::nullopt;
    return percent;
}

// Takes the leading run of printable ASCII and ignores everything from the first other byte on,
// then trims it. The bytes of " AB1 " followed by a zero byte and more data give "AB1"; empty data
// or blanks alone give nothing.
std::optional<QString> decodeManufacturerCode(const QByteArray& data)
{
    qsizetype end = 0;
    while (end < data.size() && data[end] >= 0x20 && data[end] <= 0x7E)
        ++end;
    QString code = QString::fromLatin1(data.constData(), end);
    qsizetype first = 0;
    qsizetype last = code.size();
    while (first < last && (code[first] == QLatin1Char(' ') || code[first] == QLatin1Char('\t')))
        ++first;
    while (last > first && (code[last - 1] == QLatin1Char(' ') || code[last - 1] == QLatin1Char('\t')))
        --last;
    if (first == last) return std::nullopt;
    return code.mid(first, last - first);
}

std::optional<CellMaker> manufacturerForSerial(const QString& serial)
{
    if (characterCount(serial) < 3) return std::nullopt;
    // Upper-cased before the comparison, so "f5d" matches as well, and the prefix handed back is
    // the upper-case one.
    const QString prefix = firstCharacters(serial, 3).toUpper();
    static const std::pair<QString, QString> kMakers[] = {
        {QStringLiteral("F5D"), QStringLiteral("Huizhou Desay Battery")},
        {QStringLiteral("F8Y"), QStringLiteral("Sunwoda")},
        {QStringLiteral("F9G"), QStringLiteral("Huapu")},
    };
    for (const auto& [known, name] : kMakers)
        if (prefix == known) return CellMaker{name, prefix};
    return std::nullopt;
}

QStringList dumpLines(const Dictionary& dictionary, const QString& prefix)
{
    QStringList lines;
    for (const auto& [key, value] : dictionary) {
        if (isNumber(value)) {
            lines << prefix + key + QStringLiteral(" = ") + numberText(value);
        } else if (const auto text = value.asString(); text && characterCount(*text) <= kLongestDumpedString) {
            lines << prefix + key + QStringLiteral(" = ") + *text;
        }
    }
    return lines;
}

QString batteryRawDump(const Dictionary& top, const std::optional<Dictionary>& pack)
{
    QStringList lines = dumpLines(top, QString());
    if (const Dictionary* data = dictionaryFor(top, kBatteryDataKey))
        lines << dumpLines(*data, QStringLiteral("BatteryData."));
    if (pack) {
        lines << dumpLines(*pack, QStringLiteral("Pack."));
        if (const Dictionary* data = dictionaryFor(*pack, kBatteryDataKey))
            lines << dumpLines(*data, QStringLiteral("Pack.BatteryData."));
    }
    // Nested dictionaries other than BatteryData are not dumped, so their key names are listed to
    // show that they were there.
    QStringList dictionaries;
    for (const auto& [key, value] : top)
        if (value.isDictionary()) dictionaries << key;
    if (!dictionaries.isEmpty()) lines << QStringLiteral("dictionaries = ") + dictionaries.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

// No record gives no lifetime, but within a record a missing figure reads as 0 and can't be told
// from a stored 0.
std::optional<IOSBatteryLifetime> parseLifetime(const Dictionary* record)
{
    if (!record) return std::nullopt;
    const auto read = [record](const char* key) {
        return platform::propertyListInteger(valueFor(*record, QString::fromLatin1(key))).value_or(0);
    };
    IOSBatteryLifetime lifetime;
    // The average is taken in whole degrees, while the minimum and maximum below are in tenths: 25
    // gives 25.0, and 253 gives 25.3.
    lifetime.averageTemperatureC = double(read("AverageTemperature"));
    lifetime.minTemperatureC = double(read("MinimumTemperature")) / 10.0;
    lifetime.maxTemperatureC = double(read("MaximumTemperature")) / 10.0;
    lifetime.maxChargeCurrentMA = read("MaximumChargeCurrent");
    lifetime.maxDischargeCurrentMA = read("MaximumDischargeCurrent");
    lifetime.minPackVoltage = double(read("MinimumPackVoltage")) / 1000.0;
    lifetime.maxPackVoltage = double(read("MaximumPackVoltage")) / 1000.0;
    lifetime.totalOperatingHours = read("TotalOperatingTime");
    return lifetime;
}

std::optional<IOSBattery> parseBattery(const Dictionary& top, const std::optional<Dictionary>& pack,
                                       const QDateTime& now)
{
    const Dictionary* topDataPointer = dictionaryFor(top, kBatteryDataKey);
    const Dictionary& topData = topDataPointer ? *topDataPointer : kEmpty;
    const Dictionary& packNode = pack ? *pack : kEmpty;
    const Dictionary* packDataPointer = dictionaryFor(packNode, kBatteryDataKey);
    const Dictionary& packData = packDataPointer ? *packDataPointer : kEmpty;
    // Order of precedence for the firstInteger lookups and the serial: the node, its BatteryData,
    // the pack, the pack's BatteryData. No entry is null, so the serial loop may dereference each
    // one.
    const std::array<const Dictionary*, 4> wide{&top, &topData, &packNode, &packData};

    // Leaves the pack out, and gives 0 when neither place has the key. A 0 in `top` is an answer
    // and stops the search.
    const auto topThenData = [&](const char* key) {
        const QString name = QString::fromLatin1(key);
        if (const auto value = integerFor(top, name)) return *value;
        return integerFor(topData, name).value_or(0);
    };
    // Decides once how MaxCapacity and CurrentCapacity are read below: 100 is a percentage, 2815
    // is milliampere-hours.
    const bool milliampereHours = integerFor(top, QStringLiteral("MaxCapacity")).value_or(0) > kMaxPercentStyleCapacity;

    IOSBattery battery;
    battery.designCapacity = topThenData("DesignCapacity");
    battery.fullChargeCapacity = fullChargeCapacity(wide, top, topData, milliampereHours).value_or(0);
    // One of the two capacities is enough to count as a battery; without either, the dictionary is
    // taken to be something else.
    if (battery.designCapacity <= 0 && battery.fullChargeCapacity <= 0) return std::nullopt;
    battery.nominalChargeCapacity = topThenData("NominalChargeCapacity");
    battery.currentCapacity = currentCapacity(wide, top, topData, milliampereHours).value_or(0);
    battery.uiChargePercent = uiChargePercent(top);
    battery.rawDump = batteryRawDump(top, pack);
    battery.appleHealthMetric = healthMetric(top, topData);
    battery.cycleCount = topThenData("CycleCount");
    if (const auto hundredths = firstInteger(QStringLiteral("Temperature"), wide)) {
        const double celsius = double(*hundredths) / 100.0;
        // The registry value is in hundredths, so 2950 is 29.5 °C. Outside 1 to 80 °C the field
        // keeps its default.
        if (celsius >= 1.0 && celsius <= 80.0) battery.temperatureC = celsius;
    }
    if (const auto millivolts = firstInteger(QStringLiteral("Voltage"), wide))
        battery.voltage = double(*millivolts) / 1000.0;
    // An instant reading of 0 is used as it is; Amperage steps in only when no dictionary has a
    // usable InstantAmperage.
    if (const auto instant = firstInteger(QStringLiteral("InstantAmperage"), wide))
        battery.amperageMA = *instant;
    else
        battery.amperageMA = firstInteger(QStringLiteral("Amperage"), wide).value_or(0);
    battery.isCharging = booleanFor(top, QStringLiteral("IsCharging"));
    battery.externalConnected = booleanFor(top, QStringLiteral("ExternalConnected"));
    for (const Dictionary* dictionary : wide) {
        if (auto serial = valueFor(*dictionary, QStringLiteral("Serial")).asString()) {
            battery.serial = std::move(serial);
            break;
        }
    }
    if (const Dictionary* adapter = dictionaryFor(top, QStringLiteral("AdapterDetails"))) {
        battery.adapterWatts = integerFor(*adapter, QStringLiteral("Watts"));
        battery.adapterDescription = valueFor(*adapter, QStringLiteral("Description")).asString();
    }
    battery.dateOfFirstUse =
        dateFromReferenceSeconds(batteryDataValue(topData, packData, QStringLiteral("DateOfFirstUse")));
    // Negative when the date of first use lies after `now`.
    if (battery.dateOfFirstUse) battery.ageDays = wholeDaysBetween(*battery.dateOfFirstUse, now);
    battery.manufacturerCode = manufacturerCode(top, topData, packData);
    if (battery.serial) {
        if (auto maker = manufacturerForSerial(*battery.serial)) {
            battery.manufacturer = std::move(maker->name);
            battery.manufacturerPrefix = std::move(maker->prefix);
        }
    }
    // When the BatteryData that decides holds something other than a dictionary under this key,
    // the pointer is null and the lifetime stays empty.
    battery.lifetime =
        parseLifetime(batteryDataValue(topData, packData, QStringLiteral("LifetimeData")).asDictionary());
    return battery;
}

} // namespace ios

} // namespace devices
