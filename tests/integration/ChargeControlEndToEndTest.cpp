// ambrel-sim, ambrel and the helper it registers as separate processes: charge management switched on from
// outside while the app runs, the battery held at the limit, sailing back before charging resumes, a write the
// firmware refuses once, and a forced discharge that outlives a killed app.

#include "integration/SystemProcesses.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing_support::SystemHome;

struct Mac {
    double percent = 0; // as the app reads it: whole percents
    bool charging = false;
    bool onAC = false;
    qint64 currentMa = 0;
    bool inhibited = false;
};

class ChargeControlEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-apple-silicon-charging")));
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("78")}), 0);
        ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
    }

    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    QJsonObject status() const { return home_.simulatorJson({QStringLiteral("status")}); }
    Mac mac() const
    {
        const QJsonObject machine = status();
        const QJsonObject battery = machine.value(QStringLiteral("battery")).toObject();
        return {battery.value(QStringLiteral("percent")).toDouble(),
                battery.value(QStringLiteral("isCharging")).toBool(),
                machine.value(QStringLiteral("adapter")).toObject().value(QStringLiteral("onAC")).toBool(),
                battery.value(QStringLiteral("currentMa")).toInteger(), testing_support::chargeInhibited(machine)};
    }
    bool macBecomes(const std::function<bool(const Mac&)>& wanted, int deadlineMs) const
    {
        return testing_support::waitFor([&] { return wanted(mac()); }, deadlineMs);
    }
    QString smcRead(const QString& key) const
    {
        QProcess process;
        process.setProcessEnvironment(home_.environment());
        process.start(testing_support::programPath(QStringLiteral("ambrel-sim")),
                      {QStringLiteral("smc"), QStringLiteral("read"), key});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    int writeDefault(const QString& key, const QString& type, const QString& value) const
    {
        return home_.writeAppDefault(key, type, value);
    }
    // Occurrences of text in the app's log after the first `from` characters.
    qsizetype logCount(const QString& text, qsizetype from = 0) const { return home_.log().mid(from).count(text); }

    // The app, with charge management switched on from outside and the helper it registers approved.
    void startManagedApp()
    {
        ASSERT_TRUE(home_.startApp(app_, 300));
        ASSERT_EQ(
            writeDefault(QStringLiteral("chargingManageEnabled"), QStringLiteral("-bool"), QStringLiteral("true")), 0);
        ASSERT_TRUE(home_.waitForLogLine(
            QStringLiteral("ChargingService: helper status notRegistered → requiresApproval"), 10000))
            << home_.logTail();
        ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("→ mode=inhibitKeys"), 15000)) << home_.logTail();
    }

    // The managed app with a forced discharge under way: the Mac runs from its battery on AC.
    void startDischargingApp()
    {
        startManagedApp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(writeDefault(QStringLiteral("chargingForceDischargeActive"), QStringLiteral("-bool"),
                               QStringLiteral("true")),
                  0);
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: discharge=true applied via SMC key"), 10000))
            << home_.logTail();
        ASSERT_TRUE(macBecomes([](const Mac& m) { return m.currentMa < 0; }, 5000));
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(ChargeControlEndToEndTest, HoldsAtTheLimitAndSailsBackBeforeChargingResumes)
{
    startManagedApp();
    // Fast enough to reach the limit in seconds, slow enough (a point in about 4 s) that the hold lands at 80 on a
    // loaded machine.
    ASSERT_EQ(home_.simulator({QStringLiteral("speed"), QStringLiteral("15")}), 0);

    ASSERT_TRUE(macBecomes([](const Mac& m) { return m.percent >= 80 && m.inhibited && !m.charging; }, 60000))
        << home_.logTail();
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("ChargingService: decision flip allow=false (pct=80 limit=80"), 5000))
        << home_.logTail();
    // The helper's inhibit write, as the simulated SMC holds it.
    EXPECT_TRUE(smcRead(QStringLiteral("CHTE")).contains(QStringLiteral("01000000")))
        << smcRead(QStringLiteral("CHTE")).toStdString();
    // Held: the level does not climb past the limit.
    EXPECT_FALSE(macBecomes([](const Mac& m) { return m.percent >= 81; }, 3000));

    // Unplugged and plugged in again inside the sailing band: still held.
    const qsizetype mark = home_.log().size();
    ASSERT_EQ(home_.simulator({QStringLiteral("unplug")}), 0);
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("plugged=false)"), 10000)) << home_.logTail();
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("76")}), 0);
    ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return logCount(QStringLiteral("decision flip allow=false (pct=76"), mark) == 1; }, 10000))
        << home_.logTail();
    EXPECT_TRUE(macBecomes([](const Mac& m) { return m.inhibited && m.onAC && !m.charging; }, 5000));
    EXPECT_FALSE(macBecomes([](const Mac& m) { return m.percent >= 77; }, 3000));

    // Below the band charging resumes.
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("74")}), 0);
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("decision flip allow=true (pct=74"), 10000)) << home_.logTail();
    EXPECT_TRUE(macBecomes([](const Mac& m) { return !m.inhibited && m.charging; }, 10000));
}

