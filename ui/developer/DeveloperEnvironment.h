#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "platform/Scheduler.h"
#include "ui/developer/DeveloperDataActions.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace devices {
class GATTDiagnostic;
class MenuBarDevicePinsManager;
} // namespace devices
namespace dropdown {
struct DropdownEnvironment;
} // namespace dropdown
namespace battery {
class AlertManager;
class SoundPlayer;
class SoundRegistry;
} // namespace battery

namespace developer {

// What the developer tools reach besides the dropdown's own services; the shell fills it in a build with the tools.
// An empty function does nothing: the tool logs that it is not wired and stands down.
struct DeveloperActions {
    // Shows a battery toast through the toast presenter (queued behind one that shows).
    std::function<void(const overlays::ToastContent&)> showToast;
    std::function<void(const battery::BatteryAlert&, const devices::BluetoothDevice&,
                       std::optional<std::int64_t> displayPercent)>
        showDeviceToast;
    // One Accessibility scan that closes a system battery notification it finds.
    std::function<void(const QString& reason, bool detail)> scanAndDismissBatteryAlert;
    // A system notification: identifier, title, body.
    std::function<void(const QString& identifier, const QString& title, const QString& body)> postNotification;
    // A forced publication of the widget snapshot with a reason beginning "dev-".
    std::function<void(const QString& reason)> forceWidgetPublish;
    // Opens the widget playground window, or brings the open one forward.
    std::function<void()> openWidgetPlayground;
    // The widgets' background style in the app group's defaults: none while the suite cannot be opened.
    std::function<std::optional<QString>()> widgetBackgroundStyle;
    // Stores it there; false (nothing stored) while the suite cannot be opened.
    std::function<bool(const QString&)> setWidgetBackgroundStyle;

    // Every version of the release history, newest first.
    std::function<QStringList()> whatsNewVersions;
    // Shows the What's New sheet a user last on that version would get, never marking anything seen; answers the
    // sheet's title and item count, none when that user would see nothing.
    struct WhatsNewPreview {
        QString title;
        int itemCount = 0;
    };
    std::function<std::optional<WhatsNewPreview>(const QString& fromVersion)> previewWhatsNew;
    // Drops a cached administrator right of the Low Power Mode password path.
    std::function<void()> forgetAdminAuthorization;
    // The logged probe of the Apple Watch relay; returns at once.
    std::function<void()> probeAppleWatch;

    // The onboarding manager: opens the welcome guide now; sets and saves its completed flag.
    std::function<void()> showWelcomeGuide;
    std::function<void(bool completed)> setOnboardingCompleted;
    // Shows the hidden-icon help card at once with its test controls, its settings action opening the About page.
    std::function<void()> presentMenuBarHelpCard;
};

// The services and actions every developer card reads. Main thread only; every reference outlives the section.
struct DeveloperEnvironment {
    dropdown::DropdownEnvironment& dropdown;
    battery::AlertManager& alerts;
    battery::SoundRegistry& sounds;
    battery::SoundPlayer& player;
    devices::MenuBarDevicePinsManager& pins;
    devices::GATTDiagnostic* gattDiagnostic = nullptr; // none: the diagnostic button logs and does nothing
    DeveloperActions actions = {};
    // The data cards' services.
    DeveloperDataActions data = {};
    // The delayed tests still to fire. They belong to the environment, not to the section, so closing the dropdown
    // cancels none of them; fired ones are dropped at the next schedule.
    std::vector<platform::TimerHandle> pendingTests = {};
};

} // namespace developer
