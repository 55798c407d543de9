/*
 * Plays named sounds and the beep from a temporary folder through a fake player that journals each
 * load, play and destroy. The order of those events is what the tests compare.
 */
#include "platform/SystemSounds.h"

#include "fakes/FakeAudioPlayer.h"
#include "support/TempHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// The synthesised stand-ins over a folder holding some of the sounds, played through a recording audio player.
struct SynthesizedSystemSoundsTest : ::testing::Test {
    SynthesizedSystemSoundsTest()
    {
        for (const char* name : {"Glass.wav", "Basso.wav", "beep.wav"}) {
            // An empty file is enough, because the fake player never needs real audio.
            QFile file(home.file(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    testing_support::TempHome home;
    std::shared_ptr<FakeAudioPlayer::Journal> journal = std::make_shared<FakeAudioPlayer::Journal>();
    // This member is built before the constructor body creates the files, so they have to be found
    // at play time.
    platform::SynthesizedSystemSounds sounds{FakeAudioPlayer::factory(journal), home.root()};
};

TEST_F(SynthesizedSystemSoundsTest, KnownNamesAndTheBeepPlayTheirFilesOneAtATime)
{
    sounds.play(QStringLiteral("Glass"));
    sounds.beep();
    // The new sound is loaded before the old player is destroyed, and starts only after that.
    EXPECT_EQ(journal->events, (QStringList{QStringLiteral("load Glass.wav"), QStringLiteral("play Glass.wav"),
                                            QStringLiteral("load beep.wav"), QStringLiteral("destroy Glass.wav"),
                                            QStringLiteral("play beep.wav")}));
}

TEST_F(SynthesizedSystemSoundsTest, AnUnknownNameOrAMissingFilePlaysNothing)
{
    sounds.play(QStringLiteral("Tink")); // no file
    // Names match by exact case, and a path is not a name.
    sounds.play(QStringLiteral("glass"));
    sounds.play(QStringLiteral("../Glass"));
    EXPECT_TRUE(journal->events.isEmpty());

    journal->failingFiles << QStringLiteral("Basso.wav");
    sounds.play(QStringLiteral("Basso"));
    EXPECT_EQ(journal->events, QStringList{QStringLiteral("load Basso.wav")}) << "a file that does not load is silent";

    // With an empty factory there is no player to make, so both calls must simply return.
    platform::SynthesizedSystemSounds mute({}, home.root());
    mute.play(QStringLiteral("Glass"));
    mute.beep();
}

} // namespace
