/*
 * Reduces the change signals of the battery, device, pin, language and charging services to one
 * changed() without a payload, and copies their current values into a WidgetLiveState on request.
 * The constructor does the first half and read() the second, and they share nothing but the
 * service references. No value is kept between a signal and a read, so a receiver of changed()
 * learns that something moved and calls read() to see what. The Bluetooth permission and the radio
 * state have no connection here, so a change in them shows at the next read() that something else
 * causes.
 */
#include "widgets/bridge/LiveWidgetSources.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "devices/BLEContinuitySource.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/LocalizationManager.h"
#include "platform/Bluetooth.h"

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace charging;

namespace widgetbridge {

LiveWidgetSources::LiveWidgetSources(Services services, QObject* parent) : WidgetSources(parent), services_(services)
{
    BatteryService* battery = &services_.battery;
    // Every connection uses this one lambda with the object itself as context, so Qt drops them
    // all when it is destroyed. Nothing is merged here: three signals in one turn give three
    // changed(), and the receiver has to do its own debouncing.
    const auto relay = [this] { Q_EMIT changed(); };
    connect(battery, &BatteryService::percentChanged, this, relay);
    connect(battery, &BatteryService::isChargingChanged, this, relay);
    connect(battery, &BatteryService::isLowPowerModeChanged, this, relay);
    connect(battery, &BatteryService::timeRemainingChanged, this, relay);
    connect(battery, &BatteryService::isSystemHoldingChargeChanged, this, relay);
    connect(battery, &BatteryService::detectedHasBatteryChanged, this, relay);
    connect(battery, &BatteryService::simulateNoBatteryChanged, this, relay);
    connect(battery, &BatteryService::batteryHealthChanged, this, relay);
    connect(battery, &BatteryService::fakeBatteryEnabledChanged, this, relay);
    connect(battery, &BatteryService::fakeBatteryPercentChanged, this, relay);
    connect(battery, &BatteryService::fakeIsChargingChanged, this, relay);
    connect(&services_.devices, &BluetoothDeviceService::devicesChanged, this, relay);
    connect(&services_.pins, &MenuBarDevicePinsManager::pinsChanged, this, relay);
    connect(&services_.localization, &LocalizationManager::languageChanged, this, relay);
    connect(&services_.charging, &ChargingService::changed, this, relay);
}

WidgetLiveState LiveWidgetSources::read() const
{
    const BatteryService& battery = services_.battery;
    const ChargingService& charging = services_.charging;
    WidgetLiveState state;
    state.mac.effectivePercent = battery.effectivePercent();
    state.mac.effectiveIsCharging = battery.effectiveIsCharging();
    state.mac.effectiveIsLowPowerMode = battery.effectiveIsLowPowerMode();
    state.mac.fakeBatteryEnabled = battery.fakeBatteryEnabled();
    state.mac.timeRemaining = battery.timeRemaining();
    // Two different holds land in state.mac: this one is the battery service's, while
    // isHoldingCharge below is the charging service's. They are separate facts and must not be
    // merged.
    state.mac.isSystemHoldingCharge = battery.isSystemHoldingCharge();
    state.mac.detectedHasBattery = battery.detectedHasBattery();
    state.mac.simulateNoBattery = battery.simulateNoBattery();
    state.mac.hasHealthData = battery.hasHealthData();
    state.mac.batteryHealth = battery.batteryHealth();
    state.mac.manageEnabled = charging.manageEnabled();
    state.mac.chargeLimitOverrideActive = charging.chargeLimitOverrideActive();
    state.mac.limitPercent = charging.limitPercent();
    state.mac.isHoldingCharge = charging.isHoldingCharge();
    state.mac.isDischargingByUs = charging.isDischargingByUs();

    // The constness of read() does not reach through the reference members, which is how a const
    // method gets a non-const device service here and can call bleSource() on it below.
    BluetoothDeviceService& devices = services_.devices;
    state.monitoringEnabled = devices.isEnabled();
    state.visibleDevices = devices.visibleDevices();
    state.hiddenIDs = devices.hiddenIDs();
    // One entry per pin, in the pins' order, so two pins give two alias lists.
    for (const MenuBarDevicePin& pin : services_.pins.pins())
        state.pinAliases.push_back(pin.aliasIDs);
    const AppLanguage language = services_.localization.language();
    // With the "system" setting languageCode keeps its default, which tells a reader that no
    // language was chosen in the app.
    if (language.rawValue() != QLatin1String("system")) state.languageCode = services_.localization.effectiveCode();
    // Read once into the state, and the test below uses that copy, so the permission and the radio
    // state in one result belong together. If either condition fails, bleSource() is not called at
    // all; if there is no central manager, centralState keeps its default.
    state.authorization = services_.bluetooth.authorization();
    // Only an allowed, monitoring app has a radio state worth telling; the source is made on first use.
    if (state.monitoringEnabled && state.authorization == platform::kBluetoothAllowedAlways)
        if (const platform::BluetoothCentral* central = devices.bleSource().centralManager())
            state.centralState = central->state();
    return state;
}

} // namespace widgetbridge
