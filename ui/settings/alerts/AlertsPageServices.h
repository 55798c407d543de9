#pragma once

#include "foundation/ModalAlert.h"
#include "ui/kit/OpenPanel.h"
#include "ui/overlays/ToastContent.h"

#include <functional>

class QWidget;

namespace battery {
class AlertManager;
class BatteryService;
class CustomSoundManager;
class SoundPlayer;
class SoundRegistry;
} // namespace battery

namespace platform {
class NotificationCenter;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace alertspage {

// What the Alerts page and its parts (sections, cards, editor, preview, power-source rows, custom sounds) work on.
// The page hands one of these down by reference; everything named must outlive the page.
struct AlertsPageServices {
    battery::AlertManager& alertManager;
    battery::BatteryService* battery; // the application's battery model; null reads as not charging
    battery::SoundRegistry& soundRegistry;
    battery::SoundPlayer& soundPlayer;
    battery::CustomSoundManager& customSounds;
    platform::Scheduler& scheduler;              // the new card's delayed open, the import result's later pass
    platform::UserDefaults& defaults;            // the standard domain (the open-once flag)
    platform::NotificationCenter& notifications; // settings-window navigation

    // Runs a modal alert and answers the index of the button pressed (-1: none). Empty runs runModalAlert.
    std::function<int(const foundation::ModalAlert&)> runModal = {};
    // Opens the file panel as a window of its own. Empty runs presentOpenPanel.
    std::function<void(const kit::OpenPanelRequest&, QWidget* parent, kit::OpenPanelCompletion)> openPanel = {};
    // The toast presenter's showToast, as the preview's "Test" calls it. Empty shows nothing.
    std::function<void(const overlays::ToastContent&)> showToast = {};
    // Brings the settings window forward and the application to the front (the card's "Info" link, after it has
    // set the flag or navigated). Empty does nothing more.
    std::function<void()> openSettingsWindow = {};

    // The hooks with their defaults filled in.
    int modal(const foundation::ModalAlert& alert) const;
    void presentOpenPanel(const kit::OpenPanelRequest& request, QWidget* parent,
                          kit::OpenPanelCompletion completion) const;
    void presentToast(const overlays::ToastContent& content) const;
};

} // namespace alertspage
