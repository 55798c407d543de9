/*
 * Checks how Platform behaves with some or none of its backends. Without a backend most
 * capabilities still give an object, which answers with nothing, with an error or with a
 * cancellation, while the status bar is null. Other tests cover what is built on first use, the
 * order of destruction and the file behind each defaults domain. The manual scheduler runs posted
 * work only when a test tells it to, which separates an answer given later from one given within
 * the call.
 */
#include "platform/Platform.h"

#include "fakes/FakeStatusBar.h"
#include "fakes/FakeXpcConnection.h"
#include "platform/ManualScheduler.h"
#include "platform/StatusBar.h"
#include "support/TempHome.h"

#include <QtCore/QFile>

#include <thread>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The platform keeps a reference to the scheduler. Each test makes its platform as a local, so it
// is gone before these members are.
class PlatformTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    ManualScheduler scheduler;
};

TEST_F(PlatformTest, CapabilitiesNotGivenAreExplicitlyUnsupported)
{
    QStringList log;
    // The last argument receives the log lines. The list is declared first, so it outlives the
    // platform that writes to it.
    Platform platform(home.paths(), scheduler, {}, [&log](const QString& line) { log << line; });
    EXPECT_FALSE(platform.powerSources().copySnapshot());
    EXPECT_TRUE(platform.registry().matchingServices(QStringLiteral("AppleSMC")).empty());
    // Starts at 1 so that the 0 expected below proves that a failed open() clears the connection.
    SmcUserClient::Connection connection = 1;
    EXPECT_NE(platform.smcUserClient().open(1, 0, &connection), kKernSuccess);
    EXPECT_EQ(connection, 0u);
    EXPECT_EQ(platform.systemInfo().operatingSystemVersion().major, 15);
    EXPECT_TRUE(platform.workspace().runningApplications().empty());
    EXPECT_TRUE(platform.displays().onlineDisplays().empty());
    // The factory can be called even without audio; it is the player it returns that is null, so
    // callers have to check each player.
    EXPECT_EQ(platform.audioPlayerFactory()(), nullptr) << "no audio output: every player is null";
    EXPECT_FALSE(platform.mailComposer().isAvailable());
    EXPECT_EQ(platform.mailComposer().compose({}).error(), MailComposeError::unavailable);
    EXPECT_EQ(platform.statusBar(), nullptr);
    EXPECT_EQ(&platform.scheduler(), &scheduler);

    platform.fileRevealer().reveal(QStringLiteral("/tmp/ambrel-logs.txt"));
    // One line in total also shows that none of the calls above wrote to the log.
    ASSERT_EQ(log.size(), 1) << "a file that cannot be shown is at least named";
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("/tmp/ambrel-logs.txt")));
}

TEST_F(PlatformTest, WithoutAWidgetHostReloadsGoNowhereAndTheListFailsOnAWorker)
{
    Platform platform(home.paths(), scheduler, {});
    bool heard = false;
    // Even an observer in the same process hears nothing when there is no widget host.
    platform.darwinNotifyCenter().addObserver(QStringLiteral("n"), [&] { heard = true; });
    platform.darwinNotifyCenter().post(QStringLiteral("n"));
    platform.widgetCenter().reloadAllTimelines();

    // Three states: no answer yet, answered with an error (false) and answered with a list (true).
    std::optional<bool> listed;
    std::thread::id thread;
    platform.widgetCenter().getCurrentConfigurations([&](auto answer) {
        listed = static_cast<bool>(answer);
        thread = std::this_thread::get_id();
    });
    // The callback writes both variables on a worker thread, so they may be read only after this
    // wait.
    platform.backgroundWork().waitUntilIdle();
    EXPECT_FALSE(heard);
    EXPECT_EQ(listed, false);
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(PlatformTest, WithoutASavePanelEveryPanelAnswersCancelledLaterAndIsLogged)
{
    QStringList log;
    Platform platform(home.paths(), scheduler, {}, [&log](const QString& line) { log << line; });
    int answers = 0;
    // Starts with a text, so that the missing value expected later can only come from the
    // callback.
    std::optional<QString> chosen = QStringLiteral("unset");
    // Kept until the end of the test, so the owner is still alive when the answer arrives.
    auto owner = std::make_shared<int>(0);
    platform.savePanel().run({QStringLiteral("export.json"), {QStringLiteral("json")}}, owner,
                             [&](std::optional<QString> path) {
                                 ++answers;
                                 chosen = path;
                             });
    EXPECT_EQ(answers, 0) << "never inside run()";
    scheduler.runPending();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(chosen, std::nullopt);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("export.json")));
}

