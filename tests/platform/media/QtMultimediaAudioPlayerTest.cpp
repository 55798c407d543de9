/*
 * Checks that a sound's container is recognised from its first bytes, and that a player loads a
 * real wave file but refuses a text file and a missing one. The wave is built in memory and
 * written to a temporary home, so the tests need no sound asset. What loading it should give
 * depends on whether the machine has an audio output, so that test branches on the default device
 * before it goes on to the refusals.
 */
#include "platform/media/QtMultimediaAudioPlayer.h"
#include "platform/AudioFileFormat.h"

#include "support/TempHome.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>

#include <gtest/gtest.h>

namespace {

// A short mono 16-bit PCM WAVE file of silence.
QByteArray silentWave()
{
    constexpr quint32 kRate = 8000;
    // A twentieth of a second: 8000 / 20 = 400 samples of 2 bytes each, 800 bytes.
    const QByteArray samples(static_cast<qsizetype>(kRate / 20) * 2, '\0');
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while RIFF sizes are little-endian. The tags go
    // through writeRawData because operator<< would put a length before them.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of the data
    // header make 36, plus 800 samples gives 836.
    out << static_cast<quint32>(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << kRate << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << static_cast<quint32>(samples.size());
    out.writeRawData(samples.constData(), static_cast<int>(samples.size()));
    return file;
}

TEST(QtMultimediaAudioPlayerTest, RecognisesTheImportContainersByTheirFirstBytes)
{
    // The lengths are given because the heads hold zero bytes. Some literals are split because a
    // hex escape would otherwise swallow the A of "AIFF" or the f of "ftyp" as a further digit.
    const struct {
        QByteArray head;
        const char* container;
    } cases[] = {
        {QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16), "wav"},
        {QByteArray("FORM\x00\x00\x10\x00"
                    "AIFFCOMM",
                    16),
         "aiff"},
        {QByteArray("FORM\x00\x00\x10\x00"
                    "AIFCFVER",
                    16),
         "aiff"},
        {QByteArray("\x00\x00\x00\x20"
                    "ftypM4A ",
                    12),
         "m4a"},
        {QByteArray("ID3\x04\x00", 5), "mp3"},
        {QByteArray("\xFF\xFB\x90\x64", 4), "mp3"},
        {QByteArray("\xFF\xE1\x00\x00", 4), ""}, // sync bits with the reserved layer
        {QByteArray("RIFF\x24\x08\x00\x00"
                    "AVI ",
                    12),
         ""},
        {QByteArray("hello, world"), ""},
        {QByteArray(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toHex().toStdString());
        EXPECT_EQ(platform::audioContainerOf(c.head), QString::fromLatin1(c.container));
    }
}

TEST(QtMultimediaAudioPlayerTest, LoadsAWaveFileAndRefusesOtherFiles)
{
    testing_support::TempHome home;
    const QString text = home.file(QStringLiteral("notes.wav"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes");
    file.close();
    const QString wave = home.file(QStringLiteral("silence.wav"));
    QFile sound(wave);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write(silentWave());
    sound.close();

    platform::QtMultimediaAudioPlayer player;
    const auto loaded = player.load(wave);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        // Headless machines have no output to play on; the player says so instead of crashing.
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), QStringLiteral("No audio output device is available"));
        // Nor does it load a media backend for a sound it cannot play: the FFmpeg one maps about 20 MB of libraries.
        QFile maps(QStringLiteral("/proc/self/maps"));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_FALSE(maps.readAll().contains("mediaplugin"));
    } else {
        ASSERT_TRUE(loaded.ok());
    }
    // Runs in both branches, so without an output these calls meet a player whose load failed.
    player.play();
    player.stop();

    // The name ends in .wav, so the content has to decide. The same error is expected without an
    // output device, so the format must be checked before the device.
    const auto notAudio = player.load(text);
    ASSERT_FALSE(notAudio.ok());
    EXPECT_EQ(notAudio.error(), QStringLiteral("The file \"notes.wav\" is not in a supported audio format"));
    EXPECT_FALSE(player.load(home.file(QStringLiteral("gone.wav"))).ok());
    player.play(); // after a failed load: nothing to play, and no crash
    player.stop();
}

} // namespace
