#pragma once

#include "ui/tutorial/TutorialEnvironment.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tutorial {

class SafeVideoPlayerView;

// How to drag the system's battery icon off the menu bar: a header with "pip.remove", a divider, four numbered
// steps, a divider and the looping video (320 × 180, rounded by 8), or "Video not available" when the bundle has
// no video. 360 points wide, in the application's language and locale; the video is looked up each time the
// tutorial is made. Main thread only.
class RemoveBatteryIconTutorial final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kVideoWidth = 320;
    static constexpr int kVideoHeight = 180;
    static constexpr const char* kVideoResourceName = "ambrel-remove-battery";
    static constexpr const char* kVideoResourceExtension = "mp4";

    explicit RemoveBatteryIconTutorial(const TutorialEnvironment& env, QWidget* parent = nullptr);

    // The video's path in `resourcesFolder`, when a file is there.
    static std::optional<QString> videoPath(const QString& resourcesFolder);

    // Null when the video was not available.
    SafeVideoPlayerView* videoView() const { return video_; }

private:
    SafeVideoPlayerView* video_ = nullptr;
};

} // namespace tutorial
