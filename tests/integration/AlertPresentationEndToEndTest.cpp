// A low-battery alert on the simulated Mac, as the user meets it: the app's toast path, its sound and the system
// notification the simulated notification centre keeps.

#include "integration/SystemProcesses.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

// Each test gets its own home and a running simulator, and starts the app itself once the
// simulated Mac is in the state it needs.
class AlertPresentationEndToEndTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, possibly
    // with processes that were not started.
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

    // What the app wrote to its standard output so far (the sound player reports there).
    QString output()
    {
        // Reading empties the process's buffer, so the text is gathered in output_. A line seen by
        // one poll therefore stays visible to later ones, and a search covers the whole run, not
        // just what is new.
        output_ += QString::fromUtf8(app_.readAllStandardOutput());
        return output_;
    }
    // The delivered notifications whose body is `body`.
    QJsonArray notificationsWithBody(const QString& body) const
    {
        // Asks the simulator anew through its command-line program on each call, so polling this
        // starts one process per attempt.
        QProcess p;
        p.setProcessEnvironment(home_.environment());
        p.start(testing_support::programPath(QStringLiteral("ambrel-sim")), {QStringLiteral("notifications")});
        QJsonArray matching;
        // A timeout gives the same empty array as no match, so a caller that polls simply tries
        // again.
        if (!p.waitForFinished(10000)) return matching;
        for (const QJsonValue& n : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
            if (n.toObject().value(QStringLiteral("body")).toString() == body) matching.append(n);
        return matching;
    }

    // Declared first so that it is destroyed last, after the processes that use it.
    SystemHome home_;
    QProcess sim_;
    QProcess app_;
    QString output_;
};

TEST_F(AlertPresentationEndToEndTest, CrossingFifteenPercentSoundsAndPostsTheAlertAndThreePercentItsGlowingSuccessor)
{
    ASSERT_EQ(home_.simulator({QStringLiteral("unplug")}), 0);
    ASSERT_TRUE(home_.startApp(app_, 90));
    // Settles at 16 % first, so that the following step to 15 % is a real crossing of the alert's
    // threshold.
    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("16")},
                                  {QStringLiteral("Battery level changed: 16%")}, 5000));

    ASSERT_TRUE(
        home_.commandLogs({QStringLiteral("level"), QStringLiteral("15")},
                          {QStringLiteral("Triggering alert: Low Battery Alert at 15% (Color: Yellow, Position: "
                                          "Top of Screen, Glow: false, Sound: No Sound)")},
                          5000));
    // The 15 % alert's own sound is the silent entry; the player says so.
    EXPECT_TRUE(testing_support::waitFor([&] { return output().contains(QStringLiteral("🔇 No sound to play")); }, 5000))
        << output().toStdString();
    // The predicate assigns to this, so the checks below look at the very array that ended the
    // wait and need no second query.
    QJsonArray posted;
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !(posted = notificationsWithBody(QStringLiteral("Battery level is now 15%"))).isEmpty(); }, 5000));
    const QJsonObject low = posted.first().toObject();
    EXPECT_EQ(low.value(QStringLiteral("title")).toString(), QStringLiteral("🔋 Low Battery"));
    EXPECT_TRUE(low.value(QStringLiteral("identifier")).toString().startsWith(QStringLiteral("alert-")));
    EXPECT_FALSE(low.value(QStringLiteral("sound")).toBool()) << "the app's own sound plays; the notice is silent";

    // 4 % fires the 5 % alert; 3 % the critical one, which glows.
    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("4")},
                                  {QStringLiteral("Triggering alert: Low Battery Alert at 5%")}, 5000));
    // The expected text stops after "Sound: ", so the sound's display name is not fixed here; its
    // file name is checked in the app's output below.
    ASSERT_TRUE(home_.commandLogs({QStringLiteral("level"), QStringLiteral("3")},
                                  {QStringLiteral("Triggering alert: Low Battery Alert at 3% (Color: Red, Position: "
                                                  "Center of Screen, Glow: true, Sound: ")},
                                  5000));
    EXPECT_TRUE(
        testing_support::waitFor([&] { return output().contains(QStringLiteral("ambrel-critical.wav")); }, 5000))
        << "the critical alert's sound was asked for:\n"
        << output().toStdString();
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return !notificationsWithBody(QStringLiteral("Battery level is now 3%")).isEmpty(); }, 5000));
}

} // namespace
