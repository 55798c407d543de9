/*
 * Builds the registry's view of a charger and its cable from the configuration structs. addPorts()
 * creates the port entries once; syncPortPartners() then rebuilds what hangs under them whenever
 * the connection or the charger changes, so the ports should exist first or the partners land
 * under the root. Most entries hand the registry a function that reads the configuration by
 * reference, so those structs must outlive the entries. The charger menu and the cable words are
 * computed by plain functions without state.
 */
#include "sim/PowerDeliveryLayout.h"

#include "sim/RegistryLayout.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

using platform::RegistryEntryId;
using platform::Value;

// The cable descriptor's codes (USB Power Delivery 3.1, Passive/Active Cable VDO).
constexpr std::uint32_t kPassiveCableType = 3;
constexpr std::uint32_t kActiveCableType = 4;
constexpr std::uint32_t kPlugTypeUsbC = 2;
constexpr std::uint32_t kDeviceVersion = 0x0100;

// A 5 V-only charger counts as USB-C too, so it gets an active port and partners.
bool usbCConnection(const ChargerConfig& charger)
{
    return charger.kind == ChargerKind::usbC || charger.kind == ChargerKind::only5V;
}

// A cable without a port of its own sits on the charger's port.
int cablePort(const ChargerConfig& charger, const CableConfig& cable)
{
    return cable.port.value_or(charger.port);
}

int usbCPortCount(const ChargerConfig& charger, const CableConfig& cable)
{
    // Partners take consecutive ports from the charger's on: port 3 with 2 partners needs 3 + 1 =
    // 4 ports. The max with 0 keeps a charger with no partners from lowering its own port number.
    return std::max({kUsbCPortCount, charger.port + std::max(0, charger.partners - 1), cablePort(charger, cable)});
}

// Ports count from 1, so port 1 has the first entry id and the rest follow without gaps.
RegistryEntryId usbCPortEntry(int port)
{
    return kFirstUsbCPortEntryId + static_cast<RegistryEntryId>(port - 1);
}

// An id that is not configured leaves its key out, so a reader sees it as missing and not as 0.
void putIds(Value::Dictionary& d, std::optional<int> vendorId, std::optional<int> productId)
{
    if (vendorId) d[QStringLiteral("Vendor ID")] = *vendorId;
    if (productId) d[QStringLiteral("Product ID")] = *productId;
}

// The entry the port's components hang under; the root when the port is not modelled.
RegistryEntryId portParent(const RegistryModel& registry, RegistryEntryId port)
{
    return registry.contains(port) ? port : registry.root();
}

} // namespace

std::vector<ChargerOffer> standardOffers(ChargerKind kind, double watts)
{
    switch (kind) {
    case ChargerKind::only5V:
        return {{5, 3}};
    case ChargerKind::usbC: {
        // No offer goes beyond the rating: a small charger gives less current at the higher voltages.
        std::vector<ChargerOffer> offers;
        // For 30 W this gives 3 A at 5 V, 3 A at 9 V (30/9 would allow 3.33) and 2 A at 15 V; the
        // 20 V offer below then gets 1.5 A.
        for (const double volts : {5.0, 9.0, 15.0})
            offers.push_back({volts, std::min(3.0, watts / volts)});
        if (watts <= 100) {
            offers.push_back({20, watts / 20});
        } else {
            // Above 100 W a charger reaches its rating through the extended range; 20 V stays at 5 A.
            const double volts = watts <= 140 ? 28 : 48;
            // At 140 W the last offer is 28 V at 5 A, at 240 W it is 48 V at 5 A.
            offers.push_back({20, 5});
            offers.push_back({volts, watts / volts});
        }
        return offers;
    }
    case ChargerKind::magSafe:
    case ChargerKind::none:
        break;
    }
    return {};
}

// An explicitly given empty menu counts as given, so it suppresses the standard one.
std::vector<ChargerOffer> chargerOffers(const ChargerConfig& charger, double watts)
{
    return charger.offers ? *charger.offers : standardOffers(charger.kind, watts);
}

