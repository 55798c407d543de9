/*
 * Runs PmsetRunner against a small shell script in a temporary folder instead of the real pmset.
 * Each script notes its arguments in a file and then exits, crashes or hangs, and the tests
 * compare the returned outcome with that ending.
 */
#include "helper/PmsetRunner.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace helper;

namespace {

// A stand-in for pmset that records its arguments beside itself and ends as told.
QString writeTool(const QTemporaryDir& dir, const QByteArray& body, bool executable = true)
{
    const QString path = dir.filePath(QStringLiteral("pmset"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Each argument is followed by a bar, which shows where one ends. The line on stdout must not
    // turn up in any message, as only error output is reported.
    file.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\necho 'ignored on stdout'\n" + body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

QByteArray recordedArgs(const QTemporaryDir& dir)
{
    QFile file(dir.filePath(QStringLiteral("args")));
    // A missing file reads as empty, which is how a test sees that the tool never ran.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PmsetRunner, RunsTheToolWithTheLowPowerModeArguments)
{
    QTemporaryDir dir;
    const PmsetRunner runner(writeTool(dir, "exit 0\n"));
    EXPECT_EQ(runner.run(true), (StatusOutcome{true, std::nullopt}));
    EXPECT_EQ(recordedArgs(dir), QByteArray("-a|lowpowermode|1|"));
    // The script overwrites its file on each run, so the second check sees the second run's
    // arguments alone.
    EXPECT_EQ(runner.run(false), (StatusOutcome{true, std::nullopt}));
    EXPECT_EQ(recordedArgs(dir), QByteArray("-a|lowpowermode|0|"));
}

TEST(PmsetRunner, AFailedRunReportsItsStatusAndTrimmedErrorOutput)
{
    struct Case {
        QByteArray body;
        const char* expected;
    };
    // Error output of blanks only counts as none, so the third message has no colon at the end.
    // Death by a signal is reported as a crash, without a status.
    for (const Case& c : {Case{"echo word >&2\nexit 1\n", "pmset exited with status 1: word"},
                          Case{"exit 1\n", "pmset exited with status 1"},
                          Case{"printf '  \\n' >&2\nexit 3\n", "pmset exited with status 3"},
                          Case{"echo gone >&2\nkill -9 $$\n", "pmset crashed: gone"}}) {
        QTemporaryDir dir;
        EXPECT_EQ(PmsetRunner(writeTool(dir, c.body)).run(true), (StatusOutcome{false, QString::fromUtf8(c.expected)}))
            << c.body.toStdString();
    }
}

TEST(PmsetRunner, AToolThatHangsIsKilledAtTheTimeLimitAndReported)
{
    // exec, so the kill reaches the process that holds the error pipe.
    QTemporaryDir dir;
    // The limit is in milliseconds: 300 appears as 0.3 s in the message. Error output written
    // before the kill is kept.
    const StatusOutcome outcome = PmsetRunner(writeTool(dir, "echo stuck >&2\nexec sleep 60\n"), 300).run(true);
    EXPECT_EQ(outcome, (StatusOutcome{false, QStringLiteral("pmset did not end within 0.3 s and was stopped: stuck")}));
}

TEST(PmsetRunner, AToolThatCannotStartIsReportedAsNotLaunched)
{
    QTemporaryDir dir;
    const StatusOutcome outcome = PmsetRunner(writeTool(dir, "exit 0\n", false)).run(true);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.message.value_or(QString()).startsWith(QStringLiteral("Could not launch pmset: ")))
        << outcome.message.value_or(QString()).toStdString();
    EXPECT_TRUE(recordedArgs(dir).isEmpty());
}

} // namespace
