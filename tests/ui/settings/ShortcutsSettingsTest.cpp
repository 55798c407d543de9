/*
 * Checks shortcut recording in two layers. The rule tests call the pure functions that decide what
 * a key press leads to and how the field looks; the page tests put the real Shortcuts page in a
 * settings window over a fake shortcut table and send Qt key events through the application. While
 * a recorder is active it takes keys before the focused widget sees them and raises a capture flag
 * in the shared table. Much of the page tests is about ending that state properly: after a key, on
 * a second recorder, on a page switch, and when the window closes or hides.
 */
#include "ui/settings/ShortcutsSettingsView.h"

#include "fakes/FakeShortcutEditing.h"
#include "fakes/FakeSystemSounds.h"
#include "foundation/ShortcutStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SystemColor.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/ShortcutRecorderField.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace foundation;
using namespace kit;

namespace {

using namespace settings;
using Kind = KeyOutcome::Kind;

constexpr std::uint64_t kShift = kShiftModifier;
constexpr std::uint64_t kControl = kControlModifier;
constexpr std::uint64_t kOption = kOptionModifier;
constexpr std::uint64_t kCommand = kCommandModifier;
constexpr std::uint64_t kCapsLock = 0x10000;
constexpr std::uint64_t kFunction = 0x800000;

// Takes the characters before the flags so that plain keys can leave the flags out; MacKeyEvent
// itself has them the other way round. The text is decoded as UTF-8 because some keys below carry
// characters written as several bytes.
MacKeyEvent key(std::uint16_t code, const char* characters, std::uint64_t flags = 0)
{
    return MacKeyEvent{code, flags, QString::fromUtf8(characters)};
}

// One row of the recorder table. In the expected outcome the shortcut comes second and the
// conflicting action third, so a conflict has to leave the shortcut empty explicitly.
struct KeyCase {
    const char* name;
    ShortcutAction action;
    MacKeyEvent event;
    KeyOutcome expected;
};

TEST(ShortcutRecorderRules, EachKeyPressLeadsWhereTheRecorderTableSays)
{
    // Stop and clear carry no shortcut, and a beep leaves the stored one alone. Stored flags keep
    // only the real modifiers: control with option gives 0xC0000 and command with shift 0x120000,
    // while caps lock, function and keypad bits are dropped. The global action needs more than
    // shift, whereas the menu actions accept a bare key.
    const KeyCase cases[] = {
        {"Escape stops, even with modifiers", ShortcutAction::openDropdown, key(53, "\x1b", kCommand), {Kind::stop}},
        {"Delete clears", ShortcutAction::toggleDevices, key(51, "\x7f"), {Kind::clear}},
        {"forward delete is an ordinary key",
         ShortcutAction::toggleDevices,
         key(117, "\xef\x9c\xa8"),
         {Kind::store, AmbrelShortcut{117, 0, QStringLiteral("⌦")}}},
        {"a function key is stored by its name, without the function bit",
         ShortcutAction::openDropdown,
         key(96, "\xef\x9c\x88", kCommand | kFunction),
         {Kind::store, AmbrelShortcut{96, kCommand, QStringLiteral("F5")}}},
        {"the global action refuses a plain key", ShortcutAction::openDropdown, key(0, "a"), {Kind::beep}},
        {"shift alone is not enough for it", ShortcutAction::openDropdown, key(0, "a", kShift), {Kind::beep}},
        {"control-option-space is stored with its name",
         ShortcutAction::openDropdown,
         key(49, " ", kControl | kOption),
         {Kind::store, AmbrelShortcut{49, 0xC0000, QStringLiteral("Space")}}},
        {"command-shift-K keeps both bits and upper-cases",
         ShortcutAction::openDropdown,
         key(40, "k", kCommand | kShift),
         {Kind::store, AmbrelShortcut{40, 0x120000, QStringLiteral("K")}}},
        {"a key the table lacks is refused", ShortcutAction::toggleDevices, key(kUnknownMacKeyCode, ""), {Kind::beep}},
        {"a key without characters is refused", ShortcutAction::toggleDevices, key(63, ""), {Kind::beep}},
        {"another action's default is a conflict",
         ShortcutAction::toggleEnergyApps,
         key(34, "i"),
         {Kind::conflict, std::nullopt, ShortcutAction::toggleBatteryInfo}},
        {"the action's own combination is stored again",
         ShortcutAction::toggleEnergyApps,
         key(32, "u"),
         {Kind::store, AmbrelShortcut{32, 0, QStringLiteral("U")}}},
        {"command-D is not D",
         ShortcutAction::toggleDevices,
         key(2, "d", kCommand),
         {Kind::store, AmbrelShortcut{2, kCommand, QStringLiteral("D")}}},
        {"caps lock and the keypad bit are dropped",
         ShortcutAction::toggleLowPower,
         key(83, "1", kCapsLock | kNumericPadModifier),
         {Kind::store, AmbrelShortcut{83, 0, QStringLiteral("1")}}},
        {"an arrow drops the function and keypad bits and shows its glyph",
         ShortcutAction::toggleLowPower,
         key(123, "\xef\x9c\x82", kFunction | kNumericPadModifier),
         {Kind::store, AmbrelShortcut{123, 0, QStringLiteral("←")}}},
    };
    FakeShortcutEditing shortcuts;
    for (const KeyCase& c : cases)
        EXPECT_EQ(keyDownOutcome(c.action, c.event, shortcuts), c.expected) << c.name;
}

TEST(ShortcutRecorderRules, TheFieldShowsTheStateAndTheGlyphsInControlOptionShiftCommandOrder)
{
    // The flags are combined in another order than the expected glyphs, and a mask has no order
    // anyway, so the sequence must come from the formatting.
    const AmbrelShortcut all{40, kCommand | kShift | kOption | kControl, QStringLiteral("K")};
    EXPECT_EQ(fieldLook(false, false, all).text, QStringLiteral("⌃⌥⇧⌘K"));
    EXPECT_EQ(fieldLook(false, false, all).textColor, SystemColor::label);
    EXPECT_EQ(fieldLook(false, false, all).borderWidth, 1);
    EXPECT_EQ(fieldLook(false, false, std::nullopt).text, QStringLiteral("Record Shortcut"));

    // The first argument means recording and the second refused. While recording, the stored
    // combination is hidden behind the prompt even though one is passed in.
    const FieldLook recording = fieldLook(true, false, all);
    EXPECT_EQ(recording.text, QStringLiteral("Press Shortcut"));
    EXPECT_EQ(recording.border, dynamicColor(SystemColor::controlAccent));
    EXPECT_EQ(recording.borderWidth, 2);
    const FieldLook refused = fieldLook(false, true, all);
    EXPECT_EQ(refused.border, dynamicColor(SystemColor::red));
    EXPECT_EQ(refused.borderWidth, 2);

    // The arguments are whether a shortcut exists, whether the pointer is over the field and
    // whether it is recording. The button needs the first two and not the third; each line below
    // breaks one condition.
    EXPECT_TRUE(removeButtonShown(true, true, false));
    EXPECT_FALSE(removeButtonShown(true, true, true)) << "hidden while recording";
    EXPECT_FALSE(removeButtonShown(true, false, false)) << "hidden away from the pointer";
    EXPECT_FALSE(removeButtonShown(false, true, false)) << "nothing to remove";
    EXPECT_EQ(refusalMessage(ShortcutAction::toggleBatteryInfo),
              QStringLiteral("Already used by “Battery Information”. Remove it there first, then record it here."));
}

// One page in a settings window over a fake table; key presses reach the application as the window system delivers
// them.
struct ShortcutsPageTest : ::testing::Test {
    // The layout hands both widgets to the window, so they are deleted with it and need no cleanup
    // here. The window is shown before the page is selected, so the page is built in a visible
    // window.
    ShortcutsPageTest()
    {
        auto* layout = new QVBoxLayout(&window);
        settings =
            new SettingsWindowView(notifications, defaults, &window, [this](SettingsPage shown, QWidget* parent) {
                // Only the Shortcuts page is real. For other pages the factory returns null, which
                // the view has to accept when a test switches to General.
                return shown == SettingsPage::shortcuts ? new ShortcutsSettingsView(shortcuts, &sounds, parent)
                                                        : nullptr;
            });
        layout->addWidget(settings);
        layout->addWidget(target);
        window.show();
        showShortcutsPage();
    }

