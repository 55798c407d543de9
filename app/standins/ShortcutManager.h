#pragma once

// The keyboard shortcuts and the one global hot key that opens the dropdown. This machine has no hot-key
// service yet, so registering does nothing. One per process; main thread only.
class ShortcutManager final {
public:
    void registerHotKey() { ++registrations_; }
    int registrations() const { return registrations_; }

private:
    int registrations_ = 0;
};
