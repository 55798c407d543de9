// ambrel-sim is stopped (SIGSTOP) under a running ambrel: the app's reads of the
// simulated Mac wait on their own queue, so its main thread keeps answering, and it
// picks the Mac up again once the simulator continues.

#include "app/SingleInstance.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <signal.h>

namespace {

const QString kBin = QString::fromUtf8(AMBREL_BIN_DIR);
const QString kUnavailableLine =
    QStringLiteral("⚠️ Power sources unavailable: keeping the last reading until the next good read");
constexpr qint64 kStallMs = 5000;
// Below 15 % the app polls every 5 s and a read gives up after 2 s, so a read started
// during the stall has failed and been logged within 7 s of its start.
constexpr qint64 kLongestStallMs = 9000;
constexpr int kAnswerWithinMs = 1000;
constexpr qint64 kWholeTestMs = 90000;

class StalledSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.start();
        ASSERT_TRUE(home_.isValid());
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("AMBREL_HOME"), home_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        logPath_ = home_.path() + QStringLiteral("/Library/Application Support/Ambrel/Logs/ambrel.log");
        instanceSocket_ = QDir(platform::Paths::underRoot(home_.path()).runtime())
                              .filePath(QString::fromLatin1(SingleInstance::kSocketName));

        start(sim_, QStringLiteral("ambrel-sim"),
              {QStringLiteral("serve"), QStringLiteral("--scenario"), QStringLiteral("laptop-apple-silicon-battery")});
        ASSERT_TRUE(waitFor([&] { return cli({QStringLiteral("status")}) == 0; }, 10000)) << "simulator never answered";
    }

    void TearDown() override
    {
        // A stopped process would hold its SIGTERM until it continues.
        if (sim_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(sim_.processId()), SIGCONT);
        for (QProcess* p : {&app_, &sim_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
        EXPECT_LT(clock_.elapsed(), kWholeTestMs) << "the whole test took too long";
    }

    void start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kBin + QLatin1Char('/') + program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString();
    }

    int cli(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment_);
        p.start(kBin + QStringLiteral("/ambrel-sim"), arguments);
        if (!p.waitForFinished(10000)) return -1;
        return p.exitCode();
    }

    QString log() const
    {
        QFile f(logPath_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Waits, without sleeping, until condition holds: re-checked whenever the log file
    // changes and on a coarse tick.
    bool waitFor(const std::function<bool()>& condition, int deadlineMs, bool watchLog = false) const
    {
        if (condition()) return true;
        QEventLoop loop;
        QFileSystemWatcher watcher;
        if (watchLog && QFile::exists(logPath_)) {
            watcher.addPath(logPath_);
            QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
                if (condition()) loop.quit();
            });
        }
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (condition()) loop.quit();
        });
        tick.start(50);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(deadlineMs);
        loop.exec();
        return condition();
    }

    // Runs a simulator command and waits for every line to appear in the log after it.
    bool commandLogs(const QStringList& command, const QStringList& lines, int deadlineMs)
    {
        const qsizetype before = log().size();
        if (cli(command) != 0) return false;
        return waitFor(
            [&] {
                const QString fresh = log().mid(before);
                return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fresh.contains(l); });
            },
            deadlineMs, true);
    }

    // One request on the app's single-instance socket, spoken as a second start speaks it:
    // milliseconds until the app confirmed, or -1 when it did not within timeoutMs.
    qint64 handOver(int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        const auto left = [&] { return std::max<int>(1, timeoutMs - static_cast<int>(clock.elapsed())); };
        QLocalSocket socket;
        socket.connectToServer(instanceSocket_);
        if (!socket.waitForConnected(left())) return -1;
        socket.write("{\"urls\":[\"ambrel://widget/devices\"]}\n");
        if (!socket.waitForBytesWritten(left())) return -1;
        QByteArray reply;
        while (!reply.contains('\n')) {
            if (!socket.waitForReadyRead(left())) return -1;
            reply += socket.readAll();
        }
        return reply == "ok\n" ? clock.elapsed() : -1;
    }

    QElapsedTimer clock_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QString logPath_;
    QString instanceSocket_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(StalledSimulatorTest, TheAppAnswersWhileTheSimulatorIsStoppedAndRecoversAfter)
{
    start(app_, QStringLiteral("ambrel"), {QStringLiteral("--quit-after"), QStringLiteral("120")});
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("🚀 SESSION START")); }, 15000, true))
        << "no session line; log:\n"
        << log().toStdString();
    // Polling every 5 s makes sure a read falls inside the stall.
    ASSERT_TRUE(commandLogs({QStringLiteral("level"), QStringLiteral("14")},
                            {QStringLiteral("⚡ Polling interval adjusted to 5.0s (battery at 14%)")}, 10000))
        << log().right(1500).toStdString();
    ASSERT_GE(handOver(kAnswerWithinMs), 0) << "the app does not answer even before the stall";

    const qint64 unavailableBefore = log().count(kUnavailableLine);
    ASSERT_EQ(::kill(static_cast<pid_t>(sim_.processId()), SIGSTOP), 0);
    QElapsedTimer stall;
    stall.start();
    qint64 slowest = 0;
    int answered = 0;
    // At least kStallMs, and on until the app has logged a read that failed during the stall.
    while (stall.elapsed() < kStallMs ||
           (log().count(kUnavailableLine) == unavailableBefore && stall.elapsed() < kLongestStallMs)) {
        const qint64 took = handOver(kAnswerWithinMs);
        ASSERT_GE(took, 0) << "no confirmation within " << kAnswerWithinMs << " ms, " << stall.elapsed()
                           << " ms into the stall";
        slowest = std::max(slowest, took);
        ++answered;
        // Paces the requests; the check is the handover above.
        waitFor([] { return false; }, 200);
    }
    const QString logDuringStall = log();
    ASSERT_EQ(::kill(static_cast<pid_t>(sim_.processId()), SIGCONT), 0);
    RecordProperty("stallMs", static_cast<int>(stall.elapsed()));
    RecordProperty("slowestAnswerMs", static_cast<int>(slowest));
    RecordProperty("answers", answered);
    EXPECT_GE(answered, 10);
    // The poll timer fired, its read gave up, and the result was handled on the main thread.
    EXPECT_EQ(logDuringStall.count(kUnavailableLine), unavailableBefore + 1)
        << logDuringStall.right(1500).toStdString();

    // The next poll reads again, and the simulator's changes reach the app as before.
    EXPECT_TRUE(waitFor(
        [&] { return log().mid(logDuringStall.size()).contains(QStringLiteral("✅ Power sources readable again")); },
        10000, true))
        << "no good read after the stall; log tail:\n"
        << log().right(1500).toStdString();
    EXPECT_TRUE(commandLogs({QStringLiteral("level"), QStringLiteral("33")},
                            {QStringLiteral("Battery level changed: 33%")}, 10000))
        << "no recovery; log tail:\n"
        << log().right(1500).toStdString();
    EXPECT_GE(handOver(kAnswerWithinMs), 0);

    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(10000));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
