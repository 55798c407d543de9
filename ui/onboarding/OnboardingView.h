#pragma once

#include "battery/BatteryAlert.h"
#include "foundation/AppLanguage.h"
#include "ui/kit/Animation.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/onboarding/OnboardingCompletion.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/tutorial/TutorialEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace foundation {
class LocalizationManager;
} // namespace foundation
namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace onboarding {

class AmbrelAlertSetupPage;
class AmbrelCompletionPage;
class AmbrelOnboardingButton;
class AmbrelWelcomePage;

// The first-run window's content: the welcome, alert setup and completion pages side by side in a strip that shows
// one of them, the page dots, Back and Next/Finish, and the language menu in the top-right corner, over the city
// picture (first page) or the dark green gradient. The user's choices (the alerts, start at login, usage data) live
// here until Finish applies them all at once (completeOnboarding); only the language and the menu-bar icon style take
// effect at once. A language change rebuilds the pages in the new language and keeps this state. Always dark; its
// locale follows the in-app language. Main thread only; everything in Services must outlive the view.
class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        battery::BatteryService& battery;
        foundation::LocalizationManager& localization;
        // Read by the status header; null holds and discharges nothing.
        const charging::ChargingService* charging;
        platform::UserDefaults& defaults; // the standard domain
        platform::Scheduler& scheduler;
        // The sounds, the player and the toast preview of the alert rows.
        alertspage::AlertsPageServices alertPages;
        tutorial::TutorialEnvironment tutorial;
        // The maker's profile page (a build setting); empty or not a URL: the row opens nothing.
        QString makerProfileUrl;
        std::function<void(const QUrl&)> openURL;
        OnboardingCompletionServices completion;
    };

    static constexpr double kStripAnimationSeconds = 0.6;

    OnboardingView(Services services, std::function<void()> onComplete, QWidget* parent = nullptr);
    ~OnboardingView() override;

    // View state.
    int currentPage() const { return currentPage_; }
    double dragOffset() const { return dragOffset_; }
    const std::vector<battery::BatteryAlert>& tempAlerts() const { return tempAlerts_; }
    bool tempOpenAtLogin() const { return tempOpenAtLogin_; }
    bool tempTelemetryOptIn() const { return tempTelemetryOptIn_; }
    bool showStartAtLoginNudge() const { return showStartAtLoginNudge_; }
    bool hasShownStartAtLoginNudge() const { return hasShownStartAtLoginNudge_; }

    // The two operations that meet the rest of the application.
    void makeDefaultAlerts();
    void complete();

    // Paging, as the buttons and the swipe do it.
    void goToPreviousPage();
    void nextOrFinish();
    void attemptFinish();
    void dragChanged(double translation);
    void dragEnded(double translation);

    // The language menu.
    void openLanguageMenu();
    void chooseLanguage(foundation::AppLanguage language);
    kit::PopUpMenu* languageMenu() const { return languageMenu_; }
    QString languageMenuLabel() const;

    // Where the strip stands now (its x in the pager), and the pages and buttons of the current build.
    double stripOffset() const;
    QWidget* pager() const { return viewport_; }
    AmbrelWelcomePage* welcomePage() const { return welcome_; }
    AmbrelAlertSetupPage* alertSetupPage() const { return alertSetup_; }
    AmbrelCompletionPage* completionPage() const { return completion_; }
    AmbrelOnboardingButton* backButton() const { return back_; }
    AmbrelOnboardingButton* primaryButton() const { return primary_; }
    QAbstractButton* languageButton() const { return languageButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Strip;
    class PageDots;
    class LanguageButton;

    void buildContent();
    void setPage(int page);
    void updateNavigation();
    void placeStrip();
    void placeLanguageButton();
    void setNudge(bool shown);
    void languageChanged();

    Services services_;
    std::function<void()> onComplete_;

    int currentPage_ = 0;
    double dragOffset_ = 0;
    std::vector<battery::BatteryAlert> tempAlerts_;
    bool tempOpenAtLogin_ = false;
    bool tempTelemetryOptIn_ = false;
    bool showStartAtLoginNudge_ = false;
    bool hasShownStartAtLoginNudge_ = false;
    bool completed_ = false;

    // The strip's x when not dragged: -currentPage × the pager's width, moving there over 0.6 s.
    kit::AnimatedValue pageOffset_;
    // The drag's share, going back to 0 over 0.3 s when the drag ends.
    kit::AnimatedValue dragReturn_;

    QWidget* content_ = nullptr;
    QWidget* viewport_ = nullptr;
    Strip* strip_ = nullptr;
    AmbrelWelcomePage* welcome_ = nullptr;
    AmbrelAlertSetupPage* alertSetup_ = nullptr;
    AmbrelCompletionPage* completion_ = nullptr;
    PageDots* dots_ = nullptr;
    AmbrelOnboardingButton* back_ = nullptr;
    AmbrelOnboardingButton* primary_ = nullptr;
    QAbstractButton* languageButton_ = nullptr;
    QPointer<kit::PopUpMenu> languageMenu_;
};

} // namespace onboarding
