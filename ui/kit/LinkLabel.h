#pragma once

#include "ui/kit/DynamicColorLabel.h"

#include <functional>

namespace kit {

// A text that acts as a plain-style button (a contact link): centred, wrapping, with the pointing hand; a left-button
// release inside it runs the action.
class LinkLabel final : public DynamicColorLabel {
public:
    LinkLabel(const QString& text, const QFont& font, DynamicColor color, std::function<void()> action,
              QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
};

} // namespace kit
