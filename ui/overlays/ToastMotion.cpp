/*
 * Applies each motion step according to visibility: a hidden view's value lands on its end at
 * once, a visible one animates. ToastCloseMotion sends both of its values through that same choice
 * whenever its shown state changes.
 */
#include "ui/overlays/ToastMotion.h"

#include <QtWidgets/QWidget>

using namespace kit;

namespace overlays {

namespace {

const AnimationCurve kCloseControlSpring = AnimationCurve::spring(0.3, 0.7);

} // namespace

void moveWhileShown(const QWidget& view, AnimatedValue& value, double to, const AnimationCurve& curve)
{
    if (view.isVisible()) {
        value.animateTo(to, curve);
    } else {
        value.set(to);
    }
}

void finishMotions(std::initializer_list<AnimatedValue*> values)
{
    for (AnimatedValue* value : values)
        value->set(value->target());
}

// Starts at the values that shown_ = false stands for, so a first setShown(false) has nothing to
// move.
ToastCloseMotion::ToastCloseMotion(QWidget* owner) : opacity(owner, 0), scale(owner, 0.8), owner_(owner) {}

void ToastCloseMotion::setShown(bool shown)
{
    // Repeating the current state leaves a running spring alone.
    if (shown == shown_) return;
    shown_ = shown;
    moveWhileShown(*owner_, opacity, shown ? 1.0 : 0.0, kCloseControlSpring);
    moveWhileShown(*owner_, scale, shown ? 1.0 : 0.8, kCloseControlSpring);
}

} // namespace overlays
