#pragma once

#include "ui/kit/Animation.h"

#include <initializer_list>

class QWidget;

namespace overlays {

// Motion shared by the battery and the device toast. A toast that is not on screen never keeps the animation clock
// ticking: its steps jump to where they lead, and hiding it ends what still moves.

// Moves `value` to `to` along `curve` while `view` is shown; otherwise sets it there at once.
void moveWhileShown(const QWidget& view, kit::AnimatedValue& value, double to, const kit::AnimationCurve& curve);
// Ends each motion at the value it was heading for.
void finishMotions(std::initializer_list<kit::AnimatedValue*> values);

// The close control's own motion: its opacity follows whether it shows, and its scale is 1.0 while it shows and 0.8
// while it does not. Both move on one spring (response 0.3, damping 0.7) from the moment that changes: the control
// carries that spring itself, so it takes over from the curve of the hover or exit step that showed or hid it, and
// the control grows as the pointer enters and shrinks as soon as it leaves. The owner must outlive it.
class ToastCloseMotion {
public:
    explicit ToastCloseMotion(QWidget* owner);

    bool isShown() const { return shown_; }
    void setShown(bool shown);

    kit::AnimatedValue opacity;
    kit::AnimatedValue scale;

private:
    QWidget* owner_;
    bool shown_ = false;
};

} // namespace overlays
