/*
 * Carries a settings reset over a relaunch by means of a marker file. request() writes the marker,
 * starts a new instance and posts the end of this one; applyPendingReset(), called at a start,
 * finds the marker, empties the defaults domain and deletes it. Both take the location from
 * markerPath(), and only the file's existence counts, as its content is not read.
 */
#include "app/SettingsReset.h"

#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace app {

using namespace energy;
using namespace foundation;

QString SettingsReset::markerPath(const platform::Paths& paths)
{
    const QString support = paths.applicationSupport();
    if (support.isEmpty()) return {};
    // Beside the energy history, in the application's own folder.
    return QDir(QDir(support).filePath(QString::fromLatin1(EnergyStore::kFolderName)))
        .filePath(QString::fromLatin1(kMarkerName));
}

bool SettingsReset::applyPendingReset(const platform::Paths& paths, platform::UserDefaults& standard, LogManager& log)
{
    const QString marker = markerPath(paths);
    if (marker.isEmpty() || !QFileInfo(marker).isFile()) return false;
    // Counted first, because the domain is empty after the removal.
    const std::size_t count = standard.persistentDomain().size();
    standard.removePersistentDomain();
    log.log(QStringLiteral("🔴 Reset all settings: removed %1 stored values of %2").arg(count).arg(standard.domain()),
            true);
    // The marker goes last: a process that ends between the two steps leaves it behind, and the
    // next start repeats the reset. A failure here still returns true, as the values are already
    // gone.
    if (!QFile::remove(marker))
        log.log(QStringLiteral("⚠️ Reset all settings: could not remove the marker ") +
                platform::escapedForLog(marker) + QStringLiteral("; the next start resets again"));
    return true;
}

void SettingsReset::request(const platform::Paths& paths, LogManager& log, platform::Scheduler& scheduler,
                            const Relaunch& relaunch)
{
    log.log(QStringLiteral("🔴 Resetting ALL app settings to defaults..."));
    const QString marker = markerPath(paths);
    const auto stop = [&log](const QString& why) {
        log.log(QStringLiteral("⚠️ Reset all settings: ") + why + QStringLiteral(" — nothing was reset"));
    };
    if (marker.isEmpty()) return stop(QStringLiteral("no Application Support folder"));
    // QSaveFile does not create missing folders, so this has to come before open().
    if (!QDir().mkpath(QFileInfo(marker).path())) return stop(QStringLiteral("cannot create the marker's folder"));
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial
    // marker that the next start would take for a request.
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly) || file.write("reset\n") < 0 || !file.commit())
        return stop(QStringLiteral("cannot write the marker (") + platform::escapedForLog(file.errorString()) +
                    QLatin1Char(')'));

    log.log(QStringLiteral("✅ All settings are cleared at the relaunch - relaunching app..."));
    // An empty function counts as a failed launch, so the marker stays and this instance keeps
    // running.
    const platform::Result<void, QString> launched =
        relaunch.launchNewInstance ? relaunch.launchNewInstance()
                                   : platform::Result<void, QString>::failure(QStringLiteral("no way to relaunch"));
    if (!launched) {
        // The marker stays: the next start resets, however it is started.
        log.log(QStringLiteral("⚠️ Reset all settings: relaunch failed (") +
                    platform::escapedForLog(launched.error()) +
                    QStringLiteral(") — the settings are reset at the next start"),
                true);
        return;
    }
    // terminate is copied into the task because relaunch is the caller's reference and may be gone
    // when the task runs.
    scheduler.post([terminate = relaunch.terminate] {
        if (terminate) terminate(QString::fromLatin1(kTerminateReason));
    });
}

} // namespace app
