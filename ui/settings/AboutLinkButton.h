#pragma once

#include "ui/kit/PushButton.h"

#include <functional>

namespace settings {

// One of the About page's link buttons ("Export Logs...", "Visit Website", …): a small bordered button with its
// title (a localization key, looked up by the caller) in the secondary colour, running `action` when clicked.
class AboutLinkButton final : public kit::PushButton {
    Q_OBJECT

public:
    AboutLinkButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};

} // namespace settings
