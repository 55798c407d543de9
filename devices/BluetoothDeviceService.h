#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceScanMode.h"
#include "devices/DeviceSettingKeys.h"
#include "devices/DeviceSourceContext.h"
#include "devices/mobile/CompanionWatchSource.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace battery {
class AlertManager;
class BatteryService;
} // namespace battery
namespace platform {
class Bluetooth;
class ClassicBluetooth;
class Registry;
class UserDefaults;
} // namespace platform

namespace devices {

class BLEContinuitySource;
class GATTBatterySource;
class IOBluetoothKVCSource;
class IORegHIDSource;
class LogitechHIDPPSource;

// The one owner of what the application knows about the devices around the Mac: it creates the readers lazily and
// starts and stops them after the monitoring and Watch relay switches, onboarding and the Bluetooth permission,
// keeps one collection per reader, merges them into one ordered list (one entry per physical accessory), hides what
// the user hid, and chooses how eagerly the readers scan from the Mac's battery, the device alerts, the pins and the
// dropdown. Main thread only; everything handed in outlives the service except the battery service and the alert
// manager, which are held weakly.
class BluetoothDeviceService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMonitoringEnabledKey = devicesettings::kMonitoringEnabled.name;
    static constexpr const char* kAppleWatchRelayEnabledKey = devicesettings::kAppleWatchRelayEnabled.name;
    static constexpr const char* kHiddenDeviceIDsKey = "hiddenBluetoothDeviceIDs";
    // Bound to nothing: the list order is fixed.
    static constexpr const char* kSortOrderKey = "bluetoothDeviceSortOrder";
    static constexpr const char* kHasCompletedOnboardingKey =
        foundation::onboardingsettings::kHasCompletedOnboarding.name;
    // Posted by the pins manager, with no object, after a pin was added or removed.
    static constexpr const char* kPinsDidChangeNotification = "MenuBarDevicePinsDidChange";

    using ScanMode = DeviceScanMode;
    // One reader's devices as it handed them over last, by id: ordered, so the merge never depends on hashing.
    using DeviceMap = std::map<QString, BluetoothDevice>;
    // The readings the merge treats as one physical device, the founding reading first.
    using IdentityGroup = std::vector<BluetoothDevice>;

    // One developer mock device's level and charging state.
    struct MockSetting {
        int percent = 50;
        bool isCharging = false;
        bool operator==(const MockSetting&) const = default;
    };

    struct Backends {
        platform::Bluetooth& bluetooth;
        platform::Registry& registry;
        platform::ClassicBluetooth& classicBluetooth;
    };
    struct Dependencies {
        platform::UserDefaults& defaults;
        // Where "MenuBarDevicePinsDidChange" arrives.
        platform::NotificationCenter& notifications;
        DeviceSourceContext context;
        Backends backends;
        // May be null: the Mac then counts as at 100 % and charging.
        battery::BatteryService* battery = nullptr;
        // Whether any device is pinned to the menu bar; none counts as no pins.
        std::function<bool()> hasPins = {};
    };

    // Starts what the settings allow and logs "BluetoothDeviceService initialized (monitoring ON|OFF)".
    explicit BluetoothDeviceService(Dependencies dependencies, QObject* parent = nullptr);
    ~BluetoothDeviceService() override;

    // What each reader handed over last; each reader replaces its own map whole, on the main thread, then calls
    // recomputeDevices().
    DeviceMap ioregDevices;
    DeviceMap bleDevices;
    DeviceMap kvcDevices;
    DeviceMap gattDevices;
    DeviceMap hidppDevices;
    DeviceMap watchDevices;

