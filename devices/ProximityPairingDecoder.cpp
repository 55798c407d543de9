#include "devices/ProximityPairingDecoder.h"

#include <QtCore/QChar>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace devices {

namespace ProximityPairingDecoder {

namespace {

constexpr std::uint8_t kCompanyLow = 0x4C;
constexpr std::uint8_t kCompanyHigh = 0x00;
constexpr std::uint8_t kProximityPairingType = 0x07;

// Byte 7: which nibble of byte 8 is the left earbud.
constexpr std::uint8_t kLeftIsHighNibble = 0x20;
// Byte 9: the charging flags belong to fixed slots; the status bit does not swap them.
constexpr std::uint8_t kLeftCharging = 0x10;
constexpr std::uint8_t kRightCharging = 0x20;
constexpr std::uint8_t kCaseCharging = 0x40;

constexpr QStringView kIdPrefix = u"ble:n:";

constexpr std::array<std::pair<std::uint16_t, DeviceKind::Value>, 21> kModels{{
    {0x0220, DeviceKind::airpods},         {0x0520, DeviceKind::powerbeats},      {0x0620, DeviceKind::beats},
    {0x0920, DeviceKind::beatsSolo},       {0x0A20, DeviceKind::airpodsMax},      {0x0B20, DeviceKind::beats},
    {0x0C20, DeviceKind::beats},           {0x0D20, DeviceKind::beatsStudioBuds}, {0x0E20, DeviceKind::airpodsPro},
    {0x0F20, DeviceKind::airpodsGen2},     {0x1020, DeviceKind::beats},           {0x1120, DeviceKind::beats},
    {0x1320, DeviceKind::airpodsGen3},     {0x1420, DeviceKind::airpodsPro2},     {0x1720, DeviceKind::beatsFit},
    {0x1820, DeviceKind::beats},           {0x1920, DeviceKind::airpodsGen4},     {0x1B20, DeviceKind::airpodsGen4},
    {0x1D20, DeviceKind::beatsStudioBuds}, {0x1F20, DeviceKind::airpodsMax},      {0x2420, DeviceKind::airpodsPro2},
}};

// 0, 14 and 15 carry no reading; 1 to 13 are tens of percent, and 10 and above all mean full.
std::optional<int> percentForNibble(std::uint8_t nibble)
{
    if (nibble == 0 || nibble > 13) return std::nullopt;
    return nibble >= 10 ? 100 : nibble * 10;
}

// Space separators and tabs; line breaks stay, so a name that is only a line break is still a name.
bool isTrimmedCharacter(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedName(QStringView name)
{
    while (!name.isEmpty() && isTrimmedCharacter(name.front()))
        name = name.sliced(1);
    while (!name.isEmpty() && isTrimmedCharacter(name.back()))
        name.chop(1);
    return name;
}

// "ble:n:<name in lower case>:<model in lower-case hex>" in one allocation: the scanner builds one for every
// accepted advertisement, many a second. Names outside ASCII take QString's full case mapping.
QString deviceId(QStringView name, std::uint16_t modelId)
{
    static constexpr char16_t kHexDigits[] = u"0123456789abcdef";
    char16_t hex[4];
    qsizetype hexLength = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (modelId >> shift) & 0xF;
        if (digit != 0 || hexLength != 0 || shift == 0) hex[hexLength++] = kHexDigits[digit];
    }

    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QString lowered = ascii ? QString() : name.toString().toLower();
    const QStringView body = ascii ? name : QStringView(lowered);

    QString id(kIdPrefix.size() + body.size() + 1 + hexLength, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(id.data());
    out = std::copy(kIdPrefix.utf16(), kIdPrefix.utf16() + kIdPrefix.size(), out);
    for (const QChar c : body) {
        const char16_t u = c.unicode();
        *out++ = ascii && u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
    }
    *out++ = u':';
    std::copy(hex, hex + hexLength, out);
    return id;
}

BluetoothBattery approximateBattery(BluetoothBattery::Slot slot, int percent, bool isCharging)
{
    BluetoothBattery battery;
    battery.slot = slot;
    battery.percent = percent;
    battery.isCharging = isCharging;
    battery.isApproximate = true;
    return battery;
}

// A one-element QSet costs more to build than the rest of an accepted decode together, and the scanner hears the
// same few devices over and over. So each thread keeps the names, ids and alias sets of the last few devices it
// decoded, and a repeat shares them (Qt's strings and sets are implicitly shared) instead of building them anew.
struct Identity {
    std::uint16_t modelId = 0;
    QString name;
    QString id;
    QSet<QString> aliasIDs;
};

constexpr std::size_t kRecentIdentities = 8;

const Identity& identityFor(QStringView trimmedName, std::uint16_t modelId)
{
    thread_local std::array<Identity, kRecentIdentities> recent;
    thread_local std::size_t nextSlot = 0;
    for (const Identity& identity : recent)
        if (identity.modelId == modelId && !identity.id.isEmpty() && identity.name == trimmedName) return identity;

    Identity& identity = recent[nextSlot];
    nextSlot = (nextSlot + 1) % kRecentIdentities;
    identity.modelId = modelId;
    identity.name = trimmedName.toString();
    identity.id = deviceId(trimmedName, modelId);
    identity.aliasIDs = {identity.id};
    return identity;
}

// The kinds that report left, right and case apart. Kept here rather than taken from DeviceKind so the decoder
// builds on its own (the fuzz target links nothing else); the model-table test holds the two together.
bool isEarbudKind(DeviceKind kind)
{
    switch (kind.value()) {
    case DeviceKind::airpods:
    case DeviceKind::airpodsGen2:
    case DeviceKind::airpodsGen3:
    case DeviceKind::airpodsGen4:
    case DeviceKind::airpodsPro:
    case DeviceKind::airpodsPro2:
    case DeviceKind::beatsStudioBuds:
    case DeviceKind::powerbeatsPro:
    case DeviceKind::beatsFit:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<DeviceKind> kindForModel(std::uint16_t modelId)
{
    for (const auto& [id, kind] : kModels)
        if (id == modelId) return DeviceKind(kind);
    return std::nullopt;
}

DecodeResult decodeAdvert(QByteArrayView manufacturerData, const std::optional<QString>& name, const QDateTime& now)
{
    // Nothing below reads a byte before this length check.
    if (manufacturerData.size() < kMinimumLength) return DecodeResult::failure(RejectionReason::wrongType);
    const auto byte = [&manufacturerData](qsizetype offset) {
        return static_cast<std::uint8_t>(manufacturerData[offset]);
    };
    if (byte(0) != kCompanyLow || byte(1) != kCompanyHigh || byte(2) != kProximityPairingType)
        return DecodeResult::failure(RejectionReason::wrongType);

    const auto modelId = static_cast<std::uint16_t>(byte(5) << 8 | byte(6));
    const std::optional<DeviceKind> kind = kindForModel(modelId);
    if (!kind) return DecodeResult::failure(RejectionReason::unknownModel);

    const std::uint8_t status = byte(7);
    const std::uint8_t buds = byte(8);
    const std::uint8_t caseAndFlags = byte(9);
    const auto high = static_cast<std::uint8_t>(buds >> 4);
    const auto low = static_cast<std::uint8_t>(buds & 0x0F);
    const bool leftIsHigh = (status & kLeftIsHighNibble) != 0;
    const std::optional<int> left = percentForNibble(leftIsHigh ? high : low);
    const std::optional<int> right = percentForNibble(leftIsHigh ? low : high);
    const std::optional<int> caseCompartment = percentForNibble(caseAndFlags & 0x0F);
    if (!left && !right && !caseCompartment) return DecodeResult::failure(RejectionReason::noBattery);

    std::vector<BluetoothBattery> batteries;
    if (isEarbudKind(*kind)) {
        batteries.reserve(3);
        if (left)
            batteries.push_back(
                approximateBattery(BluetoothBattery::Slot::left, *left, (caseAndFlags & kLeftCharging) != 0));
        if (right)
            batteries.push_back(
                approximateBattery(BluetoothBattery::Slot::right, *right, (caseAndFlags & kRightCharging) != 0));
        if (caseCompartment)
            batteries.push_back(approximateBattery(BluetoothBattery::Slot::caseCompartment, *caseCompartment,
                                                   (caseAndFlags & kCaseCharging) != 0));
    } else {
        const int percent = left ? *left : right ? *right : *caseCompartment;
        const bool charging = (caseAndFlags & (kLeftCharging | kRightCharging | kCaseCharging)) != 0;
        batteries.push_back(approximateBattery(BluetoothBattery::Slot::single, percent, charging));
    }

    if (!name) return DecodeResult::failure(RejectionReason::noBattery);
    const QStringView trimmed = trimmedName(*name);
    if (trimmed.isEmpty()) return DecodeResult::failure(RejectionReason::noBattery);

    const Identity& identity = identityFor(trimmed, modelId);
    BluetoothDevice device;
    device.id = identity.id;
    device.aliasIDs = identity.aliasIDs;
    device.name = identity.name;
    device.kind = *kind;
    device.batteries = std::move(batteries);
    device.isConnected = true;
    device.isReadingLive = true;
    device.lastSeen = now;
    device.source = BluetoothDevice::Source::bleContinuity;
    return DecodeResult::success(std::move(device));
}

DecodeResult decodeDiscovery(const platform::BluetoothDiscovery& discovery, const QDateTime& now)
{
    const auto entry =
        discovery.advertisementData.find(QString::fromLatin1(platform::kAdvertisementManufacturerDataKey));
    if (entry == discovery.advertisementData.end() || !entry->second.isData())
        return DecodeResult::failure(RejectionReason::wrongType);
    return decodeAdvert(*entry->second.asData(), discovery.name, now);
}

} // namespace ProximityPairingDecoder

} // namespace devices
