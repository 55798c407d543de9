/*
 * Builds made-up snapshots that stand in for live data. The fixed scenarios start from
 * WidgetSnapshot::sample or from a nearly empty snapshot and change what each one is meant to
 * show. The custom sample is a small set of choices, stored as JSON in the defaults, that a preset
 * table turns into one device. The caller passes the current time in, and the dates set here are
 * derived from it.
 */
#include "widgets/bridge/WidgetSampleData.h"

#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// allCases hands out a span over this array, which lives as long as the program. A new scenario
// has to be added here as well as in rawValue and makeSampleSnapshot, or it will not be listed.
constexpr WidgetSampleScenario kScenarios[] = {
    WidgetSampleScenario::household, WidgetSampleScenario::manyDevices,  WidgetSampleScenario::lowBatteries,
    WidgetSampleScenario::allAway,   WidgetSampleScenario::empty,        WidgetSampleScenario::bluetoothOff,
    WidgetSampleScenario::stale,     WidgetSampleScenario::appQuit,      WidgetSampleScenario::desktopMac};

// The key doubles as the only alias. The name is read as UTF-8 and the other texts as Latin-1, so
// only the name may hold characters beyond ASCII.
WidgetDevice presentDevice(const char* key, const char* name, const char* kind, const char* symbol, int percent,
                           bool charging, const QDateTime& now)
{
    WidgetDevice d;
    d.key = QString::fromLatin1(key);
    d.aliasIDs = {d.key};
    d.name = QString::fromUtf8(name);
    d.kindRaw = QString::fromLatin1(kind);
    d.symbolName = QString::fromLatin1(symbol);
    d.percent = percent;
    d.isCharging = charging;
    d.isConnected = true;
    d.lastSeen = now;
    return d;
}

// Only the Mac is borrowed from the sample; the devices, known devices and pins keep the values of
// a fresh snapshot.
WidgetSnapshot emptySnapshot(const QDateTime& now, WidgetBluetoothStatus status)
{
    WidgetSnapshot s;
    s.schemaVersion = 1;
    s.generatedAt = now;
    s.appIsRunning = true;
    s.mac = WidgetSnapshot::sample(now).mac;
    s.bluetoothStatus = status;
    return s;
}

} // namespace

// These texts are the values the sample override setting holds, so they serve as identifiers and
// not as display text. The switch has no default, which lets a compiler warn about an unhandled
// scenario; a value outside the enumeration gives a null string.
QString rawValue(WidgetSampleScenario scenario)
{
    switch (scenario) {
    case WidgetSampleScenario::household:
        return QStringLiteral("household");
    case WidgetSampleScenario::manyDevices:
        return QStringLiteral("manyDevices");
    case WidgetSampleScenario::lowBatteries:
        return QStringLiteral("lowBatteries");
    case WidgetSampleScenario::allAway:
        return QStringLiteral("allAway");
    case WidgetSampleScenario::empty:
        return QStringLiteral("empty");
    case WidgetSampleScenario::bluetoothOff:
        return QStringLiteral("bluetoothOff");
    case WidgetSampleScenario::stale:
        return QStringLiteral("stale");
    case WidgetSampleScenario::appQuit:
        return QStringLiteral("appQuit");
    case WidgetSampleScenario::desktopMac:
        return QStringLiteral("desktopMac");
    }
    return {};
}

template <> std::span<const WidgetSampleScenario> allCases<WidgetSampleScenario>()
{
    return kScenarios;
}

std::vector<WidgetDevice> sampleExtraDevices(const QDateTime& now)
{
    std::vector<WidgetDevice> out{
        presentDevice("sample:watch", "Apple Watch", "appleWatch", "applewatch", 72, false, now),
        presentDevice("sample:ipad", "iPad Pro", "iPad", "ipad", 35, false, now),
        presentDevice("sample:controller", "DualSense", "gameController", "gamecontroller", 52, true, now),
        presentDevice("sample:beats", "Beats Fit Pro", "beatsFit", "earbuds", 88, false, now),
        presentDevice("sample:mx", "MX Master 3S", "mouse", "computermouse", 61, false, now),
        presentDevice("sample:keychron", "Keychron K3", "keyboard", "keyboard", 14, false, now),
    };
    using Slot = WidgetBatterySlot::Slot;
    // The index refers to the Beats entry above, so reordering the list would give these
    // compartments to another device. The device's own 88 matches the lower of the two sides (88
    // and 90), not the case at 40.
    out[3].batteries = {{Slot::left, 88, false, true}, {Slot::right, 90, false, true},
                        {Slot::caseCompartment, 40, false, true}};
    return out;
}

