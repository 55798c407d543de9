/*
 * Builds the support and feedback mails and writes the diagnostics report they carry. A request
 * has two halves: the report is asked of the environment with alive_ as owner, and the callback,
 * at once or later, writes the file and, for a mail, opens it. The outcome of that export steers
 * the rest: which body is used, whether a file is attached or revealed, and whether an alert comes
 * first. The mail composer is tried before a mailto link, which takes over when the composer is
 * unavailable or fails.
 */
#include "foundation/SupportMail.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/AtomicFile.h"
#include "platform/BundleInfo.h"
#include "platform/FileRevealer.h"
#include "platform/LogEscaping.h"
#include "platform/MailComposer.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QSysInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// A missing key shows as "?", so the system block keeps its shape, at worst "? (?)" for version
// and build.
QString infoOrQuestionMark(const platform::BundleInfo& bundle, const char* key)
{
    return bundle.infoString(QString::fromLatin1(key)).value_or(QStringLiteral("?"));
}

// The code comes in as an argument, so errno is read at the call, before another library call can
// change it. The text is copied at once because a later strerror may overwrite its buffer.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates folder for this user alone, or takes an existing one only when it is a
// real directory (not a link) that this user owns; a shared temporary folder could
// otherwise hand the report to whoever planted the name first.
platform::Result<void, QString> makePrivateFolder(const QString& folder)
{
    using Outcome = platform::Result<void, QString>;
    const QString parent = QFileInfo(folder).path();
    // mkpath also succeeds when the parent already exists. Only the last component is made by
    // mkdir below, with the private mode.
    if (!QDir().mkpath(parent)) return Outcome::failure(QStringLiteral("cannot create ") + parent);
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is no failure yet: it may be the folder of an earlier export or something else under
    // that name, and the checks below tell which.
    if (::mkdir(native.constData(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return Outcome::failure(systemError(errno));

    struct stat attributes {};
    // lstat looks at the name itself. With stat, a link to a directory would pass the S_ISDIR
    // test.
    if (::lstat(native.constData(), &attributes) != 0) return Outcome::failure(systemError(errno));
    if (!S_ISDIR(attributes.st_mode)) return Outcome::failure(QStringLiteral("not a private folder"));
    if (attributes.st_uid != ::geteuid()) return Outcome::failure(QStringLiteral("folder owned by another user"));
    // The mask takes in the set-id and sticky bits as well, so 0755 and 02700 both differ from
    // 0700 and are reset, while an exact 0700 skips the call. This comes after the owner check so
    // that a process with root's rights does not change another user's folder.
    if ((attributes.st_mode & 07777) != kPrivateFolderMode && ::chmod(native.constData(), kPrivateFolderMode) != 0)
        return Outcome::failure(systemError(errno));
    return Outcome::success();
}

} // namespace

QString supportMailSubject()
{
    return localized("Ambrel - Support Request", "Support email subject line");
}

QString feedbackMailSubject()
{
    return localized("Ambrel - Feedback Request", "Feedback email subject line (Send Feedback button)");
}

QString supportMailBodyWithAttachment()
{
    return localized("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n\n---\n"
                     "Diagnostics log file is attached.\n---",
                     "Support email body (with attachment)");
}

QString supportMailFallbackBody()
{
    return localized("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n---\n"
                     "Please attach the log file that was opened in Finder.\n---",
                     "Support email fallback body (mailto, no attachment)");
}

// Stands in for both of the caller's bodies when the export failed, with the composer as well as
// with the mailto link.
QString supportMailBodyWithoutDiagnostics()
{
    return localized("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n\n---\n"
                     "The diagnostics log file could not be saved, so it is not attached.\n---",
                     "Support email body (diagnostics file could not be saved)");
}

// The order of the buttons matters: confirmFeedbackMail goes on only for index 0, the first one.
ModalAlert englishOnlySupportNote()
{
    // Not localized: it is about the language of the replies.
    return ModalAlert{
        QStringLiteral("A quick note before you reach out"),
        QStringLiteral("Hey there, just a heads up: our support is mainly in English right now. Feel free to write in "
                       "your own language and I'll do my best to reply. Luckily, we have AI now. Thanks for listening, "
                       "and looking forward to hearing from you."),
        {localized("Continue", "What's New screen: dismiss/continue button"), localized("Cancel", "Cancel button")}};
}

// The time is converted to zone before formatting, so 22:30:05 UTC in a zone two hours ahead ends
// in "00-30-05" under the next day's date. Zero-padded fields, largest first, make the names sort
// by time.
QString diagnosticsFileName(const QDateTime& time, const QTimeZone& zone)
{
    // The C locale keeps the name in ASCII digits whatever the user's locale.
    return QStringLiteral("ambrel-logs-") + QLocale::c().toString(time.toTimeZone(zone), u"yyyy-MM-dd-HH-mm-ss") +
           QStringLiteral(".txt");
}

std::optional<QUrl> mailtoUrl(const QString& recipient, const QString& subject, const QString& body)
{
    // Only the unreserved characters stay as they are: a query-safe set would leave
    // "&", "=" and "+" alone, and a translated text holding one would be cut there.
    const QByteArray text = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(recipient, "@") +
                            QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject) +
                            QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // Strict mode rejects a malformed text where the tolerant one would try to repair it.
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

bool isPlainMailAddress(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    // Covers a missing "@" (-1), one in first place (0), one in last place, and a second one:
    // "a@b@c" finds 1 from the front but 3 from the back. An empty address fails as -1.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1) return false;
    const auto isAsciiAlnum = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    for (QChar c : local)
        if (!isAsciiAlnum(c) && !QStringView(u"._-+").contains(c)) return false;
    for (QChar c : domain)
        if (!isAsciiAlnum(c) && c != u'.' && c != u'-') return false;
    const qsizetype dot = domain.indexOf(u'.');
    return dot > 0 && !domain.endsWith(u'.') && !domain.contains(QStringLiteral(".."));
}

QString processorFamilyName()
{
#if defined(Q_PROCESSOR_X86_64)
    return QStringLiteral("Intel");
#elif defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("Apple Silicon");
#else
    return QSysInfo::buildCpuArchitecture();
#endif
}

// The environment is mostly references, so the services behind them must outlive this object.
SupportMail::SupportMail(Environment environment) : environment_(std::move(environment)) {}

void SupportMail::composeSupportMail()
{
    composeMail(supportAddress(), supportMailSubject(), supportMailBodyWithAttachment(), supportMailFallbackBody());
}

void SupportMail::confirmFeedbackMail()
{
    // For the exact code "en" the note is skipped; a code such as "en-GB" would still show it.
    // Cancel (1) and an alert ended without a button (-1) both stop here.
    if (environment_.languageCode() != QLatin1String("en") && environment_.showAlert(englishOnlySupportNote()) != 0)
        return;
    composeFeedbackMail();
}

void SupportMail::composeFeedbackMail()
{
    composeMail(supportAddress(), feedbackMailSubject(), supportMailBodyWithAttachment(), supportMailFallbackBody());
}

void SupportMail::composeMail(const QString& recipient, const QString& subject, const QString& bodyWithAttachment,
                              const QString& fallbackBody)
{
    // The owner is this object: the delivery is dropped once it has gone, so this stays valid in it.
    environment_.diagnosticsReport(
        alive_, [this, recipient, subject, bodyWithAttachment, fallbackBody](MailDiagnostics diagnostics) {
            // Version and model come with the report; the overload of diagnosticsSystemInfo
            // without arguments would read them from systemInfo here, on the main thread.
            composeWithExport(exportDiagnosticsFile(diagnostics.report),
                              diagnosticsSystemInfo(diagnostics.osVersion, diagnostics.model), recipient, subject,
                              bodyWithAttachment, fallbackBody);
        });
}

void SupportMail::exportDiagnostics(std::function<void(ExportOutcome)> done)
{
    // Unlike composeMail, this shows no alert and logs nothing: a failure reaches the caller only
    // through done, with path and reason.
    environment_.diagnosticsReport(alive_, [this, done = std::move(done)](MailDiagnostics diagnostics) {
        done(exportDiagnosticsFile(diagnostics.report));
    });
}

void SupportMail::composeWithExport(const ExportOutcome& exported, const QString& info, const QString& recipient,
                                    const QString& subject, const QString& bodyWithAttachment,
                                    const QString& fallbackBody)
{
    if (!exported) {
        // Logged before the alert, which is modal, so the reason is on record while the alert is
        // still open.
        environment_.logger.log(QStringLiteral("\u26A0\uFE0F Support mail: diagnostics file not written (") +
                                platform::escapedForLog(exported.error().reason) + QStringLiteral(")"));
        tellExportFailed();
    }

    bool composed = false;
    if (environment_.mailComposer.isAvailable()) {
        platform::MailDraft draft{{recipient}, subject, {}, {}};
        if (exported) {
            draft.body = bodyWithAttachment + info;
            draft.attachmentPaths = QStringList{exported.value()};
        } else {
            draft.body = supportMailBodyWithoutDiagnostics() + info;
        }
        composed = bool(environment_.mailComposer.compose(draft));
    }
    // Reached both when no composer is available and when compose fails. A mailto link carries no
    // attachment, so the caller's fallback body asks the user to attach the file, and the file
    // manager shows it even if no program took the link.
    if (!composed) {
        const QString body = (exported ? fallbackBody : supportMailBodyWithoutDiagnostics()) + info;
        if (const auto url = mailtoUrl(recipient, subject, body)) environment_.openUrl(*url);
        if (exported) environment_.fileRevealer.reveal(exported.value());
    }
    environment_.logger.log(QStringLiteral("Support mail composed to ") + platform::escapedForLog(recipient) +
                            QStringLiteral(" (Direct)"));
}

SupportMail::ExportOutcome SupportMail::exportDiagnosticsFile(const QString& report)
{
    using Outcome = ExportOutcome;
    const QString folder = exportFolder();
    // Built before the folder is made, so that each failure can name the intended path.
    const QString path = folder + u'/' + diagnosticsFileName(environment_.scheduler.now(), environment_.timeZone);
    // Runs before every write, so a temporary folder emptied since the last export is made again
    // and an existing one is checked anew.
    if (const auto made = makePrivateFolder(folder); !made) return Outcome::failure({path, made.error()});

    // Written whole beside the target and renamed over it, so a reader never sees half
    // a report, a full disk leaves no empty file to attach, and a second export in the
    // same second replaces the first whole.
    const QByteArray bytes = report.toUtf8();
    if (const auto written = platform::AtomicFile::write(path, bytes, {.mode = kPrivateFileMode, .root = {}}); !written)
        return Outcome::failure({path, written.error().problem});
    return Outcome::success(path);
}

QString SupportMail::diagnosticsSystemInfo() const
{
    return diagnosticsSystemInfo(LogManager::osVersionString(environment_.systemInfo),
                                 LogManager::hardwareModel(environment_.systemInfo));
}

QString SupportMail::diagnosticsSystemInfo(const QString& osVersion, const QString& model) const
{
    const QString dot = QStringLiteral(" \u00B7 ");
    // Opens with two line breaks because composeWithExport appends it directly to bodies that end
    // in "---".
    return QStringLiteral("\n\n---\nAmbrel ") + infoOrQuestionMark(environment_.bundle, "CFBundleShortVersionString") +
           QStringLiteral(" (") + infoOrQuestionMark(environment_.bundle, "CFBundleVersion") + u')' + dot +
           QStringLiteral("Direct\nmacOS ") + osVersion + dot + model + dot + processorFamilyName() +
           QStringLiteral("\nLanguage: ") + environment_.languageCode() + QStringLiteral("\n---");
}

QString SupportMail::supportAddress() const
{
    return supportAddress(environment_.defaults);
}

QString SupportMail::supportAddress(const platform::UserDefaults& defaults)
{
    const QString stored = kSupportAddress.readFrom(defaults);
    // Checked on each read, so a changed setting takes effect with the next mail, and an empty or
    // malformed one yields the default.
    return isPlainMailAddress(stored) ? stored : kSupportAddress.defaultValue;
}

QString SupportMail::exportFolder() const
{
    // The user id gives users who share a temporary folder separate names, and it is the same
    // effective id that makePrivateFolder compares with the owner.
    return environment_.paths.temporary() + QStringLiteral("/ambrel-diagnostics-") + QString::number(::geteuid());
}

void SupportMail::tellExportFailed()
{
    // The returned index is ignored, as the only button is OK and the mail opens either way.
    environment_.showAlert(
        ModalAlert{localized("Diagnostics Not Attached",
                             "Support email: alert title when the diagnostics file could not be saved"),
                   localized("Ambrel could not save the diagnostics log file, so your mail opens without it.",
                             "Support email: alert message when the diagnostics file could not be saved"),
                   {localized("OK", "OK button")}});
}

} // namespace foundation
