/*
 * Builds a ChargerCheckSnapshot from what the registry reports about the power adapter, the
 * attached port partners and the cable's e-marker. read() drives it: adapterDetails() finds the
 * raw dictionary, chargerFrom() turns it into a charger, and snapshotFrom() adds the connector and
 * cable. The functions that take a registry do the lookups, while those that take dictionaries,
 * words or structs only convert, so they can be called without a registry. A missing or mistyped
 * value becomes an empty optional, an empty list or a default rather than an error. macMaxWatts()
 * stands apart: read() does not call it but takes such a figure as an argument.
 */
#include "power/ChargerCheckReader.h"

#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace power {

namespace ChargerCheckReader {

namespace {

using platform::Value;
using CableKind = ChargerCheckSnapshot::CableKind;

const QString kAppleSmartBatteryClass = QStringLiteral("AppleSmartBattery");
const QString kPowerSourceClass = QStringLiteral("IOPMPowerSource");
// Differs from the e-marker class below only by the final "p". In USB Power Delivery SOP addresses
// the port partner and SOP' the cable plug, so swapping the two would take the cable's IDs for the
// charger's.
const QString kPortPartnerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOP");
const QString kEMarkerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOPp");
const QString kPortClass = QStringLiteral("IOPort");

// A Power Delivery entry whose "ParentPortType" and "ParentPortNumber" are readable, with its optional IDs.
struct PortFields {
    int portType = 0;
    int portNumber = 0;
    // Unlike the port type and number, a missing ID does not reject the entry.
    std::optional<int> vendorID;
    std::optional<int> productID;
};

// Any numeric kind but Bool; a real that is not finite counts as missing, so no NaN or infinity goes further.
std::optional<double> numberOf(const Value& value)
{
    const auto number = value.asNumber();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

// A number cut toward zero that fits in int, else missing.
std::optional<int> wholeNumberOf(const Value& value)
{
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // The integer form is tried first and range-checked as 64 bits, so an oversized integer is
    // rejected instead of wrapping.
    if (const auto integer = value.asInt64()) {
        if (*integer < kMin || *integer > kMax) return std::nullopt;
        return static_cast<int>(*integer);
    }
    const auto real = value.asDouble();
    if (!real || !std::isfinite(*real)) return std::nullopt;
    // Cutting before the range check lets 2147483647.5 through as 2147483647; 3.9 gives 3 and -3.9
    // gives -3.
    const double cut = std::trunc(*real);
    // Compared as doubles before the conversion: casting an out-of-range double to int is undefined.
    if (cut < static_cast<double>(kMin) || cut > static_cast<double>(kMax)) return std::nullopt;
    return static_cast<int>(cut);
}

// Returns a reference, so an absent key needs the static kMissing to refer to. For a present key
// the reference points into the dictionary and must not outlive it.
const Value& valueAt(const Value::Dictionary& dictionary, const char* key)
{
    static const Value kMissing;
    const auto it = dictionary.find(QLatin1String(key));
    return it == dictionary.end() ? kMissing : it->second;
}

std::optional<PortFields> portFieldsFrom(const Value::Dictionary& properties)
{
    const auto portType = wholeNumberOf(valueAt(properties, "ParentPortType"));
    const auto portNumber = wholeNumberOf(valueAt(properties, "ParentPortNumber"));
    // Both are required because snapshotFrom() pairs a partner with its e-marker by this type and
    // number.
    if (!portType || !portNumber) return std::nullopt;
    return PortFields{*portType, *portNumber, wholeNumberOf(valueAt(properties, "Vendor ID")),
                      wholeNumberOf(valueAt(properties, "Product ID"))};
}

// The words of "Metadata" → "VDOs" when it is a list of data values, else none at all.
std::vector<std::uint32_t> vdosFrom(const Value::Dictionary& properties)
{
    const Value::Array* list = valueAt(properties, "Metadata")["VDOs"].asArray();
    if (!list) return {};
    std::vector<std::uint32_t> words;
    words.reserve(list->size());
    for (const Value& item : *list) {
        const auto data = item.asData();
        // One bad entry drops the whole list: cableKindFromVDOs() picks words by position, and
        // skipping an entry would shift the later ones.
        if (!data) return {};
        words.push_back(vdoWord(*data));
    }
    return words;
}

// "UsbHvcMenu" only when every entry is a dictionary; a malformed menu reads as no menu.
const Value::Array* offersMenu(const Value::Dictionary& details)
{
    const Value::Array* menu = valueAt(details, "UsbHvcMenu").asArray();
    if (!menu) return nullptr;
    // An empty menu passes this test and is returned as a menu without entries, not as nullptr.
    const bool allDictionaries =
        std::all_of(menu->begin(), menu->end(), [](const Value& entry) { return entry.isDictionary(); });
    return allDictionaries ? menu : nullptr;
}

ChargerCheckSnapshot::Cable cableOf(CableKind kind, std::optional<int> vendorID = {}, std::optional<int> productID = {})
{
    return ChargerCheckSnapshot::Cable{kind, vendorID, productID};
}

} // namespace

// At most limit property dictionaries, in the registry's order. A failed lookup gives the same
// empty list as no match, so callers cannot tell the two apart.
std::vector<Value::Dictionary> matchingProperties(platform::Registry& registry, const QString& className, int limit)
{
    std::vector<Value::Dictionary> found;
    if (limit <= 0) return found;
    auto services = registry.servicesWithProperties(className);
    if (!services) return found;
    for (platform::RegistryService& service : std::move(services).value()) {
        found.push_back(std::move(service.properties));
        // Tested after the push, so a limit of 1 stops at the first service. The cast is sound
        // because limits of zero or less have already returned.
        if (found.size() >= static_cast<std::size_t>(limit)) break;
    }
    return found;
}

// Only the first service of each class is looked at. A smart battery without an "AdapterDetails"
// dictionary falls through to the power source class, and the result is a copy because the
// services live only for one pass of the loop.
std::optional<Value::Dictionary> adapterDetails(platform::Registry& registry)
{
    // The registry matches subclasses, so the fallback's first IOPMPowerSource may be the smart battery itself.
    for (const QString& className : {kAppleSmartBatteryClass, kPowerSourceClass}) {
        const auto services = matchingProperties(registry, className, 1);
        if (services.empty()) continue;
        if (const Value::Dictionary* details = valueAt(services.front(), "AdapterDetails").asDictionary())
            return *details;
    }
    return std::nullopt;
}

std::optional<PortPartner> portPartnerFrom(const Value::Dictionary& properties)
{
    // A missing description compares unequal to "SOP", so such an entry is rejected too.
    if (valueAt(properties, "AddressDescription").asString() != QStringLiteral("SOP")) return std::nullopt;
    const auto fields = portFieldsFrom(properties);
    if (!fields) return std::nullopt;
    return PortPartner{fields->portType, fields->portNumber, fields->vendorID, fields->productID};
}

// An entry without readable VDOs still yields an e-marker, with an empty word list; snapshotFrom()
// then infers the cable.
std::optional<EMarker> eMarkerFrom(const Value::Dictionary& properties)
{
    const auto fields = portFieldsFrom(properties);
    if (!fields) return std::nullopt;
    return EMarker{fields->portType, fields->portNumber, fields->vendorID, fields->productID, vdosFrom(properties)};
}

std::vector<PortPartner> portPartners(platform::Registry& registry)
{
    std::vector<PortPartner> partners;
    for (const auto& properties : matchingProperties(registry, kPortPartnerClass, std::numeric_limits<int>::max()))
        if (auto partner = portPartnerFrom(properties)) partners.push_back(std::move(*partner));
    return partners;
}

// Unreadable entries are skipped and the order is kept, which matters because snapshotFrom() uses
// the first e-marker it finds on a port.
std::vector<EMarker> eMarkers(platform::Registry& registry)
{
    std::vector<EMarker> markers;
    for (const auto& properties : matchingProperties(registry, kEMarkerClass, std::numeric_limits<int>::max()))
        if (auto marker = eMarkerFrom(properties)) markers.push_back(std::move(*marker));
    return markers;
}

bool magSafeConnected(platform::Registry& registry)
{
    const auto ports = matchingProperties(registry, kPortClass, std::numeric_limits<int>::max());
    return std::any_of(ports.begin(), ports.end(), [](const Value::Dictionary& port) {
        // Both sides are optionals, so a port lacking either property counts as not connected.
        return wholeNumberOf(valueAt(port, "PortType")) == kMagSafePortType &&
               valueAt(port, "ConnectionActive").asBool() == true;
    });
}

// Worked example: word 0 = 0x18000000 has product type 3, a passive cable. Word 3 = 0x642 has 2 in
// bits 5-6 (5 A), 3 in bits 9-10 (50 V) and 2 in bits 0-2, so the result is marked(5.0, 50, false,
// 2).
std::optional<CableKind> cableKindFromVDOs(const std::vector<std::uint32_t>& vdos)
{
    // The discover-identity answer of a cable plug: word 0 the ID header, word 3 the cable descriptor.
    if (vdos.size() < 4) return std::nullopt;
    const std::uint32_t productType = (vdos[0] >> 27) & 0x7;
    if (productType != 3 && productType != 4) return std::nullopt; // passive, active
    const std::uint32_t descriptor = vdos[3];
    double maxAmps = 0;
    switch ((descriptor >> 5) & 0x3) {
    case 1:
        maxAmps = 3.0;
        break;
    case 2:
        maxAmps = 5.0;
        break;
    default:
        // Current codes 0 and 3 name no rating here, so the caller falls back to inference.
        return std::nullopt;
    }
    static constexpr double kMaxVolts[] = {20, 30, 40, 50};
    // The two-bit mask keeps the index within the four entries.
    const double maxVolts = kMaxVolts[(descriptor >> 9) & 0x3];
    const int usbSpeed = static_cast<int>(descriptor & 0x7);
    return CableKind::marked(maxAmps, maxVolts, productType == 4, usbSpeed);
}

// Guesses the cable from what the charger offers, since a Power Delivery source offers more than 3
// A only over a cable that reports 5 A. A 20 V, 5 A option gives fiveAmp; a 60 W menu topped by 20
// V, 3 A gives threeAmp; a 45 W menu topped by 20 V, 2.25 A gives notLimiting.
CableKind inferredCableKind(double menuMaxWatts, const std::vector<ChargerCheckSnapshot::PDOption>& options)
{
    using Case = CableKind::Case;
    // Must come first: on an empty list max_element returns end(), which the next statement would
    // dereference.
    if (options.empty()) return CableKind::of(Case::notLimiting);
    const auto mostAmps = std::max_element(options.begin(), options.end(), [](const auto& a, const auto& b) {
                              return a.amps < b.amps;
                          })->amps;
    // The margin above 3 A keeps a slightly high 3 A reading from passing as a 5 A offer.
    if (mostAmps > 3.05) return CableKind::of(Case::fiveAmp);
    if (menuMaxWatts < 55) return CableKind::of(Case::notLimiting);
    const bool threeAmpsAtTwentyVolts = std::any_of(options.begin(), options.end(), [](const auto& option) {
        return option.volts >= 19.5 && std::abs(option.amps - 3.0) < 0.05;
    });
    return CableKind::of(threeAmpsAtTwentyVolts ? Case::threeAmp : Case::notLimiting);
}

// Takes the first two or three digits followed by "W", with at most one space between: "96W USB-C
// Power Adapter" gives 96 and "61 W" gives 61, while "5W" has too few digits and gives nothing.
std::optional<double> nameplateWatts(const QString& name)
{
    static const QRegularExpression kRating(QStringLiteral("(\\d{2,3})\\s?W"));
    const QRegularExpressionMatch match = kRating.match(name);
    if (!match.hasMatch()) return std::nullopt;
    // The match includes the "W" and perhaps a space, so only its digits are kept for toInt().
    QString digits;
    for (const QChar c : match.captured(0))
        if (c.isDigit()) digits.append(c);
    bool ok = false;
    const int watts = digits.toInt(&ok);
    if (!ok) return std::nullopt;
    return watts;
}

// Reads up to four bytes, lowest first: 00 00 00 18 becomes 0x18000000. Shorter data leaves the
// high bytes zero, empty data gives 0, and bytes past the fourth are ignored. The cast to uint8_t
// stops a byte of 0x80 or more from being sign-extended over the higher bits.
std::uint32_t vdoWord(const QByteArray& data)
{
    std::uint32_t word = 0;
    const auto count = std::min<qsizetype>(data.size(), 4);
    for (qsizetype i = 0; i < count; ++i)
        word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i])) << (8 * i);
    return word;
}

