/*
 * Drives the tutorial's video area through its choice of thumbnail, player or fallback, from the
 * bare rules up to playing real files. Player set-up is deferred to the manual scheduler, so a
 * test builds the view, may look at it as it stands, calls runPending and then checks the content
 * and the log. Much of the evidence is log text, which makes wording and order part of what is
 * tested. The environment's system version picks the branch, and its player factory decides
 * whether a player can be made.
 */
#include "ui/tutorial/SafeVideoPlayerView.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/media/QtMultimediaVideoPlayer.h"
#include "support/PictureChecks.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/tutorial/AppKitVideoPlayerView.h"
#include "ui/tutorial/LazyVideoPlayerView.h"
#include "ui/tutorial/TutorialVideoFrames.h"
#include "ui/tutorial/VideoFallbackView.h"
#include "ui/tutorial/VideoThumbnailView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace foundation;
using namespace tutorial;

namespace {

// These two versions lie on either side of major version 26, where the choice of content changes.
constexpr platform::OperatingSystemVersion kSequoia{15, 2, 0};
constexpr platform::OperatingSystemVersion kTahoe{26, 0, 1};

TEST(VideoPlayerContentChoice, FirstMatchingRuleWins)
{
    struct Case {
        const char* name;
        VideoPlayerState state;
        platform::OperatingSystemVersion version;
        VideoPlayerContent expected;
    };
    // The first flag of a state is the error and the second is the pressed play button. An error
    // outranks the version and the play flag, and the version outranks the play flag, so {false,
    // true, false} gives the lazy player on 15.2 but the player at once on 26.
    const Case cases[] = {
        {"fresh before 26 → thumbnail", {}, kSequoia, VideoPlayerContent::thumbnail},
        {"play pressed before 26 → lazy player", {false, true, false}, kSequoia, VideoPlayerContent::lazyPlayer},
        {"fresh on 26 → player at once", {}, kTahoe, VideoPlayerContent::playerAtOnce},
        {"on 26 the play flag does not matter", {false, true, false}, kTahoe, VideoPlayerContent::playerAtOnce},
        {"error before 26 → fallback", {true, true, false}, kSequoia, VideoPlayerContent::fallback},
        {"error on 26 → fallback", {true, false, true}, kTahoe, VideoPlayerContent::fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseVideoPlayerContent(c.state, c.version), c.expected) << c.name;
}

TEST(PlayerStatusVerdict, LoadedCountsOnlyWithAVideoTrack)
{
    using S = platform::VideoPlayer::MediaStatus;
    // A missing track means nothing while the file is still loading. It turns into a failure once
    // the status says loaded.
    EXPECT_EQ(judgePlayerStatus(S::loading, false), PlayerVerdict::waiting);
    EXPECT_EQ(judgePlayerStatus(S::loaded, true), PlayerVerdict::ready);
    EXPECT_EQ(judgePlayerStatus(S::buffered, true), PlayerVerdict::ready);
    // Qt 6.4's FFmpeg backend calls an undecodable file "loaded", with no tracks.
    EXPECT_EQ(judgePlayerStatus(S::loaded, false), PlayerVerdict::failed);
    EXPECT_EQ(judgePlayerStatus(S::invalidMedia, false), PlayerVerdict::failed);
    // Reaching the end has its own verdict, so it counts neither as a fresh start nor as a
    // failure.
    EXPECT_EQ(judgePlayerStatus(S::endOfMedia, true), PlayerVerdict::ended);
}

class SafeVideoPlayerViewTest : public ::testing::Test {
protected:
    // Uses the Qt Multimedia factory unless a test passes its own, which is how the tests without
    // a player are set up.
    TutorialEnvironment env(platform::OperatingSystemVersion version,
                            platform::VideoPlayerFactory players = platform::QtMultimediaVideoPlayer::factory())
    {
        return TutorialEnvironment{scheduler, log, version, home.root(), {}, {}, std::move(players)};
    }
    static QString tutorialVideo()
    {
        return QStringLiteral(AMBREL_SOURCE_DIR "/resources/video/ambrel-remove-battery.mp4");
    }
    // The folder "gone" is never created, so a view given this path takes the missing-file route
    // without needing a media backend.
    QString missingPath() const { return home.file(QStringLiteral("gone/ambrel-remove-battery.mp4")); }

    // The log's messages without their version prefix.
    QStringList messages()
    {
        QStringList out;
        // Section 1 onwards keeps what follows the first separator, so "[v] a] b" gives "a] b". A
        // message without the separator gives an empty string.
        for (const LogEntry& entry : log.entries())
            out << entry.message.section(QStringLiteral("] "), 1);
        return out;
    }
    // A block is one log entry with many lines, so testing how the entry starts counts whole
    // blocks, in the order they were logged.
    QStringList diagnosticsBlocks()
    {
        QStringList blocks;
        for (const QString& m : messages())
            if (m.startsWith(QStringLiteral("📹 VIDEO DIAGNOSTICS"))) blocks << m;
        return blocks;
    }

    // Gives a null string when the view or the label is missing, so a comparison with the expected
    // text fails instead of crashing.
    static QString labelText(const QWidget* view, const char* name)
    {
        const auto* label = view ? view->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QString();
    }

    testing_support::TempHome home;
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    platform::ManualScheduler scheduler;
};

TEST_F(SafeVideoPlayerViewTest, BeforeTahoeShowsTheThumbnailAndMakesNoPlayer)
{
    // The path leads nowhere, yet the thumbnail appears and nothing is logged about it: before
    // play is pressed, the file is not reported on.
    SafeVideoPlayerView view(missingPath(), env(kSequoia));
    // Runs anything the view may have deferred, so the checks below show that no player set-up was
    // waiting.
    scheduler.runPending();
    EXPECT_EQ(view.content(), VideoPlayerContent::thumbnail);
    auto* thumbnail = qobject_cast<VideoThumbnailView*>(view.contentView());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(labelText(thumbnail, "title"), QStringLiteral("Watch Tutorial"));
    EXPECT_EQ(view.findChild<AppKitVideoPlayerView*>(), nullptr);
    EXPECT_TRUE(diagnosticsBlocks().isEmpty());
}

TEST_F(SafeVideoPlayerViewTest, MissingFileAfterPlayFallsBackWithTwoBlocks)
{
    SafeVideoPlayerView view(missingPath(), env(kSequoia));
    // The click replaces the content view, so the thumbnail pointer is used once and not kept.
    qobject_cast<VideoThumbnailView*>(view.contentView())->click();
    // This one call carries the view from the lazy player through the failed set-up to the
    // fallback.
    scheduler.runPending();

    EXPECT_EQ(view.content(), VideoPlayerContent::fallback);
    EXPECT_EQ(view.state(), (VideoPlayerState{true, true, true}));
    const auto* fallback = qobject_cast<VideoFallbackView*>(view.contentView());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->reason(), QStringLiteral("Playback error"));
    EXPECT_EQ(labelText(fallback, "title"), QStringLiteral("Video tutorial unavailable"));
    EXPECT_EQ(labelText(fallback, "hint"), QStringLiteral("Follow the steps above to remove the battery icon"));
    EXPECT_EQ(view.findChild<AppKitVideoPlayerView*>(), nullptr) << "the failed player is dismantled";

    const QStringList all = messages();
    const qsizetype notFound = all.indexOf(QStringLiteral("⚠️ Video file not found: ") + missingPath());
    // indexOf gives -1 when no entry matches the whole message, and the order check below would
    // then prove nothing.
    ASSERT_GE(notFound, 0);
    const QStringList blocks = diagnosticsBlocks();
    // The first block comes from the player's error and the second from the fallback taking over,
    // as their two reasons show.
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_GT(all.indexOf(blocks[0]), notFound);
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ Reason: Video player reported error during playback\n")));
    EXPECT_TRUE(blocks[1].contains(QStringLiteral("├─ Reason: Video playback failed\n")));
    // A missing file has neither a size nor asset facts, so the AVKit line directly follows the
    // file line in both blocks.
    for (const QString& block : blocks) {
        EXPECT_TRUE(block.contains(QStringLiteral("├─ File Exists: false\n├─ AVKit Available: true\n")));
        EXPECT_FALSE(block.contains(QStringLiteral("File Size")));
        EXPECT_FALSE(block.contains(QStringLiteral("AVAsset")));
    }
    // Clean-up is logged even though the set-up never completed, so the two messages do not always
    // come as a pair.
    EXPECT_TRUE(all.contains(QStringLiteral("✅ AppKit video player cleaned up")));
    EXPECT_FALSE(all.contains(QStringLiteral("✅ AppKit video player setup complete")));
}

TEST_F(SafeVideoPlayerViewTest, TahoeStartsThePlayerAtOnceAndNamesItsBranch)
{
    SafeVideoPlayerView view(missingPath(), env(kTahoe));
    EXPECT_EQ(view.content(), VideoPlayerContent::playerAtOnce);
    auto* player = qobject_cast<AppKitVideoPlayerView*>(view.contentView());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->coordinator().player(), nullptr) << "the set-up waits one turn of the main thread";
    EXPECT_TRUE(messages().contains(
        QStringLiteral("📹 Tahoe detected - using AppKit AVPlayerView instead of SwiftUI VideoPlayer")));

