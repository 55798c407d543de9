/*
 * Builds the plain values of the widget snapshot and turns its records into list devices. The
 * Mac's battery, a remembered device and a sample table row each convert to a WidgetDevice, so a
 * list can treat the three alike. The enumerations get their text names and their case lists here,
 * and the two must stay in step. The sample snapshot is put together from fixed values and the
 * caller's time, and device names can be shortened for narrow places.
 */
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>

namespace widgetmodel {

namespace {

// The case lists live at namespace scope because allCases hands out spans into them, which must
// outlive the call. A new enumerator needs an entry here as well as a case in rawValue.
constexpr std::array kSlots{WidgetBatterySlot::Slot::single, WidgetBatterySlot::Slot::left,
                            WidgetBatterySlot::Slot::right, WidgetBatterySlot::Slot::caseCompartment};
constexpr std::array kStatuses{WidgetBluetoothStatus::authorized, WidgetBluetoothStatus::notDetermined,
                               WidgetBluetoothStatus::denied, WidgetBluetoothStatus::monitoringOff,
                               WidgetBluetoothStatus::poweredOff};

// User-perceived characters, so a name of combining marks or emoji counts as people read it.
qsizetype graphemeCount(const QString& text)
{
    // The start of the text is not reported as a boundary, so the number of steps is the number of
    // characters: "abc" stops at 1, 2 and 3 and then gives -1, which counts 3. An "e" followed by
    // a combining accent is one step, and empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QStringView trimSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

} // namespace

template <> std::span<const WidgetBatterySlot::Slot> allCases<WidgetBatterySlot::Slot>()
{
    return kSlots;
}

template <> std::span<const WidgetBluetoothStatus> allCases<WidgetBluetoothStatus>()
{
    return kStatuses;
}

QString rawValue(WidgetBatterySlot::Slot slot)
{
    switch (slot) {
    case WidgetBatterySlot::Slot::single:
        return QStringLiteral("single");
    case WidgetBatterySlot::Slot::left:
        return QStringLiteral("left");
    case WidgetBatterySlot::Slot::right:
        return QStringLiteral("right");
    case WidgetBatterySlot::Slot::caseCompartment:
        return QStringLiteral("caseCompartment");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

QString rawValue(WidgetBluetoothStatus status)
{
    switch (status) {
    case WidgetBluetoothStatus::authorized:
        return QStringLiteral("authorized");
    case WidgetBluetoothStatus::notDetermined:
        return QStringLiteral("notDetermined");
    case WidgetBluetoothStatus::denied:
        return QStringLiteral("denied");
    case WidgetBluetoothStatus::monitoringOff:
        return QStringLiteral("monitoringOff");
    case WidgetBluetoothStatus::poweredOff:
        return QStringLiteral("poweredOff");
    }
    return {};
}

bool WidgetDevice::hasCompartments() const
{
    // Left and right together give 2 and so true; a lone left, or a single beside a case, gives 1
    // and so false.
    const auto compartments = std::count_if(batteries.begin(), batteries.end(), [](const WidgetBatterySlot& slot) {
        return slot.slot != WidgetBatterySlot::Slot::single;
    });
    return compartments > 1;
}

QDateTime widgetDistantFuture()
{
    return QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc());
}

WidgetDevice WidgetMacBattery::asDevice() const
{
    WidgetDevice device;
    device.key = QString::fromLatin1(kWidgetThisMacKey);
    device.aliasIDs = {device.key};
    device.name = name;
    device.kindRaw = QStringLiteral("mac");
    device.symbolName = symbolName;
    // A Mac without a battery leaves the level unset, since the struct's default of 0 would read
    // as an empty battery.
    if (hasBattery) device.percent = percent;
    device.isCharging = isPluggedIn && !isDischargingByAmbrel;
    device.isPluggedIn = isPluggedIn;
    device.isConnected = true;
    device.lastSeen = widgetDistantFuture();
    device.isThisMac = true;
    return device;
}

WidgetDevice WidgetKnownDevice::asDevice() const
{
    WidgetDevice device;
    device.key = key;
    device.aliasIDs = aliasIDs;
    device.name = name;
    device.kindRaw = kindRaw;
    device.symbolName = symbolName;
    device.percent = lastKnownPercent;
    device.lastSeen = lastSeen;
    return device;
}

WidgetDevice WidgetSampleDeviceRow::makeDevice(const QDateTime& now) const
{
    WidgetDevice device;
    device.key = QString::fromLatin1(key);
    device.aliasIDs = {device.key};
    device.name = QString::fromLatin1(name);
    device.kindRaw = QString::fromLatin1(kindRaw);
    device.symbolName = QString::fromLatin1(symbolName);
    device.percent = percent;
    device.isCharging = isCharging;
    device.isConnected = true;
    device.lastSeen = now;
    return device;
}

QString shortDeviceName(const QString& name)
{
    // The views below point into this local, so the part that is returned is copied with toString
    // first.
    const QString trimmed = name.trimmed();
    static constexpr QStringView kSeparators[] = {u"'s ", u"\u2019s ", u"' ", u"\u2019 "};
    for (const QStringView separator : kSeparators) {
        // Just the first place of each separator is tried. "Robin's AirPods Pro" splits at 5 into
        // "Robin" and "AirPods Pro", and the latter is returned. "Robin Lee's Mac" keeps its full
        // name because the owner holds a space, and "Sam's TV" because the rest has two
        // characters.
        const qsizetype at = trimmed.indexOf(separator);
        if (at < 0) continue;
        const QStringView owner = QStringView(trimmed).left(at);
        const QStringView rest = trimSpacesAndTabs(QStringView(trimmed).mid(at + separator.size()));
        if (!owner.contains(u' ') && graphemeCount(rest.toString()) >= 3) return rest.toString();
    }
    return trimmed;
}

WidgetSnapshot WidgetSnapshot::sample(const QDateTime& now)
{
    WidgetSnapshot snapshot;
    snapshot.schemaVersion = 1;
    snapshot.generatedAt = now;
    snapshot.appIsRunning = true;
    snapshot.appVersion = QStringLiteral("preview");
    snapshot.buildFlavor = QStringLiteral("preview");

    WidgetMacBattery mac;
    mac.name = QStringLiteral("Alex's MacBook Pro");
    mac.symbolName = QStringLiteral("laptopcomputer");
    mac.hasBattery = true;
    mac.percent = 74;
    mac.isPluggedIn = true;
    mac.isChargingBattery = true;
    mac.timeRemainingText = QStringLiteral("52m");
    mac.chargeLimitPercent = 80;
    mac.healthPercent = 93;
    snapshot.mac = mac;

    static constexpr WidgetSampleDeviceRow kDevices[] = {
        {"sample:airpodspro", "AirPods Pro", "airpodsPro2", "airpods.pro", 58, false},
        {"sample:keyboard", "Magic Keyboard", "magicKeyboard", "keyboard", 91, false},
        {"sample:mouse", "Magic Mouse", "magicMouse", "magicmouse", 17, false},
        {"sample:iphone", "iPhone", "iPhone", "iphone", 83, true},
        {"sample:airpodsmax", "AirPods Max", "airpodsMax", "airpods.max", 44, false},
        {"sample:trackpad", "Magic Trackpad", "magicTrackpad", "inset.filled.bottomhalf.rectangle", 66, false},
    };
    for (const WidgetSampleDeviceRow& row : kDevices)
        snapshot.devices.push_back(row.makeDevice(now));
    // The compartments go to the first row of kDevices, so that row must stay the one with a left,
    // a right and a case. Its own level of 58 equals the left compartment's.
    snapshot.devices.front().batteries = {
        {WidgetBatterySlot::Slot::left, 58, false, false},
        {WidgetBatterySlot::Slot::right, 61, false, false},
        {WidgetBatterySlot::Slot::caseCompartment, 90, false, true},
    };
    // These must repeat keys from kDevices exactly; nothing here checks that they do.
    snapshot.pinnedKeys = {QStringLiteral("sample:airpodspro"), QStringLiteral("sample:mouse")};
    snapshot.bluetoothStatus = WidgetBluetoothStatus::authorized;
    return snapshot;
}

} // namespace widgetmodel
