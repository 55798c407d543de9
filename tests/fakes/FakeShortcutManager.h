#pragma once

#include "app/ShortcutManager.h"

// The shortcuts in shell tests: counts hot-key registrations.
class FakeShortcutManager final : public ShortcutManager {
public:
    // ShortcutManager:
    void registerHotKey() override { ++registrations_; }

    int registrations() const { return registrations_; }

private:
    int registrations_ = 0;
};
