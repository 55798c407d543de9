// The charging debug panel and the settings reset of a developer build, over a real `ambrel-sim` and the helper the
// app registers: the LED lab's probe agrees with the simulated Mac's SMC, a write reaches ACLC, a key the helper
// refuses stays as it was, the restore writes the first byte back; the latch trip releases a running forced
// discharge; and a start that finds the reset marker empties the settings while the energy history and the log stay.

#include "integration/ManagedAppTest.h"

#include "energy/RawDb.h"

#include "app/AmbrelApp.h"
#include "app/SettingsReset.h"
#include "charging/ChargingService.h"
#include "platform/UserDefaults.h"
#include "ui/developer/ChargingDebugTestSection.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ModernSlider.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

#include <string>

using namespace app;
using namespace charging;
using namespace dropdown;
using namespace developer;

namespace {

using testing_support::waitFor;

class DeveloperDataToolsEndToEndTest : public testing_support::ManagedAppTest {
protected:
    ChargingService& charging() { return dropdown().charging; }
    ChargingDebugTestSection* panel(MenuBarDropdownView& view)
    {
        QWidget* section = developerSection(view);
        return section ? section->findChild<ChargingDebugTestSection*>() : nullptr;
    }
    static void press(QWidget* root, const char* name)
    {
        auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // What an `ambrel-sim` command prints; none when it failed.
    std::optional<QString> simText(const QStringList& arguments) const
    {
        QProcess process;
        if (!home_.start(process, QStringLiteral("ambrel-sim"), arguments)) return std::nullopt;
        process.waitForFinished(10000);
        if (process.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(process.readAll());
    }
    // The bytes `ambrel-sim smc read KEY` reports in upper-case hex, or "missing" when it cannot read the key.
    QString simBytes(const QString& key) const
    {
        const std::optional<QString> text = simText({QStringLiteral("smc"), QStringLiteral("read"), key});
        if (!text) return QStringLiteral("missing");
        for (const QString& line : text->split(QLatin1Char('\n'))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() >= 2 && words[0] == QLatin1String("hex")) return words[1].toUpper();
        }
        return QStringLiteral("?");
    }
    // A new probe report, after the one shown now.
    bool awaitReport(const QString& before)
    {
        return waitFor([&] { return charging().cableLight().lastProbeResult() != before; }, 10000);
    }
};

TEST_F(DeveloperDataToolsEndToEndTest, TheLabProbesWritesAndRestoresTheLightThroughTheHelper)
{
    startManagedApp();
    if (HasFatalFailure()) return;
    MenuBarDropdownView view(dropdown());
    // On screen, as in the open dropdown: a view off screen follows no service and no setting.
    view.show();
    ChargingDebugTestSection* lab = panel(view);
    ASSERT_NE(lab, nullptr);

    press(lab, "probeKeysButton");
    ASSERT_TRUE(awaitReport(QString())) << home_.logTail();
    const QStringList lines = charging().cableLight().lastProbeResult().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << charging().cableLight().lastProbeResult().toStdString();
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        SCOPED_TRACE(line.toStdString());
        const QString fromSim = simBytes(words[0]);
        if (words.contains(QStringLiteral("missing"))) {
            EXPECT_EQ(fromSim, QStringLiteral("missing"));
            continue;
        }
        ASSERT_TRUE(words.last().startsWith(QStringLiteral("bytes=")));
        // Sensors move between the two reads; the light's own bytes and the fixed keys must agree exactly.
        if (words[0] == QLatin1String("ACLC") || words[0] == QLatin1String("ACGN") || words[0] == QLatin1String("CHLC"))
            EXPECT_EQ(words.last().mid(6), fromSim);
        else
            EXPECT_EQ(words.last().size() - 6, fromSim.size());
    }
    const std::int64_t original = charging().cableLight().originalValues().at(QStringLiteral("ACLC"));

    // Write to ACLC with the slider: 2, then 4 (the charging colour the app's own light may already show).
    for (const int value : {2, 4}) {
        lab->setLEDWriteValue(value);
        press(lab, "ledWriteButton");
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: LED write ACLC=%1 → OK").arg(value), 10000))
            << home_.logTail();
        EXPECT_EQ(simBytes(QStringLiteral("ACLC")), QStringLiteral("0%1").arg(value));
    }
    // A key outside the helper's table: refused, the SMC untouched, the message in the box.
    const QString acenBefore = simBytes(QStringLiteral("ACEN"));
    lab->setLEDSelectedKey(QStringLiteral("ACEN"));
    lab->setLEDWriteValue(7);
    press(lab, "ledWriteButton");
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: LED write ACEN=7 → FAILED"), 10000))
        << home_.logTail();
    ASSERT_TRUE(waitFor(
        [&] { return charging().cableLight().lastProbeResult().startsWith(QStringLiteral("LED write ACEN")); }, 10000));
    EXPECT_TRUE(charging().cableLight().lastProbeResult().startsWith(QStringLiteral("LED write ACEN=7 → FAILED (")))
        << charging().cableLight().lastProbeResult().toStdString();
    EXPECT_EQ(simBytes(QStringLiteral("ACEN")), acenBefore);

    // Restore: the first byte the probe saw.
    press(lab, "ledRestoreButton");
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("ChargingService: LED write ACLC=%1 → OK").arg(original), 10000))
        << home_.logTail();
    EXPECT_EQ(simBytes(QStringLiteral("ACLC")), QStringLiteral("%1").arg(original, 2, 16, QLatin1Char('0')).toUpper());
}

