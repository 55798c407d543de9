// The app's command line when it is not asked to run: help and mistakes end the process at once, with the words a
// user reads and nothing else (no note of a thread torn down under it), and without writing any of the app's data.

#include "integration/SystemProcesses.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString says;
};

TEST(CommandLineTest, HelpAndMistakesEndAtOnceWithTheirOwnWords)
{
    const CommandLineCase cases[] = {
        {"an unknown option", {QStringLiteral("--bogus")}, 1, QStringLiteral("Unknown option 'bogus'")},
        {"the help", {QStringLiteral("--help")}, 0, QStringLiteral("ambrel:// links to open.")},
        {"a duration that is no number",
         {QStringLiteral("--quit-after"), QStringLiteral("soon")},
         2,
         QStringLiteral("--quit-after needs a number of seconds")},
        {"an unknown machine",
         {QStringLiteral("--machine"), QStringLiteral("mars")},
         2,
         QStringLiteral("unknown machine \"mars\"")},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SystemHome home;
        ASSERT_TRUE(home.isValid());
        QProcess process;
        ASSERT_TRUE(home.start(process, QStringLiteral("ambrel"), c.arguments));
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(c.says)) << output.toStdString();
        // Qt's note of a mutex destroyed while a thread still held it: the process ended under a running thread.
        EXPECT_FALSE(output.contains(QStringLiteral("QMutex"))) << output.toStdString();
        EXPECT_TRUE(QDir(home.file(QStringLiteral("Library"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            << "a command that only answers wrote app data (Library) into the home";
    }
}

} // namespace
