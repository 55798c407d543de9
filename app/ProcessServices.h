#pragma once

#include "app/ShortcutManager.h"
#include "charging/ChargingService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "energy/EnergySamplerService.h"
#include "foundation/ProcessWide.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "ui/menubar/MenuBarIconVisibility.h"
#include "widgets/bridge/WidgetBridge.h"

#include <memory>

namespace energy {
class EnergyDailyAggregator;
class EnergyStore;
class EnergyReads;
} // namespace energy
namespace devices {
class GATTDiagnostic;
class IOSDeviceService;
} // namespace devices
namespace foundation {
class AnalyticsClient;
class AnalyticsSignals;
class AppTerminator;
class DeviceIdentity;
class HttpPoster;
class LocalizationManager;
class LogManager;
class LogSnagService;
} // namespace foundation
namespace settings {
class StartupSettingsFallbackWindowManager;
} // namespace settings
namespace whatsnew {
class ChangelogHistoryWindowManager;
class WhatsNewManager;
class WhatsNewWindowManager;
} // namespace whatsnew
namespace platform {
class Platform;
class StatusBar;
} // namespace platform
namespace iconhelp {
class MenuBarIconHelpManager;
} // namespace iconhelp

namespace app {

class SoftwareUpdateManager;

// How the menu-bar visibility model relaunches this application and ends this instance, and the services
// that take the place of the null ones the process services make by default (tests hand in their fakes;
// the subsystems, once they exist, their real services). The charging service is always the real one, over
// the platform's backends.
struct ProcessServicesOptions {
    menubar::MenuBarIconVisibility::Relauncher relauncher = menubar::MenuBarIconVisibility::launchNewInstance;
    menubar::MenuBarIconVisibility::Terminator terminator;
    // Opens a System Settings page for the charging service (the Login Items page); empty opens nothing.
    std::function<void(const QUrl&)> openURL;

    std::unique_ptr<energy::EnergySamplerService> energySampler;
    std::unique_ptr<widgetbridge::WidgetBridge> widgetBridge;
    std::unique_ptr<devices::MenuBarDevicePinsManager> devicePins;
};

// The process-wide services: each created on first use and kept until the process ends, outliving the
// application object, which reaches them here instead of through globals. The localization manager is
// also installed as ProcessWide<LocalizationManager>, for localized(), until these services go. Main
// thread only; every reference must outlive this.
class ProcessServices final {
public:
    using Options = ProcessServicesOptions;

    ProcessServices(platform::Platform& platform, platform::StatusBar& statusBar, foundation::LogManager& log,
                    foundation::AnalyticsClient& analyticsClient, foundation::HttpPoster& http, Options options = {});
    ~ProcessServices();
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    platform::Platform& platform() const { return platform_; }
    platform::StatusBar& statusBar() const { return statusBar_; }
    foundation::LogManager& log() const { return log_; }

