/*
 * Shows one of four contents for a video (thumbnail, lazy player, immediate player or fallback)
 * and swaps them as state changes. Callbacks from the current content set a flag in state_ and ask
 * for a rebuild, which runs later through the scheduler, deletes the old content and creates the
 * next. Nothing here clears those flags, so once an error is recorded each later rebuild gives the
 * fallback.
 */
#include "ui/tutorial/SafeVideoPlayerView.h"

#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "ui/tutorial/AppKitVideoPlayerView.h"
#include "ui/tutorial/LazyVideoPlayerView.h"
#include "ui/tutorial/VideoFallbackView.h"
#include "ui/tutorial/VideoThumbnailView.h"

#include <QtWidgets/QVBoxLayout>

namespace tutorial {

// The order of the tests matters: an error wins even when shouldLoadVideo is also set, and on
// Tahoe or later the thumbnail stage is skipped whatever that flag says.
VideoPlayerContent chooseVideoPlayerContent(const VideoPlayerState& state,
                                            const platform::OperatingSystemVersion& systemVersion)
{
    if (state.hasError) return VideoPlayerContent::fallback;
    if (isTahoeOrLater(systemVersion)) return VideoPlayerContent::playerAtOnce;
    if (state.shouldLoadVideo) return VideoPlayerContent::lazyPlayer;
    return VideoPlayerContent::thumbnail;
}

// The layout must exist before rebuild(), which adds the content to it. This first build runs
// directly, so the view has content as soon as it is constructed.
SafeVideoPlayerView::SafeVideoPlayerView(QString videoPath, const TutorialEnvironment& env, QWidget* parent)
    : QWidget(parent), videoPath_(std::move(videoPath)), env_(env)
{
    setObjectName(QStringLiteral("SafeVideoPlayerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Requests come from callbacks of the very content that rebuild() deletes, so the work is posted
// instead of done inside the call. Two requests before the task runs give one rebuild.
void SafeVideoPlayerView::scheduleRebuild()
{
    if (rebuildPending_) return;
    rebuildPending_ = true;
    env_.scheduler.post([self = QPointer<SafeVideoPlayerView>(this)] {
        if (!self) return;
        // Cleared before rebuilding, so that a failure reported while the new content is being
        // built queues another rebuild instead of being dropped.
        self->rebuildPending_ = false;
        self->rebuild();
    });
}

// Logs first, while the failing player can still supply its asset facts; the rebuild that follows
// deletes it.
void SafeVideoPlayerView::playerFailed(const QString& reason)
{
    logVideoDiagnostics(videoPath_, reason);
    state_.hasError = true;
    scheduleRebuild();
}

void SafeVideoPlayerView::rebuild()
{
    // The facts must be copied before the delete below, since the fallback's report is written
    // when the player is gone.
    if (player_) lastAssetFacts_ = player_->coordinator().assetFacts();
    // Dismantling the old content stops and releases its player.
    delete contentView_.data();
    player_ = nullptr;

    content_ = chooseVideoPlayerContent(state_, env_.systemVersion);
    QWidget* view = nullptr;
    switch (content_) {
    case VideoPlayerContent::fallback:
        view = new VideoFallbackView(videoPath_, QString::fromLatin1(kFallbackReason), this);
        // Keeps the fallback's own report to one per view, however often it is rebuilt. It comes
        // in addition to the one from playerFailed(), which gives the specific reason.
        if (!state_.didLogDiagnostics) {
            state_.didLogDiagnostics = true;
            logVideoDiagnostics(videoPath_, QStringLiteral("Video playback failed"));
        }
        break;
    case VideoPlayerContent::playerAtOnce: {
        env_.log.log(QStringLiteral("📹 Tahoe detected - using AppKit AVPlayerView instead of SwiftUI VideoPlayer"));
        auto* player = new AppKitVideoPlayerView(
            videoPath_, [this] { playerFailed(QStringLiteral("AppKit video player failed on Tahoe")); }, env_, this);
        player_ = player;
        view = player;
        break;
    }
    case VideoPlayerContent::lazyPlayer: {
        auto* lazy = new LazyVideoPlayerView(
            videoPath_, [this] { playerFailed(QStringLiteral("Video player reported error during playback")); }, env_,
            this);
        player_ = lazy->player();
        view = lazy;
        break;
    }
    case VideoPlayerContent::thumbnail:
        view = new VideoThumbnailView(
            videoPath_,
            [this] {
                state_.shouldLoadVideo = true;
                scheduleRebuild();
            },
            this);
        break;
    }
    // Whatever is shown fills the whole video area.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Remembered so that the next rebuild can delete it.
    contentView_ = view;
    layout()->addWidget(view);
}

void SafeVideoPlayerView::logVideoDiagnostics(const QString& path, const QString& reason)
{
    VideoDiagnosticsInputs inputs;
    inputs.reason = reason;
    inputs.systemVersion = env_.systemVersion;
    inputs.videoPath = path;
    inputs.file = readVideoFileFacts(path);
    // With no file on disk the asset facts keep their initial value; otherwise a live player is
    // preferred to the saved copy.
    if (inputs.file.exists) inputs.asset = player_ ? player_->coordinator().assetFacts() : lastAssetFacts_;
    inputs.timestamp = env_.scheduler.now();
    env_.log.log(videoDiagnosticsText(inputs));
}

} // namespace tutorial