    scheduler.runPending();
    EXPECT_EQ(view.content(), VideoPlayerContent::fallback);
    const QStringList blocks = diagnosticsBlocks();
    ASSERT_EQ(blocks.size(), 2);
    // The reason in the first block depends on the branch. Before 26 the same failure reads "Video
    // player reported error during playback", while the second block's reason is the same on both.
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ Reason: AppKit video player failed on Tahoe\n")));
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ Is Tahoe (26.0+): true\n")));
    EXPECT_TRUE(blocks[1].contains(QStringLiteral("├─ Reason: Video playback failed\n")));
}

// A process without the media plug-in makes no player: the video falls back as for a file that cannot play.
TEST_F(SafeVideoPlayerViewTest, WithoutAPlayerTheVideoFallsBackAndSaysWhy)
{
    // Two ways of having no player: an empty factory, and one that can be called but returns null.
    const platform::VideoPlayerFactory none[] = {{}, [] { return std::unique_ptr<platform::VideoPlayer>(); }};
    // Both rounds write to the fixture's one log, so the warning is expected once after the first
    // round and twice after the second.
    qsizetype told = 0;
    for (const auto& players : none) {
        SafeVideoPlayerView view(tutorialVideo(), env(kTahoe, players));
        scheduler.runPending();
        EXPECT_EQ(view.content(), VideoPlayerContent::fallback);
        EXPECT_EQ(view.findChild<AppKitVideoPlayerView*>(), nullptr);
        log.drain();
        EXPECT_EQ(messages().count(QStringLiteral("⚠️ Video player unavailable: this process cannot play video")),
                  ++told);
        const QStringList blocks = diagnosticsBlocks();
        // Blocks from the earlier round are still in the log, so the total is not compared and the
        // last block is the one examined.
        ASSERT_FALSE(blocks.isEmpty());
        // The video is really there, which shows that the fallback came from the missing player
        // and not from a missing file.
        EXPECT_TRUE(blocks.last().contains(QStringLiteral("├─ File Exists: true\n")));
    }
}

