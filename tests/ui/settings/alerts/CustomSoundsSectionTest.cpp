/*
 * Drives the custom sounds part of the alerts page through import, playback and deletion, with
 * file panels and message boxes answered from queues the fixture holds. A test puts earlier sounds
 * and alerts in place, calls makeSection, queues an answer and then acts; makeSection also marks
 * the log from which later saves are counted, so setup has to come first. Results are read from
 * the section's rows, the manager's alerts in memory, the stored JSON and the sound file on disk.
 * An import finishes when the scheduler runs its pending work, while a deletion is checked
 * straight after the call.
 */
#include "AlertsPageFixture.h"

#include "ui/settings/alerts/CustomSoundsSection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace foundation;

using namespace battery;
using namespace alertspage;
using namespace kit;

namespace {

class CustomSoundsSectionTest : public ::testing::Test {
protected:
    // A sound imported before the section is made, as an earlier run left it.
    AlertSound importedEarlier(const QString& fileName)
    {
        // The import goes to the sound store directly, without a section to report it, so the
        // registry is reloaded by hand below.
        auto sound = fixture.harness.customSounds->importSound(fixture.importable(fileName));
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns an AlertSound.
        EXPECT_TRUE(sound);
        fixture.harness.registry->reloadCustomSounds();
        return sound.value();
    }

    // Call this after importedEarlier and useInAlerts. The reference stays good for as long as the
    // fixture's section member is not replaced.
    CustomSoundsSection& makeSection()
    {
        // A test that has already filled a manager with alerts keeps it; otherwise one is made
        // here, because the services and the helpers below need it.
        if (!fixture.harness.manager) fixture.harness.makeManager();
        fixture.makeServices();
        section = std::make_unique<CustomSoundsSection>(*fixture.services, [this] { ++soundsChanged; });
        section->show();
        // Marked last, so that lines logged by the setup, such as the saveAlerts in useInAlerts,
        // do not count in saves().
        fixture.harness.markLog();
        return *section;
    }

    AlertManager& manager() { return *fixture.harness.manager; }
    QStringList rowNames() const
    {
        QStringList names;
        for (CustomSoundRow* row : section->rows())
            names << row->nameLabel()->text();
        return names;
    }
    // Builds the path from the stored filename without looking at the disk, so it also serves to
    // check that the file is gone.
    QString soundFile(const AlertSound& sound) const
    {
        return fixture.harness.customSounds->customSoundsDirectory() + u'/' + sound.filename;
    }
    // Counts whole log lines equal to this text, not lines that merely contain it.
    qsizetype saves() { return fixture.harness.newLogLines().count(QStringLiteral("Alerts saved to UserDefaults")); }
    // Reads what was written to the defaults, not what the manager holds in memory. A key with no
    // data becomes empty text, which parses to an empty object, so a lookup in it gives an
    // undefined value instead of failing.
    QJsonObject storedPowerSource()
    {
        return QJsonDocument::fromJson(fixture.harness.storedData(AlertManager::powerSourceKey).value_or("")).object();
    }
    // The stored counterpart of alertSounds(): one entry for each stored alert, in stored order,
    // with an empty string where an alert has no sound filename. Tests compare both lists to see
    // that memory and store agree.
    QStringList storedAlertSounds()
    {
        QStringList sounds;
        const QJsonArray alerts =
            QJsonDocument::fromJson(fixture.harness.storedData(AlertManager::alertsKey).value_or("")).array();
        for (const QJsonValue& alert : alerts)
            sounds << alert[QStringLiteral("soundFilename")].toString();
        return sounds;
    }
    // Two Mac alerts, the first using `sound`, and "Plugged In" using it too.
    void useInAlerts(const AlertSound& sound)
    {
        // The trailing underscore is needed because "using" is a C++ keyword.
        BatteryAlert using_ = low(20);
        using_.soundFilename = sound.filename;
        // This alert uses another sound, so a test can tell clearing the references to one sound
        // from clearing all sounds.
        BatteryAlert other = charged(80);
        other.soundFilename = QStringLiteral("ambrel-success.wav");
        manager().setBatteryAlerts({using_, other});
        // The plugged-in sound is the one under test and the unplugged sound is a different one,
        // for the same reason as with the two alerts above.
        manager().setPowerSourceAlert({true, true, sound.filename, QStringLiteral("ambrel-alarm.wav")});
        // Saved as well as set, so the stored JSON also starts out with the references that a
        // deletion has to clear.
        manager().saveAlerts();
    }
    QStringList alertSounds() const
    {
        QStringList sounds;
        for (const BatteryAlert& alert : fixture.harness.manager->batteryAlerts())
            sounds << alert.soundFilename;
        return sounds;
    }

