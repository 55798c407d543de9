#pragma once

#include "platform/PowerSources.h"
#include "platform/Result.h"
#include "platform/SmcUserClient.h"
#include "sim/AccessibilityModel.h"
#include "sim/AppEnergyModel.h"
#include "sim/AuthorizationModel.h"
#include "sim/BatteryModel.h"
#include "sim/BluetoothModel.h"
#include "sim/ClassicBluetoothModel.h"
#include "sim/HapticModel.h"
#include "sim/HidDeviceModel.h"
#include "sim/LoginItemModel.h"
#include "sim/MachineConfig.h"
#include "sim/NotificationModel.h"
#include "sim/PhoneModel.h"
#include "sim/PowerAssertionModel.h"
#include "sim/PowerUIModel.h"
#include "sim/RegistryModel.h"
#include "sim/SmcDriver.h"
#include "sim/SmcKeyTable.h"
#include "sim/SystemModel.h"
#include "sim/SystemSoundModel.h"
#include "sim/UsbDeviceModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace sim {

// One simulated Mac: its battery and adapter physics, the power-source list, the
// I/O registry, the SMC and the system facts, all derived from one state so that
// every view agrees on every read. Time moves only through advance(), tick() and sleep().
//
// Not thread-safe; callers serialise (MachineService, InProcessChannel).
class Machine {
public:
    // Called once each time the published power-source list changes (powerSources()).
    using ChangeCallback = std::function<void()>;

    // The defaults: an Apple-silicon laptop on battery at 62 %.
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const QString& scenarioName() const { return scenarioName_; }
    void setScenarioName(QString name) { scenarioName_ = std::move(name); }
    const QString& description() const { return description_; }
    void setDescription(QString text) { description_ = std::move(text); }

    // --- time --------------------------------------------------------------------------------
    // What a sleeping Mac draws, in W: the memory kept alive and little else.
    static constexpr double kSleepLoadWatts = 0.1;

    // How often the battery's gauge reports at rest, in simulated seconds. A Mac's power-source description changes
    // when the gauge reports (about once a minute at rest), not with every millivolt the pack drifts by, and each
    // change wakes every client that follows the power sources.
    static constexpr double kGaugePeriodSeconds = 60;

    // Moves the physics forward by seconds of simulated time (not scaled), as asked for ("step"): the power-source
    // description is refreshed at once.
    void advance(double seconds);
    // advance() as the clock's own tick (MachineService::tick). The description's measured values (voltage, current,
    // the time estimates, …) are refreshed at most once per kGaugePeriodSeconds; a discrete change
    // (sameDiscreteFacts(), PowerSourceList.h) is published at once, with fresh measured values.
    void tick(double seconds);
    // advance() while asleep: the adapter as it is, the load at most kSleepLoadWatts; the awake load returns after.
    void sleep(double seconds);
    // The machine's clock, in ms since the epoch: the wall clock when the machine was made, then moved only by
    // advance() and sleep(), each of which sends the clock event (SimProtocol.h) before any power-source change.
    qint64 clockMs() const;
    // Simulated seconds per real second, for MachineService::tick. 0 pauses.
    double speed() const { return speed_; }
    platform::Result<void, QString> setSpeed(double factor);

    // --- control -----------------------------------------------------------------------------
    // Connects the adapter; without watts it keeps the adapter's rating.
    platform::Result<void, QString> plug(std::optional<double> watts = std::nullopt);
    void unplug();
    platform::Result<void, QString> setLevel(double percent);
    // Forces the battery current (mA, positive into the battery); nullopt returns to the model.
    void setCurrentOverride(std::optional<int> milliamps);
    platform::Result<void, QString> setTemperature(double celsius);
    void setLowPowerMode(bool on);
    // Any other switch by dotted path (MachineSettings).
    platform::Result<void, QString> set(const QString& path, const QJsonValue& value);
    // Treats the present state as long established: no estimating window (after loading a scenario).
    void settle();

    // --- what powers the Mac: the charger and the cable -------------------------------------------
    const ChargerConfig& charger() const { return charger_; }
    const CableConfig& cable() const { return cable_; }
    // Replaces the charger, with the adapter's watts, name (nullopt: none in the details; empty: named after its
    // watts) and output voltage (that of the offer in use). A charger of kind none is nothing plugged in: the adapter
    // disconnects and keeps its rating and name. Otherwise the adapter stays connected or not as it was. The caller
    // has checked the values.
    void setCharger(const ChargerConfig& charger, double watts, const std::optional<QString>& name);
    void setCable(const CableConfig& cable);

