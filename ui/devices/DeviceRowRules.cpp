/*
 * Turns a device's batteries, connection flags and kind into the texts, colours and yes/no choices
 * that a row draws. The small predicates feed the rest: liveness decides on the lock hint, and the
 * any-battery check decides on the header's tilde. Header, bar and slot colours share the level
 * bands of deviceRowLevelColor, so a band moved there moves for them too, while the icon compares
 * against a 9 of its own. A missing level stays an empty optional and is tested before any number
 * is read.
 */
#include "ui/devices/DeviceRowRules.h"

#include "devices/MenuBarDeviceStrip.h"
#include "foundation/Localized.h"

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace devicesui {

namespace {

// False for a device without batteries, since any_of finds nothing in an empty list.
bool anyBattery(const BluetoothDevice& device, bool BluetoothBattery::*flag)
{
    return std::any_of(device.batteries.begin(), device.batteries.end(),
                       [flag](const BluetoothBattery& battery) { return battery.*flag; });
}

bool isPhoneOrPad(const BluetoothDevice& device)
{
    const QString raw = device.kind.rawValue();
    return raw == QLatin1String("iPhone") || raw == QLatin1String("iPad");
}

} // namespace

bool deviceRowIsLive(const BluetoothDevice& device)
{
    // Both flags count: a connected phone without a live reading is not live, which is why the
    // lock hint has a second wording for connected devices.
    return device.isConnected && device.isReadingLive;
}

bool deviceRowAnyCharging(const BluetoothDevice& device)
{
    return anyBattery(device, &BluetoothBattery::isCharging);
}

bool deviceRowAnyApproximate(const BluetoothDevice& device)
{
    return anyBattery(device, &BluetoothBattery::isApproximate);
}

QString deviceRowDisplayName(const BluetoothDevice& device)
{
    return cutDeviceName(device.name.isEmpty() ? device.kind.displayName() : device.name);
}

std::optional<QString> deviceRowLastSeenLabel(const QDateTime& lastSeen, const QDateTime& now)
{
    if (!lastSeen.isValid() || !now.isValid()) return std::nullopt;
    const qint64 millis = lastSeen.msecsTo(now);
    // Tested on the milliseconds because the division below truncates toward zero: 500 ms in the
    // future would become 0 s and read as just now.
    if (millis < 0) return std::nullopt;
    const qint64 seconds = millis / 1000;
    if (seconds < 60) return localized(QStringLiteral("· just now"), "Device row: last seen under a minute ago");
    // The bands run upward and each division truncates: 3599 s gives 59 min, 86399 s gives 23 h
    // and 604799 s gives 6 d.
    if (seconds < 3600)
        return formatLocalized(localized(QStringLiteral("· %lld min ago"), "Device row: last seen N minutes ago"),
                               {static_cast<long long>(seconds / 60)});
    if (seconds < 86400)
        return formatLocalized(localized(QStringLiteral("· %lld h ago"), "Device row: last seen N hours ago"),
                               {static_cast<long long>(seconds / 3600)});
    if (seconds < 7 * 86400)
        return formatLocalized(localized(QStringLiteral("· %lld d ago"), "Device row: last seen N days ago"),
                               {static_cast<long long>(seconds / 86400)});
    return std::nullopt;
}

std::optional<QString> deviceRowPercentText(const BluetoothDevice& device)
{
    const std::optional<int> lowest = device.lowestPercent();
    if (!lowest) return std::nullopt;
    const long long value = *lowest;
    // The flag may come from any battery, not just the lowest: an exact 40 beside an approximate
    // 80 gives "~40%".
    if (deviceRowAnyApproximate(device) && *lowest < 100)
        return formatLocalized(localized(QStringLiteral("~%lld%%"), "Approximate battery percent"), {value});
    return formatLocalized(localized(QStringLiteral("%lld%%"), "Battery percent"), {value});
}

RowColor deviceRowLevelColor(int percent)
{
    // Tested from the bottom up, so each line needs only its upper end: 9 is red, 10 orange, 20
    // primary and 80 green.
    if (percent <= 9) return {SystemColor::red};
    if (percent <= 19) return {SystemColor::orange};
    if (percent <= 79) return {SystemColor::label, 0.85};
    return {SystemColor::green};
}

RowColor batteryBarFillColor(std::optional<int> percent, bool isCharging)
{
    if (!percent) return {SystemColor::secondaryLabel, 0.4};
    // Comes after the test for a missing level, so a device that charges without one keeps the
    // grey fill.
    if (isCharging) return {SystemColor::green};
    return deviceRowLevelColor(*percent);
}

RowColor slotPercentColor(std::optional<int> percent)
{
    if (!percent) return {SystemColor::secondaryLabel, 0.6};
    const RowColor level = deviceRowLevelColor(*percent);
    // Only the primary band is dimmed: 50 goes from 0.85 to 0.75, while 15 stays orange at full
    // opacity.
    return level.color == SystemColor::label ? RowColor{SystemColor::label, 0.75} : level;
}

RowColor deviceRowIconColor(std::optional<int> lowest)
{
    return lowest && *lowest <= 9 ? RowColor{SystemColor::red} : RowColor{SystemColor::label};
}

double batteryBarFraction(std::optional<int> percent)
{
    if (!percent) return 0;
    // 45 gives 0.45 and 120 gives 1. The divisor is a double because whole-number division would
    // give 0 for everything below 100.
    return std::clamp(*percent, 0, 100) / 100.0;
}

bool deviceRowShowsSlots(const BluetoothDevice& device)
{
    return device.kind.isEarbud() && device.batteries.size() >= 2;
}

QString slotLetter(BluetoothBattery::Slot slot)
{
    switch (slot) {
    case BluetoothBattery::Slot::left:
        return QStringLiteral("L");
    case BluetoothBattery::Slot::right:
        return QStringLiteral("R");
    case BluetoothBattery::Slot::caseCompartment:
        return QStringLiteral("C");
    case BluetoothBattery::Slot::single:
        break;
    }
    return QString();
}

QString slotPercentText(const BluetoothBattery& battery)
{
    if (!battery.percent) return QStringLiteral("—");
    // Uses this battery's own flag, unlike the header's text, so an exact slot has no tilde beside
    // an approximate one.
    const QString tilde = battery.isApproximate && *battery.percent < 100 ? QStringLiteral("~") : QString();
    return tilde + QString::number(*battery.percent) + u'%';
}

bool deviceRowShowsLockHint(const BluetoothDevice& device)
{
    return !deviceRowIsLive(device) && isPhoneOrPad(device);
}

QString lockHintTitle(const BluetoothDevice& device)
{
    if (device.isConnected)
        return localized(QStringLiteral("Why is this reading old?"), "Lock hint title: a phone in range, no reading");
    return localized(QStringLiteral("Why isn't the battery showing?"), "Lock hint title: a phone out of reach");
}

QString lockHintMessage(const BluetoothDevice& device)
{
    // Every kind but iPad gets the word iPhone, which fits because deviceRowShowsLockHint admits
    // just these two; a kind added there needs a word here.
    const QString type = device.kind.rawValue() == QLatin1String("iPad")
                             ? localized(QStringLiteral("iPad"), "Device type word")
                             : localized(QStringLiteral("iPhone"), "Device type word");
    const QString format =
        device.isConnected
            ? localized(QStringLiteral("Your %1$@ is in range, but it isn't sharing its battery level right now. iOS "
                                       "stops sharing while the %2$@ is locked, and after Bluetooth is switched off "
                                       "in Control Center, which keeps Apple services connected.\n\nUnlock it or "
                                       "turn Bluetooth back on in Settings: Ambrel refreshes the reading within a "
                                       "minute or two."),
                        "Lock hint: a phone in range without a current reading; both placeholders are the type word")
            : localized(QStringLiteral("Your %1$@ isn't reachable over Bluetooth right now. Make sure it's nearby, in "
                                       "Bluetooth range, and has Bluetooth turned on.\n\nEven when connected, iOS "
                                       "hides the battery level while the %2$@ is locked — unlocking it once is "
                                       "usually enough to bring the reading back."),
                        "Lock hint: a phone out of reach; both placeholders are the type word");
    return formatLocalized(format, {type, type});
}

} // namespace devicesui