    // Declared before section, so it is destroyed after it: the section holds references into the
    // fixture's services.
    AlertsPageFixture fixture;
    std::unique_ptr<CustomSoundsSection> section;
    // Raised by the callback given to the section: 1 after a finished import or deletion, 0 when
    // nothing changed in the end.
    int soundsChanged = 0;
};

TEST_F(CustomSoundsSectionTest, ImportPanelOffersTheAcceptedTypesFirstAndAnyFileLast)
{
    const OpenPanelRequest request = customSoundImportRequest();
    EXPECT_EQ(request.message, QStringLiteral("Select a sound file to import"));
    EXPECT_EQ(request.prompt, QStringLiteral("Import"));
    // With fewer than two filters, front() and back() below would be the same filter and the order
    // would not be tested.
    ASSERT_GE(request.nameFilters.size(), 2);
    // Takes the patterns from a filter's last pair of brackets and tries each on the file name.
    // "Sounds (*.mp3 *.wav)" is cut to "*.mp3 *.wav", which splits into two patterns.
    auto matches = [](const QString& filter, const QString& file) {
        const QString patterns = filter.section(u'(', -1).chopped(1);
        for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
            // The converted pattern is anchored, so it has to match the whole name: "*.wav" does
            // not accept "a.wav.txt".
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(file).hasMatch()) return true;
        }
        return false;
    };
    // The extension is put in upper case, "Bell.MP3" for mp3, while the helper ignores case, so a
    // filter passes whichever case it is written in.
    for (const QString& extension : CustomSoundManager::supportedExtensions())
        EXPECT_TRUE(matches(request.nameFilters.front(), "Bell." + extension.toUpper())) << extension.toStdString();
    EXPECT_TRUE(matches(request.nameFilters.back(), QStringLiteral("notes.txt")));
}

TEST_F(CustomSoundsSectionTest, ImportingAWavAddsItsRowOnTheNextPassAndSaysSo)
{
    makeSection();
    EXPECT_EQ(section->list(), nullptr) << "the import row alone, without divider";

    // The answer has to be queued before the click, because the panel is asked for during the
    // click.
    fixture.panelAnswers.push_back(fixture.importable(QStringLiteral("Door Bell.wav")));
    section->importButton()->click();
    ASSERT_EQ(fixture.panels.size(), 1u);
    EXPECT_EQ(fixture.panels.front(), customSoundImportRequest());
    EXPECT_TRUE(fixture.modals.empty()) << "the result is handled on a later pass";

    // Runs the work that the answered panel left on the scheduler; the row, the callback and the
    // message all come from this pass.
    fixture.harness.scheduler.runPending();
    EXPECT_EQ(rowNames(), QStringList{"Door Bell"});
    ASSERT_NE(section->list(), nullptr);
    EXPECT_TRUE(section->list()->isVisible());
    EXPECT_EQ(soundsChanged, 1);
    ASSERT_EQ(fixture.modals.size(), 1u);
    EXPECT_EQ(fixture.modals[0], (ModalAlert{QStringLiteral("Sound Imported"),
                                             QStringLiteral("'Door Bell' has been added to your custom sounds."),
                                             {QStringLiteral("OK")},
                                             ModalAlert::Style::informational}));
    // The stored filename is read from the row and not assumed to be the name of the chosen file;
    // only the shown name is known to be "Door Bell".
    const AlertSound imported = section->rows().front()->sound();
    EXPECT_TRUE(fixture.harness.registry->soundForFilename(imported.filename)) << "the pickers offer it";

    section->rows().front()->playButton()->click();
    EXPECT_EQ(fixture.played(), QStringList{"play " + imported.filename});
}