TEST_F(ChargeControlEndToEndTest, AWriteTheFirmwareRefusesIsSentAgainOnTheNextDecision)
{
    ASSERT_EQ(home_.simulator({QStringLiteral("smc"), QStringLiteral("fail-once"), QStringLiteral("CHTE")}), 0);
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("80")}), 0);
    startManagedApp();

    // The hold is refused; the refusal forgets what was sent, so the next decision sends it again.
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: setChargingAllowed(false) FAILED"), 15000))
        << home_.logTail();
    ASSERT_EQ(home_.simulator({QStringLiteral("speed"), QStringLiteral("40")}), 0);
    EXPECT_TRUE(macBecomes([](const Mac& m) { return m.inhibited && !m.charging; }, 30000)) << home_.logTail();
    EXPECT_GE(logCount(QStringLiteral("decision flip allow=false")), 2) << home_.logTail();
}

TEST_F(ChargeControlEndToEndTest, AKilledAppsForcedDischargeIsReleasedAndARestartReleasesOnce)
{
    startDischargingApp();
    if (HasFatalFailure()) return;

    QElapsedTimer sinceKill;
    sinceKill.start();
    ::kill(static_cast<pid_t>(app_.processId()), SIGKILL);
    app_.waitForFinished(5000);
    EXPECT_TRUE(macBecomes([](const Mac& m) { return m.onAC && m.currentMa >= 0; }, 5000));
    EXPECT_LT(sinceKill.elapsed(), 5000);

    // The user's switch is off now; the next run finds the discharge already gone and says so once.
    ASSERT_EQ(
        writeDefault(QStringLiteral("chargingForceDischargeActive"), QStringLiteral("-bool"), QStringLiteral("false")),
        0);
    const qsizetype mark = home_.log().size();
    ASSERT_TRUE(home_.startApp(app_, 300));
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return logCount(QStringLiteral("ChargingService: discharge=false applied via SMC key"), mark) >= 1; },
        15000))
        << home_.logTail();
    EXPECT_EQ(logCount(QStringLiteral("ChargingService: discharge flip false"), mark), 1) << home_.logTail();
    EXPECT_TRUE(macBecomes([](const Mac& m) { return m.onAC && m.currentMa >= 0; }, 5000));
}

TEST_F(ChargeControlEndToEndTest, QuittingMidDischargeWaitsForTheRelease)
{
    startDischargingApp();
    if (HasFatalFailure()) return;

    const qsizetype mark = home_.log().size();
    ::kill(static_cast<pid_t>(app_.processId()), SIGTERM);
    ASSERT_TRUE(app_.waitForFinished(testing_support::kCleanQuitMs));
    // The release was answered before the process ended, not left to the helper's dead-man rule.
    const QString tail = home_.log().mid(mark);
    EXPECT_TRUE(tail.contains(QStringLiteral("ChargingService: quitting mid-discharge — releasing discharge")))
        << tail.toStdString();
    EXPECT_TRUE(tail.contains(QStringLiteral("ChargingService: discharge=false applied via SMC key")))
        << tail.toStdString();
    EXPECT_TRUE(macBecomes([](const Mac& m) { return m.onAC && m.currentMa >= 0; }, 2000));
}

} // namespace
