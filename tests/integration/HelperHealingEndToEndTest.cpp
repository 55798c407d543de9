// The app keeps its helper working against the simulated Mac's launchd: it waits for the user's approval before
// holding anything, reconnects to a new helper after the running one is killed, reinstalls a wedged helper
// silently once it has stayed silent long enough, and replaces a stale helper.

#include "integration/SystemProcesses.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

using testing_support::SystemHome;

class HelperHealingEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-apple-silicon-charging")));
        // At the limit already, so a working helper holds the battery at once.
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("80")}), 0);
        ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
    }

    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    QJsonObject simJson(const QStringList& arguments) const { return home_.simulatorJson(arguments); }
    bool inhibited() const { return testing_support::chargeInhibited(simJson({QStringLiteral("status")})); }
    // The pid of the helper launchd is running, if any.
    std::optional<qint64> helperPid() const
    {
        const QJsonValue pid =
            simJson({QStringLiteral("helper"), QStringLiteral("status")}).value(QStringLiteral("helperPid"));
        if (!pid.isDouble()) return std::nullopt;
        return pid.toInteger();
    }
    qsizetype logCount(const QString& text, qsizetype from = 0) const { return home_.log().mid(from).count(text); }
    ::testing::AssertionResult logsAfter(qsizetype mark, const QString& text, int deadlineMs) const
    {
        if (testing_support::waitFor([&] { return logCount(text, mark) > 0; }, deadlineMs, home_.logPath()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no \"" << text.toStdString() << "\" within " << deadlineMs << " ms; log tail:\n"
               << home_.logTail(3000);
    }

    // The app with charge management switched on from outside; its helper waits for the user's approval.
    void startAppAwaitingApproval()
    {
        ASSERT_TRUE(home_.startApp(app_, 300));
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("chargingManageEnabled"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
        ASSERT_TRUE(home_.waitForLogLine(
            QStringLiteral("ChargingService: helper status notRegistered → requiresApproval"), 10000));
    }
    // ... approved, probed, and holding the battery at the limit.
    void startHoldingApp()
    {
        startAppAwaitingApproval();
        if (HasFatalFailure()) return;
        ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("→ mode=inhibitKeys"), 15000));
        ASSERT_TRUE(testing_support::waitFor([&] { return inhibited(); }, 10000)) << home_.logTail();
    }
    // A battery reading that changes while staying inside the sailing band: a decision that holds again.
    void nudgeLevel(int percent) const
    {
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QString::number(percent)}), 0);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(HelperHealingEndToEndTest, NothingIsHeldUntilTheUserApprovesTheHelper)
{
    startAppAwaitingApproval();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(testing_support::waitFor([&] { return inhibited(); }, 3000)) << home_.logTail();
    EXPECT_FALSE(helperPid()) << "launchd runs nothing for an unapproved daemon";
    EXPECT_EQ(logCount(QStringLiteral("decision flip allow=false")), 0) << home_.logTail();

    const qsizetype mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
    // The 2 s approval poll sees it.
    EXPECT_TRUE(logsAfter(mark, QStringLiteral("ChargingService: helper status requiresApproval → running"), 6000));
    EXPECT_TRUE(logsAfter(mark, QStringLiteral("ChargingService: SMC charging capabilities — "), 10000));
    EXPECT_TRUE(logsAfter(mark, QStringLiteral("decision flip allow=false (pct=80"), 10000));
    EXPECT_TRUE(testing_support::waitFor([&] { return inhibited(); }, 10000));
    EXPECT_TRUE(helperPid());
}

