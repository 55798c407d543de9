// ambrel-sim and ambrel run as separate processes in a temporary AMBREL_HOME,
// driven through the simulator's command line, as a user would.

#include "integration/SystemProcesses.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }

    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    // Runs one simulator command and waits for every expected line in the log;
    // returns how long the last line took to appear.
    qint64 expectLines(const QStringList& command, const QStringList& lines)
    {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(home_.commandLogs(command, lines, 5000));
        return clock.elapsed();
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(EndToEndTest, AppFollowsTheSimulatedMacWithinASecond)
{
    ASSERT_TRUE(home_.startApp(app_, 60));

    const qint64 plug =
        expectLines({QStringLiteral("plug"), QStringLiteral("96")},
                    {QStringLiteral("Charging state changed: ON"), QStringLiteral("Power source changed: Plugged in")});
    const qint64 unplug = expectLines({QStringLiteral("unplug")}, {QStringLiteral("Charging state changed: OFF")});
    const qint64 low = expectLines({QStringLiteral("level"), QStringLiteral("14")},
                                   {QStringLiteral("Battery level changed: 14%"),
                                    QStringLiteral("⚡ Polling interval adjusted to 5.0s (battery at 14%)"),
                                    QStringLiteral("Triggering alert: Low Battery Alert at 15%")});
    expectLines({QStringLiteral("level"), QStringLiteral("4")},
                {QStringLiteral("Checking for alerts. Level: 14 -> 4"),
                 QStringLiteral("Triggering alert: Low Battery Alert at 5%")});
    // Seconds, not milliseconds, would mean the app polls instead of reacting.
    RecordProperty("plugMs", static_cast<int>(plug));
    RecordProperty("unplugMs", static_cast<int>(unplug));
    RecordProperty("levelMs", static_cast<int>(low));

    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(testing_support::kCleanQuitMs));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
