/*
 * Checks sound playback through a child process at three levels. The protocol tests encode and
 * decode single lines. The server tests feed such lines straight to a SoundServer with fake
 * players and a hand-driven scheduler, so its timing is exact. The process tests start real
 * children from the parent's players and turn the event loop until a failure, an end of playing or
 * a new start shows. Commands go down to the child as play and stop lines, and failed and idle
 * lines come back, tied to a sound or a command count by their number.
 */
#include "platform/qt/SoundProcess.h"

#include "fakes/FakeAudioPlayer.h"
#include "platform/ManualScheduler.h"
#include "support/EventLoopWait.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

using platform::soundprocess::Line;
using Kind = Line::Kind;

TEST(SoundProtocolTest, LinesSurviveTheRoundTrip)
{
    // The texts hold what could break a format of one line with fields split by spaces: a space, a
    // percent sign, a newline and letters outside ASCII. The long number is the largest an
    // unsigned 64-bit integer can hold, so a signed or narrower parse would fail here.
    const Line cases[] = {
        {Kind::play, 1, QStringLiteral("/Users/me/Sounds/chime.wav")},
        {Kind::play, 2, QStringLiteral("/tmp/a b/100% sure\nnew line/Ärger ✓.mp3")},
        {Kind::stop, 3, {}},
        {Kind::failed, 18446744073709551615ULL, QStringLiteral("No audio output device is available")},
        {Kind::failed, 4, QString()},
        {Kind::idle, 12, {}},
    };
    for (const Line& line : cases) {
        const QByteArray encoded = platform::soundprocess::encode(line);
        SCOPED_TRACE(encoded.toStdString());
        ASSERT_TRUE(encoded.endsWith('\n'));
        EXPECT_EQ(encoded.count('\n'), 1) << "one line, whatever the path holds";
        // The decoder takes a line without its newline, so the last byte is cut off first. The
        // check after it must be an ASSERT, because reading an empty optional in the lines below
        // would be undefined.
        const auto decoded = platform::soundprocess::decode(encoded.chopped(1));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->kind, line.kind);
        EXPECT_EQ(decoded->number, line.number);
        EXPECT_EQ(decoded->text, line.text);
    }
}

TEST(SoundProtocolTest, RefusesWhatIsNoLine)
{
    // Each case breaks one rule: a field too few or too many, a number that is not plain digits
    // (even "+1"), an unknown or upper-case command, a double space. The last is well formed but
    // 70007 bytes long, so only its length can be the reason to refuse it.
    const QByteArray cases[] = {
        "",
        "play",
        "play 1",
        "play one %2Fa.wav",
        "play -1 %2Fa.wav",
        "play +1 %2Fa.wav",
        "play 1 a b",
        "stop 1 a",
        "stop",
        "idle",
        "idle 1 2",
        "jump 1",
        "PLAY 1 a",
        "play  1 a",
        QByteArray("play 1 ") + QByteArray(70000, 'a'),
    };
    for (const QByteArray& text : cases) {
        // Forty bytes are enough to tell the cases apart and keep the 70007-byte one out of the
        // failure output.
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_FALSE(platform::soundprocess::decode(text).has_value());
    }
}

// A play command in the form the server receives it, already without its newline.
QByteArray play(quint64 id, const QString& path)
{
    return platform::soundprocess::encode({Kind::play, id, path}).chopped(1);
}

// The server comes last because it is built from the members above it and its callbacks reach them
// through this. It is therefore also destroyed first, while they still exist. A copied rig would
// have callbacks that point at the old one.
struct ServerRig {
    std::shared_ptr<FakeAudioPlayer::Journal> journal = std::make_shared<FakeAudioPlayer::Journal>();
    platform::ManualScheduler scheduler;
    QStringList written;
    QString mediaProblem;
    platform::SoundServer server{FakeAudioPlayer::factory(journal), [this] { return mediaProblem; }, scheduler,
                                 [this](const QByteArray& line) { written << QString::fromUtf8(line); }};
};

