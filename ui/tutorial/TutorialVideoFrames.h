#pragma once

#include <QtGui/QImage>

namespace tutorial {

// The frames of the tutorial video "ambrel-remove-battery.mp4", drawn with our own widgets' painters: a desktop
// with a menu bar that holds the system's battery icon beside Ambrel's, a pointer that holds ⌘, drags the system's
// icon down until an X shows and lets go, and the bar closing the gap. Used only by the frame tool that
// scripts/make-tutorial-video runs, and by the player for its poster (the first frame) while it loads. Needs a
// QGuiApplication (fonts, symbols).
struct TutorialVideoFrames {
    static constexpr int kFramesPerSecond = 15;
    static constexpr double kDurationSeconds = 6.0;
    // Logical size of a frame (the tutorial's video area); frames are drawn at twice this.
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr qreal kPixelRatio = 2;

    static int frameCount() { return static_cast<int>(kDurationSeconds * kFramesPerSecond); }
    // The frame at `seconds` from the start, kPixelRatio times kWidth × kHeight pixels.
    static QImage render(double seconds);
};

} // namespace tutorial
