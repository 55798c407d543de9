#pragma once

#include "platform/Setting.h"
#include "ui/whatsnew/WhatsNewModel.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class UserDefaults;
}

namespace whatsnew {

// The keeper of the release notes: which release is the newest this build has notes for, whether the user has notes
// not yet seen, which sheet to show them (several skipped releases folded into one), and which version was seen.
//
// Stored state, in the standard defaults: kLastSeenVersion, the running version at the last markAsSeen() (absent
// reads as ""), and the onboarding flag it reads. Nothing is cached: every question walks the table and reads the
// defaults and the running version anew. An empty table gives no latest version, no preview, no history.
//
// One per process, owned by the process services. Main thread only; the references must outlive the manager.
class WhatsNewManager : public QObject {
    Q_OBJECT

public:
    static inline const platform::SettingKey<QString> kLastSeenVersion{"lastSeenWhatsNewVersion", QString(),
                                                                       platform::settingread::macString};
    // The version a bundle without a usable short version string counts as.
    static constexpr const char* kFallbackVersion = "1.0";

    // The running application's short version string, none when the bundle lacks it or it is not text.
    using RunningVersion = std::function<std::optional<QString>()>;

    // history: the release notes, newest first (whatsNewVersionHistory() in the program).
    WhatsNewManager(platform::UserDefaults& defaults, foundation::LogManager& log, RunningVersion runningVersion,
                    std::vector<WhatsNewVersion> history, QObject* parent = nullptr);

    bool shouldShowWhatsNew() const { return shouldShow_; }
    const std::vector<WhatsNewVersion>& versionHistory() const { return history_; }

    // The running version, or kFallbackVersion.
    QString currentAppVersion() const;

    // Sets shouldShowWhatsNew() when onboarding is complete, a version was seen before and the latest version is
    // newer than it; never clears it.
    void checkShouldShow();
    // Stores the running version as seen, clears shouldShowWhatsNew() and logs it.
    void markAsSeen();

    // The first release in the table with visible items that is not newer than the running version.
    std::optional<WhatsNewVersion> latestVersion() const;
    // What to show after an update: the latest version, merged with the other unseen ones when there are two or
    // more (and logged then).
    std::optional<WhatsNewVersion> versionToPresent() const;
    // The releases with visible items newer than lastSeen and not newer than latest, in table order.
    std::vector<WhatsNewVersion> unseenVersions(const QString& lastSeen, const WhatsNewVersion& latest) const;
    // One record headed by the first feature release of versions (else latest), with every other entry as a
    // section; latest unchanged for fewer than two versions.
    static WhatsNewVersion mergeVersions(const std::vector<WhatsNewVersion>& versions, const WhatsNewVersion& latest);
    // The sheet a user last on `from` would get; none when such a user is up to date. Reads no default, logs nothing.
    std::optional<WhatsNewVersion> previewVersion(const QString& from) const;
    // Every version string of the table, in table order, visible items or not.
    QStringList allVersionNumbers() const;
    // The releases with visible items, in table order, whatever the running version.
    std::vector<WhatsNewVersion> historyVersions() const;

Q_SIGNALS:
    // After every assignment of shouldShowWhatsNew(), also when it stays the same.
    void changed();

private:
    void setShouldShow(bool value);

    platform::UserDefaults& defaults_;
    foundation::LogManager& log_;
    RunningVersion runningVersion_;
    const std::vector<WhatsNewVersion> history_;
    bool shouldShow_ = false;
};

} // namespace whatsnew
