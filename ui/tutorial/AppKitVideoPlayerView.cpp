#include "ui/tutorial/AppKitVideoPlayerView.h"

#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/tutorial/TutorialVideoFrames.h"

#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

using namespace kit;
using namespace foundation;

namespace tutorial {

namespace {

constexpr qreal kCornerRadius = 8;

// The tutorial video's first frame, drawn by the painters the video was made from (scripts/make-tutorial-video), so
// the area shows the video's opening picture from the moment it appears instead of staying empty while the player
// is set up and decodes. Made once.
const QImage& posterFrame()
{
    static const QImage poster = TutorialVideoFrames::render(0);
    return poster;
}

// The video area's picture while the player has none: black, with `picture` fitted with its aspect ratio kept.
void paintPicture(QPainter& painter, const QRectF& area, const QImage& picture)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(continuousRoundedRect(area, kCornerRadius));
    painter.fillRect(area, Qt::black);
    if (picture.isNull()) return;
    // Fitted with its aspect ratio kept, as the player view's default gravity does.
    QSizeF size = picture.deviceIndependentSize();
    size.scale(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(area.center() - QPointF(size.width(), size.height()) / 2, size), picture);
}
constexpr qreal kControlsHeight = 26;
constexpr qreal kControlsInset = 8;
constexpr qreal kButtonSide = 18;
constexpr qreal kTrackHeight = 3;

// The player's picture and its inline controls: play/pause and a progress track that seeks on a click, shown while
// the pointer is over the video or the video is paused. There is no full-screen button.
class PlayerSurface final : public QWidget {
public:
    // The player outlives the surface (the coordinator deletes the surface first).
    PlayerSurface(platform::VideoPlayer& player, QWidget* parent) : QWidget(parent), player_(player)
    {
        setObjectName(QStringLiteral("playerView"));
        setMouseTracking(true);
    }

    void showFrame(const QImage& frame)
    {
        frame_ = frame;
        update();
    }
    void positionChanged() { update(controlsRect().toAlignedRect()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Until the first decoded frame arrives, the poster stands in for it.
        paintPicture(painter, QRectF(rect()), frame_.isNull() ? posterFrame() : frame_);
        if (hovered_ || !player_.isPlaying()) paintControls(painter);
    }

    void enterEvent(QEnterEvent*) override
    {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPointF at = event->position();
        if (buttonRect().adjusted(-4, -4, 4, 4).contains(at)) {
            if (player_.isPlaying())
                player_.pause();
            else
                player_.play();
            return;
        }
        const QRectF track = trackRect().adjusted(0, -8, 0, 8);
        if (track.contains(at) && player_.duration() > 0) {
            const double fraction = std::clamp((at.x() - track.left()) / track.width(), 0.0, 1.0);
            player_.setPosition(static_cast<std::int64_t>(fraction * static_cast<double>(player_.duration())));
        }
    }

private:
    QRectF controlsRect() const { return QRectF(0, height() - kControlsHeight, width(), kControlsHeight); }
    QRectF buttonRect() const
    {
        const QRectF bar = controlsRect();
        return QRectF(bar.left() + kControlsInset, bar.center().y() - kButtonSide / 2, kButtonSide, kButtonSide);
    }
    QRectF trackRect() const
    {
        const QRectF bar = controlsRect();
        const qreal left = buttonRect().right() + kControlsInset;
        return QRectF(left, bar.center().y() - kTrackHeight / 2, bar.right() - kControlsInset - left, kTrackHeight);
    }

    void paintControls(QPainter& painter) const
    {
        const QRectF bar = controlsRect();
        QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 150));
        painter.fillRect(bar, shade);

        const bool playing = player_.isPlaying();
        SymbolProvider::shared().paint(painter, buttonRect(), playing ? "pause.fill"_sym : "play.fill"_sym,
                                       {12, FontWeight::regular, withOpacity(Qt::white, 0.9)});

        const QRectF track = trackRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::white, 0.3));
        painter.drawPath(capsulePath(track));
        const std::int64_t duration = player_.duration();
        if (duration > 0) {
            const double fraction =
                std::clamp(static_cast<double>(player_.position()) / static_cast<double>(duration), 0.0, 1.0);
            QRectF done = track;
            done.setWidth(std::max(track.height(), track.width() * fraction));
            painter.setBrush(withOpacity(Qt::white, 0.9));
            painter.drawPath(capsulePath(done));
        }
    }

    platform::VideoPlayer& player_;
    QImage frame_;
    bool hovered_ = false;
};

} // namespace

PlayerVerdict judgePlayerStatus(platform::VideoPlayer::MediaStatus status, bool hasVideo)
{
    using S = platform::VideoPlayer::MediaStatus;
    switch (status) {
    case S::invalidMedia:
        return PlayerVerdict::failed;
    case S::loaded:
    case S::buffering:
    case S::buffered:
        return hasVideo ? PlayerVerdict::ready : PlayerVerdict::failed;
    case S::endOfMedia:
        return PlayerVerdict::ended;
    case S::noMedia:
    case S::loading:
    case S::stalled:
        break;
    }
    return PlayerVerdict::waiting;
}

