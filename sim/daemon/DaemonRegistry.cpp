#include "sim/daemon/DaemonRegistry.h"

#include "platform/AtomicFile.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

namespace sim {

namespace proto = platform::simproto;

using platform::DaemonStatus;
using Changed = platform::Result<DaemonStatus, platform::ServiceError>;

DaemonRegistry::DaemonRegistry(Options options) : options_(std::move(options))
{
    if (QFile::exists(options_.recordPath)) QFile::remove(options_.recordPath);
}

DaemonStatus DaemonRegistry::daemonStatus() const
{
    if (!registered_) return DaemonStatus::notRegistered;
    return approved_ ? DaemonStatus::enabled : DaemonStatus::requiresApproval;
}

DaemonStatus DaemonRegistry::status(const QString& plistName) const
{
    return plistName == options_.plistName ? daemonStatus() : DaemonStatus::notFound;
}

Changed DaemonRegistry::registerDaemon(const QString& plistName, const RegisteringPeer& peer)
{
    if (plistName != options_.plistName)
        return Changed::failure(
            {kErrorPlistNotFound,
             QStringLiteral("The daemon property list %1 is not in the app's bundle").arg(plistName)});
    // Only the app whose bundle carries the daemon registers it: while registered, another
    // executable cannot take the registration over (an update in place, a new digest, can).
    if (registered_ && registered_->executablePath != peer.executablePath) {
        log(QStringLiteral("refused to register %1 for %2: registered by %3")
                .arg(plistName, peer.executablePath, registered_->executablePath));
        return Changed::failure(
            {kErrorRegisteredByAnother, QStringLiteral("%1 is registered by another application").arg(plistName)});
    }
    const QJsonObject record{
        {QStringLiteral("uid"), static_cast<qint64>(peer.uid)},
        {QStringLiteral("executable"), peer.executablePath},
        {QStringLiteral("sha256"), QString::fromLatin1(peer.executableSha256.toHex())},
    };
    const auto written =
        platform::AtomicFile::write(options_.recordPath, QJsonDocument(record).toJson(QJsonDocument::Indented));
    if (!written) {
        log(QStringLiteral("could not write the registration of %1: %2").arg(plistName, written.error().describe()));
        return Changed::failure(
            {kErrorRecordNotWritten,
             QStringLiteral("The registration could not be saved: %1").arg(written.error().problem)});
    }
    // A second registration names the new executable and leaves the status as it was.
    const DaemonStatus before = daemonStatus();
    registered_ = peer;
    log(QStringLiteral("%1 registered by %2 (uid %3)").arg(plistName, peer.executablePath).arg(peer.uid));
    notifyIfChanged(before);
    return Changed::success(daemonStatus());
}

Changed DaemonRegistry::unregisterDaemon(const QString& plistName)
{
    if (plistName != options_.plistName)
        return Changed::failure(
            {kErrorPlistNotFound,
             QStringLiteral("The daemon property list %1 is not in the app's bundle").arg(plistName)});
    QFile::remove(options_.recordPath);
    if (registered_) log(QStringLiteral("%1 unregistered").arg(plistName));
    const DaemonStatus before = daemonStatus();
    registered_.reset();
    notifyIfChanged(before);
    return Changed::success(daemonStatus());
}

bool DaemonRegistry::approve(const QString& plistName)
{
    if (plistName != options_.plistName) return false;
    log(QStringLiteral("the user approved %1").arg(plistName));
    const DaemonStatus before = daemonStatus();
    approved_ = true;
    notifyIfChanged(before);
    return true;
}

bool DaemonRegistry::deny(const QString& plistName)
{
    if (plistName != options_.plistName) return false;
    log(QStringLiteral("the user turned off %1").arg(plistName));
    const DaemonStatus before = daemonStatus();
    approved_ = false;
    notifyIfChanged(before);
    return true;
}

QJsonObject DaemonRegistry::describe() const
{
    const DaemonStatus status = daemonStatus();
    QJsonObject out{
        {QLatin1String(proto::reply::kPlist), options_.plistName},
        {QLatin1String(proto::reply::kStatus), static_cast<qint64>(status)},
        {QLatin1String(proto::reply::kStatusName), platform::daemonStatusName(status)},
        {QLatin1String(proto::reply::kApproved), approved_},
    };
    if (registered_) {
        out.insert(QLatin1String(proto::reply::kExecutable), registered_->executablePath);
        out.insert(QLatin1String(proto::reply::kUid), static_cast<qint64>(registered_->uid));
        out.insert(QLatin1String(proto::reply::kSha256), QString::fromLatin1(registered_->executableSha256.toHex()));
    }
    if (runningPid_) out.insert(QLatin1String(proto::reply::kHelperPid), *runningPid_);
    return out;
}

void DaemonRegistry::notifyIfChanged(DaemonStatus before) const
{
    const DaemonStatus after = daemonStatus();
    if (after != before && options_.statusChanged) options_.statusChanged(after);
}

void DaemonRegistry::log(const QString& line) const
{
    if (options_.log) options_.log(line);
}

} // namespace sim
