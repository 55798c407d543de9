// ambrel-sim, ambrel and its helper as separate processes: with sleep prevention and charge management on, the app
// holds an idle-sleep assertion on the simulated Mac while it charges toward the limit, and lets it go at the limit.

#include "integration/SystemProcesses.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

class SleepPreventionEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("laptop-apple-silicon-charging")));
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("77")}), 0);
        ASSERT_EQ(home_.simulator({QStringLiteral("plug"), QStringLiteral("96")}), 0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    QJsonObject status() const { return home_.simulatorJson({QStringLiteral("status")}); }
    // The names of the assertions the simulated Mac holds, as `ambrel-sim status` lists them.
    QStringList assertions() const
    {
        QStringList names;
        for (const QJsonValue& a : status().value(QStringLiteral("powerAssertions")).toArray())
            names << a.toObject().value(QStringLiteral("type")).toString() + QLatin1Char('/') +
                         a.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    int percent() const
    {
        return status().value(QStringLiteral("battery")).toObject().value(QStringLiteral("percent")).toInt();
    }
    int writeDefault(const QString& key, const QString& type, const QString& value) const
    {
        return home_.writeAppDefault(key, type, value);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(SleepPreventionEndToEndTest, TheAssertionIsHeldWhileChargingTowardTheLimitAndReleasedThere)
{
    const QString held = QStringLiteral("PreventUserIdleSystemSleep/Ambrel — charging to limit");
    ASSERT_TRUE(home_.startApp(app_, 300));
    ASSERT_EQ(
        writeDefault(QStringLiteral("chargingSleepPreventionEnabled"), QStringLiteral("-bool"), QStringLiteral("true")),
        0);
    ASSERT_EQ(writeDefault(QStringLiteral("chargingManageEnabled"), QStringLiteral("-bool"), QStringLiteral("true")),
              0);
    ASSERT_TRUE(
        home_.waitForLogLine(QStringLiteral("ChargingService: helper status notRegistered → requiresApproval"), 10000))
        << home_.logTail();
    ASSERT_EQ(home_.simulator({QStringLiteral("helper"), QStringLiteral("approve")}), 0);
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("→ mode=inhibitKeys"), 15000)) << home_.logTail();

    ASSERT_TRUE(testing_support::waitFor([&] { return assertions() == QStringList{held}; }, 10000))
        << assertions().join(QLatin1Char(',')).toStdString();
    EXPECT_LT(percent(), 80);

    // Charging on to the limit, faster: there the hold begins and the assertion goes.
    ASSERT_EQ(home_.simulator({QStringLiteral("speed"), QStringLiteral("40")}), 0);
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: decision flip allow=false (pct=80"), 60000))
        << home_.logTail();
    EXPECT_TRUE(testing_support::waitFor([&] { return assertions().isEmpty(); }, 10000))
        << assertions().join(QLatin1Char(',')).toStdString();

    // The light shows the hold.
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            return status().value(QStringLiteral("adapter")).toObject().value(QStringLiteral("light")).toString() ==
                   QStringLiteral("green");
        },
        10000));
}

} // namespace
