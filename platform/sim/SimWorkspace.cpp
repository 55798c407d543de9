/*
 * Maps each workspace operation to one channel request and checks the reply's shape before
 * converting it, so an odd reply ends in the same empty result as a failed call. The operations on
 * a process share callForBool. Quitting is the exception: it goes to the scheduler and sends
 * nothing.
 */
#include "platform/sim/SimWorkspace.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<RunningApplication> toRunningApplications(const QJsonValue& reply)
{
    std::vector<RunningApplication> apps;
    // A reply that is not an array gives an empty one here, so the list comes back empty.
    for (const QJsonValue& item : reply.toArray()) {
        const QJsonObject object = item.toObject();
        const QJsonValue pid = object.value(QLatin1String(simproto::reply::kPid));
        // Pids are small; 2^53 keeps the conversion from a JSON number exact.
        if (!pid.isDouble() || std::trunc(pid.toDouble()) != pid.toDouble() || pid.toDouble() < 1 ||
            pid.toDouble() > 9007199254740992.0)
            continue;
        // The cast is reached only after the checks above, since converting an out-of-range double
        // to an integer is undefined. A pid of 12.5 fails the trunc test, 0 and -3 fail the lower
        // bound, and a pid sent as a string is not a double; each drops its entry while the rest
        // are kept.
        apps.push_back({static_cast<std::int64_t>(pid.toDouble()),
                        object.value(QLatin1String(simproto::reply::kBundleIdentifier)).toString(),
                        object.value(QLatin1String(simproto::reply::kName)).toString(),
                        object.value(QLatin1String(simproto::reply::kBundlePath)).toString()});
    }
    return apps;
}

SimWorkspace::SimWorkspace(SimChannel& channel, Scheduler& scheduler, Task quit)
    : channel_(channel), scheduler_(scheduler), quit_(std::move(quit))
{
    // Filled in once here, so terminateSelf can post quit_ without testing it.
    if (!quit_) quit_ = [] { QCoreApplication::quit(); };
}

std::vector<RunningApplication> SimWorkspace::runningApplications()
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceApps));
    return reply ? toRunningApplications(reply.value()) : std::vector<RunningApplication>{};
}

bool SimWorkspace::callForBool(const char* op, std::int64_t processIdentifier)
{
    const auto reply = channel_.call(QString::fromLatin1(op),
                                     {{QLatin1String(simproto::arg::kPid), static_cast<qint64>(processIdentifier)}});
    // A reply that is not a JSON boolean, such as 1 or "true", also reads as false.
    return reply && reply.value().toBool(false);
}

bool SimWorkspace::terminate(std::int64_t processIdentifier)
{
    return callForBool(simproto::kWorkspaceTerminate, processIdentifier);
}

bool SimWorkspace::forceTerminate(std::int64_t processIdentifier)
{
    return callForBool(simproto::kWorkspaceForceTerminate, processIdentifier);
}

// False also covers a failed call, so it does not prove that the process is still running.
bool SimWorkspace::isTerminated(std::int64_t processIdentifier)
{
    return callForBool(simproto::kWorkspaceIsTerminated, processIdentifier);
}

std::optional<QString> SimWorkspace::urlForApplication(const QString& bundleId)
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceUrlForApplication),
                                     {{QLatin1String(simproto::arg::kBundleIdentifier), bundleId}});
    // An empty string counts as no application, so a returned value has at least one character.
    if (!reply || !reply.value().isString() || reply.value().toString().isEmpty()) return std::nullopt;
    return reply.value().toString();
}

std::optional<Value::Dictionary> SimWorkspace::bundleInfoDictionary(const QString& bundlePath)
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceBundleInfo),
                                     {{QLatin1String(simproto::arg::kPath), bundlePath}});
    if (!reply || reply.value().isNull()) return std::nullopt;
    const std::optional<Value> info = Value::fromTaggedJson(reply.value());
    // The tree may decode properly and still have something other than a dictionary at its root,
    // such as an array; that is no bundle information either.
    if (!info || !info->asDictionary()) return std::nullopt;
    return *info->asDictionary();
}

std::optional<QImage> SimWorkspace::iconForFile(const QString& path, int pixelSize)
{
    // The size sent is kept within 16 to 1024: 8 goes out as 16, 64 unchanged and 4000 as 1024.
    // The image is not rescaled on return, so a caller must not assume it has the size asked for.
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceIconForFile),
                                     {{QLatin1String(simproto::arg::kPath), path},
                                      {QLatin1String(simproto::energy::kIconSize), std::clamp(pixelSize, 16, 1024)}});
    if (!reply || !reply.value().isObject()) return std::nullopt;
    const QByteArray png = QByteArray::fromBase64(
        reply.value().toObject().value(QLatin1String(simproto::energy::kIconPng)).toString().toLatin1());
    QImage image;
    // A missing or non-string PNG member turns into empty bytes above and stops here, before
    // decoding; bytes that do not decode as PNG end the same way.
    if (png.isEmpty() || !image.loadFromData(png, "PNG")) return std::nullopt;
    return image;
}

bool SimWorkspace::openApplication(const QString& bundlePath)
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceOpenApplication),
                                     {{QLatin1String(simproto::arg::kPath), bundlePath}});
    return reply && reply.value().toBool(false);
}

bool SimWorkspace::openURL(const QUrl& url)
{
    // Sent fully encoded, so the machine records the address exactly as an application would receive it.
    const auto reply = channel_.call(QString::fromLatin1(simproto::kWorkspaceOpenURL),
                                     {{QLatin1String(simproto::arg::kUrl), QString::fromUtf8(url.toEncoded())}});
    return reply && reply.value().toBool(false);
}

void SimWorkspace::terminateSelf()
{
    // Returns without waiting for the quit to run. quit_ is not moved from, so a later call can
    // post it again.
    scheduler_.post(quit_);
}

} // namespace platform
