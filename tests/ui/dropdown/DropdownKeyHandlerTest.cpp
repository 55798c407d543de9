/*
 * Checks which key presses the dropdown turns into actions, first through the plain function
 * handleKeyDown and then through DropdownKeyMonitor with real Qt events. The fixture supplies the
 * actions, the shortcut lookup and a notification centre, and records what comes back: posted
 * names, closes and openings of the settings. The monitor tests send key events to a recording
 * widget, which shows whether a press was swallowed or went on. The last test reads the key window
 * from a live popup, the same description that the earlier tests pass in as constants.
 */
#include "ui/dropdown/DropdownKeyHandler.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/NotificationCenter.h"
#include "ui/dropdown/DropdownEnvironment.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace foundation;
using namespace kit;
using namespace dropdown;

namespace {

// A flag the handler has to leave out when it compares modifiers: the rows that add it expect the
// same result as the rows without it.
constexpr std::uint64_t kCapsLock = 0x10000;

// The actions and the notification centre the handler reads, recording what it does with them.
class KeyHandlerFixture {
public:
    // The callbacks and observers capture this, so a fixture must stay where it was built; a copy
    // would still count into the first one.
    KeyHandlerFixture()
    {
        actions.closeKeyWindow = [this] { ++closes; };
        actions.openSettingsWindow = [this] { ++settingsOpened; };
        // The map has three outcomes: no entry gives the default shortcut, an entry with a value
        // replaces it, and an entry holding nullopt leaves the action without a shortcut.
        actions.shortcut = [this](ShortcutAction action) -> std::optional<AmbrelShortcut> {
            const auto found = overrides.find(action);
            return found == overrides.end() ? std::optional(defaultShortcut(action)) : found->second;
        };
        // An action without a notification name gets no observer, so posted shows just the actions
        // that work through the centre.
        for (const ShortcutAction action : allShortcutActions()) {
            if (const auto name = shortcutNotificationName(action)) {
                tokens.push_back(notifications.addObserver(
                    *name, nullptr, [this](const platform::Notification& n) { posted.push_back(n.name); }));
            }
        }
    }