// The identifier must match exactly; a model not in the table gives nothing rather than an
// estimate.
std::optional<double> macModelWatts(const QString& model)
{
    static const std::map<QString, double> kModelWatts = {
        {QStringLiteral("MacBookAir10,1"), 30},  {QStringLiteral("Mac14,2"), 70},
        {QStringLiteral("Mac14,15"), 70},        {QStringLiteral("Mac15,12"), 70},
        {QStringLiteral("Mac15,13"), 70},        {QStringLiteral("Mac16,12"), 70},
        {QStringLiteral("Mac16,13"), 70},        {QStringLiteral("MacBookPro17,1"), 61},
        {QStringLiteral("Mac14,7"), 67},         {QStringLiteral("MacBookPro18,3"), 96},
        {QStringLiteral("MacBookPro18,4"), 96},  {QStringLiteral("MacBookPro18,1"), 140},
        {QStringLiteral("MacBookPro18,2"), 140}, {QStringLiteral("Mac14,5"), 96},
        {QStringLiteral("Mac14,9"), 96},         {QStringLiteral("Mac14,6"), 140},
        {QStringLiteral("Mac14,10"), 140},       {QStringLiteral("Mac15,3"), 70},
        {QStringLiteral("Mac15,6"), 96},         {QStringLiteral("Mac15,8"), 96},
        {QStringLiteral("Mac15,10"), 96},        {QStringLiteral("Mac15,7"), 140},
        {QStringLiteral("Mac15,9"), 140},        {QStringLiteral("Mac15,11"), 140},
        {QStringLiteral("Mac16,1"), 70},         {QStringLiteral("Mac16,6"), 96},
        {QStringLiteral("Mac16,8"), 96},         {QStringLiteral("Mac16,5"), 140},
        {QStringLiteral("Mac16,7"), 140},
    };
    const auto it = kModelWatts.find(model);
    if (it == kModelWatts.end()) return std::nullopt;
    return it->second;
}

