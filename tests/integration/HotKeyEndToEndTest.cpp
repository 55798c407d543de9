// The global shortcut across the real programs: ambrel registers ⌃⌥A on the simulated Mac, `ambrel-sim key` presses
// it, and the app clicks its status item, which opens the dropdown.

#include "integration/SystemProcesses.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

const QString kRegistered = QStringLiteral("Global shortcut registered: ⌃⌥A");
const QString kClicked = QStringLiteral("Global shortcut: status item clicked");

class HotKeyEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
        // A click during onboarding brings the welcome window back instead of the dropdown.
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(HotKeyEndToEndTest, PressingTheGlobalShortcutOpensTheDropdownWithinATenthOfASecond)
{
    ASSERT_TRUE(home_.startApp(app_, 60));
    ASSERT_TRUE(home_.waitForLogLine(kRegistered, 10000));

    // The press runs while this thread watches the log, so the moment the line lands is seen as it happens.
    QProcess press;
    press.setProcessEnvironment(home_.environment());
    press.start(testing_support::programPath(QStringLiteral("ambrel-sim")),
                {QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
    QDateTime shownAt;
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            if (!home_.log().contains(kClicked)) return false;
            shownAt = QDateTime::currentDateTimeUtc();
            return true;
        },
        5000, home_.logPath()))
        << home_.logTail();
    // The press may have ended while the log was watched.
    if (press.state() != QProcess::NotRunning) {
        ASSERT_TRUE(press.waitForFinished(10000));
    }
    const QJsonObject reply = QJsonDocument::fromJson(press.readAllStandardOutput()).object();
    ASSERT_TRUE(reply.value(QStringLiteral("delivered")).toBool()) << QJsonDocument(reply).toJson().toStdString();
    EXPECT_EQ(reply.value(QStringLiteral("pid")).toInteger(), app_.processId());
    const QDateTime pressedAt =
        QDateTime::fromString(reply.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(pressedAt.isValid());

    // From the simulated Mac taking the press to the app's line written after the click has opened the panel.
    const qint64 latencyMs = pressedAt.msecsTo(shownAt);
    EXPECT_GE(latencyMs, 0);
    RecordProperty("pressToDropdownMs", static_cast<int>(latencyMs));
    EXPECT_LE(latencyMs, 100) << "press to dropdown took " << latencyMs << " ms";
}

TEST_F(HotKeyEndToEndTest, ACombinationAnotherProgramHoldsIsReportedAndNothingOpens)
{
    ASSERT_EQ(home_.simulator({QStringLiteral("key"), QStringLiteral("hold"), QStringLiteral("ctrl+opt+a")}), 0);
    ASSERT_TRUE(home_.startApp(app_, 60));
    ASSERT_TRUE(
        home_.waitForLogLine(QStringLiteral("⚠️ Global shortcut registration failed (-9878) for ⌃⌥A"), 10000));

    const QJsonObject reply = home_.simulatorJson({QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
    EXPECT_FALSE(reply.value(QStringLiteral("delivered")).toBool());
    EXPECT_FALSE(home_.log().contains(kClicked));
}

} // namespace
