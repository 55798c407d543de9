#pragma once

#include "platform/Registry.h"
#include "platform/Value.h"
#include "sim/MachineConfig.h"
#include "sim/RegistryModel.h"

#include <cstdint>
#include <vector>

namespace sim {

// The USB Power Delivery side of the registry: what the adapter details add about the charger's menu, the Mac's
// ports, the port partners the ports see and the cable's e-marker.

// The Mac's USB-C ports: at least three, more when the charger or the cable names a higher port.
inline constexpr int kUsbCPortCount = 3;
inline constexpr int kMaxPortNumber = 8;
inline constexpr int kMaxPortPartners = 4;
inline constexpr int kMagSafePortNumber = 1;
// IOPort "PortType" and the partners' "ParentPortType".
inline constexpr int kUsbCPortType = 2;
inline constexpr int kMagSafePortType = 17;

// The menu a charger of this kind offers when none is given: a USB-C charger of W watts 5, 9 and 15 V at 3 A (or
// W/V A when that is less) and 20 V at W/20 A (above 100 W, 20 V at 5 A and the rest at 28 V, or 48 V above 140 W, as
// the extended range does); a 5 V-only charger 5 V at 3 A; a MagSafe charger (and no charger) none.
std::vector<ChargerOffer> standardOffers(ChargerKind kind, double watts);
// The menu in the details: the given one, else the standard one.
std::vector<ChargerOffer> chargerOffers(const ChargerConfig& charger, double watts);

// Adds the charger's menu ("UsbHvcMenu" in mV and mA, "UsbHvcHvcIndex") to the details of a connected adapter, and
// drops "Name" for a charger without one.
void addChargerDetails(platform::Value::Dictionary& details, const ChargerConfig& charger, double watts);

// The e-marker's words: none for a plain cable; for a marked one the discover-identity answer of a cable plug (ID
// header with the product type in bits 27-29, 3 passive or 4 active, and the vendor ID; cert stat; product VDO; cable
// VDO with the speed in bits 0-2, the current in bits 5-6 (1: 3 A, 2: 5 A) and the voltage in bits 9-10 (0-3: 20, 30,
// 40, 50 V)); for raw words, those.
std::vector<std::uint32_t> cableVdos(const CableConfig& cable);
// One word as the registry holds it: a 4-byte data block, least significant byte first.
QByteArray vdoData(std::uint32_t word);

// Adds the port entries under parent; the MagSafe port only with magSafePort (a laptop). Their "ConnectionActive"
// follows the adapter on every read.
void addPorts(RegistryModel& registry, platform::RegistryEntryId parent, const ChargerConfig& charger,
              const CableConfig& cable, const AdapterConfig& adapter, bool magSafePort);
// Adds the port partners and the e-marker while the adapter is connected and removes them while it is not, as when
// a charger is plugged in or pulled out. Call after any change of the adapter's connection or of the charger.
void syncPortPartners(RegistryModel& registry, const ChargerConfig& charger, const CableConfig& cable,
                      const AdapterConfig& adapter);

} // namespace sim
