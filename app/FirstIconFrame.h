#pragma once

#include <QtCore/QObject>

#include <functional>

class QWidget;

namespace app {

// Tells once when the window that shows the status item has first painted it with an image: the moment the user
// first sees the battery in the bar. Start-up hangs what the icon does not need on it, and the log records it for
// the start-up benchmark. Main thread only; the window must outlive it unless it is destroyed first.
class FirstIconFrame final : public QObject {
public:
    // hasImage: whether the item has its image yet (a paint before that shows only the bar); drawn runs right after
    // the first paint that drew it, then the watch ends.
    FirstIconFrame(QWidget& window, std::function<bool()> hasImage, std::function<void()> drawn);
    ~FirstIconFrame() override;
    FirstIconFrame(const FirstIconFrame&) = delete;
    FirstIconFrame& operator=(const FirstIconFrame&) = delete;

    bool hasDrawn() const { return drawn_ == nullptr; }

    // CLOCK_MONOTONIC in milliseconds: what a benchmark compares with the moment it started the program.
    static double monotonicMilliseconds();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<bool()> hasImage_;
    std::function<void()> drawn_;
};

} // namespace app
