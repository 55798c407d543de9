/*
 * Checks the alert manager's decisions at their boundaries, mostly through one table in which each
 * row holds the stored state, one operation and the expected outcome. Small builder functions turn
 * an operation into an Action, and the table test sets up a fresh harness, dispatches the Action
 * to the matching manager method and compares the returned alert, the Boolean answer and the
 * stored fired set. Alerts are identified by their index in the row's list, so reordering a list
 * changes what its row expects. A second test fixes the exact log lines that explain a decision,
 * for the Mac and for a device.
 */
#include "AlertHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace battery;

namespace {

using Settings = std::vector<std::pair<const char*, platform::Value>>;
using Fired = std::set<std::int64_t>;

// One reading for a device. An empty percent makes the manager forget the device, whereas a
// reading that is not live leaves the remembered value as it was.
struct DeviceStep {
    std::optional<std::int64_t> percent;
    bool live = true;
};

// One call on the manager. The device action feeds its readings one after another
// and reports what the last one returned.
struct Action {
    // Check is the default kind, which is why the check builder does not set it.
    enum class Kind { check, wake, mark, rearm, sailing, powerSource, device } kind = Kind::check;
    // Its meaning depends on the kind: the current level for check, wake and rearm, the threshold
    // for mark, and the percentage tested against the band for sailing. Power-source and device
    // actions ignore it.
    std::int64_t level = 0;
    std::int64_t previous = 0;
    // For a power-source action this pair carries plugged in now and plugged in before.
    bool isCharging = false;
    bool wasCharging = false;
    bool drainingOnAC = false;
    std::vector<DeviceStep> steps;
};

// The current level comes first and the previous one second, so check(15, 16) is a drop. With the
// flags left out, the Mac is on battery and was on battery before.
Action check(std::int64_t current, std::int64_t previous, bool isCharging = false, bool wasCharging = false,
             bool drainingOnAC = false)
{
    Action a;
    a.level = current;
    a.previous = previous;
    a.isCharging = isCharging;
    a.wasCharging = wasCharging;
    a.drainingOnAC = drainingOnAC;
    return a;
}
Action levelAction(Action::Kind kind, std::int64_t level, bool isCharging = false)
{
    Action a;
    a.kind = kind;
    a.level = level;
    a.isCharging = isCharging;
    return a;
}
Action wake(std::int64_t level, bool isCharging = false)
{
    return levelAction(Action::Kind::wake, level, isCharging);
}
Action mark(std::int64_t percentage)
{
    return levelAction(Action::Kind::mark, percentage);
}
Action rearm(std::int64_t level)
{
    return levelAction(Action::Kind::rearm, level);
}
Action sailing(std::int64_t threshold)
{
    return levelAction(Action::Kind::sailing, threshold);
}
Action powerSource(bool isPluggedIn, bool wasPluggedIn)
{
    // The level is a filler, since the power-source question takes just the two connection states.
    Action a = levelAction(Action::Kind::powerSource, 0, isPluggedIn);
    a.wasCharging = wasPluggedIn;
    return a;
}
Action device(std::vector<DeviceStep> steps)
{
    Action a = levelAction(Action::Kind::device, 0);
    a.steps = std::move(steps);
    return a;
}

// A reading lists both names, while the device alerts below are stored under the alias alone. They
// can match only if the manager looks through all the ids of the reading, not just the first.
const QString kDevice = QStringLiteral("device-1");
const QString kDeviceAlias = QStringLiteral("AA:BB:CC");
BatteryAlert deviceLow(std::int64_t p)
{
    return alertOf(AlertType::lowBattery, p, kDeviceAlias);
}
BatteryAlert deviceCharged(std::int64_t p)
{
    return alertOf(AlertType::charged, p, kDeviceAlias);
}

// Must stay above the constants built from it: objects at namespace scope in one file are
// initialised in the order they are defined, and limit80With copies this list.
const Settings kLimit80{{"chargingManageEnabled", true}, {"chargingLimitPercent", 80}};
Settings limit80With(Settings extra)
{
    Settings s = kLimit80;
    // The additions go behind the two base settings, and the test stores them in that order.
    s.insert(s.end(), extra.begin(), extra.end());
    return s;
}

// Rows use designated initialisers, which C++ accepts only in declaration order, so moving a field
// here breaks rows that name it. An omitted alert is still an expectation, namely that none is
// returned, whereas an omitted answer or firedAfter is simply not checked.
struct RuleCase {
    const char* name;
    // Stored before the manager starts.
    Settings settings = {};
    // Replace the default set (low-battery 15, 5, 3; charged 80) when not empty.
    std::vector<BatteryAlert> alerts = {};
    bool notificationsOff = false;
    // When empty, nothing is written to the store at all, so the manager starts from whatever it
    // holds by itself.
    Fired firedBefore = {};
    Action action;
    // Index into the alerts of the one that must come back; none for "no alert".
    std::optional<std::size_t> alert = std::nullopt;
    // For the Boolean operations.
    std::optional<bool> answer = std::nullopt;
    // The stored fired set afterwards, when checked.
    std::optional<Fired> firedAfter = std::nullopt;
};

// Takes its argument by value, so the alert passed in is not changed.
BatteryAlert disabled(BatteryAlert a)
{
    a.isEnabled = false;
    return a;
}

// With a detected mode of firmwareManaged, charged alerts at 80 and above are held back, as they
// also are when no mode is stored. The table shows unsupported lifting that suppression.
const Settings kFirmwareManaged = limit80With({{"chargingCapabilityModeDetected", "firmwareManaged"}});
// Turning sailing off narrows the band but does not remove it: it then starts at 78 instead of 74.
const Settings kSailingOff = limit80With({{"chargingSailingModeEnabled", false}});
// The expected start follows from limit minus width minus one: 80 - 3 - 1 = 76, so 76 is inside
// and 75 is below.
const Settings kWidth3 = limit80With({{"chargingSailingThresholdPercent", 3}});
// The one-time charge to full cancels both effects of the limit: charged alerts fire again and
// there is no band, even at 79.
const Settings kOverride = limit80With({{"chargingLimitOverrideActive", true}});

// clang-format off
const std::vector<RuleCase>& cases()
{
    // In the default set, index 0 is 15 %, 1 is 5 %, 2 is 3 % and 3 is the charged alert at 80 %.
    // A low alert fires when previous > threshold >= current, and the highest one crossed wins: 16
    // to 4 crosses 15 and 5 and returns 15. A charged alert mirrors this while connected, and the
    // lowest wins. Just after unplugging or plugging in, the previous level no longer matters, so
    // an unchanged 10 % returns the 15 % alert. Catching up after waking picks the smallest
    // unfired threshold instead, so level 4 gives 5.
    static const std::vector<RuleCase> table{
        // Low-battery crossings on battery.
        {.name = "drop 16 to 15 fires the 15 % alert", .action = check(15, 16), .alert = 0},
        {.name = "drop 16 to 4 returns only the 15 % alert", .action = check(4, 16), .alert = 0},
        {.name = "drop 4 to 3 returns the 3 % alert", .action = check(3, 4), .alert = 2},
        {.name = "threshold equal to the previous level does not fire", .action = check(14, 15)},
        {.name = "threshold equal to the current level fires", .action = check(5, 6), .alert = 1},
        {.name = "unchanged level on battery fires nothing", .action = check(10, 10)},
        {.name = "unchanged level just unplugged fires the highest threshold at or above",
         .action = check(10, 10, false, true), .alert = 0},
        {.name = "drop 5 to 4 just after unplugging returns 15 as an unplug", .action = check(4, 5, false, true),
         .alert = 0},
        {.name = "a drop while connected and not draining fires nothing", .action = check(14, 16, true, true)},
        {.name = "equal thresholds: the one stored first wins", .alerts = {charged(80), low(10), low(10)},
         .action = check(9, 11), .alert = 1},
        // Charged alerts.
        {.name = "rise to the threshold while connected fires", .action = check(80, 79, true, true), .alert = 3},
        {.name = "the same rise on battery does not fire", .action = check(80, 79)},
        {.name = "threshold equal to the previous level does not fire on a rise", .action = check(81, 80, true, true)},
        {.name = "plugged in above the threshold fires as a plug-in", .action = check(85, 85, true, false),
         .alert = 3},
        {.name = "one rise across several charged thresholds returns the lowest",
         .alerts = {charged(90), charged(60), charged(80)}, .action = check(95, 50, true, true), .alert = 1},
        // Charge-limit suppression of charged alerts.
        {.name = "charged alert at the limit is suppressed", .settings = kFirmwareManaged,
         .action = check(81, 79, true, true)},
        {.name = "charged alert above the limit is suppressed", .settings = kFirmwareManaged,
         .alerts = {charged(90)}, .action = check(95, 89, true, true)},
        {.name = "charged alert below the limit still fires", .settings = kLimit80, .alerts = {charged(79)},
         .action = check(79, 78, true, true), .alert = 0},
        {.name = "no stored mode still suppresses", .settings = kLimit80, .action = check(81, 79, true, true)},
        {.name = "mode unsupported does not suppress",
         .settings = limit80With({{"chargingCapabilityModeDetected", "unsupported"}}),
         .action = check(81, 79, true, true), .alert = 3},
        {.name = "the one-time charge to full does not suppress", .settings = kOverride,
         .action = check(81, 79, true, true), .alert = 3},
        {.name = "management off does not suppress",
         .settings = {{"chargingManageEnabled", false}, {"chargingLimitPercent", 80}},
         .action = check(81, 79, true, true), .alert = 3},
        // The limit reads as the charge control reads it: its default 80 when unwritten, out of range or not a number.
        {.name = "an unwritten limit reads 80 and suppresses", .settings = {{"chargingManageEnabled", true}},
         .action = check(81, 79, true, true)},
        {.name = "a limit of 0 reads 80 and suppresses",
         .settings = {{"chargingManageEnabled", true}, {"chargingLimitPercent", 0}},
         .action = check(81, 79, true, true)},
        {.name = "a Boolean limit reads 80, not 1",
         .settings = {{"chargingManageEnabled", true}, {"chargingLimitPercent", true}}, .alerts = {charged(79)},
         .action = check(79, 78, true, true), .alert = 0},
        // The sailing band.
        {.name = "band with limit 80 starts at 74", .settings = kLimit80, .action = sailing(74), .answer = true},
        {.name = "73 is below the band", .settings = kLimit80, .action = sailing(73), .answer = false},
        {.name = "with sailing off the band starts at 78", .settings = kSailingOff, .action = sailing(78),
         .answer = true},
        {.name = "with sailing off 77 is below the band", .settings = kSailingOff, .action = sailing(77),
         .answer = false},
        {.name = "a stored width of 3 starts the band at 76", .settings = kWidth3, .action = sailing(76),
         .answer = true},
        {.name = "a stored width of 3 leaves 75 below the band", .settings = kWidth3, .action = sailing(75),
         .answer = false},
        {.name = "a sailing switch written as the text no is off",
         .settings = limit80With({{"chargingSailingModeEnabled", "no"}}), .action = sailing(77), .answer = false},
        {.name = "no band while management is off", .settings = {{"chargingLimitPercent", 80}},
         .action = sailing(79), .answer = false},
        {.name = "no band during the one-time charge to full", .settings = kOverride, .action = sailing(79),
         .answer = false},
        {.name = "without a stored limit the band is the default limit's", .settings = {{"chargingManageEnabled", true}},
         .action = sailing(74), .answer = true},
        // Draining on AC.
        {.name = "draining on AC inside the band is not a low-battery event", .settings = kLimit80,
         .alerts = {low(74)}, .action = check(73, 75, true, true, true)},
        {.name = "draining on AC below the band fires on a crossing", .settings = kLimit80, .alerts = {low(73)},
         .action = check(72, 74, true, true, true), .alert = 0},
        // The fired set.
        {.name = "re-arming {15, 5} at 10 leaves {15}", .firedBefore = {15, 5}, .action = rearm(10),
         .firedAfter = Fired{15}},
        {.name = "a threshold equal to the level stays fired", .firedBefore = {15}, .action = rearm(15),
         .firedAfter = Fired{15}},
        {.name = "a level above every threshold re-arms them all", .firedBefore = {15, 5}, .action = rearm(16),
         .firedAfter = Fired{}},
        {.name = "a check re-arms even with alerts switched off", .notificationsOff = true, .firedBefore = {15, 5},
         .action = check(10, 9), .firedAfter = Fired{15}},
        {.name = "marking 5 also marks every higher enabled threshold", .action = mark(5),
         .firedAfter = Fired{5, 15}},
        {.name = "marking ignores disabled thresholds", .alerts = {low(15), disabled(low(5)), low(3)},
         .action = mark(3), .firedAfter = Fired{3, 15}},
        // Catch-up after waking.
        {.name = "wake picks the smallest unfired threshold at or above the level", .action = wake(4), .alert = 1},
        {.name = "wake skips fired thresholds", .firedBefore = {5, 15}, .action = wake(4)},
        {.name = "wake at a level equal to a threshold picks it and records nothing", .action = wake(5),
         .alert = 1, .firedAfter = Fired{}},
        {.name = "wake on AC returns nothing", .action = wake(4, true)},
        {.name = "wake above every threshold returns nothing", .action = wake(16)},
        {.name = "wake with alerts switched off returns nothing", .notificationsOff = true, .action = wake(4)},
        // Power-source announcements.
        {.name = "plugged in follows pluggedInEnabled", .action = powerSource(true, false), .answer = true},
        {.name = "unplugged follows unpluggedEnabled", .action = powerSource(false, true), .answer = true},
        {.name = "no change is no announcement", .action = powerSource(true, true), .answer = false},
        {.name = "no announcement with alerts switched off", .notificationsOff = true,
         .action = powerSource(true, false), .answer = false},
        // Device alerts.
        {.name = "the first device reading is only remembered", .alerts = {deviceLow(20)}, .action = device({{25}})},
        {.name = "a later reading that crosses fires", .alerts = {deviceLow(20)}, .action = device({{25}, {19}}),
         .alert = 0},
        {.name = "reaching the threshold fires", .alerts = {deviceLow(20)}, .action = device({{21}, {20}}),
         .alert = 0},
        {.name = "already at the threshold does not fire again", .alerts = {deviceLow(20)},
         .action = device({{20}, {19}})},
        {.name = "a device charged alert fires on a rise to it", .alerts = {deviceCharged(80)},
         .action = device({{79}, {80}}), .alert = 0},
        {.name = "a rise from the threshold does not fire", .alerts = {deviceCharged(80)},
         .action = device({{80}, {85}})},
        {.name = "one drop across two thresholds returns the higher", .alerts = {deviceLow(10), deviceLow(20)},
         .action = device({{30}, {5}}), .alert = 1},
        {.name = "a reading that is not live keeps the remembered value", .alerts = {deviceLow(20)},
         .action = device({{25}, {19, false}, {18}}), .alert = 0},
        {.name = "a reading without a value forgets the device", .alerts = {deviceLow(20)},
         .action = device({{25}, {std::nullopt}, {19}})},
        {.name = "nothing fires for a device while alerts are switched off", .alerts = {deviceLow(20)},
         .notificationsOff = true, .action = device({{25}, {19}})},
        {.name = "a Mac alert does not apply to a device", .alerts = {low(20)}, .action = device({{25}, {19}})},
    };
    // The table is a function-local static, built on the first call. By then the settings and
    // device names above are initialised, and the returned reference stays valid for the whole
    // run.
    return table;
}
// clang-format on

TEST(AlertFiringRulesTest, BoundariesOfEveryRule)
{
    // A row goes through the same steps in a fixed order: settings, manager, alerts, switch, fired
    // set, action, checks.
    for (const RuleCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // A new harness for each row keeps remembered device readings, fired thresholds and
        // settings from leaking into the next one.
        AlertHarness h;
        for (const auto& [key, value] : c.settings)
            h.store(key, value);
        AlertManager& m = h.makeManager();
        // An empty list means that the row keeps the manager's default alerts, so a row cannot ask
        // for no alerts at all.
        if (!c.alerts.empty()) m.setBatteryAlerts(c.alerts);
        // Taken after a possible replacement and held as a copy, because the expected index is
        // resolved against this list once the action has run.
        const std::vector<BatteryAlert> alerts = m.batteryAlerts();
        if (c.notificationsOff) m.setNotificationsEnabled(false);
        // The fired set is written straight to the store under the manager's own key, so the row
        // does not depend on the marking rules to create its starting state. It happens after the
        // manager exists, so the manager has to pick up the stored value when it acts.
        if (!c.firedBefore.empty()) {
            platform::Value::Array stored;
            // The cast settles on one integer type for building the value, whichever type
            // std::int64_t is on the platform.
            for (const auto t : c.firedBefore)
                stored.emplace_back(static_cast<long long>(t));
            h.store(AlertManager::firedThresholdsKey, platform::Value(stored));
        }

        // Marking, re-arming, the band and the power-source question leave this empty, so their
        // rows pass the check for no alert without naming one.
        std::optional<BatteryAlert> returned;
        std::optional<bool> answer;
        const Action& a = c.action;
        switch (a.kind) {
        case Action::Kind::check:
            returned = m.checkAlerts(a.level, a.previous, a.isCharging, a.wasCharging, a.drainingOnAC);
            break;
        case Action::Kind::wake:
            returned = m.wakeCatchUpAlerts(a.level, a.isCharging);
            break;
        case Action::Kind::mark:
            m.markThresholdFired(a.level);
            break;
        case Action::Kind::rearm:
            m.rearmFiredThresholds(a.level);
            break;
        case Action::Kind::sailing:
            answer = m.isInsideSailingBand(a.level);
            break;
        case Action::Kind::powerSource:
            // The two charging fields are passed as the plugged-in states, as the powerSource
            // builder filled them.
            answer = m.shouldNotifyPowerSourceChange(a.isCharging, a.wasCharging);
            break;
        case Action::Kind::device:
            // Just the last result is kept. For 25, then 19 not live, then 18, the alert at 20
            // fires on the last reading because 25 is still remembered; had 19 been taken over, 19
            // to 18 would cross nothing.
            for (const DeviceStep& step : a.steps) {
                DeviceBatteryReading reading{
                    kDevice, {kDevice, kDeviceAlias}, QStringLiteral("Mouse"), true, step.live, step.percent};
                returned = m.checkDeviceAlerts(reading);
            }
            break;
        }

        if (c.alert) {
            // The next line dereferences the result, so a failure here ends the test and the
            // remaining rows are not run.
            ASSERT_TRUE(returned.has_value());
            // Ids are compared, not percentages, since two alerts stored at 10 % can only be told
            // apart this way.
            EXPECT_EQ(returned->id, alerts.at(*c.alert).id);
        } else {
            // The streamed text is evaluated only on failure, which means an alert is present, so
            // the dereference is valid.
            EXPECT_FALSE(returned.has_value()) << "returned the alert at " << returned->percentage << "%";
        }
        if (c.answer) {
            // Both sides are optionals. A row that expects an answer from an operation that gives
            // none fails, because an empty optional never equals a filled one.
            EXPECT_EQ(answer, c.answer);
        }
        // An expected empty set is checked too: Fired{} fills the optional, and only an omitted
        // field skips this.
        if (c.firedAfter) {
            EXPECT_EQ(m.firedLowBatteryThresholds(), *c.firedAfter);
        }
    }
}

// The decision is explained in the log exactly as support reads it.
TEST(AlertFiringRulesTest, CheckLogsItsReasoning)
{
    AlertHarness h;
    AlertManager& m = h.makeManager();
    m.setBatteryAlerts({low(15), low(5), charged(80)});
    const auto& alerts = m.batteryAlerts();
    // The log names alerts by id, so the expected lines are built from the ids the manager holds.
    // They are turned into text before the alerts are replaced further down.
    const QString id15 = canonicalUuidText(alerts[0].id);
    const QString id5 = canonicalUuidText(alerts[1].id);
    const QString id80 = canonicalUuidText(alerts[2].id);

    // Marks the position after the setup, so that only lines from the check are compared.
    h.markLog();
    // A drop from 6 to 5 misses the 15 % alert because 6 was already below it, and meets the 5 %
    // alert because 5 is reached from above. The expected lines end there: after a hit the charged
    // alert is listed but not examined.
    ASSERT_TRUE(m.checkAlerts(5, 6, false, false, false));
    EXPECT_EQ(h.newLogLines(), (QStringList{
                                   "Checking for alerts. Level: 6 -> 5. Charging: false -> false",
                                   "Enabled alerts: 2 low battery, 1 charged",
                                   "  - Low Battery: 15% (ID: " + id15 + ")",
                                   "  - Low Battery: 5% (ID: " + id5 + ")",
                                   "  - Charged: 80% (ID: " + id80 + ")",
                                   "Checking low battery alert at 15% (ID: " + id15 + ")...",
                                   "  ❌ No trigger: currentLevel=5, threshold=15, previousLevel=6, isCharging=false",
                                   "Checking low battery alert at 5% (ID: " + id5 + ")...",
                                   "Low Battery Alert Triggered: 5% (crossed from 6% to 5%)",
                               }));

    // The limit is stored while the manager is already running, and the next check has to take it
    // into account.
    h.store("chargingManageEnabled", true);
    h.store("chargingLimitPercent", 80);
    // With the limit at 80 the band starts at 74, so a threshold of 76 lies inside it, and the
    // charged alert sits exactly on the limit.
    m.setBatteryAlerts({low(76), charged(80)});
    const QString id76 = canonicalUuidText(m.batteryAlerts()[0].id);
    const QString idCharged = canonicalUuidText(m.batteryAlerts()[1].id);
    h.markLog();
    // The Mac is connected, was connected before and still loses charge. Moving from 80 to 79 does
    // not reach 76 either, so that alert logs both the suppression and the ordinary no-trigger
    // line.
    EXPECT_FALSE(m.checkAlerts(79, 80, true, true, true));
    EXPECT_EQ(h.newLogLines(),
              (QStringList{
                  "Checking for alerts. Level: 80 -> 79. Charging: true -> true (draining on AC)",
                  "Enabled alerts: 1 low battery, 1 charged",
                  "  - Low Battery: 76% (ID: " + id76 + ")",
                  "  - Charged: 80% (ID: " + idCharged + ")",
                  "Checking low battery alert at 76% (ID: " + id76 + ")...",
                  "  ⏭️ Suppressed: draining on AC inside the charge-limit band (sailing), not a low-battery event",
                  "  ❌ No trigger: currentLevel=79, threshold=76, previousLevel=80, isCharging=true",
                  "Checking charged alert at 80% (ID: " + idCharged + ")...",
                  "  ⏭️ Suppressed: charge limit (80%) manages this range, the limit toast announces it instead",
                  "No alerts triggered",
              }));

    m.setBatteryAlerts({alertOf(AlertType::lowBattery, 20, QStringLiteral("AA"))});
    // The line break in the device name is deliberate: the expected message shows it as a
    // backslash and an n, which keeps a name from splitting one log entry into two.
    const DeviceBatteryReading mouse{
        QStringLiteral("m"), {QStringLiteral("AA")}, QStringLiteral("Mouse\nFake line"), true, true, 25};
    // The first reading is only remembered, giving the later one something to fall from. The log
    // is marked after it, so its lines do not count.
    m.checkDeviceAlerts(mouse);
    h.markLog();
    DeviceBatteryReading lower = mouse;
    // From the remembered 25 to 19 passes the threshold of 20, and the message reports all three
    // numbers.
    lower.lowestPercent = 19;
    ASSERT_TRUE(m.checkDeviceAlerts(lower));
    EXPECT_EQ(h.newLogLines(),
              QStringList{"Device low-battery alert triggered for Mouse\\nFake line at 20% (crossed 25 → 19)"});
}

} // namespace