TEST_F(DeveloperDataToolsEndToEndTest, TrippingTheLatchDuringAForcedDischargeEndsItAndNotifies)
{
    startManagedApp();
    if (HasFatalFailure()) return;
    const auto onAC = [this] {
        return home_.simulatorJson({QStringLiteral("status")})
            .value(QStringLiteral("adapter"))
            .toObject()
            .value(QStringLiteral("onAC"))
            .toBool(true);
    };
    charging().setForceDischargeActive(true);
    ASSERT_TRUE(waitFor([&] { return !onAC(); }, 15000)) << "the Mac runs from its battery\n" << home_.logTail();

    MenuBarDropdownView view(dropdown());
    // On screen, as in the open dropdown: a view off screen follows no service and no setting.
    view.show();
    ChargingDebugTestSection* lab = panel(view);
    ASSERT_NE(lab, nullptr);
    press(lab, "tripLatchRebootButton");

    EXPECT_TRUE(charging().dischargeSafetyLatched());
    platform::UserDefaults& defaults = dropdown().defaults;
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("chargingDischargeSafetyLatched")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("chargingDischargeSafetyReason")), QStringLiteral("rebootLoop"));
    EXPECT_FALSE(charging().forceDischargeActive());
    EXPECT_FALSE(charging().autoDischargeEnabled());
    EXPECT_TRUE(waitFor([&] { return onAC(); }, 15000)) << "the helper ended the discharge\n" << home_.logTail();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("discharge SAFETY LATCH engaged (rebootLoop)"), 5000));
    const auto posted = [this] {
        return simText({QStringLiteral("notifications")})
            .value_or(QString())
            .contains(QStringLiteral("discharge-safety-latch"));
    };
    EXPECT_TRUE(waitFor(posted, 5000)) << simText({QStringLiteral("notifications")}).value_or(QString()).toStdString();

    press(lab, "clearLatchButton");
    EXPECT_FALSE(charging().dischargeSafetyLatched());
    EXPECT_FALSE(defaults.contains(QStringLiteral("chargingDischargeSafetyReason")));
}

TEST_F(DeveloperDataToolsEndToEndTest, AStartThatFindsTheResetMarkerBeginsAfreshAndKeepsTheHistory)
{
    QProcess first;
    ASSERT_TRUE(home_.startApp(first, 2));
    ASSERT_TRUE(first.waitForFinished(30000));
    const platform::Paths paths = platform::Paths::underRoot(home_.path());
    const QString database = paths.applicationSupport() + QStringLiteral("/Ambrel/energy.db");
    ASSERT_TRUE(QFileInfo(database).isFile());
    const QString logBefore = home_.log();
    ASSERT_FALSE(logBefore.isEmpty());
    // A row of history the reset must leave alone, an hour old so no retention rule takes it.
    const std::string keptSample = std::to_string(QDateTime::currentSecsSinceEpoch() - 3600);
    RawDb(database).exec("INSERT INTO samples(ts, bundle_id, energy_impact, window_s, on_battery) VALUES (" +
                         keptSample + ", 'io.example.kept', 1.5, 60, 0);");

    ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                    QStringLiteral("true")),
              0);
    ASSERT_EQ(
        home_.writeAppDefault(QStringLiteral("chargingLimitPercent"), QStringLiteral("-int"), QStringLiteral("70")), 0);
    ASSERT_EQ(
        home_.writeAppDefault(QStringLiteral("developerModeVisible"), QStringLiteral("-bool"), QStringLiteral("true")),
        0);
    // A developer setting that every start of a developer build keeps, unlike developerModeVisible, which every
    // start hides again: only the reset takes it.
    ASSERT_EQ(home_.writeAppDefault(QStringLiteral("testAlertDelay"), QStringLiteral("-int"), QStringLiteral("5")), 0);
    // What the developer action leaves for the next instance.
    QDir().mkpath(QFileInfo(SettingsReset::markerPath(paths)).path());
    QFile marker(SettingsReset::markerPath(paths));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("reset\n");
    marker.close();

    QProcess second;
    ASSERT_TRUE(home_.startApp(second, 3));
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🔴 Reset all settings: removed"), 15000)) << home_.logTail();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_FALSE(QFileInfo::exists(SettingsReset::markerPath(paths)));
    EXPECT_TRUE(home_.log().contains(QStringLiteral("Showing onboarding window..."))) << home_.logTail();

    QFile domain(paths.preferences() + QStringLiteral("/io.tarnwick.ambrel.json"));
    ASSERT_TRUE(domain.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(domain.readAll()).object();

    EXPECT_FALSE(stored.contains(QStringLiteral("chargingLimitPercent")));
    EXPECT_FALSE(stored.value(QStringLiteral("developerModeVisible")).toObject().value(QStringLiteral("bool")).toBool())
        << "stored as true before the reset, hidden again by the start";
    EXPECT_FALSE(stored.contains(QStringLiteral("testAlertDelay")));
    EXPECT_EQ(RawDb(database).one("SELECT bundle_id FROM samples WHERE ts = " + keptSample), "io.example.kept")
        << "the energy history stays";
    const QString log = home_.log();
    EXPECT_TRUE(log.startsWith(logBefore)) << "the log keeps the first run's lines";
    EXPECT_GE(log.indexOf(QStringLiteral("🔴 Reset all settings: removed"), logBefore.size()), logBefore.size())
        << "and goes on past the reset";
}

} // namespace
