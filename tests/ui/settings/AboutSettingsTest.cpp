/*
 * Checks the About settings page, first its rules as plain functions and then the page itself over
 * fakes. The rules cover the tap counter, the version line, the code check and the links. In the
 * page tests the fixture hands over callbacks that record alerts, mails and opened links, and a
 * manual clock that stands still unless a test moves it. Alerts are answered within the call, from
 * nextAnswer, while an export passes through the save panel and a worker and needs settle() before
 * its outcome can be checked.
 */
#include "ui/settings/AboutSettingsView.h"

#include "fakes/FakeSavePanel.h"
#include "fakes/FakeSystemSounds.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/PushButton.h"
#include "ui/settings/AboutSettingsRules.h"
#include "ui/settings/AcknowledgementsView.h"

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace foundation;
using namespace kit;

namespace {

using namespace settings;

const QDateTime kStart(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::UTC);

TEST(AboutPageRules, IconTapsCountWithinTwoSecondsAndFireOnTheThird)
{
    struct Case {
        const char* name;
        std::vector<double> taps; // seconds after the page was built
        bool developerModeVisible;
        std::vector<int> counts;
        IconTapResult last;
    };
    // The gap is measured from the previous tap, not from the first. In the second row 2.1 - 0 is
    // over the limit, so the count goes back to 1, and 2.5 - 2.1 = 0.4 raises it to 2. The third
    // tap in time fires and sets the count to 0, which is why a fourth quick tap gives 1.
    const Case cases[] = {
        {"gaps of exactly 2.0 s count", {0, 2.0, 4.0}, false, {1, 2, 0}, IconTapResult::promptForDeveloperCode},
        {"a gap over 2.0 s starts again", {0, 2.1, 2.5}, false, {1, 1, 2}, IconTapResult::none},
        {"shown developer mode hides", {0, 0.3, 0.6}, true, {1, 2, 0}, IconTapResult::hideDeveloperMode},
        {"a fourth quick tap counts as one", {0, 0.3, 0.6, 0.9}, false, {1, 2, 0, 1}, IconTapResult::none},
        {"the first tap of a late page is one", {30}, false, {1}, IconTapResult::none},
    };
    for (const Case& c : cases) {
        // The count starts at zero with the page's build time as the last tap, so a first tap
        // gives 1 whether it comes at once or after 30 seconds.
        IconTapState state{0, kStart};
        std::vector<int> counts;
        IconTapResult result = IconTapResult::none;
        for (const double at : c.taps) {
            result = tapIcon(state, kStart.addMSecs(qint64(at * 1000)), c.developerModeVisible);
            counts.push_back(state.clickCount);
        }
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(result, c.last) << c.name;
    }
}

TEST(AboutPageRules, TheVersionLineFallsBackForMissingOrWrongKeys)
{
    using platform::Value;
    struct Case {
        const char* name;
        Value::Dictionary info;
        const char* expected;
    };
    // Each key has its own fallback, 1.0 for the version and 1 for the build. A value of the wrong
    // type counts as missing: the number 2 is not turned into text.
    const Case cases[] = {
        {"both",
         {{"CFBundleShortVersionString", Value(QStringLiteral("2.0"))},
          {"CFBundleVersion", Value(QStringLiteral("310"))}},
         "v2.0* (310)"},
        {"no build", {{"CFBundleShortVersionString", Value(QStringLiteral("2.0"))}}, "v2.0* (1)"},
        {"a version that is no string", {{"CFBundleShortVersionString", Value(std::int64_t(2))}}, "v1.0* (1)"},
        {"an empty dictionary", {}, "v1.0* (1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionLine(platform::BundleInfo(c.info, QString())), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(copyrightLine(kStart, QStringLiteral("Maker")), QStringLiteral("© 2025 Maker"));
    EXPECT_TRUE(unlocksDeveloperMode(QStringLiteral("qirvak"), QStringLiteral("qirvak")));
    EXPECT_FALSE(unlocksDeveloperMode(QString(), QString())) << "an empty code unlocks nothing";
    EXPECT_EQ(linkUrl(QStringLiteral("https://tarnwick.io")), QUrl(QStringLiteral("https://tarnwick.io")));
    // A link needs an address that parses and has both a scheme and a host; the entries lack one
    // or the other.
    for (const char* bad : {"", "tarnwick.io", "https://", "::no"})
        EXPECT_EQ(linkUrl(QString::fromLatin1(bad)), std::nullopt) << bad << ": the link does nothing";
}

// One About page over fakes: a save panel answered by the test, scripted alerts, recorded sounds.
struct AboutPageTest : ::testing::Test {
    // The member initialisers have run by now, so the fakes that the page is built on exist.
    AboutPageTest() { rebuild(); }

    void rebuild()
    {
        // The old page goes first, so that two pages never work on the same fakes at once. A test
        // that changes localization calls rebuild() afterwards to get a page that uses it.
        page.reset();
        AboutSettingsView::Dependencies deps{defaults, scheduler, work, savePanel, sounds, log, bundle, localization};
        // Answers at once with the report as it is at that moment, so a later change to the member
        // cannot reach an export already begun.
        deps.diagnosticsReport = [this](platform::WorkOwner, std::function<void(QString)> done) { done(report); };
        // The answer is read when the alert runs, so a test sets nextAnswer before the action that
        // raises the alert.
        deps.runAlert = [this](const ModalAlert& alert) {
            alerts.push_back(alert);
            return nextAnswer;
        };
        deps.composeSupportMail = [this] { ++mails; };
        deps.openURL = [this](const QUrl& url) { opened.push_back(url); };
        // Keeps the proposed file name independent of the time zone of the machine that runs the
        // test.
        deps.timeZone = QTimeZone::utc();
        page = std::make_unique<AboutSettingsView>(std::move(deps));
    }
    bool developerMode() const { return developersettings::kDeveloperModeVisible.readFrom(defaults); }
    void tapThrice()
    {
        // The clock does not move between the taps, so they fall well within the limit.
        for (int i = 0; i < 3; ++i)
            page->handleIconTap();
    }
    // The save panel answers on the main loop, the write runs on the worker and its outcome comes back: each hop.
    void settle()
    {
        // The worker is waited for first, so that what it posts is pending when the scheduler
        // runs. One pass is not enough, because the panel's answer starts the write and the write
        // then posts its outcome.
        for (int hop = 0; hop < 3; ++hop) {
            work.waitUntilIdle();
            scheduler.runPending();
        }
    }

    // The order matters: the log and the defaults live in the temporary home, and the worker and
    // the save panel use the scheduler. The page comes last and is therefore destroyed first,
    // while what it was built on still exists.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler{kStart};
    platform::BackgroundWork work{scheduler};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeSavePanel savePanel{scheduler};
    FakeSystemSounds sounds;
    platform::BundleInfo bundle{{}, QString()};
    // Null stands for a page without a localization manager, which the contact test treats as
    // English.
    LocalizationManager* localization = nullptr;
    QString report = QStringLiteral("report at the click");
    std::vector<ModalAlert> alerts;
    // Holds the index of the pressed button and the text typed into the field; -1 means that
    // neither button was pressed.
    ModalAlertAnswer nextAnswer;
    int mails = 0;
    std::vector<QUrl> opened;
    std::unique_ptr<AboutSettingsView> page;
};

TEST_F(AboutPageTest, TheCodeOpensDeveloperModeOnlyWhenTypedExactly)
{
    struct Case {
        const char* name;
        ModalAlertAnswer answer;
        bool shown;
        QStringList sounds;
    };
    const QString code = developerAccessCode();
    // A wrong code confirmed with Unlock plays the error sound. When the alert is left in another
    // way even the right code is ignored, and no sound is played.
    const Case cases[] = {
        {"the code and Unlock", {0, code}, true, {QStringLiteral("Glass")}},
        {"a trailing space", {0, code + QLatin1Char(' ')}, false, {QStringLiteral("Basso")}},
        {"capitals", {0, code.toUpper()}, false, {QStringLiteral("Basso")}},
        {"the code and Cancel", {1, code}, false, {}},
        {"the panel closed otherwise", {-1, code}, false, {}},
    };
    for (const Case& c : cases) {
        // The flag must be cleared for each case. Once the first case has shown developer mode,
        // three taps would hide it instead of asking for the code.
        developersettings::kDeveloperModeVisible.writeTo(defaults, false);
        sounds.played.clear();
        alerts.clear();
        nextAnswer = c.answer;
        tapThrice();
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0].title, QStringLiteral("Developer Access")) << c.name;
        EXPECT_EQ(alerts[0].secureFieldPlaceholder, QStringLiteral("Password")) << c.name;
        EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("Unlock"), QStringLiteral("Cancel")})) << c.name;
        EXPECT_EQ(developerMode(), c.shown) << c.name;
        EXPECT_EQ(sounds.played, c.sounds) << c.name;
    }
    // Searched after the last case, so the log covers accepted, refused and cancelled attempts
    // alike.
    for (const QString& line : testing_support::loggedMessages(log))
        EXPECT_FALSE(line.contains(code)) << "never logged";
}

