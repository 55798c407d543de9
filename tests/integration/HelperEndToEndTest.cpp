// ambrel-sim, the helper it starts on demand, and `ambrel --helper` as separate processes: the
// charge-control writes reach the simulated battery, a dropped client's forced discharge is
// released, a stranger gets nothing (not on a connection it inherited from the app either, and
// without holding up the app's calls), and the helper is reached again after its idle exit.

#include "integration/SystemProcesses.h"

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

using testing_support::SystemHome;

// The exit code stays -1 when the program did not start, crashed or ran past the deadline, which
// no expected status equals.
struct Finished {
    int exitCode = -1;
    QString output;
};

// A negative current means the battery is being drained. The defaults, which also result from a
// status that is not readable JSON, satisfy none of the conditions the tests wait for: each one
// needs charging, external power or a negative current.
struct Battery {
    bool charging = false;
    bool onAC = false;
    qint64 currentMa = 0;
};

// Each test gets its own home, simulator and approved helper, with the adapter plugged in, so no
// charge state or helper log carries over from one test to the next.
class HelperEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
        ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
        // The first call registers the helper, which then waits for the user's approval.
        const Finished first = ambrel({QStringLiteral("helperInfo")});
        // Status 3 stands for a call that got no answer; the copied app further down ends with it
        // too. Here it proves that the helper does not serve anyone before the approval.
        ASSERT_EQ(first.exitCode, 3) << first.output.toStdString();
        EXPECT_TRUE(first.output.contains(QStringLiteral("approve it with: ambrel-sim helper approve")))
            << first.output.toStdString();
        // The tests call the helper straight away, so the approval has to be in place before SetUp
        // returns.
        ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
    }

    void TearDown() override { testing_support::stop(sim_); }

    Finished runProgram(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(home_.environment());
        // With the channels merged, a test can match an answer or an error message in the same
        // text, and a failed check prints both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        Finished run;
        // A program still running after 20 s keeps the code -1 and is killed when the process
        // object goes out of scope.
        if (process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }
    Finished ambrel(QStringList arguments) const
    {
        arguments.prepend(QStringLiteral("--helper"));
        return runProgram(testing_support::programPath(QStringLiteral("ambrel")), arguments);
    }

    Battery battery() const
    {
        // Every reading runs ambrel-sim anew, so the state comes from the simulator and not from
        // what the helper claims to have done.
        const Finished status =
            runProgram(testing_support::programPath(QStringLiteral("ambrel-sim")), {QStringLiteral("status")});
        const QJsonObject machine = QJsonDocument::fromJson(status.output.toUtf8()).object();
        const QJsonObject b = machine.value(QStringLiteral("battery")).toObject();
        return {b.value(QStringLiteral("isCharging")).toBool(),
                machine.value(QStringLiteral("adapter")).toObject().value(QStringLiteral("onAC")).toBool(),
                b.value(QStringLiteral("currentMa")).toInteger()};
    }
    bool batteryBecomes(const std::function<bool(const Battery&)>& wanted, int deadlineMs) const
    {
        // The condition is polled with a fresh reading each time, because a write reaches the
        // battery some time after the client has its answer.
        return testing_support::waitFor([&] { return wanted(battery()); }, deadlineMs);
    }

    QString helperSocket() const
    {
        return platform::Paths::underRoot(home_.path())
            .machServiceSocket(QString::fromLatin1(helperproto::kServiceName), false);
    }
    // A helperInfo call that must be answered: how long it took.
    qint64 timedHelperInfo() const
    {
        // The time includes starting the ambrel process, so a single figure says little; the tests
        // compare it with an earlier one from the same machine.
        QElapsedTimer timer;
        timer.start();
        const Finished info = ambrel({QStringLiteral("helperInfo")});
        // EXPECT is used because gtest's fatal ASSERT macros need a function returning void.
        EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
        EXPECT_EQ(info.output.trimmed(), QStringLiteral("protocol 7, helper 1.4.0"));
        return timer.elapsed();
    }

    QString helperLog() const
    {
        QFile file(QDir(platform::Paths::underRoot(home_.path()).runtime())
                       .filePath(QStringLiteral("io.tarnwick.ambrel.helper.log")));
        // The file is read from its start on each call. One that cannot be opened gives an empty
        // text, so callers that poll simply try again.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    SystemHome home_;
    QProcess sim_;
};

TEST_F(HelperEndToEndTest, InhibitStopsTheChargeAndAllowResumesIt)
{
    // The charge must be running first, or the later wait for it to stop would succeed without the
    // inhibit.
    ASSERT_TRUE(batteryBecomes([](const Battery& b) { return b.charging; }, 5000));

    const Finished inhibit = ambrel({QStringLiteral("setChargingAllowed"), QStringLiteral("false")});
    EXPECT_EQ(inhibit.exitCode, 0) << inhibit.output.toStdString();
    EXPECT_EQ(inhibit.output.trimmed(), QStringLiteral("success: true"));
    // External power must still be present: this tells an inhibited charge from an unplugged
    // adapter.
    EXPECT_TRUE(batteryBecomes([](const Battery& b) { return !b.charging && b.onAC; }, 5000));
    const Finished read = ambrel({QStringLiteral("chargingAllowed")});
    EXPECT_EQ(read.output.trimmed(), QStringLiteral("allowed: false"));

    EXPECT_EQ(ambrel({QStringLiteral("setChargingAllowed"), QStringLiteral("true")}).exitCode, 0);
    EXPECT_TRUE(batteryBecomes([](const Battery& b) { return b.charging; }, 5000));
}

TEST_F(HelperEndToEndTest, AForcedDischargeEndsWithinFiveSecondsOfTheClientsExit)
{
    const Finished discharge = ambrel({QStringLiteral("setBatteryDischarge"), QStringLiteral("true")});
    ASSERT_EQ(discharge.exitCode, 0) << discharge.output.toStdString();
    // The client has already exited when ambrel() returns, so the clock starts just after its
    // connection ended.
    QElapsedTimer sinceExit;
    sinceExit.start();
    // The drain has to be seen before its end is awaited, or a discharge that never began would
    // pass as released.
    EXPECT_TRUE(batteryBecomes([](const Battery& b) { return b.currentMa < 0; }, 2000));
    // The CLI released nothing: the helper's dead-man rule does.
    EXPECT_TRUE(batteryBecomes([](const Battery& b) { return b.onAC && b.currentMa >= 0; }, 5000));
    // The two waits could add up to 7 s (2 + 5); this check holds them together to less than 5 s.
    EXPECT_LT(sinceExit.elapsed(), 5000);
}

TEST_F(HelperEndToEndTest, AKilledClientsDischargeIsReleased)
{
    QProcess client;
    ASSERT_TRUE(
        home_.start(client, QStringLiteral("ambrel"),
                    {QStringLiteral("--helper"), QStringLiteral("setBatteryDischarge"), QStringLiteral("true")}));
    ASSERT_TRUE(batteryBecomes([](const Battery& b) { return b.currentMa < 0; }, 5000));
    QElapsedTimer sinceKill;
    sinceKill.start();
    // The client may have ended by itself by now. Its process id would then be 0, and kill with 0
    // signals the test's whole process group.
    if (client.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(client.processId()), SIGKILL);
    client.waitForFinished(5000);
    EXPECT_TRUE(batteryBecomes([](const Battery& b) { return b.onAC && b.currentMa >= 0; }, 5000));
    EXPECT_LT(sinceKill.elapsed(), 5000);
}

TEST_F(HelperEndToEndTest, ACopyOfTheAppElsewhereGetsNoReplyAndIsLogged)
{
    const QString copy = home_.file(QStringLiteral("elsewhere/ambrel"));
    // QFile::copy does not create missing folders, so the parent is made first. The copy has the
    // same bytes as the registered program and differs in its path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(QFile::copy(testing_support::programPath(QStringLiteral("ambrel")), copy));

    const Finished stranger = runProgram(copy, {QStringLiteral("--helper"), QStringLiteral("helperInfo")});
    EXPECT_EQ(stranger.exitCode, 3) << stranger.output.toStdString();
    EXPECT_FALSE(stranger.output.contains(QStringLiteral("protocol 7")));
    // The helper writes its log from another process, so the line is awaited rather than read
    // once.
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return helperLog().contains(QStringLiteral("Refused a connection from pid")); }, 5000))
        << helperLog().toStdString();

    // The registered app is still served.
    const Finished info = ambrel({QStringLiteral("helperInfo")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.output.trimmed(), QStringLiteral("protocol 7, helper 1.4.0"));
}

