/*
 * Covers what a build does with developer-only state, depending on whether the developer tools are
 * built in. Leftover simulation settings and mock pins are put into a throw-away defaults file,
 * then the cleanup is run and its return value, the log and the store are compared. The other
 * tests check how the developer-mode flag is read and accepted, and which items the preview of the
 * what's-new sheet counts.
 */
#include "app/DeveloperTools.h"

#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/devices/MenuBarDevicePinsUi.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/whatsnew/WhatsNewModel.h"

#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace foundation;
using namespace whatsnew;
using namespace kit;
using namespace devicesui;

namespace {

// The id doubles as the only alias, so a pin made from this device can be found again under the
// same text by pinIDs().
BluetoothDevice device(const QString& id, const QString& name)
{
    BluetoothDevice d;
    d.id = id;
    d.aliasIDs = {id};
    d.name = name;
    d.kind = DeviceKind::magicMouse;
    d.isConnected = true;
    d.batteries.push_back({BluetoothBattery::Slot::single, 60, false, false});
    return d;
}

// A store as a developer build would leave it: three settings away from their off values, one pin
// of a mock device and one of a real device. The real pin is there to show that the cleanup tells
// the two apart.
struct Leftovers {
    Leftovers()
    {
        defaults.set(QStringLiteral("simulateNoBattery"), platform::Value(true));
        defaults.set(QStringLiteral("debugForceIntelIOSView"), platform::Value(true));
        defaults.set(QStringLiteral("testAlertDelay"), platform::Value(3.0));
        pins.pin(device(QStringLiteral("mock:mouse"), QStringLiteral("Magic Mouse")));
        pins.pin(device(QStringLiteral("AA-BB"), QStringLiteral("Real Mouse")));
    }
    QStringList pinIDs() const
    {
        QStringList ids;
        for (const MenuBarDevicePin& pin : pins.pins())
            ids << pin.identifier();
        return ids;
    }

    // The order of these members matters: defaults takes its file path from home, and pins is
    // built from defaults, notifications, scheduler and log. They are destroyed in reverse, so
    // pins goes while all it was given still exists.
    testing_support::TempHome home;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    DefaultsMenuBarDevicePinsManager pins{
        withMenuBarUi({defaults, notifications, scheduler, log, [](const QString&) { return true; }})};
};

TEST(LeftoverDeveloperStateTest, ABuildWithoutTheToolsRemovesItWithOneLineAndADeveloperBuildKeepsAndNamesIt)
{
    for (const bool builtIn : {false, true}) {
        SCOPED_TRACE(builtIn ? "developer build" : "shipped build");
        Leftovers l;
        // The returned list is the same for both builds, settings first and then the mock pins
        // gathered in one entry. Only what happens to the stored state differs.
        const QStringList found = handleLeftoverDeveloperState(builtIn, l.defaults, l.pins, l.log);
        EXPECT_EQ(found, (QStringList{QStringLiteral("simulateNoBattery"), QStringLiteral("debugForceIntelIOSView"),
                                      QStringLiteral("testAlertDelay"), QStringLiteral("mock pins (mock:mouse)")}));
        // The first letter is left out so that the filter finds the word with a capital or a small
        // d. Exactly one line may match, however many leftovers there are.
        const QStringList lines = testing_support::loggedMessages(l.log).filter(QStringLiteral("eveloper"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(QStringLiteral("simulateNoBattery, debugForceIntelIOSView")));
        // Only the mock pin goes; the real device's pin stays either way.
        EXPECT_EQ(l.pinIDs().contains(QStringLiteral("mock:mouse")), builtIn);
        EXPECT_TRUE(l.pinIDs().contains(QStringLiteral("AA-BB")));
        // Kept in a developer build and removed otherwise, hence the comparison with builtIn
        // itself.
        EXPECT_EQ(l.defaults.contains(QStringLiteral("simulateNoBattery")), builtIn);
        EXPECT_EQ(l.defaults.contains(QStringLiteral("debugForceIntelIOSView")), builtIn);
        EXPECT_EQ(l.defaults.contains(QStringLiteral("testAlertDelay")), builtIn);
    }
}

TEST(LeftoverDeveloperStateTest, NothingLeftLogsNothing)
{
    testing_support::TempHome home;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    DefaultsMenuBarDevicePinsManager pins{
        withMenuBarUi({defaults, notifications, scheduler, log, [](const QString&) { return true; }})};
    // A delay of 0.0 is stored but has no effect, so it must not count as a leftover, whereas the
    // 3.0 in Leftovers does.
    defaults.set(QStringLiteral("testAlertDelay"), platform::Value(0.0));
    EXPECT_TRUE(handleLeftoverDeveloperState(false, defaults, pins, log).isEmpty());
    EXPECT_TRUE(testing_support::loggedMessages(log).filter(QStringLiteral("eveloper")).isEmpty());
}

TEST(DeveloperModeFlagTest, ABuildWithoutTheToolsReadsItOffWhateverIsStored)
{
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Three stored forms that a build with the tools reads as on: a boolean, a text and an
    // integer. The same values must read as off without the tools, so writing the key from outside
    // cannot turn the mode on there.
    for (const platform::Value& stored :
         {platform::Value(true), platform::Value(QStringLiteral("YES")), platform::Value(std::int64_t{1})}) {
        defaults.set(developersettings::kDeveloperModeVisible.key(), stored);
        EXPECT_FALSE(developersettings::developerModeDeclaration(false).readFrom(defaults));
        EXPECT_TRUE(developersettings::developerModeDeclaration(true).readFrom(defaults));
    }
    // The unlock's write is accepted exactly in a build with the tools; turning it off always is.
    EXPECT_EQ(developersettings::kDeveloperModeVisible.accepts(true), developersettings::kDeveloperToolsBuiltIn);
    EXPECT_TRUE(developersettings::kDeveloperModeVisible.accepts(false));
}

TEST(WhatsNewPreviewTest, CountsTheItemsOfTheSheetsHeadReleaseForThisBuild)
{
    // Gives every item a single target, so that whether it counts depends on nothing else.
    const auto items = [](int count, WhatsNewTarget target) {
        std::vector<WhatsNewItem> made(static_cast<std::size_t>(count));
        for (WhatsNewItem& item : made)
            item.targets = {target};
        return made;
    };
    // Two older releases folded under the head, as the preview from an old version gets it.
    WhatsNewVersion sheet;
    // The sheet holds 7 items for this build and 1 for another target in its head, then 2 and 1 in
    // the older sections. The total of 10 is 7 + 2 + 1, without the item of the other target,
    // while the preview count stops at the head's 7.
    sheet.items = items(7, kWhatsNewBuildTarget);
    sheet.items.push_back(items(1, WhatsNewTarget::mas).front());
    sheet.extraSections = {{QUuid::createUuid(), QStringLiteral("1.6.1"), items(2, kWhatsNewBuildTarget)},
                           {QUuid::createUuid(), QStringLiteral("1.6.0"), items(1, kWhatsNewBuildTarget)}};
    ASSERT_EQ(sheet.totalVisibleItemCount(), 10);
    EXPECT_EQ(whatsNewPreviewItemCount(sheet), 7);
}

} // namespace