std::optional<double> macMaxWatts(const platform::SystemInfo& systemInfo)
{
    static constexpr const char* kModelSetting = "hw.model";
    std::size_t size = 0;
    // The first call, without a buffer, only asks for the value's size; the second fetches it.
    if (!systemInfo.sysctlByName(kModelSetting, nullptr, &size) || size < 1) return std::nullopt;
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    // A separate length, because the call may overwrite it while size must go on bounding the
    // buffer for strnlen below.
    std::size_t read = size;
    if (!systemInfo.sysctlByName(kModelSetting, buffer.data(), &read)) return std::nullopt;
    // As a C string, bounded by the buffer in case the value fills it without a terminating zero.
    const auto length = static_cast<qsizetype>(strnlen(buffer.constData(), size));
    return macModelWatts(QString::fromUtf8(buffer.constData(), length));
}

// Adapter details that show neither negotiated nor offered power give no charger at all.
std::optional<ChargerCheckSnapshot::Charger> chargerFrom(const Value::Dictionary& details)
{
    ChargerCheckSnapshot::Charger charger;
    charger.negotiatedWatts = numberOf(valueAt(details, "Watts")).value_or(0);

    bool offersVoltage = false;
    bool allPlainUSB = true;
    if (const Value::Array* menu = offersMenu(details)) {
        // Starts empty so that the first entry sets the maximum itself.
        std::optional<double> mostWatts;
        for (const Value& entry : *menu) {
            const double millivolts = numberOf(entry["MaxVoltage"]).value_or(0);
            const double milliamps = numberOf(entry["MaxCurrent"]).value_or(0);
            // An entry lacking a voltage or current is still added, as 0, so options keeps one
            // element per menu entry in the same order.
            charger.options.push_back({millivolts / 1000, milliamps / 1000});
            // Millivolts times milliamps are microwatts: 20000 × 3250 / 1,000,000 = 65 W.
            const double watts = millivolts * milliamps / 1'000'000;
            mostWatts = std::max(mostWatts.value_or(watts), watts);
            if (millivolts > 0) {
                // Entries without a positive voltage have no say in only5V. The limit leaves room
                // above a nominal 5 V: 5000 stays plain USB, 9000 does not.
                offersVoltage = true;
                // Whole millivolts compared as a double, so a huge value needs no integer conversion.
                if (std::trunc(millivolts) > 5500) allPlainUSB = false;
            }
        }
        charger.menuMaxWatts = mostWatts.value_or(0);
    }
    // Kept as reported and not compared with the number of options, so check the range before
    // indexing with it.
    charger.activeOptionIndex = wholeNumberOf(valueAt(details, "UsbHvcHvcIndex"));
    // allPlainUSB starts out true, so without offersVoltage a missing menu would read as 5 V only.
    charger.only5V = offersVoltage && allPlainUSB;

    if (const auto name = valueAt(details, "Name").asString(); name && !name->isEmpty()) {
        charger.name = *name;
        charger.nameplateWatts = nameplateWatts(*name);
    }

    // Either figure is enough: 0 W negotiated with a 60 W menu is still a charger.
    if (!(charger.negotiatedWatts > 0) && !(charger.menuMaxWatts > 0)) return std::nullopt;
    return charger;
}

