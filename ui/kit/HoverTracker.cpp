/*
 * Watches one widget through an event filter and reduces its enter, leave, hide and enabled events
 * to one flag. setHovered() signals only when the flag flips, so an Enter followed by a HoverEnter
 * is reported once.
 */
#include "ui/kit/HoverTracker.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace kit {

HoverTracker::HoverTracker(QWidget* target) : QObject(target), target_(target)
{
    target_->setAttribute(Qt::WA_Hover);
    target_->installEventFilter(this);
    // Picks up a pointer that is already over the widget; no signal is sent, as nothing can be
    // connected yet.
    hovered_ = target_->isVisible() && target_->isEnabled() && target_->underMouse();
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            setHovered(target_->isEnabled());
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::Hide:
            setHovered(false);
            break;
        case QEvent::EnabledChange:
            if (!target_->isEnabled()) {
                setHovered(false);
            }
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the widget still receives the event.
    return QObject::eventFilter(watched, event);
}

void HoverTracker::setHovered(bool hovered)
{
    if (hovered_ != hovered) {
        hovered_ = hovered;
        Q_EMIT hoveredChanged(hovered);
    }
}

} // namespace kit