TEST_F(CustomSoundsSectionTest, FailedOrCancelledImportChangesNothing)
{
    const struct {
        const char* name;
        // No value stands for a panel that was closed without choosing a file.
        std::optional<QString> chosen;
        std::vector<ModalAlert> modals;
    } cases[] = {
        {"an unsupported file",
         QStringLiteral("notes.txt"),
         {{QStringLiteral("Import Failed"),
           QStringLiteral("Unsupported file format. Please use MP3, WAV, M4A, or AIFF files."),
           {QStringLiteral("OK")},
           ModalAlert::Style::warning}}},
        {"a cancelled panel", std::nullopt, {}},
    };
    makeSection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one section and one fixture, so messages from the case before have to
        // go first.
        fixture.modals.clear();
        // The outer optional is the panel's answer: a path made by importable, or nullopt for
        // cancel. Spelling out std::optional gives both branches a common type.
        fixture.panelAnswers.push_back(c.chosen ? std::optional(fixture.importable(*c.chosen)) : std::nullopt);
        section->presentImportPanel();
        fixture.harness.scheduler.runPending();
        // The unsupported file gives exactly one warning; cancelling is silent.
        EXPECT_EQ(fixture.modals, c.modals);
        EXPECT_TRUE(section->rows().isEmpty());
        EXPECT_TRUE(fixture.harness.customSounds->loadCustomSounds().empty());
        EXPECT_EQ(soundsChanged, 0);
    }
}

