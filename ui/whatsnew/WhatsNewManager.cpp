/*
 * Decides whether release notes should be offered after an update and assembles what to display
 * from the history passed in. The running version caps which notes are eligible, and the last-seen
 * version in the user defaults marks where unseen ones begin. A check raises the flag, the
 * presented version is then built on request, and marking as seen stores the running version and
 * lowers the flag. The presented version has to be fetched before marking, because afterwards the
 * stored version no longer reveals which releases were skipped.
 */
#include "ui/whatsnew/WhatsNewManager.h"

#include "foundation/LogManager.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/UserDefaults.h"

using namespace foundation;

namespace whatsnew {

WhatsNewManager::WhatsNewManager(platform::UserDefaults& defaults, LogManager& log, RunningVersion runningVersion,
                                 std::vector<WhatsNewVersion> history, QObject* parent)
    : QObject(parent), defaults_(defaults), log_(log), runningVersion_(std::move(runningVersion)),
      history_(std::move(history))
{
}

QString WhatsNewManager::currentAppVersion() const
{
    // Both a missing callback and one that returns no value end in the fallback version.
    if (runningVersion_)
        if (const std::optional<QString> version = runningVersion_()) return *version;
    return QString::fromLatin1(kFallbackVersion);
}

void WhatsNewManager::checkShouldShow()
{
    const QString lastSeen = kLastSeenVersion.readFrom(defaults_);
    // An empty last-seen value means there is no baseline to compare with, so nothing is
    // announced.
    if (!onboardingsettings::kHasCompletedOnboarding.readFrom(defaults_) || lastSeen.isEmpty()) return;
    const std::optional<WhatsNewVersion> latest = latestVersion();
    // The flag is only ever raised here; lowering it is left to markAsSeen().
    if (latest && isVersionNewer(latest->version, lastSeen)) setShouldShow(true);
}

void WhatsNewManager::markAsSeen()
{
    // Stores the running version, not that of the newest notes, so a build without notes of its
    // own still moves the baseline forward.
    const QString version = currentAppVersion();
    kLastSeenVersion.writeTo(defaults_, version);
    setShouldShow(false);
    log_.log(QStringLiteral("Marked What's New as seen for version ") + version);
}

std::optional<WhatsNewVersion> WhatsNewManager::latestVersion() const
{
    const QString running = currentAppVersion();
    // The first match is the newest only because history_ is ordered newest first. Notes above the
    // running version are skipped.
    for (const WhatsNewVersion& version : history_)
        if (version.hasVisibleItems() && !isVersionNewer(version.version, running)) return version;
    return std::nullopt;
}

std::optional<WhatsNewVersion> WhatsNewManager::versionToPresent() const
{
    const std::optional<WhatsNewVersion> latest = latestVersion();
    if (!latest) return std::nullopt;
    const QString lastSeen = kLastSeenVersion.readFrom(defaults_);
    if (lastSeen.isEmpty()) return latest;
    const std::vector<WhatsNewVersion> unseen = unseenVersions(lastSeen, *latest);
    // With nothing unseen, the latest notes are still returned, so they can be reopened after
    // being marked as seen.
    if (unseen.size() < 2) return latest;
    QStringList numbers;
    for (const WhatsNewVersion& version : unseen)
        numbers << version.version;
    log_.log(QStringLiteral("What's New: merging %1 unseen versions (%2) for a user last on %3")
                 .arg(unseen.size())
                 .arg(numbers.join(QStringLiteral(", ")), lastSeen));
    return mergeVersions(unseen, *latest);
}

std::vector<WhatsNewVersion> WhatsNewManager::unseenVersions(const QString& lastSeen,
                                                             const WhatsNewVersion& latest) const
{
    std::vector<WhatsNewVersion> unseen;
    // The range excludes lastSeen and includes latest: with 1.0.0 seen and 1.2.0 latest, entries
    // 1.1.0 and 1.2.0 qualify, newest first.
    for (const WhatsNewVersion& version : history_)
        if (version.hasVisibleItems() && isVersionNewer(version.version, lastSeen) &&
            !isVersionNewer(version.version, latest.version))
            unseen.push_back(version);
    return unseen;
}

WhatsNewVersion WhatsNewManager::mergeVersions(const std::vector<WhatsNewVersion>& versions,
                                               const WhatsNewVersion& latest)
{
    if (versions.size() < 2) return latest;
    // Picks the newest feature release to supply title and main items, so a later minor update
    // does not displace it; without one, latest leads.
    const auto feature = std::find_if(versions.begin(), versions.end(),
                                      [](const WhatsNewVersion& v) { return isFeatureRelease(v.version); });
    const WhatsNewVersion& head = feature != versions.end() ? *feature : latest;

    WhatsNewVersion merged;
    merged.id = QUuid::createUuid();
    merged.version = latest.version;
    merged.title = head.title;
    merged.releaseDate = latest.releaseDate;
    merged.items = head.items;
    for (const WhatsNewVersion& other : versions) {
        // Matching by id keeps the lead's items from appearing again as an extra section.
        if (other.id == head.id) continue;
        merged.extraSections.push_back(WhatsNewSection{QUuid::createUuid(), other.version, other.items});
    }
    return merged;
}

std::optional<WhatsNewVersion> WhatsNewManager::previewVersion(const QString& from) const
{
    const std::optional<WhatsNewVersion> latest = latestVersion();
    // Unlike versionToPresent(), yields nothing when no notes are newer than the given version.
    if (!latest || !isVersionNewer(latest->version, from)) return std::nullopt;
    return mergeVersions(unseenVersions(from, *latest), *latest);
}

QStringList WhatsNewManager::allVersionNumbers() const
{
    QStringList numbers;
    for (const WhatsNewVersion& version : history_)
        numbers << version.version;
    return numbers;
}

std::vector<WhatsNewVersion> WhatsNewManager::historyVersions() const
{
    std::vector<WhatsNewVersion> versions;
    std::copy_if(history_.begin(), history_.end(), std::back_inserter(versions),
                 [](const WhatsNewVersion& v) { return v.hasVisibleItems(); });
    return versions;
}

void WhatsNewManager::setShouldShow(bool value)
{
    shouldShow_ = value;
    // Emitted on every call, even when the value is unchanged.
    Q_EMIT changed();
}

} // namespace whatsnew
