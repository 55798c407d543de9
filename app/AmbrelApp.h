#pragma once

#include "app/DelayedSteps.h"
#include "app/WidgetDeepLinkRouter.h"
#include "platform/BackgroundWork.h"
#include "platform/NotificationCenter.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"
#include "ui/settings/SettingsPage.h"

#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <span>

class QWidget;
namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
namespace battery {
class AlertManager;
class BatteryService;
class CustomSoundManager;
class SoundPlayer;
class SoundRegistry;
} // namespace battery
namespace overlays {
class OverlayWindow;
} // namespace overlays
namespace charging {
class ChargingService;
class LowPowerModeController;
class PrivilegedPmset;
} // namespace charging
namespace foundation {
class DisplayBrightness;
class LocalizationManager;
class LogManager;
class SMCService;
class SupportMail;
} // namespace foundation
namespace whatsnew {
class TranslationFeedbackManager;
} // namespace whatsnew
namespace platform {
class Platform;
class UserDefaults;
} // namespace platform
namespace chargingui {
class LowPowerHelperOfferPresenter;
} // namespace chargingui
namespace dropdown {
struct DropdownEnvironment;
} // namespace dropdown
namespace widgetpages {
class WidgetPlaygroundWindowManager;
} // namespace widgetpages

namespace app {

class AlertCoordinator;
class AlertPresentation;
class AmbrelAppDelegate;
class DeveloperTools;
class MenuBarExtra;
class MenuBarPreferences;
class MenuBarServices;
class OnboardingManager;
class ProcessServices;
class SettingsScene;
class SilentAlertPresentation;
class StatusItemImageRenderer;

// The application object of the menu-bar application. Its constructor is the start-up sequence: it
// creates or takes every long-lived service and starts them in a fixed order, repairs a few persisted
// flags, registers the defaults of the settings and sends the launch events; body() then builds the
// scenes (the menu-bar extra and the settings window) with the observers that keep them current.
//
// It owns, for the life of the process, the battery service, the alert manager, the device service, the
// onboarding manager and the alert sounds; the localization manager and the menu-bar pins are the
// process services' ones.
// Main thread only; every reference in the environment must outlive it.
class AmbrelApp final : public QObject {
    Q_OBJECT
public:
    // Told the name of each start-up step as it runs, in order (see startupSteps()).
    using StepRecorder = std::function<void(const QString& step)>;

    // The steps of the constructor, then the two tasks it schedules, as the recorder hears them.
    static const QStringList& startupSteps();

    struct Environment {
        platform::Platform& platform;
        foundation::LogManager& log;
        ProcessServices& shared;
        StepRecorder recordStep;
        // Where fired alerts are shown; null shows them nowhere (they are still logged and heard).
        AlertPresentation* presentation = nullptr;
        // Opens a URL outside the application (the system's Bluetooth settings).
        std::function<void(const QUrl&)> openURL;
        // The application's Bluetooth permission; without it, the platform's.
        std::function<devices::BluetoothAuthorization()> bluetoothAuthorization;
        // The toast presenter the settings pages' previews show on; null shows them nowhere.
        overlays::OverlayWindow* overlays = nullptr;
        // Takes what the status item's first image does not need (the two start-up tasks, then the widget bridge's
        // start) to run once that image is drawn, in the order handed in; unset, the tasks are posted to run once
        // the constructor has returned and the bridge starts in it.
        std::function<void(std::function<void()>)> afterFirstIconFrame = nullptr;
    };

    explicit AmbrelApp(Environment environment, QObject* parent = nullptr);
    ~AmbrelApp() override;

    // Builds the scenes: the menu-bar extra with its observers, and the settings window scene. Once.
    void body();
    // The runtime's termination: the delegate writes the widgets' last snapshot, then the will-terminate
    // notification reaches its observers. Once; later calls do nothing.
    void applicationWillTerminate();
    // True from the will-terminate notification until the charging service has released what it holds (a
    // discharge waits for the helper's reply, at most 2 s); quitPrepared() then. The runtime keeps its event
    // loop turning meanwhile.
    bool isPreparingQuit() const { return preparingQuit_; }

    // The body of the will-terminate observer; done runs once the charging service is ready to quit.
    static void markCleanExit(foundation::LogManager& log, charging::ChargingService& charging,
                              platform::UserDefaults& defaults, std::function<void()> done);

    // The layout size of the battery icon for the status item, for the stored size and time settings.
    QSizeF iconRenderSize(menubar::MenuBarIconType type) const;