// The process that connected turns into the registered app; the child that kept the connection is
// still a stranger, and its write is refused.
TEST_F(HelperEndToEndTest, AWriteOnAConnectionInheritedFromTheAppIsRefused)
{
    // The charge is running before the probe starts, so a write that got through would show as a
    // stopped charge at the end.
    ASSERT_TRUE(batteryBecomes([](const Battery& b) { return b.charging; }, 5000));
    QProcess probe;
    ASSERT_TRUE(home_.start(
        probe, QStringLiteral("ambrel-xpc-probe"),
        {QStringLiteral("inherit"), helperSocket(), testing_support::programPath(QStringLiteral("ambrel"))}));
    QString said;
    const bool done = testing_support::waitFor(
        [&] {
            // Output can arrive in pieces; they are collected until a newline marks the answer as
            // complete.
            said += QString::fromUtf8(probe.readAll());
            return said.contains(QLatin1Char('\n'));
        },
        15000);
    probe.kill(); // the app it became, held stopped
    probe.waitForFinished(5000);
    // The result is asserted only after the probe has been killed and reaped, so a timeout leaves
    // no stopped process behind.
    ASSERT_TRUE(done) << helperLog().toStdString();
    EXPECT_EQ(said.trimmed(), QStringLiteral("closed")) << helperLog().toStdString();

    EXPECT_TRUE(helperLog().contains(QStringLiteral("Refused a connection from pid"))) << helperLog().toStdString();
    // Both views are checked: the helper still reports charging as allowed, and the simulated
    // battery is in fact charging.
    EXPECT_EQ(ambrel({QStringLiteral("chargingAllowed")}).output.trimmed(), QStringLiteral("allowed: true"));
    EXPECT_TRUE(battery().charging);
}

