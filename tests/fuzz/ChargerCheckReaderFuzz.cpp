// libFuzzer target for the charger-check reader: the input builds an adapter-details dictionary, port-partner and
// e-marker entries (VDO data among them) and an "IOPort" entry, with values of every kind (numbers out of int range,
// NaN and infinite reals, Booleans, strings and data where numbers belong). It reads them directly and through an
// in-memory registry, and checks what a snapshot promises: both routes agree, no watt value is NaN, IDs and port
// numbers appear only where the connection allows them, a marked cable has legal values and the summary stays on
// one line. Built and run by scripts/fuzz through tests/fuzz/CMakeLists.txt, not by CTest.

#include "fakes/FakeRegistry.h"
#include "power/ChargerCheckReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace power;

namespace {

using platform::Value;
using Case = ChargerCheckSnapshot::CableKind::Case;

// Hands out the fuzz input from front to back, so the same bytes build the same entries on every
// run. It points into the caller's buffer and does not copy it, so it must not outlive that
// buffer.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Past the end this gives 0 for good, so a short input still builds a complete case.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return byte() & 1; }
    // Copies byte by byte and then with memcpy, because the input need not be aligned for T. T
    // must be trivially copyable, and any bit pattern can come out.
    template <typename T> T raw()
    {
        std::uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes)
            b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    QByteArray bytes(std::size_t max)
    {
        const std::size_t length = std::min<std::size_t>(byte() % (max + 1), size_ - std::min(at_, size_));
        QByteArray result(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(length));
        at_ += length;
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Mixes ratings written with and without a space, one below the 10 watts that a nameplate result
// must reach, and a name with a line break, which puts the one-line rule for the summary to the
// test.
const char* const kTexts[] = {"SOP", "SOP'", "USB-C 96W Power Adapter", "140 W", "5W", "", "Power\nAdapter 67W"};

// A number as the registry may give it, most often a plausible one.
Value number(Input& in)
{
    switch (in.byte() % 8) {
    case 0:
        return Value(static_cast<int>(in.byte() % 24));
    case 1:
        return Value(in.raw<std::int64_t>());
    // The full 64 bits, signed here and unsigned in the next case, go far beyond what an int
    // holds.
    case 2:
        return Value(in.raw<std::uint64_t>());
    case 3:
        return Value(in.raw<double>()); // any bit pattern: NaN, infinities, subnormals
    case 4:
        // Gives negative and fractional values too, from -335872 up to 335861.75.
        return Value(static_cast<double>(in.raw<std::int16_t>()) * 10.25);
    case 5:
        return Value(static_cast<int>(in.raw<std::uint16_t>()));
    case 6:
        return Value(in.flag());
    default:
        // Digits as text, where the reader expects a number.
        return Value(QString::number(in.byte()));
    }
}

// The depth limits the nesting: each array or dictionary passes on one less, and at 0 both become
// an empty value. From a depth of 2, an array may hold an array whose items are then plain.
Value anyValue(Input& in, int depth)
{
    switch (in.byte() % 7) {
    case 0:
        return number(in);
    case 1:
        return Value(QString::fromUtf8(kTexts[in.byte() % std::size(kTexts)]));
    case 2:
        return Value(QString::fromUtf8(in.bytes(24)));
    case 3:
        return Value(in.bytes(8));
    case 4:
        if (depth > 0) {
            Value::Array items(in.byte() % 4);
            for (auto& item : items)
                item = anyValue(in, depth - 1);
            return Value(std::move(items));
        }
        return Value();
    case 5:
        return depth > 0 ? Value(Value::Dictionary{{QStringLiteral("VDOs"), anyValue(in, depth - 1)}}) : Value();
    default:
        return Value();
    }
}

// Each key present or not; its value a number, the expected kind or anything.
void put(Input& in, Value::Dictionary& dictionary, const char* key, Value likely)
{
    // Of four outcomes one leaves the key out, one stores anything and two store the likely value.
    // The caller has already built that value, so its input bytes are used up even when it is
    // dropped.
    switch (in.byte() % 4) {
    case 0:
        return;
    case 1:
        dictionary[QString::fromUtf8(key)] = anyValue(in, 2);
        return;
    default:
        dictionary[QString::fromUtf8(key)] = std::move(likely);
    }
}

Value::Dictionary adapterDetails(Input& in)
{
    Value::Dictionary details;
    put(in, details, "Watts", number(in));
    put(in, details, "Name", Value(QString::fromUtf8(kTexts[in.byte() % std::size(kTexts)])));
    // Drawn independently of the menu's length. The menu has at most 5 entries while a small
    // number here reaches 23, so an index past the end is common.
    put(in, details, "UsbHvcHvcIndex", number(in));
    Value::Array menu(in.byte() % 6);
    for (auto& entry : menu) {
        Value::Dictionary offer;
        put(in, offer, "MaxVoltage", number(in));
        put(in, offer, "MaxCurrent", number(in));
        // One entry in sixteen is not an offer built here but any value at all, which the reader
        // must cope with in the middle of a menu.
        entry = in.byte() % 16 ? Value(std::move(offer)) : anyValue(in, 1);
    }
    put(in, details, "UsbHvcMenu", Value(std::move(menu)));
    return details;
}

// Builds both kinds of port entry; only e-marker entries are asked to carry VDOs.
Value::Dictionary portEntry(Input& in, bool withVDOs)
{
    Value::Dictionary entry;
    put(in, entry, "AddressDescription", Value(QString::fromUtf8(in.flag() ? "SOP" : "SOP'")));
    const int portTypes[] = {2, 17, 0};
    put(in, entry, "ParentPortType", Value(portTypes[in.byte() % 3]));
    // Just three port numbers, so partners and markers often name the same port.
    put(in, entry, "ParentPortNumber", Value(static_cast<int>(in.byte() % 3)));
    put(in, entry, "Vendor ID", number(in));
    put(in, entry, "Product ID", number(in));
    if (withVDOs) {
        // Up to 5 items of 0 to 6 bytes each. A VDO is four bytes long in USB Power Delivery, so
        // short, exact and overlong data all occur.
        Value::Array vdos(in.byte() % 6);
        for (auto& vdo : vdos)
            vdo = in.byte() % 16 ? Value(in.bytes(6)) : anyValue(in, 1);
        put(in, entry, "Metadata", Value(Value::Dictionary{{QStringLiteral("VDOs"), Value(std::move(vdos))}}));
    }
    return entry;
}

// Aborts instead of using assert, so the checks also work in a build with NDEBUG. libFuzzer
// reports the abort as a crash and keeps the input.
void check(bool condition)
{
    if (!condition) std::abort();
}

void checkSnapshot(const ChargerCheckSnapshot& snapshot, std::optional<double> macMax)
{
    using Connector = ChargerCheckSnapshot::Connector;
    const auto& charger = snapshot.charger;
    // NaN needs its own test, because every ordering comparison with it is false and a range check
    // would not name the cause.
    check(!std::isnan(charger.menuMaxWatts) && !std::isnan(charger.negotiatedWatts));
    // Only the negotiated watts must be finite as well.
    check(std::isfinite(charger.negotiatedWatts));
    check(charger.negotiatedWatts > 0 || charger.menuMaxWatts > 0);
    check(!charger.only5V || !charger.options.empty());
    check(snapshot.macMaxWatts == macMax);
    // Read "!a || b" as "if a, then b": a port number may be given only for a USB-C connection.
    check(!snapshot.portNumber || snapshot.connector == Connector::usbC);
    check(!charger.vendorID || snapshot.connector != Connector::unknown);
    const auto& cable = snapshot.cable;
    check(cable.kind.is(Case::marked) || (!cable.vendorID && !cable.productID));
    // An equality and not an implication, so it fails both for a MagSafe cable on another
    // connector and for a MagSafe connector with another cable.
    check(cable.kind.is(Case::magSafe) == (snapshot.connector == Connector::magSafe));
    if (cable.kind.is(Case::marked)) {
        check(cable.kind.maxAmps == 3 || cable.kind.maxAmps == 5);
        check(cable.kind.maxVolts == 20 || cable.kind.maxVolts == 30 || cable.kind.maxVolts == 40 ||
              cable.kind.maxVolts == 50);
        // Eight values, as many as three bits can hold.
        check(cable.kind.usbSpeed >= 0 && cable.kind.usbSpeed <= 7);
    }
    check(!std::isnan(snapshot.ratedWatts()) && !std::isnan(snapshot.capableWatts()));
    if (const auto cableWatts = snapshot.cableWatts()) check(std::isfinite(*cableWatts));
    (void)snapshot.ratingHidden();
    // A line break in any text taken from the registry must not reach the summary.
    check(!snapshot.summary().contains(QLatin1Char('\n')));
    (void)snapshot.pairKey();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The order of the draws below decides which byte feeds which field, so adding or moving one
    // changes what saved inputs stand for.
    Input in(data, size);
    const Value::Dictionary details = adapterDetails(in);
    std::vector<Value::Dictionary> partnerEntries(in.byte() % 4);
    for (auto& entry : partnerEntries)
        entry = portEntry(in, false);
    std::vector<Value::Dictionary> markerEntries(in.byte() % 4);
    for (auto& entry : markerEntries)
        entry = portEntry(in, true);
    Value::Dictionary port;
    put(in, port, "PortType", number(in));
    put(in, port, "ConnectionActive", Value(in.flag()));
    // Either no limit or a whole number from 0 to 255; checkSnapshot expects it back unchanged.
    const std::optional<double> macMax = in.flag() ? std::optional<double>(in.byte()) : std::nullopt;

    // Directly, over the dictionaries.
    std::vector<ChargerCheckReader::PortPartner> partners;
    // An entry that does not parse is skipped and the others keep their order.
    for (const auto& entry : partnerEntries)
        if (auto partner = ChargerCheckReader::portPartnerFrom(entry)) partners.push_back(*partner);
    std::vector<ChargerCheckReader::EMarker> markers;
    for (const auto& entry : markerEntries) {
        if (auto marker = ChargerCheckReader::eMarkerFrom(entry)) {
            (void)ChargerCheckReader::cableKindFromVDOs(marker->vdos);
            markers.push_back(*marker);
        }
    }
    // The name may be missing or not be text at all. A result must lie between 10 and 999, so "5W"
    // may not be reported as 5.
    if (const auto name = details.find(QStringLiteral("Name")); name != details.end())
        if (const auto text = name->second.asString())
            if (const auto watts = ChargerCheckReader::nameplateWatts(*text)) check(*watts >= 10 && *watts <= 999);

    // Receives the very same entries in the same order as the direct route, so a difference in the
    // result can only come from how they are read.
    FakeRegistry registry;
    registry.add(QStringLiteral("AppleSmartBattery"), {{QStringLiteral("AdapterDetails"), Value(details)}},
                 FakeRegistry::kRootId, {QStringLiteral("IOPMPowerSource")});
    for (const auto& entry : partnerEntries)
        registry.add(QStringLiteral("IOPortTransportComponentCCUSBPDSOP"), entry);
    for (const auto& entry : markerEntries)
        registry.add(QStringLiteral("IOPortTransportComponentCCUSBPDSOPp"), entry);
    registry.add(QStringLiteral("IOPort"), port);

    const auto charger = ChargerCheckReader::chargerFrom(details);
    const auto viaRegistry = ChargerCheckReader::read(registry, macMax);
    // Both routes must also agree that there is no charger, and in that case there is nothing more
    // to compare.
    check(charger.has_value() == viaRegistry.has_value());
    if (!charger) return 0;
    // The MagSafe question still goes to the registry, because the direct route has no parsed form
    // of the "IOPort" entry.
    const auto direct = ChargerCheckReader::snapshotFrom(
        *charger, partners, markers, [&] { return ChargerCheckReader::magSafeConnected(registry); }, macMax);
    check(direct == *viaRegistry);
    // Checking one snapshot is enough, since the line above found the two equal.
    checkSnapshot(direct, macMax);
    return 0;
}