void addChargerDetails(Value::Dictionary& details, const ChargerConfig& charger, double watts)
{
    if (!charger.named) details.erase(QStringLiteral("Name"));
    const std::vector<ChargerOffer> offers = chargerOffers(charger, watts);
    // Without offers no menu keys are written, which also keeps the default index below from
    // becoming -1.
    if (offers.empty()) return;
    Value::Array menu;
    for (const ChargerOffer& o : offers)
        menu.emplace_back(Value::Dictionary{{QStringLiteral("MaxVoltage"), std::llround(o.volts * 1000)},
                                            {QStringLiteral("MaxCurrent"), std::llround(o.amps * 1000)}});
    details[QStringLiteral("UsbHvcMenu")] = Value(std::move(menu));
    // Defaults to the last offer, which in the standard menus has the highest voltage: index 3 of
    // the four offers of a 30 W charger.
    details[QStringLiteral("UsbHvcHvcIndex")] = charger.activeIndex.value_or(static_cast<int>(offers.size()) - 1);
}

std::vector<std::uint32_t> cableVdos(const CableConfig& cable)
{
    switch (cable.kind) {
    case CableKind::plain:
        return {};
    case CableKind::vdos:
        return cable.words;
    case CableKind::marked:
        break;
    }
    const std::uint32_t type = cable.active ? kActiveCableType : kPassiveCableType;
    // The ids are masked to 16 bits so that an oversized one cannot spill into the neighbouring
    // fields. A passive cable with vendor 0x1234 gives 3 << 27 | 0x1234 = 0x18001234.
    const std::uint32_t idHeader = (type << 27) | static_cast<std::uint32_t>(cable.vendorId.value_or(0) & 0xFFFF);
    const std::uint32_t product =
        (static_cast<std::uint32_t>(cable.productId.value_or(0) & 0xFFFF) << 16) | kDeviceVersion;
    const std::uint32_t current = cable.amps == 5 ? 2 : 1;
    // Integer division rounds down to the step reached: 48 V gives 28 / 10 = 2, the 40 V step.
    // Values below 20 V clamp to 0 and those above 50 V to 3.
    const std::uint32_t voltage = static_cast<std::uint32_t>(std::clamp((cable.volts - 20) / 10, 0, 3));
    // A 5 A, 50 V cable with speed 2 gives 0x80000 | 0x600 | 0x40 | 0x2 = 0x80642.
    const std::uint32_t cableVdo =
        (kPlugTypeUsbC << 18) | (voltage << 9) | (current << 5) | static_cast<std::uint32_t>(cable.speed & 0x7);
    return {idHeader, 0, product, cableVdo};
}

QByteArray vdoData(std::uint32_t word)
{
    QByteArray bytes(4, '\0');
    // Shifting instead of copying memory makes the order independent of the host: 0x00080642
    // becomes the bytes 42 06 08 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    return bytes;
}

void addPorts(RegistryModel& registry, RegistryEntryId parent, const ChargerConfig& charger, const CableConfig& cable,
              const AdapterConfig& adapter, bool magSafePort)
{
    if (magSafePort) {
        registry.add(kMagSafePortEntryId, QStringLiteral("IOPort"), parent, [&charger, &adapter] {
            return Value::Dictionary{
                {QStringLiteral("PortType"), kMagSafePortType},
                {QStringLiteral("PortNumber"), kMagSafePortNumber},
                {QStringLiteral("PortTypeDescription"), "MagSafe 3"},
                {QStringLiteral("ConnectionActive"), adapter.connected && charger.kind == ChargerKind::magSafe},
            };
        });
    }
    // The number of ports is settled here, at the time of the call; later changes of the
    // configuration alter what the entries report but add none. port is captured by value because
    // the loop variable moves on.
    for (int port = 1; port <= usbCPortCount(charger, cable); ++port) {
        registry.add(usbCPortEntry(port), QStringLiteral("IOPort"), parent, [&charger, &adapter, port] {
            // The active range runs from the charger's port to last: port 2 with 2 partners covers
            // 2 and 3. With 0 partners last falls below the first port and none is active.
            const int last = charger.port + charger.partners - 1;
            const bool partnered = usbCConnection(charger) && port >= charger.port && port <= last;
            return Value::Dictionary{
                {QStringLiteral("PortType"), kUsbCPortType},
                {QStringLiteral("PortNumber"), port},
                {QStringLiteral("PortTypeDescription"), "USB-C"},
                {QStringLiteral("ConnectionActive"), adapter.connected && partnered},
            };
        });
    }
}

