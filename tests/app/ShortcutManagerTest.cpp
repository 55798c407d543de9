/*
 * Puts ShortcutManager over a defaults file in a throw-away home, a fake hot-key service and a
 * scheduler run by hand, then checks the shortcut table, its stored JSON, the registered hot key
 * and the log. An edit changes the table and saves it, and the save asks for the global hot key
 * again; the answer arrives through the scheduler, so a test edits, calls runPending() and then
 * looks. restart() stands for the next launch: manager and defaults are made anew, while the file,
 * log, scheduler and hot-key service carry on.
 */
#include "app/ShortcutManager.h"

#include "fakes/FakeHotKeys.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace foundation;

namespace {

using platform::MacKeyCombo;

const QString kStoreKey = kKeyboardShortcutsStore.key();
// The combo holds modifiers in the bits the hot-key service takes, where command is 0x0100 and
// command with shift 0x0300, as the tests below show.
constexpr MacKeyCombo kDefaultHotKey{0, 0x1800}; // ⌃⌥A

// One process's shortcuts over its defaults file and a fake hot-key service; a restart() reads the same file again,
// as the next launch does.
struct ShortcutManagerTest : ::testing::Test {
    ShortcutManagerTest() { restart(); }

    void restart()
    {
        // The manager goes first because it was built over *defaults, which the next line
        // destroys.
        manager.reset();
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.file(QStringLiteral("defaults.json")));
        // Building the manager registers nothing; registerHotKey() or a save does. The click
        // callback only counts, so a test can tell how many presses got through.
        manager = std::make_unique<ShortcutManager>(
            ShortcutManager::Dependencies{*defaults, hotKeys, scheduler, log, [this] { ++clicks; }});
    }

    // The log outlives restart(), so lines pile up over a test. Checks that nothing was logged
    // take the size first and compare only what follows it.
    QStringList logLines() { return testing_support::loggedMessages(log); }
    // Reads the stored bytes past the manager. With no data under the key the document is null,
    // which equals none of the expected tables.
    QJsonDocument storedJson() const { return QJsonDocument::fromJson(defaults->dataForKey(kStoreKey).value_or("")); }

    // Members are destroyed in reverse order: the manager goes before the defaults, hot keys, log
    // and scheduler it was given, and the home folder goes after them all.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    // Kept across restart(), so a forced failure or a combination taken by another program still
    // holds for the next manager.
    FakeHotKeys hotKeys{scheduler};
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<ShortcutManager> manager;
    int clicks = 0;
};

TEST_F(ShortcutManagerTest, AnEmptyStoreGivesTheBuiltInShortcutsAndControlOptionA)
{
    for (const ShortcutAction action : allShortcutActions())
        EXPECT_EQ(manager->shortcut(action), defaultShortcut(action)) << rawValue(action).toStdString();
    EXPECT_EQ(hotKeys.registerCalls(), 0) << "nothing is registered before the menu bar is up";

    manager->registerHotKey();
    scheduler.runPending();
    // only() answers an optional, so it is asserted before its fields are read.
    const auto registered = hotKeys.only();
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->combo, kDefaultHotKey);
    // The signature packs four ASCII characters, the first in the top byte: 0x41 is A, 0x4D is M,
    // 0x42 is B and 0x52 is R.
    EXPECT_EQ(registered->id, (platform::HotKeyId{0x414D4252, 1})) << "'AMBR', 1";
    EXPECT_TRUE(manager->isHotKeyRegistered());
    EXPECT_EQ(manager->registrationError(), std::nullopt);
}

