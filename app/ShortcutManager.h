#pragma once

#include "foundation/KeyboardShortcut.h"

#include <optional>

// The keyboard shortcuts and the one global hot key that opens the dropdown. One per process, owned by the
// process services; main thread only.
class ShortcutManager {
public:
    virtual ~ShortcutManager() = default;

    // The global shortcut works from then on.
    virtual void registerHotKey() = 0;
    // The assignment of an action now: none when the user cleared it, else the stored one, else the built-in
    // default. Never fails.
    virtual std::optional<AmbrelShortcut> shortcut(ShortcutAction action) const = 0;
};
