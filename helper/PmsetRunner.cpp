/*
 * Runs the tool once and turns the way it ended into a StatusOutcome; only a normal exit with
 * status 0 counts as success.
 */
#include "helper/PmsetRunner.h"

#include "platform/ChildProcess.h"

#include <QtCore/QStringList>

namespace helper {

StatusOutcome PmsetRunner::run(bool on) const
{
    const platform::ChildExit exit = platform::runChildProcess(
        toolPath_,
        {QStringLiteral("-a"), QStringLiteral("lowpowermode"), on ? QStringLiteral("1") : QStringLiteral("0")},
        timeLimitMs_);

    QString message;
    switch (exit.end) {
    case platform::ChildExit::End::failedToStart:
        // Returns at once, because the error text is already part of this message and would
        // otherwise be added again below.
        return {false, QStringLiteral("Could not launch pmset: ") + exit.standardError};
    case platform::ChildExit::End::exited:
        if (exit.status == 0) return {true, std::nullopt};
        message = QStringLiteral("pmset exited with status %1").arg(exit.status);
        break;
    case platform::ChildExit::End::crashed:
        message = QStringLiteral("pmset crashed");
        break;
    case platform::ChildExit::End::timedOut:
        // Three significant digits without trailing zeros: 10000 ms reads as 10 and 1500 ms as
        // 1.5.
        message = QStringLiteral("pmset did not end within %1 s and was stopped")
                      .arg(QString::number(timeLimitMs_ / 1000.0, 'g', 3));
        break;
    }
    if (!exit.standardError.isEmpty()) message += QStringLiteral(": ") + exit.standardError;
    return {false, message};
}

} // namespace helper