    // Kept out of the constructor because ASSERT_TRUE returns from the function it stands in,
    // which GoogleTest allows only in functions returning void.
    void showShortcutsPage()
    {
        settings->select(SettingsPage::shortcuts);
        page = qobject_cast<ShortcutsSettingsView*>(settings->pageWidget());
        ASSERT_TRUE(page);
    }

    // Dereferences without a check, so the page must be alive and have a recorder for the action.
    // Don't call it after switching to another page.
    ShortcutRecorderField& recorder(ShortcutAction action) { return *page->recorder(action); }
    QString shown(ShortcutAction action) { return recorder(action).look().text; }
    // A key press sent to another widget of the window; true when that widget saw it.
    bool press(Qt::Key qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        // Reset before each press; otherwise an earlier key that got through would make a
        // swallowed one look delivered.
        seen = false;
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
        // sendEvent() delivers at once and passes the application's event filters first. A
        // recorder listening there can stop the key before target gets it, and the answer is known
        // when the call returns.
        QApplication::sendEvent(target, &event);
        return seen;
    }

    // Stands for whatever widget has the keyboard. It writes through a reference, so the flag has
    // to live as long as the widget can receive keys.
    struct KeyTarget final : QWidget {
        explicit KeyTarget(bool& seen) : seen_(seen) {}
        void keyPressEvent(QKeyEvent*) override { seen_ = true; }
        bool& seen_;
    };

