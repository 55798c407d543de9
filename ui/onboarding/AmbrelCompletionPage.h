#pragma once

#include "battery/BatteryAlert.h"
#include "platform/Scheduler.h"
#include "ui/kit/Animation.h"
#include "ui/tutorial/TutorialEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QLabel;
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace foundation {
class LocalizationManager;
} // namespace foundation
namespace kit {
class SettingsSwitch;
} // namespace kit
namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace onboarding {

class OnboardingActionsCard;
class OnboardingMenuBarCard;
class OnboardingStatusCard;

// The last onboarding page: a green checkmark badge and "You're All Set!" over the status, menu-bar and actions
// cards, and the usage-data switch under the actions card. Start at login and usage data go back to the pager
// through its bindings; only the icon style is stored at once. On appear it fades in over 0.6 s, stores the logo
// style when "menuBarIconType" answers nothing, and 0.3 s later springs the checkmark in. It leaves the start-at-login
// choice as the pager holds it, so a language change (which rebuilds the pages) keeps it. Main thread only; every
// reference must outlive the page.
class AmbrelCompletionPage final : public QWidget {
    Q_OBJECT

public:
    // A Bool the pager holds.
    struct BoolBinding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    struct Services {
        battery::BatteryService& battery;
        const charging::ChargingService* charging;
        const foundation::LocalizationManager* localization;
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        tutorial::TutorialEnvironment tutorial;
        QString makerProfileUrl;
        std::function<void(const QUrl&)> openURL;
    };
    struct Bindings {
        BoolBinding openAtLogin;
        BoolBinding telemetryOptIn;
        BoolBinding showStartAtLoginNudge;
    };

    AmbrelCompletionPage(Services services, Bindings bindings, std::vector<battery::BatteryAlert> alerts,
                         QWidget* parent = nullptr);
    ~AmbrelCompletionPage() override;

    double contentOpacity() const { return contentOpacity_.value(); }
    double checkmarkScale() const { return checkmarkScale_.value(); }
    void appear();
    // Follows the pager's state again: the switches, the nudge, the alert list.
    void refresh(const std::vector<battery::BatteryAlert>& alerts);
    // A tap on "Share anonymous usage data".
    void toggleTelemetry();
    void showTelemetryInfo();
    bool isTelemetryInfoShown() const { return telemetryInfo_ != nullptr; }

    OnboardingStatusCard* statusCard() const { return statusCard_; }
    OnboardingMenuBarCard* menuBarCard() const { return menuBarCard_; }
    OnboardingActionsCard* actionsCard() const { return actionsCard_; }
    kit::SettingsSwitch* telemetrySwitch() const { return telemetrySwitch_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTelemetryRow();
    void applyOpacity(double opacity);

    Services services_;
    Bindings bindings_;
    kit::AnimatedValue contentOpacity_;
    kit::AnimatedValue checkmarkScale_;
    bool appeared_ = false;
    QWidget* header_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* telemetryRow_ = nullptr;
    QWidget* infoButton_ = nullptr;
    OnboardingStatusCard* statusCard_ = nullptr;
    OnboardingMenuBarCard* menuBarCard_ = nullptr;
    OnboardingActionsCard* actionsCard_ = nullptr;
    kit::SettingsSwitch* telemetrySwitch_ = nullptr;
    QPointer<QWidget> telemetryInfo_;
    platform::TimerHandle checkmarkStep_;
};

} // namespace onboarding