TEST_F(HelperHealingEndToEndTest, AKilledHelperIsReplacedByTheNextDecisionAndTheBatteryStaysHeld)
{
    startHoldingApp();
    if (HasFatalFailure()) return;
    const std::optional<qint64> killed = helperPid();
    ASSERT_TRUE(killed);

    const qsizetype mark = home_.log().size();
    ASSERT_EQ(::kill(static_cast<pid_t>(*killed), SIGKILL), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return !helperPid(); }, 5000)) << "launchd never saw the crash";
    EXPECT_TRUE(inhibited()) << "the firmware keeps the last write";

    // The dropped connection forgot what was applied: the next decision sends the hold again, and launchd
    // starts a new helper for the new connection.
    nudgeLevel(79);
    EXPECT_TRUE(logsAfter(mark, QStringLiteral("decision flip allow=false (pct=79"), 10000));
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            const auto pid = helperPid();
            return pid && *pid != *killed;
        },
        10000))
        << home_.logTail();
    EXPECT_TRUE(inhibited());
    // A connection that drops between requests costs no strike and no reinstall.
    EXPECT_EQ(logCount(QStringLiteral("failed (strike"), mark), 0) << home_.logTail(3000);
    EXPECT_EQ(logCount(QStringLiteral("reinstall"), mark), 0) << home_.logTail(3000);
}

TEST_F(HelperHealingEndToEndTest, AWedgedHelperIsReinstalledSilentlyAfterThreeStrikesAndThirtySeconds)
{
    startHoldingApp();
    if (HasFatalFailure()) return;

    const qsizetype mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("wedged")}), 0);
    nudgeLevel(79);
    // Each send meets a connection nobody answers: a strike every 5 s watchdog plus the 1 s retry.
    ASSERT_TRUE(logsAfter(mark, QStringLiteral("(reply timeout) failed (strike 1"), 10000));
    ASSERT_TRUE(logsAfter(mark, QStringLiteral("failed (strike 3"), 20000));
    EXPECT_EQ(logCount(QStringLiteral("attempting silent reinstall"), mark), 0) << "three strikes within 30 s";
    ASSERT_TRUE(logsAfter(mark, QStringLiteral("ChargingService: helper unreachable after "), 30000));
    EXPECT_TRUE(logsAfter(mark, QStringLiteral("s — attempting silent reinstall"), 1000));
    ASSERT_TRUE(logsAfter(
        mark, QStringLiteral("ChargingService: helper reinstalled (unregister → wait → register → settle)"), 15000));
    EXPECT_TRUE(
        logsAfter(mark, QStringLiteral("ChargingService: reinstall — registration enabled after 0s settle"), 1000));
    EXPECT_TRUE(inhibited());

    // The helper answers again: the next decision's hold is applied through it.
    const qsizetype healed = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("healthy")}), 0);
    nudgeLevel(78);
    EXPECT_TRUE(logsAfter(healed, QStringLiteral("decision flip allow=false (pct=78"), 10000));
    EXPECT_TRUE(testing_support::waitFor([&] { return helperPid().has_value(); }, 10000));
    EXPECT_FALSE(testing_support::waitFor([&] { return logCount(QStringLiteral("failed (strike"), healed) > 0; }, 7000))
        << home_.logTail(3000);
    EXPECT_TRUE(inhibited());
}

TEST_F(HelperHealingEndToEndTest, AStaleHelperIsReplacedOnceAndItsAnswerInsideTheWindowIgnored)
{
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("stale")}), 0);
    startAppAwaitingApproval();
    if (HasFatalFailure()) return;
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);

    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: stale helper detected (protocol v6"), 10000));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("ChargingService: stale helper — replacing via silent unregister+register"), 5000));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("ChargingService: helper reinstalled (unregister → wait → register → settle)"), 15000));
    // The replacement is just as stale. Its answer usually comes within the 3 s window after the reinstall and is
    // ignored; but the helper hashes the app's image on its first connection, which on a loaded machine (or under a
    // sanitizer) can outlast the window, and then the app asks for a relaunch. Either way: never a second reinstall.
    const QString ignored = QStringLiteral("ChargingService: ignoring stale-version reply inside the reinstall window");
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            return logCount(ignored) > 0 ||
                   logCount(
                       QStringLiteral("ChargingService: helper still stale after reinstall — needs app relaunch")) > 0;
        },
        10000));
    EXPECT_EQ(logCount(QStringLiteral("ChargingService: stale helper — replacing via silent unregister+register")), 1);
    EXPECT_EQ(logCount(QStringLiteral("ChargingService: SMC charging capabilities — ")), 0)
        << "nothing is probed through a helper of an older protocol";
}

} // namespace