TEST(SavePanelExtension, TheFirstAllowedExtensionIsAddedToANameWithoutOne)
{
    const QStringList json{QStringLiteral("json")};
    EXPECT_EQ(SavePanel::withAllowedExtension(QStringLiteral("/a/report"), json), QStringLiteral("/a/report.json"));
    // The extension is compared without regard to case, and the name keeps its own spelling.
    EXPECT_EQ(SavePanel::withAllowedExtension(QStringLiteral("/a/report.JSON"), json),
              QStringLiteral("/a/report.JSON"));
    // An extension that is not allowed stays as part of the name, and the allowed one is added
    // after it.
    EXPECT_EQ(SavePanel::withAllowedExtension(QStringLiteral("/a/report.txt"), json),
              QStringLiteral("/a/report.txt.json"));
    // Without a list of extensions there is nothing to add.
    EXPECT_EQ(SavePanel::withAllowedExtension(QStringLiteral("/a/report"), {}), QStringLiteral("/a/report"));
    // No path stays no path and does not turn into a bare ".json".
    EXPECT_EQ(SavePanel::withAllowedExtension(QString(), json), QString());
}

TEST_F(PlatformTest, StatusBarIsBuiltOnceOnFirstUseOverTheStandardDefaults)
{
    int made = 0;
    UserDefaults* given = nullptr;
    Platform::Backends backends;
    // The backend is a function and not a finished bar, because the bar needs the defaults that
    // the platform opens itself.
    backends.statusBar = [&](UserDefaults& defaults) {
        ++made;
        given = &defaults;
        return std::make_unique<FakeStatusBar>(&defaults);
    };
    Platform platform(home.paths(), scheduler, std::move(backends));
    // Constructing the platform alone must not build the bar.
    EXPECT_EQ(made, 0);

    StatusBar* bar = platform.statusBar();
    ASSERT_NE(bar, nullptr);
    // The second call returns the stored bar, so the count stays at 1.
    EXPECT_EQ(platform.statusBar(), bar);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(given, &platform.standardUserDefaults());
}

TEST_F(PlatformTest, SharedPartOfTheBackendsGoesAfterThem)
{
    // Plays the part that several backends use in common, such as a connection. Its destructor
    // writes through order, so that must be set before the object can go.
    struct Shared {
        std::vector<QString>* order = nullptr;
        ~Shared() { order->push_back(QStringLiteral("shared")); }
    };
    struct Sources final : PowerSources {
        std::vector<QString>* order;
        explicit Sources(std::vector<QString>* o) : order(o) {}
        ~Sources() override { order->push_back(QStringLiteral("power sources")); }
        std::optional<PowerSourcesSnapshot> copySnapshot() override { return std::nullopt; }
        std::optional<PowerSourcesReading> copySnapshotWithBatteryTemperature() override { return std::nullopt; }
    };
    std::vector<QString> order;
    {
        Platform::Backends backends;
        auto shared = std::make_shared<Shared>();
        shared->order = &order;
        // Moved and not copied: a reference left in this block would outlive the platform and move
        // the "shared" entry for another reason than the one tested.
        backends.keepAlive = std::move(shared);
        backends.powerSources = std::make_unique<Sources>(&order);
        Platform platform(home.paths(), scheduler, std::move(backends));
    }
    // The backend is destroyed while the shared part still exists, so its destructor may use it.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("power sources"), QStringLiteral("shared")}));
}

TEST_F(PlatformTest, DefaultsDomainsLiveInTheirMacLikeFiles)
{
    Platform platform(home.paths(), scheduler, {});
    // The application's domain is written in bursts, the group's at once (the widget extension reads it).
    platform.standardUserDefaults().set(QStringLiteral("launchAtLogin"), true);
    // set() has only planned the write; the file appears once the scheduler's time has moved on by
    // the delay.
    EXPECT_FALSE(QFile::exists(home.paths().preferences() + QStringLiteral("/io.tarnwick.ambrel.json")));
    scheduler.advance(UserDefaults::kCoalescedWriteDelay);
    EXPECT_TRUE(QFile::exists(home.paths().preferences() + QStringLiteral("/io.tarnwick.ambrel.json")));
    // Repeated calls must give one object, or two copies of a domain could overwrite each other's
    // file.
    EXPECT_EQ(&platform.standardUserDefaults(), &platform.standardUserDefaults());

    UserDefaults* group = platform.userDefaultsSuite(QString::fromLatin1(Paths::kAppGroup));
    ASSERT_NE(group, nullptr);
    group->set(QStringLiteral("widgetBackgroundStyle"), QStringLiteral("clear"));
    // The time was not advanced after set(), so the write happened within the call.
    EXPECT_TRUE(QFile::exists(home.paths().groupContainer() +
                              QStringLiteral("/Library/Preferences/K8ZRW2NQ5T.io.tarnwick.ambrel.json")));
    EXPECT_EQ(platform.userDefaultsSuite(QString::fromLatin1(Paths::kAppGroup)), group);

    UserDefaults* other = platform.userDefaultsSuite(QStringLiteral("io.tarnwick.ambrel.devtools"));
    ASSERT_NE(other, nullptr);
    // Any other suite gets a file under its own name in the preferences folder, not in a group
    // container.
    EXPECT_EQ(other->filePath(), home.paths().preferences() + QStringLiteral("/io.tarnwick.ambrel.devtools.json"));
}

