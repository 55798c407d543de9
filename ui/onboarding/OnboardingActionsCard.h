#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

namespace kit {
class AnchoredPopover;
class SettingsSwitch;
} // namespace kit

namespace onboarding {

class OnboardingActionRow;

// The completion page's right card: the start-at-login switch (the pager's temporary choice, registered with the
// system only at Finish), the nudge popover on that row while the pager asks for it, and the maker's profile row,
// which opens `profileUrl` through `openURL` (nothing for an address that does not form a URL). Stores nothing.
class OnboardingActionsCard final : public QWidget {
    Q_OBJECT

public:
    struct Bindings {
        std::function<bool()> openAtLogin;
        std::function<void(bool)> setOpenAtLogin;
        // Told when the nudge popover closes by itself (a click outside it).
        std::function<void()> nudgeClosed;
        std::function<void()> onNudgeAccept;
        std::function<void()> onNudgeDecline;
    };

    OnboardingActionsCard(Bindings bindings, QString profileUrl, std::function<void(const QUrl&)> openURL,
                          QWidget* parent = nullptr);
    ~OnboardingActionsCard() override;

    // Shows or hides the nudge as the pager's flag says.
    void setNudgeShown(bool shown);
    bool isNudgeShown() const { return nudge_ != nullptr; }
    kit::AnchoredPopover* nudge() const { return nudge_; }
    // Follows the bound choice again.
    void refresh();
    // The press of the maker-profile row.
    void openProfile();

    kit::SettingsSwitch* startAtLoginSwitch() const { return switch_; }
    OnboardingActionRow* startAtLoginRow() const { return loginRow_; }
    QWidget* profileButton() const { return profileButton_; }

private:
    Bindings bindings_;
    QString profileUrl_;
    std::function<void(const QUrl&)> openURL_;
    kit::SettingsSwitch* switch_ = nullptr;
    OnboardingActionRow* loginRow_ = nullptr;
    QWidget* profileButton_ = nullptr;
    QPointer<kit::AnchoredPopover> nudge_;
    bool closingNudge_ = false;
};

} // namespace onboarding
