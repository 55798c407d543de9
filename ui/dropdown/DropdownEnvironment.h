#pragma once

#include "devices/BluetoothAuthorization.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/InterfacePreferences.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QWidget;
namespace devices {
class BluetoothDeviceService;
} // namespace devices
namespace energy {
class EnergySamplerService;
} // namespace energy
namespace battery {
class BatteryService;
} // namespace battery
namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power
namespace charging {
class ChargingService;
class LowPowerModeController;
} // namespace charging
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace whatsnew {
class TranslationFeedbackManager;
} // namespace whatsnew
namespace platform {
class HapticFeedback;
class NotificationCenter;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace dropdown {

// What the dropdown's actions reach outside the panel; the shell fills them. An empty function does nothing (or
// answers its documented default).
struct DropdownActions {
    // Closes the application's key window: the dropdown itself when the user acts in it; nothing without one.
    std::function<void()> closeKeyWindow;
    // Opens the settings window (the scene "settings") and brings the application to the front.
    std::function<void()> openSettingsWindow;
    // A settings window is on screen now; empty: none is.
    std::function<bool()> settingsWindowShown;
    // Tells the settings window on screen to show the page of this raw value ("App Usage"); nothing without one.
    std::function<void(const QString& pageRawValue)> navigateSettings;
    // Opens a URL with the workspace (System Settings panes); the result is ignored.
    std::function<void(const QUrl&)> openURL;
    // A user-initiated check for updates.
    std::function<void()> checkForUpdates;
    // The feedback mail, after the confirmation outside English.
    std::function<void()> confirmFeedbackMail;
    // Logs "🛑 Terminating app: " + reason and quits from the main queue.
    std::function<void(const QString& reason)> terminate;
    // The current assignment of an action, none when the user cleared it; empty: the built-in defaults.
    std::function<std::optional<foundation::AmbrelShortcut>(foundation::ShortcutAction)> shortcut;
    // The application's Bluetooth permission now; empty: allowed.
    std::function<devices::BluetoothAuthorization()> bluetoothAuthorization;
    // The system's scroll-bar style now; empty: overlay.
    std::function<platform::ScrollerStyle()> preferredScrollerStyle;
    // The visible frame of the main screen (Qt global coordinates), none without a screen; empty: the primary
    // screen's available geometry.
    std::function<std::optional<QRect>()> mainScreenVisibleFrame;
    // The bundle's short version, none when missing or not a string.
    std::function<std::optional<QString>()> shortVersion;
    // Opens the energy data panel (the database's figures, export and wipe); empty: the developer section offers none.
    std::function<void()> openEnergyDataPanel;
    // Opens the widget playground (or brings it forward); empty: the Widgets card offers no button.
    std::function<void()> openWidgetPlayground;
};

// The services and actions every view of the dropdown reads. Main thread only; every reference outlives the
// dropdown.
struct DropdownEnvironment {
    battery::BatteryService& battery;
    charging::ChargingService& charging;
    charging::LowPowerModeController& lowPowerMode;
    devices::BluetoothDeviceService& bluetooth;
    energy::EnergySamplerService& energy;
    whatsnew::TranslationFeedbackManager& translationFeedback;
    foundation::LocalizationManager& localization;
    platform::UserDefaults& defaults; // the standard domain
    platform::NotificationCenter& notifications;
    platform::Scheduler& scheduler;
    platform::HapticFeedback& haptics;
    foundation::LogManager& log;
    DropdownActions actions;
    // The battery section's power-flow card reads these, asked for when the section first expands (the services
    // start polling the Mac once made); empty or null, the section shows no card.
    std::function<power::USBPeripheralService*()> peripherals = {};
    std::function<power::ChargerCheckService*()> chargerCheck = {};
    // Builds the developer section under `parent` while "developerModeVisible" is true; empty in a build without the
    // developer tools, and then the flag is ignored.
    std::function<QWidget*(QWidget* parent)> developerSection = {};
};

} // namespace dropdown
