/*
 * Checks the simulated Mac's app energy model on its own, then behind an in-process channel
 * through the platform backends the app reads, and finally the `apps` commands that build its
 * requests. Impact depends on the clock, so tests advance it before they read a window. The model
 * answers with a tree that the app's own parser turns into windows, which puts the tree's format
 * under test as well. Changes go in through the model's methods or as channel requests. The two
 * report refusal in opposite ways: a model method returns something true, while a channel reply
 * tests false.
 */
#include "sim/AppEnergyModel.h"

#include "energy/EnergySamplePipeline.h"
#include "energy/ProcessHelpers.h"
#include "energy/SystemStatsBridge.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProcessList.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSystemStatistics.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace energy;

namespace {

namespace en = platform::simproto::energy;
using platform::SystemStatisticsLoad;

// Runs the app's real parser and keeps only the windows. Callers dereference the optional tree
// before passing it in, so they must ask for at least one entry; a count of 0 gives no tree.
std::vector<SystemStatsBridge::RawWindow> parse(const platform::Value& tree)
{
    return SystemStatsBridge::parse(tree).windows;
}

TEST(AppEnergyModel, DefaultAppsReportOneWindowTopFirstThatMovesWithTheClock)
{
    sim::AppEnergyModel model;
    model.advance(600);
    const auto windows = parse(*model.topCoalitions(15, 60));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].reportDuration, 60);
    // Works only while the default apps number at most 15, the count asked for above. With more,
    // the answer would be cut short and this would fail.
    ASSERT_EQ(windows[0].entries.size(), model.apps().size());
    EXPECT_EQ(windows[0].entries[0].bundleId, QStringLiteral("com.example.orbit")); // the browser draws most
    // Compares neighbours, starting at 1 so that i - 1 is valid. Equal impacts are allowed.
    for (std::size_t i = 1; i < windows[0].entries.size(); ++i)
        EXPECT_GE(windows[0].entries[i - 1].energyImpact, windows[0].entries[i].energyImpact);
    EXPECT_EQ(parse(*model.topCoalitions(2, 60))[0].entries.size(), 2u);

    // The same clock gives the same answer; a later one a different one.
    sim::AppEnergyModel twin;
    // A second model moved to the same time must give equal windows, so the swing in the figures
    // has to come from the clock and not from a random source.
    twin.advance(600);
    EXPECT_EQ(parse(*twin.topCoalitions(15, 60)), windows);
    // The clock is now at 750, and the top app's impact must differ from the one at 600.
    model.advance(150);
    EXPECT_NE(parse(*model.topCoalitions(15, 60))[0].entries[0].energyImpact, windows[0].entries[0].energyImpact);
    // A count of 0 gives no tree at all, not a tree with an empty window.
    EXPECT_FALSE(model.topCoalitions(0, 60).has_value());
}

TEST(AppEnergyModel, ImpactFollowsTheMeanPowerWithinTheSwing)
{
    sim::AppEnergyModel model;
    // The result is an error if there is one, so false means the app was added.
    ASSERT_FALSE(model.add(QStringLiteral("Foo"), QStringLiteral("com.example.foo"), 4));
    model.advance(60); // the window starts with the app
    const auto entries = parse(*model.topCoalitions(15, 60))[0].entries;
    const auto foo = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e.bundleId == QStringLiteral("com.example.foo"); });
    ASSERT_NE(foo, entries.end());
    // Impact is ten times the power: 4 gives a mean of 40. The clock moves the reading around that
    // mean by at most the fraction kSwing, so the tolerance is 40 * kSwing.
    EXPECT_NEAR(foo->energyImpact, 40, 40 * sim::AppEnergyModel::kSwing);
    EXPECT_EQ(foo->displayName, QStringLiteral("Foo"));

    ASSERT_FALSE(model.setPower(QStringLiteral("Foo"), 0));
    // Advancing by the full window length leaves only time after the change inside the window.
    // With a shorter step, some of the earlier power could still count and the impact would not be
    // exactly 0.
    model.advance(60);
    const auto after = parse(*model.topCoalitions(15, 60))[0].entries;
    // An app that draws nothing is still reported, and sorts to the end.
    EXPECT_EQ(after.back().bundleId, QStringLiteral("com.example.foo"));
    EXPECT_EQ(after.back().energyImpact, 0);
}