void syncPortPartners(RegistryModel& registry, const ChargerConfig& charger, const CableConfig& cable,
                      const AdapterConfig& adapter)
{
    // Clears all partner slots and the e-marker whatever the new state is, so going from 3
    // partners to 1 leaves no stale entries and repeated calls do not add twice. Slots may be
    // vacant, so remove() has to accept an id that is not there.
    for (int i = 0; i < kMaxPortPartners; ++i)
        registry.remove(kFirstPortPartnerEntryId + static_cast<RegistryEntryId>(i));
    registry.remove(kEMarkerEntryId);
    if (!adapter.connected) return;

    const QString partnerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOP");
    if (charger.kind == ChargerKind::magSafe && charger.magSafePartner) {
        registry.add(kFirstPortPartnerEntryId, partnerClass, portParent(registry, kMagSafePortEntryId), [&charger] {
            Value::Dictionary d{
                {QStringLiteral("AddressDescription"), "SOP"},
                {QStringLiteral("ParentPortType"), kMagSafePortType},
                {QStringLiteral("ParentPortNumber"), kMagSafePortNumber},
            };
            putIds(d, charger.vendorId, charger.productId);
            return d;
        });
    }
    // MagSafe and no charger end here, so neither gets USB-C partners or an e-marker.
    if (!usbCConnection(charger)) return;
    // The cap keeps the entry ids within the slots cleared above: with 6 partners configured, 4
    // are added.
    for (int i = 0; i < std::min(charger.partners, kMaxPortPartners); ++i) {
        const int port = charger.port + i;
        registry.add(kFirstPortPartnerEntryId + static_cast<RegistryEntryId>(i), partnerClass,
                     portParent(registry, usbCPortEntry(port)), [&charger, port, i] {
                         Value::Dictionary d{
                             {QStringLiteral("AddressDescription"), "SOP"},
                             {QStringLiteral("ParentPortType"), kUsbCPortType},
                             {QStringLiteral("ParentPortNumber"), port},
                         };
                         // The charger is the first partner; the others are whatever else is plugged in.
                         if (i == 0) putIds(d, charger.vendorId, charger.productId);
                         return d;
                     });
    }
    // A plain cable has no e-marker, so it gets no entry at all, not one with an empty word list.
    if (cable.kind == CableKind::plain) return;
    const int port = cablePort(charger, cable);
    // The words are rebuilt from the cable on each read, but the port number and the parent are
    // fixed at this call, so moving the cable to another port takes a new sync to show.
    registry.add(
        kEMarkerEntryId, QStringLiteral("IOPortTransportComponentCCUSBPDSOPp"),
        portParent(registry, usbCPortEntry(port)), [&cable, port] {
            Value::Array words;
            for (const std::uint32_t w : cableVdos(cable))
                words.emplace_back(vdoData(w));
            Value::Dictionary d{
                {QStringLiteral("AddressDescription"), "SOP'"},
                {QStringLiteral("ParentPortType"), kUsbCPortType},
                {QStringLiteral("ParentPortNumber"), port},
                {QStringLiteral("Metadata"), Value::Dictionary{{QStringLiteral("VDOs"), Value(std::move(words))}}},
            };
            putIds(d, cable.vendorId, cable.productId);
            return d;
        });
}

} // namespace sim
