#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/settings/SettingsPage.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>
#include <vector>

namespace settings {

// What the settings window shows, as plain rules its widgets lay out.

inline constexpr int kSettingsSidebarMinimumWidth = 240;
inline constexpr int kSettingsSidebarMaximumWidth = 300;

// One line of the sidebar list: a page row, or a section header (its localization key).
struct SidebarEntry {
    std::optional<SettingsPage> page;
    QString headerKey;
    bool operator==(const SidebarEntry&) const = default;
};

// General, Alerts, Menu Bar, Charging, Devices, Widgets, Shortcuts; "Insights"; App Usage, Battery, iPhone & iPad;
// "Ambrel"; About.
const std::vector<SidebarEntry>& sidebarEntries();

// The iPhone & iPad row is dimmed (greyscale, 0.45 opacity) on an Intel Mac and whenever the developer flag forces
// the Intel view; it stays selectable. Every other row is drawn normally.
bool isSidebarRowDimmed(SettingsPage page, bool appleSilicon, bool debugForceIntel);
inline constexpr double kDimmedSidebarRowOpacity = 0.45;

// The feedback nudge shows while the language in effect is a translation of the application: a code other than "en"
// that names one of its languages. Whether feedback was already sent does not matter.
bool showsTranslationNudge(const QString& effectiveCode);

// How a sidebar row is painted: selected rows sit on the material with a tint and a top-to-bottom gradient border;
// the others have neither (the border colours are fully transparent).
struct SidebarRowStyle {
    bool materialBackground = false;
    QColor tint;
    QColor borderTop;
    QColor borderBottom;
    QColor title;
};
SidebarRowStyle sidebarRowStyle(bool selected, kit::ColorScheme scheme);

} // namespace settings
