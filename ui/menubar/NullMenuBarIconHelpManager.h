#pragma once

#include "ui/menubar/MenuBarIconHelpManager.h"

// The help card before it exists: never due, so asking shows nothing.
class NullMenuBarIconHelpManager final : public MenuBarIconHelpManager {
public:
    // MenuBarIconHelpManager:
    void showIfNeeded(MenuBarIconHelpTrigger, std::function<void()>) override {}
};
