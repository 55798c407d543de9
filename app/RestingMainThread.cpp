#include "app/RestingMainThread.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace app {

RestingMainThread::RestingMainThread(std::function<void(bool)> resting) : report_(std::move(resting)) {}

RestingMainThread::~RestingMainThread()
{
    if (started_) qApp->removeEventFilter(this);
}

void RestingMainThread::start()
{
    if (started_) return;
    started_ = true;
    qApp->installEventFilter(this);
    update();
}

bool RestingMainThread::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        // A press on the bar builds the dropdown before showing it: that work runs free too, and if no window
        // follows, the count after it rests again.
        if (resting_) {
            tell(false);
            postUpdate();
        }
    } else if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWindowType() &&
               counts(static_cast<QWindow*>(watched))) {
        if (type == QEvent::Show)
            // Before the window's first frame, so its drawing already runs free.
            tell(false);
        else
            // The window reads as hidden once its hide has finished.
            postUpdate();
    }
    return QObject::eventFilter(watched, event);
}

void RestingMainThread::postUpdate()
{
    // One count for the events that come together.
    if (updatePosted_) return;
    updatePosted_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePosted_ = false;
        update();
    });
}

void RestingMainThread::update()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const bool anyShown =
        std::any_of(windows.cbegin(), windows.cend(), [this](QWindow* w) { return counts(w) && w->isVisible(); });
    tell(!anyShown);
}

void RestingMainThread::tell(bool resting)
{
    if (resting == resting_ && reported_) return;
    resting_ = resting;
    reported_ = true;
    if (report_) report_(resting);
}

} // namespace app
