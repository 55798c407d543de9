#pragma once

#include "foundation/ModalAlert.h"
#include "platform/BackgroundWork.h"
#include "platform/Paths.h"
#include "platform/Result.h"
#include "platform/Setting.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class BundleInfo;
class FileRevealer;
class MailComposer;
class Scheduler;
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace foundation {

class LogManager;

// What the support mail needs of the simulated Mac, read off the main thread: the report, and the OS version and
// model of its system block (LogManager::osVersionString and hardwareModel).
struct MailDiagnostics {
    QString report;
    QString osVersion;
    QString model;
};

// Why the diagnostics file could not be written.
struct DiagnosticsExportError {
    QString path;
    QString reason;
};

// The mails to the application's support: a greeting, a block of system
// information and the diagnostics report as an attached file. Where the system
// has no mail-composing service, a "mailto:" link opens the default mail program
// and the file is revealed in the file manager for the user to attach.
//
// The report file goes into a folder of its own inside the temporary folder,
// readable by the user alone, and is replaced atomically. When it cannot be
// written the user is told and the mail neither attaches nor mentions a file.
//
// Main thread only: the alerts are modal and the mail and file-manager services
// belong to the user interface. The report is built without the main thread waiting
// for it; the mail opens once it has come, and not at all if this object has gone.
class SupportMail {
public:
    // The support address, a setting; kDefaultSupportAddress applies while it is
    // absent or not a plain address.
    static constexpr const char* kDefaultSupportAddress = "support@tarnwick.io";
    static inline const platform::SettingKey<QString> kSupportAddress{
        "supportMailAddress", QString::fromLatin1(kDefaultSupportAddress), platform::settingread::macString};
    // The address the stored setting gives.
    static QString supportAddress(const platform::UserDefaults& defaults);

    struct Environment {
        LogManager& logger;
        // The export's time stamp.
        platform::Scheduler& scheduler;
        // Its temporary() folder holds the export folder.
        platform::Paths paths;
        // "CFBundleShortVersionString" and "CFBundleVersion".
        const platform::BundleInfo& bundle;
        const platform::SystemInfo& systemInfo;
        // The standard domain, for the support address.
        const platform::UserDefaults& defaults;
        platform::MailComposer& mailComposer;
        platform::FileRevealer& fileRevealer;
        // Opens a URL in its default program; false when nothing took it.
        std::function<bool(const QUrl&)> openUrl;
        // Shows the alert in front of every application and returns the index of
        // the button that ended it (-1 for none).
        std::function<int(const ModalAlert&)> showAlert;
        // Builds the diagnostics report (and reads the system's version and model) and
        // hands them to the callback on the main thread, at once or later, unless the
        // owner has gone by then.
        std::function<void(platform::WorkOwner owner, std::function<void(MailDiagnostics)> done)> diagnosticsReport;
        // The effective code of the application's language ("en", "de", …).
        std::function<QString()> languageCode;
        // Zone of the export's time stamp (the user's).
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    explicit SupportMail(Environment environment);
    // Pending reports hold on to this object weakly.
    SupportMail(const SupportMail&) = delete;
    SupportMail& operator=(const SupportMail&) = delete;

    // The support mail; never shows the English-only note.
    void composeSupportMail();
    // The English-only note for other languages, then, unless cancelled, the feedback mail.
    void confirmFeedbackMail();
    void composeFeedbackMail();
    // Asks for the report, then exports it and opens the mail with it. Logs one line on
    // every path once the report has come.
    void composeMail(const QString& recipient, const QString& subject, const QString& bodyWithAttachment,
                     const QString& fallbackBody);
    // Writes report as UTF-8 to "ambrel-logs-<yyyy-MM-dd-HH-mm-ss>.txt" in
    // exportFolder(); the path of the file written.
    using ExportOutcome = platform::Result<QString, DiagnosticsExportError>;
    ExportOutcome exportDiagnosticsFile(const QString& report);
    // Asks for the report and writes it as exportDiagnosticsFile does; done gets the
    // outcome on the main thread once the report has come, unless this object has gone.
    void exportDiagnostics(std::function<void(ExportOutcome)> done);
    // "\n\n---\nAmbrel <version> (<build>) · Direct\nmacOS <x.y.z> · <model> · <processor>\nLanguage: <code>\n---"
    QString diagnosticsSystemInfo() const;
    // The same block with the system's version and model given.
    QString diagnosticsSystemInfo(const QString& osVersion, const QString& model) const;

    // The stored support address when it is a plain address, else the built-in one.
    QString supportAddress() const;
    // "<temporary>/ambrel-diagnostics-<uid>".
    QString exportFolder() const;

private:
    void composeWithExport(const ExportOutcome& exported, const QString& info, const QString& recipient,
                           const QString& subject, const QString& bodyWithAttachment, const QString& fallbackBody);
    void tellExportFailed();

    Environment environment_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The texts of the mails, in the application's language.
QString supportMailSubject();
QString feedbackMailSubject();
QString supportMailBodyWithAttachment();
QString supportMailFallbackBody();
QString supportMailBodyWithoutDiagnostics();

// The note shown before the feedback mail in languages other than English.
ModalAlert englishOnlySupportNote();

// "ambrel-logs-" + the time in zone as "yyyy-MM-dd-HH-mm-ss" + ".txt".
QString diagnosticsFileName(const QDateTime& time, const QTimeZone& zone);
// "mailto:" + recipient + "?subject=" + subject + "&body=" + body, each part
// percent-encoded outside the unreserved characters (the recipient keeps its "@"),
// so "&", "=", "+", "#" and line breaks arrive as written. nullopt when the result
// is not a valid URL.
std::optional<QUrl> mailtoUrl(const QString& recipient, const QString& subject, const QString& body);
// A plain address: local part of letters, digits and ".", "_", "-", "+"; a domain
// of letters, digits, "-" and at least one inner ".".
bool isPlainMailAddress(const QString& address);
// The processor family the program is built for: "Intel" on x86-64, "Apple Silicon"
// on 64-bit ARM, else Qt's name for the architecture.
QString processorFamilyName();

} // namespace foundation