AppKitVideoPlayerView::Coordinator::Coordinator(LogManager& log, platform::VideoPlayerFactory makePlayer)
    : log_(log), makePlayer_(std::move(makePlayer))
{
}

// Releasing the coordinator releases its three properties and nothing else: no log line.
AppKitVideoPlayerView::Coordinator::~Coordinator()
{
    if (player_) player_->setHandlers({});
    delete playerView_.data();
}

void AppKitVideoPlayerView::Coordinator::setupPlayer(QWidget* container, const QString& path, ErrorCallback onError)
{
    if (!QFileInfo(path).isFile()) {
        log_.log(QStringLiteral("⚠️ Video file not found: ") + path);
        if (onError) onError();
        return;
    }
    // A second set-up replaces the earlier player; its view goes first, as it draws from that player.
    delete playerView_.data();
    if (player_) player_->setHandlers({});
    player_.reset();
    looping_ = false;
    player_ = makePlayer_ ? makePlayer_() : nullptr;
    if (!player_) {
        log_.log(QStringLiteral("⚠️ Video player unavailable: this process cannot play video"));
        if (onError) onError();
        return;
    }
    onError_ = std::move(onError);
    ready_ = false;
    failed_ = false;

    auto* view = new PlayerSurface(*player_, container);
    if (auto* layout = container->layout()) layout->addWidget(view);
    view->show();
    playerView_ = view;

    platform::VideoPlayer* player = player_.get();
    const QPointer<PlayerSurface> surface = view;
    looping_ = true;
    platform::VideoPlayer::Handlers handlers;
    handlers.failed = [this](const QString&) { fail(); };
    handlers.statusChanged = [this, player](platform::VideoPlayer::MediaStatus status) {
        handleStatus(status);
        if (status != platform::VideoPlayer::MediaStatus::endOfMedia || !looping_) return;
        player->setPosition(0);
        player->play();
    };
    handlers.frameChanged = [surface](const QImage& frame) {
        if (surface) surface->showFrame(frame);
    };
    handlers.positionChanged = [surface] {
        if (surface) surface->positionChanged();
    };
    handlers.playbackStateChanged = [surface] {
        if (surface) surface->update();
    };
    player->setHandlers(std::move(handlers));
    player->setSource(path);
    player->play();
}

void AppKitVideoPlayerView::Coordinator::handleStatus(platform::VideoPlayer::MediaStatus status)
{
    if (failed_) return;
    switch (judgePlayerStatus(status, player_ && player_->hasVideo())) {
    case PlayerVerdict::failed:
        fail();
        return;
    case PlayerVerdict::ready:
        if (!ready_) {
            ready_ = true;
            log_.log(QStringLiteral("✅ AppKit video player setup complete"));
        }
        return;
    case PlayerVerdict::waiting:
    case PlayerVerdict::ended:
        return;
    }
}

void AppKitVideoPlayerView::Coordinator::fail()
{
    if (failed_) return;
    failed_ = true;
    ready_ = false;
    if (player_) player_->pause();
    if (onError_) onError_();
}

void AppKitVideoPlayerView::Coordinator::cleanup()
{
    looping_ = false;
    if (player_) {
        player_->setHandlers({});
        player_->pause();
    }
    // The view draws from the player, so it goes before the player is released.
    if (playerView_) {
        delete playerView_.data();
        playerView_ = nullptr;
    }
    player_.reset();
    log_.log(QStringLiteral("✅ AppKit video player cleaned up"));
}

std::optional<VideoAssetFacts> AppKitVideoPlayerView::Coordinator::assetFacts() const
{
    if (!player_) return std::nullopt;
    VideoAssetFacts facts;
    facts.playable = ready_ && !failed_;
    facts.readable = facts.playable;
    facts.exportable = false;
    facts.videoTracks = player_->videoTrackCount();
    facts.audioTracks = player_->audioTrackCount();
    const std::int64_t duration = player_->duration();
    facts.durationSeconds =
        duration > 0 ? static_cast<double>(duration) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
    return facts;
}

AppKitVideoPlayerView::AppKitVideoPlayerView(QString videoPath, ErrorCallback onError, const TutorialEnvironment& env,
                                             QWidget* parent)
    : QWidget(parent), videoPath_(std::move(videoPath)), coordinator_(env.log, env.videoPlayers)
{
    setObjectName(QStringLiteral("AppKitVideoPlayerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The set-up waits one turn of the main thread; a view gone by then sets nothing up.
    env.scheduler.post([self = QPointer<AppKitVideoPlayerView>(this), onError = std::move(onError)]() mutable {
        if (self) self->coordinator_.setupPlayer(self, self->videoPath_, std::move(onError));
    });
}

AppKitVideoPlayerView::~AppKitVideoPlayerView()
{
    coordinator_.cleanup();
}

void AppKitVideoPlayerView::paintEvent(QPaintEvent*)
{
    // Shown until the player's view covers the area (it is set up one turn later) and again should it go.
    QPainter painter(this);
    paintPicture(painter, QRectF(rect()), posterFrame());
}

} // namespace tutorial
