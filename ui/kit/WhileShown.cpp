#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace kit {

WhileShown::WhileShown(QWidget* view, std::function<void()> catchUp) : QObject(view), catchUp_(std::move(catchUp))
{
    view->installEventFilter(this);
    subscribed_ = view->isVisible();
}

WhileShown::~WhileShown() = default;

void WhileShown::add(Subscribe subscribe)
{
    if (subscribed_) held_.push_back(subscribe());
    subscriptions_.push_back(std::move(subscribe));
}

bool WhileShown::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends both to every descendant when a window shows or hides, and to a widget shown or hidden itself.
    if (watched == parent()) {
        if (event->type() == QEvent::Show && !subscribed_) {
            subscribe();
            if (catchUp_) catchUp_();
        } else if (event->type() == QEvent::Hide && subscribed_) {
            unsubscribe();
        }
    }
    return QObject::eventFilter(watched, event);
}

void WhileShown::subscribe()
{
    subscribed_ = true;
    for (const Subscribe& subscribe : subscriptions_)
        held_.push_back(subscribe());
}

void WhileShown::unsubscribe()
{
    subscribed_ = false;
    held_.clear();
}

} // namespace kit
