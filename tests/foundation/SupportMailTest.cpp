/*
 * Checks the support mail from the request to what the user sees: a diagnostics file goes into a
 * private folder, then a mail draft carries it, or a mailto link opens and the file is revealed.
 * The fixture owns the fakes and hands them over through environment(), so a test first sets the
 * fakes and the scripted fields, then calls a method on mail(), and then reads the recorded
 * drafts, links, alerts and log lines. The clock stands still, which makes the file path
 * predictable. Further tests cover the file name, the address check and the link encoding without
 * the fixture.
 */
#include "foundation/SupportMail.h"

#include "fakes/FakeFileRevealer.h"
#include "fakes/FakeMailComposer.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/LogManager.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace foundation;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected mail bodies are built by appending this block, which brings its own two leading line
// breaks and ends without one. The processor family depends on the machine running the test, so it
// is asked for instead of written out.
const QString kSystemInfo = QString::fromUtf8("\n\n---\nAmbrel 1.6.2 (162) · Direct\nmacOS 15.2.0 · Mac15,6 · ") +
                            processorFamilyName() + QStringLiteral("\nLanguage: en\n---");

// lstat looks at a link itself and not at its target, so a link cannot borrow the mode of the
// folder it points to. The mask drops the file-type bits: a folder's 040700 becomes 0700. A path
// that cannot be read gives 0, which matches neither 0700 nor 0600.
mode_t modeOf(const QString& path)
{
    struct stat attributes {};
    if (::lstat(QFile::encodeName(path).constData(), &attributes) != 0) return 0;
    return attributes.st_mode & 07777;
}

// A file that cannot be opened reads as empty text, just like an empty file, so a comparison
// catches a missing file only when the expected text is not empty.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The support mail over recording fakes: the mail service, the file manager, the
// URL opener and the alert panel, whose answers the test scripts.
class SupportMailTest : public ::testing::Test {
protected:
    SupportMailTest() { system.setVersion({15, 2, 0}); }

    // Each call builds a new object that is gone at the end of the statement. That works for
    // composing because the report callback normally answers within the call; a test that holds
    // reports back must keep a named SupportMail instead.
    SupportMail mail() { return SupportMail(environment()); }
    // The values are matched to the members by position, so their order must follow the struct.
    // The lambdas capture the fixture and read its fields when they are called, so a test may
    // change language, report or nextAnswer up to that moment.
    SupportMail::Environment environment()
    {
        return SupportMail::Environment{
            logger,
            scheduler,
            home.paths(),
            bundle,
            system,
            defaults,
            composer,
            revealer,
            [this](const QUrl& url) {
                openedUrls.push_back(url);
                return true;
            },
            [this](const ModalAlert& alert) {
                // The answer is the index of the pressed button in the alert's button list: for
                // the English-only note 0 is Continue and 1 is Cancel.
                alerts.push_back(alert);
                return nextAnswer;
            },
            [this](platform::WorkOwner owner, std::function<void(MailDiagnostics)> done) {
                // Counted before the branch, so a report that is held back counts as asked for
                // too.
                ++reportsBuilt;
                if (holdReports)
                    heldReports.emplace_back(std::move(owner), std::move(done));
                else
                    done(diagnostics());
            },
            [this] { return language; },
            QTimeZone::utc(),
        };
    }

    QStringList loggedMessages()
    {
        QStringList messages;
        for (const LogEntry& entry : logger.entries())
            messages << entry.message;
        return messages;
    }

    // Spelled out by hand, not taken from SupportMail, so that it checks the naming independently.
    // The folder carries the effective user ID, and the time is the scheduler's start read in UTC.
    QString expectedPath() const
    {
        return home.paths().temporary() + QStringLiteral("/ambrel-diagnostics-") + QString::number(::geteuid()) +
               QStringLiteral("/ambrel-logs-2026-01-05-09-00-00.txt");
    }