    testing_support::TempHome home;
    platform::NotificationCenter notifications;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeShortcutEditing shortcuts;
    FakeSystemSounds sounds;
    // Declared after the table, sounds, defaults and notifications, so it is destroyed before
    // them, and the page inside it can still reach them while it shuts down.
    QWidget window;
    bool seen = false;
    // Created without a parent; the constructor's layout gives it to the window. It must stay
    // below seen, which it refers to.
    KeyTarget* target = new KeyTarget(seen);
    SettingsWindowView* settings = nullptr;
    ShortcutsSettingsView* page = nullptr;
};

TEST_F(ShortcutsPageTest, AFirstStartShowsTheFiveDefaultsInTheirCards)
{
    const std::pair<ShortcutAction, QString> expected[] = {
        {ShortcutAction::openDropdown, QStringLiteral("⌃⌥A")},
        {ShortcutAction::toggleBatteryInfo, QStringLiteral("I")},
        {ShortcutAction::toggleEnergyApps, QStringLiteral("U")},
        {ShortcutAction::toggleDevices, QStringLiteral("D")},
        {ShortcutAction::toggleLowPower, QStringLiteral("L")},
    };
    for (const auto& [action, text] : expected)
        EXPECT_EQ(shown(action), text) << rawValue(action).toStdString();

    auto* global = page->findChild<SettingsCardSection*>(QStringLiteral("globalShortcutCard"));
    ASSERT_TRUE(global);
    EXPECT_TRUE(global->findChild<ShortcutRecorderField*>(QStringLiteral("shortcutRecorder.openDropdown")));
    auto* devices = page->findChild<ModernSettingsRow*>(QStringLiteral("shortcutRow.toggleDevices"));
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->titleLabel()->text(), QStringLiteral("Connected Devices"));

    // The footnote stands under a divider that follows the last row.
    auto* footnote = page->findChild<QLabel*>(QStringLiteral("menuShortcutsFootnote"));
    ASSERT_TRUE(footnote);
    auto* column = qobject_cast<QVBoxLayout*>(footnote->parentWidget()->layout());
    ASSERT_TRUE(column);
    // Counting back from the footnote, at - 1 is the divider and at - 2 the last row. The check
    // for at least 2 keeps the index from going negative, where itemAt() returns null and the next
    // line would crash.
    const int at = column->indexOf(footnote);
    ASSERT_GE(at, 2);
    EXPECT_EQ(column->itemAt(at - 2)->widget()->objectName(), QStringLiteral("shortcutRow.toggleLowPower"));
}

TEST_F(ShortcutsPageTest, RecordingSwallowsKeysAndStoresTheCombination)
{
    recorder(ShortcutAction::openDropdown).field()->click();
    EXPECT_TRUE(recorder(ShortcutAction::openDropdown).isRecording());
    EXPECT_TRUE(shortcuts.isCapturing()) << "the hot key is silent while recording";
    EXPECT_EQ(shown(ShortcutAction::openDropdown), QStringLiteral("Press Shortcut"));

    // Refused is not the same as ignored: the key must not reach the other widget, and recording
    // goes on so the user can try again.
    EXPECT_FALSE(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"))) << "swallowed";
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("beep")}) << "a plain A is refused";
    EXPECT_TRUE(recorder(ShortcutAction::openDropdown).isRecording());

    // Qt's Control is the Mac's command key, as the dropdown reads it.
    EXPECT_FALSE(press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K")));
    EXPECT_FALSE(recorder(ShortcutAction::openDropdown).isRecording());
    EXPECT_FALSE(shortcuts.isCapturing());
    // The Qt key has been translated to the Mac form before it is stored: key code 40 with the
    // command and shift bits, 0x120000.
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::openDropdown), (AmbrelShortcut{40, 0x120000, QStringLiteral("K")}));
    EXPECT_EQ(shown(ShortcutAction::openDropdown), QStringLiteral("⇧⌘K"));
    EXPECT_TRUE(press(Qt::Key_K)) << "keys pass again once recording ended";
}

