/*
 * Checks the panel for the energy data: first the rules for its texts, then the panel itself over
 * a real store with a fake save panel and file revealer. A click starts an action, the worker and
 * the store's queue do the work, and the answer comes back through the manual scheduler; settle()
 * runs this round until nothing is left. The fixture fills the store with a known week of samples,
 * from which the expected figures follow. Some tests close the store, change its file with plain
 * SQL and call open() again, which also drops the panel, so a new one has to be made.
 */
#include "ui/energy/EnergyDataDebugView.h"
#include "ui/energy/EnergyDataPanelRules.h"
#include "ui/energy/EnergyDataPanelWindow.h"

#include "energy/EnergyDataActions.h"
#include "energy/EnergyDataExporter.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "tests/energy/RawDb.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeSavePanel.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"
#include "tests/ui/energy/EnergyDashboardTestSupport.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace energy;
using namespace foundation;
using namespace kit;
using namespace energyui;

namespace {

namespace rules = energydatapanel;

// Locale and time zone are fixed, so the expected texts do not depend on the machine's settings.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QTimeZone kUtc = QTimeZone::utc();

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kUtc);
}

TEST(EnergyDataPanelRules, TheDayCountTakesWholeDaysAndCountsBothEnds)
{
    // The count is the number of whole 24-hour days plus one: 6 days 23 hours give 6 + 1 = 7,
    // exactly 7 days give 8. It is never below 1, even with the ends in the wrong order.
    struct Case {
        const char* name;
        QDateTime earliest;
        QDateTime latest;
        int days;
    };
    const Case cases[] = {
        {"one instant", utc(2026, 1, 5, 12), utc(2026, 1, 5, 12), 1},
        {"six days and 23 hours", utc(2026, 1, 5), utc(2026, 1, 11, 23), 7},
        {"exactly seven days", utc(2026, 1, 5), utc(2026, 1, 12), 8},
        {"latest before earliest", utc(2026, 1, 5), utc(2026, 1, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::dayCount(c.earliest, c.latest), c.days) << c.name;
}

TEST(EnergyDataPanelRules, TheDateRangeNamesBothDaysOrSaysThereIsNoData)
{
    EnergyDataStats stats;
    EXPECT_EQ(rules::dateRangeText(stats, kEnglish, kUtc), QStringLiteral("No data yet"));
    stats.earliestSample = utc(2026, 1, 5, 8);
    // One end alone is not a range, so the text stays as with no data.
    EXPECT_EQ(rules::dateRangeText(stats, kEnglish, kUtc), QStringLiteral("No data yet"));
    // Exactly seven days after the earliest sample, hence 8d. Ten hours west of UTC both moments
    // fall on 22:00 of the day before, so the dates move back by one and the count stays.
    stats.latestSample = utc(2026, 1, 12, 8);
    EXPECT_EQ(rules::dateRangeText(stats, kEnglish, kUtc), QStringLiteral("Jan 5, 2026 → Jan 12, 2026 (8d)"));
    // The days are those of the time zone shown.
    EXPECT_EQ(rules::dateRangeText(stats, kEnglish, QTimeZone(-10 * 3600)),
              QStringLiteral("Jan 4, 2026 → Jan 11, 2026 (8d)"));
}

TEST(EnergyDataPanelRules, SizesReadInDecimalUnitsAndCountsWithGrouping)
{
    // Units go in steps of 1000. KB has no decimals (1500 gives 2 KB), MB at most one (12,345,678
    // gives 12.3 MB) and GB up to two. 999,999 would round to 1000 KB and so moves up to 1 MB.
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},          {1, "1 byte"},       {999, "999 bytes"},    {1500, "2 KB"},
        {999'999, "1 MB"},       {1'000'000, "1 MB"}, {1'500'000, "1.5 MB"}, {2'250'000'000, "2.25 GB"},
        {12'345'678, "12.3 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::fileSizeText(c.bytes, kEnglish), QString::fromUtf8(c.text)) << c.bytes;
    // The decimal sign comes from the locale.
    EXPECT_EQ(rules::fileSizeText(1'500'000, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1,5 MB"));
    EXPECT_EQ(rules::countText(12'345, kEnglish), QStringLiteral("12,345"));
}

TEST(EnergyDataPanelRules, TheProposedNameTurnsOnlySlashesIntoHyphens)
{
    const QDate day(2026, 1, 5);
    // The US short date is 1/5/26; a slash would split the name into folders, so each becomes a
    // hyphen.
    EXPECT_EQ(rules::proposedExportFileName(day, kEnglish), QStringLiteral("ambrel-energy-export-1-5-26.json"));
    const QLocale german(QLocale::German, QLocale::Germany);
    // The German short date is written with dots, which a file name may hold, so they stay. The
    // expected name takes the date from the locale itself.
    EXPECT_EQ(rules::proposedExportFileName(day, german), QStringLiteral("ambrel-energy-export-") +
                                                              german.toString(day, QLocale::ShortFormat) +
                                                              QStringLiteral(".json"));
    EXPECT_TRUE(rules::proposedExportFileName(day, german).contains(QLatin1Char('.')));
}

TEST(EnergyDataPanelRules, AWipeSucceedsOnlyWhenItRanWholeAndNothingIsLeft)
{
    // A default outcome has no error and no rows left, which counts as success.
    EnergyDataActions::WipeOutcome outcome;
    EXPECT_TRUE(rules::wipeSucceeded(outcome));
    // Each condition is tried alone: first a left-over row without an error, then an error with
    // nothing left.
    outcome.after.summary.appRollupCount = 1;
    EXPECT_FALSE(rules::wipeSucceeded(outcome));
    outcome.after.summary.appRollupCount = 0;
    outcome.error = EnergyStore::WipeError::statementFailed;
    EXPECT_FALSE(rules::wipeSucceeded(outcome));
    EXPECT_EQ(rules::wipeMessage(outcome), QStringLiteral("Wipe failed: some data could not be deleted."));
}

// A real store in a temporary home holding a week of samples, the app days rolled up and two battery days; the panel
// over it with a scripted save panel and Finder, on the manual scheduler.
class EnergyDataPanelTest : public testing::Test {
protected:
    // home and english are declared before log, so the folder exists when the log is set up.
    EnergyDataPanelTest() : log(testing_support::testLogEnvironment(home.paths().applicationSupport()))
    {
        open();
        const QDateTime start = utc(2026, 1, 5, 8);
        // Runs on the store's queue and waits, so the data is complete before a test body starts.
        store->queue().sync([&] {
            store->upsertApp("com.a", "A", QString("/Applications/A.app"), start);
            // 7 * 24 * 6 = 1008 samples, ten minutes apart. The last lies 1007 * 600 s after the
            // start, at 07:50 on January 12, ten minutes short of seven days, so the panel reads 6
            // + 1 = 7d.
            for (int i = 0; i < 7 * 24 * 6; ++i)
                store->insertSamples(start.addSecs(600 * i), 600, i % 2 == 0, {{"com.a", {}, 10.0 + i % 7, {}}});
            // Seven spans of 24 hours from the start, each under its own day's key, give seven
            // rows for the one app.
            for (int day = 0; day < 7; ++day)
                store->rollupAppDay(start.addDays(day), start.addDays(day + 1),
                                    store->dayKeys().key(start.addDays(day)));
            // Two days without figures are enough for the battery count to read 2.
            store->upsertDailyBattery(EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2026-01-05")));
            store->upsertDailyBattery(EnergyStore::DailyBatterySnapshot::empty(QStringLiteral("2026-01-06")));
        });
    }
    ~EnergyDataPanelTest() override
    {
        // The panel goes first, then the worker finishes what it still has; only after this body
        // are the store and the actions destroyed, which that work may use.
        panel.reset();
        work.waitUntilIdle();
    }

    // Also reopens: the home stays the same, so a new store finds the earlier data. The old
    // objects go in the order panel, actions, store, because the panel refers to the actions and
    // the actions refer to the store.
    void open()
    {
        panel.reset();
        actions.reset();
        store.reset();
        store = std::make_unique<EnergyStore>(home.paths(), log, [this] { return scheduler.now(); });
        actions =
            std::make_unique<EnergyDataActions>(*store, system, work, scheduler, [this] { return scheduler.now(); });
    }
    EnergyDataDebugView& makePanel()
    {
        // The date function always answers January 5, 2026, which fixes the proposed file name.
        // Each call of the closing function is counted in dismissals.
        panel = std::make_unique<EnergyDataDebugView>(
            EnergyDataDebugView::Dependencies{*actions, savePanel, revealer, defaults, [] { return QDate(2026, 1, 5); },
                                              kEnglish, kUtc},
            [this] { ++dismissals; });
        settle();
        return *panel;
    }
    // Runs the worker, the store's queue and the main loop until nothing more is delivered.
    void settle()
    {
        // An answer delivered on the main loop may start new work, so the round repeats until the
        // scheduler had nothing to run.
        do {
            work.waitUntilIdle();
            // An empty block passes through the queue only after the work ahead of it is done.
            store->queue().sync([] {});
        } while (scheduler.runPending() > 0);
    }
    // Finds a label by its object name; the panel must exist and have a label of that name.
    QString value(const char* name) const { return panel->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    void click(const char* name)
    {
        auto* button = panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
        // The assertion leaves only this helper, not the calling test, which goes on after the
        // recorded failure.
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }
    QString exportPath(const QString& name) const { return home.file(name); }
    // Exports directly from the same store, with the same system information and the scheduler's
    // present time, so the bytes can match those of the panel's file.
    QByteArray expectedDocument()
    {
        const auto document = EnergyDataExporter::exportDocument(
            store->queue(), [this] { return store->exportSnapshot(); }, system, scheduler.now());
        EXPECT_TRUE(document.ok());
        // A failure is already recorded above; the empty array only keeps value() from being
        // called on an error.
        return document.ok() ? document.value() : QByteArray();
    }

    EnglishTables english;
    testing_support::TempHome home;
    // Declared before the worker, the save panel and the store, which use it, so it outlives them.
    platform::ManualScheduler scheduler;
    LogManager log;
    platform::FixedSystemInfo system;
    platform::BackgroundWork work{scheduler};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeSavePanel savePanel{scheduler};
    FakeFileRevealer revealer;
    std::unique_ptr<EnergyStore> store;
    std::unique_ptr<EnergyDataActions> actions;
    std::unique_ptr<EnergyDataDebugView> panel;
    int dismissals = 0;
};

TEST_F(EnergyDataPanelTest, ShowsTheDatabasesFiguresOnceTheyAreRead)
{
    // Built by hand because makePanel() settles, and this test needs the state before the first
    // answer. It also shows that the panel can do without the date and closing functions.
    auto* panelPtr = new EnergyDataDebugView(
        EnergyDataDebugView::Dependencies{*actions, savePanel, revealer, defaults, {}, kEnglish, kUtc}, {});
    panel.reset(panelPtr);
    // Nothing is read on the main thread: until the answer lands the panel shows its starting figures.
    EXPECT_EQ(panel->stats(), EnergyDataStats::empty());
    EXPECT_EQ(value("dateRange"), QStringLiteral("No data yet"));
    settle();

    EXPECT_EQ(value("rawSamples"), QStringLiteral("1,008"));
    EXPECT_EQ(value("appRollups"), QStringLiteral("7"));
    EXPECT_EQ(value("batteryRollups"), QStringLiteral("2"));
    EXPECT_EQ(value("dateRange"), QStringLiteral("Jan 5, 2026 → Jan 12, 2026 (7d)"));
    // The size shown is that of the database file on disk.
    EXPECT_EQ(panel->stats().dbSizeBytes, QFileInfo(*store->dbURL()).size());
    EXPECT_GT(panel->stats().dbSizeBytes, 0);
}

TEST_F(EnergyDataPanelTest, ExportsTheEnginesDocumentToTheChosenFileAndNamesIt)
{
    makePanel();
    const EnergyDataStats before = panel->stats();
    // The answer has to be set before the click, as click() settles and the save panel answers
    // within it.
    savePanel.answerWith(exportPath(QStringLiteral("report.json")));
    click("exportButton");

    ASSERT_EQ(savePanel.requests().size(), 1U);
    EXPECT_EQ(
        savePanel.requests().front(),
        (platform::SavePanelRequest{QStringLiteral("ambrel-energy-export-1-5-26.json"), {QStringLiteral("json")}}));
    QFile written(exportPath(QStringLiteral("report.json")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Keys and order as the engine gives them: the very bytes of its export.
    EXPECT_EQ(written.readAll(), expectedDocument());
    EXPECT_EQ(panel->lastActionMessage(), std::optional<QString>(QStringLiteral("Exported to report.json.")));
    // An export only reads, so the figures are the same after it.
    EXPECT_EQ(panel->stats(), before);
}

TEST_F(EnergyDataPanelTest, ACancelledSavePanelWritesNothingAndSaysNothing)
{
    makePanel();
    click("exportButton");
    // No answer was set, so the fake panel behaves as if cancelled.
    EXPECT_EQ(savePanel.requests().size(), 1U);
    EXPECT_EQ(panel->lastActionMessage(), std::nullopt);
    // Looks for "export" in the names, because the home may hold other JSON files, such as the
    // defaults.
    EXPECT_TRUE(QDir(home.root()).entryList({QStringLiteral("*.json")}, QDir::Files).filter("export").isEmpty());
}

TEST_F(EnergyDataPanelTest, AFailedExportIsShownAndLeavesAnExistingFileAsItWas)
{
    makePanel();
    const QString kept = exportPath(QStringLiteral("kept.json"));
    {
        // The inner scope closes the file, so its text is on disk before the export.
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier export");
    }
    // A number JSON cannot hold makes the document fail after the file was chosen.
    store.reset();
    // SQLite reads 9e999 as infinity, for which JSON has no form. The change goes straight to the
    // file while the store is closed.
    RawDb(home.paths().applicationSupport() + QStringLiteral("/Ambrel/energy.db"))
        .exec("UPDATE samples SET energy_impact = 9e999 WHERE rowid = 1;");
    // open() has dropped the old panel, so a new one is needed for the reopened store.
    open();
    makePanel();
    savePanel.answerWith(kept);
    click("exportButton");
    EXPECT_EQ(panel->lastActionMessage(), std::optional<QString>(QStringLiteral(
                                              "Export failed: The data holds a number that JSON cannot express.")));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier export"));

    // A place that cannot be written says why, in the system's words.
    savePanel.answerWith(exportPath(QStringLiteral("no-such-folder/report.json")));
    // The folder does not exist, so the file cannot be made there.
    click("exportButton");
    ASSERT_TRUE(panel->lastActionMessage());
    EXPECT_TRUE(panel->lastActionMessage()->startsWith(QStringLiteral("Export failed: ")))
        << panel->lastActionMessage()->toStdString();
    // The system's wording differs between machines, so the test asks only for some text after the
    // prefix.
    EXPECT_GT(panel->lastActionMessage()->size(), QStringLiteral("Export failed: ").size());
}

TEST_F(EnergyDataPanelTest, AConfirmedWipeEmptiesEveryTableAndCompactsTheFile)
{
    makePanel();
    const std::int64_t sizeBefore = panel->stats().dbSizeBytes;

    // The first click only asks for confirmation; cancelling leaves data and message as they were.
    click("wipeButton");
    ASSERT_TRUE(panel->isConfirmingWipe());
    click("cancelWipeButton");
    EXPECT_FALSE(panel->isConfirmingWipe());
    EXPECT_EQ(value("rawSamples"), QStringLiteral("1,008"));
    EXPECT_EQ(panel->lastActionMessage(), std::nullopt);

    click("wipeButton");
    click("confirmWipeButton");
    EXPECT_FALSE(panel->isConfirmingWipe());
    for (const char* row : {"rawSamples", "appRollups", "batteryRollups"})
        EXPECT_EQ(value(row), QStringLiteral("0")) << row;
    EXPECT_EQ(value("dateRange"), QStringLiteral("No data yet"));
    // Deleting rows leaves free pages inside an SQLite file, so a smaller size shows that it was
    // compacted as well.
    EXPECT_LT(panel->stats().dbSizeBytes, sizeBefore);
    EXPECT_EQ(panel->lastActionMessage(),
              std::optional<QString>(QStringLiteral("Energy data wiped. Sampler will refill on the next tick.")));
    // Reads the file over a connection of its own, past the store and the panel.
    RawDb raw(*store->dbURL());
    // Includes tables for which the panel has no figure, such as apps.
    for (const char* table :
         {"samples", "apps", "daily_app_rollups", "daily_battery_rollups", "temp_samples", "level_samples"})
        EXPECT_EQ(raw.rows(std::string("SELECT COUNT(*) FROM ") + table), std::vector<std::string>{"0"}) << table;
}

TEST_F(EnergyDataPanelTest, AWipeTheStoreCouldNotRunSaysSoAndShowsWhatIsLeft)
{
    // A newer version's table: the store only reads this file, and its wipe fails.
    store.reset();
    RawDb(home.paths().applicationSupport() + QStringLiteral("/Ambrel/energy.db"))
        .exec("CREATE TABLE gpu_samples(ts INTEGER);");
    open();
    // In a writable store the wipe would succeed and the rest of the test would say nothing about
    // a refusal.
    ASSERT_TRUE(store->isReadOnly());
    makePanel();
    click("wipeButton");
    click("confirmWipeButton");
    EXPECT_EQ(panel->lastActionMessage(),
              std::optional<QString>(QStringLiteral("Wipe failed: the database could not be opened for writing.")));
    // The figures are still those of the data on disk, not zeros from an assumed success.
    EXPECT_EQ(value("rawSamples"), QStringLiteral("1,008"));
    EXPECT_EQ(value("dateRange"), QStringLiteral("Jan 5, 2026 → Jan 12, 2026 (7d)"));
}

TEST_F(EnergyDataPanelTest, ShowInFinderFollowsDeveloperModeAndRevealsTheDatabaseFile)
{
    makePanel();
    // Needed for the checks below: isVisible() is false for every child of a window that is not
    // shown.
    panel->show();
    auto* reveal = panel->findChild<QAbstractButton*>(QStringLiteral("revealButton"));
    EXPECT_FALSE(reveal->isVisible());
    // The button follows the stored setting at once, both on and off, without a new panel.
    developersettings::kDeveloperModeVisible.writeTo(defaults, true);
    EXPECT_TRUE(reveal->isVisible());
    // Right after the export button, before the space that pushes Wipe to the end.
    auto* exportButton = panel->findChild<QAbstractButton*>(QStringLiteral("exportButton"));
    auto* wipe = panel->findChild<QAbstractButton*>(QStringLiteral("wipeButton"));
    EXPECT_LT(exportButton->geometry().right(), reveal->geometry().left());
    // right() is the last column inside the button, so this asks for at least 14 free pixels
    // between the two.
    EXPECT_LT(reveal->geometry().right() + 14, wipe->geometry().left());

    click("revealButton");
    // The revealer gets exactly one path, that of the open database, and the panel gives no
    // message about it.
    EXPECT_EQ(revealer.revealed(), QStringList{*store->dbURL()});
    EXPECT_EQ(panel->lastActionMessage(), std::nullopt);
    developersettings::kDeveloperModeVisible.writeTo(defaults, false);
    EXPECT_FALSE(reveal->isVisible());
}

TEST_F(EnergyDataPanelTest, EscapeCancelsTheConfirmationFirstThenClosesLikeTheCloseButton)
{
    makePanel();
    click("closeButton");
    EXPECT_EQ(dismissals, 1);
    // With the confirmation open the first Escape only closes it and dismissals stays at 1; the
    // second closes the panel and makes it 2.
    click("wipeButton");
    // keyClick() sends the key directly to the panel and returns after it is handled.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isConfirmingWipe());
    EXPECT_EQ(dismissals, 1);
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(EnergyDataPanelTest, TheWindowHostingThePanelClosesAndGoesWithIt)
{
    // The window deletes itself when closed, so nothing owns it here; QPointer turns null when
    // that happens.
    QPointer<EnergyDataPanelWindow> window = new EnergyDataPanelWindow(EnergyDataPanelWindow::Dependencies{
        *store, system, work, scheduler, savePanel, revealer, defaults, [] { return utc(2026, 3, 9, 12); }});
    window->show();
    settle();
    EXPECT_EQ(window->panel().stats().sampleCount, 1008);
    // Started but not settled, so the export is still under way when the window closes.
    window->panel().exportData();
    ASSERT_EQ(savePanel.requests().size(), 1U);
    // The window is given no locale, so only the fixed beginning of the name is checked.
    EXPECT_TRUE(savePanel.requests().front().proposedName.startsWith(QStringLiteral("ambrel-energy-export-")));

    window->findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
    // close leads to a deferred delete, which Qt carries out only from the event loop or when
    // these events are sent by name, as here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The answers still under way find no panel.
    settle();
}

TEST_F(EnergyDataPanelTest, LaysOutItsFiguresActionsMessageAndConfirmationInBothAppearances)
{
    developersettings::kDeveloperModeVisible.writeTo(defaults, true);
    // Saving a picture does not create folders, so this one has to exist first.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // A new panel for each scheme, so the message and confirmation of the round before are
        // gone.
        makePanel();
        setWindowColorScheme(panel.get(), scheme);
        savePanel.answerWith(exportPath(QStringLiteral("report.json")));
        click("exportButton");
        // Clicked after the export, so that message and confirmation show together, the tallest
        // state checked here.
        click("wipeButton");
        panel->show();
        // Lets Qt finish the layout; positions read earlier could be out of date.
        QCoreApplication::processEvents();

        EXPECT_EQ(panel->width(), EnergyDataDebugView::kWidth);
        // Positions are mapped to the panel, so widgets with different parents can be compared.
        // This one is the y just below the widget.
        const auto bottom = [&](const char* name) {
            QWidget* child = panel->findChild<QWidget*>(QString::fromLatin1(name));
            return child->mapTo(panel.get(), QPoint(0, child->height())).y();
        };
        const auto top = [&](const char* name) {
            QWidget* child = panel->findChild<QWidget*>(QString::fromLatin1(name));
            return child->mapTo(panel.get(), QPoint(0, 0)).y();
        };
        EXPECT_LT(bottom("figuresCard"), top("exportButton"));
        EXPECT_LT(bottom("exportButton"), top("actionMessage"));
        EXPECT_LT(bottom("actionMessage"), top("wipeConfirmation"));
        // At least 20 pixels stay free under the lowest part, so nothing is cut off.
        EXPECT_LE(bottom("wipeConfirmation"), panel->height() - 20);
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("energy-data-panel-dark.png")
                                                         : QStringLiteral("energy-data-panel-light.png");
        // The picture is written to be looked at; the test checks only that saving worked.
        EXPECT_TRUE(panel->grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
    }
}

} // namespace
