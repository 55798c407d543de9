/*
 * Works out what the menu bar page shows and what a choice writes back. The display functions turn
 * three stored Booleans into one mode and a chosen mode into three Booleans; only read and
 * writeDisplayMode touch the defaults. The strip functions place the icon among the pins, filter
 * the devices still to be offered and judge a drag by its token and ids. No function keeps state
 * between calls, so the views can ask again at every change.
 */
#include "ui/settings/menubar/MenuBarSettingsRules.h"

#include "devices/MenuBarDevicePinsManager.h"
#include "devices/MenuBarDeviceStrip.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include <QtCore/QMimeData>

#include <algorithm>

using namespace devices;
using namespace foundation;
using namespace menubar;

namespace menubarpage {

DisplayKeys DisplayKeys::read(const platform::UserDefaults& defaults)
{
    return {menubar::kHideMenuBarText.readFrom(defaults), menubar::kShowTimeInMenuBar.readFrom(defaults),
            menubar::kShowTimeAndPercentInMenuBar.readFrom(defaults)};
}

// The order of the tests is the priority, because the keys can hold any of eight combinations for
// four modes. All three true gives hidden; only the two time keys true gives timeAndPercentage.
MenuBarDisplayMode displayMode(const DisplayKeys& keys)
{
    if (keys.hideMenuBarText) return MenuBarDisplayMode::hidden;
    if (keys.showTimeAndPercentInMenuBar) return MenuBarDisplayMode::timeAndPercentage;
    if (keys.showTimeInMenuBar) return MenuBarDisplayMode::time;
    return MenuBarDisplayMode::percentage;
}

// Whatever `current` holds, displayMode applied to the result gives `mode` back; a change to one
// function has to keep the other in step.
DisplayKeys displayKeysAfterChoosing(MenuBarDisplayMode mode, const DisplayKeys& current)
{
    switch (mode) {
    case MenuBarDisplayMode::percentage:
        return {false, false, false};
    case MenuBarDisplayMode::time:
        return {false, true, false};
    case MenuBarDisplayMode::hidden:
        return {true, current.showTimeInMenuBar, false};
    case MenuBarDisplayMode::timeAndPercentage:
        return {false, false, true};
    }
    // Reached only by a value outside the enum, for instance from a cast integer; the keys then
    // stay as they are.
    return current;
}

void writeDisplayMode(platform::UserDefaults& defaults, MenuBarDisplayMode mode)
{
    // The stored keys are read before the first write because hiding carries the time key over.
    const DisplayKeys keys = displayKeysAfterChoosing(mode, DisplayKeys::read(defaults));
    menubar::kHideMenuBarText.writeTo(defaults, keys.hideMenuBarText);
    // When hiding, this would only write back the value just read.
    if (mode != MenuBarDisplayMode::hidden) menubar::kShowTimeInMenuBar.writeTo(defaults, keys.showTimeInMenuBar);
    menubar::kShowTimeAndPercentInMenuBar.writeTo(defaults, keys.showTimeAndPercentInMenuBar);
}

const std::array<MenuBarDisplayMode, 4>& displayOptions()
{
    // Static, so the returned reference stays valid. The menu order is not the enum's:
    // timeAndPercentage comes before hidden here.
    static constexpr std::array<MenuBarDisplayMode, 4> options{MenuBarDisplayMode::percentage, MenuBarDisplayMode::time,
                                                               MenuBarDisplayMode::timeAndPercentage,
                                                               MenuBarDisplayMode::hidden};
    return options;
}

QString displayOptionText(MenuBarDisplayMode mode)
{
    switch (mode) {
    case MenuBarDisplayMode::percentage:
        return localized(QStringLiteral("Percentage"), "Menu bar display option");
    case MenuBarDisplayMode::time:
        return localized(QStringLiteral("Time Remaining"), "Menu bar display option");
    case MenuBarDisplayMode::timeAndPercentage:
        // A middle dot (U+00B7) with a space on either side.
        return localized(QStringLiteral("Time · Percentage"), "Menu bar display option");
    case MenuBarDisplayMode::hidden:
        return localized(QStringLiteral("None"), "Menu bar display option: no text beside the icon");
    }
    return {};
}

// The two battery styles show the same rows but have separate colour and status keys, so each
// keeps its own choice when the user switches between them.
IconTypeRows iconTypeRows(MenuBarIconType type)
{
    using enum SettingRow;
    switch (type) {
    case MenuBarIconType::batteryIndicator:
        return {{display, appearance, size, statusColors},
                &kBatteryIndicatorAppearanceSetting,
                menubar::kBatteryIndicatorStatusColors};
    case MenuBarIconType::minimal:
        return {
            {display, appearance, size, statusColors}, &kBatteryIconAppearanceSetting, menubar::kMinimalStatusColors};
    case MenuBarIconType::staticLogo:
        return {{logoColor}, &kStaticLogoColorSetting, std::nullopt};
    }
    return {};
}

QColor logoSwatchColor(StaticLogoColor color, bool applicationAppearanceDark)
{
    switch (color) {
    case StaticLogoColor::white:
        return Qt::white;
    case StaticLogoColor::black:
        return Qt::black;
    case StaticLogoColor::automatic:
        break;
    }
    // Reached by automatic, the one choice that depends on the appearance.
    return applicationAppearanceDark ? QColor(Qt::white) : QColor(Qt::black);
}

QString ambrelIconItemID()
{
    // Taken from the manager's constant so the chip's id and the manager's id for the icon cannot
    // drift apart.
    return QString::fromLatin1(MenuBarDevicePinsManager::kAmbrelIconItem);
}

std::vector<StripChipItem> stripChipItems(const std::vector<MenuBarDevicePin>& pins, std::int64_t ambrelIconIndex,
                                          bool showAmbrelIcon)
{
    std::vector<StripChipItem> items;
    items.reserve(pins.size() + 1);
    for (const MenuBarDevicePin& pin : pins)
        items.push_back({pin.identifier(), pin});
    if (showAmbrelIcon) {
        // The manager's own placement, so the chip stands where the status item draws the icon.
        const std::size_t at = iconPosition(ambrelIconIndex, pins.size());
        // The position must not exceed the pin count, or the iterator would run past the end. For
        // pins A and B, index 1 gives A, icon, B; index 5 gives A, B, icon; index -1 gives icon,
        // A, B.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), StripChipItem{ambrelIconItemID(), std::nullopt});
    }
    return items;
}

std::vector<BluetoothDevice> addableDevices(const std::vector<BluetoothDevice>& devices,
                                            const std::vector<MenuBarDevicePin>& pins)
{
    // With no pins, none_of is true for every device, so the whole list is offered.
    std::vector<BluetoothDevice> addable;
    for (const BluetoothDevice& device : devices)
        if (std::none_of(pins.begin(), pins.end(), [&](const MenuBarDevicePin& pin) { return pin.matches(device); }))
            addable.push_back(device);
    return addable;
}

QString addDeviceEmptyText(bool anyDeviceKnown)
{
    if (anyDeviceKnown)
        return localized(QStringLiteral("No more devices to add"), "Add Device menu line when every device is pinned");
    return localized(QStringLiteral("No devices detected yet"), "Add Device menu line when no device is known");
}

bool isOwnStripDrag(const QMimeData* mime, const QByteArray& stripToken)
{
    const QString type = QString::fromLatin1(kStripDragMimeType);
    // A null `mime` is ruled out before it is used, and a strip that has no token yet accepts
    // nothing, not even a drag with empty data.
    return mime && !stripToken.isEmpty() && mime->hasFormat(type) && mime->data(type) == stripToken;
}

std::optional<std::pair<QString, QString>> moveOnDropEntered(const std::optional<QString>& draggedKey,
                                                             const QString& targetKey)
{
    // Dragging A onto B gives (A, B); passing over A itself gives nothing, so a chip is never
    // moved onto itself.
    if (!draggedKey || *draggedKey == targetKey) return std::nullopt;
    return std::make_pair(*draggedKey, targetKey);
}

} // namespace menubarpage
