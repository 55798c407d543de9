/*
 * Checks how the menu-bar pins manager stores, reorders, ages and reports pinned devices. The
 * tests run a real manager over a settings file in a temporary home, a clock moved by hand, a
 * notification centre and an in-memory log, then compare stored values, posted notifications, Qt
 * signals and log lines. Device lists reach the manager through update(), while the passing of
 * time reaches it through the scheduler's tick. The manager is built on first use, so a test that
 * needs stored settings must write them before its first call to manager().
 */
#include "devices/DefaultsMenuBarDevicePinsManager.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace devices;
using namespace foundation;

namespace {

using namespace std::chrono_literals;
using Manager = DefaultsMenuBarDevicePinsManager;
using testing::ElementsAre;
using testing::HasSubstr;

// The id is also the sole alias and the kind is fixed, so two of these differ only in id, name,
// connection and level. Passing std::nullopt as percent gives a battery whose level is unknown.
BluetoothDevice device(const QString& id, const QString& name, bool connected = true, std::optional<int> percent = 60)
{
    BluetoothDevice d;
    d.id = id;
    d.aliasIDs = {id};
    d.name = name;
    d.kind = DeviceKind::magicMouse;
    d.isConnected = connected;
    d.batteries.push_back({BluetoothBattery::Slot::single, percent, false, false});
    return d;
}

// Stand-ins for the menu-bar icon's colour settings, which the UI owns and hands the manager.
const platform::SettingKey<QString> kIndicatorAppearance{"batteryIndicatorAppearance", QStringLiteral("auto"),
                                                         platform::settingread::stringOnly};
const platform::SettingKey<QString> kIconAppearance{"batteryIconAppearance", QStringLiteral("auto"),
                                                    platform::settingread::stringOnly};
const platform::SettingKey<QString> kLogoColor{"staticLogoColor", QStringLiteral("auto"),
                                               platform::settingread::stringOnly};

// Member order matters: members are destroyed in reverse, so manager_, declared last, goes before
// the settings, scheduler, notification centre and log handed to it. The manager saves a pending
// renewal when it is destroyed, and that write needs the settings object still alive.
class PinsManagerTest : public testing::Test {
protected:
    PinsManagerTest()
    {
        // Counting the posts, rather than noting that one came, lets a test catch a repeated
        // notification as well as a missing one.
        pinChanges = notifications.addObserver(QString::fromLatin1(Manager::kPinsDidChangeNotification), nullptr,
                                               [this](const platform::Notification&) { ++posted; });
    }

    // Builds the manager on the first call and again after manager_.reset(). A test that checks
    // what teardown wrote must therefore look at the stored values without calling this, or a new
    // manager would come into play.
    Manager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<Manager>(
                Manager::Dependencies{defaults,
                                      notifications,
                                      scheduler,
                                      log,
                                      [](const QString&) { return true; },
                                      {&kIndicatorAppearance, &kIconAppearance, &kLogoColor}});
        return *manager_;
    }
    QStringList lines() { return testing_support::loggedMessages(log); }
    QStringList linesContaining(const QString& text) { return lines().filter(text); }
    // Yields nullopt when the key is absent, which lets a test tell a setting that was not written
    // from one written with its default value.
    std::optional<platform::Value> stored(const char* name) const { return defaults.object(QString::fromLatin1(name)); }
    void store(const char* name, const platform::Value& value) { defaults.set(QString::fromLatin1(name), value); }

    testing_support::TempHome home;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::ObserverToken pinChanges;
    int posted = 0;
    std::unique_ptr<Manager> manager_;
};

TEST_F(PinsManagerTest, StartsEmptyWithTheIconLastAndWritesNothing)
{
    // This call builds the manager, so the missing keys below show that neither loading nor
    // reading writes a default back.
    EXPECT_TRUE(manager().pins().empty());
    EXPECT_EQ(manager().ambrelIconIndex(), MenuBarDevicePinsManager::kDefaultAmbrelIconIndex);
    EXPECT_FALSE(manager().isTicking());
    EXPECT_FALSE(stored(kPinnedDevices.name));
    EXPECT_FALSE(stored(Manager::kIconIndexKey));
}

