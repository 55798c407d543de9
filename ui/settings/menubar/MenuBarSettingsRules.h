#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/MenuBarDevicePin.h"
#include "platform/Setting.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace platform {
class UserDefaults;
}

namespace menubarpage {

// The rules of the Menu Bar settings page and its strip editor as plain functions over values; the views only lay
// them out.

// What stands beside the icon. Never stored: derived from three Boolean keys and written back to them.
enum class MenuBarDisplayMode { percentage, time, hidden, timeAndPercentage };

// "hideMenuBarText", "showTimeInMenuBar" and "showTimeAndPercentInMenuBar" as read now.
struct DisplayKeys {
    bool hideMenuBarText = false;
    bool showTimeInMenuBar = false;
    bool showTimeAndPercentInMenuBar = false;

    static DisplayKeys read(const platform::UserDefaults& defaults);
    bool operator==(const DisplayKeys&) const = default;
};

// Hiding the text wins over both time keys, time and percentage over time alone.
MenuBarDisplayMode displayMode(const DisplayKeys& keys);
// The keys after choosing `mode`: "None" leaves the time key as it was and clears the other two.
DisplayKeys displayKeysAfterChoosing(MenuBarDisplayMode mode, const DisplayKeys& current);
// Writes the three keys for `mode` in the order hide, time, time-and-percent; "None" writes no time key.
void writeDisplayMode(platform::UserDefaults& defaults, MenuBarDisplayMode mode);

// The Display picker's options in menu order: Percentage, Time Remaining, Time · Percentage, None.
const std::array<MenuBarDisplayMode, 4>& displayOptions();
// An option's text in the application's language.
QString displayOptionText(MenuBarDisplayMode mode);

// The setting rows between the type rows and the preview.
enum class SettingRow { logoColor, display, appearance, size, statusColors };

// What the card shows for an icon type: its rows in order and the keys behind the Color picker and the Status
// colors switch (none for the logo, which has no such switch).
struct IconTypeRows {
    std::vector<SettingRow> rows;
    const platform::SettingKey<QString>* colorKey = nullptr;
    std::optional<platform::SettingKey<bool>> statusColorsKey;
};
IconTypeRows iconTypeRows(menubar::MenuBarIconType type);

// The swatch beside a logo colour option: Auto is white while the application is dark, else black.
QColor logoSwatchColor(menubar::StaticLogoColor color, bool applicationAppearanceDark);

// The reserved strip item of the application's own icon; the pins manager uses the same literal.
QString ambrelIconItemID();

// One chip of the strip editor: a pin, or the application's icon (no pin).
struct StripChipItem {
    QString id;
    std::optional<devices::MenuBarDevicePin> pin;

    bool operator==(const StripChipItem&) const = default;
};
// The pins in order, and, while the icon is shown, the icon's item at min(index, pin count); a negative index puts
// it first.
std::vector<StripChipItem> stripChipItems(const std::vector<devices::MenuBarDevicePin>& pins,
                                          std::int64_t ambrelIconIndex, bool showAmbrelIcon);

// The devices the Add Device menu offers, in the service's order: every one that no pin matches (a pin matches when
// one of its aliases is among the device's). Hidden, disconnected and unread devices are offered too.
std::vector<devices::BluetoothDevice> addableDevices(const std::vector<devices::BluetoothDevice>& devices,
                                                     const std::vector<devices::MenuBarDevicePin>& pins);
// The menu's single line when nothing can be added, in the application's language: every known device pinned, or
// none known.
QString addDeviceEmptyText(bool anyDeviceKnown);

// A strip drag carries the dragged item's id as text and, under this private type, the token of the strip it began
// in: chips accept only drags with their own strip's token, so outside text never reorders pins.
inline constexpr const char* kStripDragMimeType = "application/x-ambrel-menubar-strip-item";
bool isOwnStripDrag(const QMimeData* mime, const QByteArray& stripToken);

// What entering a chip during a strip drag moves: (dragged, target), or nothing when no drag is under way or the
// pointer entered the dragged chip itself.
std::optional<std::pair<QString, QString>> moveOnDropEntered(const std::optional<QString>& draggedKey,
                                                             const QString& targetKey);

} // namespace menubarpage
