/*
 * Runs a child process to its end or its time limit, blocking the caller, and sorts the result
 * into an end state plus the text of one output stream. runChildProcess keeps standard error, and
 * grantedRunOutcome turns its result into a privileged run's outcome; runCapturingOutput keeps
 * standard output instead.
 */
#include "platform/ChildProcess.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>

namespace platform {

ChildExit runChildProcess(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(timeoutMs)) return {ChildExit::End::failedToStart, -1, process.errorString()};

    // waitForFinished keeps draining the error pipe, so a chatty tool never blocks on a full pipe.
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        // kill() only sends the signal; this second wait lets QProcess collect the child and the
        // last of its error output before the read below.
        process.waitForFinished(timeoutMs);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decoder(process.readAllStandardError())).trimmed();
    // Tested before exitStatus(), because a child ended by kill() also counts as not NormalExit
    // and would be reported as crashed.
    if (!finished) return {ChildExit::End::timedOut, -1, text};
    if (process.exitStatus() != QProcess::NormalExit) return {ChildExit::End::crashed, -1, text};
    return {ChildExit::End::exited, process.exitCode(), text};
}

PrivilegedRunOutcome grantedRunOutcome(const QString& tool, const ChildExit& exit)
{
    // exitStatus starts empty and only the exited case fills it, so a caller can tell a tool that
    // returned a status from one that never did.
    PrivilegedRunOutcome outcome{PrivilegedRunOutcome::Authorization::granted, std::nullopt, exit.standardError};
    switch (exit.end) {
    case ChildExit::End::exited:
        outcome.exitStatus = exit.status;
        break;
    case ChildExit::End::failedToStart:
        outcome.standardError = QStringLiteral("Could not start %1: %2").arg(tool, exit.standardError);
        break;
    case ChildExit::End::crashed:
        outcome.standardError = QStringLiteral("%1 crashed").arg(tool);
        break;
    case ChildExit::End::timedOut:
        // ChildExit carries no limit, so the seconds come from the runner's constant; the text is
        // right only for a run given that same limit.
        outcome.standardError = QStringLiteral("%1 did not end within %2 s and was stopped")
                                    .arg(tool)
                                    .arg(PrivilegedRunner::kTimeLimitMs / 1000);
        break;
    }
    return outcome;
}

CapturedOutput runCapturingOutput(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Nobody reads it, so a tool that writes much there must never block on a full pipe.
    process.setStandardErrorFile(QProcess::nullDevice());
    // One deadline covers both start and run: with 5000 ms and a start that takes 200, about 4800
    // remain for the run.
    const QDeadlineTimer deadline(timeoutMs);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(static_cast<int>(deadline.remainingTime())))
        return {CapturedOutput::End::failedToStart, {}};

    // waitForFinished keeps draining standard output into QProcess's buffer while it waits.
    const bool finished = process.waitForFinished(static_cast<int>(deadline.remainingTime()));
    if (!finished) {
        process.kill();
        process.waitForFinished(timeoutMs);
    }
    const auto end = finished ? CapturedOutput::End::finished : CapturedOutput::End::timedOut;
    return {end, process.readAllStandardOutput()};
}

} // namespace platform
