// Later starts of ambrel against a running instance that is slow to answer or has lost its run folder:
// every start ends with its links handed over, and exactly one ambrel runs for the home.

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

const QString kBin = QString::fromUtf8(AMBREL_BIN_DIR);
const QString kLink = QStringLiteral("ambrel://widget/devices");
const QString kHandedOver = QStringLiteral("ambrel: handed to the running instance");

class SingleInstanceRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("AMBREL_HOME"), home_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        logPath_ = home_.path() + QStringLiteral("/Library/Application Support/Ambrel/Logs/ambrel.log");
        start(sim_, QStringLiteral("ambrel-sim"),
              {QStringLiteral("serve"), QStringLiteral("--scenario"), QStringLiteral("laptop-apple-silicon-battery")});
        ASSERT_TRUE(waitFor([&] { return simStatus() == 0; }, 10000)) << "simulator never answered";

        start(app_, QStringLiteral("ambrel"), {QStringLiteral("--quit-after"), QStringLiteral("120")});
        ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("🚀 SESSION START")); }, 15000))
            << "no session line; log:\n"
            << log().toStdString();
    }

    void TearDown() override
    {
        if (app_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(app_.processId()), SIGCONT);
        for (QProcess* p : later_)
            p->kill();
        for (QProcess* p : {&app_, &sim_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
        qDeleteAll(later_);
    }

    void start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kBin + QLatin1Char('/') + program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString();
    }

    // Another `ambrel <link>`, started and left running.
    QProcess* startLater()
    {
        auto* process = new QProcess;
        later_.push_back(process);
        start(*process, QStringLiteral("ambrel"), {kLink});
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

    int simStatus()
    {
        QProcess p;
        p.setProcessEnvironment(environment_);
        p.start(kBin + QStringLiteral("/ambrel-sim"), {QStringLiteral("status")});
        if (!p.waitForFinished(10000)) return -1;
        return p.exitCode();
    }

    QString log() const
    {
        QFile f(logPath_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // ambrel processes serving this test's home, found through /proc so a relaunched or detached one counts too.
    int ambrelProcesses() const
    {
        const QString program = QFileInfo(kBin + QStringLiteral("/ambrel")).canonicalFilePath();
        const QByteArray homeEntry = "AMBREL_HOME=" + QFile::encodeName(home_.path());
        int count = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program) continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(homeEntry)) ++count;
        }
        return count;
    }

    // Re-checks condition on a coarse tick until it holds or the deadline passes.
    static bool waitFor(const std::function<bool()>& condition, int deadlineMs)
    {
        if (condition()) return true;
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (condition()) loop.quit();
        });
        tick.start(50);
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        return condition();
    }

    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QString logPath_;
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
    ASSERT_TRUE(QDir(home_.path() + QStringLiteral("/run")).removeRecursively());
    EXPECT_TRUE(waitFor([&] { return log().contains(QStringLiteral("listening there again")); }, 10000))
        << log().right(2000).toStdString();

    expectHandedOver(*startLater(), 10000);
    EXPECT_EQ(ambrelProcesses(), 1);
    EXPECT_TRUE(waitFor([&] { return log().contains(QStringLiteral("🔗 widget deep link: devices")); }, 5000));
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

} // namespace