TEST_F(PlatformTest, SuiteNamesThatAreNotSuitesOpenNothing)
{
    Platform platform(home.paths(), scheduler, {});
    // A suite name becomes a file name, so separators and dot names, which could lead out of the
    // folder, are refused. The application's own domain is refused too, as it is reached through
    // standardUserDefaults().
    for (const char* name : {"", "io.tarnwick.ambrel", "../escape", "a/b", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform.userDefaultsSuite(QString::fromLatin1(name)), nullptr);
    }
}

TEST_F(PlatformTest, XpcConnectionsComeFromTheFactoryOrFailLater)
{
    {
        Platform platform(home.paths(), scheduler, {});
        // Without a factory there is still a connection object, so callers need no null check;
        // each call on it fails.
        auto connection = platform.makeXpcConnection(QStringLiteral("io.tarnwick.ambrel.helper"), true);
        ASSERT_NE(connection, nullptr);
        std::vector<XpcError> errors;
        connection->call(9, {}, [&](Result<Value::Array, XpcError> result) { errors.push_back(result.error()); });
        EXPECT_TRUE(errors.empty()) << "never inside call()";
        scheduler.runPending();
        // The failure arrives through the scheduler, so a caller can finish its own work before
        // its callback runs.
        EXPECT_EQ(errors, (std::vector<XpcError>{XpcError::connectionInvalid}));
    }

    QString askedName;
    // Starts false, so the true expected below must have been passed to the factory.
    bool askedPrivileged = false;
    Platform::Backends backends;
    backends.xpcConnections = [&](const QString& name, bool privileged) {
        askedName = name;
        askedPrivileged = privileged;
        return std::unique_ptr<XpcConnection>(std::make_unique<FakeXpcConnection>(scheduler));
    };
    Platform platform(home.paths(), scheduler, std::move(backends));
    auto connection = platform.makeXpcConnection(QStringLiteral("io.tarnwick.ambrel.helper"), true);
    EXPECT_NE(dynamic_cast<FakeXpcConnection*>(connection.get()), nullptr);
    EXPECT_EQ(askedName, QStringLiteral("io.tarnwick.ambrel.helper"));
    EXPECT_TRUE(askedPrivileged);
}

} // namespace

namespace {

TEST_F(PlatformTest, UserNotificationsNotGivenAreOnlyLogged)
{
    QStringList log;
    Platform platform(home.paths(), scheduler, {}, [&log](const QString& line) { log << line; });
    platform.userNotifications().add({QStringLiteral("discharge-safety-latch"),
                                      QStringLiteral("Automatic Discharge turned off"), QStringLiteral("body"), true});
    ASSERT_EQ(log.size(), 1);
    // The notification's identifier has to be in the line, so that the log tells which one was not
    // shown.
    EXPECT_TRUE(log[0].contains(QLatin1String("discharge-safety-latch")));
}

TEST_F(PlatformTest, DefaultsFilePathIsWhereTheDomainsAreOpened)
{
    Platform platform(home.paths(), scheduler, {});
    for (const char* domain : {"io.tarnwick.ambrel", "K8ZRW2NQ5T.io.tarnwick.ambrel", "io.tarnwick.ambrel.devtools"}) {
        SCOPED_TRACE(domain);
        const QString name = QString::fromLatin1(domain);
        // The standard domain is no suite and would give null here, so it takes the other branch.
        // The dereference is reached only by the two names that are suites.
        UserDefaults& opened = name == QLatin1String(Platform::kStandardDomain) ? platform.standardUserDefaults()
                                                                                : *platform.userDefaultsSuite(name);
        // The path is worked out from the folders alone, without a platform, and must match the
        // file that an opened domain really uses.
        EXPECT_EQ(Platform::defaultsFilePath(home.paths(), name), opened.filePath());
    }
    // The application's own domain is not in this list, unlike the one for suites: it cannot be
    // opened as a suite but does have a file.
    for (const char* notADomain : {"", "../escape", "a/b", ".", ".."}) {
        SCOPED_TRACE(notADomain);
        EXPECT_FALSE(Platform::defaultsFilePath(home.paths(), QString::fromLatin1(notADomain)));
    }
}

} // namespace
