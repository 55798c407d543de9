// ambrel-sim is stopped (SIGSTOP) under a running ambrel: the app's reads of the
// simulated Mac wait on their own queue, so its main thread keeps answering, and it
// picks the Mac up again once the simulator continues.

#include "app/SingleInstance.h"
#include "integration/SystemProcesses.h"
#include "platform/Paths.h"
#include "platform/sim/SocketSimChannel.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

using namespace app;

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

const QString kUnavailableLine =
    QStringLiteral("⚠️ Power sources unavailable: keeping the last reading until the next good read");
constexpr qint64 kStallMs = 5000;
// Below 15 % the app polls every 5 s and a read gives up after the channel's reply timeout, so a read started
// during the stall has failed and been logged within 5 s plus that timeout of its start. The requests share one
// connection, so others in flight before it (the helper's status, asked each time the app becomes active, as each
// hand-over below makes it) may each hold it for a reply timeout first.
constexpr qint64 kLongestStallMs = 7000 + 3 * platform::SocketSimChannel::kDefaultReplyTimeout.count();
constexpr int kAnswerWithinMs = 1000;
constexpr qint64 kWholeTestMs = 90000;

class StalledSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.start();
        ASSERT_TRUE(home_.isValid());
        instanceSocket_ = QDir(platform::Paths::underRoot(home_.path()).runtime())
                              .filePath(QString::fromLatin1(SingleInstance::kSocketName));
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }

    void TearDown() override
    {
        // A stopped process would hold its SIGTERM until it continues.
        if (sim_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(sim_.processId()), SIGCONT);
        testing_support::stop(app_);
        testing_support::stop(sim_);
        EXPECT_LT(clock_.elapsed(), kWholeTestMs) << "the whole test took too long";
    }

    QString log() const { return home_.log(); }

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
    SystemHome home_;
    QString instanceSocket_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(StalledSimulatorTest, TheAppAnswersWhileTheSimulatorIsStoppedAndRecoversAfter)
{
    ASSERT_TRUE(home_.startApp(app_, 120));
    // Polling every 5 s makes sure a read falls inside the stall.
    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("14")},
                                  {QStringLiteral("⚡ Polling interval adjusted to 5.0s (battery at 14%)")}, 10000));
    // The launch's own look at the menu bar asks the simulated Mac once, on the main thread; the stall tests the
    // running app, so it begins after that.
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("Menu bar icon [launch]"), 10000));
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
                           << " ms into the stall\n"
                           << home_.logTail();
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
        10000, home_.logPath()))
        << "no good read after the stall; log tail:\n"
        << log().right(1500).toStdString();
    EXPECT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("33")},
                                  {QStringLiteral("Battery level changed: 33%")}, 10000))
        << "no recovery";
    EXPECT_GE(handOver(kAnswerWithinMs), 0);

    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(testing_support::kCleanQuitMs));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
