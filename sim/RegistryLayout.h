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

// Lays out the service plane for the configuration:
//   Root (IORegistryEntry)
//   └ IOPlatformExpertDevice            (unless the scenario removes it; its children then hang off the root)
//     ├ IOPMrootDomain
//     ├ AppleSMC                        (when the SMC is present)
//     └ AppleSmartBatteryManager        (when there is a battery)
//       ├ the gauge entry               (of config.gaugeClass, unless empty)
//       └ AppleSmartBatteryPack × n
// The property providers read battery and system on each call; both must outlive the registry's entries.
void buildRegistry(RegistryModel& registry, const RegistryConfig& config, const SmcConfig& smc,
                   const BatteryModel& battery, const SystemModel& system);

} // namespace sim