TEST_F(ShortcutManagerTest, EditsAreStoredAsTheDocumentedJsonAndReadAtTheNextLaunch)
{
    // Each edit is followed by runPending(), so its save and the registration it asks for are
    // settled before the next one.
    manager->setShortcut({3, 0, QStringLiteral("F")}, ShortcutAction::toggleDevices);
    scheduler.runPending();
    manager->clearShortcut(ShortcutAction::toggleLowPower);
    scheduler.runPending();
    // Comparing documents ignores key order and spacing, so this fixes the content only; the
    // byte-for-byte test below fixes the written form.
    EXPECT_EQ(storedJson(), QJsonDocument::fromJson(R"({"assigned":{"toggleDevices":{"keyCode":3,"modifiers":0,)"
                                                    R"("character":"F"}},"cleared":["toggleLowPower"]})"));
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Shortcut set: toggleDevices = F")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Shortcut removed: toggleLowPower")));

    // After the restart three cases must stay apart: an assigned action gives its recorded
    // shortcut, a cleared one gives none, and one in neither list gives its built-in.
    restart();
    EXPECT_EQ(manager->shortcut(ShortcutAction::toggleDevices), (AmbrelShortcut{3, 0, QStringLiteral("F")}));
    EXPECT_EQ(manager->shortcut(ShortcutAction::toggleLowPower), std::nullopt) << "not even the built-in L";
    EXPECT_EQ(manager->shortcut(ShortcutAction::toggleBatteryInfo), defaultShortcut(ShortcutAction::toggleBatteryInfo));
}

TEST_F(ShortcutManagerTest, SettingAClearedActionAgainTakesItOffTheClearedList)
{
    manager->clearShortcut(ShortcutAction::toggleDevices);
    scheduler.runPending();
    // The second clear finds the action already listed and must not add it again, or a later set
    // that took off one entry would leave it cleared.
    manager->clearShortcut(ShortcutAction::toggleDevices);
    scheduler.runPending();
    EXPECT_EQ(manager->store().cleared, std::vector<QString>{QStringLiteral("toggleDevices")}) << "listed once";
    manager->setShortcut({2, 0, QStringLiteral("D")}, ShortcutAction::toggleDevices);
    scheduler.runPending();
    EXPECT_TRUE(manager->store().cleared.empty());
    EXPECT_EQ(manager->shortcut(ShortcutAction::toggleDevices), (AmbrelShortcut{2, 0, QStringLiteral("D")}));
}

TEST_F(ShortcutManagerTest, ClearingTheGlobalShortcutUnregistersItUntilANewOneIsSet)
{
    manager->registerHotKey();
    scheduler.runPending();
    ASSERT_EQ(hotKeys.registeredCount(), 1u);

    // openDropdown is the action behind the global hot key; the other actions have no registration
    // with the system.
    manager->clearShortcut(ShortcutAction::openDropdown);
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 0u);
    EXPECT_FALSE(manager->isHotKeyRegistered());
    EXPECT_EQ(manager->registrationError(), std::nullopt) << "no hot key is wanted, so none is missing";
    // Other edits save and re-register: still nothing for a cleared global shortcut.
    manager->setShortcut({3, 0, QStringLiteral("F")}, ShortcutAction::toggleDevices);
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 0u);

    // The manager translates modifiers on the way to the service: command and shift become 0x0100
    // | 0x0200 = 0x0300, while key code 11 passes unchanged.
    const AmbrelShortcut commandShiftB{11, kCommandModifier | kShiftModifier, QStringLiteral("B")};
    manager->setShortcut(commandShiftB, ShortcutAction::openDropdown);
    scheduler.runPending();
    const auto registered = hotKeys.only();
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->combo, (MacKeyCombo{11, 0x0300}));
    EXPECT_TRUE(logLines().contains(QStringLiteral("Shortcut set: openDropdown = ⇧⌘B")));
}

TEST_F(ShortcutManagerTest, EverySaveReplacesTheHotKeyInsteadOfAddingOne)
{
    manager->registerHotKey();
    scheduler.runPending();
    // This edit does not touch the global shortcut, yet its save registers again. The old hot key
    // has to be let go each time, or the count below would grow with every save.
    manager->setShortcut({3, 0, QStringLiteral("F")}, ShortcutAction::toggleDevices);
    scheduler.runPending();
    manager->setShortcut({40, kCommandModifier, QStringLiteral("K")}, ShortcutAction::openDropdown);
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 1u);
    EXPECT_EQ(hotKeys.only()->combo, (MacKeyCombo{40, 0x0100}));

    // Saves faster than the system answers: the answers to the older ones are let go as they arrive.
    manager->setShortcut({11, kCommandModifier, QStringLiteral("B")}, ShortcutAction::openDropdown);
    // With no runPending() between the two saves, both requests are open at once. The answer for
    // key 11 is already outdated when it arrives, so its hot key is released and only key 12
    // stays.
    manager->setShortcut({12, kCommandModifier, QStringLiteral("C")}, ShortcutAction::openDropdown);
    // The hot key for K, registered a moment ago, is no longer reported: a save gives up the old
    // one before the new answer is in.
    EXPECT_FALSE(manager->isHotKeyRegistered()) << "nothing is registered before an answer";
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 1u);
    EXPECT_EQ(hotKeys.only()->combo, (MacKeyCombo{12, 0x0100}));
    EXPECT_TRUE(manager->isHotKeyRegistered());
}

