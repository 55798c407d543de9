#pragma once

#include "ui/tutorial/AppKitVideoPlayerView.h"

#include <QtWidgets/QWidget>

namespace tutorial {

// The player made on demand after the thumbnail's play button, before macOS 26: nothing but an
// AppKitVideoPlayerView with the same path and error callback, so every system plays through the same player.
// Main thread only.
class LazyVideoPlayerView final : public QWidget {
    Q_OBJECT
public:
    LazyVideoPlayerView(const QString& videoPath, AppKitVideoPlayerView::ErrorCallback onError,
                        const TutorialEnvironment& env, QWidget* parent = nullptr);

    AppKitVideoPlayerView* player() const { return player_; }

private:
    AppKitVideoPlayerView* player_ = nullptr;
};

} // namespace tutorial