// Most scenarios edit the common sample and fall through to the final return, while the two
// without devices return a fresh snapshot directly.
WidgetSnapshot makeSampleSnapshot(WidgetSampleScenario scenario, const QDateTime& now)
{
    WidgetSnapshot s = WidgetSnapshot::sample(now);
    switch (scenario) {
    case WidgetSampleScenario::household:
        break;
    case WidgetSampleScenario::manyDevices:
        // The loop keeps the returned vector alive until it ends, so its elements can be moved out
        // instead of copied.
        for (WidgetDevice& extra : sampleExtraDevices(now))
            s.devices.push_back(std::move(extra));
        break;
    case WidgetSampleScenario::lowBatteries: {
        const int levels[] = {19, 12, 8, 4, 17, 1};
        // Levels are handed out by position, and each device's compartments take the same one: the
        // second device and all its slots get 12. The loop ends at the shorter of the two lists,
        // so a seventh device would keep its own level.
        for (std::size_t i = 0; i < s.devices.size() && i < std::size(levels); ++i) {
            s.devices[i].percent = levels[i];
            s.devices[i].isCharging = false;
            for (WidgetBatterySlot& slot : s.devices[i].batteries) {
                slot.percent = levels[i];
                slot.isCharging = false;
            }
        }
        if (s.mac) {
            s.mac->percent = 9;
            s.mac->isPluggedIn = false;
            s.mac->isChargingBattery = false;
            s.mac->isLowPowerMode = true;
            s.mac->timeRemainingText = QStringLiteral("24m");
        }
        break;
    }
    case WidgetSampleScenario::allAway:
        // The sample's own known devices are dropped first, then each present device is turned
        // into one last seen 5400 s (90 minutes) ago. The present list is cleared only after the
        // loop has read it.
        s.knownDevices.clear();
        for (const WidgetDevice& d : s.devices)
            s.knownDevices.push_back({d.key, d.aliasIDs, d.name, d.kindRaw, d.symbolName, now.addSecs(-5400), d.percent});
        s.devices.clear();
        break;
    case WidgetSampleScenario::empty:
        return emptySnapshot(now, WidgetBluetoothStatus::authorized);
    case WidgetSampleScenario::bluetoothOff:
        return emptySnapshot(now, WidgetBluetoothStatus::poweredOff);
    case WidgetSampleScenario::stale:
        // Two hours old, while the application still counts as running; appQuit below differs by
        // clearing that flag and being 20 minutes old.
        s.generatedAt = now.addSecs(-7200);
        break;
    case WidgetSampleScenario::appQuit:
        s.appIsRunning = false;
        s.generatedAt = now.addSecs(-1200);
        break;
    // A new value replaces the sample's Mac instead of editing it, so no battery details of the
    // sample remain. The level of 0 goes with hasBattery being false and does not stand for an
    // empty battery.
    case WidgetSampleScenario::desktopMac: {
        WidgetMacBattery mac;
        mac.name = QStringLiteral("Mac Studio");
        mac.symbolName = QStringLiteral("macstudio");
        mac.hasBattery = false;
        mac.percent = 0;
        mac.isPluggedIn = true;
        s.mac = mac;
        break;
    }
    }
    return s;
}

// The table is built once, on the first call, and never changes, so references to its rows stay
// valid. It must not be empty: preset falls back to the first row. The ids are what a stored
// sample names, so renaming one sends samples saved under it to that fallback.
const std::vector<WidgetCustomSample::Preset>& WidgetCustomSample::presets()
{
    static const std::vector<Preset> table{
        {QStringLiteral("airpodsPro"), QStringLiteral("AirPods Pro"), QStringLiteral("airpodsPro2"),
         QStringLiteral("airpods.pro"), true},
        {QStringLiteral("airpods"), QStringLiteral("AirPods"), QStringLiteral("airpods"), QStringLiteral("airpods"),
         true},
        {QStringLiteral("airpodsMax"), QStringLiteral("AirPods Max"), QStringLiteral("airpodsMax"),
         QStringLiteral("airpods.max"), false},
        {QStringLiteral("iphone"), QStringLiteral("iPhone"), QStringLiteral("iPhone"), QStringLiteral("iphone"), false},
        {QStringLiteral("ipad"), QStringLiteral("iPad Pro"), QStringLiteral("iPad"), QStringLiteral("ipad"), false},
        {QStringLiteral("watch"), QStringLiteral("Apple Watch"), QStringLiteral("appleWatch"),
         QStringLiteral("applewatch"), false},
        {QStringLiteral("mouse"), QStringLiteral("Magic Mouse"), QStringLiteral("magicMouse"),
         QStringLiteral("magicmouse"), false},
        {QStringLiteral("keyboard"), QStringLiteral("Magic Keyboard"), QStringLiteral("magicKeyboard"),
         QStringLiteral("keyboard"), false},
        {QStringLiteral("trackpad"), QStringLiteral("Magic Trackpad"), QStringLiteral("magicTrackpad"),
         QStringLiteral("inset.filled.bottomhalf.rectangle"), false},
        {QStringLiteral("controller"), QStringLiteral("DualSense"), QStringLiteral("gameController"),
         QStringLiteral("gamecontroller"), false},
        {QStringLiteral("mxmaster"), QStringLiteral("MX Master 3S"), QStringLiteral("mouse"),
         QStringLiteral("computermouse"), false},
    };
    return table;
}

