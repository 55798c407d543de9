#pragma once

#include "foundation/KeyboardShortcut.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

#include <array>
#include <optional>

class QAbstractButton;
namespace foundation {
class ShortcutEditing;
} // namespace foundation
namespace platform {
class SystemSounds;
} // namespace platform

namespace settings {

class ShortcutRecorderField;

// One row of the page: its card, its action and its icon. The titles are the actions' own (shortcutTitle).
struct RowSpec {
    foundation::ShortcutAction action;
    kit::SymbolName icon;
    kit::SystemColor iconColor;
    std::optional<QString> customAsset;
    QString subtitleKey;
    bool global = false; // the "Global Shortcut" card, else "Menu Shortcuts"
};

// The five rows in the order they appear: the global one, then the four of the menu.
const std::array<RowSpec, 5>& rows();

// The Shortcuts page of the settings window: the global shortcut that opens the dropdown in one card, the four
// single-key shortcuts of the dropdown in another, each row with its recorder, and "Reset to default shortcuts",
// which puts all five back at once without asking. The page keeps no state: everything lives in `shortcuts`, whose
// changes redraw the recorders. Made anew each time the window shows it; leaving it ends any recording. Main thread
// only; shortcuts and sounds must outlive it.
class ShortcutsSettingsView final : public QWidget {
    Q_OBJECT

public:
    // sounds: the recorders' beep; null beeps nothing.
    ShortcutsSettingsView(foundation::ShortcutEditing& shortcuts, platform::SystemSounds* sounds,
                          QWidget* parent = nullptr);

    ShortcutRecorderField* recorder(foundation::ShortcutAction action) const;
    QAbstractButton* resetButton() const { return reset_; }

    // The reset button's action.
    void resetToDefaults();

private:
    foundation::ShortcutEditing& shortcuts_;
    std::array<ShortcutRecorderField*, 5> recorders_{};
    QAbstractButton* reset_ = nullptr;
};

} // namespace settings
