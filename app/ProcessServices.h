#pragma once

#include "ui/menubar/MenuBarIconVisibility.h"

#include <memory>

class AnalyticsClient;
class AnalyticsSignals;
class ChargerCheckService;
class ChargingService;
class DeviceIdentity;
class EnergySamplerService;
class LogManager;
class LogSnagService;
class MenuBarDevicePinsManager;
class MenuBarIconHelpManager;
class QNetworkAccessManager;
class ShortcutManager;
class SoftwareUpdateManager;
class StartupSettingsFallbackWindowManager;
class WhatsNewManager;
class WidgetBridge;

namespace platform {
class Platform;
class StatusBar;
} // namespace platform

// How the menu-bar visibility model relaunches this application and ends this instance.
struct ProcessServicesOptions {
    MenuBarIconVisibility::Relauncher relauncher = MenuBarIconVisibility::launchNewInstance;
    MenuBarIconVisibility::Terminator terminator;
};

// The process-wide services: each created on first use and kept until the process ends, outliving the
// application object, which reaches them here instead of through globals. Main thread only; every
// reference must outlive this.
class ProcessServices final {
public:
    using Options = ProcessServicesOptions;

    ProcessServices(platform::Platform& platform, platform::StatusBar& statusBar, LogManager& log,
                    AnalyticsClient& analyticsClient, QNetworkAccessManager& network, Options options = {});
    ~ProcessServices();
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    platform::Platform& platform() const { return platform_; }
    platform::StatusBar& statusBar() const { return statusBar_; }
    LogManager& log() const { return log_; }

    ChargingService& chargingService();
    ChargerCheckService& chargerCheckService();
    EnergySamplerService& energySampler();
    WidgetBridge& widgetBridge();
    MenuBarDevicePinsManager& devicePins();
    MenuBarIconVisibility& menuBarIconVisibility();
    MenuBarIconHelpManager& menuBarIconHelp();
    ShortcutManager& shortcutManager();
    SoftwareUpdateManager& softwareUpdateManager();
    WhatsNewManager& whatsNewManager();
    StartupSettingsFallbackWindowManager& settingsFallback();
    DeviceIdentity& deviceIdentity();
    AnalyticsSignals& analytics();
    LogSnagService& logSnag();

private:
    platform::Platform& platform_;
    platform::StatusBar& statusBar_;
    LogManager& log_;
    AnalyticsClient& analyticsClient_;
    QNetworkAccessManager& network_;
    Options options_;

    std::unique_ptr<ChargingService> charging_;
    std::unique_ptr<ChargerCheckService> chargerCheck_;
    std::unique_ptr<EnergySamplerService> energySampler_;
    std::unique_ptr<WidgetBridge> widgetBridge_;
    std::unique_ptr<MenuBarDevicePinsManager> devicePins_;
    std::unique_ptr<MenuBarIconVisibility> visibility_;
    std::unique_ptr<MenuBarIconHelpManager> iconHelp_;
    std::unique_ptr<ShortcutManager> shortcuts_;
    std::unique_ptr<SoftwareUpdateManager> updater_;
    std::unique_ptr<WhatsNewManager> whatsNew_;
    std::unique_ptr<StartupSettingsFallbackWindowManager> settingsFallback_;
    std::unique_ptr<DeviceIdentity> identity_;
    std::unique_ptr<AnalyticsSignals> analytics_;
    std::unique_ptr<LogSnagService> logSnag_;
};
