/*
 * Finds or clears developer settings left in the defaults, and wires the dropdown's developer
 * section to the services the shell passes in. State keeps those services and an environment of
 * callbacks; its constructor fills the callbacks, and sectionFactory() gives each section a
 * reference to that environment. The callbacks look up the presentation and the defaults suite,
 * and make the energy actions and report windows, only when they run. Without
 * AMBREL_DEVELOPER_TOOLS, State holds nothing and the factory is empty, while
 * handleLeftoverDeveloperState() stands outside that switch and takes the choice as an argument.
 */
#include "app/DeveloperTools.h"

#include "app/AlertPresentation.h"
#include "battery/BatteryService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/LogManager.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/whatsnew/WhatsNewModel.h"

#ifdef AMBREL_DEVELOPER_TOOLS
#include "app/ProcessServices.h"
#include "app/SettingsReset.h"
#include "energy/EnergyDataActions.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogSnagService.h"
#include "platform/Platform.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperSection.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/report/AmbrelWrappedView.h"
#include "ui/report/AmbrelWrappedWindowManager.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"
#include "widgets/bridge/WidgetBridge.h"
#include "widgets/bridge/WidgetBridgeSettingKeys.h"

namespace app {

using namespace devices;
using namespace energy;
using namespace whatsnew;
using namespace overlays;
using namespace kit;
using namespace dropdown;
using namespace developer;

#endif

using namespace foundation;

using namespace battery;

namespace {
constexpr const char* kMockPrefix = "mock:";
} // namespace

int whatsNewPreviewItemCount(const WhatsNewVersion& sheet)
{
    return static_cast<int>(sheet.visibleItems().size());
}

QStringList handleLeftoverDeveloperState(bool toolsBuiltIn, platform::UserDefaults& defaults,
                                         MenuBarDevicePinsManager& pins, LogManager& log)
{
    QStringList found;
    const QString simulateNoBattery = QString::fromLatin1(BatteryService::simulateNoBatteryKey);
    // Two fallbacks, both meaning inactive: the inner one for a missing key, the outer one for a
    // stored value that macBool cannot read as a Boolean.
    if (platform::settingread::macBool(defaults.object(simulateNoBattery).value_or(platform::Value(false)))
            .value_or(false))
        found << simulateNoBattery;
    if (developersettings::kForceIntelIOSView.readFrom(defaults)) found << developersettings::kForceIntelIOSView.key();
    // Exactly 0.0 counts as no delay; anything else is reported, so a stored 2.5 puts the key in
    // the list.
    if (developersettings::kTestAlertDelay.readFrom(defaults) != 0.0) found << developersettings::kTestAlertDelay.key();
    QStringList mockPins;
    // The identifiers are copied out here and the pins removed further down, so no pin is removed
    // while this loop walks the list.
    for (const MenuBarDevicePin& pin : pins.pins()) {
        if (pin.identifier().startsWith(QLatin1String(kMockPrefix))) mockPins << pin.identifier();
    }
    // All mock pins share one entry: mock:a and mock:b become "mock pins (mock:a, mock:b)", so the
    // returned list can be shorter than the number of things removed.
    if (!mockPins.isEmpty()) found << QStringLiteral("mock pins (%1)").arg(mockPins.join(QStringLiteral(", ")));
    if (found.isEmpty()) return found;

    if (toolsBuiltIn) {
        log.log(QStringLiteral("🧪 Developer state active: ") + found.join(QStringLiteral(", ")));
        return found;
    }
    // Removed whether or not they were readable: a program without the tools has no use for any of them.
    defaults.removeObject(simulateNoBattery);
    defaults.removeObject(developersettings::kForceIntelIOSView.key());
    defaults.removeObject(developersettings::kTestAlertDelay.key());
    for (const QString& id : mockPins)
        pins.removePin(id);
    log.log(QStringLiteral("⚠️ Removed developer state left by a developer build: ") +
            found.join(QStringLiteral(", ")));
    return found;
}

// Stays at one address for the life of DeveloperTools, which the code relies on: several callbacks
// capture this, and the section factory keeps a pointer to env.
struct DeveloperTools::State {
#ifdef AMBREL_DEVELOPER_TOOLS
    // env is built from the member services, not from s, which has been moved from by then. This
    // needs services to stay declared before env, since members are initialised in declaration
    // order.
    explicit State(Services s)
        : services(std::move(s)), env{services.dropdown, services.alerts, services.sounds,
                                      services.player,   services.pins,   services.gattDiagnostic}
    {
        // Copied into the callbacks below and called each time one runs, so a swapped presentation
        // is picked up; a null result makes the action do nothing.
        auto presentation = services.presentation;
        env.actions.showToast = [presentation](const ToastContent& toast) {
            if (AlertPresentation* shown = presentation()) {
                ToastRequest request;
                request.alert = toast.alert;
                request.level = toast.level;
                request.isCharging = toast.isCharging;
                request.alertType = toast.alertType;
                request.customTitle = toast.customTitle;
                request.customSubtitle = toast.customSubtitle;
                if (toast.customIcon) request.customSymbolName = toast.customIcon->toString();
                request.customSymbolTint = toast.customIconTint;
                request.hollowBorder = toast.useHollowBorder;
                request.timeText = toast.timeRemaining;
                shown->showToast(request);
            }
        };
        env.actions.showDeviceToast = [presentation](const BatteryAlert& alert, const BluetoothDevice& device,
                                                     std::optional<std::int64_t> percent) {
            if (AlertPresentation* shown = presentation()) shown->showDeviceToast(alert, device, percent);
        };
        env.actions.scanAndDismissBatteryAlert = [presentation](const QString& reason, bool detail) {
            if (AlertPresentation* shown = presentation()) shown->scanAndDismissBatteryAlert(reason, detail);
        };
        env.actions.postNotification = [presentation](const QString& id, const QString& title, const QString& body) {
            if (AlertPresentation* shown = presentation()) shown->postNotification({id, title, body});
        };
        // These four are handed over as they are, so an empty function stays empty and the section
        // can tell that it is not wired.
        env.actions.showWelcomeGuide = services.showWelcomeGuide;
        env.actions.setOnboardingCompleted = services.setOnboardingCompleted;
        env.actions.presentMenuBarHelpCard = services.presentMenuBarHelpCard;
        env.actions.forgetAdminAuthorization = services.forgetAdminAuthorization;
        // Wrapped only when present: a lambda around an empty function would look wired and throw
        // std::bad_function_call when used.
        if (services.probeAppleWatch) {
            env.actions.probeAppleWatch = [this] { services.probeAppleWatch(probeQueue); };
        }
        env.data.dismissAllNotifications = [presentation](const QString& reason) {
            if (AlertPresentation* shown = presentation()) shown->dismissAllNotifications(reason);
        };
        env.data.debugDismissBatteryNotification = [presentation] {
            if (AlertPresentation* shown = presentation()) shown->debugDismissBatteryNotification();
        };
        // Without a process service, none of the data, widget and What's New callbacks below are
        // set; the two notification ones above are, as they need only the presentation.
        if (services.process) wireDataCards(*services.process);
    }

