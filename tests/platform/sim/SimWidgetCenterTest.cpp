/*
 * Checks that a timeline reload posts a notification and that widget configurations are read from
 * a JSON file in the home directory. The Fixture ties a temporary home, a simulated machine and a
 * fake notice center to one SimWidgetCenter, and its ask() turns the callback answer into a
 * blocking call. Configurations come from the file alone, while the machine on the channel only
 * decides whether asking for them fails. A last test reads the simulated host name.
 */
#include "fakes/FakeDarwinNotifyCenter.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWidgetCenter.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using platform::SimWidgetCenter;
using platform::WidgetConfigurationInfo;
using Answer = platform::Result<std::vector<WidgetConfigurationInfo>, QString>;

// The center is built from the three members above it, so it has to stay declared last; it is then
// also destroyed first.
struct Fixture {
    testing_support::TempHome home;
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    FakeDarwinNotifyCenter notices;
    SimWidgetCenter center{notices, channel, platform::widgetHostConfigurationsFile(home.paths())};

    void writeFile(const QByteArray& bytes) const
    {
        const QString path = platform::widgetHostConfigurationsFile(home.paths());
        // The folder does not exist in a fresh home, and opening a file for writing would not
        // create it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed when the QFile goes out of scope, so the file is complete by the
        // time a test calls ask().
        file.write(bytes);
    }
    // The answer and the thread it arrived on.
    std::pair<Answer, std::thread::id> ask()
    {
        // The callback refers to this local promise from another thread. That holds because get()
        // below does not return before the callback has set the value.
        std::promise<std::pair<Answer, std::thread::id>> promise;
        center.getCurrentConfigurations([&](Answer answer) {
            promise.set_value({std::move(answer), std::this_thread::get_id()});
        });
        return promise.get_future().get();
    }
};

TEST(SimWidgetCenter, ReloadPostsThePrivateNoticeOnce)
{
    Fixture f;
    f.center.reloadAllTimelines();
    EXPECT_EQ(f.notices.posts(), QStringList{QStringLiteral("io.tarnwick.ambrel.sim.widgetkit.reloadAllTimelines")});
}

TEST(SimWidgetCenter, ConfigurationsComeFromTheHostsFileOnTheWorkerThread)
{
    Fixture f;
    EXPECT_EQ(f.home.paths().applicationSupport() + QStringLiteral("/ambrel-widgethost/configurations.json"),
              platform::widgetHostConfigurationsFile(f.home.paths()));

    // No file has been written yet. That counts as success with an empty list, unlike a file that
    // exists and cannot be read.
    auto [none, noneThread] = f.ask();
    ASSERT_TRUE(none) << "a host that never ran has placed nothing";
    EXPECT_TRUE(none.value().empty());
    EXPECT_NE(noneThread, std::this_thread::get_id());

    // The second entry has no values, so the round trip also covers an empty object.
    const std::vector<WidgetConfigurationInfo> placed = {
        {QStringLiteral("io.tarnwick.ambrel.widget.batteries"), QStringLiteral("systemMedium"),
         QJsonObject{{QStringLiteral("style"), QStringLiteral("list")}}},
        {QStringLiteral("io.tarnwick.ambrel.widget.mac"), QStringLiteral("systemSmall"), {}},
    };
    f.writeFile(platform::fromWidgetConfigurations(placed));
    auto [listed, listedThread] = f.ask();
    ASSERT_TRUE(listed) << listed.error().toStdString();
    EXPECT_EQ(listed.value(), placed);
}

TEST(SimWidgetCenter, UnreadableFilesAndTheSimulatorSwitchAreErrors)
{
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Each row breaks one rule, and one bad entry is enough to refuse the whole list.
    const Case cases[] = {
        {"not JSON", "{\"kind\":"},
        {"not a list", R"({"kind":"k","family":"f"})"},
        {"an entry without a family", R"([{"kind":"k"}])"},
        {"values that are no object", R"([{"kind":"k","family":"f","values":[1]}])"},
        {"a number for a kind", R"([{"kind":3,"family":"f"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::toWidgetConfigurations(c.file));
    }
    EXPECT_TRUE(platform::toWidgetConfigurations(R"([{"kind":"k","family":"f","id":"w1"}])"))
        << "keys of the host's own are ignored";

    Fixture f;
    // A valid empty list is in place, so the failure below can come only from the switch set on
    // the machine.
    f.writeFile("[]");
    ASSERT_TRUE(f.channel.call(
        QString::fromLatin1(platform::simproto::kSet),
        {{QStringLiteral("path"), QStringLiteral("widgetkit.failConfigurations")}, {QStringLiteral("value"), true}}));
    auto [failed, thread] = f.ask();
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().isEmpty());

    Fixture folder;
    // mkpath is given the file's full path, so the last part of it becomes a folder as well.
    ASSERT_TRUE(QDir().mkpath(platform::widgetHostConfigurationsFile(folder.home.paths())));
    EXPECT_FALSE(folder.ask().first) << "a folder in the file's place is unreadable, not empty";
}

TEST(SimSystemInfoHostName, IsTheSimulatedMacsAndSettable)
{
    auto machine = std::make_unique<sim::Machine>();
    // The name is set before the machine moves into the channel, and it is the value read back
    // through the channel.
    ASSERT_TRUE(machine->set(QStringLiteral("system.hostName"), QStringLiteral("Studio")));
    sim::InProcessChannel channel(std::move(machine));
    EXPECT_EQ(platform::SimSystemInfo(channel).localizedHostName(), QStringLiteral("Studio"));
}

} // namespace