TEST_F(ShortcutsPageTest, EscapeKeepsDeleteClearsAndAConflictRefusesWithAPopover)
{
    ShortcutRecorderField& energy = recorder(ShortcutAction::toggleEnergyApps);
    energy.field()->click();
    // Escape only ends the recording; the old combination is still there afterwards.
    press(Qt::Key_Escape);
    EXPECT_FALSE(energy.isRecording());
    EXPECT_EQ(shown(ShortcutAction::toggleEnergyApps), QStringLiteral("U"));

    energy.field()->click();
    press(Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    EXPECT_FALSE(energy.isRecording());
    EXPECT_EQ(energy.conflictWith(), ShortcutAction::toggleBatteryInfo);
    ASSERT_TRUE(energy.refusalPopover());
    EXPECT_EQ(energy.refusalPopover()->findChild<QLabel*>(QStringLiteral("refusalMessage"))->text(),
              refusalMessage(ShortcutAction::toggleBatteryInfo));
    EXPECT_EQ(energy.look().borderWidth, 2);
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("beep")});
    // The refusal must not have changed the table: the action still has its own default.
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::toggleEnergyApps), defaultShortcut(ShortcutAction::toggleEnergyApps));

    // A new recording closes the refusal.
    energy.field()->click();
    EXPECT_EQ(energy.conflictWith(), std::nullopt);
    // Backspace is the Mac's Delete key, code 51 in the rule table, so it clears the shortcut
    // instead of being recorded.
    press(Qt::Key_Backspace);
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::toggleEnergyApps), std::nullopt);
    EXPECT_EQ(shown(ShortcutAction::toggleEnergyApps), QStringLiteral("Record Shortcut"));
}

TEST_F(ShortcutsPageTest, OnlyOneRecorderRecordsAndLeavingThePageLowersTheFlag)
{
    ShortcutRecorderField& devices = recorder(ShortcutAction::toggleDevices);
    ShortcutRecorderField& lowPower = recorder(ShortcutAction::toggleLowPower);
    devices.field()->click();
    // Both recorders share one capture flag. The first must be stopped before the second raises
    // it; in the other order the late stop would lower the flag and the global hot key would fire
    // while recording.
    lowPower.field()->click();
    EXPECT_FALSE(devices.isRecording()) << "starting one ends the other";
    EXPECT_EQ(devices.look().text, QStringLiteral("D"));
    EXPECT_TRUE(lowPower.isRecording());
    EXPECT_TRUE(shortcuts.isCapturing()) << "the first one's stop did not lower it under the second";

    // The first recorder no longer listens: the key reaches the second alone.
    EXPECT_FALSE(press(Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::toggleLowPower), (AmbrelShortcut{35, 0, QStringLiteral("P")}));
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::toggleDevices), defaultShortcut(ShortcutAction::toggleDevices));
    // One key press gives one save. Two would mean that the first recorder had been listening as
    // well.
    EXPECT_EQ(shortcuts.saves, 1);
    EXPECT_FALSE(shortcuts.isCapturing());

    // Switching to another page of the window while recording.
    devices.field()->click();
    ASSERT_TRUE(shortcuts.isCapturing());
    settings->select(SettingsPage::general);
    // The switch has released the page, so the pointer is dropped here. The references devices and
    // lowPower are no longer valid either and must not be used below.
    page = nullptr;
    EXPECT_FALSE(shortcuts.isCapturing());
    EXPECT_TRUE(press(Qt::Key_D)) << "no recorder takes keys once the page is gone";
    EXPECT_EQ(shortcuts.saves, 1) << "and nothing was recorded";
}