    void wireDataCards(ProcessServices& process)
    {
        platform::Platform& platform = process.platform();
        LogManager& log = process.log();
        // The wipe runs on the store's queue; the main thread hears of it when it is done.
        env.data.wipeEnergyHistory = [this, &process](std::function<void(bool)> done) {
            energyActions(process).wipeAll(lifetime, [done = std::move(done)](EnergyDataActions::WipeOutcome outcome) {
                // Success needs both no error and an empty store afterwards: a wipe that ends
                // without error but leaves 3 samples reports false.
                done(!outcome.error && outcome.after.summary.sampleCount == 0);
            });
        };
        env.data.showSampleReport = [this, &process] { reportWindows(process).showSample(); };
        BatteryService* battery = services.battery;
        env.data.showCurrentYearReport = [this, &process, battery] {
            report::WrappedReport::BatteryReadings readings;
            // With no battery service the readings keep their defaults and the report is still
            // shown.
            if (battery) {
                readings.batteryHealth = static_cast<int>(battery->batteryHealth());
                readings.cycleCount = static_cast<int>(battery->cycleCount());
                readings.designCapacity = static_cast<int>(battery->designCapacity());
                readings.currentMaxCapacity = static_cast<int>(battery->currentMaxCapacity());
                readings.voltage = battery->voltage();
            }
            reportWindows(process).showCurrentYear(readings);
        };
        env.data.sendUserDiscovery = [&process](const QString& source, const std::optional<QString>& detail) {
            process.logSnag().sendUserDiscovery(source, detail);
        };
        env.data.sendAnalyticsTestSignal = [&process] { return process.analytics().sendDeveloperTestSignal(); };
        env.data.resetAllSettings = [&process, &platform, &log] {
            SettingsReset::request(platform.paths(), log, platform.scheduler(),
                                   {[&process] { return process.relaunchNewInstance(); },
                                    [&process](const QString& reason) { process.terminateApp(reason); }});
        };
        wireWidgetAndReleaseTools(process);
    }