TEST(SoundServerTest, PlaysWhatItIsToldReportsFailuresAndSaysIdleOnceNothingPlays)
{
    ServerRig rig;
    rig.journal->failingFiles << QStringLiteral("fails.wav");
    // While this flag is set, the fake reports a started sound as still playing; clearing it later
    // ends them without a stop command.
    rig.journal->playedSoundsLast = true;

    rig.server.receive(play(1, QStringLiteral("/s/long.wav")));
    rig.server.receive(play(2, QStringLiteral("/s/fails.wav")));
    rig.journal->lastFailureHandler(QStringLiteral("bad frame")); // the first sound's decoder, while it plays
    rig.server.receive("hello");                                  // no command: neither done nor counted
    EXPECT_EQ(rig.journal->events, (QStringList{"load long.wav", "play long.wav", "load fails.wav"}));
    // The numbers are the ids of the play commands, not a sequence: sound 2 fails while loading,
    // before sound 1 reports its bad frame.
    EXPECT_EQ(rig.written, (QStringList{"failed 2 decoder%20rejected%20the%20file\n", "failed 1 bad%20frame\n"}));

    rig.written.clear();
    // Sound 1 has reported a failure but was not stopped, so it still counts as playing and holds
    // back the idle line.
    rig.scheduler.advance(std::chrono::seconds(20));
    EXPECT_TRUE(rig.written.isEmpty()) << "a sound still plays";

    rig.server.receive(platform::soundprocess::encode({Kind::stop, 1, {}}).chopped(1));
    EXPECT_EQ(rig.journal->events.mid(3), (QStringList{"stop long.wav", "destroy long.wav"}));
    rig.server.receive(play(3, QStringLiteral("/s/short.wav")));
    rig.journal->playedSoundsLast = false; // the short one is over
    // One look short of the full row must stay silent; the single look after it completes the row.
    rig.scheduler.advance(platform::SoundServer::kIdleLook * (platform::SoundServer::kIdleLooks - 1));
    EXPECT_TRUE(rig.written.isEmpty()) << "idle only after every look in a row found nothing";
    rig.scheduler.advance(platform::SoundServer::kIdleLook);
    // The count takes in the play whose file failed to load, but not "hello".
    EXPECT_EQ(rig.written, QStringList{"idle 4\n"}) << "two plays, a stop and a play";
    EXPECT_EQ(rig.journal->events.last(), QStringLiteral("destroy short.wav")) << "what has ended goes";

    rig.scheduler.advance(std::chrono::seconds(20));
    EXPECT_EQ(rig.written.size(), 1) << "said once, until the next command";
    rig.server.receive(play(4, QStringLiteral("/s/short.wav")));
    rig.scheduler.advance(platform::SoundServer::kIdleLook * platform::SoundServer::kIdleLooks);
    // The count runs on over the server's life: 4 before, one more play, so 5. It does not start
    // again after an idle line.
    EXPECT_EQ(rig.written.last(), QStringLiteral("idle 5\n"));
}

TEST(SoundServerTest, ASoundWithNoPlayerFailsWithTheMediaProblem)
{
    const struct {
        const char* problem;
        const char* written;
    } cases[] = {
        {"", "failed 1 no%20audio%20output\n"},
        {"cannot load the media plug-in", "failed 1 cannot%20load%20the%20media%20plug-in\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        platform::ManualScheduler scheduler;
        QStringList written;
        // The factory hands out a null player. The failure has to be written before receive
        // returns, since the scheduler is not advanced here.
        platform::SoundServer server([] { return std::unique_ptr<platform::AudioPlayer>(); },
                                     [&c] { return QString::fromUtf8(c.problem); }, scheduler,
                                     [&written](const QByteArray& line) { written << QString::fromUtf8(line); });
        server.receive(play(1, QStringLiteral("/s/a.wav")));
        EXPECT_EQ(written, QStringList{QString::fromLatin1(c.written)});
    }
}

// Children are real processes: the tests wait for what they need to see.
using testing_support::turnEventsUntil;

// Each child adds one line to the starts file, which it finds through the environment it inherits.
// The variable must therefore be set before the first play, and a fresh home for each test makes
// the count begin at zero.
class SoundProcessTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("AMBREL_SOUND_CHILD_STARTS", starts().toUtf8()); }
    void TearDown() override { qunsetenv("AMBREL_SOUND_CHILD_STARTS"); }

    QString starts() const { return home_.file(QStringLiteral("starts.txt")); }
    int startCount() const
    {
        QFile file(starts());
        // A file that cannot be opened counts as zero starts, which is the normal state before the
        // first child.
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
    }
    // A file the parent's own checks let through: a wave header is all they read.
    QString sound(const QString& name) const
    {
        const QString path = home_.file(QStringLiteral("Sounds/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // The length is given because the header holds zero bytes: 4 for RIFF, 4 for the size and
        // 8 for "WAVEfmt " make 16. Without it the array would end at the first zero, after 6
        // bytes.
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16));
        return path;
    }
    // The handler keeps a reference to the caller's list, so the list must be declared before the
    // player and outlive it. The load is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<platform::AudioPlayer> player(const QString& name, QStringList& failures)
    {
        auto made = players_();
        EXPECT_TRUE(made->load(sound(name))) << name.toStdString();
        made->setFailureHandler([&failures](const QString& description) { failures << description; });
        return made;
    }

    testing_support::TempHome home_;
    QStringList log_;
    // Players made by one factory share a child. It stands after the log because its callback
    // writes there.
    platform::AudioPlayerFactory players_ = platform::soundProcessAudioPlayers(
        QString::fromLatin1(AMBREL_SOUND_CHILD), [this](const QString& line) { log_ << line; });
};