TEST(AppEnergyModel, RejectsBadChanges)
{
    // A true result below means the change was refused. The arguments that are not under test are
    // meant to be valid, so a refusal points to the one rule being checked.
    sim::AppEnergyModel model;
    EXPECT_TRUE(model.add(QStringLiteral("Mail"), QStringLiteral("com.other"), 1));       // name taken
    EXPECT_TRUE(model.add(QStringLiteral("Other"), QStringLiteral("com.apple.mail"), 1)); // identifier taken
    EXPECT_TRUE(model.add(QString(), QStringLiteral("com.x"), 1));
    EXPECT_TRUE(model.add(QStringLiteral("a/b"), QStringLiteral("com.x"), 1));
    EXPECT_TRUE(model.add(QStringLiteral("X"), QStringLiteral("com.x"), -1));
    // NaN needs its own case: every ordered comparison with it is false, so a plain test for a
    // negative power would let it through.
    EXPECT_TRUE(model.setPower(QStringLiteral("Mail"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(model.setPower(QStringLiteral("Nobody"), 1));
    EXPECT_TRUE(model.remove(QStringLiteral("Nobody")));
    EXPECT_TRUE(model.addProcess(QStringLiteral("Nobody"), QStringLiteral("/x"), {}));
    EXPECT_TRUE(model.addProcess(QStringLiteral("Mail"), QStringLiteral("relative/x"), {}));
    EXPECT_TRUE(model.addProcess(QStringLiteral("Mail"), QStringLiteral("/x"), {}, 1.5));
    // Mail is still there to remove, after the refused changes above that named it. Once it is
    // removed, looking it up gives null.
    EXPECT_FALSE(model.remove(QStringLiteral("Mail")));
    EXPECT_EQ(model.find(QStringLiteral("Mail")), nullptr);
}

// The backends over the machine: the bridge and the helper lookup see what the model holds.
TEST(AppEnergyModel, BackendsCarryTheTreeAndTheProcessTable)
{
    auto machine = std::make_unique<sim::Machine>();
    // The reference is taken before the pointer is moved into the channel. Only ownership moves
    // and the machine stays where it is, so `mac` is valid as long as the channel lives.
    sim::Machine& mac = *machine;
    sim::InProcessChannel channel(std::move(machine));
    platform::SimSystemStatistics statistics(channel);
    platform::SimProcessList processes(channel);

    mac.advance(300);
    EXPECT_EQ(statistics.load(), SystemStatisticsLoad::loaded);
    const auto tree = statistics.topCoalitions(15, 60);
    ASSERT_TRUE(tree.has_value());
    // Both sides are read at the same clock, so the tree that came through the channel must equal
    // the model's own exactly, types and numbers included.
    EXPECT_EQ(*tree, *mac.apps().topCoalitions(15, 60));

    const auto helpers =
        ProcessHelpers::helpers(processes, QStringLiteral("/Applications/Orbit.app"), QStringLiteral("Orbit"));
    const auto groups = ProcessHelpers::groupByCategory(helpers);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0], std::make_pair(ProcessHelpers::Category::renderer, 2));
    // Asserted before the fixed positions below are read. The main process comes first, and the
    // last two helpers carry a detail text.
    ASSERT_EQ(helpers.size(), 6u);
    EXPECT_EQ(helpers[0].category, ProcessHelpers::Category::main);
    // A missing energy counts as 0 here, so this fails both when there is no figure and when the
    // figure is zero.
    EXPECT_GT(helpers[0].energyNJ.value_or(0), 0u);
    EXPECT_EQ(helpers[4].detail, QStringLiteral("adblock"));
    EXPECT_EQ(helpers[5].detail, QStringLiteral("Network Service"));

    ASSERT_TRUE(channel.call(QString::fromLatin1(en::kAppsLibrary),
                             {{QLatin1String(en::kState), QStringLiteral("symbolMissing")}}));
    // The same statistics object, which reported `loaded` before, now gives the new state. The
    // backend must not hold on to its first answer.
    EXPECT_EQ(statistics.load(), SystemStatisticsLoad::symbolMissing);
    EXPECT_FALSE(statistics.topCoalitions(15, 60).has_value());
    // A state name that is not known is refused.
    EXPECT_FALSE(
        channel.call(QString::fromLatin1(en::kAppsLibrary), {{QLatin1String(en::kState), QStringLiteral("x")}}));
}

// A helper started on the command line joins the app's processes, with its arguments and its part of the energy.
TEST(AppEnergyModel, AddedProcessJoinsTheAppsHelpers)
{
    auto machine = std::make_unique<sim::Machine>();
    sim::Machine& mac = *machine;
    sim::InProcessChannel channel(std::move(machine));
    platform::SimProcessList processes(channel);
    const QString path = QStringLiteral("/Applications/Orbit.app/Contents/Frameworks/Orbit Sync");
    ASSERT_TRUE(
        channel.call(QString::fromLatin1(en::kAppsAddProcess),
                     {{QLatin1String(en::kName), QStringLiteral("Orbit")},
                      {QLatin1String(en::kPath), path},
                      {QLatin1String(en::kArgv), QJsonArray{QStringLiteral("Orbit Sync: Cloud --token=abc")}}}));
    // The arguments must be a list, so a plain string is refused. The refused request must add
    // nothing, which the count of 7 below confirms: six processes by default and the one added
    // above.
    EXPECT_FALSE(channel.call(QString::fromLatin1(en::kAppsAddProcess),
                              {{QLatin1String(en::kName), QStringLiteral("Orbit")},
                               {QLatin1String(en::kPath), path},
                               {QLatin1String(en::kArgv), QStringLiteral("not a list")}}));
    // The energy figure checked below needs time to have passed, so the clock moves after the
    // process is added.
    mac.advance(60);

    const auto helpers =
        ProcessHelpers::helpers(processes, QStringLiteral("/Applications/Orbit.app"), QStringLiteral("Orbit"));
    ASSERT_EQ(helpers.size(), 7u);
    // The name is the last part of the path, while the title is the first argument in full,
    // including what follows the name.
    EXPECT_EQ(helpers.back().name, QStringLiteral("Orbit Sync"));
    EXPECT_EQ(helpers.back().title, QStringLiteral("Orbit Sync: Cloud --token=abc"));
    EXPECT_GT(helpers.back().energyNJ.value_or(0), 0u);
}

// The workspace's installed bundles are the model's apps: found by identifier, named by their information.
TEST(AppEnergyModel, WorkspaceFindsBundlesAndTheirInformation)
{
    auto machine = std::make_unique<sim::Machine>();
    sim::InProcessChannel channel(std::move(machine));
    platform::ManualScheduler scheduler;
    platform::SimWorkspace workspace(channel, scheduler, [] {});
    using Dictionary = platform::Value::Dictionary;

    // Where a bundle lives depends on the app: this one is under /Applications, and Mail is under
    // /System/Applications.
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.example.orbit")),
              QStringLiteral("/Applications/Orbit.app"));
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.apple.mail")),
              QStringLiteral("/System/Applications/Mail.app"));
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.apple.WindowServer")), std::nullopt); // in no bundle
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("kernel_task")), std::nullopt);            // no path at all
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.nobody")), std::nullopt);

    // No display name has been set, so its key is absent. That differs from the empty one set
    // below, where the key is there with an empty text.
    EXPECT_EQ(workspace.bundleInfoDictionary(QStringLiteral("/Applications/Orbit.app")),
              (Dictionary{{"CFBundleName", "Orbit"}, {"CFBundleIdentifier", "com.example.orbit"}}));
    EXPECT_EQ(workspace.bundleInfoDictionary(QStringLiteral("/Applications/Nothing.app")), std::nullopt);

    // An empty display name is given as it is; the sampler then falls back to the bundle's name.
    ASSERT_TRUE(
        channel.call(QString::fromLatin1(en::kAppsSetDisplayName), {{QLatin1String(en::kName), QStringLiteral("Orbit")},
                                                                    {QLatin1String(en::kDisplayName), QString()}}));
    // The path ends in a slash this time and must still find the same bundle.
    EXPECT_EQ(workspace.bundleInfoDictionary(QStringLiteral("/Applications/Orbit.app/")),
              (Dictionary{{"CFBundleName", "Orbit"},
                          {"CFBundleIdentifier", "com.example.orbit"},
                          {"CFBundleDisplayName", ""}}));
    EXPECT_EQ(EnergySamplePipeline::bundleDisplayName(QStringLiteral("/Applications/Orbit.app"), workspace),
              QStringLiteral("Orbit"));
    // Replaces the empty name, and the pipeline now prefers it to the bundle's name.
    ASSERT_TRUE(channel.call(QString::fromLatin1(en::kAppsSetDisplayName),
                             {{QLatin1String(en::kName), QStringLiteral("Orbit")},
                              {QLatin1String(en::kDisplayName), QStringLiteral("Orbit Browser")}}));
    EXPECT_EQ(EnergySamplePipeline::bundleDisplayName(QStringLiteral("/Applications/Orbit.app"), workspace),
              QStringLiteral("Orbit Browser"));
    // The app named in the request does not exist, so the change is refused.
    EXPECT_FALSE(channel.call(QString::fromLatin1(en::kAppsSetDisplayName),
                              {{QLatin1String(en::kName), QStringLiteral("Nobody")},
                               {QLatin1String(en::kDisplayName), QStringLiteral("X")}}));
}

