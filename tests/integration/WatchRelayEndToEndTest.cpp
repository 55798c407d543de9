// The Watch relay across the real programs: the simulated Mac carries a phone with a watch, the relay reads the
// watch through the phone's lockdown shim and the device service lists it; plugging, locking and a new level made
// with `ambrel-sim` reach ambrel.log.

#include "integration/SystemProcesses.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

const QString kPhone = QStringLiteral("00008110-001A2B3C4D5E6F01");
const QString kWatch = QStringLiteral("00008301-0A1B2C3D4E5F6071");

class WatchRelayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("phone-with-watch")));
        for (const char* key : {"hasCompletedOnboarding", "appleWatchRelayEnabled"})
            ASSERT_EQ(home_.writeAppDefault(QString::fromLatin1(key), QStringLiteral("-bool"), QStringLiteral("true")),
                      0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    // The phone's cable out and in again: the plug-in asks for a quick read.
    void replug()
    {
        ASSERT_EQ(home_.simulator({QStringLiteral("phone"), QStringLiteral("unplug"), kPhone}), 0);
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("Watch relay: phone …5E6F01 unplugged"), 10000));
        ASSERT_EQ(home_.simulator({QStringLiteral("phone"), QStringLiteral("plug"), kPhone}), 0);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(WatchRelayEndToEndTest, TheWatchIsReadThroughItsPhoneAndFollowsThePhone)
{
    ASSERT_TRUE(home_.startApp(app_, 90));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Watch relay: started"), 10000));
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("Watch relay: USB phone …5E6F01: watch …5F6071 47% not charging"), 15000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("  + appeared: Office Watch (47%, companionProxy)"), 10000));

    // A new level shows at the next read, which the plug-in brings forward.
    ASSERT_EQ(home_.simulator({QStringLiteral("watch"), QStringLiteral("set"), kWatch, QStringLiteral("level=31")}), 0);
    replug();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Watch relay: phone …5E6F01 plugged in"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("watch …5F6071 31% not charging"), 15000));

    // A locked phone answers with its lockdown code.
    ASSERT_EQ(home_.simulator({QStringLiteral("phone"), QStringLiteral("lock"), kPhone, QStringLiteral("on")}), 0);
    replug();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("lockdown -17)"), 15000));
}

// Turned on while the app runs, the relay starts without the app waiting on the simulator, which would end it.
TEST_F(WatchRelayEndToEndTest, TurnedOnWhileTheAppRunsTheRelayStartsAndTheAppLivesOn)
{
    ASSERT_EQ(home_.writeAppDefault(QStringLiteral("appleWatchRelayEnabled"), QStringLiteral("-bool"),
                                    QStringLiteral("false")),
              0);
    ASSERT_TRUE(home_.startApp(app_, 90));
    ASSERT_FALSE(home_.log().contains(QStringLiteral("Watch relay: started")));
    ASSERT_EQ(home_.writeAppDefault(QStringLiteral("appleWatchRelayEnabled"), QStringLiteral("-bool"),
                                    QStringLiteral("true")),
              0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Watch relay: started"), 10000)) << home_.logTail();
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("Watch relay: USB phone …5E6F01: watch …5F6071 47% not charging"), 15000))
        << home_.logTail();
    EXPECT_EQ(app_.state(), QProcess::Running) << home_.logTail();
}

} // namespace
