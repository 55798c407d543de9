#pragma once

#include "ui/kit/SymbolName.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

namespace settings {

// The pages of the settings window, in declaration order (the sidebar has an order of its own). The raw value is the
// page's English name; it travels in the navigation notification, so it never changes with the language.
enum class SettingsPage {
    general,
    menuBar,
    widgets,
    alerts,
    charging,
    devices,
    shortcuts,
    energy,
    battery,
    iosDevices,
    about
};

// Every page in declaration order.
const std::array<SettingsPage, 11>& allSettingsPages();
// "General", "Menu Bar", … "App Usage", "iPhone & iPad", "About".
QString rawValue(SettingsPage page);
// The page whose raw value equals raw character for character; none for any other text (a title key, another letter
// case, a translation).
std::optional<SettingsPage> settingsPageFromRaw(QStringView raw);
// The localization key of the visible title: the raw value, except "Charging Settings" for charging.
QString titleKey(SettingsPage page);
// The title in the language in effect (a key without a translation shows itself).
QString localizedTitle(SettingsPage page);
// The page's system symbol. The sidebar and header draw Devices with the application's own image instead.
kit::SymbolName pageSymbol(SettingsPage page);
// The page's accent colour as six hex digits ("84CC16"), and as a colour.
QString pageColorHex(SettingsPage page);
QColor pageColor(SettingsPage page);

} // namespace settings