// Bundles with an icon give the workspace a drawn tile at the size asked for; everything else has none.
TEST(AppEnergyModel, WorkspaceDrawsTheIconsOfBundlesThatHaveOne)
{
    auto machine = std::make_unique<sim::Machine>();
    sim::InProcessChannel channel(std::move(machine));
    platform::ManualScheduler scheduler;
    platform::SimWorkspace workspace(channel, scheduler, [] {});

    const std::optional<QImage> orbit = workspace.iconForFile(QStringLiteral("/Applications/Orbit.app"), 64);
    // Asserted because the lines below dereference the image.
    ASSERT_TRUE(orbit);
    EXPECT_EQ(orbit->size(), QSize(64, 64));
    EXPECT_EQ(orbit->pixelColor(0, 0).alpha(), 0);    // the tile's rounded corner
    EXPECT_EQ(orbit->pixelColor(32, 8).alpha(), 255); // inside the tile
    EXPECT_EQ(workspace.iconForFile(QStringLiteral("/Applications/Nothing.app"), 64), std::nullopt);

    ASSERT_TRUE(
        channel.call(QString::fromLatin1(en::kAppsAdd), {{QLatin1String(en::kName), QStringLiteral("Foo")},
                                                         {QLatin1String(en::kBundleId), QStringLiteral("com.foo")}}));
    // The new app has a bundle under /Applications, but no icon until its colours are set.
    EXPECT_EQ(workspace.iconForFile(QStringLiteral("/Applications/Foo.app"), 64), std::nullopt);
    // Only the top colour varies; the bottom one stays valid, so a refusal can come only from the
    // top. The reply is returned unchecked because one call expects failure and the other success.
    const auto setIcon = [&](const char* top) {
        return channel.call(QString::fromLatin1(en::kAppsSetIcon), {{QLatin1String(en::kName), QStringLiteral("Foo")},
                                                                    {QLatin1String(en::kIconTop), top},
                                                                    {QLatin1String(en::kIconBottom), "1B4F9C"}});
    };
    // Colours are six hex digits, so a colour name is refused. The accepted value below is in
    // lower case, which shows that case does not matter.
    EXPECT_FALSE(setIcon("blue"));
    ASSERT_TRUE(setIcon("2f80ed"));
    const std::optional<QImage> foo = workspace.iconForFile(QStringLiteral("/Applications/Foo.app"), 2000);
    ASSERT_TRUE(foo);
    // A request for 2000 is not refused but drawn at 1024.
    EXPECT_EQ(foo->width(), 1024); // the largest size the workspace draws
}

