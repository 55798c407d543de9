#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

// The pages of the settings window, in sidebar order; other parts open the window on a page by name.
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

const std::array<SettingsPage, 11>& allSettingsPages();
QString rawValue(SettingsPage page);
std::optional<SettingsPage> settingsPageFromRaw(QStringView raw);
QString displayName(SettingsPage page);
