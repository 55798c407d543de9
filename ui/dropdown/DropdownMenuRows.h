#pragma once

#include "foundation/AppLanguage.h"
#include "platform/SystemSettingsPanes.h"
#include "ui/kit/ColorScheme.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace dropdown {

struct DropdownEnvironment;
class LowPowerModeToggleRow;

// The kinds of row in the dropdown's command column, top to bottom.
enum class MenuRowKind {
    settings,
    batterySettings,
    lowPowerMode,
    checkForUpdates,
    translationFeedback,
    sendFeedback,
    footer,
    divider,
};

// The Battery Settings row shows only on a Mac with a battery that is not simulating a desktop.
bool showsBatterySettingsRow(bool simulateNoBattery, bool detectedHasBattery);
// The column's rows for whether the Battery Settings row shows and the language to ask about (none: no nudge).
std::vector<MenuRowKind> menuRowOrder(bool showsBatterySettings, std::optional<foundation::AppLanguage> languageToAsk);

// The footer's version label: "v" + the short version ("1.0" without one) + "✴︎" (U+2734 U+FE0E).
QString menuFooterVersionText(const std::optional<QString>& shortVersion);
QColor menuFooterVersionColor(kit::ColorScheme scheme);

// The command column of the dropdown: Settings, Battery Settings, the Low Power Mode row, Check for Updates, the
// translation nudge, Send Us Feedback and the footer (Quit and the version), with 42-point-inset dividers between
// them. The column follows the battery's simulateNoBattery and detectedHasBattery, the feedback manager's rated set
// and the application's language at once; the Low Power Mode row survives those rebuilds with its state. Row
// actions that open another window or application close the key window first; the update check and Quit do not.
// The dropdown places the column on its rows card. Main thread; the environment must outlive the column.
class DropdownMenuRows : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDividerInset = 42;
    static constexpr const char* kBatterySettingsURL = platform::settingspanes::kBattery;
    static constexpr const char* kQuitReason = "Menu bar: Quit Ambrel";

    explicit DropdownMenuRows(DropdownEnvironment& env, QWidget* parent = nullptr);

    // The rows shown now, top to bottom.
    const std::vector<MenuRowKind>& rowKinds() const { return kinds_; }
    LowPowerModeToggleRow* lowPowerModeRow() const { return lowPowerRow_; }

private:
    void rebuild();
    QWidget* makeRow(MenuRowKind kind, const std::optional<foundation::AppLanguage>& languageToAsk);
    QWidget* makeFooter();

    DropdownEnvironment& env_;
    QVBoxLayout* layout_ = nullptr;
    LowPowerModeToggleRow* lowPowerRow_ = nullptr;
    std::vector<MenuRowKind> kinds_;
};

} // namespace dropdown
