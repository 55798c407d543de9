#pragma once

#include "app/DelayedSteps.h"
#include "platform/NotificationCenter.h"
#include "ui/menubar/MenuBarIconHelpTrigger.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace devices {
class BluetoothDeviceService;
} // namespace devices
namespace foundation {
class LogManager;
} // namespace foundation
namespace battery {
class AlertManager;
class BatteryService;
} // namespace battery
namespace platform {
class ApplicationActivation;
class UserDefaults;
} // namespace platform

namespace app {

// The onboarding window's delegate: its only notice, window-will-close, runs onClose. Watches the window's close
// event; removing it from the window (closeOnboardingWindow does) is clearing the delegate.
class OnboardingWindowDelegate final : public QObject {
    Q_OBJECT
public:
    explicit OnboardingWindowDelegate(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onClose_;
};

// The first-run window and whether onboarding is done. The window's whole content is the onboarding pager
// (OnboardingView), which the services' factory makes and whose Finish ends in completeOnboarding. Owned by the
// application object; main thread only; every reference must outlive it, but for the device service, which is held
// weakly.
class OnboardingManager final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 950;
    static constexpr int kWindowHeight = 630;
    static constexpr platform::Duration kIconHelpDelay{1500};
    static constexpr platform::Duration kSoftwareUpdaterDelay{5000};

    // What completing onboarding sets going in other subsystems.
    struct FollowUps {
        // The usage signal "Onboarding.completed" (sent only when the user allowed usage data).
        std::function<void()> sendOnboardingCompletedSignal;
        // The installed version's release notes count as seen.
        std::function<void()> markWhatsNewAsSeen;
        // The help card for a hidden menu-bar icon, with its "open settings" action.
        std::function<void(menubar::MenuBarIconHelpTrigger, std::function<void()>)> showIconHelpIfNeeded;
        // The settings window, when none is open.
        std::function<void()> showSettings;
        // The software-update driver, created and so started on first use.
        std::function<void()> startSoftwareUpdater;
    };

    struct Services {
        battery::BatteryService& battery;
        battery::AlertManager& alertManager;
        devices::BluetoothDeviceService& bluetoothService;
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        platform::ApplicationActivation& activation;
        foundation::LogManager& log;
        FollowUps followUps;
        // Makes the window's content, the pager, as a child of `window`; it calls `onComplete` as the last step of
        // its Finish. Empty leaves the window without content.
        std::function<QWidget*(QWidget* window, std::function<void()> onComplete)> makeOnboardingView = {};
    };

    explicit OnboardingManager(Services services, QObject* parent = nullptr);
    ~OnboardingManager() override;

    // Follows "hasCompletedOnboarding"; every write is stored there at once.
    bool isOnboardingCompleted() const { return completed_; }
    void setOnboardingCompleted(bool completed);
    // The onboarding window while it is open, else null.
    QWidget* onboardingWindow() const { return window_.data(); }
    // The delegate of the last window shown; it stays after the window closes.
    OnboardingWindowDelegate* windowDelegate() const { return windowDelegate_.get(); }

    // Closes a window still open, then builds and shows a new one.
    void showOnboarding();
    // Brings the window back, or shows a new one when the user closed it; nothing once onboarding is done.
    void reFrontOnboardingWindow();
    // Stores the completion, starts what waited for it and closes the window; the help card follows 1.5 s and the
    // software updater 5 s later.
    void completeOnboarding();
    // Closes and forgets the window, without its delegate's notice.
    void closeOnboardingWindow();
    void saveOnboardingCompleted();

Q_SIGNALS:
    void isOnboardingCompletedChanged(bool completed);

private:
    QWidget* makeWindow();
    void bringToFront(QWidget& window);
    void startBluetooth();
    void openSettingsToAbout();

    Services services_;
    QPointer<devices::BluetoothDeviceService> bluetoothService_;
    bool completed_ = false;
    platform::ObserverToken completedObserver_;
    QPointer<QWidget> window_;
    std::unique_ptr<OnboardingWindowDelegate> windowDelegate_;
    // The help card's and the updater's steps; they end with the manager, which lives as long as the process.
    DelayedSteps steps_;
};

} // namespace app