TEST_F(SoundProcessTest, SoundsPlayInAChildThatEndsAfterThemAndComesBackForTheNext)
{
    auto missing = players_();
    const auto loaded = missing->load(home_.file(QStringLiteral("nowhere.wav")));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), QStringLiteral("The file \"nowhere.wav\" does not exist")) << "checked here";
    QFile text(home_.file(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound");
    text.close();
    EXPECT_FALSE(missing->load(text.fileName()));
    missing->play();
    EXPECT_EQ(startCount(), 0) << "no child for a sound that cannot play";

    QStringList failures;
    const auto first = player(QStringLiteral("short.wav"), failures);
    first->play();
    // True straight after play, before the event loop has turned and the child could have
    // answered.
    EXPECT_TRUE(first->isPlaying());
    const auto failing = player(QStringLiteral("fails.wav"), failures);
    failing->play();
    // This file has a valid header, so the parent accepts it. The child's player refuses it by
    // name, and the reason comes back as a failed line.
    ASSERT_TRUE(turnEventsUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("decoder rejected the file")});
    EXPECT_FALSE(failing->isPlaying());
    EXPECT_EQ(startCount(), 1) << "one child for both";

    // The child's player never counts short.wav as playing, so the child soon finds itself idle
    // and the parent then clears the flag.
    ASSERT_TRUE(turnEventsUntil([&] { return !first->isPlaying(); })) << "the child says when nothing plays";
    const auto next = player(QStringLiteral("short.wav"), failures);
    next->play();
    ASSERT_TRUE(turnEventsUntil([&] { return startCount() == 2; })) << "the next sound starts a child again";
    EXPECT_EQ(failures.size(), 1);
    // Neither a sound that fails to load nor a child that ends because it is idle is worth a log
    // line.
    EXPECT_TRUE(log_.isEmpty()) << log_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SoundProcessTest, AChildThatDiesFailsItsSoundsIsToldOnceAndIsStartedAgain)
{
    QStringList failures;
    const auto playing = player(QStringLiteral("long.wav"), failures);
    playing->play();
    const auto crashing = player(QStringLiteral("crash.wav"), failures);
    crashing->play();
    // The child kills itself while loading crash.wav and takes long.wav down with it, so two
    // failures are due, one for each player.
    ASSERT_TRUE(turnEventsUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures, (QStringList{QStringLiteral("the sound process stopped (it crashed)"),
                                     QStringLiteral("the sound process stopped (it crashed)")}));
    EXPECT_EQ(log_, QStringList{QStringLiteral("🔇 Sounds: the sound process stopped (it crashed)")});
    EXPECT_FALSE(playing->isPlaying());

    // The same player is used again without a new load; it must bring up a second child by itself.
    playing->play();
    EXPECT_TRUE(playing->isPlaying());
    ASSERT_TRUE(turnEventsUntil([&] { return startCount() == 2; }));
    playing->stop();
    EXPECT_FALSE(playing->isPlaying());
}

TEST(SoundProcessStartTest, AProgramThatCannotStartFailsTheSound)
{
    // Declared before the factory whose callback writes to it, so that it is destroyed after it.
    QStringList log;
    const auto players = platform::soundProcessAudioPlayers(QStringLiteral("/nonexistent/ambrel"),
                                                            [&log](const QString& line) { log << line; });
    testing_support::TempHome home;
    QFile file(home.file(QStringLiteral("a.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16));
    file.close();
    QStringList failures;
    const auto made = players();
    ASSERT_TRUE(made->load(file.fileName()));
    made->setFailureHandler([&failures](const QString& description) { failures << description; });
    made->play();
    ASSERT_TRUE(turnEventsUntil([&] { return !failures.isEmpty(); }));
    // Only the opening words are compared; the rest of the message is left open.
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("the sound process"))) << failures.first().toStdString();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(made->isPlaying());
}

} // namespace
