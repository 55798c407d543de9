/*
 * Decides which battery alert, if any, a level change or device reading should raise, and collects
 * the log lines that explain it. Checking the Mac's level filters the alerts, sorts them by
 * threshold and stops at the first that fires. The fired set plays no part in that check: it is
 * passed in and handed back by the functions that re-arm thresholds, mark them and catch up after
 * a wake. Device checks instead compare against the last percentage kept in a map owned by the
 * caller, the only argument besides the log that is changed in place.
 */
#include "battery/AlertFiringRules.h"
#include "platform/LogEscaping.h"

#include <algorithm>

namespace battery {

namespace {

QString number(std::int64_t n)
{
    return QString::number(static_cast<qlonglong>(n));
}
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
QString idText(const BatteryAlert& a)
{
    return canonicalUuidText(a.id);
}

// Keeps the stored order of the alerts, which wakeCatchUp needs for its choice between equal
// thresholds.
std::vector<BatteryAlert> enabledOfType(const std::vector<BatteryAlert>& alerts, AlertType type, bool macOnly)
{
    std::vector<BatteryAlert> out;
    for (const BatteryAlert& a : alerts) {
        if (a.isEnabled && a.type == type && (!macOnly || a.isMacAlert())) out.push_back(a);
    }
    return out;
}

void sortDescending(std::vector<BatteryAlert>& alerts)
{
    stableSortAlerts(alerts, [](const BatteryAlert& a, const BatteryAlert& b) { return a.percentage > b.percentage; });
}

void sortAscending(std::vector<BatteryAlert>& alerts)
{
    stableSortAlerts(alerts, [](const BatteryAlert& a, const BatteryAlert& b) { return a.percentage < b.percentage; });
}

QString noTriggerLine(const LevelChange& c, std::int64_t p)
{
    return QStringLiteral("  ❌ No trigger: currentLevel=") + number(c.currentLevel) + QStringLiteral(", threshold=") +
           number(p) + QStringLiteral(", previousLevel=") + number(c.previousLevel) + QStringLiteral(", isCharging=") +
           boolText(c.isCharging);
}

// Fires on a downward crossing, or on unplugging when the level is already at or below the
// threshold. The log gets a line for either outcome.
bool lowBatteryFires(const BatteryAlert& alert, const LevelChange& c, const AlertFiringRules::ChargeSettings& charge,
                     QStringList& log)
{
    const std::int64_t p = alert.percentage;
    log << QStringLiteral("Checking low battery alert at ") + number(p) + QStringLiteral("% (ID: ") + idText(alert) +
               QStringLiteral(")...");

    // Both flags are needed: a battery that drains with isCharging false goes through the ordinary
    // branch below.
    const bool drainingOnAC = c.isDrainingOnAC && c.isCharging;
    bool crossing = false;
    bool unplug = false;
    // A suppressed alert leaves both flags false, so the no-trigger line follows the suppression
    // line in the log.
    if (drainingOnAC && AlertFiringRules::isInsideSailingBand(p, charge)) {
        log << QStringLiteral(
            "  ⏭️ Suppressed: draining on AC inside the charge-limit band (sailing), not a low-battery event");
    } else if (drainingOnAC) {
        // Outside the band a drain on AC still counts, so this crossing does not ask for
        // isCharging to be false.
        crossing = c.currentLevel <= p && p < c.previousLevel;
    } else {
        // The previous level must lie strictly above the threshold, so a crossing fires once: with
        // 15, a step from 16 to 15 fires and the next from 15 to 14 does not.
        crossing = c.currentLevel <= p && p < c.previousLevel && !c.isCharging;
        // Covers a threshold passed while power was connected. Unplugging at 10 with the previous
        // level also 10 is no crossing of 15, yet 15 >= 10 and the change from charging to not
        // charging fires it.
        unplug = !crossing && p >= c.currentLevel && c.wasCharging && !c.isCharging;
    }

    if (crossing) {
        log << QStringLiteral("Low Battery Alert Triggered: ") + number(p) + QStringLiteral("% (crossed from ") +
                   number(c.previousLevel) + QStringLiteral("% to ") + number(c.currentLevel) + QStringLiteral("%") +
                   (c.isCharging ? QStringLiteral(", draining on AC") : QString()) + QStringLiteral(")");
    } else if (unplug) {
        log << QStringLiteral("Low Battery Alert Triggered: ") + number(p) + QStringLiteral("% (unplugged at ") +
                   number(c.currentLevel) + QStringLiteral("%)");
    } else {
        log << noTriggerLine(c, p);
    }
    return crossing || unplug;
}

// Fires on an upward crossing while on power, or on plugging in when the level is already at or
// above the threshold.
bool chargedFires(const BatteryAlert& alert, const LevelChange& c, const AlertFiringRules::ChargeSettings& charge,
                  QStringList& log)
{
    const std::int64_t p = alert.percentage;
    log << QStringLiteral("Checking charged alert at ") + number(p) + QStringLiteral("% (ID: ") + idText(alert) +
               QStringLiteral(")...");

    // Checked before both triggers, so plugging in cannot raise a suppressed alert either. With a
    // managed limit of 80, alerts at 80 and 90 stay quiet while one at 75 can still fire.
    if (AlertFiringRules::isSuppressedByChargeLimit(p, charge)) {
        log << QStringLiteral("  ⏭️ Suppressed: charge limit (") + number(charge.limitPercent) +
                   QStringLiteral("%) manages this range, the limit toast announces it instead");
        return false;
    }
    // Mirrors the low-battery crossing: for 80, a step from 79 to 80 fires and one from 80 to 81
    // does not.
    if (c.previousLevel < p && p <= c.currentLevel && c.isCharging) {
        log << QStringLiteral("Charged Alert Triggered: ") + number(p) + QStringLiteral("% (crossed from ") +
                   number(c.previousLevel) + QStringLiteral("% to ") + number(c.currentLevel) + QStringLiteral("%)");
        return true;
    }
    // Plugging in at 85 fires an alert at 80 through this branch. On the next change wasCharging
    // is true, so it does not repeat while power stays connected.
    if (p <= c.currentLevel && p <= c.previousLevel && c.isCharging && !c.wasCharging) {
        log << QStringLiteral("Charged Alert Triggered: ") + number(p) + QStringLiteral("% (plugged in at ") +
                   number(c.currentLevel) + QStringLiteral("%)");
        return true;
    }
    log << noTriggerLine(c, p);
    return false;
}

} // namespace

// The band has a lower edge only. With a limit of 80 and a width of 5 it starts at 80 - 5 - 1 =
// 74, so 74 and everything above it, even 90, counts as inside, while 73 does not.
bool AlertFiringRules::isInsideSailingBand(std::int64_t threshold, const ChargeSettings& charge)
{
    if (!charge.manageEnabled || charge.limitOverrideActive) return false;
    const std::int64_t limit = charge.limitPercent;
    if (limit <= 0) return false;
    std::int64_t width = ChargeControlSettings::kDefaultSailingThresholdPercent;
    // Sailing switched off takes priority over a stored width: a limit of 80 then gives a band
    // from 78.
    if (charge.sailingModeEnabled == false) {
        width = 1;
    } else if (charge.sailingThresholdPercent) {
        width = *charge.sailingThresholdPercent;
    }
    return threshold >= limit - width - 1;
}

bool AlertFiringRules::isSuppressedByChargeLimit(std::int64_t threshold, const ChargeSettings& charge)
{
    // An absent mode counts as a Mac with charge control.
    const bool unsupported = charge.capabilityModeDetected == QStringLiteral("unsupported");
    // A limit below 1 suppresses nothing, and an active override lets charged alerts through
    // again.
    return !unsupported && charge.manageEnabled && !charge.limitOverrideActive && charge.limitPercent >= 1 &&
           threshold >= charge.limitPercent;
}

AlertDecision AlertFiringRules::checkAlerts(const std::vector<BatteryAlert>& alerts, const LevelChange& change,
                                            const ChargeSettings& charge)
{
    AlertDecision decision;
    QStringList& log = decision.log;
    log << QStringLiteral("Checking for alerts. Level: ") + number(change.previousLevel) + QStringLiteral(" -> ") +
               number(change.currentLevel) + QStringLiteral(". Charging: ") + boolText(change.wasCharging) +
               QStringLiteral(" -> ") + boolText(change.isCharging) +
               (change.isDrainingOnAC ? QStringLiteral(" (draining on AC)") : QString());

    std::vector<BatteryAlert> low = enabledOfType(alerts, AlertType::lowBattery, true);
    std::vector<BatteryAlert> charged = enabledOfType(alerts, AlertType::charged, true);
    log << QStringLiteral("Enabled alerts: ") + QString::number(low.size()) + QStringLiteral(" low battery, ") +
               QString::number(charged.size()) + QStringLiteral(" charged");
    for (const BatteryAlert& a : low)
        log << QStringLiteral("  - Low Battery: ") + number(a.percentage) + QStringLiteral("% (ID: ") + idText(a) +
                   QStringLiteral(")");
    for (const BatteryAlert& a : charged)
        log << QStringLiteral("  - Charged: ") + number(a.percentage) + QStringLiteral("% (ID: ") + idText(a) +
                   QStringLiteral(")");

    // The order decides which alert wins, because the loops return at the first hit and later
    // alerts are neither tested nor logged. A drop from 16 to 4 off power passes both 15 and 5 and
    // yields 15; plugging in at 95 with alerts at 80 and 90 yields 80.
    sortDescending(low);
    sortAscending(charged);
    for (const BatteryAlert& a : low) {
        if (lowBatteryFires(a, change, charge, log)) {
            decision.alert = a;
            return decision;
        }
    }
    for (const BatteryAlert& a : charged) {
        if (chargedFires(a, change, charge, log)) {
            decision.alert = a;
            return decision;
        }
    }
    log << QStringLiteral("No alerts triggered");
    return decision;
}

// For example, {5, 15} at level 10 becomes {15}: the battery has climbed above 5, so that
// threshold may fire again.
AlertFiringRules::FiredSet AlertFiringRules::rearmed(const FiredSet& fired, std::int64_t level)
{
    FiredSet kept;
    for (const std::int64_t t : fired) {
        if (t >= level) kept.insert(t);
    }
    return kept;
}

// With enabled thresholds 15, 5 and 3, marking 5 adds 15 and 5 and leaves 3 open, so a later
// wakeCatchUp cannot go back to the milder 15.
AlertFiringRules::FiredSet AlertFiringRules::markedFired(const std::vector<BatteryAlert>& alerts, FiredSet fired,
                                                         std::int64_t percentage)
{
    for (const BatteryAlert& a : enabledOfType(alerts, AlertType::lowBattery, true)) {
        if (a.percentage >= percentage) fired.insert(a.percentage);
    }
    return fired;
}

// At level 4 with 15, 5 and 3 unfired, 15 and 5 qualify and 5 is chosen as the closest to the
// level. The choice is not marked here, so the same call gives the same alert until its threshold
// is in the fired set.
AlertDecision AlertFiringRules::wakeCatchUp(const std::vector<BatteryAlert>& alerts, const FiredSet& fired,
                                            std::int64_t level)
{
    AlertDecision decision;
    for (const BatteryAlert& a : enabledOfType(alerts, AlertType::lowBattery, true)) {
        if (a.percentage < level || fired.contains(a.percentage)) continue;
        // Strictly smaller, so the first stored of equal thresholds wins.
        if (!decision.alert || a.percentage < decision.alert->percentage) decision.alert = a;
    }
    if (decision.alert) {
        decision.log << QStringLiteral("Wake catch-up: level ") + number(level) +
                            QStringLiteral("% is at/below unfired ") + number(decision.alert->percentage) +
                            QStringLiteral("% alert");
    }
    return decision;
}

bool AlertFiringRules::shouldNotifyPowerSourceChange(const PowerSourceAlert& alert, bool isPluggedIn, bool wasPluggedIn)
{
    if (isPluggedIn && !wasPluggedIn) return alert.pluggedInEnabled;
    if (!isPluggedIn && wasPluggedIn) return alert.unpluggedEnabled;
    return false;
}

AlertDecision AlertFiringRules::checkDeviceAlerts(const std::vector<BatteryAlert>& alerts,
                                                  const DeviceBatteryReading& device,
                                                  QHash<QString, std::int64_t>& lastKnownDevicePercent)
{
    AlertDecision decision;
    // A lost or stale reading leaves the remembered percentage alone, so the next live one is
    // compared across the gap: 30 before and 10 after still crosses 20.
    if (!device.isConnected || !device.isReadingLive) return decision;
    // Without a percentage the device is forgotten, and its next reading counts as a first one.
    if (!device.lowestPercent) {
        lastKnownDevicePercent.remove(device.id);
        return decision;
    }
    const std::int64_t current = *device.lowestPercent;

    std::vector<BatteryAlert> low;
    std::vector<BatteryAlert> charged;
    for (const BatteryAlert& a : alerts) {
        if (!a.isEnabled || !a.matchesDeviceIdentifiers(device)) continue;
        (a.type == AlertType::lowBattery ? low : charged).push_back(a);
    }

    const auto remembered = lastKnownDevicePercent.constFind(device.id);
    const bool firstReading = remembered == lastKnownDevicePercent.cend();
    // Copied out before the insert below, which overwrites the entry and may invalidate the
    // iterator.
    const std::int64_t previous = firstReading ? current : *remembered;
    // Stored before the early return, so the level is tracked even for a device without alerts and
    // an alert added later compares with a recent value.
    lastKnownDevicePercent.insert(device.id, current);
    if ((low.empty() && charged.empty()) || firstReading || previous == current) return decision;

    const auto crossedText = [&](const BatteryAlert& a) {
        return QStringLiteral(" for ") + platform::escapedForLog(device.name) + QStringLiteral(" at ") +
               number(a.percentage) + QStringLiteral("% (crossed ") + number(previous) + QStringLiteral(" → ") +
               number(current) + QStringLiteral(")");
    };
    sortDescending(low);
    for (const BatteryAlert& a : low) {
        if (current <= a.percentage && a.percentage < previous) {
            decision.log << QStringLiteral("Device low-battery alert triggered") + crossedText(a);
            decision.alert = a;
            return decision;
        }
    }
    sortAscending(charged);
    for (const BatteryAlert& a : charged) {
        // A rising reading can match only here and a falling one only in the loop above, so the
        // order of the two loops never decides the result.
        if (previous < a.percentage && a.percentage <= current) {
            decision.log << QStringLiteral("Device charged alert triggered") + crossedText(a);
            decision.alert = a;
            return decision;
        }
    }
    return decision;
}

} // namespace battery
