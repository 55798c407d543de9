#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/Value.h"
#include "tools/shots/ShotSupport.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <deque>
#include <optional>

class QProcess;
namespace app {
class MenuBarExtra;
class OnboardingManager;
} // namespace app
namespace overlays {
class OverlayWindow;
} // namespace overlays
namespace battery {
class BatteryService;
} // namespace battery
namespace foundation {
class LogManager;
} // namespace foundation
namespace charging {
class LowPowerModeController;
} // namespace charging

namespace shots {

// A review affordance: once the menu bar has been drawn with the application's icon it saves a grab of the bar as
// "menubar.png", completes a first-run onboarding if one is showing (saving "onboarding.png"), then opens the
// dropdown with a click on the item and saves its window in the states a reviewer wants to see:
// "dropdown-battery-light.png", "dropdown-battery-dark.png" (the "appAppearance" setting turned dark), each followed
// by the same panel with its energy section open on the sampler's apps of the simulated Mac
// ("panel-energy-light.png", "panel-energy-dark.png"), with its devices section open on the device service's mock
// devices over a simulated Mac that denies the Bluetooth permission ("panel-devices-light.png", "-dark.png"), and
// then with its Battery Information section open
// ("panel-battery-info-light.png", "-dark.png"),
// "dropdown-charging.png" (the simulated Mac plugged in). Given the Low Power Mode controller, it then switches Low
// Power Mode on the way a Mac without the helper does (the password path) and saves the helper offer that follows
// as "lowpower-offer.png", and, after its install button, "lowpower-installing.png"; then, with the helper approved
// and charge management on above the limit, "dropdown-held.png". Then come the toasts: on battery at 15 % the
// low-battery alert's toast, "toast-low-light.png" (over a light desktop), at 3 % the critical one,
// "toast-critical-dark.png" (over a dark desktop) and the screen-edge glow it lights, "glow.png" (scaled down); a
// sample device's toast, "toast-device.png"; and the charge limit's notice, "toast-charging.png", all with the
// pointer resting in a corner of the screen, away from them. Then an iPhone is attached to the simulated Mac and
// read by the application's device service, for the settings window's page of it. Last come the
// menu-bar preview card with its style picker, "menubar-preview.png", and its removal tutorial, "tutorial.png", and the
// settings window's iPhone & iPad page over two sample phones, "ios-page-light.png", "ios-page-dark.png" and, as the
// Intel variant shows it, "ios-page-intel-light.png", "ios-page-intel-dark.png"; then the charger chain with a
// popover open and the remembered chargers ("chain-popover-*.png", "charger-history-*.png") and the power-flow card
// charging, on battery and before a reading ("power-flow-charging-*.png", "power-flow-battery-*.png",
// "power-flow-placeholder-*.png"), each light and dark; the contact sheet of every symbol, "symbols.png"; the kit's
// controls in every style, size and state ("controls-light.png", "controls-dark.png"); then the settings window on
// each of its pages but those with shots of their own ("settings-<page>-*.png", the "appAppearance" setting chosen as
// each shot's appearance; General with the switch that closes macOS's notifications turned on and its Accessibility
// guide open for a Mac without the permission, Alerts with one alert card and its preview open, Devices on the mock
// accessories, iPhone & iPad with the attached phone; and "settings-sidebar-intel-dark.png"), the Devices page's alert
// editor with a new alert open
// ("device-alert-editor-light.png", "-dark.png") and the
// Charging page off, active, with the helper banner and on the macOS limit ("settings-charging-off-*.png",
// "-active-", "-banner-", "-native-"), the Menu Bar page with pinned devices, and the Battery and App Usage pages over
// seeded data once it has loaded. No file is written twice in one review (ShotPass). On a Mac without a battery it
// saves only "dropdown-desktop.png". The simulated Mac is changed through the `ambrel-sim` next to this program. Main
// thread only; every reference must outlive it.
class ReviewShots final : public QObject {
    Q_OBJECT
public:
    static constexpr platform::Duration kPollInterval{100};
    // The whole review; the held state waits for the helper to start and the charge limit to take hold, and the
    // widget gallery alone writes some eight hundred files, so a busy machine needs minutes.
    static constexpr platform::Duration kTimeout{180000};

    // menuBar: the window that draws the bar, or null when the desktop draws it (a tray).
    struct LowPower {
        charging::LowPowerModeController* controller = nullptr;
        battery::BatteryService* battery = nullptr;
    };

    // `overlays` is the presenter the application's alerts show their toasts on.
    ReviewShots(QString folder, QWidget* menuBar, app::MenuBarExtra& extra, app::OnboardingManager& onboarding,
                overlays::OverlayWindow& overlays, platform::Scheduler& scheduler, foundation::LogManager& log,
                LowPower lowPower, QObject* parent = nullptr);
    ~ReviewShots() override;

