#pragma once

#include <QtWidgets/QWidget>

namespace tutorial {

// The placeholder after a playback failure: "play.rectangle.fill" (40 pt) over "Video tutorial unavailable"
// (caption) and "Follow the steps above to remove the battery icon" (caption 2, at 70 %, centred when it wraps),
// all in the secondary colour, centred on black at 30 % in an 8-point rounded rectangle. Its texts are fixed:
// neither the path nor the reason shows. Drawn in the dark appearance, as the tutorial's popover is. Main thread only.
class VideoFallbackView final : public QWidget {
    Q_OBJECT
public:
    VideoFallbackView(QString videoPath, QString reason, QWidget* parent = nullptr);

    const QString& videoPath() const { return videoPath_; }
    const QString& reason() const { return reason_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString videoPath_;
    QString reason_;
};

} // namespace tutorial
