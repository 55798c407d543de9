#pragma once

#include "foundation/KeyboardShortcut.h"

#include <QtCore/QObject>

#include <cstdint>
#include <optional>

namespace foundation {

// What the Shortcuts page edits of the application's keyboard shortcuts: the effective shortcut of each action,
// conflicts between actions, changes that are saved at once, and the capture flag that silences the global hot key
// while a recorder listens. The application's shortcut manager is the one implementation; the page's tests use a
// table of their own. Main thread only.
class ShortcutEditing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShortcutEditing() override = default;

    // None when the action was cleared, else the recorded shortcut, else the built-in one.
    virtual std::optional<AmbrelShortcut> shortcut(ShortcutAction action) const = 0;
    // The first other action, in case order, whose effective shortcut has this key code and exactly these modifier
    // bits; a cleared action has none.
    virtual std::optional<ShortcutAction> conflictingAction(std::uint16_t keyCode, std::uint64_t modifiers,
                                                            ShortcutAction editing) const = 0;
    // Each saves, announces storeChanged and registers the global hot key again.
    virtual void setShortcut(const AmbrelShortcut& shortcut, ShortcutAction action) = 0;
    virtual void clearShortcut(ShortcutAction action) = 0;
    // Every action back to its built-in shortcut.
    virtual void resetToDefaults() = 0;

    virtual bool isCapturing() const = 0;
    virtual void setCapturing(bool capturing) = 0;

    // One recording at a time: a recorder that starts claims the capture, and every other recorder stops on
    // captureClaimed before the claimer raises the flag, so no recorder lowers it under another.
    void claimCapture(const QObject* recorder) { Q_EMIT captureClaimed(recorder); }

Q_SIGNALS:
    void storeChanged();
    void isCapturingChanged(bool capturing);
    void captureClaimed(const QObject* recorder);
};

} // namespace foundation
