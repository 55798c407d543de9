#pragma once

#include "widgets/bridge/WidgetDeviceRegistry.h"
#include "widgets/bridge/WidgetSampleScenario.h"
#include "widgets/model/WidgetSnapshot.h"

#include "devices/BluetoothDevice.h"
#include "platform/Bluetooth.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class BundleInfo;
class SystemInfo;
} // namespace platform

namespace widgetbridge {

// How the application's live state becomes the widget snapshot. Plain values in, a snapshot out; the bridge reads
// the services into these values on the main thread, and the only side effect is the registry's update and save.
using SymbolExists = std::function<bool(const QString&)>;

// What the battery service and the charging service show of the Mac.
struct WidgetMacState {
    // The battery service (the effective values follow the developer tools' fake battery while it is on).
    std::int64_t effectivePercent = 0;
    bool effectiveIsCharging = false;
    bool effectiveIsLowPowerMode = false;
    bool fakeBatteryEnabled = false;
    std::optional<QString> timeRemaining;
    bool isSystemHoldingCharge = false;
    bool detectedHasBattery = true;
    bool simulateNoBattery = false;
    bool hasHealthData = false;
    std::int64_t batteryHealth = 0;
    // The charging service.
    bool manageEnabled = false;
    bool chargeLimitOverrideActive = false;
    std::int64_t limitPercent = 80;
    bool isHoldingCharge = false;
    bool isDischargingByUs = false;

    bool operator==(const WidgetMacState&) const = default;
};

// Everything a live build reads, besides the registry.
struct WidgetLiveState {
    WidgetMacState mac;
    bool monitoringEnabled = true;
    // The device service's list in its order, hidden devices already left out.
    std::vector<devices::BluetoothDevice> visibleDevices;
    // "hiddenBluetoothDeviceIDs" split at ",", empty pieces dropped, nothing trimmed.
    QSet<QString> hiddenIDs;
    // The menu-bar pins' alias identifiers, in pin order.
    std::vector<QStringList> pinAliases;
    // The in-app language's effective code; none while it follows the system.
    std::optional<QString> languageCode;
    platform::BluetoothAuthorizationRaw authorization = platform::kBluetoothAllowedAlways;
    // The device service's central manager's state; none while it has no central manager.
    std::optional<platform::BluetoothState> centralState;
};

// Facts of the running program and Mac, read once per process.
struct WidgetHostFacts {
    QString appVersion;
    QString hardwareModel;
    QString hostName;

    // CFBundleShortVersionString when it is text, "hw.model" (size first; a failed or empty query gives ""), and the
    // host's name. The system reads may wait: off the main thread once its loop runs.
    static WidgetHostFacts read(const platform::SystemInfo& system, const platform::BundleInfo& bundle);

    bool operator==(const WidgetHostFacts&) const = default;
};

// The host name when there is one, else "MacBook" for a "MacBook…" model, else "Mac".
QString widgetMacName(const WidgetHostFacts& facts);
// "laptopcomputer" with a battery, else by model prefix (Macmini, MacStudio, MacPro) a desktop symbol, resolved.
QString widgetMacSymbolName(bool hasBattery, const QString& hardwareModel, const SymbolExists& symbolExists);

struct WidgetChargeControl {
    std::optional<std::int64_t> limitPercent;
    bool heldByAmbrel = false;
    bool dischargingByAmbrel = false;

    bool operator==(const WidgetChargeControl&) const = default;
};
// Nothing while management is off; else the limit (100 during the one-time full charge), held (holding and not
// discharging) and discharging.
WidgetChargeControl widgetChargeControl(const WidgetMacState& state);
widgetmodel::WidgetMacBattery makeWidgetMacBattery(const WidgetMacState& state, const WidgetHostFacts& facts,
                                                   const SymbolExists& symbolExists);
widgetmodel::WidgetBluetoothStatus widgetBluetoothStatus(bool monitoringEnabled,
                                                         platform::BluetoothAuthorizationRaw authorization,
                                                         std::optional<platform::BluetoothState> centralState);

// The live snapshot at now: every connected visible device registered and listed, the registry saved, the pins
// resolved to keys, the registry's other entries that are not hidden as known devices.
widgetmodel::WidgetSnapshot makeLiveWidgetSnapshot(const WidgetLiveState& state, const WidgetHostFacts& facts,
                                                   WidgetDeviceRegistry& registry, const QDateTime& now,
                                                   const SymbolExists& symbolExists);

// The sample feed named by the stored override: a scenario's raw value, or "custom" for custom; none for any other
// text, the empty one included. The version and language are the caller's to set.
std::optional<widgetmodel::WidgetSnapshot>
makeSampleFeedSnapshot(const QString& override, const WidgetCustomSample& custom, const QDateTime& now);

} // namespace widgetbridge