TEST_F(PinsManagerTest, TheFirstPinPlacesTheIconStoresPostsOnceAndSetsIconColoursToAuto)
{
    // Two colours differ from auto and the third already has it, so the reset must change two
    // settings and name just those two in its log line.
    store("batteryIconAppearance", QStringLiteral("dark"));
    store("staticLogoColor", QStringLiteral("white"));
    store("batteryIndicatorAppearance", QStringLiteral("auto"));
    manager().pin(device("kvc:1", "Mouse"));

    // The index is the icon's place among the pins, counted from 0. With one pin, 1 puts the icon
    // after it; with two pins further down, 2 keeps it last.
    EXPECT_EQ(manager().ambrelIconIndex(), 1);
    EXPECT_EQ(stored(Manager::kIconIndexKey)->asInt64(), 1);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(manager().isTicking());
    const auto decoded = decodeMenuBarPins(*stored(kPinnedDevices.name)->asData());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), manager().pins());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("batteryIconAppearance")), QStringLiteral("auto"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("staticLogoColor")), QStringLiteral("auto"));
    EXPECT_THAT(lines(), testing::Contains(QStringLiteral("Menu bar pin added: Mouse (1 pinned)")));
    EXPECT_THAT(linesContaining(QStringLiteral("icon color")),
                ElementsAre(QStringLiteral(
                    "Menu bar icon color set to Auto on first device pin (batteryIconAppearance, staticLogoColor)")));

    // Pinning the same device again, or a second with the colours already auto, resets nothing more.
    manager().pin(device("kvc:1", "Mouse"));
    // The pin list is no longer empty when the second device arrives, so this colour must survive.
    // The post count goes from 1 to 2 because pinning kvc:1 again posts nothing.
    store("staticLogoColor", QStringLiteral("black"));
    manager().pin(device("kvc:2", "Keyboard"));
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(manager().ambrelIconIndex(), 2);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("staticLogoColor")), QStringLiteral("black"));
    EXPECT_EQ(linesContaining(QStringLiteral("icon color")).size(), 1);
}

TEST_F(PinsManagerTest, RemovingTheOnlyPinStopsTheTickAndTheNextFirstPinResetsColoursAgain)
{
    manager().pin(device("kvc:1", "Mouse"));
    store("staticLogoColor", QStringLiteral("white"));
    manager().unpin(device("kvc:1", "Mouse"));
    EXPECT_FALSE(manager().isTicking());
    // Stopping the tick must also take its timer out of the scheduler, not just clear a flag.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    EXPECT_EQ(posted, 2);
    EXPECT_THAT(lines(), testing::Contains(QStringLiteral("Menu bar pin removed: Mouse (0 pinned)")));

    manager().unpin(device("kvc:1", "Mouse"));
    manager().removePin(QStringLiteral("nobody"));
    EXPECT_EQ(posted, 2) << "removing nothing posts nothing";

    // The list is empty again, so this counts as a first pin and turns the white set above back to
    // auto.
    manager().pin(device("kvc:1", "Mouse"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("staticLogoColor")), QStringLiteral("auto"));
}

TEST_F(PinsManagerTest, AMoveThatFindsNothingWritesNothingAndAMoveStoresTheOrder)
{
    manager().pin(device("A", "a"));
    manager().pin(device("B", "b"));
    // Pinning has already stored the index. With the key removed, a save by either of the two
    // fruitless moves would show by bringing it back.
    defaults.removeObject(QString::fromLatin1(Manager::kIconIndexKey));
    const auto before = stored(kPinnedDevices.name);
    manager().moveItem(QStringLiteral("A"), QStringLiteral("missing"));
    manager().moveItem(QStringLiteral("A"), QStringLiteral("A"));
    EXPECT_FALSE(stored(Manager::kIconIndexKey)) << "not even the icon's place";
    EXPECT_EQ(stored(kPinnedDevices.name), before);

    // Starting from A, B, icon, this puts the icon in A's place: icon, A, B, index 0. Moving B
    // onto A then gives icon, B, A, where the index is still 0.
    manager().moveItem(QStringLiteral("ambrel.icon"), QStringLiteral("A"));
    EXPECT_EQ(manager().ambrelIconIndex(), 0);
    manager().moveItem(QStringLiteral("B"), QStringLiteral("A"));
    EXPECT_EQ(stored(Manager::kIconIndexKey)->asInt64(), 0) << "written even though unchanged";
    EXPECT_EQ(decodeMenuBarPins(*stored(kPinnedDevices.name)->asData()).value().front().identifier(),
              QStringLiteral("B"));
    EXPECT_EQ(posted, 2) << "reorders post nothing";
}

TEST_F(PinsManagerTest, UnreadableStoredPinsCountAsNoneAndAreKeptAsideBeforeTheNextSave)
{
    // The kind is not one the decoder knows, and the other fields have the usual form, so decoding
    // fails on the kind.
    const QByteArray bad = R"([{"aliasIDs":["a"],"name":"n","kind":"toaster","lastSeen":1}])";
    store(kPinnedDevices.name, platform::Value(bad));
    EXPECT_TRUE(manager().pins().empty());
    EXPECT_EQ(linesContaining(QStringLiteral("Failed to decode menu bar pins")).size(), 1);
    EXPECT_EQ(stored(kPinnedDevices.name)->asData(), bad) << "left in place until a save";

    // The first save has to copy the old bytes to the second key before it overwrites the first,
    // or the unreadable data would be lost.
    manager().pin(device("kvc:1", "Mouse"));
    EXPECT_EQ(stored(Manager::kUnreadablePins.name)->asData(), bad);
    EXPECT_EQ(decodeMenuBarPins(*stored(kPinnedDevices.name)->asData()).value().size(), 1u);
    EXPECT_EQ(linesContaining(QStringLiteral("menuBarPinnedDevicesUnreadable")).size(), 1);
}

