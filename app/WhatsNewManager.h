#pragma once

#include <QtCore/QString>

#include <optional>

// One entry of the release-notes history.
struct WhatsNewVersion {
    QString version;
};

// The release-notes history and whether it has unseen entries. One per process, owned by the process
// services; main thread only.
class WhatsNewManager {
public:
    virtual ~WhatsNewManager() = default;

    // Decides shouldShowWhatsNew() from the history and the last version the user saw.
    virtual void checkShouldShow() = 0;
    virtual bool shouldShowWhatsNew() const = 0;
    // The latest version, or one merged version when the user is two or more behind; none when there is
    // nothing to present.
    virtual std::optional<WhatsNewVersion> versionToPresent() const = 0;
    // Stores the running version as the last one seen.
    virtual void markAsSeen() = 0;
};
