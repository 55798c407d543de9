#pragma once

#include "devices/BluetoothAuthorization.h"
#include "platform/Setting.h"
#include "platform/SystemSettingsPanes.h"
#include "ui/settings/devices/DeviceAlertCard.h"
#include "ui/settings/devices/DeviceSettingsRow.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
namespace battery {
class AlertManager;
} // namespace battery
namespace foundation {
class LogManager;
} // namespace foundation
namespace settings {
class SettingsCardSection;
} // namespace settings
namespace kit {
class SettingsSwitch;
} // namespace kit
namespace platform {
class NotificationCenter;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace devicespage {

class FAQRow;

// The support mail of the Devices page: its fixed English subject and bodies, for foundations' SupportMail, which
// writes the diagnostics file into a folder of the user's own and attaches it.
struct DevicesSupportMail {
    QString subject;
    QString bodyWithAttachment;
    QString fallbackBody;
    bool operator==(const DevicesSupportMail&) const = default;
};
DevicesSupportMail devicesSupportMail();

// The Devices page of the settings window: the introduction; the monitoring card; the Apple Watch card while
// monitoring is on and the lockdown shim is present; the permission card while Bluetooth is denied or restricted; the
// detected-devices card while monitoring is on (one row per device, hidden ones included, min(n, 8) × 52 + 8 pt high,
// scrolling beyond eight); the notes footer with its link to the Menu Bar page; the troubleshooting card.
//
// It owns no device data: the switches and the hidden identifiers go through the device service, pins through the
// pins manager, alerts through the alert manager. It keeps which row's alert editor is open and which shows the pin
// tip, and the "seen" flag of that tip in the defaults. It follows every change those three announce. Main thread
// only; everything in Dependencies outlives the page.
class DevicesSettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kBluetoothPrivacyURL = platform::settingspanes::kBluetoothPrivacy;

    struct Dependencies {
        devices::BluetoothDeviceService& bluetoothService;
        battery::AlertManager& alertManager;
        devices::MenuBarDevicePinsManager& pinsManager;
        DeviceAlertServices alertServices;
        platform::UserDefaults& defaults;
        // Where the settings window hears navigation.
        platform::NotificationCenter& notifications;
        // The relay status's "now".
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        // The application's Bluetooth permission now; empty reads as not determined.
        std::function<devices::BluetoothAuthorization()> bluetoothAuthorization;
        // Asks whether the lockdown shim is present (its lockdownShimAvailable() is non-zero), off the main thread
        // since the shim may ask another process; `done` gets the answer on the main thread unless `owner` has gone.
        // Asked when the page is made and each time it shows; empty reads as absent.
        std::function<void(const QObject* owner, std::function<void(bool)> done)> askLockdownShim;
        // Hands a URL to the system (System Settings, any link but "ambrel:"); empty opens nothing.
        std::function<void(const QUrl&)> openURL;
        // Composes the support mail with the diagnostics attached; empty does nothing.
        std::function<void(const DevicesSupportMail&)> composeSupportMail;
    };

    explicit DevicesSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~DevicesSettingsView() override;

    // What the page was made with (the review shots make its alert editor on its own).
    const Dependencies& dependencies() const { return deps_; }

    // The page's view state.
    devices::BluetoothAuthorization bluetoothAuthorization() const { return authorization_; }
    const std::optional<QString>& expandedAlertDeviceID() const { return expandedAlertDeviceID_; }
    const std::optional<QString>& pinTipDeviceID() const { return pinTipDeviceID_; }
    bool hasSeenMenuBarPinTip() const;

    // The row actions, for the device with this id.
    void togglePinned(const QString& deviceID);
    void toggleHidden(const QString& deviceID);
    void toggleAlertEditor(const QString& deviceID);
    void closeAlertEditor();
    void dismissPinTip();
    void openMenuBarSettings();
    // The footer's links: "ambrel:" goes to the Menu Bar page and counts as handled; anything else goes to the system.
    bool handleLink(const QUrl& url);
    void openBluetoothSettings();
    void contactSupport();
    // The Apple Watch card's status sentence now.
    QString watchRelayStatusLine() const;

    // Redraws from the services now (the page also does it on each of their changes).
    void refresh();

    // The parts, for tests and shots.
    settings::SettingsCardSection* monitoringCard() const { return monitoringCard_; }
    kit::SettingsSwitch* monitoringSwitch() const { return monitoringSwitch_; }
    settings::SettingsCardSection* watchCard() const { return watchCard_; }
    kit::SettingsSwitch* watchRelaySwitch() const { return relaySwitch_; }
    QLabel* watchStatusLabel() const { return relayStatus_; }
    settings::SettingsCardSection* permissionCard() const { return permissionCard_; }
    settings::SettingsCardSection* devicesCard() const { return devicesCard_; }
    QScrollArea* devicesList() const { return list_; }
    QWidget* devicesEmptyState() const { return emptyDevices_; }
    std::vector<DeviceSettingsRow*> rows() const;
    DeviceSettingsRow* row(const QString& deviceID) const;
    QLabel* pinNoteLabel() const { return pinNote_; }
    settings::SettingsCardSection* troubleshootingCard() const { return troubleshootingCard_; }
    std::vector<FAQRow*> faqRows() const { return faqRows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildMonitoringCard();
    QWidget* buildWatchCard();
    QWidget* buildPermissionCard();
    QWidget* buildDevicesCard();
    QWidget* buildNotes();
    QWidget* buildTroubleshootingCard();
    void redraw();
    void syncRows();
    DeviceSettingsRow::State rowState(const devices::BluetoothDevice& device) const;
    const devices::BluetoothDevice* device(const QString& id) const;

    Dependencies deps_;
    void askLockdownShim();

    devices::BluetoothAuthorization authorization_ = devices::BluetoothAuthorization::notDetermined;
    // Absent until the first answer comes.
    bool lockdownShimAvailable_ = false;
    std::optional<QString> expandedAlertDeviceID_;
    std::optional<QString> pinTipDeviceID_;
    platform::Setting<bool> hasSeenTip_;

    settings::SettingsCardSection* monitoringCard_ = nullptr;
    kit::SettingsSwitch* monitoringSwitch_ = nullptr;
    settings::SettingsCardSection* watchCard_ = nullptr;
    kit::SettingsSwitch* relaySwitch_ = nullptr;
    QLabel* relayStatus_ = nullptr;
    settings::SettingsCardSection* permissionCard_ = nullptr;
    settings::SettingsCardSection* devicesCard_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* emptyDevices_ = nullptr;
    std::map<QString, DeviceSettingsRow*> rows_;
    std::vector<QString> rowOrder_;
    QLabel* pinNote_ = nullptr;
    settings::SettingsCardSection* troubleshootingCard_ = nullptr;
    std::vector<FAQRow*> faqRows_;
    std::vector<QMetaObject::Connection> connections_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
};

} // namespace devicespage
