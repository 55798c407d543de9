/*
 * Checks a reset of all settings that is split over two runs of the application. request() leaves
 * a marker file, launches a new instance and ends this one on the next turn of the loop;
 * applyPendingReset() in the next run finds the marker, empties the standard domain and removes
 * the marker. The tests play both runs in one process by opening the same defaults file a second
 * time. Launching and quitting are callbacks that just count and record, so nothing is really
 * started or ended.
 */
#include "app/SettingsReset.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace app;
using namespace foundation;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::loggedMessages;

class SettingsResetTest : public ::testing::Test {
protected:
    // Each call opens a new object over the same file in the temporary home. A second one
    // therefore sees what was written to disk, as a newly started process would.
    std::unique_ptr<platform::UserDefaults> openDomain(const QString& name)
    {
        return std::make_unique<platform::UserDefaults>(name, home.paths().preferences() + QLatin1Char('/') + name +
                                                                  QStringLiteral(".json"));
    }
    QString marker() const { return SettingsReset::markerPath(home.paths()); }
    // Drains the log first, so that lines still waiting to be written are not missed.
    QStringList messages()
    {
        log.drain();
        return loggedMessages(log);
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    int launches = 0;
    QStringList terminated;
    // Read by the launch callback when it runs, so a test can change the outcome any time before
    // its request.
    platform::Result<void, QString> launchOutcome = platform::Result<void, QString>::success();
    SettingsReset::Relaunch relaunch{[this] {
                                         ++launches;
                                         return launchOutcome;
                                     },
                                     [this](const QString& reason) { terminated << reason; }};
};

TEST_F(SettingsResetTest, TheRequestMarksTheResetRelaunchesAndQuitsOnTheNextTurn)
{
    auto standard = openDomain(QStringLiteral("io.tarnwick.ambrel"));
    standard->set(QStringLiteral("developerModeVisible"), true);

    SettingsReset::request(home.paths(), log, scheduler, relaunch);

    EXPECT_TRUE(QFileInfo(marker()).isFile());
    EXPECT_TRUE(marker().startsWith(home.paths().applicationSupport() + QStringLiteral("/Ambrel/")));
    EXPECT_EQ(launches, 1);
    EXPECT_THAT(terminated, IsEmpty()) << "the termination waits for the next turn of the loop";
    EXPECT_TRUE(standard->boolForKey(QStringLiteral("developerModeVisible"))) << "this instance resets nothing";
    scheduler.runPending();
    EXPECT_THAT(terminated, ElementsAre(QStringLiteral("Reset all settings: relaunch requested")));
    EXPECT_THAT(messages(), ElementsAre(QStringLiteral("🔴 Resetting ALL app settings to defaults..."),
                                        QStringLiteral("✅ All settings are cleared at the relaunch - relaunching "
                                                       "app...")));
}

TEST_F(SettingsResetTest, AFailedRelaunchKeepsThisInstanceAndTheMarker)
{
    // The launch is still attempted, but its failure must keep the termination from being
    // scheduled; otherwise the user would be left with no running instance.
    launchOutcome = platform::Result<void, QString>::failure(QStringLiteral("exec failed"));
    SettingsReset::request(home.paths(), log, scheduler, relaunch);
    scheduler.runPending();

    EXPECT_THAT(terminated, IsEmpty());
    EXPECT_TRUE(QFileInfo(marker()).isFile()) << "the next start still resets";
    EXPECT_THAT(
        messages().filter(QStringLiteral("relaunch failed")),
        ElementsAre(QStringLiteral("⚠️ Reset all settings: relaunch failed (exec failed) — the settings are "
                                   "reset at the next start")));
}

TEST_F(SettingsResetTest, WithoutAMarkerNothingRelaunchesOrQuits)
{
    // A file where the application's folder should be: the marker cannot be written.
    QDir().mkpath(home.paths().applicationSupport());
    // The marker's path lies inside the Ambrel folder, and a plain file of that name keeps the
    // folder from being created.
    testing_support::writeBytes(home.paths().applicationSupport() + QStringLiteral("/Ambrel"), "not a folder");

    SettingsReset::request(home.paths(), log, scheduler, relaunch);
    scheduler.runPending();

    // The marker has to be written before anything else happens: a relaunch without it would come
    // up with every setting unchanged.
    EXPECT_EQ(launches, 0);
    EXPECT_THAT(terminated, IsEmpty());
    EXPECT_THAT(messages().filter(QStringLiteral("nothing was reset")).size(), 1);
}

TEST_F(SettingsResetTest, TheNextStartEmptiesTheStandardDomainOnlyAndRemovesTheMarker)
{
    auto standard = openDomain(QStringLiteral("io.tarnwick.ambrel"));
    // A registered default is not a stored value. It answers when the key has none, and so it does
    // not count among the values removed.
    standard->registerDefaults({{QStringLiteral("developerModeVisible"), false}});
    // These three stored values are the 3 in the log line checked at the end.
    standard->set(QStringLiteral("developerModeVisible"), true);
    standard->set(QStringLiteral("hasCompletedOnboarding"), true);
    standard->set(QStringLiteral("ambrel_lastExitWasClean"), true); // written by the quitting instance
    // A second domain in the same preferences folder, which the reset must leave alone.
    auto group = openDomain(QStringLiteral("K8ZRW2NQ5T.io.tarnwick.ambrel"));
    group->set(QStringLiteral("widgetConfigurations"), QStringLiteral("kept"));
    // The database lies in the same folder as the marker, so removing the marker must not take the
    // folder's other contents with it.
    const QString database = home.paths().applicationSupport() + QStringLiteral("/Ambrel/energy.db");
    QDir().mkpath(QFileInfo(database).path());
    testing_support::writeBytes(database, "history");

    // Without a marker the call returns false and changes nothing, which is the case of an
    // ordinary start.
    EXPECT_FALSE(SettingsReset::applyPendingReset(home.paths(), *standard, log)) << "no marker, no reset";
    EXPECT_TRUE(standard->boolForKey(QStringLiteral("hasCompletedOnboarding")));

    SettingsReset::request(home.paths(), log, scheduler, relaunch);
    // Stands for the relaunched instance: it is opened after the request and registers its
    // defaults before the reset is applied.
    auto relaunched = openDomain(QStringLiteral("io.tarnwick.ambrel"));
    relaunched->registerDefaults({{QStringLiteral("developerModeVisible"), false}});
    EXPECT_TRUE(SettingsReset::applyPendingReset(home.paths(), *relaunched, log));

    EXPECT_TRUE(relaunched->persistentDomain().empty());
    // The stored true is gone, so the registered false answers.
    EXPECT_FALSE(relaunched->boolForKey(QStringLiteral("developerModeVisible")));
    // Opened once more from the file, because the check above would also pass if just the copy in
    // memory had been emptied.
    EXPECT_TRUE(openDomain(QStringLiteral("io.tarnwick.ambrel"))->persistentDomain().empty()) << "on disk too";
    EXPECT_FALSE(QFileInfo::exists(marker())) << "one shot";
    EXPECT_EQ(openDomain(QStringLiteral("K8ZRW2NQ5T.io.tarnwick.ambrel"))
                  ->stringForKey(QStringLiteral("widgetConfigurations")),
              QStringLiteral("kept"));
    EXPECT_EQ(testing_support::readBytes(database), QByteArray("history"));
    EXPECT_THAT(messages().filter(QStringLiteral("removed 3 stored values of io.tarnwick.ambrel")).size(), 1);
    // The marker went with the first reset, so settings stored from now on survive the following
    // starts.
    EXPECT_FALSE(SettingsReset::applyPendingReset(home.paths(), *relaunched, log)) << "not again";
}

} // namespace