QByteArray WidgetCustomSample::encode() const
{
    const QJsonObject object{{QStringLiteral("presetID"), presetID},
                             {QStringLiteral("percent"), static_cast<qint64>(percent)},
                             {QStringLiteral("isCharging"), isCharging},
                             {QStringLiteral("withHousehold"), withHousehold}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// All four fields must be present with the right type, or nothing is returned. Neither the range
// of percent nor the preset id is checked here: a stored 250 is accepted and capped by makeDevice,
// and an unknown id is resolved by preset.
std::optional<WidgetCustomSample> WidgetCustomSample::decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue id = o.value(QStringLiteral("presetID")), percent = o.value(QStringLiteral("percent")),
                     charging = o.value(QStringLiteral("isCharging")),
                     household = o.value(QStringLiteral("withHousehold"));
    if (!id.isString() || !percent.isDouble() || !charging.isBool() || !household.isBool()) return std::nullopt;
    const double number = percent.toDouble();
    // An integer field: a whole number within the integers JSON carries exactly.
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0) return std::nullopt;
    return WidgetCustomSample{id.toString(), static_cast<std::int64_t>(number), charging.toBool(), household.toBool()};
}

// Absent and undecodable data both give a default sample, so callers cannot tell the two apart.
WidgetCustomSample WidgetCustomSample::load(const platform::UserDefaults& defaults)
{
    const std::optional<QByteArray> data = defaults.dataForKey(QString::fromLatin1(kDefaultsKey));
    if (!data) return {};
    return decode(*data).value_or(WidgetCustomSample{});
}

void WidgetCustomSample::save(platform::UserDefaults& defaults) const
{
    defaults.set(QString::fromLatin1(kDefaultsKey), platform::Value(encode()));
}

const WidgetCustomSample::Preset& WidgetCustomSample::preset() const
{
    const auto& all = presets();
    const auto it = std::find_if(all.begin(), all.end(), [this](const Preset& p) { return p.id == presetID; });
    return it == all.end() ? all.front() : *it;
}

WidgetDevice WidgetCustomSample::makeDevice(const QDateTime& now) const
{
    const Preset& look = preset();
    // p is raised to 0 but not capped, because the compartments add to it before their own cap. A
    // percent of 80 gives left 80, right 83 and case 100 (107 capped); a percent of -5 gives 0, 3
    // and 27.
    const std::int64_t p = std::max<std::int64_t>(percent, 0);
    const std::int64_t level = std::min<std::int64_t>(p, 100);
    WidgetDevice d;
    // All presets share this key, so switching from one to another does not change the set of
    // present keys that isUrgentChange compares.
    d.key = QStringLiteral("sample:custom");
    d.aliasIDs = {d.key};
    d.name = look.name;
    d.kindRaw = look.kindRaw;
    d.symbolName = look.symbolName;
    d.percent = level;
    d.isCharging = isCharging;
    d.isConnected = true;
    d.lastSeen = now;
    if (look.hasCompartments) {
        using Slot = WidgetBatterySlot::Slot;
        // The case is marked as not charging whatever the choice; only the two sides follow
        // isCharging.
        d.batteries = {{Slot::left, level, isCharging, false},
                       {Slot::right, std::min<std::int64_t>(p + 3, 100), isCharging, false},
                       {Slot::caseCompartment, std::min<std::int64_t>(p + 27, 100), false, true}};
    }
    return d;
}

// With the household, the custom device goes in front of the sample's devices. Alone, it replaces
// them, and the pins are cleared because they came with the list that is gone. The rest of the
// sample, such as the Mac, stays in both cases.
WidgetSnapshot WidgetCustomSample::makeSnapshot(const QDateTime& now) const
{
    WidgetSnapshot s = WidgetSnapshot::sample(now);
    if (withHousehold) {
        s.devices.insert(s.devices.begin(), makeDevice(now));
    } else {
        s.devices = {makeDevice(now)};
        s.pinnedKeys.clear();
    }
    return s;
}
