/*
 * Resolves an action's shortcut from the store on each lookup, so a change shows at once in
 * shortcut() and conflictingAction(). The mutators edit the store and then go through save(); a
 * test that writes the public store directly gets neither signal nor count. Capturing is separate
 * state that never touches the store.
 */
#pragma once

#include "foundation/ShortcutEditing.h"
#include "foundation/ShortcutStore.h"

#include <algorithm>

// The shortcut table in tests, with the manager's rules (cleared, then assigned, then built in) over a plain store
// and no hot key: each change announces storeChanged, as a save does, and is counted.
class FakeShortcutEditing final : public foundation::ShortcutEditing {
public:
    foundation::ShortcutStore store;
    int saves = 0;

    // Interface: ShortcutEditing
    std::optional<foundation::AmbrelShortcut> shortcut(foundation::ShortcutAction action) const override
    {
        const QString raw = rawValue(action);
        // Checked first, because falling through would bring the built-in shortcut back for a
        // cleared action.
        if (std::find(store.cleared.begin(), store.cleared.end(), raw) != store.cleared.end()) return std::nullopt;
        if (const auto it = store.assigned.find(raw); it != store.assigned.end()) return it->second;
        return foundation::defaultShortcut(action);
    }
    std::optional<foundation::ShortcutAction> conflictingAction(std::uint16_t keyCode, std::uint64_t modifiers,
                                                                foundation::ShortcutAction editing) const override
    {
        for (const foundation::ShortcutAction action : foundation::allShortcutActions()) {
            if (action == editing) continue;
            // Built-in shortcuts take part too, while a cleared action yields nullopt and cannot
            // conflict.
            const auto current = shortcut(action);
            if (current && current->keyCode == keyCode && current->modifiers == modifiers) return action;
        }
        return std::nullopt;
    }
    void setShortcut(const foundation::AmbrelShortcut& shortcut, foundation::ShortcutAction action) override
    {
        // A leftover cleared mark would hide the new assignment from shortcut().
        std::erase(store.cleared, rawValue(action));
        store.assigned[rawValue(action)] = shortcut;
        save();
    }
    void clearShortcut(foundation::ShortcutAction action) override
    {
        store.assigned.erase(rawValue(action));
        // Clearing twice keeps one entry in the list but still raises saves by 2.
        if (std::find(store.cleared.begin(), store.cleared.end(), rawValue(action)) == store.cleared.end())
            store.cleared.push_back(rawValue(action));
        save();
    }
    void resetToDefaults() override
    {
        store = {};
        save();
    }
    bool isCapturing() const override { return capturing_; }
    void setCapturing(bool capturing) override
    {
        if (capturing_ == capturing) return;
        capturing_ = capturing;
        Q_EMIT isCapturingChanged(capturing);
    }

private:
    void save()
    {
        // Raised before the signal, so a slot that reads saves sees the new count.
        ++saves;
        Q_EMIT storeChanged();
    }

    bool capturing_ = false;
};