// Decides the connector in a fixed order: MagSafe first, then a single USB-C partner, then
// several, then none. The charger is taken by value so that the partner's IDs can be filled in
// before it moves into the snapshot.
ChargerCheckSnapshot snapshotFrom(ChargerCheckSnapshot::Charger charger, const std::vector<PortPartner>& partners,
                                  const std::vector<EMarker>& eMarkers, const std::function<bool()>& magSafeConnected,
                                  std::optional<double> macMaxWatts)
{
    using Connector = ChargerCheckSnapshot::Connector;
    using Case = CableKind::Case;

    ChargerCheckSnapshot snapshot;
    snapshot.macMaxWatts = macMaxWatts;

    const auto magSafePartner = std::find_if(partners.begin(), partners.end(),
                                             [](const PortPartner& p) { return p.portType == kMagSafePortType; });
    // The callback runs only when no MagSafe partner was found, which spares a port lookup, and it
    // may be empty. When it alone reports MagSafe, the charger keeps no IDs.
    if (magSafePartner != partners.end() || (magSafeConnected && magSafeConnected())) {
        snapshot.connector = Connector::magSafe;
        if (magSafePartner != partners.end()) {
            charger.vendorID = magSafePartner->vendorID;
            charger.productID = magSafePartner->productID;
        }
        snapshot.cable = cableOf(CableKind::of(Case::magSafe));
        snapshot.charger = std::move(charger);
        return snapshot;
    }

    std::vector<const PortPartner*> usbCPartners;
    for (const PortPartner& partner : partners)
        if (partner.portType == kUSBCPortType) usbCPartners.push_back(&partner);

    if (usbCPartners.size() == 1) {
        const PortPartner& partner = *usbCPartners.front();
        snapshot.connector = Connector::usbC;
        snapshot.portNumber = partner.portNumber;
        charger.vendorID = partner.vendorID;
        charger.productID = partner.productID;
        // Only the first e-marker on the partner's port counts; one that tells nothing leaves the cable inferred.
        const auto marker = std::find_if(eMarkers.begin(), eMarkers.end(), [&](const EMarker& m) {
            return m.portType == partner.portType && m.portNumber == partner.portNumber;
        });
        const auto marked = marker != eMarkers.end() ? cableKindFromVDOs(marker->vdos) : std::nullopt;
        // The e-marker's IDs are passed on only when its words decode; an inferred cable carries
        // none.
        snapshot.cable = marked ? cableOf(*marked, marker->vendorID, marker->productID)
                                : cableOf(inferredCableKind(charger.menuMaxWatts, charger.options));
    } else if (usbCPartners.size() > 1) {
        // With several partners nothing here tells which one supplies the power, so the port
        // number and charger IDs stay unset.
        snapshot.connector = Connector::usbC;
        snapshot.cable = cableOf(CableKind::of(Case::unknown));
    } else {
        snapshot.connector = Connector::unknown;
        // Without a partner only the five-amp inference is kept, as it rests on an actual offer
        // above 3 A; the weaker results become unknown.
        const bool fiveAmp =
            !charger.options.empty() && inferredCableKind(charger.menuMaxWatts, charger.options).is(Case::fiveAmp);
        snapshot.cable = cableOf(CableKind::of(fiveAmp ? Case::fiveAmp : Case::unknown));
    }
    // Moved last, because the branches above still read charger's options and menu maximum.
    snapshot.charger = std::move(charger);
    return snapshot;
}

// Gives nothing when there are no adapter details or no usable charger, and in both cases returns
// before the port and cable lookups.
std::optional<ChargerCheckSnapshot> read(platform::Registry& registry, std::optional<double> macMaxWatts)
{
    const auto details = adapterDetails(registry);
    if (!details) return std::nullopt;
    auto charger = chargerFrom(*details);
    if (!charger) return std::nullopt;
    return snapshotFrom(
        std::move(*charger), portPartners(registry), eMarkers(registry),
        [&registry] { return magSafeConnected(registry); }, macMaxWatts);
}

} // namespace ChargerCheckReader

} // namespace power
