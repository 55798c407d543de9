#pragma once

#include "platform/LoginItem.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QAbstractButton;
class QStackedLayout;
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace overlays {
class ToastPreview;
} // namespace overlays
namespace kit {
class PopUpButton;
class PushButton;
class SettingsSwitch;
} // namespace kit
namespace platform {
class Accessibility;
class BackgroundWork;
class UserDefaults;
} // namespace platform

namespace settings {

class SettingsCardSection;
class ScreenGlowPreview;

// The General page of the settings window: language, appearance, Launch at Login, closing macOS's battery
// notifications (with the Accessibility guide), brightness after Low Power Mode, the toast size and glow strength
// with a live preview, and the usage-data opt-in. Every control is bound to one key of the standard defaults and
// takes effect at once; nothing is applied later. While a key is absent the page shows its default and never writes
// it; a stored string naming no option leaves its picker with nothing selected.
//
// The page is made anew each time the window shows it; its view states (the trust answer, "Show Glow", the
// popover) start over. Main thread only; everything in Dependencies must outlive the page.
//
// The login item's and the trust's queries may wait on the system, so they run on the background worker and their
// answers are applied when they come back: until the first trust answer the page shows neither the guide nor the
// granted line, and the Launch at Login switch keeps the user's choice until the system has answered it.
class GeneralSettingsView : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        platform::UserDefaults& defaults; // the standard domain
        platform::Scheduler& scheduler;   // the guide's 1 s poll
        platform::BackgroundWork& work;   // runs the login item's and the trust's queries
        foundation::LogManager& log;
        platform::LoginItem& loginItem;
        platform::Accessibility& accessibility;
        // The language picker's manager, whose locale the popover takes too; null disables the picker.
        foundation::LocalizationManager* localization = nullptr;
        // Stores and applies the usage-data opt-in (AnalyticsSignals::setTelemetryEnabled); empty writes the key.
        std::function<void(bool)> setTelemetryEnabled;
        // Opens addresses: the Accessibility pane, the popover's link. Empty opens nothing.
        std::function<void(const QUrl&)> openURL;
        // BatteryNotificationMonitor::scanAndDismissBatteryAlert(reason, verbose); empty closes nothing.
        std::function<void(const QString& reason, bool verbose)> scanAndDismissBatteryAlert;
        // The presenter's OverlayWindow::showToast and its glow's GlowWindow::showScreenGlow (main screen); empty
        // hooks show nothing.
        std::function<void(const overlays::ToastContent&)> showToast;
        std::function<void(const QColor&)> showScreenGlow;
    };

    explicit GeneralSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~GeneralSettingsView() override;

    // The page's operations, as its controls and its appearance start them.
    void setLaunchAtLogin(bool enabled);
    void syncLaunchAtLoginStatus();
    void dismissNotificationsChanged(bool enabled);
    void refreshAccessibilityStatus();
    void previewNotification();

    // For review shots: takes the trust answer as "not granted" without asking the system, so the page shows what
    // a user without the permission sees: the Accessibility guide under the dismissal switch while that is on.
    void assumeAccessibilityMissingForReview();

    // View state. The trust is false until its first answer has come back.
    bool accessibilityGranted() const { return accessibilityGranted_.value_or(false); }
    bool showGlowInPreview() const { return showGlowInPreview_; }
    bool isGuideVisible() const;
    bool isGrantedLineVisible() const;
    bool isAccessibilityPollRunning() const { return poll_.isActive(); }
    bool isApprovalHintVisible() const;
    bool isTelemetryInfoShown() const { return telemetryPopover_ != nullptr; }

    // The cards in page order (Language … Privacy).
    QList<SettingsCardSection*> cards() const;

    static QString subtitleKey() { return QStringLiteral("Basic app settings and preferences"); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QWidget* buildLanguageRow();
    QWidget* buildAppearanceRow();
    QWidget* buildLaunchAtLoginRow();
    QWidget* buildDismissalColumn();
    QWidget* buildGuide();
    QWidget* buildLowPowerRow();
    QWidget* buildAlertsAppearanceColumn();
    QWidget* buildPrivacyRow();

    // Re-reads the stored settings into the controls (after any key change, ours or another writer's).
    void followDefaults();
    void updateDismissalArea();
    void updatePreview();
    void updatePoll();
    // Logs the login item's status and rewrites a stale "openAtLogin" to match it.
    void applyLoginItemStatus(platform::LoginItemStatus status);
    // Asks for the trust on the worker (prompting first when asked to), unless a silent query is already out; then
    // applies the answer and runs then.
    void queryTrust(bool prompt, std::function<void()> then = {});
    void showTelemetryInfo();
    void log(const QString& line);

    Dependencies deps_;
    std::optional<bool> accessibilityGranted_; // none until the first answer
    bool trustQueryInFlight_ = false;
    bool showGlowInPreview_ = false;
    bool reviewAssumesNoAccess_ = false;
    bool lastRegistrationSucceeded_ = false;
    bool updating_ = false;
    platform::TimerHandle poll_;
    std::vector<platform::ObserverToken> observers_;

    kit::PopUpButton* languagePicker_ = nullptr;
    kit::PopUpButton* appearancePicker_ = nullptr;
    kit::SettingsSwitch* launchAtLoginSwitch_ = nullptr;
    QLabel* approvalHint_ = nullptr;
    QWidget* dismissalExtra_ = nullptr;
    QWidget* grantedLine_ = nullptr;
    QWidget* guide_ = nullptr;
    kit::PopUpButton* scalePicker_ = nullptr;
    kit::PopUpButton* glowPicker_ = nullptr;
    kit::SettingsSwitch* showGlowSwitch_ = nullptr;
    QWidget* stage_ = nullptr;
    ScreenGlowPreview* glowPreview_ = nullptr;
    overlays::ToastPreview* toastPreview_ = nullptr;
    QAbstractButton* telemetryInfoButton_ = nullptr;
    kit::SettingsSwitch* telemetrySwitch_ = nullptr;
    QPointer<QWidget> telemetryPopover_;
    QList<SettingsCardSection*> cards_;
};

} // namespace settings
