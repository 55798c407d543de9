#pragma once

#include "foundation/KeyboardShortcut.h"
#include "ui/kit/Animation.h"
#include "ui/kit/MacKeyEvent.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

namespace kit {
class AnchoredPopover;
class HoverTracker;
class SymbolButton;
} // namespace kit

namespace foundation {
class ShortcutEditing;
} // namespace foundation

namespace platform {
class SystemSounds;
}

namespace settings {

// The recorder's rules, as plain functions over the Mac's key events (macKeyEvent turns a Qt one into it).

inline constexpr std::uint16_t kEscapeKeyCode = 53;
inline constexpr std::uint16_t kDeleteKeyCode = 51;
// Control, option and command: the global shortcut needs one of them.
inline constexpr std::uint64_t kGlobalModifierMask = 0x1C0000;

// What one key press while recording leads to.
struct KeyOutcome {
    enum class Kind {
        stop,     // Escape: nothing changes
        clear,    // Delete: the action's shortcut is removed (its built-in one too)
        beep,     // refused; recording goes on
        store,    // `shortcut` is recorded for the action
        conflict, // `conflictWith` holds the combination; nothing is stored
    };
    Kind kind = Kind::stop;
    std::optional<foundation::AmbrelShortcut> shortcut = std::nullopt;
    std::optional<foundation::ShortcutAction> conflictWith = std::nullopt;

    bool operator==(const KeyOutcome&) const = default;
};

// Escape stops and Delete clears, whatever the modifiers; the global action refuses a key without control, option
// or command (shift alone is not enough); a key with no character is refused; otherwise the combination is the key
// code, the four modifier bits (caps lock, keypad, help and function dropped) and the key's shown character, refused
// when another action holds it.
KeyOutcome keyDownOutcome(foundation::ShortcutAction action, const kit::MacKeyEvent& event,
                          const foundation::ShortcutEditing& shortcuts);

// The field's label and look in one state.
struct FieldLook {
    QString text;
    kit::SystemColor textColor = kit::SystemColor::label;
    kit::DynamicColor border;
    double borderWidth = 1;

    bool operator==(const FieldLook&) const = default;
};
// Recording: "Press Shortcut" in the secondary colour; a shortcut: its display string, not localized; none:
// "Record Shortcut". The border is red while a refusal shows, the accent while recording, else secondary at 25 %;
// 2 pt while recording or refusing, else 1 pt.
FieldLook fieldLook(bool recording, bool conflictShown, const std::optional<foundation::AmbrelShortcut>& shortcut);
// The remove button shows (and takes clicks) only over an action with a shortcut, under the pointer, not recording.
bool removeButtonShown(bool hasShortcut, bool hovering, bool recording);
// "Already used by “<title>”. Remove it there first, then record it here." (an empty title without an action).
QString refusalMessage(std::optional<foundation::ShortcutAction> conflictWith);

// The control of one row of the Shortcuts page: the action's current shortcut in a rounded field that records a new
// one when clicked, and a remove button that the pointer reveals. It stores nothing itself: every change goes through
// `shortcuts`, and it redraws whenever they change.
//
// While recording, an application-wide event filter stands in for the Mac's local key-down monitor: every key press
// (modifier keys alone excepted) goes to handleKeyDown and is swallowed, so neither the window nor a shortcut sees
// it. The capture flag is raised meanwhile, so the global hot key does nothing. Only one recorder records at a time:
// starting one ends any other. The recording ends on Escape, Delete, an accepted or conflicting key, a second click,
// or when the control goes away or off screen: its page left, its window closed or hidden (the settings window is
// kept with its page while closed, so going away alone would leave the recording running). Main thread only; shortcuts
// and sounds must outlive the control.
class ShortcutRecorderField final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFieldHeight = 24;
    static constexpr int kFieldMinimumWidth = 76;
    static kit::AnimationCurve stateCurve() { return kit::AnimationCurve::easeOut(0.12); }

    // sounds: the system beep; null beeps nothing.
    ShortcutRecorderField(foundation::ShortcutAction action, foundation::ShortcutEditing& shortcuts,
                          platform::SystemSounds* sounds, QWidget* parent = nullptr);
    ~ShortcutRecorderField() override;

    foundation::ShortcutAction action() const { return action_; }
    bool isRecording() const { return isRecording_; }
    bool isHovering() const { return isHovering_; }
    std::optional<foundation::ShortcutAction> conflictWith() const { return conflictWith_; }
    FieldLook look() const;

    QAbstractButton* field() const { return field_; }
    QAbstractButton* removeButton() const;
    // The refusal popover while it shows.
    kit::AnchoredPopover* refusalPopover() const;

    void toggleRecording();
    void startRecording();
    void stopRecording();
    void handleKeyDown(const kit::MacKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);
    void showConflict(foundation::ShortcutAction with);
    void clearConflict();
    void refresh();
    void beep();

    foundation::ShortcutAction action_;
    foundation::ShortcutEditing& shortcuts_;
    platform::SystemSounds* sounds_;
    bool isRecording_ = false;
    bool isHovering_ = false;
    // Stands for the monitor's token: true exactly while the event filter is installed.
    bool monitorInstalled_ = false;
    std::optional<foundation::ShortcutAction> conflictWith_;
    QAbstractButton* field_ = nullptr;
    kit::SymbolButton* remove_ = nullptr;
    kit::HoverTracker* hover_ = nullptr;
    QPointer<kit::AnchoredPopover> popover_;
};

} // namespace settings
