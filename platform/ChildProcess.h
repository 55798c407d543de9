#pragma once

#include "platform/PrivilegedRunner.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

// How a child process ended.
struct ChildExit {
    enum class End {
        exited,        // ended by itself; status holds its exit status
        failedToStart, // not found, not executable, or the fork failed
        crashed,       // ended by a signal
        timedOut,      // still running at the time limit, so it was killed
    };
    End end = End::failedToStart;
    int status = -1;
    // Standard error read to its end (as UTF-8; an invalid sequence becomes U+FFFD), trimmed. For failedToStart,
    // the reason.
    QString standardError;
};

// Runs program with arguments (no shell) as a child of this process, standard output to the null device, and waits
// for that child only, by its own process id, for at most timeoutMs. Blocking: call it off the main thread.
// QProcess reaps its own child through a process descriptor, so no other child of the process is ever collected.
ChildExit runChildProcess(const QString& program, const QStringList& arguments, int timeoutMs);

// A granted privileged run's outcome from how its child ended: the exit status when it ended by itself, else the
// reason in standardError.
PrivilegedRunOutcome grantedRunOutcome(const QString& tool, const ChildExit& exit);

// What a run for its output gave.
struct CapturedOutput {
    enum class End {
        finished,      // ended by itself, whatever its exit status, or by a signal
        failedToStart, // not found, not executable, or the fork failed
        timedOut,      // still running at the time limit, so it was killed
    };
    End end = End::failedToStart;
    // Standard output read to its end; for timedOut, what came before the kill.
    QByteArray standardOutput;
};

// Runs program with arguments (no shell), standard error to the null device, and reads standard output to its end.
// A child still running timeoutMs after the start is killed. The exit status is not looked at. Blocking: call it off
// the main thread.
CapturedOutput runCapturingOutput(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace platform