TEST_F(ShortcutManagerTest, AGlobalShortcutWithoutModifiersIsKeptOutWithoutALogLine)
{
    manager->registerHotKey();
    scheduler.runPending();
    const qsizetype before = logLines().size();
    // The shortcut is still stored and logged as set; only its registration is withheld, and the
    // reason is kept in registrationError(). Actions other than the global one may go without
    // modifiers, like the plain F above.
    manager->setShortcut({0, 0, QStringLiteral("A")}, ShortcutAction::openDropdown);
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 0u) << "a plain A must not be taken from every application";
    EXPECT_EQ(manager->registrationError(), ShortcutRegistrationError::noModifiers);
    EXPECT_EQ(logLines().mid(before), QStringList{QStringLiteral("Shortcut set: openDropdown = A")})
        << "nothing logged for the shortcut kept out";
    // Bits that are no shortcut modifier (caps lock) do not count as one.
    manager->setShortcut({0, 0x10000, QStringLiteral("A")}, ShortcutAction::openDropdown);
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 0u);
}

TEST_F(ShortcutManagerTest, ARegistrationTheSystemRefusesIsKeptInTheStateAndLogged)
{
    // Pairs each refusal of the system with the state the manager keeps and the line it logs. The
    // store is empty in every round, so each line names the default shortcut.
    const struct {
        platform::HotKeyError error;
        ShortcutRegistrationError state;
        const char* line;
    } cases[] = {
        {platform::HotKeyError::taken, ShortcutRegistrationError::taken,
         "⚠️ Global shortcut registration failed (-9878) for ⌃⌥A"},
        {platform::HotKeyError::unsupported, ShortcutRegistrationError::unsupported,
         "⚠️ Global shortcut registration failed (-4) for ⌃⌥A"},
        {platform::HotKeyError::unavailable, ShortcutRegistrationError::unavailable,
         "⚠️ Global shortcut registration failed (-9868) for ⌃⌥A"},
    };
    for (const auto& c : cases) {
        // The failure stays in force for every registration until it is set back to nullopt below.
        hotKeys.failEveryRegistration(c.error);
        std::vector<std::optional<ShortcutRegistrationError>> announced;
        QObject::connect(manager.get(), &ShortcutManager::registrationErrorChanged,
                         [&announced](auto error) { announced.push_back(error); });
        manager->registerHotKey();
        scheduler.runPending();
        EXPECT_EQ(manager->registrationError(), c.state) << c.line;
        // One refusal must be announced once, with the same error the state holds. This is checked
        // before the retry, whose outcome is a matter of its own.
        EXPECT_EQ(announced, (std::vector<std::optional<ShortcutRegistrationError>>{c.state})) << c.line;
        EXPECT_TRUE(logLines().contains(QString::fromUtf8(c.line))) << c.line;

        // The next save tries again; once it works the error is gone.
        hotKeys.failEveryRegistration(std::nullopt);
        // Nothing was edited; a bare save is enough to ask the system again.
        manager->save();
        scheduler.runPending();
        EXPECT_EQ(manager->registrationError(), std::nullopt);
        EXPECT_TRUE(manager->isHotKeyRegistered());
        // Destroys the manager, and with it the connection to this round's `announced`, before
        // that vector goes out of scope. The next round starts with no hot key registered.
        restart();
    }
}

TEST_F(ShortcutManagerTest, ACombinationAnotherProgramHoldsIsRefusedAsTaken)
{
    // Only this one combination is held elsewhere, so the refusal comes from the service itself
    // and a different shortcut can still succeed.
    hotKeys.take(kDefaultHotKey);
    manager->registerHotKey();
    scheduler.runPending();
    EXPECT_EQ(manager->registrationError(), ShortcutRegistrationError::taken);
    manager->setShortcut({11, kCommandModifier | kShiftModifier, QStringLiteral("B")}, ShortcutAction::openDropdown);
    scheduler.runPending();
    EXPECT_EQ(manager->registrationError(), std::nullopt);
    EXPECT_EQ(hotKeys.only()->combo, (MacKeyCombo{11, 0x0300}));
}