TEST_F(ShortcutsPageTest, ClosingOrHidingTheWindowThatKeepsThePageEndsTheRecording)
{
    // Both rounds run in the same fixture, so each has to leave the window shown and the recorder
    // idle for the next. The count of saves stays 0 across both.
    for (const bool closes : {true, false}) {
        ShortcutRecorderField& global = recorder(ShortcutAction::openDropdown);
        global.field()->click();
        ASSERT_TRUE(shortcuts.isCapturing());
        if (closes)
            window.close();
        else
            window.hide();
        EXPECT_FALSE(global.isRecording()) << closes;
        EXPECT_FALSE(shortcuts.isCapturing()) << "the hot key works again; closes: " << closes;
        // This is what sets the case apart from a page switch: the page is not destroyed, so its
        // destructor can't be what ends the recording.
        EXPECT_EQ(settings->pageWidget(), page) << "the page stays while the window is away";

        // A combination typed in another window is no longer taken for the global shortcut.
        QWidget other;
        bool reached = false;
        auto* elsewhere = new KeyTarget(reached);
        // The other window now owns the widget and deletes it at the end of the round.
        elsewhere->setParent(&other);
        other.show();
        // Qt's Control with Shift is command-shift-J, which the global action would accept. If a
        // recorder were still listening, the key would be swallowed and stored.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("J"));
        QApplication::sendEvent(elsewhere, &event);
        EXPECT_TRUE(reached) << closes;
        EXPECT_EQ(shortcuts.shortcut(ShortcutAction::openDropdown), defaultShortcut(ShortcutAction::openDropdown));
        EXPECT_EQ(shortcuts.saves, 0);

        window.show();
        EXPECT_EQ(global.look().text, QStringLiteral("⌃⌥A")) << "reopened idle";
    }
}

TEST_F(ShortcutsPageTest, TheRemoveButtonFollowsThePointerAndClearsEvenADefault)
{
    ShortcutRecorderField& devices = recorder(ShortcutAction::toggleDevices);
    EXPECT_FALSE(devices.removeButton()->isVisible());
    // The real pointer does not move; the hover comes from this event alone. No leave event
    // follows, so the recorder counts as hovered for the rest of the test.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&devices, &enter);
    ASSERT_TRUE(devices.isHovering());
    EXPECT_TRUE(devices.removeButton()->isVisible());

    devices.field()->click();
    EXPECT_FALSE(devices.removeButton()->isVisible()) << "not while recording";
    // A second click on the field ends the recording without storing anything, and the button
    // returns because D is still there to remove.
    devices.field()->click();
    EXPECT_TRUE(devices.removeButton()->isVisible());

    devices.removeButton()->click();
    EXPECT_EQ(shortcuts.shortcut(ShortcutAction::toggleDevices), std::nullopt) << "the built-in D goes too";
    EXPECT_EQ(shown(ShortcutAction::toggleDevices), QStringLiteral("Record Shortcut"));
    // The pointer still counts as being over the field, so the button is hidden because no
    // shortcut is left to remove.
    EXPECT_FALSE(devices.removeButton()->isVisible());
}

TEST_F(ShortcutsPageTest, ResetBringsEveryDefaultBackWithoutEndingARecording)
{
    shortcuts.clearShortcut(ShortcutAction::openDropdown);
    shortcuts.setShortcut({3, 0, QStringLiteral("F")}, ShortcutAction::toggleDevices);
    EXPECT_EQ(shown(ShortcutAction::openDropdown), QStringLiteral("Record Shortcut"));
    // Puts one recorder into recording before the reset, on an action whose shortcut has not been
    // changed.
    recorder(ShortcutAction::toggleLowPower).field()->click();
    // The setup above may have saved already, so the reset is measured against this count instead
    // of against 0.
    const int saves = shortcuts.saves;

    page->resetButton()->click();
    // The whole reset is one save, not one for each action it restores.
    EXPECT_EQ(shortcuts.saves, saves + 1);
    // A default-constructed store stands for the defaults, so the cleared action and the changed
    // one must leave no trace in it.
    EXPECT_EQ(shortcuts.store, ShortcutStore{});
    EXPECT_EQ(shown(ShortcutAction::openDropdown), QStringLiteral("⌃⌥A"));
    EXPECT_EQ(shown(ShortcutAction::toggleDevices), QStringLiteral("D"));
    EXPECT_TRUE(recorder(ShortcutAction::toggleLowPower).isRecording());
}

} // namespace
