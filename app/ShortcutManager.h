#pragma once

#include "foundation/ShortcutEditing.h"
#include "foundation/ShortcutStore.h"
#include "platform/HotKeys.h"

#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace app {

// Why the global shortcut is not registered although one is assigned.
enum class ShortcutRegistrationError {
    noModifiers, // the assigned combination has no modifier key, so it would swallow a plain key everywhere
    taken,       // another program holds the combination
    invalid,     // the system refuses the combination
    unsupported, // this machine has no global hot keys
    unavailable, // the hot-key service could not be reached
};

// The one owner of the keyboard shortcuts: the user's table (persisted under "keyboardShortcutsStore"), the effective
// shortcut of each action, conflicts between actions, and the global hot key that opens the dropdown by clicking the
// status item. The table read at construction is ignored silently when it does not decode; every action then has its
// built-in shortcut. Nothing is registered until registerHotKey() or save(). Main thread only; every
// reference must outlive this object, which unregisters its hot key when it goes.
class ShortcutManager final : public foundation::ShortcutEditing {
    Q_OBJECT
public:
    using Store = foundation::ShortcutStore;

    static constexpr platform::HotKeyId kHotKeyId{platform::fourCharSignature("AMBR"), 1};

    struct Dependencies {
        platform::UserDefaults& defaults;
        platform::HotKeys& hotKeys;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        // Clicks the application's status item, as a mouse click would (which opens or closes the dropdown).
        std::function<void()> clickStatusItem;
    };

    explicit ShortcutManager(Dependencies dependencies, QObject* parent = nullptr);
    ~ShortcutManager() override;

    const Store& store() const { return store_; }

    // True while a recorder on the Shortcuts page records; the global hot key does nothing meanwhile.
    bool isCapturing() const override { return isCapturing_; }
    void setCapturing(bool capturing) override;

    // None when the action was cleared, else the recorded shortcut, else the built-in one.
    std::optional<foundation::AmbrelShortcut> shortcut(foundation::ShortcutAction action) const override;
    // Records the shortcut (the action is no longer cleared), saves and logs "Shortcut set: <raw> = <display>".
    void setShortcut(const foundation::AmbrelShortcut& shortcut, foundation::ShortcutAction action) override;
    // Removes the action's shortcut, built-in one included, saves and logs "Shortcut removed: <raw>".
    void clearShortcut(foundation::ShortcutAction action) override;
    // An empty table: every action back to its built-in shortcut; saves and logs "Shortcuts reset to defaults".
    void resetToDefaults() override;
    // Announces the change (storeChanged), writes the table and registers the global hot key again.
    void save();
    // The first other action, in case order, whose effective shortcut has this key code and modifier mask; the
    // character plays no part and a cleared action has none.
    std::optional<foundation::ShortcutAction> conflictingAction(std::uint16_t keyCode, std::uint64_t modifiers,
                                                                foundation::ShortcutAction editing) const override;

    // Unregisters the current hot key and registers the effective shortcut of openDropdown, unless it was cleared.
    // An assigned shortcut without modifiers is not registered, and nothing is logged for it; a registration the
    // system refuses is logged. Either is kept in registrationError() until the next attempt. The system answers
    // later, on the main thread; until then the hot key is not registered and the error stays as it was.
    void registerHotKey();
    bool isHotKeyRegistered() const { return hotKeyRef_.has_value(); }
    // None while the hot key is registered or none is wanted (openDropdown cleared).
    std::optional<ShortcutRegistrationError> registrationError() const { return registrationError_; }

Q_SIGNALS:
    // storeChanged and isCapturingChanged are ShortcutEditing's.
    void registrationErrorChanged(std::optional<ShortcutRegistrationError> error);

private:
    // The hot-key callback: one hop to the main queue, then the click unless a recorder is capturing.
    void handleHotKey(platform::HotKeyId id);
    void setRegistrationError(std::optional<ShortcutRegistrationError> error);
    void registrationAnswered(const platform::Result<platform::HotKeyRef, platform::HotKeyError>& registered,
                              const QString& shown);

    Dependencies deps_;
    Store store_;
    bool isCapturing_ = false;
    std::optional<platform::HotKeyRef> hotKeyRef_;
    std::uint64_t registrationAttempt_ = 0;
    std::optional<ShortcutRegistrationError> registrationError_;
};

} // namespace app
