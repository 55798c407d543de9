#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

// How one privileged run ended. The administrator's answer comes first: only a granted run starts the tool.
struct PrivilegedRunOutcome {
    enum class Authorization {
        granted,   // the tool was started as root
        cancelled, // the user dismissed the password prompt
        failed,    // the right was refused, or no prompt could be shown or no run started
    };

    Authorization authorization = Authorization::failed;
    // The tool's exit status; none unless it was granted and ended by itself (not crashed, not stopped at the
    // time limit, not failing to start).
    std::optional<int> exitStatus;
    // The tool's standard error, trimmed; or, when the run did not get that far, the reason in a line.
    QString standardError;

    // Granted, and the tool ended with status 0.
    bool succeeded() const { return authorization == Authorization::granted && exitStatus == 0; }
};

// Runs one tool with administrator rights after the system's password prompt (on the Mac the Security
// framework's privileged execution). Every run asks again: no right is kept between runs. The runner starts the
// tool as its own child, waits for that child alone (bounded by kTimeLimit, after which it is killed) and reads its
// standard error to the end; standard output is discarded.
//
// Blocking (the prompt waits for the user): call it off the main thread, one run at a time.
class PrivilegedRunner {
public:
    // The longest a tool may run once started.
    static constexpr int kTimeLimitMs = 30'000;

    virtual ~PrivilegedRunner() = default;

    // tool is an absolute path; arguments go to it as they are, without a shell.
    virtual PrivilegedRunOutcome run(const QString& tool, const QStringList& arguments) = 0;
};

// The outcome of a run that never reached the prompt.
inline PrivilegedRunOutcome privilegedRunFailed(QString reason)
{
    return {PrivilegedRunOutcome::Authorization::failed, std::nullopt, std::move(reason)};
}

} // namespace platform