    platform::NotificationCenter notifications;
    DropdownActions actions;
    std::map<ShortcutAction, std::optional<AmbrelShortcut>> overrides;
    // Declared after the centre, so the tokens are destroyed before it.
    std::vector<platform::ObserverToken> tokens;
    std::vector<QString> posted;
    int closes = 0;
    int settingsOpened = 0;
};

const KeyWindowInfo kPanel{true, true, QStringLiteral("DropdownPanel"), false};
const KeyWindowInfo kPanelTyping{true, true, QStringLiteral("DropdownPanel"), true};
const KeyWindowInfo kSettingsWindow{true, false, QStringLiteral("SettingsWindow"), false};
// The panel flag is false here, so this window can count as the panel only through its class name.
const KeyWindowInfo kExtraWindow{true, false, QStringLiteral("AmbrelMenuBarExtraWindow"), false};
// With no key window there is nothing to close, so command-comma is expected to open the settings
// with 0 closes.
const KeyWindowInfo kNoWindow{};

// The code and the characters are given separately and nothing here checks that they agree, so
// each row has to pair them itself, as 34 with "i" or 2 with "d".
MacKeyEvent key(std::uint16_t code, const char* characters, std::uint64_t flags = 0)
{
    return MacKeyEvent{code, flags, QString::fromLatin1(characters)};
}

// Each row is one press in one window with its own shortcut overrides. The return value and the
// side effects are checked apart, because a press can be consumed without posting anything, as
// command-comma is.
TEST(DropdownKeyHandler, FollowsTheShortcutTable)
{
    const QString batteryInfo = QString::fromLatin1(ambrelShortcutToggleBatteryInfo);
    const QString energy = QString::fromLatin1(ambrelShortcutToggleEnergyApps);
    const QString devices = QString::fromLatin1(ambrelShortcutToggleDevices);
    // One shortcut that a later row gives to two actions. Only the devices notification is
    // expected there, so the handler must stop at its first match and reach toggleDevices before
    // toggleLowPower.
    const AmbrelShortcut keyG{5, 0, QStringLiteral("G")};
    const struct {
        const char* name;
        MacKeyEvent event;
        KeyWindowInfo window;
        std::map<ShortcutAction, std::optional<AmbrelShortcut>> overrides;
        bool consumed;
        std::vector<QString> posted;
        int closes;
        int settingsOpened;
    } cases[] = {
        {"I posts the battery toggle once", key(34, "i"), kPanel, {}, true, {batteryInfo}, 0, 0},
        {"U posts the energy toggle", key(32, "u"), kPanel, {}, true, {energy}, 0, 0},
        {"L posts the low-power toggle",
         key(37, "l"),
         kPanel,
         {},
         true,
         {QString::fromLatin1(ambrelShortcutToggleLowPower)},
         0,
         0},
        {"shift-I differs in its flags", key(34, "i", kShiftModifier), kPanel, {}, false, {}, 0, 0},
        {"caps lock is ignored", key(34, "i", kCapsLock), kPanel, {}, true, {batteryInfo}, 0, 0},
        {"a text field gets u", key(32, "u"), kPanelTyping, {}, false, {}, 0, 0},
        {"a text field gets command-comma", key(43, ",", kCommandModifier), kPanelTyping, {}, false, {}, 0, 0},
        {"command-comma closes and opens the settings", key(43, ",", kCommandModifier), kPanel, {}, true, {}, 1, 1},
        {"command-comma with caps lock", key(43, ",", kCommandModifier | kCapsLock), kPanel, {}, true, {}, 1, 1},
        {"command-shift-comma is not handled",
         key(43, ",", kCommandModifier | kShiftModifier),
         kPanel,
         {},
         false,
         {},
         0,
         0},
        {"command-I is not the battery toggle", key(34, "i", kCommandModifier), kPanel, {}, false, {}, 0, 0},
        {"the settings window passes D", key(2, "d"), kSettingsWindow, {}, false, {}, 0, 0},
        {"the settings window handles command-comma",
         key(43, ",", kCommandModifier),
         kSettingsWindow,
         {},
         true,
         {},
         1,
         1},
        {"a MenuBarExtra class counts as the panel", key(2, "d"), kExtraWindow, {}, true, {devices}, 0, 0},
        {"a cleared toggleDevices passes D",
         key(2, "d"),
         kPanel,
         {{ShortcutAction::toggleDevices, std::nullopt}},
         false,
         {},
         0,
         0},
        {"two actions on one key post only the earlier",
         key(5, "g"),
         kPanel,
         {{ShortcutAction::toggleLowPower, keyG}, {ShortcutAction::toggleDevices, keyG}},
         true,
         {devices},
         0,
         0},
        {"a reassigned key with option",
         key(14, "e", kOptionModifier),
         kPanel,
         {{ShortcutAction::toggleEnergyApps, AmbrelShortcut{14, kOptionModifier, QStringLiteral("E")}}},
         true,
         {energy},
         0,
         0},
        {"the old key of a reassigned action passes",
         key(32, "u"),
         kPanel,
         {{ShortcutAction::toggleEnergyApps, AmbrelShortcut{14, 0, QStringLiteral("E")}}},
         false,
         {},
         0,
         0},
        {"the hot key never acts here", key(0, "a", kControlModifier | kOptionModifier), kPanel, {}, false, {}, 0, 0},
        {"no key window passes D", key(2, "d"), kNoWindow, {}, false, {}, 0, 0},
        {"no key window still opens the settings", key(43, ",", kCommandModifier), kNoWindow, {}, true, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, since the names and counts add up over its lifetime and
        // would spoil the next row.
        KeyHandlerFixture f;
        f.overrides = c.overrides;
        EXPECT_EQ(handleKeyDown(c.event, c.window, f.actions, f.notifications), c.consumed);
        // Compared as a whole list, so a second post of the same name fails just as a missing one
        // does.
        EXPECT_EQ(f.posted, c.posted);
        EXPECT_EQ(f.closes, c.closes);
        EXPECT_EQ(f.settingsOpened, c.settingsOpened);
    }
}

// A lookup that is not set must lead to the default shortcuts instead of being called. The two
// window actions are unset as well, so the handler has to test each one before using it, and
// command-comma still returns true.
TEST(DropdownKeyHandler, EmptyShortcutLookupUsesTheDefaults)
{
    KeyHandlerFixture f;
    f.actions.shortcut = nullptr;
    f.actions.closeKeyWindow = nullptr;
    f.actions.openSettingsWindow = nullptr;
    EXPECT_TRUE(handleKeyDown(key(2, "d"), kPanel, f.actions, f.notifications));
    EXPECT_EQ(f.posted, std::vector<QString>{QString::fromLatin1(ambrelShortcutToggleDevices)});
    // Command-comma without actions wired is still the settings shortcut, so nothing else sees it.
    EXPECT_TRUE(handleKeyDown(key(43, ",", kCommandModifier), kPanel, f.actions, f.notifications));
}

// A widget that counts the keys that reach it.
class KeyRecorder : public QWidget {
public:
    int presses = 0;
    int releases = 0;

protected:
    // The base class is not called, so the event stays accepted and ends at this widget.
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void keyReleaseEvent(QKeyEvent*) override { ++releases; }
};

// sendEvent delivers at once and runs the application's event filters before the widget sees the
// event, so the counts can be checked on the next line. The text is left empty, so the monitor has
// to work from the Qt key and its modifiers.
void send(QWidget& target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          bool autoRepeat = false)
{
    QKeyEvent event(type, qtKey, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&target, &event);
}

class DropdownKeyMonitorTest : public ::testing::Test {
protected:
    // The monitor is given the fixture's actions and centre, so the fixture is declared first and
    // outlives it. The key window comes from a callback fixed to kPanel, which keeps these tests
    // independent of what Qt has open.
    KeyHandlerFixture f;
    KeyRecorder target;
    DropdownKeyMonitor monitor{f.actions, f.notifications, [] { return kPanel; }};
};

TEST_F(DropdownKeyMonitorTest, SwallowsConsumedPressesAndPassesTheRest)
{
    monitor.install();
    send(target, QEvent::KeyPress, Qt::Key_I);
    EXPECT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(target.presses, 0);

    // Holding the key repeats nothing and leaks nothing; its release goes on to the view.
    send(target, QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, true);
    send(target, QEvent::KeyRelease, Qt::Key_I);
    EXPECT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(target.releases, 1);

    // All three reach the widget: A, its repeat, and shift-I. A repeat is dropped after a consumed
    // press but goes on after one that was not consumed.
    send(target, QEvent::KeyPress, Qt::Key_A);
    send(target, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true);
    send(target, QEvent::KeyPress, Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(target.presses, 3);
    EXPECT_EQ(f.posted.size(), 1u);

    // Qt's Control is the command key: command-comma.
    send(target, QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(f.settingsOpened, 1);
    EXPECT_EQ(target.presses, 3);
}

// Calling install or remove twice has the effect of calling it once. D posts once after two
// installs, reaches the widget after the removal, and posts again after a new install, which takes
// the count from 1 to 2.
TEST_F(DropdownKeyMonitorTest, InstallsOnceAndRemovesCleanly)
{
    monitor.install();
    monitor.install();
    send(target, QEvent::KeyPress, Qt::Key_D);
    EXPECT_EQ(f.posted.size(), 1u);

    monitor.remove();
    monitor.remove();
    EXPECT_FALSE(monitor.isInstalled());
    send(target, QEvent::KeyPress, Qt::Key_D);
    EXPECT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(target.presses, 1);

    monitor.install();
    send(target, QEvent::KeyPress, Qt::Key_D);
    EXPECT_EQ(f.posted.size(), 2u);
}

// Has to start without a key window, so a popup left open by an earlier test would fail the first
// check.
TEST(CurrentKeyWindow, ReadsTheActivePopupAndItsFocus)
{
    EXPECT_FALSE(currentKeyWindow().exists);

    QWidget popup(nullptr, Qt::Popup);
    auto* layout = new QVBoxLayout(&popup);
    auto* field = new QLineEdit(&popup);
    auto* button = new QPushButton(QStringLiteral("OK"), &popup);
    layout->addWidget(field);
    layout->addWidget(button);
    popup.show();
    // Without an active popup the focus checks below would prove nothing, so the test ends here.
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);

    button->setFocus();
    KeyWindowInfo info = currentKeyWindow();
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isPanel);
    // The class is a plain QWidget, so the panel flag above cannot have come from the class name.
    EXPECT_EQ(info.className, QStringLiteral("QWidget"));
    EXPECT_FALSE(info.firstResponderIsTextView);

    // Moving the focus from the button to the field turns on the flag that makes the handler leave
    // "u" and command-comma to the text field.
    field->setFocus();
    EXPECT_TRUE(currentKeyWindow().firstResponderIsTextView);
    popup.close();
}

} // namespace
