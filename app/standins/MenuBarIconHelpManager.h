#pragma once

#include <functional>

// Why the help card for a hidden menu-bar icon is asked for.
enum class MenuBarIconHelpTrigger { launch, userReopened, iconRemoved };

// The floating help card that explains a hidden icon. The card arrives with the rest of the icon help;
// until then asking for it shows nothing. One per process; main thread only.
class MenuBarIconHelpManager final {
public:
    // openSettings is the card's "Open Ambrel Settings" action.
    void showIfNeeded(MenuBarIconHelpTrigger trigger, std::function<void()> openSettings)
    {
        lastTrigger_ = trigger;
        openSettings_ = std::move(openSettings);
        ++requests_;
    }
    int requests() const { return requests_; }

private:
    MenuBarIconHelpTrigger lastTrigger_ = MenuBarIconHelpTrigger::launch;
    std::function<void()> openSettings_;
    int requests_ = 0;
};