    // Both stand on the energy store, which they open only once a card is used: not with the scenes, before the
    // menu-bar icon is drawn.
    EnergyDataActions& energyActions(ProcessServices& process)
    {
        if (!energyData) {
            platform::Platform& platform = process.platform();
            energyData = std::make_unique<EnergyDataActions>(
                process.energyStore(), platform.systemInfo(), platform.backgroundWork(), platform.scheduler(),
                [&scheduler = platform.scheduler()] { return scheduler.now(); });
        }
        return *energyData;
    }
    // The sample and the current-year reports share this one manager, made by whichever is asked
    // for first.
    report::AmbrelWrappedWindowManager& reportWindows(ProcessServices& process)
    {
        if (!reports) {
            platform::Platform& platform = process.platform();
            reports = std::make_unique<report::AmbrelWrappedWindowManager>(report::AmbrelWrappedWindowManager::Services{
                &platform.standardUserDefaults(), &process.localization(), &platform.workspace(),
                &platform.backgroundWork(), &process.energyStore(), &platform.scheduler(), &process.log()});
        }
        return *reports;
    }

    // The widget card's publications and background, and the What's New preview, on the one bridge and manager.
    void wireWidgetAndReleaseTools(ProcessServices& process)
    {
        platform::Platform& platform = process.platform();
        env.actions.forceWidgetPublish = [&process](const QString& reason) {
            process.widgetBridge().publish(reason, true);
        };
        // The action is looked up in the dropdown environment at the time of use, so one assigned
        // after this wiring is found; an empty one is ignored.
        env.actions.openWidgetPlayground = [&dropdown = services.dropdown] {
            if (dropdown.actions.openWidgetPlayground) dropdown.actions.openWidgetPlayground();
        };
        const QString group = QString::fromLatin1(platform::Paths::kAppGroup);
        // group is a local, so it is captured by value. The suite is looked up on each call, and
        // no suite gives an empty result rather than a default style.
        env.actions.widgetBackgroundStyle = [&platform, group]() -> std::optional<QString> {
            platform::UserDefaults* suite = platform.userDefaultsSuite(group);
            if (suite == nullptr) return std::nullopt;
            return widgetviews::kBackgroundStyle.readFrom(*suite);
        };
        env.actions.setWidgetBackgroundStyle = [&platform, group](const QString& style) {
            platform::UserDefaults* suite = platform.userDefaultsSuite(group);
            if (suite == nullptr) return false;
            widgetviews::kBackgroundStyle.writeTo(*suite, style);
            return true;
        };
        env.actions.whatsNewVersions = [&process] { return process.whatsNewManager().allVersionNumbers(); };
        env.actions.previewWhatsNew =
            [&process](const QString& from) -> std::optional<DeveloperActions::WhatsNewPreview> {
            const std::optional<WhatsNewVersion> version = process.whatsNewManager().previewVersion(from);
            // When previewVersion() has nothing for this number, no window opens and the result is
            // empty; otherwise the window is shown first, then its title and item count are
            // returned.
            if (!version) return std::nullopt;
            process.whatsNewWindow().show(*version, {});
            return DeveloperActions::WhatsNewPreview{version->title, whatsNewPreviewItemCount(*version)};
        };
    }

    // First, so it goes last: a probe still on it finishes while the services it logs to are here.
    platform::SerialQueue probeQueue{QStringLiteral("io.tarnwick.ambrel.developer.watchProbe")};
    Services services;
    DeveloperEnvironment env;
    // Given to wipeAll() together with a callback; the value 0 carries nothing, the pointer stands
    // for this State being alive.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::unique_ptr<EnergyDataActions> energyData;
    std::unique_ptr<report::AmbrelWrappedWindowManager> reports;
#else
    explicit State(Services) {}
#endif
};

DeveloperTools::DeveloperTools(Services services) : state_(std::make_unique<State>(std::move(services))) {}

// Defined here because State is complete only in this file, and deleting it through the unique_ptr
// needs the complete type.
DeveloperTools::~DeveloperTools() = default;

std::function<QWidget*(QWidget* parent)> DeveloperTools::sectionFactory()
{
#ifdef AMBREL_DEVELOPER_TOOLS
    // The factory keeps a pointer into State, so it and the sections it makes must not be used
    // after this object is gone. Qt deletes each section with its parent; with a null parent the
    // caller owns it.
    DeveloperEnvironment* env = &state_->env;
    return [env](QWidget* parent) -> QWidget* { return new DeveloperSection(*env, parent); };
#else
    return {};
#endif
}

} // namespace app
