#pragma once

#include "platform/Registry.h"
#include "sim/BatteryModel.h"
#include "sim/MachineConfig.h"
#include "sim/RegistryModel.h"
#include "sim/SystemModel.h"

namespace sim {

// Stable entry ids of the modelled entries: 64-bit, as the Mac's are, and the same
// for an entry across rebuilds of the tree.
inline constexpr platform::RegistryEntryId kRootEntryId = 0x100000100ULL;
inline constexpr platform::RegistryEntryId kPlatformExpertEntryId = 0x100000110ULL;
inline constexpr platform::RegistryEntryId kRootDomainEntryId = 0x100000120ULL;
inline constexpr platform::RegistryEntryId kSmcEntryId = 0x100000130ULL;
inline constexpr platform::RegistryEntryId kBatteryManagerEntryId = 0x100000140ULL;
inline constexpr platform::RegistryEntryId kGaugeEntryId = 0x100000150ULL;
inline constexpr platform::RegistryEntryId kFirstPackEntryId = 0x100000160ULL;
// The power-delivery entries (PowerDeliveryLayout.h): the ports, the port partners seen and the cable's e-marker.
inline constexpr platform::RegistryEntryId kMagSafePortEntryId = 0x100000200ULL;
inline constexpr platform::RegistryEntryId kFirstUsbCPortEntryId = 0x100000210ULL; // + port number - 1
inline constexpr platform::RegistryEntryId kFirstPortPartnerEntryId = 0x100000240ULL;
inline constexpr platform::RegistryEntryId kEMarkerEntryId = 0x100000250ULL;

// Lays out the service plane for the configuration:
//   Root (IORegistryEntry)
//   └ IOPlatformExpertDevice            (unless the scenario removes it; its children then hang off the root)
//     ├ IOPMrootDomain
//     ├ AppleSMC                        (when the SMC is present)
//     └ AppleSmartBatteryManager        (when there is a battery)
//       ├ the gauge entry               (of config.gaugeClass, unless empty)
//       └ AppleSmartBatteryPack × n
//     ├ IOPort (MagSafe)                (when there is a battery)
//     │ └ the MagSafe port partner      (while connected, for a MagSafe charger with a partner)
//     └ IOPort (USB-C) × n
//       ├ IOPortTransportComponentCCUSBPDSOP   (port partners, while connected)
//       └ IOPortTransportComponentCCUSBPDSOPp  (the cable's e-marker, while connected)
// The property providers read battery, system, charger and cable on each call; all must outlive the registry's
// entries.
void buildRegistry(RegistryModel& registry, const RegistryConfig& config, const SmcConfig& smc,
                   const BatteryModel& battery, const SystemModel& system, const ChargerConfig& charger,
                   const CableConfig& cable);

} // namespace sim
