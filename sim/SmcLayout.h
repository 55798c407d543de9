#pragma once

#include "sim/BatteryModel.h"
#include "sim/MachineConfig.h"
#include "sim/SmcKeyTable.h"

#include <QtCore/QString>

namespace sim {

// The charge-control keys the privileged helper writes, with the type, size and
// starting value each has on the Macs that offer it.
struct ChargeKeyDefinition {
    const char* name;
    const char* type;
    int size;
    std::uint64_t initial;
};
const std::vector<ChargeKeyDefinition>& chargeKeyDefinitions();
bool isChargeKey(const QString& name);

// Fills the table for the configuration: sensor keys that read battery on every
// read (so they agree with the physics), the charge-control keys, the scenario's own
// keys, then gating, failing writes and missing keys. The bytes written to charge
// keys survive a rebuild. battery must outlive the table's entries.
void buildSmcKeys(SmcKeyTable& table, const SmcConfig& config, const BatteryModel& battery);

// What the charge-control keys ask of the charger now, and whether macOS overrides their inhibit (config).
ChargeControls readChargeControls(const SmcKeyTable& table, const SmcConfig& config);

} // namespace sim