// Before the player is set up and has a frame, the area shows the video's opening picture, not an empty box.
TEST_F(SafeVideoPlayerViewTest, TahoeShowsThePosterFrameUntilThePlayerHasAPicture)
{
    // runPending is never called here, so the view stays in the state before its set-up. The
    // picture cannot come from the file, as the path leads nowhere.
    SafeVideoPlayerView view(missingPath(), env(kTahoe));
    view.resize(320, 180);
    ASSERT_NE(qobject_cast<AppKitVideoPlayerView*>(view.contentView()), nullptr);
    // Twice the view's size at a pixel ratio of 2: the 320 by 180 view fills 640 by 360 pixels,
    // which must match the poster's size for the comparison.
    QImage shown(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(2);
    // Starting from transparent pixels lets the last check tell an unpainted corner from a painted
    // one.
    shown.fill(Qt::transparent);
    // Drawing the children without the window background keeps the corners free of a fill that
    // would hide the rounding.
    view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);

    const QImage poster = TutorialVideoFrames::render(0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(poster.size(), shown.size());
    // Away from the rounded corners, the picture is the poster's.
    const QRect middle(16, 16, shown.width() - 32, shown.height() - 32);
    // Sixteen pixels are cut from every side, leaving 608 by 328. Up to one percent of them may
    // differ, so the match need not be exact.
    EXPECT_LT(differingShare(shown.copy(middle), poster.copy(middle)), 0.01);
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << "clipped to the rounded rectangle";
}

TEST_F(SafeVideoPlayerViewTest, AViewGoneBeforeTheSetUpSetsNothingUp)
{
    {
        // The inner scope destroys the view while its set-up is still waiting on the scheduler.
        SafeVideoPlayerView view(missingPath(), env(kTahoe));
    }
    scheduler.runPending();
    // Had the set-up run after all, the missing path would have produced this warning.
    EXPECT_FALSE(messages().contains(QStringLiteral("⚠️ Video file not found: ") + missingPath()));
}

// The rest plays real files through Qt Multimedia; they wait on its events with a deadline and are skipped where
// no media backend loads.
class RealPlaybackTest : public SafeVideoPlayerViewTest {
protected:
    void SetUp() override
    {
        // Set before the first QMediaPlayer is made, because Qt picks its backend then. A value
        // already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        QMediaPlayer probe;
        // Skipping in SetUp also keeps the test body from running.
        if (!probe.isAvailable()) GTEST_SKIP() << "no Qt Multimedia backend";
    }

    // Repeats until the condition holds or 15 seconds have passed, then asks one last time. The
    // condition may be called many times, so it should only look at state and change nothing.
    bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            // Deferred work runs and the log is drained before the question is asked, so a
            // condition may depend on either.
            scheduler.runPending();
            log.drain();
            if (done()) return true;
            // Qt Multimedia reports through events, so each round spends 20 ms in an event loop to
            // let them arrive. The manual scheduler alone would not deliver them.
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    // The file is closed on return, so its bytes are written out before a view opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(RealPlaybackTest, AFileThatCannotBeDecodedTakesTheErrorPath)
{
    // These 18 bytes are 18 / 1024 = 0.018 KB, which the diagnostics round to 0.02.
    const QString path = writeFile(QStringLiteral("broken.mp4"), QByteArray("not a movie at all"));
    SafeVideoPlayerView view(path, env(kTahoe));
    ASSERT_TRUE(waitUntil([&] { return view.content() == VideoPlayerContent::fallback; }));
    const QStringList blocks = diagnosticsBlocks();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ File Exists: true\n├─ File Size: 0.02 KB\n")));
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ AVAsset Playable: false\n")));
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("├─ Video Tracks: 0\n")));
    EXPECT_FALSE(messages().contains(QStringLiteral("✅ AppKit video player setup complete")));
}

