// ambrel run against an ambrel-sim that is killed under it: the app says so once, starts a
// simulator again as at start-up, and follows the new one.

#include "integration/SystemProcesses.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

const QString kLossLine = QStringLiteral("Lost the simulated Mac at ");

class SimulatorLossTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
        // The simulator the app started is detached; it must not outlive the test's home.
        home_.simulator({QStringLiteral("shutdown")});
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(SimulatorLossTest, AKilledSimulatorIsLoggedOnceAndTheAppFollowsTheNextOne)
{
    // The default scenario, as the app itself starts.
    ASSERT_TRUE(home_.startSimulator(sim_, {}));
    ASSERT_TRUE(home_.startApp(app_, 60));

    sim_.kill();
    ASSERT_TRUE(sim_.waitForFinished(5000));
    ASSERT_TRUE(home_.waitForLogLine(kLossLine, 5000));

    // The app starts the next simulator itself, as it does at start-up.
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("✅ The simulated Mac at "), 15000))
        << "the app never saw a simulator again";
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("42")}), 0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Battery level changed: 42%"), 5000));

    EXPECT_EQ(home_.log().count(kLossLine), 1) << "one line per loss";
    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(testing_support::kCleanQuitMs));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
