/*
 * Checks how a Platform is put together: what it answers when built with no capabilities, where
 * its user defaults are stored, and how one is created by kind. Most tests build it directly on a
 * temporary home and a manual scheduler. The last one goes through Platform::create and uses a
 * real simulator reached over a socket, which it must shut down itself.
 */
#include "platform/Platform.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "support/TempHome.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The home comes first and is destroyed last, after every platform a test has built on it.
class PlatformTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    ManualScheduler scheduler;
};

TEST_F(PlatformTest, CapabilitiesNotGivenAreExplicitlyUnsupported)
{
    Platform platform(home.paths(), scheduler, {});
    EXPECT_FALSE(platform.powerSources().copySnapshot());
    EXPECT_TRUE(platform.registry().matchingServices(QStringLiteral("AppleSMC")).empty());
    // Starts at 1 so that the zero checked below proves that a refused open clears the caller's
    // handle.
    SmcUserClient::Connection connection = 1;
    EXPECT_NE(platform.smcUserClient().open(1, 0, &connection), kKernSuccess);
    EXPECT_EQ(connection, 0u);
    EXPECT_EQ(platform.systemInfo().operatingSystemVersion().major, 15);
    EXPECT_TRUE(platform.workspace().runningApplications().empty());
    EXPECT_TRUE(platform.displays().onlineDisplays().empty());
    EXPECT_EQ(&platform.scheduler(), &scheduler);
}

TEST_F(PlatformTest, DefaultsDomainsLiveInTheirMacLikeFiles)
{
    Platform platform(home.paths(), scheduler, {});
    platform.standardUserDefaults().set(QStringLiteral("launchAtLogin"), true);
    EXPECT_TRUE(QFile::exists(home.paths().preferences() + QStringLiteral("/io.tarnwick.ambrel.json")));
    // The same object has to come back each time; two objects over one file would not see each
    // other's values in memory.
    EXPECT_EQ(&platform.standardUserDefaults(), &platform.standardUserDefaults());

    // The app group's domain is stored in the group container, apart from the other domains in the
    // preferences folder.
    UserDefaults* group = platform.userDefaultsSuite(QString::fromLatin1(Paths::kAppGroup));
    ASSERT_NE(group, nullptr);
    group->set(QStringLiteral("widgetBackgroundStyle"), QStringLiteral("clear"));
    EXPECT_TRUE(QFile::exists(home.paths().groupContainer() +
                              QStringLiteral("/Library/Preferences/K8ZRW2NQ5T.io.tarnwick.ambrel.json")));
    EXPECT_EQ(platform.userDefaultsSuite(QString::fromLatin1(Paths::kAppGroup)), group);

    UserDefaults* other = platform.userDefaultsSuite(QStringLiteral("io.tarnwick.ambrel.devtools"));
    ASSERT_NE(other, nullptr);
    // Only the path is compared, as nothing has been written to this suite.
    EXPECT_EQ(other->filePath(), home.paths().preferences() + QStringLiteral("/io.tarnwick.ambrel.devtools.json"));
}

TEST_F(PlatformTest, SuiteNamesThatAreNotSuitesOpenNothing)
{
    Platform platform(home.paths(), scheduler, {});
    // "io.tarnwick.ambrel" is the standard domain, whose file already has an owner. Names with a
    // slash or made of dots could point outside the preferences folder. Callers get a null pointer
    // and must check for it.
    for (const char* name : {"", "io.tarnwick.ambrel", "../escape", "a/b", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform.userDefaultsSuite(QString::fromLatin1(name)), nullptr);
    }
}

TEST_F(PlatformTest, KindsByNameAndTheLinuxPlatformIsNotThereYet)
{
    EXPECT_EQ(Platform::kindFromName(QStringLiteral("sim")), Platform::Kind::Sim);
    EXPECT_EQ(Platform::kindFromName(QStringLiteral("linux")), Platform::Kind::Linux);
    EXPECT_EQ(Platform::kindFromName(QStringLiteral("mac")), std::nullopt);

    // The name is recognised, yet creation fails with a message and gives no platform.
    const auto linuxPlatform = Platform::create(Platform::Kind::Linux, home.paths(), scheduler);
    ASSERT_FALSE(linuxPlatform);
    EXPECT_TRUE(linuxPlatform.error().contains(QStringLiteral("not available yet")));
}

TEST_F(PlatformTest, SimPlatformStartsASimulatorWhenNoneServesAndSharesARunningOne)
{
    QStringList log;
    auto logSink = [&log](const QString& line) { log << line; };
    auto first = Platform::create(Platform::Kind::Sim, home.paths(), scheduler, logSink);
    ASSERT_TRUE(first) << first.error().toStdString();
    // The path follows from the home's runtime folder, so every platform created on the same home
    // looks for its simulator in the same place.
    const QString socketPath = SocketSimChannel::socketPath(home.paths().runtime());
    // Whatever happens below, the simulator started here does not outlive the test by its idle time.
    const auto shutdown =
        qScopeGuard([&] { (void)SocketSimChannel(socketPath).call(QString::fromLatin1(simproto::kShutdown)); });

    // Starting a simulator writes one log line. The count therefore shows below whether a second
    // one was started: it must still be 1.
    EXPECT_EQ(log.size(), 1);
    const auto snapshot = first.value()->powerSources().copySnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->descriptions.empty());
    EXPECT_GE(first.value()->systemInfo().operatingSystemVersion().major, 15);

    // Created after the guard, so it is destroyed before the simulator is told to shut down.
    auto second = Platform::create(Platform::Kind::Sim, home.paths(), scheduler, logSink);
    ASSERT_TRUE(second) << second.error().toStdString();
    EXPECT_EQ(log.size(), 1) << "the running simulator is used, not a second one";
    EXPECT_TRUE(second.value()->powerSources().copySnapshot());
}

} // namespace