TEST_F(RealPlaybackTest, TheTutorialVideoLoadsAndIsCleanedUpWithItsView)
{
    const QString video = tutorialVideo();
    // Checked first, because without the file the wait below would run to its deadline before
    // failing.
    ASSERT_TRUE(QFile::exists(video));
    auto view = std::make_unique<SafeVideoPlayerView>(video, env(kTahoe));
    // The content is playerAtOnce from the start, so it cannot tell when loading has finished. The
    // log message can.
    ASSERT_TRUE(waitUntil([&] { return messages().contains(QStringLiteral("✅ AppKit video player setup complete")); }));
    EXPECT_EQ(view->content(), VideoPlayerContent::playerAtOnce);
    auto* player = qobject_cast<AppKitVideoPlayerView*>(view->contentView());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->coordinator().hasLoopObserver());
    const auto facts = player->coordinator().assetFacts();
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->playable);
    EXPECT_EQ(facts->videoTracks, 1);
    // The tolerance of 0.1 seconds accepts a duration that is not exactly six seconds.
    EXPECT_NEAR(facts->durationSeconds, 6.0, 0.1);

    // Destroys the player view too, so the player pointer must not be used from here on.
    view.reset();
    log.drain();
    // Being the last message, it also shows that nothing was logged after the clean-up.
    EXPECT_EQ(messages().last(), QStringLiteral("✅ AppKit video player cleaned up"));
}

} // namespace
