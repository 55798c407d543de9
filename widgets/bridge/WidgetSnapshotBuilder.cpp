/*
 * Converts the app's battery and Bluetooth state into a widget snapshot, or picks made-up data
 * when an override names it. The live route keeps the connected devices, obtains a key for each
 * from the registry and converts them, then resolves pins to keys and lists the other registry
 * entries as known devices. The registry is the state carried through these steps, and it must be
 * updated before pins and known devices are looked up in it. The Mac and the Bluetooth status are
 * derived separately from their own inputs.
 */
#include "widgets/bridge/WidgetSnapshotBuilder.h"

#include "devices/DeviceKind.h"
#include "platform/BundleInfo.h"
#include "platform/SystemInfo.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>

using namespace devices;

namespace widgetbridge {

namespace {

// Maps by name, so the two enums need not share numeric values. A value outside the source enum
// counts as single.
widgetmodel::WidgetBatterySlot::Slot toWidgetSlot(BluetoothBattery::Slot slot)
{
    switch (slot) {
    case BluetoothBattery::Slot::single:
        return widgetmodel::WidgetBatterySlot::Slot::single;
    case BluetoothBattery::Slot::left:
        return widgetmodel::WidgetBatterySlot::Slot::left;
    case BluetoothBattery::Slot::right:
        return widgetmodel::WidgetBatterySlot::Slot::right;
    case BluetoothBattery::Slot::caseCompartment:
        return widgetmodel::WidgetBatterySlot::Slot::caseCompartment;
    }
    return widgetmodel::WidgetBatterySlot::Slot::single;
}

QStringList sortedAliases(const BluetoothDevice& device)
{
    QStringList ids(device.aliasIDs.begin(), device.aliasIDs.end());
    ids.sort();
    return ids;
}

// The key comes from the caller because the registry assigns it. The device-wide flags are
// gathered from the batteries in the same pass that copies the slots.
widgetmodel::WidgetDevice toWidgetDevice(const BluetoothDevice& device, const QString& key, const QDateTime& now,
                                         const SymbolExists& symbolExists)
{
    widgetmodel::WidgetDevice out;
    out.key = key;
    // Sorted: a set's order changes from run to run, and the change test would see a new snapshot at each launch.
    out.aliasIDs = sortedAliases(device);
    out.name = device.name;
    out.kindRaw = device.kind.rawValue();
    out.symbolName = DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), symbolExists);
    // Without a lowest level the percent keeps the model's default; the same holds for each slot
    // below that has no level.
    if (const auto lowest = device.lowestPercent()) out.percent = *lowest;
    for (const BluetoothBattery& battery : device.batteries) {
        out.isCharging = out.isCharging || battery.isCharging;
        // An approximate battery marks the whole device only if it has a level. A case that is
        // approximate but reports no level leaves the device exact, although its own slot is still
        // marked.
        out.isApproximate = out.isApproximate || (battery.isApproximate && battery.percent.has_value());
        widgetmodel::WidgetBatterySlot slot;
        slot.slot = toWidgetSlot(battery.slot);
        if (battery.percent) slot.percent = *battery.percent;
        slot.isCharging = battery.isCharging;
        slot.isApproximate = battery.isApproximate;
        out.batteries.push_back(slot);
    }
    out.isConnected = device.isConnected;
    out.lastSeen = now;
    return out;
}

// One common id is enough to match. An empty list matches nothing.
bool sharesAlias(const BluetoothDevice& device, const QStringList& ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return device.aliasIDs.contains(id); });
}

} // namespace

WidgetHostFacts WidgetHostFacts::read(const platform::SystemInfo& system, const platform::BundleInfo& bundle)
{
    WidgetHostFacts facts;
    facts.appVersion = bundle.infoString(QStringLiteral("CFBundleShortVersionString")).value_or(QString());
    std::size_t size = 0;
    // The first call passes no buffer and only asks for the size. The limit of 4096 keeps an odd
    // answer from causing a large allocation; if either call fails, the model keeps its default.
    if (system.sysctlByName("hw.model", nullptr, &size) && size > 0 && size < 4096) {
        QByteArray buffer(static_cast<qsizetype>(size), '\0');
        std::size_t read = size;
        // The length passed in is the buffer's size and comes back as the bytes written. The text
        // ends at its first NUL, and the smaller of the two sizes bounds the scan, so an
        // unterminated value is not read past the buffer.
        if (system.sysctlByName("hw.model", buffer.data(), &read))
            facts.hardwareModel = QString::fromUtf8(
                buffer.constData(), static_cast<qsizetype>(::strnlen(buffer.constData(), std::min(read, size))));
    }
    facts.hostName = system.localizedHostName();
    return facts;
}

