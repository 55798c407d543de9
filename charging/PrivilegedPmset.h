#pragma once

#include "platform/PrivilegedRunner.h"
#include "platform/Result.h"
#include "platform/SerialQueue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace charging {

// Why a password-path run of pmset did not switch.
enum class PrivilegedPmsetError {
    cancelled,     // the user dismissed the password prompt
    notAuthorized, // the right was refused, or no prompt or run could be started
    toolFailed,    // pmset ran as root but did not end with status 0
};

struct PrivilegedPmsetFailure {
    PrivilegedPmsetError error = PrivilegedPmsetError::notAuthorized;
    // For the log: the runner's reason, or "pmset exited with status N[: its error output]".
    QString message;
};

using PrivilegedPmsetResult = platform::Result<void, PrivilegedPmsetFailure>;

// Runs /usr/bin/pmset with administrator rights after the system's password prompt: the password path of Low Power
// Mode when the privileged helper cannot switch it. Each run asks for the password again and no right outlives it,
// so nothing else in the process can run as root without the user's say. A run counts as switched only when pmset
// itself ended with status 0.
//
// All runs, including the prompt and the wait for pmset, go one at a time on the queue
// "io.tarnwick.ambrel.pmset"; completions run there too and the caller hops to the main thread itself.
class PrivilegedPmset {
public:
    static constexpr const char* kTool = "/usr/bin/pmset";
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.pmset";

    // runner must outlive this object.
    explicit PrivilegedPmset(platform::PrivilegedRunner& runner) : runner_(runner) {}
    PrivilegedPmset(const PrivilegedPmset&) = delete;
    PrivilegedPmset& operator=(const PrivilegedPmset&) = delete;

    // Queues runPmset(arguments) and calls completion on the queue with its result. Callable from any thread.
    void run(QStringList arguments, std::function<void(const PrivilegedPmsetResult&)> completion);
    // The privileged run itself; blocking, on queue() only.
    PrivilegedPmsetResult runPmset(const QStringList& arguments);

    // Drops the administrator right a password prompt left behind, on the queue, so the next run asks again. No run
    // keeps one here, so this only settles behind any run still queued; the developer tools call it.
    void forgetAuthorization();

    // "-a", "lowpowermode", "1" or "0".
    static QStringList lowPowerModeArguments(bool on);

    platform::SerialQueue& queue() { return queue_; }

private:
    platform::PrivilegedRunner& runner_;
    // Last, so that its destruction runs what is queued while the runner is still here.
    platform::SerialQueue queue_{QString::fromLatin1(kQueueLabel)};
};

} // namespace charging