    // The merged, ordered list, hidden devices included.
    const std::vector<BluetoothDevice>& devices() const { return devices_; }
    // devices() without those whose every alias id is hidden; computed at every call.
    std::vector<BluetoothDevice> visibleDevices() const;
    // "hiddenBluetoothDeviceIDs" split at ",", empty pieces dropped, nothing trimmed.
    QSet<QString> hiddenIDs() const;
    // Every alias id of the device is in `hidden` (a device without ids is never hidden).
    static bool isHidden(const BluetoothDevice& device, const QSet<QString>& hidden);
    // Stores "hiddenBluetoothDeviceIDs" as given and announces it (hiddenIDsChanged); the writer joins the ids.
    void setHiddenIDsRaw(const QString& raw);

    // "bluetoothMonitoringEnabled" (default on). Setting it always logs and runs the switch's handler.
    bool isEnabled() const;
    void setIsEnabled(bool enabled);
    // "appleWatchRelayEnabled" (default off).
    bool isAppleWatchRelayEnabled() const;
    void setIsAppleWatchRelayEnabled(bool enabled);
    void startWatchRelayIfNeeded();

    const CompanionWatchSource::Status& watchRelayStatus() const { return watchRelayStatus_; }
    // The relay's report of a new status.
    void setWatchRelayStatus(const CompanionWatchSource::Status& status);

    // The readers, each created on first use and kept.
    IORegHIDSource& ioregSource();
    BLEContinuitySource& bleSource();
    IOBluetoothKVCSource& kvcSource();
    GATTBatterySource& gattSource();
    LogitechHIDPPSource& hidppSource();
    CompanionWatchSource& watchSource();

    // Keeps the alert manager weakly and follows its changes for the scan mode.
    void observeAlertManager(battery::AlertManager& alertManager);

    // Onboarding has just completed: the readers that wait for it start as their conditions allow, then the scan
    // mode is recomputed.
    void startSourcesAfterOnboarding();

    DeviceScanMode scanMode() const { return scanMode_; }
    // Recomputes the scan mode; a change is logged ("BluetoothDeviceService scan mode → <name>") and handed to the
    // readers and the Watch relay.
    void updateScanMode();

    bool menuBarVisible() const { return menuBarVisible_; }
    // The dropdown's showing (true) and hiding (false); only a change does anything.
    void setMenuBarVisible(bool visible);
    void clearMenuBarVisible() { setMenuBarVisible(false); }
    // The refresh button: every running reader looks again at once.
    void refreshNow();

    // Developer mock devices, in memory only.
    const std::map<QString, MockSetting>& mockSettings() const { return mockSettings_; }
    // None switches the mock off.
    void setMockSetting(const QString& id, std::optional<MockSetting> setting);
    void clearMockDevices();
    // The default setting of one built-in mock: its lowest level (50 for an unknown id) and whether it charges.
    static MockSetting mockDevice(const QString& id);
    // The eight templates, built once.
    static const std::vector<BluetoothDevice>& builtInMockDevices();
    // The mocks that are on, in template order.
    std::vector<BluetoothDevice> mockDevices() const;

    // The device block of the support report, ending in one line break.
    QString diagnosticsReport();

    // One reader's list keyed by id, one device per id: of two with one id the one with more batteries stays, on a
    // tie the later one. A list that held an id more than once logs "<source>: collapsed duplicate device IDs [a, b]".
    DeviceMap collapseDuplicateIDs(const std::vector<BluetoothDevice>& devices, const QString& sourceName);
    // Rebuilds the merged list from the readers' collections and the mocks, logs what appeared and vanished, and
    // publishes it (devicesChanged) when it changed. Virtual so a test can record the readers' hand-overs.
    virtual void recomputeDevices();

