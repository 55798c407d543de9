/*
 * Runs a stored callback on each click of a small bordered button; with an empty callback a click
 * does nothing.
 */
#include "ui/settings/AboutLinkButton.h"

using namespace kit;

namespace settings {

AboutLinkButton::AboutLinkButton(const QString& title, std::function<void()> action, QWidget* parent)
    : PushButton(title, PushButton::Style::bordered, ControlSize::small, parent), action_(std::move(action))
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

} // namespace settings