TEST_F(ShortcutManagerTest, ConflictsAreFoundByKeyCodeAndModifiersAmongTheOtherEffectiveShortcuts)
{
    manager->setShortcut({3, 0, QStringLiteral("F")}, ShortcutAction::toggleDevices);
    scheduler.runPending();
    manager->clearShortcut(ShortcutAction::toggleLowPower);
    scheduler.runPending();
    // After the edits above, toggleDevices holds key 3 instead of its built-in key 2, and
    // toggleLowPower has lost key 37. Keys 2 and 37 are therefore free, while key 34 still belongs
    // to toggleBatteryInfo. A conflict needs both key code and modifiers to match, and the action
    // being edited does not conflict with itself.
    const struct {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        ShortcutAction editing;
        std::optional<ShortcutAction> expected;
    } cases[] = {
        {"a built-in one", 34, 0, ShortcutAction::toggleDevices, ShortcutAction::toggleBatteryInfo},
        {"a recorded one", 3, 0, ShortcutAction::toggleEnergyApps, ShortcutAction::toggleDevices},
        {"the global one", 0, kControlModifier | kOptionModifier, ShortcutAction::toggleDevices,
         ShortcutAction::openDropdown},
        {"the action being edited", 3, 0, ShortcutAction::toggleDevices, std::nullopt},
        {"another modifier mask", 34, kShiftModifier, ShortcutAction::toggleDevices, std::nullopt},
        {"a cleared action", 37, 0, ShortcutAction::toggleDevices, std::nullopt},
        {"a replaced built-in", 2, 0, ShortcutAction::toggleEnergyApps, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->conflictingAction(c.keyCode, c.modifiers, c.editing), c.expected) << c.name;
}

TEST_F(ShortcutManagerTest, ResettingEmptiesTheTableStoresItAndRegistersTheDefault)
{
    manager->setShortcut({40, kCommandModifier, QStringLiteral("K")}, ShortcutAction::openDropdown);
    scheduler.runPending();
    manager->clearShortcut(ShortcutAction::toggleDevices);
    scheduler.runPending();
    int announcements = 0;
    // Connected after the two edits, so the count covers the reset alone.
    QObject::connect(manager.get(), &ShortcutManager::storeChanged, [&announcements] { ++announcements; });

    manager->resetToDefaults();
    scheduler.runPending();
    EXPECT_EQ(manager->store(), ShortcutStore{});
    EXPECT_EQ(announcements, 1);
    // The reset writes an empty table with both keys present instead of removing the entry. Both
    // are needed: a table without "cleared" counts as unreadable, as a later test shows.
    EXPECT_EQ(storedJson(), QJsonDocument::fromJson(R"({"assigned":{},"cleared":[]})"));
    EXPECT_EQ(hotKeys.only()->combo, kDefaultHotKey);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Shortcuts reset to defaults")));
}

TEST_F(ShortcutManagerTest, AStoredTableReadAndSavedAgainLeavesTheFileByteForByte)
{
    // {"assigned":{"toggleDevices":{"character":"F","keyCode":3,"modifiers":0}},"cleared":["toggleLowPower"]}
    const QByteArray fixture = R"({
    "keyboardShortcutsStore": {
        "data": "eyJhc3NpZ25lZCI6eyJ0b2dnbGVEZXZpY2VzIjp7ImNoYXJhY3RlciI6IkYiLCJrZXlDb2RlIjozLCJtb2RpZmllcnMiOjB9fSwiY2xlYXJlZCI6WyJ0b2dnbGVMb3dQb3dlciJdfQ=="
    }
}
)";
    // The file is replaced while neither object exists, so no defaults object holds older content
    // that could win over the fixture.
    const QString path = home.file(QStringLiteral("defaults.json"));
    manager.reset();
    defaults.reset();
    testing_support::writeBytes(path, fixture);
    restart();
    const std::optional<AmbrelShortcut> devices = manager->shortcut(ShortcutAction::toggleDevices);
    ASSERT_EQ(devices, (AmbrelShortcut{3, 0, QStringLiteral("F")}));

    // Takes the entry out of the defaults so that the save below has to write it again. Without
    // this, a save that wrote nothing would pass too. The manager keeps its table in memory,
    // including the cleared list.
    kKeyboardShortcutsStore.removeFrom(*defaults);
    manager->setShortcut(*devices, ShortcutAction::toggleDevices);
    scheduler.runPending();
    // Equal bytes mean the same key order inside the encoded JSON (character, keyCode, modifiers),
    // the same indentation and the same final newline.
    EXPECT_EQ(testing_support::readBytes(path), fixture);
}

