#pragma once

#include "devices/MenuBarDevicePinsManager.h"
#include "devices/MenuBarDeviceStrip.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>

#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

namespace devices {

// The pins manager over the standard user defaults: the pins under "menuBarPinnedDevices" (the format of
// encodeMenuBarPins), the icon's place under "menuBarAmbrelIconIndex", "MenuBarDevicePinsDidChange" posted after a
// pin was added or removed, and the segments refreshed from the device list and every 60 s on the scheduler.
//
// Stored pins that do not decode count as no pins, as every other reader of the key has them; before the next
// save overwrites them the bad data is copied to "menuBarPinnedDevicesUnreadable" and logged, so no pins are lost
// silently. A renewal of a connected pin's lastSeen alone changes nothing a user sees, so it is kept in memory
// (pins() has it, pinsChanged is not emitted) and stored with the next real change, after an hour, or when the
// manager goes; every other change is stored and published at once. Stored ages are then at most an hour behind,
// which only decides grace or missing for a pin that stays away after a crash.
//
// Main thread only: the mutating operations stop the process when called from another thread. Everything handed
// in must outlive the manager; the tick holds it weakly.
class DefaultsMenuBarDevicePinsManager final : public MenuBarDevicePinsManager {
    Q_OBJECT
public:
    // The pins are kPinnedDevices; this holds their bytes that did not decode, set aside.
    static inline const platform::SettingKey<QByteArray> kUnreadablePins{"menuBarPinnedDevicesUnreadable", QByteArray(),
                                                                         platform::settingread::dataOnly};
    static constexpr const char* kIconIndexKey = "menuBarAmbrelIconIndex";
    static constexpr const char* kPinsDidChangeNotification = "MenuBarDevicePinsDidChange";
    static constexpr platform::Duration kTickInterval{60'000};
    // The tick may come this much late together with other wake-ups.
    static constexpr platform::Duration kTickTolerance{10'000};
    static constexpr platform::Duration kLastSeenSaveInterval{3'600'000};

    struct Dependencies {
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        // The symbol catalogue's "can this be drawn"; required (the UI's kit supplies it).
        SymbolExists symbolExists;
        // The settings set to "auto" when the first pin is added: the menu-bar icon's colours, which the UI owns.
        std::vector<const platform::SettingKey<QString>*> autoOnFirstPin = {};
    };

    // Loads the stored pins and icon place, starts the tick when pins exist and computes the first segments
    // (grace and missing only, by age, until a device list arrives).
    explicit DefaultsMenuBarDevicePinsManager(Dependencies dependencies, QObject* parent = nullptr);
    ~DefaultsMenuBarDevicePinsManager() override;

    // MenuBarDevicePinsManager:
    void update(const std::vector<BluetoothDevice>& devices, bool monitoringEnabled) override;
    const std::vector<MenuBarDevicePin>& pins() const override { return pins_; }
    const std::vector<MenuBarDeviceSegment>& segments() const override { return segments_; }
    std::int64_t ambrelIconIndex() const override { return ambrelIconIndex_; }
    void setAmbrelIconIndex(std::int64_t index) override;
    bool isPinned(const BluetoothDevice& device) const override;
    void pin(const BluetoothDevice& device) override;
    void unpin(const BluetoothDevice& device) override;
    void removePin(const QString& pinID) override;
    void moveItem(const QString& draggedID, const QString& targetID) override;

    // Rebuilds the segments from the pins, the last device list, the switch and the clock; publishes and logs
    // only a real change.
    void recomputeSegments();
    bool isTicking() const { return tick_.has_value(); }

private:
    void requireMainThread(const char* operation) const;
    void loadPins();
    void savePins();
    void setPins(std::vector<MenuBarDevicePin> pins);
    // Keeps renewed lastSeen times in memory; stores them once kLastSeenSaveInterval has passed since the last save.
    void renewLastSeen(std::vector<MenuBarDevicePin> pins);
    void updateTickTimer();
    void setIconColorsToAutoOnFirstPin();

    Dependencies deps_;
    std::vector<MenuBarDevicePin> pins_;
    std::vector<MenuBarDeviceSegment> segments_;
    std::int64_t ambrelIconIndex_ = kDefaultAmbrelIconIndex;
    std::vector<BluetoothDevice> latestDevices_;
    bool monitoringEnabled_ = true;
    std::optional<platform::TimerHandle> tick_;
    // The stored bytes that did not decode, until they are copied aside before the first save.
    std::optional<QByteArray> unreadable_;
    std::optional<QDateTime> lastSaved_;
    bool renewalUnsaved_ = false;
};

} // namespace devices