    void start();
    // The settings window's pages for "settings-*.png" (the application's own); without them, stand-ins.
    void setSettingsPages(settings::SettingsWindowView::PageFactory pages) { settingsPages_ = std::move(pages); }
    // The simulated Mac's OS version, for the tutorial's video state in "tutorial.png" (15.2 until set).
    void setSystemVersion(platform::OperatingSystemVersion version) { systemVersion_ = version; }
    // Whether the Mac being shot has Apple silicon, so its settings pages are shot as they show on it.
    void setAppleSilicon(bool appleSilicon) { appleSilicon_ = appleSilicon; }

Q_SIGNALS:
    // Every shot was saved (ok), or the review gave up with the reason logged.
    void finished(bool ok);

private:
    enum class Stage {
        waitingForIcon,
        menuBarShot,
        onboarding,
        onboardingAlertsShot,
        onboardingCompleteShot,
        openPanel,
        desktopShot,
        lightShot,
        energyLightShot,
        devicesLightStart,
        devicesLightShot,
        batteryInfoLightShot,
        developerLightShot,
        darkShot,
        energyDarkShot,
        devicesDarkStart,
        devicesDarkShot,
        batteryInfoDarkShot,
        developerDarkShot,
        chargingShot,
        lowPowerSwitch,
        lowPowerOfferShot,
        lowPowerInstallingShot,
        heldShot,
        toastLowStart,
        toastLowShot,
        toastCriticalShot,
        toastDeviceShot,
        toastChargingShot,
        phoneAttach,
        phoneRead,
        previewCardShot,
        // The last shots are being drawn; their own event processing must not start them again.
        rendering,
        done
    };

    void tick();
    // The dropdown with the developer section shown and scrolled into view; false when it could not be saved.
    bool saveDeveloperShot(QWidget* panel, const QString& name);
    // The onboarding window's pager one page on, then the shot of that page a few frames later.
    void nextOnboardingPage(Stage next);
    bool saveOnboardingPage(const QString& name);
    // Moves to `next` once the panel is open and has been on screen for a few frames.
    void enter(Stage next, int settleTicks);
    // Saves a grab of `widget`; refuses (and logs which) when its tree holds a stock Qt control.
    bool save(QWidget* widget, const QString& name);
    bool refusesStockControls(const QWidget& widget, const QString& name);
    // Logs where a shot went, or why it was not saved; answers whether it was.
    bool logSaved(const platform::Result<QString, QString>& saved);
    // Claims files another library wrote for this pass; the reason when one of them was already written.
    std::optional<QString> claimWritten(const QStringList& paths);
    // A transparent overlay drawn over a plain desktop of the given darkness, as it looks on screen.
    bool saveOverDesktop(QWidget* window, const QString& name, bool dark, qreal scale = 1.0);
    // The toast panel on screen once it showed `level` for a few frames; null until then.
    QWidget* settledToast(std::optional<std::int64_t> level);
    // The open panel after it settled; null (and the review ends when it cannot open) otherwise.
    QWidget* settledPanel();
    // The same, once its energy section lists the sampler's apps; null until then.
    QWidget* settledEnergyPanel();
    // The same, once its devices section lists the mock devices above the permission nudge; null until then.
    QWidget* settledDevicesPanel();
    void setAppearance(const char* raw);
    // Runs `ambrel-sim` commands one after the other, without waiting; simulatorIdle() once they are done.
    void simulator(const QList<QStringList>& commands);
    void runNextSimulatorCommand();
    bool simulatorIdle() const;
    // The Mac has no battery (or simulates none).
    bool isDesktop() const;
    // The open offer window, or null.
    static QWidget* lowPowerOfferWindow();
    void finish(bool ok, const QString& reason = {});
    // The menu-bar preview card ("menubar-preview.png") and its removal tutorial ("tutorial.png").
    bool savePreviewCardShots();

    QString folder_;
    // Every file this review writes, each once.
    ShotPass pass_;
    settings::SettingsWindowView::PageFactory settingsPages_;
    QPointer<QWidget> menuBar_;
    app::MenuBarExtra& extra_;
    app::OnboardingManager& onboarding_;
    overlays::OverlayWindow& overlays_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    LowPower lowPower_;
    platform::TimerHandle poll_;
    Stage stage_ = Stage::waitingForIcon;
    platform::Duration startedAt_{0};
    int settleTicks_ = 0;
    // The energy section's stored expansion before its shot opened it (null: none was stored).
    platform::Value energyExpandedBefore_;
    // The devices section's stored expansion before its shot opened it (null: none was stored).
    platform::Value devicesExpandedBefore_;
    // A page over the application's iOS device service, kept off screen while the simulated phone is read, so the
    // settings shots open on the phone's data instead of the first read's empty states.
    QPointer<QWidget> phoneProbe_;
    QProcess* simulatorProcess_ = nullptr;
    std::deque<QStringList> simulatorQueue_;
    platform::OperatingSystemVersion systemVersion_{15, 2, 0};
    bool appleSilicon_ = true;
};

} // namespace shots
