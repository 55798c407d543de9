/*
 * Builds made-up widget snapshots, either for a named scenario or for one editable device. Both
 * routes take the time as an argument and start from the model's sample snapshot, then overwrite
 * parts of it; the two scenarios without devices fill a fresh snapshot instead and borrow only the
 * sample's Mac. The editable device goes from the defaults through strict JSON decoding into a
 * plain value, which looks up a preset and becomes a device at the head of the sample's list or in
 * place of it. The shared data are constant tables, so the calls need no particular order.
 */
#include "widgets/bridge/WidgetSampleScenario.h"

#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace widgetbridge {

namespace {

// Lists the cases in the order of the enum. The array deduces its own size, so a scenario added to
// the enum but not here still compiles and is simply absent from allCases.
constexpr std::array kScenarios = {
    WidgetSampleScenario::household, WidgetSampleScenario::manyDevices, WidgetSampleScenario::lowBatteries,
    WidgetSampleScenario::allAway,   WidgetSampleScenario::empty,       WidgetSampleScenario::bluetoothOff,
    WidgetSampleScenario::stale,     WidgetSampleScenario::appQuit,     WidgetSampleScenario::desktopMac,
};

// Fills a fresh snapshot, so devices, known devices and pins stay at the model's defaults instead
// of having to be cleared from a sample. The status argument is the one thing that separates the
// empty and bluetoothOff scenarios.
widgetmodel::WidgetSnapshot emptySample(const QDateTime& now, widgetmodel::WidgetBluetoothStatus status)
{
    widgetmodel::WidgetSnapshot snapshot;
    snapshot.schemaVersion = 1;
    snapshot.generatedAt = now;
    snapshot.appIsRunning = true;
    // A whole sample is built just to take its Mac, which keeps the Mac part the same as in the
    // household scenario.
    snapshot.mac = widgetmodel::WidgetSnapshot::sample(now).mac;
    snapshot.bluetoothStatus = status;
    return snapshot;
}

// Assigns levels by position, not by device: the third device gets 8 whatever it is. Each slot
// gets the level of its device, so the overall figure and the compartments agree.
void makeLow(widgetmodel::WidgetSnapshot& snapshot)
{
    static constexpr std::int64_t kLevels[] = {19, 12, 8, 4, 17, 1};
    // Both bounds are needed: a list shorter than the table uses only its first levels, and a
    // seventh device would keep the level and charging state it came with.
    for (std::size_t i = 0; i < snapshot.devices.size() && i < std::size(kLevels); ++i) {
        widgetmodel::WidgetDevice& device = snapshot.devices[i];
        device.percent = kLevels[i];
        device.isCharging = false;
        for (widgetmodel::WidgetBatterySlot& slot : device.batteries) {
            slot.percent = kLevels[i];
            slot.isCharging = false;
        }
    }
    // The Mac is optional and is not created here when absent. Plugged-in and charging are both
    // cleared so that they fit the remaining time shown.
    if (snapshot.mac) {
        snapshot.mac->percent = 9;
        snapshot.mac->isPluggedIn = false;
        snapshot.mac->isChargingBattery = false;
        snapshot.mac->isLowPowerMode = true;
        snapshot.mac->timeRemainingText = QStringLiteral("24m");
    }
}

// Turns each present device into a known one last seen 90 minutes (5400 seconds) before now,
// keeping its last level.
void sendAway(widgetmodel::WidgetSnapshot& snapshot, const QDateTime& now)
{
    // Drops the known devices that came with the snapshot, so the result holds just the ones that
    // were present.
    snapshot.knownDevices.clear();
    for (const widgetmodel::WidgetDevice& device : snapshot.devices)
        snapshot.knownDevices.push_back({device.key, device.aliasIDs, device.name, device.kindRaw, device.symbolName,
                                         now.addSecs(-5400), device.percent});
    // Has to come after the loop, which still reads these devices.
    snapshot.devices.clear();
}

// Sets the name, symbol and plugged-in flag and leaves every other field, hasBattery and percent
// included, at the model's default.
widgetmodel::WidgetMacBattery macStudio()
{
    widgetmodel::WidgetMacBattery mac;
    mac.name = QStringLiteral("Mac Studio");
    mac.symbolName = QStringLiteral("macstudio");
    mac.isPluggedIn = true;
    return mac;
}

} // namespace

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
    // Reached only by a value outside the enum, which yields a null string. The switch has no
    // default label, so a compiler can warn when a new case is not handled.
    return {};
}

} // namespace widgetbridge