    battery::BatteryService& battery() { return *battery_; }
    battery::AlertManager& alertManager() { return *alertManager_; }
    battery::SoundRegistry& soundRegistry() { return *soundRegistry_; }
    battery::SoundPlayer& soundPlayer() { return *soundPlayer_; }
    battery::CustomSoundManager& customSoundManager() { return *customSounds_; }
    devices::BluetoothDeviceService& bluetoothService() { return *bluetoothService_; }
    // The application's Bluetooth permission: the environment's when it has one, else the platform's.
    devices::BluetoothAuthorization bluetoothAuthorization() const;
    // The settings pages that stand on the application's own services; null for the others.
    QWidget* makeSettingsPageView(settings::SettingsPage page, QWidget* parent, AlertPresentation& presentation);
    QWidget* makeDevicesPage(QWidget* parent, AlertPresentation& presentation);
    // The Battery page over the application's battery service, energy sampler and energy reads.
    QWidget* makeBatteryInsightsPage(QWidget* parent);
    // The About page over the onboarding, the update driver, the release notes, the support mail and the report.
    QWidget* makeAboutPage(QWidget* parent);
    // The energy data panel in a window of its own, or the one open brought forward.
    void openEnergyDataPanel();
    OnboardingManager& onboardingManager() { return *onboardingManager_; }
    foundation::LocalizationManager& localization() { return *localization_; }
    devices::MenuBarDevicePinsManager& devicePins();
    AmbrelAppDelegate& delegate() { return *delegate_; }
    MenuBarPreferences& preferences() { return *preferences_; }
    AlertCoordinator& alertCoordinator() { return *alerts_; }
    WidgetDeepLinkRouter& router() { return *router_; }
    // Null until body() ran.
    MenuBarExtra* menuBarExtra() const { return menuBarExtra_.get(); }
    MenuBarServices* menuBarServices() const { return menuBarServices_.get(); }
    SettingsScene* settingsScene() const { return settingsScene_.get(); }
    // The widget playground's one window, opened from the Widgets page and the developer section.
    widgetpages::WidgetPlaygroundWindowManager& widgetPlayground();
    // Null until body() ran; what the dropdown's Low Power Mode row switches through.
    charging::LowPowerModeController* lowPowerModeController() const { return lowPowerMode_.get(); }
    // Null until body() ran; what the dropdown's views read and act through.
    dropdown::DropdownEnvironment* dropdownEnvironment() const { return dropdownEnvironment_.get(); }
    whatsnew::TranslationFeedbackManager* translationFeedback() const { return translationFeedback_.get(); }
    // Null until body() ran; the support mail and its diagnostics export.
    foundation::SupportMail* supportMail() const { return supportMail_.get(); }

Q_SIGNALS:
    void quitPrepared();

private:
    // Where a start-up step runs: in the constructor, or in one of the two tasks the constructor posts.
    enum class StartupPhase { constructor, firstTask, secondTask };
    struct StartupStep {
        StartupPhase phase;
        const char* name;
        void (*run)(AmbrelApp& app);
    };
    // Every start-up step in the order it runs; the one list that both runs the steps and names them.
    static std::span<const StartupStep> startupTable();
    void runStartupPhase(StartupPhase phase);
    // Posts one of the two tasks, or hands it to the environment's afterFirstIconFrame.
    void scheduleTask(StartupPhase task);
    // The sound catalogue and the player, over the imported sounds.
    void createSounds();
    // The onboarding window's pager over the application's services; its Finish ends in `onComplete`.
    QWidget* makeOnboardingView(QWidget* window, std::function<void()> onComplete);
    void applyExistingUserIconDefaults();
    void restoreMenuBarIcon();
    void clearStatusItemHiddenFlags();
    void connectSceneObservers();
    // The dropdown's services and the shell's answers to its actions.
    void buildDropdownEnvironment();
    // The user dragged the icon off the bar (the rescue card) or it was put back (checked again 1.5 s later).
    void handleMenuBarIconRemoved(bool inserted);
    void checkRestoredIcon();
    // The rescue card's actions: put the icon back by relaunching, or quit.
    void restoreRemovedIcon();
    void quitFromRescueCard();

    Environment env_;
    platform::UserDefaults& defaults_;
    bool builtBody_ = false;
    bool terminated_ = false;
    bool preparingQuit_ = false;

    std::unique_ptr<AmbrelAppDelegate> delegate_;
    std::unique_ptr<MenuBarPreferences> preferences_;
    foundation::LocalizationManager* localization_ = nullptr;
    std::unique_ptr<foundation::SMCService> smc_;
    std::unique_ptr<battery::BatteryService> battery_;
    std::unique_ptr<battery::CustomSoundManager> customSounds_;
    std::unique_ptr<battery::SoundRegistry> soundRegistry_;
    std::unique_ptr<battery::SoundPlayer> soundPlayer_;
    std::unique_ptr<battery::AlertManager> alertManager_;
    std::unique_ptr<devices::BluetoothDeviceService> bluetoothService_;
    std::unique_ptr<OnboardingManager> onboardingManager_;
    platform::ObserverToken willTerminateObserver_;

    std::unique_ptr<SilentAlertPresentation> silentPresentation_;
    std::unique_ptr<AlertCoordinator> alerts_;
    std::unique_ptr<WidgetDeepLinkRouter> router_;
    std::unique_ptr<StatusItemImageRenderer> renderer_;
    std::unique_ptr<MenuBarServices> menuBarServices_;
    std::unique_ptr<MenuBarExtra> menuBarExtra_;
    std::unique_ptr<SettingsScene> settingsScene_;
    std::unique_ptr<widgetpages::WidgetPlaygroundWindowManager> widgetPlayground_;
    // Low Power Mode: the password path, the brightness memory and the controller with its offer window.
    std::unique_ptr<charging::PrivilegedPmset> pmset_;
    std::unique_ptr<foundation::DisplayBrightness> displayBrightness_;
    std::unique_ptr<charging::LowPowerModeController> lowPowerMode_;
    std::unique_ptr<chargingui::LowPowerHelperOfferPresenter> lowPowerOffer_;
    // The dropdown's: the translation feedback, the feedback mail, and the environment over both.
    std::unique_ptr<whatsnew::TranslationFeedbackManager> translationFeedback_;
    std::unique_ptr<foundation::SupportMail> supportMail_;
    // The diagnostics report for the About page's export, built without the main thread waiting.
    std::function<void(platform::WorkOwner, std::function<void(QString)>)> requestDiagnosticsReport_;
    std::unique_ptr<dropdown::DropdownEnvironment> dropdownEnvironment_;
    // Holds nothing in a build without the developer tools.
    std::unique_ptr<DeveloperTools> developerTools_;
    // The removed-icon path's timed check.
    std::unique_ptr<DelayedSteps> iconSteps_;
};

} // namespace app
