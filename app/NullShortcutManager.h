#pragma once

#include "app/ShortcutManager.h"

// The shortcuts on a machine without a hot-key service or a shortcut store: registering does nothing and every
// action keeps its built-in key.
class NullShortcutManager final : public ShortcutManager {
public:
    // ShortcutManager:
    void registerHotKey() override {}
    std::optional<AmbrelShortcut> shortcut(ShortcutAction action) const override { return defaultShortcut(action); }
};
