#pragma once

#include "app/ShortcutManager.h"

// The shortcuts on a machine without a hot-key service: registering does nothing.
class NullShortcutManager final : public ShortcutManager {
public:
    // ShortcutManager:
    void registerHotKey() override {}
};
