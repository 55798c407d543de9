/*
 * Checks isUrgentChange against a table of snapshot pairs. Each row takes a new base snapshot,
 * applies one edit to reach the earlier state, copies that, applies a second edit to reach the
 * later state and compares the verdict with the expected one. Because base() builds a new snapshot
 * for each row, no edit leaks into the next. A last check outside the table covers a launch that
 * has no earlier snapshot.
 */
#include "widgets/bridge/WidgetChangeUrgency.h"

#include <gtest/gtest.h>

#include <functional>

using namespace widgetbridge;

namespace {

widgetmodel::WidgetDevice device(const char* key, std::optional<std::int64_t> percent, bool charging = false)
{
    widgetmodel::WidgetDevice d;
    d.key = QString::fromLatin1(key);
    d.aliasIDs = {d.key};
    d.percent = percent;
    d.isCharging = charging;
    return d;
}

// A Mac at 50 % on battery with two devices and one pin: each case changes one thing.
widgetmodel::WidgetSnapshot base()
{
    widgetmodel::WidgetSnapshot s;
    s.generatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    s.appIsRunning = true;
    widgetmodel::WidgetMacBattery mac;
    mac.hasBattery = true;
    mac.percent = 50;
    s.mac = mac;
    s.devices = {device("dev:aaaaaaaa", 50), device("dev:bbbbbbbb", 30)};
    // The row that reorders the pins swaps entries 0 and 1, so the list has to hold two keys.
    s.pinnedKeys = {QStringLiteral("dev:aaaaaaaa"), QStringLiteral("dev:bbbbbbbb")};
    return s;
}

TEST(WidgetChangeUrgency, FollowsTheOrderedTestsOfAChange)
{
    using Edit = std::function<void(widgetmodel::WidgetSnapshot&)>;
    struct Case {
        const char* name;
        Edit before;
        Edit after;
        bool urgent;
    };
    // The inner lambda runs after the outer call has returned, so it must hold p by value. It also
    // dereferences s.mac, which base() fills.
    const auto macPercent = [](std::int64_t p) { return [p](widgetmodel::WidgetSnapshot& s) { s.mac->percent = p; }; };
    const auto devicePercent = [](std::optional<std::int64_t> p) {
        return [p](widgetmodel::WidgetSnapshot& s) { s.devices[0].percent = p; };
    };
    // The loop calls both edits without a check, and an empty std::function would throw, so a row
    // with nothing to do needs this no-op.
    const Edit none = [](widgetmodel::WidgetSnapshot&) {};
    // Levels count by band, not by size of step. For the Mac, 21 to 20 enters a band and 20 to 19
    // stays inside it, so the bound belongs to the lower side; 10 to 11 shows that leaving upward
    // counts too. Reaching 100 is urgent, even by a jump from 96 to 101, but dropping from 100 to
    // 99 is not. For a device, 12 to 6 passes 10 and 6 to 4 passes 5, while 9 to 6 passes neither.
    const Case cases[] = {
        {"nothing changed", none, none, false},
        {"language chosen", none, [](widgetmodel::WidgetSnapshot& s) { s.languageCode = QStringLiteral("de"); }, true},
        {"language switched", [](widgetmodel::WidgetSnapshot& s) { s.languageCode = QStringLiteral("de"); },
         [](widgetmodel::WidgetSnapshot& s) { s.languageCode = QStringLiteral("fr"); }, true},
        {"pins reordered", none, [](widgetmodel::WidgetSnapshot& s) { std::swap(s.pinnedKeys[0], s.pinnedKeys[1]); },
         true},
        {"a device came", none, [](widgetmodel::WidgetSnapshot& s) { s.devices.push_back(device("dev:cccccccc", 80)); },
         true},
        {"a device left", none, [](widgetmodel::WidgetSnapshot& s) { s.devices.pop_back(); }, true},
        {"devices reordered", none, [](widgetmodel::WidgetSnapshot& s) { std::swap(s.devices[0], s.devices[1]); },
         false},
        {"the Mac went", none, [](widgetmodel::WidgetSnapshot& s) { s.mac.reset(); }, true},
        {"plugged in", none, [](widgetmodel::WidgetSnapshot& s) { s.mac->isPluggedIn = true; }, true},
        {"held by the system", none, [](widgetmodel::WidgetSnapshot& s) { s.mac->isHeldBySystem = true; }, true},
        {"Low Power Mode", none, [](widgetmodel::WidgetSnapshot& s) { s.mac->isLowPowerMode = true; }, true},
        {"discharging by Ambrel", none, [](widgetmodel::WidgetSnapshot& s) { s.mac->isDischargingByAmbrel = true; },
         true},
        {"limit 80 to 90", [](widgetmodel::WidgetSnapshot& s) { s.mac->chargeLimitPercent = 80; },
         [](widgetmodel::WidgetSnapshot& s) { s.mac->chargeLimitPercent = 90; }, true},
        {"management off", [](widgetmodel::WidgetSnapshot& s) { s.mac->chargeLimitPercent = 80; },
         [](widgetmodel::WidgetSnapshot& s) { s.mac->chargeLimitPercent.reset(); }, true},
        {"Mac 21 to 20", macPercent(21), macPercent(20), true},
        {"Mac 20 to 19", macPercent(20), macPercent(19), false},
        {"Mac 10 to 11", macPercent(10), macPercent(11), true},
        {"Mac 6 to 5", macPercent(6), macPercent(5), true},
        {"Mac 99 to 100", macPercent(99), macPercent(100), true},
        {"Mac 100 to 99", macPercent(100), macPercent(99), false},
        {"Mac stays at 100", macPercent(100), macPercent(100), false},
        {"Mac 98 to 100", macPercent(98), macPercent(100), true},
        {"Mac 96 to 101, over-reported", macPercent(96), macPercent(101), true},
        {"Mac 50 to 40", macPercent(50), macPercent(40), false},
        {"device 12 to 6", devicePercent(12), devicePercent(6), true},
        {"device 9 to 6", devicePercent(9), devicePercent(6), false},
        {"device 6 to 4", devicePercent(6), devicePercent(4), true},
        {"device level gained", devicePercent(std::nullopt), devicePercent(3), false},
        {"device starts charging", none, [](widgetmodel::WidgetSnapshot& s) { s.devices[1].isCharging = true; }, true},
        {"only Bluetooth status", none,
         [](widgetmodel::WidgetSnapshot& s) { s.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::denied; }, false},
        {"time remaining and health", none,
         [](widgetmodel::WidgetSnapshot& s) {
             // Two fields change at once here; as the row expects false, treating either of them
             // as urgent is enough to fail it.
             s.mac->timeRemainingText = QStringLiteral("1h 2m");
             s.mac->healthPercent = 90;
         },
         false},
        {"known devices and version", none,
         [](widgetmodel::WidgetSnapshot& s) {
             s.appVersion = QStringLiteral("2.0");
             s.knownDevices.push_back({QStringLiteral("dev:dddddddd"), {}, {}, {}, {}, s.generatedAt, 5});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widgetmodel::WidgetSnapshot before = base();
        c.before(before);
        // Copying after the first edit keeps the setup out of the comparison: in the limit 80 to
        // 90 row both snapshots start at 80 and only the later one moves to 90.
        widgetmodel::WidgetSnapshot after = before;
        c.after(after);
        EXPECT_EQ(isUrgentChange(before, after), c.urgent);
    }
    EXPECT_TRUE(isUrgentChange(std::nullopt, base())) << "the first snapshot of a launch";
}

} // namespace
