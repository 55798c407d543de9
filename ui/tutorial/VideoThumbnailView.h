#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace tutorial {

// The placeholder shown before the player on systems before macOS 26: a plain button over the whole video area, a
// black veil at 40 % with "play.circle.fill" (50 pt, white at 90 %) above "Watch Tutorial" (caption, white at
// 80 %), in an 8-point rounded rectangle. It shows no picture of the video, so nothing of it is loaded. A click
// calls onPlay. Main thread only.
class VideoThumbnailView final : public QAbstractButton {
    Q_OBJECT
public:
    VideoThumbnailView(QString videoPath, std::function<void()> onPlay, QWidget* parent = nullptr);

    const QString& videoPath() const { return videoPath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString videoPath_;
};

} // namespace tutorial
