/*
 * Finds the battery's gauge entry in the I/O registry and turns its loosely typed properties into
 * the numbers, texts and health percentage of a BatteryStatistics. Reading comes first:
 * readDetailed() collects the root and gauge dictionaries, falling back to other classes and then
 * to a walk of the service plane, and adds an SMC temperature where the registry gives no
 * plausible one. Applying comes second: applyDetailed() copies plausible values over the
 * statistics, root before gauge, recomputes health and answers a log line when the shown figures
 * changed. The statistics accumulate over calls, since a missing or implausible value leaves the
 * earlier one in place. Two pieces of state outlast a call: the last logged gauge, held per
 * reader, and the last date format and text, shared by the process behind a mutex.
 */
#include "battery/BatteryHealthReader.h"

#include "battery/CheckedConversion.h"
#include "battery/PropertyLookup.h"
#include "foundation/Localized.h"
#include "foundation/SMCService.h"
#include "platform/LocalTimeZone.h"

#include <array>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

using namespace foundation;

namespace battery {

namespace {

using Dictionary = platform::Value::Dictionary;

// BatteryHealthReader::packNodeKey, spelt for the lookups.
constexpr QStringView packNodeKeyUtf16 = u"AppleSmartBatteryPack";

// The three places a numeric lookup searches, in order; absent ones are null. Found once per set of properties:
// applying a gauge entry makes half a dozen numeric lookups.
using NumberSources = std::array<const Dictionary*, 3>;

// The result borrows from the argument, so the dictionary must outlive it and must not be changed
// while the pointers are in use.
NumberSources numberSources(const Dictionary& properties)
{
    NumberSources sources{&properties, nullptr, nullptr};
    sources[1] = propertyValue(properties, u"BatteryData").asDictionary();
    // Of the pack only the nested dictionary becomes a source; numbers at the pack's own top level
    // are not searched through the battery's entry.
    if (const Dictionary* pack = propertyValue(properties, packNodeKeyUtf16).asDictionary())
        sources[2] = propertyValue(*pack, u"BatteryData").asDictionary();
    return sources;
}

// Keys form the outer loop, so an earlier key found in the last source beats a later key in the
// first one. With minimum 200, an "AppleRawMaxCapacity" of 150 is passed over in whichever source
// holds it, and a "NominalChargeCapacity" of 4800 is then returned.
std::optional<std::int64_t> firstPlausibleIn(const NumberSources& sources, std::initializer_list<QStringView> keys,
                                             std::int64_t minimum)
{
    for (const QStringView key : keys) {
        for (const Dictionary* source : sources) {
            if (!source) continue;
            const std::optional<std::int64_t> value = truncatedInteger(propertyValue(*source, key));
            // A value that is too small does not end the search: the same key may still hold a
            // usable number in the next source.
            if (value && *value >= minimum) return value;
        }
    }
    return std::nullopt;
}

// Both bounds are exclusive, and NaN fails both comparisons. A sensor that reports 0 therefore
// counts as giving no reading at all.
bool isPlausibleTemperature(double celsius)
{
    return celsius > 0.5 && celsius < 120.0;
}

// The stored number is divided by 100 before it is judged: 3050 becomes 30.5 and is returned,
// while 30 becomes 0.3 and the search goes on. "Temperature" is tried in every source before
// "VirtualTemperature" is looked at.
std::optional<double> temperatureIn(const NumberSources& sources)
{
    for (const QStringView key : {u"Temperature", u"VirtualTemperature"}) {
        for (const Dictionary* source : sources) {
            if (!source) continue;
            const std::optional<double> hundredths = finiteNumber(propertyValue(*source, key));
            if (hundredths && isPlausibleTemperature(*hundredths / 100.0)) return *hundredths / 100.0;
        }
    }
    return std::nullopt;
}

// For readings that are already in degrees, such as the SMC's, so nothing is divided here. An
// implausible reading becomes nullopt, which lets callers treat it as no reading.
std::optional<double> plausibleTemperature(std::optional<double> celsius)
{
    if (celsius && std::isfinite(*celsius) && isPlausibleTemperature(*celsius)) return celsius;
    return std::nullopt;
}

// Stricter about type than truncatedInteger() and looser about range: a value not stored as an
// integer is ignored, but there is no minimum, so 0 and negative numbers are returned as they are.
std::optional<std::int64_t> integerKey(const Dictionary& dictionary, QStringView key)
{
    const platform::Value& value = propertyValue(dictionary, key);
    return value.isInteger() ? value.asInt64() : std::nullopt;
}

// The properties of the listing's first service that satisfies the condition (any, without one), moved out of it.
std::optional<Dictionary> firstService(platform::RegistryServiceListing* listing,
                                       const BatteryHealthReader::Condition& condition)
{
    // A null pointer (a class the answer has no listing for) and a listing that failed both end as
    // "no service", so callers need no check of their own.
    if (!listing || !*listing) return std::nullopt;
    // Only the chosen service gives up its dictionary, on return. The condition sees each
    // dictionary intact, but the listing should not be searched again afterwards, because the
    // match has been emptied.
    for (platform::RegistryService& service : std::move(*listing).value())
        if (!condition || condition(service.properties)) return std::move(service.properties);
    return std::nullopt;
}

// The first plausible pack of the listing under the pack node's key, as attachPackNode() puts it for a whole read.
void attachPackFrom(Dictionary& battery, platform::RegistryServiceListing* packs)
{
    // Without a plausible pack the battery's dictionary stays untouched, including anything it
    // already holds under that key.
    if (std::optional<Dictionary> pack = firstService(packs, BatteryHealthReader::hasPlausibleDesignCapacity))
        battery[QString::fromLatin1(BatteryHealthReader::packNodeKey)] = platform::Value(std::move(*pack));
}

// The range from tab to carriage return covers codes 9 to 13. Other blanks, such as a no-break
// space, do not match and stay in the format.
bool isAsciiSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The format with each weekday ("dddd"), the comma or point after it and the blanks around it made one space. Done
// by hand: compiling a regular expression for it added a tenth of a millisecond or more to the first battery
// reading, which the main thread applies at start-up.
QString withoutWeekday(const QString& format)
{
    QString out;
    out.reserve(format.size());
    qsizetype from = 0;
    // Traced for "dddd, MMMM d, yyyy": the weekday is found at 0, end moves from 4 past the comma
    // and the blank to 6, one space is written, and the rest is copied from 6. The result " MMMM
    // d, yyyy" has a leading space, which mediumDate() trims.
    for (qsizetype at = format.indexOf(u"dddd"); at >= 0; at = format.indexOf(u"dddd", from)) {
        qsizetype start = at;
        // Stopping at from keeps the backward step out of text that an earlier round has already
        // copied or dropped; otherwise the length passed to sliced() below could turn negative.
        while (start > from && isAsciiSpace(format[start - 1]))
            --start;
        qsizetype end = at + 4;
        if (end < format.size() && (format[end] == u',' || format[end] == u'.')) ++end;
        while (end < format.size() && isAsciiSpace(format[end]))
            ++end;
        out += QStringView(format).sliced(from, start - from);
        out += u' ';
        from = end;
    }
    // Copies what follows the last weekday, or the whole format when it has none.
    out += QStringView(format).sliced(from);
    return out;
}

} // namespace

BatteryHealthReader::BatteryHealthReader(platform::Registry& registry, SMCService& smc) : registry_(registry), smc_(smc)
{
}

std::optional<Dictionary> BatteryHealthReader::registryProperties(const QString& className,
                                                                  const Condition& condition) const
{
    auto services = registry_.servicesWithProperties(className);
    // A failed lookup and a lookup without a match both give nullopt, so callers cannot tell them
    // apart and simply move on to their next fallback.
    if (!services) return std::nullopt;
    for (platform::RegistryService& service : std::move(services).value())
        if (!condition || condition(service.properties)) return std::move(service.properties);
    return std::nullopt;
}

// Any key the condition tests has to be among the names asked for. hasPlausibleDesignCapacity(),
// for one, needs "DesignCapacity" and the dictionaries it may be nested in.
std::optional<Dictionary> BatteryHealthReader::registryPropertiesNamed(const QString& className,
                                                                       const QStringList& keys,
                                                                       const Condition& condition) const
{
    auto services = registry_.servicesWithPropertiesNamed(className, keys);
    if (!services) return std::nullopt;
    for (platform::RegistryService& service : std::move(services).value())
        if (!condition || condition(service.properties)) return std::move(service.properties);
    return std::nullopt;
}

// Keep this list in step with applyBatteryProperties(). readDetailed() asks for these names only,
// so a key that is applied but not listed here would look absent, and its statistic would silently
// keep the old value.
const QStringList& BatteryHealthReader::appliedKeys()
{
    // The three sources of numberSources(), then what applyBatteryProperties() reads at the top level only.
    static const QStringList keys{QStringLiteral("BatteryData"),
                                  QString::fromLatin1(packNodeKey),
                                  QStringLiteral("Voltage"),
                                  QStringLiteral("Temperature"),
                                  QStringLiteral("VirtualTemperature"),
                                  QStringLiteral("DesignCapacity"),
                                  QStringLiteral("AppleRawMaxCapacity"),
                                  QStringLiteral("NominalChargeCapacity"),
                                  QStringLiteral("FullChargeCapacity"),
                                  QStringLiteral("MaxCapacity"),
                                  QStringLiteral("AppleRawCurrentCapacity"),
                                  QStringLiteral("RemainingCapacity"),
                                  QStringLiteral("CycleCount"),
                                  QStringLiteral("Serial")};
    return keys;
}

std::optional<BatteryHealthReader::GaugeNode> BatteryHealthReader::locateGaugeNode() const
{
    if (std::optional<Dictionary> properties =
            registryProperties(QStringLiteral("AppleSmartBattery"), hasPlausibleDesignCapacity))
        return GaugeNode{attachPackNode(std::move(*properties)), QStringLiteral("AppleSmartBattery")};
    return locateGaugeNodeAfterSmartBattery();
}

std::optional<BatteryHealthReader::GaugeNode> BatteryHealthReader::locateGaugeNodeAfterSmartBattery() const
{
    // The entry has to qualify before the pack is attached, so the separately read pack's capacity
    // cannot make an unsuitable entry pass as the gauge.
    if (std::optional<Dictionary> properties =
            registryProperties(QStringLiteral("IOPMPowerSource"), hasPlausibleDesignCapacity))
        return GaugeNode{attachPackNode(std::move(*properties)), QStringLiteral("IOPMPowerSource")};
    if (std::optional<Dictionary> properties = searchServicePlane())
        return GaugeNode{attachPackNode(std::move(*properties)), QStringLiteral("service-plane search")};
    return std::nullopt;
}

Dictionary BatteryHealthReader::attachPackNode(Dictionary properties) const
{
    if (std::optional<Dictionary> pack =
            registryProperties(QString::fromLatin1(packNodeKey), hasPlausibleDesignCapacity))
        properties[QString::fromLatin1(packNodeKey)] = platform::Value(std::move(*pack));
    return properties;
}

// The listings are taken to follow the order of classes: the battery at 0, its pack at 1.
// Reordering the classes means changing both indexes.
std::optional<Dictionary> BatteryHealthReader::batteryPropertiesNamed(const QStringList& keys) const
{
    static const QStringList classes{QStringLiteral("AppleSmartBattery"), QString::fromLatin1(packNodeKey)};
    std::vector<platform::RegistryServiceListing> listings =
        registry_.servicesWithPropertiesNamedOfClasses(classes, keys);
    // The empty condition accepts the first smart battery even without a plausible design
    // capacity, unlike locateGaugeNode(). The power source is asked only when there is no smart
    // battery entry at all.
    std::optional<Dictionary> properties = firstService(listings.empty() ? nullptr : &listings[0], {});
    if (!properties) properties = registryPropertiesNamed(QStringLiteral("IOPMPowerSource"), keys);
    if (!properties) return std::nullopt;
    attachPackFrom(*properties, listings.size() > 1 ? &listings[1] : nullptr);
    return properties;
}

std::optional<Dictionary> BatteryHealthReader::searchServicePlane() const
{
    // Depth first, in registry order. The visited set guards against a malformed tree
    // that lists an entry under two parents or under itself.
    std::set<platform::RegistryEntryId> visited;
    std::vector<platform::RegistryEntryId> pending;
    const platform::RegistryEntryId root = registry_.serviceRoot();
    // The root is marked as visited and only its children are queued, so its own properties are
    // never tested.
    visited.insert(root);
    const std::vector<platform::RegistryEntryId> top = registry_.children(root);
    // The stack is popped from the back, so children go in reversed: A, B, C are pushed as C, B, A
    // and A comes out first. That keeps the walk in registry order.
    pending.assign(top.rbegin(), top.rend());
    while (!pending.empty()) {
        const platform::RegistryEntryId entry = pending.back();
        pending.pop_back();
        // insert() reports false for an entry seen before. Skipping it here keeps a cycle from
        // running the loop forever.
        if (!visited.insert(entry).second) continue;
        // An entry whose properties cannot be read is not a dead end: its children are still
        // queued below.
        if (std::optional<Dictionary> properties = registry_.properties(entry);
            properties && hasPlausibleDesignCapacity(*properties))
            return properties;
        const std::vector<platform::RegistryEntryId> children = registry_.children(entry);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return std::nullopt;
}

// Finds the sources anew on each call, which suits a single lookup. Code that makes several
// lookups on one dictionary calls numberSources() once and then firstPlausibleIn().
std::optional<std::int64_t> BatteryHealthReader::firstPlausibleInteger(const Dictionary& properties,
                                                                       std::initializer_list<QStringView> keys,
                                                                       std::int64_t minimum)
{
    return firstPlausibleIn(numberSources(properties), keys, minimum);
}

// Its signature matches Condition, so it is passed directly as the filter for gauge entries and
// packs alike.
bool BatteryHealthReader::hasPlausibleDesignCapacity(const Dictionary& properties)
{
    return firstPlausibleIn(numberSources(properties), {u"DesignCapacity"}, mAhFloor).has_value();
}

std::optional<double> BatteryHealthReader::registryTemperature(const Dictionary& properties)
{
    return temperatureIn(numberSources(properties));
}

BatteryProperties BatteryHealthReader::withSmcTemperature(Dictionary properties) const
{
    BatteryProperties read{std::move(properties), std::nullopt};
    // The check uses read.properties because the parameter has been moved from by now. The SMC
    // call sits inside the condition, so a plausible registry temperature spares it.
    if (!registryTemperature(read.properties))
        read.smcTemperature = plausibleTemperature(smc_.readValue(QStringLiteral("TB0T")));
    return read;
}

// Touches no SMC, so it can run where blocking is not acceptable; the caller brings the reading
// along.
BatteryProperties BatteryHealthReader::withTemperature(Dictionary properties, std::optional<double> smcCelsius)
{
    BatteryProperties read{std::move(properties), std::nullopt};
    if (!registryTemperature(read.properties)) read.smcTemperature = plausibleTemperature(smcCelsius);
    return read;
}

std::optional<double> BatteryHealthReader::batteryTemperature(const BatteryProperties& read)
{
    if (const std::optional<double> registry = registryTemperature(read.properties)) return registry;
    return read.smcTemperature;
}

// Each statistic is written only when its lookup succeeds, so applying a second entry refines what
// the first one set. Power and health come last because they use the values stored above them.
void BatteryHealthReader::applyBatteryProperties(const BatteryProperties& read, BatteryStatistics& statistics,
                                                 double amperage)
{
    const Dictionary& properties = read.properties;
    const NumberSources sources = numberSources(properties);
    // Voltage is taken from the top level only and in millivolts: 12600 gives 12.6 V. Any finite
    // number is accepted.
    if (const std::optional<double> millivolts = finiteNumber(propertyValue(properties, u"Voltage")))
        statistics.voltage = *millivolts / 1000.0;
    // batteryTemperature(), over the sources already found.
    std::optional<double> celsius = temperatureIn(sources);
    if (!celsius) celsius = read.smcTemperature;
    if (celsius) statistics.temperature = *celsius;
    if (const auto design = firstPlausibleIn(sources, {u"DesignCapacity"}, mAhFloor))
        statistics.designCapacity = *design;
    if (const auto maximum = firstPlausibleIn(
            sources, {u"AppleRawMaxCapacity", u"NominalChargeCapacity", u"FullChargeCapacity", u"MaxCapacity"},
            mAhFloor))
        statistics.currentMaxCapacity = *maximum;
    // The minimum is 1 rather than mAhFloor, since a nearly empty battery can truly hold less than
    // 200 mAh. A reading of 0 leaves the earlier value in place.
    if (const auto remaining = firstPlausibleIn(sources, {u"AppleRawCurrentCapacity", u"RemainingCapacity"}, 1))
        statistics.remainingCapacity = *remaining;
    if (const auto cycles = firstPlausibleIn(sources, {u"CycleCount"}, 1)) statistics.cycleCount = *cycles;
    if (const std::optional<QString> serial = propertyValue(properties, u"Serial").asString())
        statistics.batterySerialNumber = *serial;
    // The voltage may come from an earlier call if this entry had none. At 12.6 V and -1.5 A the
    // product is -18.9, stored as 18.9 W. With an amperage of 0 the earlier power figure stays.
    if (statistics.voltage > 0.0 && amperage != 0.0 && std::isfinite(amperage)) {
        const double watts = std::abs(statistics.voltage * amperage);
        if (std::isfinite(watts)) statistics.powerUsage = watts;
    }
    // Works on the stored capacities, so an entry that brings only one of the two is combined with
    // the other from before.
    updateHealthPercentage(statistics);
}

// Unlike applyBatteryProperties(), this takes integers as stored, with no capacity floor, and
// reads the serial number under a different key. updateHealthPercentage() ignores capacities of 0
// or less, so such values cannot produce a health figure.
void BatteryHealthReader::applyPowerSourceHealthKeys(const BatteryProperties& read, BatteryStatistics& statistics,
                                                     const QTimeZone& zone)
{
    const Dictionary& description = read.properties;
    if (const auto cycles = integerKey(description, u"CycleCount")) statistics.cycleCount = *cycles;
    if (const auto design = integerKey(description, u"DesignCapacity")) statistics.designCapacity = *design;
    // The nominal capacity is consulted only when the raw one is absent or not an integer.
    if (const auto raw = integerKey(description, u"AppleRawMaxCapacity"))
        statistics.currentMaxCapacity = *raw;
    else if (const auto nominal = integerKey(description, u"NominalChargeCapacity"))
        statistics.currentMaxCapacity = *nominal;
    updateHealthPercentage(statistics);
    if (const auto millivolts = integerKey(description, u"Voltage"))
        statistics.voltage = static_cast<double>(*millivolts) / 1000.0;
    if (const std::optional<double> celsius = batteryTemperature(read)) statistics.temperature = *celsius;
    if (const std::optional<QString> serial = propertyValue(description, u"BatterySerialNumber").asString())
        statistics.batterySerialNumber = *serial;
    // The stored seconds count from the Unix epoch in UTC, and the zone decides the day shown:
    // 1767571200 is midnight UTC on 5 January 2026, which is still 4 January in a zone five hours
    // behind.
    if (const auto seconds = integerKey(description, u"ManufactureDate")) {
        // Every power-source read lands here, so the day is taken in the zone held in memory where there is one.
        const QDateTime date =
            platform::LocalTimeZone::toLocal(QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc()), zone);
        if (date.isValid()) statistics.manufactureDate = mediumDate(date);
    }
}

void BatteryHealthReader::updateHealthPercentage(BatteryStatistics& statistics)
{
    // Keeps a zero design capacity out of the division and leaves the last computed health
    // standing until both figures are known.
    if (statistics.designCapacity <= 0 || statistics.currentMaxCapacity <= 0) return;
    // The conversion to double comes before the multiplication, so a huge capacity cannot overflow
    // the integer type. A maximum of 4400 over a design of 5100 gives 86.27 and is stored as 86;
    // 5200 over 5000 gives 104 and is clamped to 100.
    const double ratio =
        static_cast<double>(statistics.currentMaxCapacity) * 100.0 / static_cast<double>(statistics.designCapacity);
    // std::round rounds halves away from zero: 85.5 gives 86.
    const std::optional<std::int64_t> health = checkedTruncateClamped(std::round(ratio), 0, 100);
    if (!health) return;
    statistics.batteryHealth = *health;
    statistics.hasHealthData = true;
}

BatteryHealthReader::DetailedRead BatteryHealthReader::readDetailed() const
{
    // The root entry, the smart battery and its pack in one lookup, which a simulated Mac answers in one round trip,
    // with only the keys applyDetailed() reads: the smart battery's whole dictionary is large. Only the fallbacks of
    // locateGaugeNode() ask on their own.
    static const QStringList classes{QStringLiteral("IOPMrootDomain"), QStringLiteral("AppleSmartBattery"),
                                     QString::fromLatin1(packNodeKey)};
    std::vector<platform::RegistryServiceListing> listings =
        registry_.servicesWithPropertiesNamedOfClasses(classes, appliedKeys());
    // The indexes follow the order of classes above. An answer with too few listings yields null,
    // which firstService() treats as no service.
    const auto listing = [&listings](std::size_t index) {
        return index < listings.size() ? &listings[index] : nullptr;
    };

    DetailedRead read;
    // The first root entry is taken without a condition. Root and gauge each get their own
    // temperature check, so the SMC may be asked twice in one read.
    if (std::optional<Dictionary> root = firstService(listing(0), {})) read.root = withSmcTemperature(std::move(*root));
    std::optional<GaugeNode> gauge;
    // The smart battery must show a plausible capacity itself. If it does not, the pack listing
    // fetched with it goes unused, and the fallback attaches a pack through a lookup of its own.
    if (std::optional<Dictionary> battery = firstService(listing(1), hasPlausibleDesignCapacity)) {
        attachPackFrom(*battery, listing(2));
        gauge = GaugeNode{std::move(*battery), QStringLiteral("AppleSmartBattery")};
    } else {
        gauge = locateGaugeNodeAfterSmartBattery();
    }
    // With no gauge found, place keeps its default "none", which then appears in the log line.
    if (gauge) {
        read.gauge = withSmcTemperature(std::move(gauge->properties));
        read.place = gauge->place;
    }
    return read;
}

// The gauge goes second so that its values win over the root's, while a root value survives
// wherever the gauge has nothing plausible. The log line is built after both and so shows the
// merged figures.
std::optional<QString> BatteryHealthReader::applyDetailed(const DetailedRead& read, BatteryStatistics& statistics,
                                                          double amperage)
{
    if (read.root) applyBatteryProperties(*read.root, statistics, amperage);
    if (read.gauge) applyBatteryProperties(*read.gauge, statistics, amperage);
    return gaugeLogLine(read.place, statistics);
}

// The first call answers a line in any case, because there is nothing to compare with yet. Health
// is not compared: updateHealthPercentage() derives it from the two capacities, which are.
// Voltage, temperature and power are neither compared nor shown.
std::optional<QString> BatteryHealthReader::gaugeLogLine(const QString& place, const BatteryStatistics& statistics)
{
    LoggedGauge shown{place, statistics.designCapacity, statistics.currentMaxCapacity, statistics.remainingCapacity,
                      statistics.cycleCount};
    if (lastLoggedGauge_ == shown) return std::nullopt;
    // Remembered before the text is built, and moved from here, so the line below reads place and
    // statistics instead of shown.
    lastLoggedGauge_ = std::move(shown);
    const QString health = statistics.hasHealthData ? QString::number(statistics.batteryHealth) + QLatin1Char('%')
                                                    : QStringLiteral("unknown");
    return QStringLiteral("🔋 Battery gauge [") + place + QStringLiteral("]: design=") +
           QString::number(statistics.designCapacity) + QStringLiteral(" max=") +
           QString::number(statistics.currentMaxCapacity) + QStringLiteral(" remaining=") +
           QString::number(statistics.remainingCapacity) + QStringLiteral(" cycles=") +
           QString::number(statistics.cycleCount) + QStringLiteral(" → health=") + health;
}

QString BatteryHealthReader::lastUpdatedText(std::int64_t secondsSinceUpdate)
{
    // Integer division drops the fraction towards zero: 59 seconds give 0 minutes, 119 give 1, and
    // -90 give -1, which falls through to the "just now" text.
    const std::int64_t minutes = secondsSinceUpdate / 60;
    if (minutes > 0) {
        QString format = localized("Updated %lld min ago",
                                   "Battery health metrics: last refreshed N minutes ago (e.g. 'Updated 3 min ago')");
        // The number replaces the placeholder after translation, so a translated text has to keep
        // "%lld" exactly as written for the minutes to appear.
        return format.replace(QStringLiteral("%lld"), QString::number(minutes));
    }
    return localized("Updated just now", "Battery health metrics: last refreshed under a minute ago");
}

QString BatteryHealthReader::mediumDate(const QDateTime& date, const QLocale& locale)
{
    // Qt has no medium date style; the long one without its weekday comes closest. Every power-source read formats
    // the manufacture date, so the format derived last is kept for as long as the locale stays the same, and so is
    // the text of the last date formatted with it.
    struct Derived {
        QLocale locale;
        QString format;
        QDate date;
        QString text;
    };
    static std::mutex mutex;
    static std::optional<Derived> derived;
    const QDate day = date.date();
    // Held until the function returns, so the cached text is copied out before another thread can
    // replace it.
    std::lock_guard lock(mutex);
    // A change of locale replaces the whole record, which also clears the cached date; otherwise a
    // text in the former locale could be returned for the same day.
    if (!derived || derived->locale != locale) {
        QString longFormat = withoutWeekday(locale.dateFormat(QLocale::LongFormat));
        // Shortens the month: " MMMM d, yyyy" becomes " MMM d, yyyy", and after trimming 5 January
        // 2026 reads "Jan 5, 2026" in English.
        longFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        derived.emplace(Derived{locale, longFormat.trimmed(), {}, {}});
    }
    // An invalid cached date means that no text has been made yet for this format. Only the day
    // counts, so two times on the same day share one text.
    if (!derived->date.isValid() || derived->date != day) {
        derived->date = day;
        derived->text = locale.toString(day, derived->format);
    }
    return derived->text;
}

} // namespace battery
