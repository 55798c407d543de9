#pragma once

#include <functional>

// Why the help card for a hidden menu-bar icon is asked for.
enum class MenuBarIconHelpTrigger { launch, userReopened, iconRemoved };

// The single floating help card that explains a hidden menu-bar icon. One per process, owned by the
// process services; main thread only.
class MenuBarIconHelpManager {
public:
    virtual ~MenuBarIconHelpManager() = default;

    // The card decides itself whether it is due. openSettings is its "Open Ambrel Settings" action.
    virtual void showIfNeeded(MenuBarIconHelpTrigger trigger, std::function<void()> openSettings) = 0;
};
