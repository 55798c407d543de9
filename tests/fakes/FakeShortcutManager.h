#pragma once

#include "app/ShortcutManager.h"

// The shortcuts in shell tests: counts hot-key registrations; every action keeps its built-in key.
class FakeShortcutManager final : public ShortcutManager {
public:
    // ShortcutManager:
    void registerHotKey() override { ++registrations_; }
    std::optional<AmbrelShortcut> shortcut(ShortcutAction action) const override { return defaultShortcut(action); }

    int registrations() const { return registrations_; }

private:
    int registrations_ = 0;
};
