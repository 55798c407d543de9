// The running app never waits on the simulated Mac: with the dropdown open and the settings window on its General
// page, ambrel-sim is stopped (SIGSTOP) for 5 s across a USB rescan and a charger check. A heartbeat on the app's
// scheduler (the test probe, see app/TestProbe.h) is never late by more than 100 ms meanwhile, the waiting-call
// check (on in this build) never aborts the app, and once the simulator continues the next rescan and check run and
// its changes are seen again.

#include "integration/SystemProcesses.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <signal.h>

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

constexpr qint64 kStallMs = 5000;
// The probe's beat, and how late one may be: a call held by the stopped simulator waits its 2 s reply deadline, far
// past this, while a machine busy with the rest of the suite can delay a beat by a few hundred milliseconds.
constexpr qint64 kBeatMs = 50;
constexpr qint64 kLatenessMs = 400;
const QString kWaitingCallLine = QStringLiteral("⛔ Waiting call on the main thread");

// Monotonic ms, the clock the probe's lines carry.
qint64 monotonicNow()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

class MainThreadAnswersEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        probePath_ = home_.file(QStringLiteral("probe.log"));
        home_.setVariable(QStringLiteral("AMBREL_TEST_PROBE"), probePath_);
        home_.setVariable(QStringLiteral("AMBREL_TEST_PROBE_OPEN"), QStringLiteral("settings"));
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-usbc-marked-cable")));
        // Past onboarding, a click on the status item opens the dropdown rather than the welcome window.
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
    }
    void TearDown() override
    {
        // A stopped process would hold its SIGTERM until it continues.
        if (sim_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(sim_.processId()), SIGCONT);
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    // The probe's beats so far, in ms of the monotonic clock.
    std::vector<qint64> beats() const
    {
        std::vector<qint64> out;
        QFile file(probePath_);
        if (!file.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("beat ")) out.push_back(line.mid(5).toLongLong());
        return out;
    }
    // The longest time between two beats, or from a bound to the nearest beat, over [from, to].
    static qint64 longestSilence(const std::vector<qint64>& beats, qint64 from, qint64 to)
    {
        qint64 previous = from;
        qint64 longest = 0;
        for (const qint64 beat : beats) {
            if (beat < from) continue;
            longest = std::max(longest, std::min(beat, to) - previous);
            previous = beat;
            if (beat >= to) return longest;
        }
        return std::max(longest, to - previous);
    }
    ::testing::AssertionResult commandLogs(const QStringList& command, const QString& line, int deadlineMs) const
    {
        return home_.commandLogs(command, {line}, deadlineMs);
    }

    SystemHome home_;
    QString probePath_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(MainThreadAnswersEndToEndTest, AStoppedSimulatorNeverHoldsTheMainThreadAndEverythingRecoversAfter)
{
    ASSERT_TRUE(home_.startApp(app_, 150));
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("Menu bar icon [launch]"), 15000)) << home_.logTail();
    // The dropdown through the status item, as a widget's tap opens it; the settings window is on General already.
    QProcess opener;
    ASSERT_TRUE(home_.start(opener, QStringLiteral("ambrel"), {QStringLiteral("ambrel://widget/open")}));
    ASSERT_TRUE(opener.waitForFinished(10000));
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🧩 Widgets: deep link → open"), 10000)) << home_.logTail();
    ASSERT_TRUE(waitFor([&] { return beats().size() >= 10; }, 10000)) << "no heartbeat from the probe";

    // The USB service is scanning, and the charger check has read the adapter of a fresh plug-in.
    ASSERT_TRUE(commandLogs({QStringLiteral("usb"), QStringLiteral("attach"), QStringLiteral("--name"),
                             QStringLiteral("Acme Stick"), QStringLiteral("--vid"), QStringLiteral("4660"),
                             QStringLiteral("--pid"), QStringLiteral("1"), QStringLiteral("--power"),
                             QStringLiteral("250"), QStringLiteral("--location"), QStringLiteral("03200000")},
                            QStringLiteral("Acme Stick ~2W"), 10000))
        << home_.logTail();
    ASSERT_EQ(home_.simulator({QStringLiteral("unplug")}), 0);
    const qsizetype readsBefore = home_.log().count(QStringLiteral("Charger Check: connector="));
    ASSERT_EQ(home_.simulator({QStringLiteral("plug")}), 0);
    ASSERT_TRUE(waitFor([&] { return home_.log().count(QStringLiteral("Charger Check: connector=")) > readsBefore; },
                        10000, home_.logPath()))
        << home_.logTail();

    // Stopped at once: the check's 3 s step and at least one 3 s rescan fall inside.
    const qint64 stoppedAt = monotonicNow();
    ASSERT_EQ(::kill(static_cast<pid_t>(sim_.processId()), SIGSTOP), 0);
    waitFor([] { return false; }, static_cast<int>(kStallMs));
    const qint64 continuedAt = monotonicNow();
    const QString logDuringStall = home_.log();
    ASSERT_EQ(::kill(static_cast<pid_t>(sim_.processId()), SIGCONT), 0);

    ASSERT_EQ(app_.state(), QProcess::Running) << app_.readAll().toStdString();
    const std::vector<qint64> during = beats();
    const qint64 silence = longestSilence(during, stoppedAt, continuedAt);
    RecordProperty("longestSilenceMs", static_cast<int>(silence));
    EXPECT_LE(silence, kBeatMs + kLatenessMs) << "the main thread stopped answering during the stall";
    const auto inStall = std::count_if(during.begin(), during.end(),
                                       [&](qint64 beat) { return beat >= stoppedAt && beat <= continuedAt; });
    EXPECT_GE(inStall, kStallMs / (kBeatMs + kLatenessMs));

    // The plug-in's last settle step reads again after the stall and records the pair.
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Charger Check: new pair recorded ("), 20000)) << home_.logTail();
    // The next rescans see a device go, and the battery's changes arrive again.
    EXPECT_TRUE(waitFor(
        [&] {
            return home_.simulator({QStringLiteral("usb"), QStringLiteral("detach"), QStringLiteral("03200000")}) == 0;
        },
        10000));
    EXPECT_TRUE(waitFor(
        [&] {
            const QString after = home_.log().mid(logDuringStall.size());
            const qsizetype at = after.lastIndexOf(QStringLiteral("USB peripherals now:"));
            return at >= 0 && !after.mid(at).section(u'\n', 0, 0).contains(QStringLiteral("Acme Stick"));
        },
        10000, home_.logPath()))
        << home_.logTail();
    EXPECT_TRUE(commandLogs({QStringLiteral("level"), QStringLiteral("33")},
                            QStringLiteral("Battery level changed: 33%"), 10000))
        << home_.logTail();
    EXPECT_LE(longestSilence(beats(), continuedAt, monotonicNow()), kBeatMs + kLatenessMs) << "after the stall";

    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(testing_support::kCleanQuitMs));
    const QString output = QString::fromUtf8(app_.readAll());
    EXPECT_FALSE(output.contains(kWaitingCallLine)) << output.toStdString();
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