    // Created, installed and applied on first use.
    foundation::LocalizationManager& localization();
    charging::ChargingService& chargingService();
    // The charger check over the platform's registry and system facts; it asks the charging service whether a drain
    // is its own forced discharge.
    power::ChargerCheckService& chargerCheckService();
    // The USB devices that draw power, over the platform's registry; scans and polls from its first use on.
    power::USBPeripheralService& usbPeripheralService();
    // The real sampler over the platform's statistics library, unless one was handed in.
    energy::EnergySamplerService& energySampler();
    // The energy history, opened on first use.
    energy::EnergyStore& energyStore();
    // The views' asynchronous reads of the energy history, with the developer switches for synthetic or no data.
    energy::EnergyReads& energyReads();
    // Quits other applications politely, then by force; also ends this one (terminateApp).
    foundation::AppTerminator& appTerminator();
    widgetbridge::WidgetBridge& widgetBridge();
    devices::MenuBarDevicePinsManager& devicePins();
    menubar::MenuBarIconVisibility& menuBarIconVisibility();
    // Ends this instance with the reason logged: through the options' terminator when one was handed in, else
    // the process's AppTerminator (the one the menu-bar visibility model uses too).
    void terminateApp(const QString& reason);
    // Starts a new instance of this application through the options' relauncher (it takes over once this one has
    // ended); the reason when it could not be started.
    platform::Result<void, QString> relaunchNewInstance();
    iconhelp::MenuBarIconHelpManager& menuBarIconHelp();
    ShortcutManager& shortcutManager();
    SoftwareUpdateManager& softwareUpdateManager();
    // The release notes over the running version, their texts in the language in effect at first use.
    whatsnew::WhatsNewManager& whatsNewManager();
    // The one What's New window (start-up, About page, developer tools).
    whatsnew::WhatsNewWindowManager& whatsNewWindow();
    // The release-notes history window: the About page's version history calls show().
    whatsnew::ChangelogHistoryWindowManager& changelogHistory();
    settings::StartupSettingsFallbackWindowManager& settingsFallback();
    foundation::DeviceIdentity& deviceIdentity();
    foundation::AnalyticsSignals& analytics();
    foundation::LogSnagService& logSnag();
    // The developer tools' GATT probe, over the platform's Bluetooth and scheduler.
    devices::GATTDiagnostic& gattDiagnostic();
    // The iPhones and iPads of the settings page; polls from its first use on. Its tools are looked for in the
    // simulated Mac's "opt/homebrew/bin/" and "usr/local/bin/" under "<AMBREL_HOME>/sim-root/", without AMBREL_HOME
    // in the Mac's own folders.
    devices::IOSDeviceService& iosDeviceService();

private:
    // The real sampler over the energy engine, made with it.
    std::unique_ptr<energy::EnergySamplerService> makeEnergySampler();

    platform::Platform& platform_;
    platform::StatusBar& statusBar_;
    foundation::LogManager& log_;
    foundation::AnalyticsClient& analyticsClient_;
    foundation::HttpPoster& http_;
    Options options_;

    std::unique_ptr<foundation::LocalizationManager> localization_;
    foundation::ProcessWide<foundation::LocalizationManager>::Installation installedLocalization_;
    std::unique_ptr<charging::ChargingService> charging_;
    std::unique_ptr<power::ChargerCheckService> chargerCheck_;
    std::unique_ptr<power::USBPeripheralService> usbPeripherals_;
    // The energy engine, torn down sampler first: it writes to the store and ticks the aggregator.
    struct EnergyEngine;
    std::unique_ptr<EnergyEngine> energy_;
    std::unique_ptr<energy::EnergySamplerService> energySampler_;
    std::unique_ptr<energy::EnergyReads> energyReads_;
    std::unique_ptr<widgetbridge::WidgetBridge> widgetBridge_;
    std::unique_ptr<devices::MenuBarDevicePinsManager> devicePins_;
    std::unique_ptr<foundation::AppTerminator> terminator_;
    std::unique_ptr<menubar::MenuBarIconVisibility> visibility_;
    std::unique_ptr<iconhelp::MenuBarIconHelpManager> iconHelp_;
    std::unique_ptr<ShortcutManager> shortcuts_;
    std::unique_ptr<SoftwareUpdateManager> updater_;
    std::unique_ptr<whatsnew::WhatsNewManager> whatsNew_;
    std::unique_ptr<whatsnew::WhatsNewWindowManager> whatsNewWindow_;
    std::unique_ptr<whatsnew::ChangelogHistoryWindowManager> changelogHistory_;
    std::unique_ptr<settings::StartupSettingsFallbackWindowManager> settingsFallback_;
    std::unique_ptr<foundation::DeviceIdentity> identity_;
    std::unique_ptr<foundation::AnalyticsSignals> analytics_;
    std::unique_ptr<foundation::LogSnagService> logSnag_;
    std::unique_ptr<devices::GATTDiagnostic> gattDiagnostic_;
    std::unique_ptr<devices::IOSDeviceService> iosDevices_;
};

} // namespace app
