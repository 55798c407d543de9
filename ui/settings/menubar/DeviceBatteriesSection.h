#pragma once

#include "platform/NotificationCenter.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/settings/menubar/MenuBarSettingsRules.h"
#include "ui/settings/menubar/StripChips.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <vector>

namespace devices {
class BluetoothDeviceService;
class MenuBarDevicePinsManager;
} // namespace devices
class QHBoxLayout;
class QLabel;
class QScrollArea;
namespace kit {
class SettingsSwitch;
} // namespace kit

namespace platform {
class UserDefaults;
}

namespace menubarpage {

// The Menu Bar page's "Add Device" pull-down: a bordered button that opens a menu of the devices that can be pinned,
// each by its name and kind symbol, or one line saying why there are none. The items are read as the menu opens.
class AddDeviceMenuButton final : public QAbstractButton {
    Q_OBJECT
public:
    // The menu's rows: one per device (its id as the data), or a single disabled line.
    using Items = std::function<std::vector<kit::PopUpItem>()>;

    AddDeviceMenuButton(Items items, std::function<void(const QString& deviceID)> onChoose, QWidget* parent = nullptr);

    std::vector<kit::PopUpItem> items() const { return items_ ? items_() : std::vector<kit::PopUpItem>{}; }
    // Chooses the row as the menu does; a row that is not a device does nothing.
    void choose(const kit::PopUpItem& item);
    void openMenu();
    kit::PopUpMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Items items_;
    std::function<void(const QString&)> onChoose_;
    QPointer<kit::PopUpMenu> menu_;
};

// The content of the "Device Batteries" card: the "Devices in the menu bar" row with the Add Device menu, and while
// any device is pinned, the strip editor (one chip per strip item, reordered by dragging, the hint under it) and the
// "Show Ambrel icon" and "Battery bar under devices" switches. It keeps no model: it reads the pins manager and the
// device list at every change and changes the pins only through the manager; the switches only write their keys.
// Main thread only; everything handed in must outlive it.
class DeviceBatteriesSection final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults& defaults;
        devices::BluetoothDeviceService& bluetoothService;
        devices::MenuBarDevicePinsManager& pinsManager;
        // The page's drag state (draggedStripKey).
        StripDragState& drag;
    };

    explicit DeviceBatteriesSection(Dependencies dependencies, QWidget* parent = nullptr);
    ~DeviceBatteriesSection() override;

    std::vector<menubarpage::StripChipItem> stripItems() const;
    std::vector<devices::BluetoothDevice> addableDevices() const;
    // The Add Device menu's choice: pins the device and uses up the Devices page's pin tip.
    void addDevice(const QString& deviceID);

    // A strip drag in two halves, as the chips run it: the start records the dragged item and gives the payload;
    // the end clears the dragged item wherever the drag ended. runDrag does both around the platform's drag.
    QMimeData* beginStripDrag(const QString& id);
    void endStripDrag();
    void runDrag(StripChip& chip);

    AddDeviceMenuButton* addDeviceButton() const { return addDevice_; }
    // The chips in strip order.
    std::vector<StripChip*> chips() const;
    StripChip* chip(const QString& id) const;
    // Rows 2 to 7: the strip, its hint and the two switches.
    QWidget* pinnedGroup() const { return pinnedGroup_; }
    QLabel* hint() const { return hint_; }
    kit::SettingsSwitch* showIconSwitch() const { return showIconSwitch_; }
    kit::SettingsSwitch* pinBarsSwitch() const { return pinBarsSwitch_; }

private:
    std::vector<kit::PopUpItem> addDeviceItems() const;
    // Brings the chips, the group's visibility and the switches in line with the manager and the keys.
    void sync();

    Dependencies deps_;
    AddDeviceMenuButton* addDevice_ = nullptr;
    QWidget* pinnedGroup_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QHBoxLayout* chipLayout_ = nullptr;
    QLabel* hint_ = nullptr;
    kit::SettingsSwitch* showIconSwitch_ = nullptr;
    kit::SettingsSwitch* pinBarsSwitch_ = nullptr;
    // The chips by item id, kept across changes so the chip under a drag stays the same widget while it moves.
    std::map<QString, QPointer<StripChip>> chips_;
    std::vector<QString> order_;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace menubarpage
