#pragma once

#include "platform/NotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AlertManager;
class BatteryService;
class BluetoothDeviceService;
class LogManager;

namespace platform {
class UserDefaults;
}

// The first-run window and whether onboarding is done. Until the onboarding pages exist the window is a
// single welcome page whose button completes onboarding. Owned by the application object; main thread
// only; every reference must outlive it.
class OnboardingManager final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 950;
    static constexpr int kWindowHeight = 630;

    OnboardingManager(BatteryService& battery, AlertManager& alertManager, BluetoothDeviceService& devices,
                      platform::UserDefaults& defaults, LogManager& log, QObject* parent = nullptr);
    ~OnboardingManager() override;

    // Follows "hasCompletedOnboarding".
    bool isOnboardingCompleted() const { return completed_; }
    // The onboarding window while it is open, else null.
    QWidget* onboardingWindow() const { return window_.data(); }

    void showOnboarding();
    void reFrontOnboardingWindow();
    // Stores the completion and closes the window.
    void completeOnboarding();

Q_SIGNALS:
    void isOnboardingCompletedChanged(bool completed);

private:
    platform::UserDefaults& defaults_;
    LogManager& log_;
    bool completed_ = false;
    platform::ObserverToken completedObserver_;
    QPointer<QWidget> window_;
};
