#include "app/ProcessServices.h"

#include "app/standins/ChargerCheckService.h"
#include "app/standins/ChargingService.h"
#include "app/standins/EnergySamplerService.h"
#include "app/standins/MenuBarDevicePinsManager.h"
#include "app/standins/MenuBarIconHelpManager.h"
#include "app/standins/ShortcutManager.h"
#include "app/standins/SoftwareUpdateManager.h"
#include "app/standins/StartupSettingsFallbackWindowManager.h"
#include "app/standins/WhatsNewManager.h"
#include "app/standins/WidgetBridge.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/DeviceIdentity.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "platform/BundleInfo.h"
#include "platform/Platform.h"

namespace {

template <typename T, typename Make> T& lazily(std::unique_ptr<T>& slot, Make make)
{
    if (!slot) slot = make();
    return *slot;
}

} // namespace

ProcessServices::ProcessServices(platform::Platform& platform, platform::StatusBar& statusBar, LogManager& log,
                                 AnalyticsClient& analyticsClient, QNetworkAccessManager& network, Options options)
    : platform_(platform),
      statusBar_(statusBar),
      log_(log),
      analyticsClient_(analyticsClient),
      network_(network),
      options_(std::move(options))
{
}

ProcessServices::~ProcessServices()
{
    if (visibility_ && MenuBarIconVisibility::shared() == visibility_.get()) MenuBarIconVisibility::setShared(nullptr);
}

ChargingService& ProcessServices::chargingService()
{
    return lazily(charging_, [] { return std::make_unique<ChargingService>(); });
}

ChargerCheckService& ProcessServices::chargerCheckService()
{
    return lazily(chargerCheck_, [] { return std::make_unique<ChargerCheckService>(); });
}

EnergySamplerService& ProcessServices::energySampler()
{
    return lazily(energySampler_, [this] { return std::make_unique<EnergySamplerService>(log_); });
}

WidgetBridge& ProcessServices::widgetBridge()
{
    return lazily(widgetBridge_, [] { return std::make_unique<WidgetBridge>(); });
}

MenuBarDevicePinsManager& ProcessServices::devicePins()
{
    return lazily(devicePins_, [] { return std::make_unique<MenuBarDevicePinsManager>(); });
}

MenuBarIconVisibility& ProcessServices::menuBarIconVisibility()
{
    return lazily(visibility_, [this] {
        auto visibility = std::make_unique<MenuBarIconVisibility>(
            statusBar_, platform_.workspace(), platform_.standardUserDefaults(), log_, platform_.scheduler(),
            options_.relauncher, options_.terminator);
        MenuBarIconVisibility::setShared(visibility.get());
        return visibility;
    });
}

MenuBarIconHelpManager& ProcessServices::menuBarIconHelp()
{
    return lazily(iconHelp_, [] { return std::make_unique<MenuBarIconHelpManager>(); });
}

ShortcutManager& ProcessServices::shortcutManager()
{
    return lazily(shortcuts_, [] { return std::make_unique<ShortcutManager>(); });
}

SoftwareUpdateManager& ProcessServices::softwareUpdateManager()
{
    return lazily(updater_, [] {
        auto updater = std::make_unique<SoftwareUpdateManager>();
        updater->start();
        return updater;
    });
}

WhatsNewManager& ProcessServices::whatsNewManager()
{
    return lazily(whatsNew_, [] { return std::make_unique<WhatsNewManager>(); });
}

StartupSettingsFallbackWindowManager& ProcessServices::settingsFallback()
{
    return lazily(settingsFallback_, [this] {
        return std::make_unique<StartupSettingsFallbackWindowManager>(platform_.notificationCenter(),
                                                                      platform_.standardUserDefaults());
    });
}

DeviceIdentity& ProcessServices::deviceIdentity()
{
    return lazily(identity_, [this] {
        return std::make_unique<DeviceIdentity>(platform_.registry(), platform_.standardUserDefaults());
    });
}

AnalyticsSignals& ProcessServices::analytics()
{
    return lazily(analytics_, [this] {
        AnalyticsSignals::registerDefaults(platform_.standardUserDefaults());
        return std::make_unique<AnalyticsSignals>(platform_.standardUserDefaults(), log_, deviceIdentity(),
                                                  analyticsClient_, platform::BundleInfo::main());
    });
}

LogSnagService& ProcessServices::logSnag()
{
    return lazily(logSnag_, [this] {
        LogSnagService::registerDefaults(platform_.standardUserDefaults());
        return std::make_unique<LogSnagService>(platform_.standardUserDefaults(), log_, deviceIdentity(), network_,
                                                platform::BundleInfo::main(), platform_.systemInfo());
    });
}
