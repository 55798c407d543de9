/*
 * Checks running a tool through pkexec in three layers: the mapping from a child's exit to an
 * authorization outcome, the command line the runner builds, and the real child process
 * underneath. The first two start no process, since the exits are made up in a table or returned
 * by an injected function. The last test runs /bin/sh for real.
 */
#include "platform/linux/PkexecPrivilegedRunner.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

using platform::ChildExit;
using Authorization = platform::PrivilegedRunOutcome::Authorization;

TEST(PkexecPrivilegedRunnerTest, PkexecsExitStatusesReadAsThePromptsAnswer)
{
    // One made-up child exit and the outcome expected from it. The exit status is empty wherever
    // the tool itself gave none.
    struct Case {
        const char* name;
        ChildExit exit;
        Authorization authorization;
        std::optional<int> exitStatus;
    };
    // Statuses 126 and 127 belong to pkexec and mean the tool never ran, so they carry no tool
    // status. A crash counts as granted, because the tool had to be authorized before it could
    // crash.
    const Case cases[] = {
        {"the tool succeeded", {ChildExit::End::exited, 0, {}}, Authorization::granted, 0},
        {"the tool failed", {ChildExit::End::exited, 1, QStringLiteral("word")}, Authorization::granted, 1},
        {"126: prompt dismissed", {ChildExit::End::exited, 126, {}}, Authorization::cancelled, std::nullopt},
        {"127: not authorized",
         {ChildExit::End::exited, 127, QStringLiteral("Not authorized")},
         Authorization::failed,
         std::nullopt},
        {"no pkexec",
         {ChildExit::End::failedToStart, -1, QStringLiteral("No such file")},
         Authorization::failed,
         std::nullopt},
        {"stopped at the limit", {ChildExit::End::timedOut, -1, {}}, Authorization::failed, std::nullopt},
        {"the tool crashed", {ChildExit::End::crashed, -1, {}}, Authorization::granted, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = platform::toPkexecOutcome(QStringLiteral("/usr/bin/pmset"), c.exit);
        EXPECT_EQ(outcome.authorization, c.authorization);
        EXPECT_EQ(outcome.exitStatus, c.exitStatus);
        // Error text is missing only after a clean exit with 0. The 126, timeout and crash rows
        // pass in no text, so the mapping has to supply some.
        EXPECT_EQ(outcome.standardError.isEmpty(), c.exit.end == ChildExit::End::exited && c.exit.status == 0);
    }
}

TEST(PkexecPrivilegedRunnerTest, RunsTheToolThroughPkexecWithoutAShell)
{
    QString program;
    QStringList arguments;
    int limit = 0;
    // Stands in for the process launcher: it records what it was asked to run and reports success.
    platform::PkexecPrivilegedRunner runner([&](const QString& p, const QStringList& a, int timeoutMs) {
        program = p;
        arguments = a;
        limit = timeoutMs;
        return ChildExit{ChildExit::End::exited, 0, {}};
    });

    EXPECT_TRUE(runner
                    .run(QStringLiteral("/usr/bin/pmset"),
                         {QStringLiteral("-a"), QStringLiteral("lowpowermode"), QStringLiteral("1")})
                    .succeeded());
    EXPECT_EQ(program, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("/usr/bin/pmset"), QStringLiteral("-a"),
                                      QStringLiteral("lowpowermode"), QStringLiteral("1")}));
    EXPECT_EQ(limit, platform::PkexecPrivilegedRunner::kPromptAndRunLimitMs);

    // Emptied first so that it shows whether the launcher was called: a tool named without an
    // absolute path must fail before anything starts.
    program.clear();
    EXPECT_EQ(runner.run(QStringLiteral("pmset"), {}).authorization, Authorization::failed);
    EXPECT_TRUE(program.isEmpty());
}

// The real child: its own exit status and error output, and a time limit that stops it.
TEST(ChildProcessTest, ReportsTheChildsOwnExitAndStopsItAtTheLimit)
{
    // Standard output is kept out of standardError, and the newline echo adds after oops is
    // trimmed.
    const ChildExit failed = platform::runChildProcess(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo out; echo oops >&2; exit 3")}, 10'000);
    EXPECT_EQ(failed.end, ChildExit::End::exited);
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.standardError, QStringLiteral("oops"));

    // With exec the shell becomes the sleep, so the process stopped at 200 ms is the sleeping one
    // and no grandchild is left running.
    const ChildExit stuck = platform::runChildProcess(QStringLiteral("/bin/sh"),
                                                      {QStringLiteral("-c"), QStringLiteral("exec sleep 30")}, 200);
    EXPECT_EQ(stuck.end, ChildExit::End::timedOut);

    EXPECT_EQ(platform::runChildProcess(QStringLiteral("/nonexistent/tool"), {}, 1000).end,
              ChildExit::End::failedToStart);
}

} // namespace
