#pragma once

#include "platform/NotificationCenter.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/settings/menubar/MenuBarSettingsRules.h"
#include "ui/settings/menubar/StripChips.h"
#include "ui/tutorial/TutorialEnvironment.h"

#include <QtWidgets/QWidget>

#include <map>
#include <vector>

namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
namespace menubar {
class MenuBarIconSelectionRow;
} // namespace menubar
namespace tutorial {
class MenuBarPreviewCard;
} // namespace tutorial
namespace settings {
class SettingsCardSection;
} // namespace settings
namespace kit {
class PopUpButton;
class SettingsSwitch;
} // namespace kit
namespace platform {
class UserDefaults;
} // namespace platform

namespace menubarpage {

class DeviceBatteriesSection;

// The Menu Bar page of the settings window: how the application's icon looks in the menu bar (one of three types,
// the settings of the chosen type and a live preview) and, in the "Device Batteries" card, the devices pinned beside
// it. Every control writes its key in the standard defaults the moment it changes and does nothing else; the status
// item and the preview read the same keys and redraw by themselves, and the page redraws whenever one of its keys
// changes, whoever wrote it. A stored value that names no case reads as the default and stays stored.
//
// The page keeps no state between showings but the drag state of its strip. Main thread only; everything in
// Dependencies must outlive the page.
class MenuBarSettingsView final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults& defaults;
        devices::BluetoothDeviceService& bluetoothService;
        devices::MenuBarDevicePinsManager& pinsManager;
        // What the preview card's popovers and tutorial use.
        tutorial::TutorialEnvironment tutorial;
    };

    explicit MenuBarSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~MenuBarSettingsView() override;

    menubarpage::MenuBarDisplayMode displayMode() const;
    void setDisplayMode(menubarpage::MenuBarDisplayMode mode);
    menubar::MenuBarIconType menuBarIconType() const;
    void setMenuBarIconType(menubar::MenuBarIconType type);
    const std::optional<QString>& draggedStripKey() const { return drag_.draggedStripKey; }

    // The setting rows now on the page, in order.
    std::vector<menubarpage::SettingRow> shownRows() const;
    QWidget* row(menubarpage::SettingRow row) const;
    kit::PopUpButton* displayPicker() const { return displayPicker_; }
    kit::PopUpButton* appearancePicker() const { return appearancePicker_; }
    kit::PopUpButton* sizePicker() const { return sizePicker_; }
    kit::PopUpButton* logoColorPicker() const { return logoColorPicker_; }
    kit::SettingsSwitch* statusColorsSwitch() const { return statusColorsSwitch_; }
    const std::vector<menubar::MenuBarIconSelectionRow*>& typeSelectionRows() const { return typeRows_; }
    tutorial::MenuBarPreviewCard* previewCard() const { return preview_; }
    DeviceBatteriesSection* deviceBatteries() const { return deviceBatteries_; }
    QList<settings::SettingsCardSection*> cards() const { return cards_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildIconSection();
    QWidget* settingRow(menubarpage::SettingRow kind, kit::SymbolName symbol, kit::SystemColor color,
                        const QString& title, const QString& subtitle, QWidget* control, bool wrapSubtitle = false);
    void fillLogoColors();
    // Shows the rows of the stored type and puts every control on its stored value.
    void followDefaults();

    Dependencies deps_;
    StripDragState drag_;
    bool following_ = false;
    std::vector<platform::ObserverToken> observers_;

    std::vector<menubar::MenuBarIconSelectionRow*> typeRows_;
    QWidget* logoBlock_ = nullptr;
    QWidget* batteryBlock_ = nullptr;
    QWidget* previewDivider_ = nullptr;
    std::map<menubarpage::SettingRow, QWidget*> rows_;
    kit::PopUpButton* logoColorPicker_ = nullptr;
    kit::PopUpButton* displayPicker_ = nullptr;
    kit::PopUpButton* appearancePicker_ = nullptr;
    kit::PopUpButton* sizePicker_ = nullptr;
    kit::SettingsSwitch* statusColorsSwitch_ = nullptr;
    tutorial::MenuBarPreviewCard* preview_ = nullptr;
    DeviceBatteriesSection* deviceBatteries_ = nullptr;
    QList<settings::SettingsCardSection*> cards_;
};

} // namespace menubarpage
