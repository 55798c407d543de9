#include "platform/sim/SimPrivilegedRunner.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace platform {

namespace auth = simproto::auth;

std::optional<PrivilegedRunOutcome::Authorization> toAuthorization(const QJsonValue& reply)
{
    const QJsonValue value = reply.toObject().value(QLatin1String(auth::kAuthorization));
    // A missing field or one that is no string equals none of the three words and so gives no
    // authorization.
    if (value == QLatin1String(auth::kGranted)) return PrivilegedRunOutcome::Authorization::granted;
    if (value == QLatin1String(auth::kCancelled)) return PrivilegedRunOutcome::Authorization::cancelled;
    if (value == QLatin1String(auth::kFailed)) return PrivilegedRunOutcome::Authorization::failed;
    return std::nullopt;
}

SimPrivilegedRunner::SimPrivilegedRunner(SimChannel& channel, std::map<QString, QString> tools, ChildRunner runChild)
    : channel_(channel), tools_(std::move(tools)), runChild_(std::move(runChild))
{
}

std::map<QString, QString> SimPrivilegedRunner::simulatorTools(const QString& runtimeFolder)
{
    // A folder of "/tmp/sim" maps the tool to "/tmp/sim/pmset".
    return {{QStringLiteral("/usr/bin/pmset"), QDir(runtimeFolder).filePath(QStringLiteral("pmset"))}};
}

PrivilegedRunOutcome SimPrivilegedRunner::run(const QString& tool, const QStringList& arguments)
{
    // The lookup needs the exact path: "pmset" without its folder is not found.
    const auto standIn = tools_.find(tool);
    if (standIn == tools_.end()) return privilegedRunFailed(QStringLiteral("The simulated Mac has no %1").arg(tool));

    const auto reply = channel_.call(
        QString::fromLatin1(auth::kPrompt),
        {{QLatin1String(auth::kTool), tool}, {QLatin1String(auth::kArguments), QJsonArray::fromStringList(arguments)}});
    // A request that failed is kept apart from a scripted refusal, which arrives as a proper reply
    // and is handled below.
    if (!reply) return privilegedRunFailed(QStringLiteral("No password prompt: ") + reply.error());
    const auto authorization = toAuthorization(reply.value());
    if (!authorization)
        return privilegedRunFailed(QStringLiteral("No password prompt: an answer the Mac does not give"));
    if (*authorization == PrivilegedRunOutcome::Authorization::cancelled)
        return {*authorization, std::nullopt, QStringLiteral("The user cancelled the password prompt")};
    if (*authorization == PrivilegedRunOutcome::Authorization::failed)
        return {*authorization, std::nullopt, QStringLiteral("Administrator rights were refused")};

    return grantedRunOutcome(tool, runChild_(standIn->second, arguments, kTimeLimitMs));
}

} // namespace platform
