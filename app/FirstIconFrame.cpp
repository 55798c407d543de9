#include "app/FirstIconFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <time.h>

namespace app {

FirstIconFrame::FirstIconFrame(QWidget& window, std::function<bool()> hasImage, std::function<void()> drawn)
    : window_(&window), hasImage_(std::move(hasImage)), drawn_(std::move(drawn))
{
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { window_ = nullptr; });
}

FirstIconFrame::~FirstIconFrame()
{
    if (window_) window_->removeEventFilter(this);
}

double FirstIconFrame::monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool FirstIconFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::Paint || !drawn_ || !hasImage_()) return false;
    // The filter runs before the window paints: the window paints here, inside the same paint pass, so what follows
    // runs with the icon drawn.
    window_->removeEventFilter(this);
    const bool handled = QCoreApplication::sendEvent(window_, event);
    std::function<void()> drawn = std::move(drawn_);
    drawn_ = nullptr;
    drawn();
    return handled;
}

} // namespace app