TEST_F(AboutPageTest, ThreeQuickTapsHideShownDeveloperModeWithTinkAndNoPrompt)
{
    // Written after the page was built, so the page has to go by the setting as it stands when the
    // tap comes.
    developersettings::kDeveloperModeVisible.writeTo(defaults, true);
    page->handleIconTap();
    // Exactly two seconds, the longest gap that still counts, both here and before the third tap.
    scheduler.advance(platform::Duration(2000));
    page->handleIconTap();
    scheduler.advance(platform::Duration(2000));
    page->handleIconTap();
    EXPECT_FALSE(developerMode());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("Tink")});
}

TEST_F(AboutPageTest, TheExportProposesTheClickTimeAndWritesTheReportOfTheClickAtomically)
{
    const QString path = home.file(QStringLiteral("chosen.txt"));
    QFile old(path);
    // A file already lies at the chosen path, so the export has to replace it and not fail or
    // append.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    savePanel.answerWith(path);

    page->exportLogs();
    // Report and clock both change between the click and the write. The file must still hold the
    // first report, and its name must end in 14-05-09, not in the 14-05-14 that the clock shows by
    // then.
    report = QStringLiteral("a later report");
    scheduler.advance(platform::Duration(5000));
    settle();
    ASSERT_EQ(savePanel.requests().size(), 1u);
    EXPECT_EQ(savePanel.requests()[0].proposedName, QStringLiteral("ambrel-logs-2025-03-07-14-05-09.txt"));
    EXPECT_TRUE(savePanel.requests()[0].allowedExtensions.isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("report at the click")) << "the old file is replaced";
    EXPECT_TRUE(alerts.empty());
}

