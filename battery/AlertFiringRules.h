#pragma once

#include "battery/BatteryAlert.h"
#include "battery/ChargeControlSettings.h"
#include "battery/DeviceBatteryReading.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace battery {

// The one alert to show (if any) and the log lines that explain the decision, in order.
struct AlertDecision {
    std::optional<BatteryAlert> alert;
    QStringList log;
};

// One change of the Mac's battery level, as the application shell observed it.
struct LevelChange {
    std::int64_t currentLevel = 0;
    std::int64_t previousLevel = 0;
    // Connected to power now (whether or not the battery gains charge).
    bool isCharging = false;
    // Connected to power as remembered from before this change.
    bool wasCharging = false;
    // On AC power while the battery is not gaining charge.
    bool isDrainingOnAC = false;
};

// The decisions of the alert manager, as plain functions over the alerts, the
// fired set and the stored charge-control settings; no I/O and no clock. The
// caller applies the master switch, reads and writes the fired set, and logs.
class AlertFiringRules {
public:
    using FiredSet = std::set<std::int64_t>;
    using ChargeSettings = ChargeControlSettings::Stored;

    // A low-battery threshold inside the band the charge limit lets the battery
    // drain through while sailing: threshold >= limit - width - 1.
    static bool isInsideSailingBand(std::int64_t threshold, const ChargeSettings& charge);
    // A charged threshold the charge limit announces by itself.
    static bool isSuppressedByChargeLimit(std::int64_t threshold, const ChargeSettings& charge);

    // At most one alert: the highest low-battery threshold that fires, else the
    // lowest charged threshold that fires. Mac alerts only; enabled only.
    static AlertDecision checkAlerts(const std::vector<BatteryAlert>& alerts, const LevelChange& change,
                                     const ChargeSettings& charge);
    // Keeps the thresholds at or above the level: one strictly below it is re-armed,
    // one equal to it stays fired.
    static FiredSet rearmed(const FiredSet& fired, std::int64_t level);
    // Adds every enabled Mac low-battery threshold at or above percentage.
    static FiredSet markedFired(const std::vector<BatteryAlert>& alerts, FiredSet fired, std::int64_t percentage);
    // The smallest unfired enabled Mac low-battery threshold at or above the level.
    static AlertDecision wakeCatchUp(const std::vector<BatteryAlert>& alerts, const FiredSet& fired,
                                     std::int64_t level);
    static bool shouldNotifyPowerSourceChange(const PowerSourceAlert& alert, bool isPluggedIn, bool wasPluggedIn);

    // A device's alerts fire only when its percentage crosses a threshold between two
    // live readings; the first reading is only remembered. Updates lastKnown.
    static AlertDecision checkDeviceAlerts(const std::vector<BatteryAlert>& alerts, const DeviceBatteryReading& device,
                                           QHash<QString, std::int64_t>& lastKnownDevicePercent);
};

} // namespace battery