TEST_F(CustomSoundsSectionTest, DeletingClearsEveryReferenceAndSavesBeforeTheFileGoes)
{
    // The order of these steps matters: the sound gives the filename the alerts use, the alerts
    // need a manager, and the section comes last so that it lists the sound and marks the log
    // after the setup's save.
    const AlertSound bell = importedEarlier(QStringLiteral("Door Bell.wav"));
    fixture.harness.makeManager();
    useInAlerts(bell);
    makeSection();
    ASSERT_EQ(rowNames(), QStringList{"Door Bell"});

    // What the store held each time the power-source alert was written, and whether the file was still there.
    std::vector<std::pair<QString, bool>> writes;
    // The callback runs when the power-source key is written, so it can look at the disk in the
    // middle of the deletion, which the checks after the click cannot do.
    const platform::ObserverToken token = fixture.harness.defaults->observe(
        QString::fromLatin1(AlertManager::powerSourceKey), [&](const QString&, const platform::Value&) {
            writes.emplace_back(storedPowerSource()[QStringLiteral("pluggedInSoundFilename")].toString(),
                                QFile::exists(soundFile(bell)));
        });

    // An answer is the index of the pressed button: 0 is "Delete" and 1 is "Cancel", in the order
    // checked below.
    fixture.modalAnswers.push_back(0);
    section->rows().front()->deleteButton()->click();

    ASSERT_EQ(fixture.modals.size(), 1u);
    EXPECT_EQ(fixture.modals[0].title, QStringLiteral("Delete 'Door Bell'?"));
    EXPECT_EQ(fixture.modals[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(fixture.modals[0].style, ModalAlert::Style::warning);

    // Both alerts stay; the first merely loses its sound, and an empty filename is how that is
    // stored.
    EXPECT_EQ(alertSounds(), (QStringList{"", "ambrel-success.wav"}));
    EXPECT_EQ(storedAlertSounds(), (QStringList{"", "ambrel-success.wav"}));
    EXPECT_EQ(manager().powerSourceAlert().pluggedInSoundFilename, QString());
    EXPECT_EQ(manager().powerSourceAlert().unpluggedSoundFilename, QStringLiteral("ambrel-alarm.wav"));
    ASSERT_FALSE(writes.empty());
    // The first write is the one that counts. If the file went first and the run ended there, the
    // stored alerts would name a sound that no longer exists.
    EXPECT_EQ(writes.front(), std::make_pair(QString(), true)) << "saved cleared while the file was still there";

    EXPECT_FALSE(QFile::exists(soundFile(bell)));
    EXPECT_TRUE(section->rows().isEmpty());
    EXPECT_FALSE(fixture.harness.registry->soundForFilename(bell.filename));
    EXPECT_EQ(soundsChanged, 1);
}

TEST_F(CustomSoundsSectionTest, DeletingAnUnusedSoundStillSavesOnce)
{
    const AlertSound bell = importedEarlier(QStringLiteral("Door Bell.wav"));
    makeSection();
    fixture.modalAnswers.push_back(0);
    section->deleteCustomSound(bell);
    // No alert was set to use this sound, so there is no reference to clear, yet one save is still
    // expected; exactly one also rules out a save per alert.
    EXPECT_EQ(saves(), 1);
    EXPECT_FALSE(QFile::exists(soundFile(bell)));
}

TEST_F(CustomSoundsSectionTest, CancelChangesNothing)
{
    const AlertSound bell = importedEarlier(QStringLiteral("Door Bell.wav"));
    fixture.harness.makeManager();
    useInAlerts(bell);
    makeSection();
    fixture.modalAnswers.push_back(1);
    section->deleteCustomSound(bell);
    // The save made by useInAlerts lies before the mark, so zero means that neither the question
    // nor the cancelled answer wrote anything.
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(alertSounds(), (QStringList{bell.filename, "ambrel-success.wav"}));
    EXPECT_EQ(manager().powerSourceAlert().pluggedInSoundFilename, bell.filename);
    EXPECT_TRUE(QFile::exists(soundFile(bell)));
    EXPECT_EQ(rowNames(), QStringList{"Door Bell"});
}

TEST_F(CustomSoundsSectionTest, FailedRemovalPutsTheReferencesBackAndSaysSo)
{
    const AlertSound bell = importedEarlier(QStringLiteral("Door Bell.wav"));
    fixture.harness.makeManager();
    useInAlerts(bell);
    makeSection();
    // A non-empty folder in the file's place cannot be removed as a file (the tests may run as root).
    ASSERT_TRUE(QFile::remove(soundFile(bell)));
    ASSERT_TRUE(QDir().mkpath(soundFile(bell) + QStringLiteral("/keep")));

    fixture.modalAnswers.push_back(0);
    section->deleteCustomSound(bell);

    // By now the references have been cleared and put back, so both memory and store must hold the
    // filename again; restoring memory alone would lose the sound at the next start.
    EXPECT_EQ(alertSounds(), (QStringList{bell.filename, "ambrel-success.wav"}));
    EXPECT_EQ(storedAlertSounds(), (QStringList{bell.filename, "ambrel-success.wav"}));
    EXPECT_EQ(manager().powerSourceAlert().pluggedInSoundFilename, bell.filename);
    EXPECT_EQ(storedPowerSource()[QStringLiteral("pluggedInSoundFilename")], bell.filename);
    EXPECT_EQ(manager().powerSourceAlert().unpluggedSoundFilename, QStringLiteral("ambrel-alarm.wav"));
    // The first message is the question and the second reports the failure.
    ASSERT_EQ(fixture.modals.size(), 2u);
    EXPECT_EQ(fixture.modals[1].title, QStringLiteral("Couldn't Delete 'Door Bell'"));
    EXPECT_EQ(fixture.modals[1].style, ModalAlert::Style::warning);
    EXPECT_EQ(rowNames(), QStringList{"Door Bell"});
    // The sound is still listed, so the owner is not told of a change.
    EXPECT_EQ(soundsChanged, 0);
}

TEST_F(CustomSoundsSectionTest, SoundNamesAreShownAsData)
{
    // The name holds text that looks like HTML and like format placeholders, so a label or a
    // message that interpreted it would show something else.
    importedEarlier(QStringLiteral("<b>100%% %@ Loud.wav"));
    makeSection();
    ASSERT_EQ(section->rows().size(), 1);
    QLabel* name = section->rows().front()->nameLabel();
    EXPECT_EQ(name->text(), QStringLiteral("<b>100%% %@ Loud"));
    // Set explicitly because a QLabel's default format guesses, and would take text with a tag
    // such as <b> for rich text.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);

    fixture.modalAnswers.push_back(1);
    section->deleteCustomSound(section->rows().front()->sound());
    ASSERT_EQ(fixture.modals.size(), 1u);
    EXPECT_EQ(fixture.modals[0].title, QStringLiteral("Delete '<b>100%% %@ Loud'?")) << "the name is no format";
}

TEST_F(CustomSoundsSectionTest, ScreenshotForReview)
{
    importedEarlier(QStringLiteral("Door Bell.wav"));
    // Too long for the width set below, so the picture shows how a row copes with a name that does
    // not fit.
    importedEarlier(QStringLiteral("A very long name of an imported sound that does not fit on one line.wav"));
    makeSection();
    section->resize(520, section->sizeHint().height());
    // Saving an image does not create folders, so without this the save below would fail on a
    // fresh output directory.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(section->grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/custom-sounds-section.png")));
}

} // namespace
