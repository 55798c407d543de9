#pragma once

// The keyboard shortcuts and the one global hot key that opens the dropdown. One per process, owned by the
// process services; main thread only.
class ShortcutManager {
public:
    virtual ~ShortcutManager() = default;

    // The global shortcut works from then on.
    virtual void registerHotKey() = 0;
};
