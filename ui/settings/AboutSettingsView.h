#pragma once

#include "foundation/ModalAlert.h"
#include "platform/BackgroundWork.h"
#include "platform/NotificationCenter.h"
#include "ui/settings/AboutSettingsRules.h"

#include <QtCore/QPointer>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QLabel;
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace platform {
class BundleInfo;
class SavePanel;
class Scheduler;
class SystemSounds;
class UserDefaults;
} // namespace platform

namespace settings {

class AcknowledgementsView;

// The About page of the settings window: the application's icon, name, version line and who makes it; a card of
// five actions (what's new, version history, the welcome guide again, an update check, the acknowledgements) and
// four link buttons (log export, the energy data panel, the web site, a mail to support).
//
// Three quick taps on the icon show or hide the developer tools of the whole application (developerModeVisible):
// hiding takes no code and plays "Tink"; showing asks for the build's access code in a modal panel with a secure
// field, and plays "Glass" when it matches exactly or "Basso" when it does not. The code is an unlock gesture, not a
// secret, and it is never logged.
//
// "Export Logs..." takes the diagnostics report as it stands at the click (built off the main thread), proposes
// "ambrel-logs-<local time>.txt" in a save panel, and writes the file atomically once the user has chosen; a failed
// write is logged and shown in an alert. "Contact Us" opens the support mail at once for English, and otherwise first
// shows that support answers in English (only here: the mail itself shows no second notice).
//
// Made anew each time the window shows it; the tap count and the presentations start over. Main thread only;
// everything in Dependencies must outlive the page.
class AboutSettingsView final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        platform::UserDefaults& defaults; // the standard domain: developerModeVisible
        platform::Scheduler& scheduler;   // the clock of the taps and of the export's name
        platform::BackgroundWork& work;   // writes the exported file
        platform::SavePanel& savePanel;
        platform::SystemSounds& sounds;
        foundation::LogManager& log;
        const platform::BundleInfo& bundle;
        // The in-app language: the page redraws when it changes, and "Contact Us" reads it. Null: English.
        foundation::LocalizationManager* localization = nullptr;
        // Builds the diagnostics report without the main thread waiting and hands it over on the main thread, unless
        // the owner has gone. Empty exports an empty report.
        std::function<void(platform::WorkOwner owner, std::function<void(QString)> done)> diagnosticsReport = {};
        // Runs a modal alert; empty runs runModalAlertPanel.
        std::function<foundation::ModalAlertAnswer(const foundation::ModalAlert&)> runAlert = {};
        // The actions of the card and the buttons; empty ones do nothing.
        std::function<void()> showOnboarding = {};
        std::function<void()> checkForUpdates = {};
        // The newest release notes there are, and the window that shows one version of them.
        std::function<std::optional<QString>()> latestReleaseNotesVersion = {};
        std::function<void(const QString& version)> showWhatsNew = {};
        std::function<void()> showVersionHistory = {};
        std::function<void()> showEnergyData = {};
        std::function<void()> composeSupportMail = {};
        std::function<void(const QUrl&)> openURL = {};
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    explicit AboutSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~AboutSettingsView() override;

    // The page's operations, as its controls start them.
    void handleIconTap();
    void promptDeveloperAccess();
    void exportLogs();
    void showWhatsNew();
    void openWebsite();
    void contactUs();
    void showAcknowledgements();

    const IconTapState& tapState() const { return taps_; }
    // The acknowledgements sheet while it is open.
    AcknowledgementsView* acknowledgements() const;
    QWidget* icon() const { return icon_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showAboutText();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildActionCard(QWidget* parent);
    QWidget* buildLinkRow(QWidget* parent);
    void setDeveloperModeVisible(bool visible);
    foundation::ModalAlertAnswer runAlert(const foundation::ModalAlert& alert) const;
    void saveReport(const QString& report, const QString& path);

    Dependencies deps_;
    IconTapState taps_;
    QWidget* body_ = nullptr;
    QWidget* icon_ = nullptr;
    QPointer<QLabel> aboutText_;
    QPointer<QDialog> acknowledgementsSheet_;
};

} // namespace settings