    // Makes the export fail: a plain file where its private folder belongs.
    void blockExportFolder()
    {
        // Opening a file for writing does not create its parent folders, so the temporary folder
        // has to exist first.
        QDir().mkpath(home.paths().temporary());
        QFile blocker(mail().exportFolder());
        // A fatal assertion can only be used in a function returning void, and it leaves this
        // helper, not the calling test.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Members are built in this order and destroyed in reverse. The home comes first because the
    // defaults file lies inside it, and the bundle must come before the logger, which is given its
    // address.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler; // 2026-01-05 09:00:00 UTC
    platform::BundleInfo bundle{
        {{QStringLiteral("CFBundleShortVersionString"), "1.6.2"}, {QStringLiteral("CFBundleVersion"), "162"}},
        QStringLiteral("/Applications/Ambrel.app")};
    FakeSystemInfo system;
    // The bundle gives the log lines their "[1.6.2 - 162]" prefix, which the tests on logged
    // messages expect.
    LogManager logger{LogManager::Environment{[] { return std::optional<QString>(); }, &bundle, nullptr, {}, {}}};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeMailComposer composer;
    FakeFileRevealer revealer;
    std::vector<QUrl> openedUrls;
    std::vector<ModalAlert> alerts;
    int nextAnswer = 0;
    // The dash and the accented letters take more than one byte in UTF-8, so a report written in
    // another encoding would not read back equal.
    QString report = QString::fromUtf8("# Ambrel Information\nVersion: 1.6.2 (162) — ünïcode\n");
    int reportsBuilt = 0;
    // Reports kept back, as a slow build keeps them, until the test hands them over.
    bool holdReports = false;
    // The owner is kept beside its callback so that a test can ask whether the mail object behind
    // it still exists before handing over the report.
    std::vector<std::pair<platform::WorkOwner, std::function<void(MailDiagnostics)>>> heldReports;
    // Reads the report text at the time of the call, so a held report is filled with what the
    // field contains when it is handed over, not when it was asked for.
    MailDiagnostics diagnostics() const
    {
        return {report, LogManager::osVersionString(system), LogManager::hardwareModel(system)};
    }
    QString language = QStringLiteral("en");
};

// --- the exported file --------------------------------------------------------------------------

TEST_F(SupportMailTest, ExportWritesTheReportInUtf8ToAPrivateFolderNamedByTheTime)
{
    const auto exported = mail().exportDiagnosticsFile(report);
    // Stops here on failure, because the lines below use the value.
    ASSERT_TRUE(exported) << exported.error().reason.toStdString();
    EXPECT_EQ(exported.value(), expectedPath());
    EXPECT_EQ(readText(exported.value()), report);
    // 0700 keeps other users out of the folder and 0600 keeps them from reading the file, whatever
    // the umask of the test run.
    EXPECT_EQ(modeOf(QFileInfo(exported.value()).path()), 0700u);
    EXPECT_EQ(modeOf(exported.value()), 0600u);
}

TEST_F(SupportMailTest, ASecondExportInTheSameSecondReplacesTheFirstWholeAndLeavesNoSideFiles)
{
    // The first report is much longer than the second on purpose. Writing the 6 bytes of "short\n"
    // over the start of 5000 would leave 4994 old ones behind, and the comparison below would show
    // them.
    report = QString(5000, u'x');
    ASSERT_TRUE(mail().exportDiagnosticsFile(report));
    report = QStringLiteral("short\n");
    const auto second = mail().exportDiagnosticsFile(report);
    ASSERT_TRUE(second);
    EXPECT_EQ(readText(second.value()), QStringLiteral("short\n"));
    // Hidden entries are listed as well, since a temporary file left by the write might have a
    // name starting with a dot.
    EXPECT_THAT(
        QDir(QFileInfo(second.value()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        ElementsAre(QStringLiteral("ambrel-logs-2026-01-05-09-00-00.txt")));
}

TEST_F(SupportMailTest, AFullDiskFailsTheExportAndLeavesTheEarlierReportWhole)
{
    const auto first = mail().exportDiagnosticsFile(report);
    ASSERT_TRUE(first);
    // 65536 bytes against a limit of 4096, so the write has to fail after the export has begun and
    // not while preparing the folder.
    report = QString(64 * 1024, u'x');
    {
        // The limit lasts only for this block; the checks after it run without it.
        testing_support::FileSizeLimit disk(4096);
        ASSERT_TRUE(disk.active());
        const auto second = mail().exportDiagnosticsFile(report);
        ASSERT_FALSE(second);
        // This is the system's text for EFBIG, so the reason shown must come from the failed write
        // itself.
        EXPECT_TRUE(second.error().reason.contains(QStringLiteral("File too large")))
            << second.error().reason.toStdString();
    }
    // Compared with the literal because the report field was overwritten above. Equality shows
    // that the failed export did not truncate or replace the earlier file of the same name.
    EXPECT_EQ(readText(first.value()), QString::fromUtf8("# Ambrel Information\nVersion: 1.6.2 (162) — ünïcode\n"));
    EXPECT_THAT(QDir(QFileInfo(first.value()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                ElementsAre(QStringLiteral("ambrel-logs-2026-01-05-09-00-00.txt")));
}

TEST_F(SupportMailTest, AnExistingFolderOfOursIsMadePrivateAgain)
{
    const QString folder = mail().exportFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // mkpath leaves the mode to the umask, while chmod sets exactly 0777, so the folder surely
    // starts out open to everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_TRUE(mail().exportDiagnosticsFile(report));
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(SupportMailTest, ALinkPlantedAsTheFolderIsRefusedAndNothingIsWrittenThroughIt)
{
    // The target is a real, writable folder, so an export that followed the link would succeed and
    // leave a file here for the last check to find.
    const QString elsewhere = home.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(home.paths().temporary()));
    // The link takes the exact path of the export folder, which is why only its parent is created
    // above.
    ASSERT_TRUE(QFile::link(elsewhere, mail().exportFolder()));

    const auto exported = mail().exportDiagnosticsFile(report);
    ASSERT_FALSE(exported);
    // The error names the file that was to be written, although it is the folder that was refused.
    EXPECT_EQ(exported.error().path, expectedPath());
    EXPECT_THAT(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), IsEmpty());
}

TEST(DiagnosticsFileName, UsesTheGivenZoneToTheSecond)
{
    // The 900 milliseconds show that the fraction is dropped and not rounded: 53.9 seconds stay
    // 53.
    const QDateTime time(QDate(2025, 3, 14), QTime(9, 26, 53, 900), Qt::UTC);
    EXPECT_EQ(diagnosticsFileName(time, QTimeZone::utc()), QStringLiteral("ambrel-logs-2025-03-14-09-26-53.txt"));
    // Five hours west of UTC turns 09:26:53 into 04:26:53, so the name follows the zone passed in
    // and not the one the time was given in.
    EXPECT_EQ(diagnosticsFileName(time, QTimeZone(-5 * 3600)), QStringLiteral("ambrel-logs-2025-03-14-04-26-53.txt"));
}

// --- composing ----------------------------------------------------------------------------------

TEST_F(SupportMailTest, WithAMailServiceTheReportIsAttachedAndNothingElseOpens)
{
    mail().composeSupportMail();

    // Fatal, because the next line takes the first draft without a further check.
    ASSERT_EQ(composer.drafts().size(), 1u);
    const platform::MailDraft& draft = composer.drafts()[0];
    EXPECT_EQ(draft.recipients, QStringList{QStringLiteral("support@tarnwick.io")});
    EXPECT_EQ(draft.subject, QStringLiteral("Ambrel - Support Request"));
    EXPECT_EQ(draft.body, QStringLiteral("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n\n---\n"
                                         "Diagnostics log file is attached.\n---") +
                              kSystemInfo);
    EXPECT_EQ(draft.attachmentPaths, QStringList{expectedPath()});
    EXPECT_THAT(openedUrls, IsEmpty());
    EXPECT_THAT(revealer.revealed(), IsEmpty());
    EXPECT_THAT(alerts, IsEmpty());
    // Matching the whole list also shows that a successful export adds no log line of its own.
    EXPECT_THAT(loggedMessages(), ElementsAre(QStringLiteral("[1.6.2 - 162] Support mail composed to "
                                                             "support@tarnwick.io (Direct)")));
}

TEST_F(SupportMailTest, WithoutAMailServiceAMailtoLinkOpensAndTheFileIsRevealed)
{
    composer.setAvailable(false);
    mail().composeFeedbackMail();

    ASSERT_EQ(openedUrls.size(), 1u);
    const QUrl& url = openedUrls[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@tarnwick.io"));
    // The part before the first & holds the address and the subject. Spaces must appear as %20,
    // since mail programs may show a + as it stands.
    EXPECT_EQ(url.toEncoded().left(url.toEncoded().indexOf('&')),
              QByteArray("mailto:support@tarnwick.io?subject=Ambrel%20-%20Feedback%20Request"));
    // "&body=" has 6 characters, so adding 6 to its position gives the start of the value. The
    // text tells the user to attach the file, as a mailto link does not carry it.
    EXPECT_EQ(QUrl::fromPercentEncoding(url.toEncoded().mid(url.toEncoded().indexOf("&body=") + 6)),
              QStringLiteral("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n---\n"
                             "Please attach the log file that was opened in Finder.\n---") +
                  kSystemInfo);
    EXPECT_THAT(revealer.revealed(), ElementsAre(expectedPath()));
    EXPECT_TRUE(QFile::exists(expectedPath()));
    EXPECT_EQ(loggedMessages().size(), 1);
}

TEST_F(SupportMailTest, AServiceThatRefusesTheDraftFallsBackToTheLink)
{
    // The service is there but turns the draft down, so availability alone must not decide that
    // the mail was handed over.
    composer.setRejecting(true);
    mail().composeSupportMail();
    EXPECT_EQ(openedUrls.size(), 1u);
    EXPECT_THAT(revealer.revealed(), ElementsAre(expectedPath()));
}

TEST_F(SupportMailTest, AFailedExportTellsTheUserAndNoMailClaimsAnAttachment)
{
    // With a plain file in the folder's place the report cannot be saved. Both routes are then
    // tried in turn, first the mail service and then the link, and both must send the same body
    // saying that nothing is attached.
    blockExportFolder();
    const QString withoutFile = QStringLiteral("Hi Ambrel team,\n\nI'm writing with some feedback/questions...\n\n\n"
                                               "---\nThe diagnostics log file could not be saved, so it is not "
                                               "attached.\n---") +
                                kSystemInfo;

    mail().composeSupportMail();
    ASSERT_EQ(composer.drafts().size(), 1u);
    EXPECT_THAT(composer.drafts()[0].attachmentPaths, IsEmpty());
    EXPECT_EQ(composer.drafts()[0].body, withoutFile);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Diagnostics Not Attached"));
    EXPECT_EQ(alerts[0].buttons, QStringList{QStringLiteral("OK")});

    composer.setAvailable(false);
    mail().composeSupportMail();
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(QUrl::fromPercentEncoding(openedUrls[0].toEncoded().mid(openedUrls[0].toEncoded().indexOf("&body=") + 6)),
              withoutFile);
    // Without a saved file there is nothing to show in Finder, but the alert still appears a
    // second time.
    EXPECT_THAT(revealer.revealed(), IsEmpty());
    EXPECT_EQ(alerts.size(), 2u);

    const QStringList logged = loggedMessages();
    // Each of the two mails logs two lines, first the failed write and then the composed mail,
    // which makes four.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("diagnostics file not written"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].endsWith(QStringLiteral("Support mail composed to support@tarnwick.io (Direct)")));
}

TEST_F(SupportMailTest, TheRecipientInTheLogLineCannotStartALineOfItsOwn)
{
    mail().composeMail(QStringLiteral("a@b.io\n2025-01-01 00:00:00 forged"), QStringLiteral("s"), QStringLiteral("b"),
                       QStringLiteral("f"));
    // The line break arrives as a backslash followed by the letter n, so the text after it stays
    // inside the one entry and cannot pass for a separate, dated line.
    EXPECT_THAT(loggedMessages(),
                ElementsAre(QStringLiteral("[1.6.2 - 162] Support mail composed to a@b.io\\n2025-01-01 00:00:00 "
                                           "forged (Direct)")));
}

// --- the English-only note ----------------------------------------------------------------------

TEST_F(SupportMailTest, FeedbackInEnglishOpensAtOnceWithoutTheNote)
{
    mail().confirmFeedbackMail();
    EXPECT_THAT(alerts, IsEmpty());
    ASSERT_EQ(composer.drafts().size(), 1u);
    EXPECT_EQ(composer.drafts()[0].subject, QStringLiteral("Ambrel - Feedback Request"));
}

TEST_F(SupportMailTest, FeedbackInAnotherLanguageShowsTheNoteFirst)
{
    language = QStringLiteral("de");
    nextAnswer = 0; // Continue
    mail().confirmFeedbackMail();
    ASSERT_EQ(alerts.size(), 1u);
    // Compares with the shared function first and then with the literal texts, so a change of
    // wording has to be made here as well.
    EXPECT_EQ(alerts[0], englishOnlySupportNote());
    EXPECT_EQ(alerts[0].title, QStringLiteral("A quick note before you reach out"));
    EXPECT_EQ(alerts[0].message,
              QStringLiteral("Hey there, just a heads up: our support is mainly in English right now. Feel free to "
                             "write in your own language and I'll do my best to reply. Luckily, we have AI now. "
                             "Thanks for listening, and looking forward to hearing from you."));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    ASSERT_EQ(composer.drafts().size(), 1u);
    EXPECT_TRUE(composer.drafts()[0].body.endsWith(QStringLiteral("\nLanguage: de\n---")));
}

TEST_F(SupportMailTest, CancellingTheNoteExportsNothingAndLogsNothing)
{
    language = QStringLiteral("ja");
    nextAnswer = 1; // Cancel
    mail().confirmFeedbackMail();
    EXPECT_EQ(alerts.size(), 1u);
    // The question must come before the report is requested; a cancelled mail costs no report, no
    // file and no log line.
    EXPECT_EQ(reportsBuilt, 0);
    EXPECT_FALSE(QFile::exists(expectedPath()));
    EXPECT_THAT(composer.drafts(), IsEmpty());
    EXPECT_THAT(loggedMessages(), IsEmpty());
}

TEST_F(SupportMailTest, TheSupportMailNeverShowsTheNote)
{
    // The same language brings up the note for feedback, so the missing alert here is due to the
    // kind of mail.
    language = QStringLiteral("de");
    mail().composeSupportMail();
    EXPECT_THAT(alerts, IsEmpty());
    EXPECT_EQ(composer.drafts().size(), 1u);
}

// The report is built while the main thread goes on: nothing is written or opened until it has come, and a report
// that comes after the mail object has gone is dropped.
TEST_F(SupportMailTest, TheMailWaitsForItsReportAndAGoneMailDropsIt)
{
    holdReports = true;
    {
        // This object is destroyed at the end of the block while its report is still outstanding.
        SupportMail gone(environment());
        gone.composeSupportMail();
    }
    SupportMail waiting(environment());
    waiting.composeSupportMail();
    // Both requests have been made, yet the checks below find no file, draft or log line, so all
    // of those must wait for the report.
    ASSERT_EQ(heldReports.size(), 2u);
    EXPECT_FALSE(QFile::exists(expectedPath()));
    EXPECT_THAT(composer.drafts(), IsEmpty());
    EXPECT_THAT(loggedMessages(), IsEmpty());

    EXPECT_FALSE(heldReports[0].first.alive());
    // Only the callback of a living owner is run, in the way a real builder must treat them. Of
    // the two requests one remains, hence one draft and one log line.
    for (auto& [owner, done] : heldReports)
        if (owner.alive()) done(diagnostics());
    EXPECT_EQ(readText(expectedPath()), report);
    ASSERT_EQ(composer.drafts().size(), 1u);
    EXPECT_EQ(loggedMessages().size(), 1);
}

// --- texts --------------------------------------------------------------------------------------

TEST_F(SupportMailTest, SystemInfoEndsRightAfterTheLanguageLineAndMissingVersionsReadAsQuestionMarks)
{
    EXPECT_EQ(mail().diagnosticsSystemInfo(), kSystemInfo);

    const platform::BundleInfo bare({}, {});
    // The alert, link and report callbacks stay empty because building this text does not call
    // them, and the time zone at the end is left to its default.
    SupportMail::Environment environment{logger, scheduler, home.paths(), bare,
                                         system, defaults,  composer,     revealer,
                                         {},     {},        {},           [] { return QStringLiteral("fr"); }};
    EXPECT_EQ(SupportMail(environment).diagnosticsSystemInfo(),
              QString::fromUtf8("\n\n---\nAmbrel ? (?) · Direct\nmacOS 15.2.0 · Mac15,6 · ") + processorFamilyName() +
                  QStringLiteral("\nLanguage: fr\n---"));
}

TEST_F(SupportMailTest, TheSupportAddressSettingIsUsedOnlyWhenItIsAPlainAddress)
{
    // Nothing is stored yet, so the built-in address applies.
    EXPECT_EQ(mail().supportAddress(), QStringLiteral("support@tarnwick.io"));
    defaults.set(QString::fromLatin1(SupportMail::kSupportAddress.name), "help@example.org");
    EXPECT_EQ(mail().supportAddress(), QStringLiteral("help@example.org"));
    // The stored value begins with a valid address but adds a mail field after the question mark.
    // It is ignored as a whole and not shortened to its valid part.
    defaults.set(QString::fromLatin1(SupportMail::kSupportAddress.name), "help@example.org?bcc=someone@else.org");
    EXPECT_EQ(mail().supportAddress(), QStringLiteral("support@tarnwick.io"));
}

TEST(PlainMailAddress, AcceptsOnlyASimpleLocalPartAndDottedDomain)
{
    const std::pair<const char*, bool> cases[] = {
        {"support@tarnwick.io", true},
        {"first.last+tag@mail.example.org", true},
        {"", false},
        {"no-at-sign.io", false},
        {"@tarnwick.io", false},
        {"support@", false},
        {"a@b@c.io", false},
        {"support@localhost", false},
        {"support@tarnwick..io", false},
        {"support@tarnwick.io.", false},
        {"sup port@tarnwick.io", false},
        {"support@tarnwick.io?cc=x@y.io", false},
        {"support@tarnwick.io&body=x", false},
        {"su\npport@tarnwick.io", false},
    };
    // The address is printed on failure, as all the cases share this one expectation.
    for (const auto& [address, plain] : cases)
        EXPECT_EQ(isPlainMailAddress(QString::fromUtf8(address)), plain) << address;
}

TEST(MailtoUrl, EveryCharacterOfSubjectAndBodyArrivesAsWritten)
{
    // The characters & = + # ? all have a meaning in a URL, so each one left unencoded would cut
    // or change the text.
    const QString subject = QStringLiteral("Q&A = 1+1 #2?");
    const QString body = QString::fromUtf8("Line one & more\r\nLine two = a+b; 100% #sure\nÜmlaut · end");
    const auto url = mailtoUrl(QStringLiteral("support@tarnwick.io"), subject, body);
    ASSERT_TRUE(url);

    const QByteArray encoded = url->toEncoded();
    // Both kinds of line break must survive: \r\n becomes %0D%0A and a lone \n becomes %0A. Other
    // characters are encoded by their UTF-8 bytes, so Ü gives %C3%9C.
    EXPECT_EQ(encoded, QByteArray("mailto:support@tarnwick.io?subject=Q%26A%20%3D%201%2B1%20%232%3F&body=Line%20one%20%"
                                  "26%20more%0D%0ALine%20two%20%3D%20a%2Bb%3B%20100%25%20%23sure%0A%C3%9Cmlaut%20%C2%"
                                  "B7%20end"));
    // Exactly two fields, no fragment: nothing in the texts split the query.
    EXPECT_FALSE(url->hasFragment());
    // Splitting the still encoded query finds only the real separators, because an & inside the
    // texts reads %26 at this stage.
    const QList<QByteArray> fields = url->query(QUrl::FullyEncoded).toUtf8().split('&');
    ASSERT_EQ(fields.size(), 2);
    // Skips the 8 characters of "subject="; the next line skips the 5 of "body=".
    EXPECT_EQ(QUrl::fromPercentEncoding(fields[0].mid(8)), subject);
    EXPECT_EQ(QUrl::fromPercentEncoding(fields[1].mid(5)), body);
}

TEST(MailtoUrl, ARecipientCannotAddFieldsOfItsOwn)
{
    const auto url = mailtoUrl(QStringLiteral("a@b.io?bcc=c@d.io&x"), QStringLiteral("s"), QStringLiteral("b"));
    ASSERT_TRUE(url);
    // The whole recipient stays in the path, which reads back decoded. mailtoUrl does not reject
    // such an address; it keeps the question mark from starting the query, so only subject and
    // body appear there.
    EXPECT_EQ(url->path(), QStringLiteral("a@b.io?bcc=c@d.io&x"));
    EXPECT_EQ(url->query(QUrl::FullyEncoded), QStringLiteral("subject=s&body=b"));
}

} // namespace