// launchd's socket stays where the app finds it when the helper ends for want of clients.
TEST_F(HelperEndToEndTest, TheHelperIsReachedAgainAfterItsIdleExit)
{
    const qint64 normal = timedHelperInfo();
    // The log line is written while the helper is still running, so the simulator must also have
    // stopped reporting its pid. Otherwise the next call might reach the old process. The 45 s
    // leave room beyond the 30 s idle time.
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            return helperLog().contains(QStringLiteral("no client for 30 s; exiting")) &&
                   !home_.simulatorJson({QStringLiteral("helper"), QStringLiteral("status")})
                        .contains(QStringLiteral("helperPid"));
        },
        45000))
        << helperLog().toStdString();
    // This call includes starting the helper again. If the first took 200 ms, this one must stay
    // below 2200 ms.
    EXPECT_LT(timedHelperInfo(), normal + 2000);
}

// Executables too large to digest at once, each a new file, do not stall the helper's only thread.
TEST_F(HelperEndToEndTest, StrangersWithHugeExecutablesDoNotHoldUpTheAppsCalls)
{
    timedHelperInfo(); // the helper runs and knows the app's digest
    // The second call is the baseline, free of the helper's start and of the first digest.
    const qint64 normal = timedHelperInfo();
    constexpr int kStrangers = 6;
    constexpr qint64 kHugeBytes = qint64(300) * 1024 * 1024; // under the helper's 512 MB limit
    std::vector<std::unique_ptr<QProcess>> strangers;
    for (int i = 0; i < kStrangers; ++i) {
        // A folder for each copy makes it a separate file, so a digest known for one path does not
        // serve for the next.
        const QString copy = home_.file(QStringLiteral("huge-%1/ambrel-xpc-probe").arg(i));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(QFile::copy(testing_support::programPath(QStringLiteral("ambrel-xpc-probe")), copy));
        QFile file(copy);
        ASSERT_TRUE(file.resize(kHugeBytes)); // sparse: costs no disk, still read in full
        // QProcess can be neither copied nor moved, so the vector holds pointers and may grow
        // while processes run.
        auto& process = *strangers.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(home_.environment());
        process.start(copy, {QStringLiteral("hold"), helperSocket()});
    }
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            // The timing below means something only once all six strangers are connected. Peeking
            // leaves the output in the buffer, so repeated checks see the same text.
            return std::all_of(strangers.begin(), strangers.end(), [](const std::unique_ptr<QProcess>& p) {
                return p->canReadLine() || p->peek(16).contains("connected");
            });
        },
        10000));

    // The strangers still hold their connections here; they are stopped only after the
    // measurement.
    EXPECT_LT(timedHelperInfo(), normal + 2000);
    for (auto& stranger : strangers)
        testing_support::stop(*stranger);
}

