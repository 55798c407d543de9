/*
 * Runs pmset as root on a serial queue and folds the outcome of the password prompt and that of
 * the tool into one result. run() queues the work, runPmset() blocks that queue while it lasts,
 * and the completion is called there before the next queued run starts.
 */
#include "charging/PrivilegedPmset.h"

namespace charging {

void PrivilegedPmset::run(QStringList arguments, std::function<void(const PrivilegedPmsetResult&)> completion)
{
    queue_.async([this, arguments = std::move(arguments), completion = std::move(completion)] {
        const PrivilegedPmsetResult result = runPmset(arguments);
        if (completion) completion(result);
    });
}

PrivilegedPmsetResult PrivilegedPmset::runPmset(const QStringList& arguments)
{
    using Authorization = platform::PrivilegedRunOutcome::Authorization;
    const platform::PrivilegedRunOutcome outcome = runner_.run(QString::fromLatin1(kTool), arguments);
    switch (outcome.authorization) {
    case Authorization::cancelled:
        return PrivilegedPmsetResult::failure({PrivilegedPmsetError::cancelled, outcome.standardError});
    case Authorization::failed:
        return PrivilegedPmsetResult::failure({PrivilegedPmsetError::notAuthorized, outcome.standardError});
    case Authorization::granted:
        break;
    }
    // exitStatus is optional and an empty one never equals 0, so a run that ended without a status
    // goes on to the failure below.
    if (outcome.exitStatus == 0) return PrivilegedPmsetResult::success();
    // A tool that failed never reads as switched; its own words say why.
    QString message = outcome.exitStatus ? QStringLiteral("pmset exited with status %1").arg(*outcome.exitStatus)
                                         : QStringLiteral("pmset did not finish");
    // With status 64 and the output "usage", the message becomes "pmset exited with status 64:
    // usage".
    if (!outcome.standardError.isEmpty()) message += QStringLiteral(": ") + outcome.standardError;
    return PrivilegedPmsetResult::failure({PrivilegedPmsetError::toolFailed, message});
}

QStringList PrivilegedPmset::lowPowerModeArguments(bool on)
{
    return {QStringLiteral("-a"), QStringLiteral("lowpowermode"), on ? QStringLiteral("1") : QStringLiteral("0")};
}

void PrivilegedPmset::forgetAuthorization()
{
    // Each run asks for the password itself and frees its right before it ends; nothing is cached to drop.
    queue_.async([] {});
}

} // namespace charging