// An explicit specialization must stand in a namespace that encloses its template, hence the break
// in widgetbridge around it. The span views an array with static storage, so callers may keep it.
template <>
std::span<const widgetbridge::WidgetSampleScenario> widgetmodel::allCases<widgetbridge::WidgetSampleScenario>()
{
    return widgetbridge::kScenarios;
}

namespace widgetbridge {

std::vector<widgetmodel::WidgetDevice> sampleExtraDevices(const QDateTime& now)
{
    static constexpr widgetmodel::WidgetSampleDeviceRow kRows[] = {
        {"sample:watch", "Apple Watch", "appleWatch", "applewatch", 72, false},
        {"sample:ipad", "iPad Pro", "iPad", "ipad", 35, false},
        {"sample:controller", "DualSense", "gameController", "gamecontroller", 52, true},
        {"sample:beats", "Beats Fit Pro", "beatsFit", "earbuds", 88, false},
        {"sample:mx", "MX Master 3S", "mouse", "computermouse", 61, false},
        {"sample:keychron", "Keychron K3", "keyboard", "keyboard", 14, false},
    };
    std::vector<widgetmodel::WidgetDevice> devices;
    for (const widgetmodel::WidgetSampleDeviceRow& row : kRows)
        devices.push_back(row.makeDevice(now));
    // Index 3 is the fourth row, sample:beats, so reordering the rows would give these slots to
    // another device. The left slot repeats the row's 88; all three are approximate and none is
    // charging.
    devices[3].batteries = {
        {widgetmodel::WidgetBatterySlot::Slot::left, 88, false, true},
        {widgetmodel::WidgetBatterySlot::Slot::right, 90, false, true},
        {widgetmodel::WidgetBatterySlot::Slot::caseCompartment, 40, false, true},
    };
    return devices;
}

// Starts with the full sample, which household returns unchanged; the other cases edit it in place
// or, for the two empty ones, discard it for a fresh snapshot.
widgetmodel::WidgetSnapshot makeSampleSnapshot(WidgetSampleScenario scenario, const QDateTime& now)
{
    widgetmodel::WidgetSnapshot snapshot = widgetmodel::WidgetSnapshot::sample(now);
    switch (scenario) {
    case WidgetSampleScenario::household:
        break;
    case WidgetSampleScenario::manyDevices:
        // The range-for keeps the returned vector alive until the loop ends, so its devices can be
        // moved out instead of copied.
        for (widgetmodel::WidgetDevice& device : sampleExtraDevices(now))
            snapshot.devices.push_back(std::move(device));
        break;
    case WidgetSampleScenario::lowBatteries:
        makeLow(snapshot);
        break;
    case WidgetSampleScenario::allAway:
        sendAway(snapshot, now);
        break;
    case WidgetSampleScenario::empty:
        return emptySample(now, widgetmodel::WidgetBluetoothStatus::authorized);
    case WidgetSampleScenario::bluetoothOff:
        return emptySample(now, widgetmodel::WidgetBluetoothStatus::poweredOff);
    case WidgetSampleScenario::stale:
        // Only the generation time moves, two hours back; the app still counts as running, unlike
        // in appQuit, which clears that flag and goes back 20 minutes.
        snapshot.generatedAt = now.addSecs(-7200);
        break;
    case WidgetSampleScenario::appQuit:
        snapshot.appIsRunning = false;
        snapshot.generatedAt = now.addSecs(-1200);
        break;
    case WidgetSampleScenario::desktopMac:
        snapshot.mac = macStudio();
        break;
    }
    return snapshot;
}

// --- the custom device ---------------------------------------------------------------------------

const std::vector<WidgetCustomSample::Preset>& WidgetCustomSample::presets()
{
    // Built on the first call and kept until exit, so references into it stay valid. The first
    // entry doubles as the fallback of preset(). The id is what gets stored: renaming one makes
    // samples saved under the old id fall back to that entry. The id and kindRaw may differ, as
    // with airpodsPro and airpodsPro2.
    static const std::vector<Preset> kPresets = {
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
    return kPresets;
}

// Writes the percent unclamped: 150 is stored as 150 and held to 100 only in makeDevice. The cast
// selects the 64-bit integer form of the JSON value on platforms where std::int64_t is a different
// type from qint64.
QByteArray WidgetCustomSample::toJson() const
{
    const QJsonObject object{{QStringLiteral("presetID"), presetID},
                             {QStringLiteral("percent"), static_cast<qint64>(percent)},
                             {QStringLiteral("isCharging"), isCharging},
                             {QStringLiteral("withHousehold"), withHousehold}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WidgetCustomSample> WidgetCustomSample::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key gives an undefined value, which fails the type tests below just as a wrong
    // type or a JSON null does.
    const QJsonValue presetID = object.value(QLatin1String("presetID"));
    const QJsonValue percent = object.value(QLatin1String("percent"));
    const QJsonValue isCharging = object.value(QLatin1String("isCharging"));
    const QJsonValue withHousehold = object.value(QLatin1String("withHousehold"));
    if (!presetID.isString() || !percent.isDouble() || !isCharging.isBool() || !withHousehold.isBool())
        return std::nullopt;
    // An integer, as the stored form has it: 5.5 or a number beyond 64 bits is no level.
    const double number = percent.toDouble();
    // The bound lies just under 2^53, where a double still holds every integer exactly, so the
    // cast below is exact and cannot overflow. 58 and -5 pass, 58.5 does not.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) return std::nullopt;
    WidgetCustomSample sample;
    // The id is not checked against the presets; preset() deals with an unknown one.
    sample.presetID = presetID.toString();
    sample.percent = static_cast<std::int64_t>(number);
    sample.isCharging = isCharging.toBool();
    sample.withHousehold = withHousehold.toBool();
    return sample;
}

WidgetCustomSample WidgetCustomSample::load(const platform::UserDefaults& defaults)
{
    const auto data = defaults.dataForKey(QString::fromLatin1(kDefaultsKey));
    if (!data) return {};
    return fromJson(*data).value_or(WidgetCustomSample{});
}

void WidgetCustomSample::save(platform::UserDefaults& defaults) const
{
    defaults.set(QString::fromLatin1(kDefaultsKey), platform::Value(toJson()));
}

// The reference points into the static table, not into this sample, so it outlives the sample. The
// fallback relies on that table not being empty.
const WidgetCustomSample::Preset& WidgetCustomSample::preset() const
{
    const auto& list = presets();
    const auto found = std::find_if(list.begin(), list.end(), [&](const Preset& p) { return p.id == presetID; });
    return found != list.end() ? *found : list.front();
}

// With compartments, 58 gives left 58, right 61 and case 85, while 98 gives 98, 100 and 100. The
// left slot is never above the others, so the device's own percent equals its lowest slot. Without
// compartments the slot list keeps its default.
widgetmodel::WidgetDevice WidgetCustomSample::makeDevice(const QDateTime& now) const
{
    const Preset& chosen = preset();
    const std::int64_t level = std::clamp<std::int64_t>(percent, 0, 100);
    widgetmodel::WidgetDevice device;
    device.key = QStringLiteral("sample:custom");
    device.aliasIDs = {device.key};
    device.name = chosen.name;
    device.kindRaw = chosen.kindRaw;
    device.symbolName = chosen.symbolName;
    device.percent = level;
    device.isCharging = isCharging;
    device.isConnected = true;
    device.lastSeen = now;
    if (chosen.hasCompartments)
        device.batteries = {
            {widgetmodel::WidgetBatterySlot::Slot::left, level, isCharging, false},
            // From the clamped level: the same as from the raised one, and no overflow near the 64-bit end.
            {widgetmodel::WidgetBatterySlot::Slot::right, std::min<std::int64_t>(level + 3, 100), isCharging, false},
            {widgetmodel::WidgetBatterySlot::Slot::caseCompartment, std::min<std::int64_t>(level + 27, 100), false,
             true},
        };
    return device;
}

widgetmodel::WidgetSnapshot WidgetCustomSample::makeSnapshot(const QDateTime& now) const
{
    widgetmodel::WidgetSnapshot snapshot = widgetmodel::WidgetSnapshot::sample(now);
    if (withHousehold) {
        // The sample's own devices and pins are kept, and the custom device goes ahead of them.
        snapshot.devices.insert(snapshot.devices.begin(), makeDevice(now));
    } else {
        snapshot.devices = {makeDevice(now)};
        // The pins came with the sample and refer to its devices, which were just replaced.
        snapshot.pinnedKeys.clear();
    }
    return snapshot;
}

} // namespace widgetbridge
