#pragma once

#include <functional>

namespace iconhelp {

// The rescue card's two ways out after the user dragged the icon off the menu bar, supplied by the shell.
struct MenuBarIconRemovalActions {
    // Puts the icon back (by relaunching the application).
    std::function<void()> onRestore;
    // Quits the application.
    std::function<void()> onQuit;
};

} // namespace iconhelp
