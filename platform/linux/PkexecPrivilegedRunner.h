#pragma once

#include "platform/ChildProcess.h"
#include "platform/PrivilegedRunner.h"

#include <functional>

namespace platform {

// How pkexec's exit reads: 126 the user dismissed the polkit prompt, 127 not authorized (or the authentication
// failed); any other status is the tool's own. A tool that itself exits 126 or 127 reads the same, which pmset,
// the one tool run this way, never does.
PrivilegedRunOutcome toPkexecOutcome(const QString& tool, const ChildExit& exit);

// Runs a tool as root through polkit's pkexec, which asks for the password each time (its default action
// requires the administrator's authentication on every run). pkexec is this process's child and execs the tool in
// its own place, so waiting for pkexec's pid is waiting for the tool. Blocking; thread-safe.
class PkexecPrivilegedRunner final : public PrivilegedRunner {
public:
    using ChildRunner = std::function<ChildExit(const QString& program, const QStringList& arguments, int timeoutMs)>;

    static constexpr const char* kPkexec = "/usr/bin/pkexec";
    // The prompt waits for the user as well: this long for both, then pkexec is stopped.
    static constexpr int kPromptAndRunLimitMs = 150'000;

    explicit PkexecPrivilegedRunner(ChildRunner runChild = runChildProcess) : runChild_(std::move(runChild)) {}

    // Interface: PrivilegedRunner
    PrivilegedRunOutcome run(const QString& tool, const QStringList& arguments) override;

private:
    ChildRunner runChild_;
};

} // namespace platform
