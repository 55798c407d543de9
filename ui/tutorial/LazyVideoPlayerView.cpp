/*
 * Wraps one AppKitVideoPlayerView in a layout without margins, so the player fills the whole view;
 * the player is a child widget and is deleted with it.
 */
#include "ui/tutorial/LazyVideoPlayerView.h"

#include <QtWidgets/QVBoxLayout>

namespace tutorial {

LazyVideoPlayerView::LazyVideoPlayerView(const QString& videoPath, AppKitVideoPlayerView::ErrorCallback onError,
                                         const TutorialEnvironment& env, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LazyVideoPlayerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    player_ = new AppKitVideoPlayerView(videoPath, std::move(onError), env, this);
    layout->addWidget(player_);
}

} // namespace tutorial
