// Later starts of ambrel against a running instance that is slow to answer or has lost its run folder:
// every start ends with its links handed over, and exactly one ambrel runs for the home.

#include "integration/SystemProcesses.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

const QString kLink = QStringLiteral("ambrel://widget/devices");
const QString kHandedOver = QStringLiteral("ambrel: handed to the running instance");

class SingleInstanceRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
        ASSERT_TRUE(home_.startApp(app_, 120));
    }

    void TearDown() override
    {
        if (app_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(app_.processId()), SIGCONT);
        for (QProcess* p : later_)
            p->kill();
        testing_support::stop(app_);
        testing_support::stop(sim_);
        qDeleteAll(later_);
    }

    // Another `ambrel <link>`, started and left running.
    QProcess* startLater()
    {
        auto* process = new QProcess;
        later_.push_back(process);
        EXPECT_TRUE(home_.start(*process, QStringLiteral("ambrel"), {kLink}));
        return process;
    }

    // Waits for a later start to end and checks that it handed its link over.
    void expectHandedOver(QProcess& process, int deadlineMs)
    {
        ASSERT_TRUE(process.waitForFinished(deadlineMs)) << "a later start still runs";
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(kHandedOver)) << output.toStdString();
    }

    QString log() const { return home_.log(); }

    // ambrel processes serving this test's home, found through /proc so a relaunched or detached one counts too.
    int ambrelProcesses() const
    {
        const QString program = QFileInfo(testing_support::programPath(QStringLiteral("ambrel"))).canonicalFilePath();
        const QByteArray homeEntry = "AMBREL_HOME=" + QFile::encodeName(home_.path());
        int count = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program) continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(homeEntry)) ++count;
        }
        return count;
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
    std::vector<QProcess*> later_;
};

TEST_F(SingleInstanceRaceTest, StartsRacingAStalledInstanceHandOverOnceItAnswersAndNoneRunsBesideIt)
{
    const pid_t first = static_cast<pid_t>(app_.processId());
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    QProcess* second = startLater();
    QProcess* third = startLater();
    // The instance is held for three seconds, longer than any answer could be waited for on a timeout.
    EXPECT_FALSE(waitFor(
        [&] { return second->state() == QProcess::NotRunning || third->state() == QProcess::NotRunning; }, 3000))
        << "a later start ended while the instance could not answer";
    ASSERT_EQ(::kill(first, SIGCONT), 0);

    expectHandedOver(*second, 10000);
    expectHandedOver(*third, 10000);
    EXPECT_EQ(ambrelProcesses(), 1);
    EXPECT_TRUE(waitFor([&] { return log().count(QStringLiteral("🔗 widget deep link: devices")) == 2; }, 5000))
        << log().right(2000).toStdString();

    // The instance kept its socket: one more start reaches it at once.
    expectHandedOver(*startLater(), 5000);
    EXPECT_EQ(app_.state(), QProcess::Running);
}

TEST_F(SingleInstanceRaceTest, AStartAfterTheRunFolderWasRemovedReachesTheSameInstance)
{
    // The running app and the simulator go on writing their files there, and a file made between the listing and
    // the folder's removal leaves it standing: removed again until it is gone.
    bool removed = false;
    ASSERT_TRUE(waitFor(
        [&] { return removed || (removed = QDir(home_.path() + QStringLiteral("/run")).removeRecursively()); }, 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("listening there again"), 10000));

    expectHandedOver(*startLater(), 10000);
    EXPECT_EQ(ambrelProcesses(), 1);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("🔗 widget deep link: devices"), 5000));
    EXPECT_FALSE(log().contains(QStringLiteral("Previous session did not terminate cleanly"))) << log().toStdString();
}

TEST_F(SingleInstanceRaceTest, AStartWaitingOnAHolderThatNeverListensTakesOverWhenTheHolderDies)
{
    // As during a relaunch: the holder still has the lock but no longer listens.
    const pid_t first = static_cast<pid_t>(app_.processId());
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    ASSERT_TRUE(QFile::remove(home_.path() + QStringLiteral("/run/io.tarnwick.ambrel.app")));
    QProcess* second = startLater();
    EXPECT_FALSE(waitFor([&] { return second->state() == QProcess::NotRunning; }, 1000))
        << "the later start neither runs beside the holder nor gives up at once";

    const qsizetype sessions = log().count(QStringLiteral("🚀 SESSION START"));
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(app_.waitForFinished(5000));
    EXPECT_TRUE(waitFor([&] { return log().count(QStringLiteral("🚀 SESSION START")) > sessions; }, 15000))
        << log().right(2000).toStdString();
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(ambrelProcesses(), 1);
    EXPECT_TRUE(waitFor([&] { return log().count(QStringLiteral("🔗 widget deep link: devices")) == 1; }, 5000));
    expectHandedOver(*startLater(), 5000);
}

TEST_F(SingleInstanceRaceTest, ALinkTooLongIsRefusedAtOnceByItsStartAndTheInstanceReadsLinksAsWritten)
{
    // Longer than the instance takes: the start says so itself instead of waiting on the instance.
    QProcess tooLong;
    const QString link = QStringLiteral("ambrel://widget/") + QString(20 * 1024, u'a');
    ASSERT_TRUE(home_.start(tooLong, QStringLiteral("ambrel"), {link}));
    ASSERT_TRUE(tooLong.waitForFinished(10000)) << "the start still waits";
    const QString output = QString::fromUtf8(tooLong.readAll());
    EXPECT_EQ(tooLong.exitCode(), 2) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("too long"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("did not take the request"))) << output.toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("request longer than"))) << "nothing was sent";

    // The scheme arrives as typed, so an upper-case one is no widget link.
    QProcess upper;
    ASSERT_TRUE(home_.start(upper, QStringLiteral("ambrel"), {QStringLiteral("AMBREL://widget/open")}));
    expectHandedOver(upper, 10000);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("🔗 deep link: ignoring unknown scheme AMBREL"), 5000));
    EXPECT_FALSE(log().contains(QStringLiteral("🔗 widget deep link: open")));
    EXPECT_EQ(app_.state(), QProcess::Running);
}

} // namespace