TEST_F(AboutPageTest, AFailedExportIsLoggedAndShownAndACancelledOneDoesNothing)
{
    // No path stands for a cancelled panel, which is not an error and so raises no alert.
    savePanel.answerWith(std::nullopt);
    page->exportLogs();
    settle();
    EXPECT_TRUE(alerts.empty());

    // The folders in this path do not exist, so the file cannot be created and the write fails.
    savePanel.answerWith(home.file(QStringLiteral("missing/folder/logs.txt")));
    page->exportLogs();
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].style, ModalAlert::Style::warning);
    // Only the start of the line is compared, so the test does not depend on the wording of the
    // error that follows.
    bool logged = false;
    for (const QString& line : testing_support::loggedMessages(log))
        logged = logged || line.startsWith(QStringLiteral("Failed to save log file: "));
    EXPECT_TRUE(logged);
}

TEST_F(AboutPageTest, ContactGoesStraightToTheMailInEnglishAndAsksOnceOtherwise)
{
    page->contactUs();
    EXPECT_EQ(mails, 1);
    EXPECT_TRUE(alerts.empty());

    // This manager is local to the test and takes German from the preferred languages it is given.
    LocalizationManager german(defaults, log, [] { return QStringList{QStringLiteral("de-DE")}; });
    localization = &german;
    rebuild();
    // Button 1 cancels, so the mail count stays at 1; button 0 below goes on to the mail and
    // raises it to 2.
    nextAnswer = {1, QString()};
    page->contactUs();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("A quick note before you reach out")) << "in English";
    EXPECT_EQ(mails, 1) << "cancelled";
    nextAnswer = {0, QString()};
    page->contactUs();
    EXPECT_EQ(mails, 2);
    EXPECT_EQ(alerts.size(), 2u) << "one notice per contact, none from the mail itself";
    // The local manager is destroyed at the end of this body, before the fixture's members, so the
    // page that uses it has to go first.
    page.reset();
}

TEST_F(AboutPageTest, TheAcknowledgementsOpenLinksStayOpenAndCloseThroughDoneOrTheCloseSymbol)
{
    page->showAcknowledgements();
    AcknowledgementsView* sheet = page->acknowledgements();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->libraryRows().size(), 5u);
    // Checking the last row here and the first one below ties the rows to the order of the library
    // list.
    EXPECT_EQ(sheet->libraryRows()[4]->toolTip(), defaultAckLibraries()[4].url);
    sheet->libraryRows()[0]->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(defaultAckLibraries()[0].url));
    EXPECT_TRUE(page->acknowledgements()) << "the sheet stays open";
    EXPECT_EQ(sheet->licenseLinks().size(), 2u);

    EXPECT_TRUE(sheet->doneButton()->isDefault()) << "Return presses Done";
    sheet->doneButton()->click();
    // Queued events run before the check. From here on the page no longer has the sheet, so the
    // pointer taken above must not be used.
    QApplication::processEvents();
    EXPECT_FALSE(page->acknowledgements());
}

TEST(AcknowledgementsViewTest, AnEmptyListStillShowsTheTextsAndBadAddressesOpenNothing)
{
    int dismissed = 0;
    std::vector<QUrl> opened;
    // The first braces hold the dismiss and the open callbacks. The single library has an address
    // that does not parse, so its row exists and can be clicked, but the open callback is not
    // called.
    AcknowledgementsView view(
        {[&dismissed] { ++dismissed; }, [&opened](const QUrl& url) { opened.push_back(url); }},
        {{QStringLiteral("broken"), QStringLiteral("1"), QStringLiteral("MIT"), QStringLiteral("::not a url")}});
    view.libraryRows().at(0)->click();
    EXPECT_TRUE(opened.empty());
    view.closeButton()->click();
    EXPECT_EQ(dismissed, 1);

    // With neither callbacks nor libraries the view still builds: the rows are gone, while the
    // note, the two licence links and the fixed size stay.
    AcknowledgementsView empty({}, {});
    EXPECT_TRUE(empty.libraryRows().empty());
    EXPECT_EQ(empty.licenseLinks().size(), 2u);
    EXPECT_TRUE(empty.findChild<QLabel*>(QStringLiteral("ackNote")));
    EXPECT_EQ(empty.size(), QSize(460, 540));
}

} // namespace
