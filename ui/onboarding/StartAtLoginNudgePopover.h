#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace kit {
class PushButton;
} // namespace kit

namespace onboarding {

// The content of the popover that asks for start at login: a green power symbol with "Enable Start at Login?", why it
// helps, and "Not Now" and "Enable", each of which runs only its own action. 320 pt wide; it never closes itself:
// its presenter does.
class StartAtLoginNudgePopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;

    StartAtLoginNudgePopover(std::function<void()> onAccept, std::function<void()> onDecline,
                             QWidget* parent = nullptr);

    kit::PushButton* enableButton() const { return enable_; }
    kit::PushButton* notNowButton() const { return notNow_; }

private:
    kit::PushButton* enable_ = nullptr;
    kit::PushButton* notNow_ = nullptr;
};

} // namespace onboarding