    // --- battery and power sources -----------------------------------------------------------
    // The physics as it is now; the registry's gauge entry and the SMC show these values live.
    const BatteryModel& battery() const { return battery_; }
    BatteryReading batteryReading() const { return battery_.reading(); }
    // The power-source list as last published: refreshed by every request, and by the ticks as tick() says.
    const std::optional<platform::PowerSourcesSnapshot>& powerSources() const { return published_; }

    // --- registry ----------------------------------------------------------------------------
    const RegistryModel& registry() const { return registry_; }

    // --- SMC ---------------------------------------------------------------------------------
    const SmcKeyTable& smcKeys() const { return smcKeys_; }
    platform::KernReturn smcOpen(platform::RegistryEntryId service, std::uint32_t type,
                                 platform::SmcUserClient::Connection* connection);
    platform::KernReturn smcClose(platform::SmcUserClient::Connection connection);
    platform::KernReturn smcCall(platform::SmcUserClient::Connection connection, std::uint32_t selector,
                                 const QByteArray& input, std::size_t outputCapacity, QByteArray* output);
    // A write outside the user client (the CLI): the SMC result byte.
    std::uint8_t smcWrite(std::uint32_t key, const QByteArray& bytes);
    // The cable light's value as last written to ACLC; nullopt on a Mac without the key.
    std::optional<int> cableLed() const;

    // --- system, displays, applications ------------------------------------------------------
    const SystemModel& system() const { return system_; }
    std::int32_t displayBrightness(std::uint32_t display, double* brightness) const;
    std::int32_t setDisplayBrightness(std::uint32_t display, double brightness);
    bool terminateApp(std::int64_t pid) { return system_.terminate(pid); }
    void recordOpenedApplication(const QString& bundlePath) { system_.recordOpenedApplication(bundlePath); }
    void recordOpenedURL(const QString& url) { system_.recordOpenedURL(url); }
    void recordRevealedFile(const QString& path) { system_.recordRevealedFile(path); }
    void setNextSavePanelAnswer(std::optional<QString> path) { system_.setNextSavePanelAnswer(std::move(path)); }
    std::optional<QString> runSavePanel(SystemModel::ShownSavePanel panel)
    {
        return system_.runSavePanel(std::move(panel));
    }
    bool forceTerminateApp(std::int64_t pid) { return system_.forceTerminate(pid); }
    bool isAppTerminated(std::int64_t pid) const { return system_.isTerminated(pid); }
    // The kernel's boot time becomes now (the processes that ran on the Mac are the caller's business).
    void reboot() { system_.reboot(); }

    // --- user notifications ------------------------------------------------------------------
    NotificationModel& notifications() { return notifications_; }
    const NotificationModel& notifications() const { return notifications_; }

    // --- the trackpad's haptics ----------------------------------------------------------------
    HapticModel& haptics() { return haptics_; }
    const HapticModel& haptics() const { return haptics_; }
    // --- the system's named sounds and its beep ------------------------------------------------
    SystemSoundModel& systemSounds() { return systemSounds_; }
    const SystemSoundModel& systemSounds() const { return systemSounds_; }

    // --- the running apps, their energy and their processes -----------------------------------------
    AppEnergyModel& apps() { return apps_; }
    const AppEnergyModel& apps() const { return apps_; }

    // --- Notification Center's user interface, as Accessibility clients see it -----------------------
    AccessibilityModel& accessibility() { return accessibility_; }
    const AccessibilityModel& accessibility() const { return accessibility_; }

    // --- the charge limit of macOS (PowerUI) ---------------------------------------------------
    // The framework and the limit behind it. After changing it through the non-const reference (a framework call,
    // a user edit), call powerUIChanged() so that the physics follows.
    PowerUIModel& powerUI() { return powerUI_; }
    const PowerUIModel& powerUI() const { return powerUI_; }
    void powerUIChanged() { afterMutation(); }

    // --- the password prompt for administrator rights ----------------------------------------
    AuthorizationModel& authorization() { return authorization_; }
    const AuthorizationModel& authorization() const { return authorization_; }

    // --- the main application's login item ----------------------------------------------------
    LoginItemModel& loginItem() { return loginItem_; }
    const LoginItemModel& loginItem() const { return loginItem_; }

    // --- the power manager's assertions -------------------------------------------------------
    PowerAssertionModel& powerAssertions() { return powerAssertions_; }
    const PowerAssertionModel& powerAssertions() const { return powerAssertions_; }

    // --- Bluetooth LE: the radio, the app's permission, the centrals and the advertisers ------------
    // Changes that speak to the centrals take a send callback; pass one that calls sendEvent.
    BluetoothModel& bluetooth() { return bluetooth_; }
    const BluetoothModel& bluetooth() const { return bluetooth_; }