TEST_F(PinsManagerTest, StoredPinsReadAndSavedAgainLeaveTheFileByteForByte)
{
    // [{"aliasIDs":["A"],"kind":"mouse","lastKnownPercent":60,"lastSeen":788918400,"name":"a"},
    //  {"aliasIDs":["B"],"kind":"keyboard","lastSeen":788918400.5,"name":"b"}]
    const QByteArray fixture = R"({
    "menuBarAmbrelIconIndex": {
        "int": "2"
    },
    "menuBarPinnedDevices": {
        "data": "W3siYWxpYXNJRHMiOlsiQSJdLCJraW5kIjoibW91c2UiLCJsYXN0S25vd25QZXJjZW50Ijo2MCwibGFzdFNlZW4iOjc4ODkxODQwMCwibmFtZSI6ImEifSx7ImFsaWFzSURzIjpbIkIiXSwia2luZCI6ImtleWJvYXJkIiwibGFzdFNlZW4iOjc4ODkxODQwMC41LCJuYW1lIjoiYiJ9XQ=="
    }
}
)";
    // The settings object exists before this file is written, so it needs reload() to see the new
    // bytes. Both steps must come before the first manager() call, which loads the pins.
    testing_support::writeBytes(defaults.filePath(), fixture);
    defaults.reload();
    ASSERT_EQ(manager().pins().size(), 2u);

    // The manager still holds the pins in memory, so the file can match the fixture again only if
    // they are written out in full. Two moves are needed: the first gives B, A and the second
    // restores A, B, whereas moving an item onto itself would save nothing.
    kPinnedDevices.removeFrom(defaults);
    manager().moveItem(QStringLiteral("B"), QStringLiteral("A"));
    manager().moveItem(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(testing_support::readBytes(defaults.filePath()), fixture);
}

TEST_F(PinsManagerTest, StoredPinsAndIconIndexLoadAndAStrayIndexIsReadSafely)
{
    // The pin was last seen 100 s ago. No update() follows, so that age alone decides that its
    // segment is shown as missing.
    const MenuBarDevicePin pin{{"A"}, "a", DeviceKind::mouse, std::nullopt, scheduler.now().addSecs(-100)};
    store(kPinnedDevices.name, platform::Value(encodeMenuBarPins({pin})));
    store(Manager::kIconIndexKey, platform::Value(-3));
    EXPECT_EQ(manager().pins(), std::vector<MenuBarDevicePin>{pin});
    EXPECT_EQ(manager().ambrelIconIndex(), 0) << "a negative index puts the icon first";
    ASSERT_EQ(manager().segments().size(), 1u);
    EXPECT_TRUE(manager().segments().front().isMissing) << "no device list yet: by age";
    EXPECT_TRUE(manager().isTicking());
}

TEST_F(PinsManagerTest, AStoredIndexThatIsNotAnIntegerIsIgnored)
{
    // A string of digits is not converted to a number; the manager falls back to the default
    // place.
    store(Manager::kIconIndexKey, QStringLiteral("2"));
    EXPECT_EQ(manager().ambrelIconIndex(), MenuBarDevicePinsManager::kDefaultAmbrelIconIndex);
}

TEST_F(PinsManagerTest, AGoneDeviceMovesThroughGraceMissingAndGoneOnTheTickWithOneLineEach)
{
    manager().pin(device("kvc:1", "Mouse"));
    manager().update({device("kvc:1", "Mouse")}, true);
    ASSERT_TRUE(manager().segments().front().isLive);
    int published = 0;
    QObject::connect(&manager(), &MenuBarDevicePinsManager::segmentsChanged, [&] { ++published; });
    const auto stateLines = [&] { return linesContaining(QStringLiteral("Menu bar pins:")); };
    // Lines logged while pinning and going live are counted here and skipped below, leaving those
    // caused by the disconnection.
    const qsizetype before = stateLines().size();

    // The device stays in the list but is disconnected. Counted from here it is in grace at 60 s,
    // missing at 120 s and gone by 1920 s, and the last 600 s change nothing. No further update()
    // comes, so the later two changes are the tick's work, and three signals result in all.
    manager().update({device("kvc:1", "Mouse", false)}, true);
    EXPECT_FALSE(manager().segments().front().isLive);
    EXPECT_FALSE(manager().segments().front().isMissing) << "grace";
    scheduler.advance(60s);
    EXPECT_FALSE(manager().segments().front().isMissing) << "still grace at 60 s";
    scheduler.advance(60s);
    EXPECT_TRUE(manager().segments().front().isMissing);
    scheduler.advance(1800s);
    EXPECT_TRUE(manager().segments().empty());
    scheduler.advance(600s);

    EXPECT_EQ(published, 3);
    EXPECT_THAT(stateLines().mid(before), ElementsAre(QStringLiteral("Menu bar pins: Mouse 60% grace"),
                                                      QStringLiteral("Menu bar pins: Mouse ?% missing"),
                                                      QStringLiteral("Menu bar pins: none shown")));
}