TEST(AppEnergyModel, CommandLineBuildsTheRequests)
{
    // These cases only build requests and nothing is sent, so the app Foo need not exist. Words
    // that may be left out show their effect here: without a power or arguments the key is missing
    // from the request, while a single icon colour is used for both top and bottom.
    const struct {
        QStringList args;
        const char* op;
        QJsonObject arguments;
    } cases[] = {
        {{"apps"}, en::kAppsList, {}},
        {{"apps", "add", "Foo", "com.foo"}, en::kAppsAdd, {{"name", "Foo"}, {"bundleId", "com.foo"}}},
        {{"apps", "add", "Foo", "com.foo", "2.5"},
         en::kAppsAdd,
         {{"name", "Foo"}, {"bundleId", "com.foo"}, {"power", 2.5}}},
        {{"apps", "remove", "Foo"}, en::kAppsRemove, {{"name", "Foo"}}},
        {{"apps", "process", "Foo", "/A/Foo.app/H"}, en::kAppsAddProcess, {{"name", "Foo"}, {"path", "/A/Foo.app/H"}}},
        {{"apps", "process", "Foo", "/A/Foo.app/H", "H: Sync", "-v"},
         en::kAppsAddProcess,
         {{"name", "Foo"}, {"path", "/A/Foo.app/H"}, {"argv", QJsonArray{"H: Sync", "-v"}}}},
        {{"apps", "set", "Foo", "power", "3"}, en::kAppsSetPower, {{"name", "Foo"}, {"power", 3}}},
        {{"apps", "set", "Foo", "displayName", "Foo Pro"},
         en::kAppsSetDisplayName,
         {{"name", "Foo"}, {"displayName", "Foo Pro"}}},
        {{"apps", "library", "libraryMissing"}, en::kAppsLibrary, {{"state", "libraryMissing"}}},
        {{"apps", "set", "Foo", "icon", "2F80ED"},
         en::kAppsSetIcon,
         {{"name", "Foo"}, {"top", "2F80ED"}, {"bottom", "2F80ED"}}},
        {{"apps", "set", "Foo", "icon", "2F80ED", "1B4F9C"},
         en::kAppsSetIcon,
         {{"name", "Foo"}, {"top", "2F80ED"}, {"bottom", "1B4F9C"}}},
    };
    for (const auto& c : cases) {
        const auto command = sim::parseSimCommand(c.args);
        ASSERT_TRUE(command) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        // Compares the whole object, so an unexpected extra key fails just as a missing one does.
        EXPECT_EQ(command.value().arguments, c.arguments);
    }
    // Three ways to get a command wrong: an identifier left out, a power that is not a number, and
    // a property that does not exist. The parser refuses them before there is a request to send.
    for (const QStringList& bad : {QStringList{"apps", "add", "Foo"}, QStringList{"apps", "set", "Foo", "power", "x"},
                                   QStringList{"apps", "set", "Foo", "speed", "3"}})
        EXPECT_FALSE(sim::parseSimCommand(bad)) << bad.join(QLatin1Char(' ')).toStdString();
}

} // namespace
