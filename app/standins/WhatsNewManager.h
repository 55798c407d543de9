#pragma once

#include <QtCore/QString>

#include <optional>

// One entry of the release-notes history.
struct WhatsNewVersion {
    QString version;
};

// The release-notes history and whether it has unseen entries. The history arrives with the onboarding
// pages; until then there is nothing to present. One per process; main thread only.
class WhatsNewManager final {
public:
    void checkShouldShow() { ++checks_; }
    bool shouldShowWhatsNew() const { return false; }
    std::optional<WhatsNewVersion> versionToPresent() const { return std::nullopt; }
    void markAsSeen() {}
    int checks() const { return checks_; }

private:
    int checks_ = 0;
};