TEST_F(PinsManagerTest, MonitoringOffEmptiesTheSegmentsSilentlyAndKeepsPinsAndTick)
{
    manager().pin(device("kvc:1", "Mouse"));
    manager().update({device("kvc:1", "Mouse")}, true);
    const qsizetype before = lines().size();
    // The same connected device is passed with monitoring off, so the flag alone empties the
    // segments. The pins stay, which lets the next update with the flag on restore the segment and
    // log one line.
    manager().update({device("kvc:1", "Mouse")}, false);
    EXPECT_TRUE(manager().segments().empty());
    EXPECT_EQ(manager().pins().size(), 1u);
    EXPECT_TRUE(manager().isTicking());
    EXPECT_EQ(lines().size(), before);
    manager().update({device("kvc:1", "Mouse")}, true);
    EXPECT_EQ(manager().segments().size(), 1u);
    EXPECT_EQ(lines().size(), before + 1);
}

TEST_F(PinsManagerTest, ARenewalOfLastSeenAloneStaysInMemoryUntilARealChangeAnHourOrTeardown)
{
    manager().pin(device("kvc:1", "Mouse"));
    // Decodes the settings afresh on each call, so a comparison with pins() shows what is saved
    // against what is only in memory.
    const auto storedPin = [&] { return decodeMenuBarPins(*stored(kPinnedDevices.name)->asData()).value().front(); };
    int published = 0;
    QObject::connect(&manager(), &MenuBarDevicePinsManager::pinsChanged, [&] { ++published; });
    const QDateTime pinned = storedPin().lastSeen;

    // Updates and ticks over most of an hour renew lastSeen in memory only.
    for (int minute = 1; minute < 60; ++minute) {
        scheduler.advance(60s);
        manager().update({device("kvc:1", "Mouse")}, true);
    }
    EXPECT_EQ(manager().pins().front().lastSeen, scheduler.now()) << "renewed in memory";
    EXPECT_EQ(storedPin().lastSeen, pinned) << "not written";
    EXPECT_EQ(published, 0) << "nothing a user sees changed";

    // The loop stopped after 59 minutes. This step brings the time since the last save to 3600 s,
    // so the next update writes although no visible value changed.
    scheduler.advance(60s);
    manager().update({device("kvc:1", "Mouse")}, true);
    EXPECT_EQ(storedPin().lastSeen, scheduler.now()) << "an hour after the last save";

    scheduler.advance(60s);
    manager().update({device("kvc:1", "Mouse", true, 12)}, true);
    EXPECT_EQ(storedPin().lastKnownPercent, 12) << "a real change: at once";
    EXPECT_EQ(storedPin().lastSeen, scheduler.now()) << "with the renewal it carries";
    EXPECT_EQ(published, 1);

    // Two minutes are well short of the hour and the level is still 12, so this renewal exists in
    // memory alone until reset() destroys the manager.
    scheduler.advance(120s);
    manager().update({device("kvc:1", "Mouse", true, 12)}, true);
    const QDateTime renewed = scheduler.now();
    manager_.reset();
    EXPECT_EQ(storedPin().lastSeen, renewed) << "written when the manager goes";
}

TEST_F(PinsManagerTest, ATickThatChangesNothingPublishesAndLogsNothing)
{
    manager().pin(device("kvc:1", "Mouse"));
    manager().update({device("kvc:1", "Mouse")}, true);
    int published = 0;
    QObject::connect(&manager(), &MenuBarDevicePinsManager::segmentsChanged, [&] { ++published; });
    const qsizetype before = lines().size();
    // No update() arrives in these 180 s, so the fresh lastSeen can come only from the tick,
    // working from the last list it was given.
    scheduler.advance(180s);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(lines().size(), before);
    EXPECT_EQ(manager().pins().front().lastSeen, scheduler.now()) << "the tick keeps a live pin's lastSeen fresh";
}

TEST_F(PinsManagerTest, TheTickNeverTouchesADestroyedManager)
{
    // The pin starts the tick, so a timer is pending when the manager goes. If the destructor left
    // it there, advance() would call into a destroyed object.
    manager().pin(device("kvc:1", "Mouse"));
    manager_.reset();
    scheduler.advance(300s);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

} // namespace