// A stranger that connects again and again is refused every time, in a few log lines, not one per refusal.
TEST_F(HelperEndToEndTest, RepeatedRefusalsLogAFewLinesNotOnePerConnection)
{
    constexpr int kConnections = 300;
    const Finished flood = runProgram(testing_support::programPath(QStringLiteral("ambrel-xpc-probe")),
                                      {QStringLiteral("flood"), helperSocket(), QString::number(kConnections)});
    EXPECT_EQ(flood.output.trimmed(), QStringLiteral("flooded"));
    const QStringList lines = helperLog().split(QLatin1Char('\n'));
    // Ignoring case counts both the "Refused a connection" lines and any line that has the word in
    // lower case.
    const auto refusals = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("refused"), Qt::CaseInsensitive);
    });
    EXPECT_GE(refusals, 1);
    // With 300 connections, one line per refusal would give about 300; the lower bound of 1 makes
    // sure that they are not passed over in silence.
    EXPECT_LE(refusals, 20) << helperLog().toStdString();
    EXPECT_EQ(ambrel({QStringLiteral("helperInfo")}).exitCode, 0);
}

TEST_F(HelperEndToEndTest, ExitStatusesTellAnswersFailuresAndUsageApart)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* output;
    };
    // Status 0 is an answered call, 1 a well-formed call that reports failure, and 2 a command
    // line that is rejected. So a limit of 49 gives 1, while "maybe" for a boolean, a missing
    // second limit and an unknown name give 2.
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "setFirmwareManagedChargeLimit UPPER LOWER"},
        {{QStringLiteral("probeSMCKeys"), QStringLiteral("CHTE,ZZZZ")}, 0, "CHTE  ok size="},
        {{QStringLiteral("setFirmwareChargeLimit"), QStringLiteral("49")}, 1, "success: false"},
        {{QStringLiteral("setChargingAllowed"), QStringLiteral("maybe")}, 2, "must be true or false"},
        {{QStringLiteral("setFirmwareManagedChargeLimit"), QStringLiteral("80")}, 2, "usage: ambrel --helper"},
        {{QStringLiteral("frobnicate")}, 2, "unknown call"},
    };
    for (const Case& c : cases) {
        // The trace adds the arguments to a failure message, since all cases share the same two
        // checks.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = ambrel(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.output))) << run.output.toStdString();
    }
}

} // namespace
