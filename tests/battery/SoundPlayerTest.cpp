/*
 * Plays sounds through a fake audio player and checks two records: the journal of load, play, stop
 * and destroy events, and the lines the sound player reports. The fixture fills a resources folder
 * in a temporary home with empty files, which is enough because the fake decodes nothing. Built-in
 * sounds are looked up in that folder and imported ones in the custom sound folder. The order of
 * events matters as much as their content, since a new sound may stop the old one only once it has
 * loaded.
 */
#include "battery/SoundPlayer.h"
#include "battery/CustomSoundManager.h"

#include "fakes/FakeAudioPlayer.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace battery;

namespace {

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest()
        : defaults(QStringLiteral("io.tarnwick.ambrel"), home.paths().preferences() + QStringLiteral("/prefs.json")),
          customSounds(defaults, home.paths(), [](const QString&) {}),
          journal(std::make_shared<FakeAudioPlayer::Journal>()),
          player(FakeAudioPlayer::factory(journal), SoundResources(resources()), &customSounds,
                 [this](const QString& line) { lines << line; })
    {
        // The player already has this path by now. The folder and its files need to exist only
        // when a sound is played.
        QDir().mkpath(resources());
        for (const char* name : {"a.wav", "b.wav", "c.mp3", "bad.wav"}) {
            QFile(resources() + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly);
        }
        // This file exists but its load fails, which sets a decoder failure apart from a missing
        // file.
        journal->failingFiles << QStringLiteral("bad.wav");
    }

    QString resources() const { return home.file(QStringLiteral("Resources/Sounds")); }
    // The display name is the part before the first dot in capitals, so "a.wav" is shown as "A".
    static AlertSound builtIn(const char* filename, SoundCategory category = SoundCategory::positive)
    {
        return {QUuid::createUuid(), QString::fromUtf8(filename).section(QLatin1Char('.'), 0, 0).toUpper(),
                QString::fromUtf8(filename), category};
    }

    // Order matters: the sounds folder and both stores derive from the home, and the player comes
    // last because it uses the journal, the custom sounds and, through its callback, the lines.
    testing_support::TempHome home;
    platform::UserDefaults defaults;
    CustomSoundManager customSounds;
    std::shared_ptr<FakeAudioPlayer::Journal> journal;
    QStringList lines;
    SoundPlayer player;
};

TEST_F(SoundPlayerTest, ASecondSoundStopsTheFirst)
{
    player.play(builtIn("a.wav"));
    player.play(builtIn("b.wav"));
    // The second sound is loaded before the first is stopped. That order is what lets the next
    // case keep the old sound playing when a load fails.
    EXPECT_EQ(journal->events,
              (QStringList{"load a.wav", "play a.wav", "load b.wav", "stop a.wav", "destroy a.wav", "play b.wav"}));
    EXPECT_EQ(lines, (QStringList{"🔊 Playing sound: A (a.wav)", "🔊 Playing sound: B (b.wav)"}));
}

TEST_F(SoundPlayerTest, AFailedSoundLeavesThePlayingOneAlone)
{
    player.play(builtIn("a.wav"));
    // Drops the events of the first sound, so the final check sees only what the cases cause.
    journal->events.clear();

    struct Case {
        AlertSound sound;
        QString line;
    };
    // "../Sounds/a.wav" would lead back to an existing file if it were simply joined to the
    // folder, so the message shows that the path itself is refused.
    const Case cases[] = {
        {AlertSound::noSound(), QStringLiteral("🔇 No sound to play")},
        {builtIn(""), QStringLiteral("🔇 No sound to play")},
        {builtIn("missing.wav"), QStringLiteral("❌ Sound file not found: missing.wav")},
        // Only the extension the name carries: c exists as mp3, not as wav.
        {builtIn("c.wav"), QStringLiteral("❌ Sound file not found: c.wav")},
        {builtIn("c"), QStringLiteral("❌ Sound file not found: c")},
        // A name from the settings never leaves the sounds folder.
        {builtIn("../Sounds/a.wav"), QStringLiteral("❌ Sound file not found: ../Sounds/a.wav")},
        {builtIn("bad.wav"), QStringLiteral("❌ Failed to play sound bad.wav: decoder rejected the file")},
        // An imported sound whose file is gone.
        {builtIn("0A3B.wav", SoundCategory::custom), QStringLiteral("❌ Sound file not found: 0A3B.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        lines.clear();
        player.play(c.sound);
        EXPECT_EQ(lines, QStringList{c.line});
    }
    // Only the failing load touched a player; "a" never stopped.
    EXPECT_EQ(journal->events, (QStringList{"load bad.wav"}));
}

TEST_F(SoundPlayerTest, ResolvesImportedSoundsInTheirFolderAndOthersInTheResources)
{
    const QString source = home.file(QStringLiteral("mine.wav"));
    QFile(source).open(QIODevice::WriteOnly);
    const AlertSound imported = customSounds.importSound(source).value();
    player.play(imported);
    EXPECT_EQ(journal->events.last(), "play " + imported.filename);

    // A hand-edited record that says "positive" is looked up among the resources.
    AlertSound misfiled = imported;
    // The category alone decides which folder is searched. The file still exists among the
    // imported sounds, yet the lookup misses it.
    misfiled.category = SoundCategory::positive;
    lines.clear();
    player.play(misfiled);
    EXPECT_EQ(lines, QStringList{"❌ Sound file not found: " + imported.filename});

    // A decoder error found while playing is reported too.
    ASSERT_TRUE(journal->lastFailureHandler);
    // The misfiled sound was not found and loaded nothing, so this handler belongs to the imported
    // sound played first.
    journal->lastFailureHandler(QStringLiteral("stream ended early"));
    EXPECT_EQ(lines.last(), "❌ Failed to play sound " + imported.filename + ": stream ended early");
}

} // namespace
