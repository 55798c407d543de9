// The charger check across the real programs: the simulated Mac carries a charger and a marked cable; a plug-in
// logs the reading and records the pair; a plain cable records a second pair; both survive a restart.

#include "integration/SystemProcesses.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

const QString kMarkedPair = QStringLiteral("usbC|1452:4418:96|m1452:4419");
const QString kPlainPair = QStringLiteral("usbC|1452:4418:96|5a");
// The settle steps take 10 s of real time; the recording comes with the last.
constexpr int kRecordedMs = 40000;

class ChargerCheckEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-usbc-marked-cable")));
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    // Whether the running app's battery service last saw the Mac on battery: it logs the plug state it starts
    // with (only when plugged in) before its "initialized" line, and every change after it.
    bool appSeesUnplugged() const
    {
        const QString log = home_.log();
        const qsizetype started = log.lastIndexOf(QStringLiteral("BatteryService initialized"));
        if (started < 0) return false;
        const qsizetype on = log.lastIndexOf(QStringLiteral("Charging state changed: ON"));
        return on < log.lastIndexOf(QStringLiteral("Charging state changed: OFF")) ||
               on < log.lastIndexOf(QStringLiteral("IOKit power source notifications registered"), started);
    }

    // Plugs back in only once the app has seen the cable go: on a loaded machine both changes could otherwise
    // reach it in one power-source read, and it would see no plug-in at all.
    void replug()
    {
        ASSERT_EQ(home_.simulator({QStringLiteral("unplug")}), 0);
        ASSERT_TRUE(testing_support::waitFor([&] { return appSeesUnplugged(); }, 30000)) << home_.logTail();
        ASSERT_EQ(home_.simulator({QStringLiteral("plug")}), 0);
    }

    // The ids of the stored history, as `ambrel-sim defaults read` prints the data value (hex).
    QStringList storedPairs() const
    {
        QProcess p;
        p.setProcessEnvironment(home_.environment());
        p.start(QStringLiteral(AMBREL_BIN_DIR "/ambrel-sim"),
                {QStringLiteral("defaults"), QStringLiteral("read"), QStringLiteral("io.tarnwick.ambrel"),
                 QStringLiteral("chargerCheckHistory.v2")});
        if (!p.waitForFinished(10000)) return {};
        const QByteArray hex = p.readAllStandardOutput().trimmed();
        QStringList ids;
        for (const QJsonValue& entry : QJsonDocument::fromJson(QByteArray::fromHex(hex)).array())
            ids << entry.toObject().value(QStringLiteral("id")).toString();
        ids.sort();
        return ids;
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(ChargerCheckEndToEndTest, APlugInRecordsThePairAndEveryPairOutlivesARestart)
{
    ASSERT_TRUE(home_.startApp(app_, 120));
    replug();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("Charger Check: connector=usbC charger menuMax=94W negotiated=96W "
                                                    "nameplate=96W only5V=false vid=1452 pid=4418"),
                                     10000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("| cable marked 5.0A/20.0V active=false"), 10000));
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("Charger Check: new pair recorded (") + kMarkedPair + ")", kRecordedMs));

    // The same charger on a cable without a marker is a pair of its own.
    ASSERT_EQ(home_.simulator({QStringLiteral("cable"), QStringLiteral("plain")}), 0);
    replug();
    EXPECT_TRUE(
        home_.waitForLogLine(QStringLiteral("Charger Check: new pair recorded (") + kPlainPair + ")", kRecordedMs));
    // The line is logged as the pair is recorded, just before the history is stored.
    const QStringList both{kPlainPair, kMarkedPair};
    EXPECT_TRUE(testing_support::waitFor([&] { return storedPairs() == both; }, 5000));
    EXPECT_EQ(storedPairs(), both);

    // A new process loads both; its own plug-in updates the plain pair instead of recording it again.
    testing_support::stop(app_);
    const qsizetype before = home_.log().size();
    ASSERT_TRUE(home_.startApp(app_, 120));
    replug();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("| cable 5A (inferred from charger offer)"), 10000));
    EXPECT_EQ(storedPairs(), (QStringList{kPlainPair, kMarkedPair}));
    EXPECT_FALSE(home_.log().mid(before).contains(QStringLiteral("new pair recorded")));
}

} // namespace