// The host name wins when there is one. Otherwise a model such as MacBookPro18,1 gives MacBook,
// and an empty or different model gives Mac.
QString widgetMacName(const WidgetHostFacts& facts)
{
    if (!facts.hostName.isEmpty()) return facts.hostName;
    return facts.hardwareModel.startsWith(QLatin1String("MacBook")) ? QStringLiteral("MacBook") : QStringLiteral("Mac");
}

// A battery decides before the model is looked at. The specific desktop models list their own
// symbol ahead of the generic one, and a model that matches no prefix has only the generic one.
QString widgetMacSymbolName(bool hasBattery, const QString& hardwareModel, const SymbolExists& symbolExists)
{
    const QString desktop = QStringLiteral("desktopcomputer");
    QStringList candidates;
    if (hasBattery)
        candidates = {QStringLiteral("laptopcomputer")};
    else if (hardwareModel.startsWith(QLatin1String("Macmini")))
        candidates = {QStringLiteral("macmini"), desktop};
    else if (hardwareModel.startsWith(QLatin1String("MacStudio")))
        candidates = {QStringLiteral("macstudio"), desktop};
    else if (hardwareModel.startsWith(QLatin1String("MacPro")))
        candidates = {QStringLiteral("macpro.gen3"), desktop};
    else
        candidates = {desktop};
    return DeviceKind::resolveSymbolName(candidates, symbolExists);
}

// With management off, the default control is returned whatever the other fields say. An active
// override reports the limit as 100 even if 80 is set. Discharging takes precedence over holding,
// so the two flags are never both set.
WidgetChargeControl widgetChargeControl(const WidgetMacState& state)
{
    WidgetChargeControl control;
    if (!state.manageEnabled) return control;
    control.limitPercent = state.chargeLimitOverrideActive ? 100 : state.limitPercent;
    control.heldByAmbrel = state.isHoldingCharge && !state.isDischargingByUs;
    control.dischargingByAmbrel = state.isDischargingByUs;
    return control;
}

widgetmodel::WidgetMacBattery makeWidgetMacBattery(const WidgetMacState& state, const WidgetHostFacts& facts,
                                                   const SymbolExists& symbolExists)
{
    widgetmodel::WidgetMacBattery mac;
    // Settled first because the symbol and the charging flag below depend on it. The simulation
    // can only take a battery away, not add one.
    mac.hasBattery = !state.simulateNoBattery && state.detectedHasBattery;
    mac.name = widgetMacName(facts);
    mac.symbolName = widgetMacSymbolName(mac.hasBattery, facts.hardwareModel, symbolExists);
    mac.percent = state.effectivePercent;
    mac.isPluggedIn = state.effectiveIsCharging;
    mac.isLowPowerMode = state.effectiveIsLowPowerMode;
    // With the fake battery on, the text is left out, since it need not match the level shown.
    if (!state.fakeBatteryEnabled) mac.timeRemainingText = state.timeRemaining;
    mac.isHeldBySystem = state.isSystemHoldingCharge;
    const WidgetChargeControl control = widgetChargeControl(state);
    mac.chargeLimitPercent = control.limitPercent;
    mac.isHeldByAmbrel = control.heldByAmbrel;
    mac.isDischargingByAmbrel = control.dischargingByAmbrel;
    // Has to follow the assignments above, because it reads the fields they set. A Mac plugged in
    // at 80 but held at its limit is not charging, nor is one at 100.
    mac.isChargingBattery = mac.hasBattery && mac.isPluggedIn && mac.percent < 100 && !mac.isHeldBySystem &&
                            !mac.isHeldByAmbrel && !mac.isDischargingByAmbrel;
    if (state.hasHealthData) mac.healthPercent = state.batteryHealth;
    return mac;
}