TEST_F(ShortcutManagerTest, AnUnreadableStoredTableIsIgnoredSilentlyAndKept)
{
    const struct {
        const char* name;
        platform::Value stored;
    } cases[] = {
        {"not JSON", platform::Value(QByteArray("{\"assigned\":"))},
        {"a missing key", platform::Value(QByteArray(R"({"assigned":{}})"))},
        {"a shortcut without its character",
         platform::Value(QByteArray(R"({"assigned":{"openDropdown":{"keyCode":3,"modifiers":0}},"cleared":[]})"))},
        {"text instead of data", platform::Value(QStringLiteral("{}"))},
    };
    // One flaw drops the whole table, not just the bad entry: every action falls back to its
    // built-in, including those the stored data never mentions.
    for (const auto& c : cases) {
        // Stored through the current defaults object; restart() then reads it back from the file
        // with a new one, as a launch would.
        defaults->set(kStoreKey, c.stored);
        const qsizetype before = logLines().size();
        restart();
        for (const ShortcutAction action : allShortcutActions())
            EXPECT_EQ(manager->shortcut(action), defaultShortcut(action)) << c.name;
        EXPECT_EQ(logLines().mid(before), QStringList{}) << c.name;
        EXPECT_EQ(defaults->object(kStoreKey), c.stored) << c.name << ": nothing is overwritten before an edit";
    }
}

TEST_F(ShortcutManagerTest, ThePressClicksTheStatusItemOneMainThreadTurnLaterUnlessARecorderCaptures)
{
    manager->registerHotKey();
    scheduler.runPending();
    ASSERT_TRUE(hotKeys.press(kDefaultHotKey));
    EXPECT_EQ(clicks, 0) << "the callback only schedules the click";
    scheduler.runPending();
    EXPECT_EQ(clicks, 1);

    manager->setCapturing(true);
    hotKeys.press(kDefaultHotKey);
    scheduler.runPending();
    EXPECT_EQ(clicks, 1) << "the recorder gets the keys";

    // A press caught before recording started but run after it is ignored too.
    manager->setCapturing(false);
    // The press arrives while capturing is off, but its click is still waiting when capturing
    // starts. The manager therefore has to look at the flag when the click runs, not only when the
    // press comes in.
    hotKeys.press(kDefaultHotKey);
    manager->setCapturing(true);
    scheduler.runPending();
    EXPECT_EQ(clicks, 1);

    manager->setCapturing(false);
    hotKeys.press(kDefaultHotKey);
    scheduler.runPending();
    // Four presses gave two clicks: the two ignored ones are dropped, not saved up until capturing
    // ends.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ShortcutManagerTest, APressOfSomeoneElsesHotKeyIsNotOurs)
{
    manager->registerHotKey();
    scheduler.runPending();
    // Emitted straight from the service, past its own registrations. The number 1 equals that of
    // our hot key, so only the signature tells them apart.
    Q_EMIT hotKeys.pressed(platform::HotKeyId{platform::fourCharSignature("OTHR"), 1});
    scheduler.runPending();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ShortcutManagerTest, GoingAwayUnregistersTheHotKey)
{
    manager->registerHotKey();
    scheduler.runPending();
    manager.reset();
    // Checked without running the scheduler: the destructor itself lets the hot key go.
    EXPECT_EQ(hotKeys.registeredCount(), 0u);

    // Gone before the system answered: the answer's hot key is let go when it comes.
    restart();
    manager->registerHotKey();
    // The request is still open here. Its answer then arrives with no manager left, so it must not
    // reach the destroyed object, and the hot key it brings must be released or the combination
    // would stay held with no owner.
    manager.reset();
    scheduler.runPending();
    EXPECT_EQ(hotKeys.registeredCount(), 0u);
}

} // namespace