    // --- classic Bluetooth: the paired devices and their notifications ------------------------------
    ClassicBluetoothModel& classicBluetooth() { return classicBluetooth_; }
    const ClassicBluetoothModel& classicBluetooth() const { return classicBluetooth_; }

    // --- the registry's HID accessories and its notification ports ----------------------------------
    HidDeviceModel& hid() { return hid_; }
    const HidDeviceModel& hid() const { return hid_; }

    // --- the devices on the USB buses, in the registry's two USB classes ---------------------------
    UsbDeviceModel& usb() { return usb_; }
    const UsbDeviceModel& usb() const { return usb_; }

    // --- the iPhones and iPads the lockdown shim reaches, and their watches ----------------------------
    // Changes that the shim's subscribers notice answer their events; the requests send them through sendEvent.
    PhoneModel& phones() { return phones_; }
    const PhoneModel& phones() const { return phones_; }

    // --- observation -------------------------------------------------------------------------
    void setChangeCallback(ChangeCallback callback) { changeCallback_ = std::move(callback); }
    // The models that speak to their clients unasked (the radio, advertisements, registry notifications) send their
    // events through this; the service hands them to its subscribers.
    using EventCallback = std::function<void(const QString& event, const QJsonObject& fields)>;
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }
    void sendEvent(const QString& event, const QJsonObject& fields) const
    {
        if (eventCallback_) eventCallback_(event, fields);
    }
    // A readable summary of the whole machine.
    QJsonObject status() const;

    // The configuration behind the model, for reports and tests.
    const RegistryConfig& registryConfig() const { return registryConfig_; }
    const SmcConfig& smcConfig() const { return smcConfig_; }
    const PowerSourceConfig& powerSourceConfig() const { return powerSourceConfig_; }

private:
    friend class MachineSettings;

    // Re-derives the registry layout and the SMC key table from the configuration.
    void rebuild();
    // Feeds the SMC's charge controls to the physics.
    void applyControls();
    // After a request: applyControls(), then publishes the description at once.
    void afterMutation();
    // After a tick of seconds: applyControls(), then publishes the description when the gauge reports or a discrete
    // fact changed.
    void afterTick(double seconds);
    // Moves the physics and the clock; false for a step that is not a positive finite number of seconds.
    bool runPhysics(double seconds);
    // Makes the present description the published one, reporting it when it differs.
    void publish();
    // Sends the power-state event when Low Power Mode differs from what was last announced.
    void announceLowPowerMode();
    // Moves the clock by seconds and tells the subscribers.
    void moveClock(double seconds);
    void onSmcWrite(std::uint32_t key);
    void onRefusedSmcWrite(std::uint32_t key);

    QString scenarioName_;
    QString description_;
    BatteryModel battery_;
    SystemModel system_;
    NotificationModel notifications_;
    HapticModel haptics_;
    SystemSoundModel systemSounds_;
    AppEnergyModel apps_;
    AccessibilityModel accessibility_;
    PowerUIModel powerUI_;
    PowerAssertionModel powerAssertions_;
    AuthorizationModel authorization_;
    LoginItemModel loginItem_;
    ClassicBluetoothModel classicBluetooth_;
    BluetoothModel bluetooth_;
    PhoneModel phones_;
    PowerSourceConfig powerSourceConfig_;
    RegistryConfig registryConfig_;
    SmcConfig smcConfig_;
    ChargerConfig charger_;
    CableConfig cable_;
    RegistryModel registry_;
    // After the registry, which it adds its entries to; its events go out through sendEvent.
    HidDeviceModel hid_{registry_,
                        [this](const QString& event, const QJsonObject& fields) { sendEvent(event, fields); }};
    // After the HID model, whose notification ports report its entries coming and going.
    UsbDeviceModel usb_{registry_, [this](platform::RegistryEntryId entry, const QString& className, bool appeared) {
                            hid_.notifyEntry(entry, className,
                                             appeared ? HidDeviceModel::NotificationType::matched
                                                      : HidDeviceModel::NotificationType::terminated);
                        }};
    SmcKeyTable smcKeys_;
    SmcDriver smc_{smcKeys_};
    double speed_ = 1.0;
    qint64 clockStartMs_ = 0;
    double clockSeconds_ = 0;
    ChangeCallback changeCallback_;
    EventCallback eventCallback_;
    std::optional<platform::PowerSourcesSnapshot> published_;
    // The physics behind published_, for the discrete facts, and the simulated seconds since it was published.
    BatteryReading publishedReading_;
    double sinceGaugeReport_ = 0;
    bool announcedLowPowerMode_ = false;
};

} // namespace sim
