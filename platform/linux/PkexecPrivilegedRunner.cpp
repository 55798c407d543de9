#include "platform/linux/PkexecPrivilegedRunner.h"

namespace platform {

namespace {

// pkexec(1): "If the authorization could not be obtained because the user dismissed the authentication dialog,
// pkexec exits with a return value of 126"; not authorized, or an error of its own: 127.
constexpr int kDismissed = 126;
constexpr int kNotAuthorized = 127;

} // namespace

PrivilegedRunOutcome toPkexecOutcome(const QString& tool, const ChildExit& exit)
{
    using Authorization = PrivilegedRunOutcome::Authorization;
    switch (exit.end) {
    case ChildExit::End::failedToStart:
        return privilegedRunFailed(QStringLiteral("Could not start pkexec: ") + exit.standardError);
    case ChildExit::End::timedOut:
        return privilegedRunFailed(QStringLiteral("pkexec %1 did not end within %2 s and was stopped")
                                       .arg(tool)
                                       .arg(PkexecPrivilegedRunner::kPromptAndRunLimitMs / 1000));
    case ChildExit::End::crashed:
    case ChildExit::End::exited:
        break;
    }
    if (exit.end == ChildExit::End::exited && exit.status == kDismissed)
        return {Authorization::cancelled, std::nullopt, QStringLiteral("The user dismissed the password prompt")};
    if (exit.end == ChildExit::End::exited && exit.status == kNotAuthorized) {
        const QString reason = exit.standardError.isEmpty() ? QStringLiteral("Not authorized") : exit.standardError;
        return {Authorization::failed, std::nullopt, reason};
    }
    return grantedRunOutcome(tool, exit);
}

PrivilegedRunOutcome PkexecPrivilegedRunner::run(const QString& tool, const QStringList& arguments)
{
    if (!tool.startsWith(QLatin1Char('/'))) return privilegedRunFailed(QStringLiteral("Not an absolute path: ") + tool);
    // pkexec reads its own options only up to the program; an absolute path is never taken for one.
    QStringList pkexecArguments{tool};
    pkexecArguments += arguments;
    return toPkexecOutcome(tool, runChild_(QString::fromLatin1(kPkexec), pkexecArguments, kPromptAndRunLimitMs));
}

} // namespace platform
