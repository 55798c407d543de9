#pragma once

#include "app/WhatsNewManager.h"

// The manager before the release-notes history exists: there is never anything to present.
class NullWhatsNewManager final : public WhatsNewManager {
public:
    // WhatsNewManager:
    void checkShouldShow() override {}
    bool shouldShowWhatsNew() const override { return false; }
    std::optional<WhatsNewVersion> versionToPresent() const override { return std::nullopt; }
    void markAsSeen() override {}
};