// The checks go from the widest cause to the narrowest: monitoring off hides the authorization,
// and a refused or undecided authorization hides the radio state.
widgetmodel::WidgetBluetoothStatus widgetBluetoothStatus(bool monitoringEnabled,
                                                         platform::BluetoothAuthorizationRaw authorization,
                                                         std::optional<platform::BluetoothState> centralState)
{
    if (!monitoringEnabled) return widgetmodel::WidgetBluetoothStatus::monitoringOff;
    switch (authorization) {
    case 1: // restricted
    case 2: // denied
        return widgetmodel::WidgetBluetoothStatus::denied;
    case 0:
        return widgetmodel::WidgetBluetoothStatus::notDetermined;
    case platform::kBluetoothAllowedAlways:
        break;
    // An unlisted code counts as authorized without a look at the central's state.
    default:
        return widgetmodel::WidgetBluetoothStatus::authorized;
    }
    // An empty optional compares unequal, so a state not yet known reads as authorized; only an
    // explicit poweredOff is reported.
    return centralState == platform::BluetoothState::poweredOff ? widgetmodel::WidgetBluetoothStatus::poweredOff
                                                                : widgetmodel::WidgetBluetoothStatus::authorized;
}

widgetmodel::WidgetSnapshot makeLiveWidgetSnapshot(const WidgetLiveState& state, const WidgetHostFacts& facts,
                                                   WidgetDeviceRegistry& registry, const QDateTime& now,
                                                   const SymbolExists& symbolExists)
{
    widgetmodel::WidgetSnapshot snapshot;
    snapshot.schemaVersion = 1;
    snapshot.generatedAt = now;
    snapshot.appIsRunning = true;
    snapshot.appVersion = facts.appVersion;
    snapshot.buildFlavor = QStringLiteral("direct");
    snapshot.languageCode = state.languageCode;

    // The pointers refer to the caller's devices, which stay put during this call. With monitoring
    // off the list stays empty, so registry entries can appear only as known devices.
    std::vector<const BluetoothDevice*> connected;
    if (state.monitoringEnabled)
        for (const BluetoothDevice& device : state.visibleDevices)
            if (device.isConnected) connected.push_back(&device);
    QSet<QString> present;
    for (const BluetoothDevice* device : connected) {
        // The returned key goes into both the snapshot and the present set, which keeps the device
        // out of the known list below.
        const QString key = registry.update(*device, now, true);
        snapshot.devices.push_back(toWidgetDevice(*device, key, now, symbolExists));
        present.insert(key);
    }
    registry.save(now);

    // Keeps the order of the pins. A connected device that shares an id is preferred, then a
    // registry entry; a pin that matches neither is dropped.
    for (const QStringList& pin : state.pinAliases) {
        const auto live = std::find_if(connected.begin(), connected.end(),
                                       [&](const BluetoothDevice* device) { return sharesAlias(*device, pin); });
        const std::optional<QString> key =
            live != connected.end() ? std::optional(registry.update(**live, now, false)) : registry.keyForAliases(pin);
        if (key) snapshot.pinnedKeys.append(*key);
    }

    for (const WidgetDeviceRegistry::Entry& entry : registry.entries()) {
        if (present.contains(entry.key)) continue;
        // An entry is hidden only when all its ids are: with two ids and one hidden it is still
        // listed. An entry without ids counts as hidden, since all_of is true for an empty range.
        const bool hidden = std::all_of(entry.aliasIDs.begin(), entry.aliasIDs.end(),
                                        [&](const QString& id) { return state.hiddenIDs.contains(id); });
        if (hidden) continue;
        snapshot.knownDevices.push_back(entry.asKnownDevice());
    }

    snapshot.mac = makeWidgetMacBattery(state.mac, facts, symbolExists);
    snapshot.bluetoothStatus = widgetBluetoothStatus(state.monitoringEnabled, state.authorization, state.centralState);
    return snapshot;
}

// A scenario's raw name selects that set, and custom selects the edited device. Other text gives
// no snapshot, which leaves the choice of data to the caller.
std::optional<widgetmodel::WidgetSnapshot>
makeSampleFeedSnapshot(const QString& override, const WidgetCustomSample& custom, const QDateTime& now)
{
    if (const auto scenario = widgetmodel::fromRawValue<WidgetSampleScenario>(override))
        return makeSampleSnapshot(*scenario, now);
    if (override == QLatin1String("custom")) return custom.makeSnapshot(now);
    return std::nullopt;
}

} // namespace widgetbridge