    // The identity test: equal address keys, or (without two keys) one kind family and whole-word names.
    static bool isSameDevice(const BluetoothDevice& a, const BluetoothDevice& b);
    // The 12 lower-case hexadecimal digits of a "hid:" or "kvc:" id, or none.
    static std::optional<QString> addressKey(const BluetoothDevice& device);
    static QString kindFamily(DeviceKind kind);
    // Lower-cased, only letters, numbers and U+0020 kept, trimmed.
    static QString normalizedName(const QString& name);
    // Lowest level first (none last), then by name, localized and case-insensitive; stable.
    static void sortDevices(std::vector<BluetoothDevice>& devices);
    // One device from one identity group.
    static BluetoothDevice mergeGroup(const IdentityGroup& group);
    // Normalized factory names to the kinds that carry them.
    static const std::map<QString, std::vector<DeviceKind>>& factoryNameKinds();
    // Joins one-to-one pairs of a classic-Bluetooth and an advertisement group under factory names; each pair is
    // logged once per run.
    void mergeFactoryNames(std::vector<IdentityGroup>& groups);
    static bool factoryNamesMatch(std::size_t kvcIndex, std::size_t bleIndex, const std::vector<IdentityGroup>& groups);
    // Not empty, only "0123456789abcdef:-" once lower-cased, and exactly 12 hexadecimal digits.
    static bool looksLikeBluetoothAddress(const QString& text);

Q_SIGNALS:
    void devicesChanged(const std::vector<BluetoothDevice>& devices);
    // After setIsEnabled() changed the stored value.
    void isEnabledChanged(bool enabled);
    // After setIsAppleWatchRelayEnabled().
    void appleWatchRelayEnabledChanged(bool enabled);
    void scanModeChanged(DeviceScanMode mode);
    void watchRelayStatusChanged(const CompanionWatchSource::Status& status);
    void mockSettingsChanged();
    // After setHiddenIDsRaw(): visibleDevices() may have changed without devices() changing.
    void hiddenIDsChanged();

protected:
    // For a test double that records hand-overs: only the fields, nothing started.
    struct RecordingOnly {};
    BluetoothDeviceService(RecordingOnly, Dependencies dependencies, QObject* parent = nullptr);

    // Where the service's and the merge's lines go.
    virtual void logDeviceLine(const QString& line);

private:
    bool onboardingCompleted() const;
    bool bluetoothAllowedAlways() const;
    // The start step shared by creation, the switch and onboarding.
    void startAllowedSources();
    void copyMacBattery();
    // What a switch turning on or off does, for every writer (the settings page, an outside defaults write).
    void applyMonitoring(bool enabled);
    void applyWatchRelay(bool enabled);

    Dependencies deps_;
    std::vector<BluetoothDevice> devices_;
    // The readers' collections the last merge was made from, kept while no mock is on (mocks carry the time they
    // were merged at): the same collections again merge to the same list, so that merge is skipped.
    std::optional<std::array<DeviceMap, 6>> lastMergeInput_;
    DeviceScanMode scanMode_ = DeviceScanMode::normal;
    bool menuBarVisible_ = false;
    int macBatteryPercent_ = 100;
    bool macIsCharging_ = true;
    QPointer<battery::BatteryService> battery_;
    QPointer<battery::AlertManager> alertManager_;
    QMetaObject::Connection batterySubscription_;
    QMetaObject::Connection alertManagerSubscription_;
    platform::ObserverToken pinsSubscription_;
    std::map<QString, MockSetting> mockSettings_;
    std::unique_ptr<IORegHIDSource> ioregSource_;
    std::unique_ptr<BLEContinuitySource> bleSource_;
    std::unique_ptr<IOBluetoothKVCSource> kvcSource_;
    std::unique_ptr<GATTBatterySource> gattSource_;
    std::unique_ptr<LogitechHIDPPSource> hidppSource_;
    std::unique_ptr<CompanionWatchSource> watchSource_;
    CompanionWatchSource::Status watchRelayStatus_;
    std::set<QString> loggedFactoryMerges_;
    // Held by posted deliveries, which do nothing once the service is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    platform::Setting<bool> monitoringEnabled_{deps_.defaults, devicesettings::kMonitoringEnabled};
    platform::Setting<bool> watchRelayEnabled_{deps_.defaults, devicesettings::kAppleWatchRelayEnabled};
    platform::ObserverToken monitoringObserver_;
    platform::ObserverToken watchRelayObserver_;
};

} // namespace devices
