#pragma once

#include "platform/Setting.h"

#include <QtCore/QString>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace dropdown {

// The dropdown's information sections. The declaration order is the default order, and the order in which sections
// missing from a stored order are appended.
enum class MenuBarSection { batteryInfo, energyApps, connectedDevices };

inline constexpr std::array<MenuBarSection, 3> kAllMenuBarSections{
    MenuBarSection::batteryInfo, MenuBarSection::energyApps, MenuBarSection::connectedDevices};

// "battery", "energy", "devices".
QString rawValue(MenuBarSection section);
// The section whose raw value is exactly `raw` (case-sensitive, untrimmed); none for any other text.
std::optional<MenuBarSection> menuBarSectionFromRaw(const QString& raw);

// The stored order lives in the standard defaults under these two keys; neither has a registered default.
// Both read as the Mac's typed reads have them.
inline const platform::SettingKey<QString> kMenuBarSectionOrder{"menuBarSectionOrder", QString(),
                                                                platform::settingread::macString};
inline constexpr platform::SettingKey<bool> kMenuBarSectionOrderUserReordered{"menuBarSectionOrderUserReordered", false,
                                                                              platform::settingread::macBool};

// Every section once, in the stored order: the known names of `menuBarSectionOrder` split at ",", each name once
// (a repeated name counts where it first appears), then the missing sections in declaration order. Unknown, mis-cased
// or space-padded names are dropped without notice. The stored string is left as it is.
std::vector<MenuBarSection> loadOrder(const platform::UserDefaults& defaults);
// Writes the raw values joined by "," under `menuBarSectionOrder`, then true under the reordered flag.
void saveOrder(platform::UserDefaults& defaults, const std::vector<MenuBarSection>& order);
// True when the reordered flag is true, or when `menuBarSectionOrder` holds any string (the empty one included).
bool hasCustomOrder(const platform::UserDefaults& defaults);

// The visible sections in display order: those of `fullOrder` in `visible`, with the devices section moved to the
// top when `devicesFirst` holds and the user has no custom order.
std::vector<MenuBarSection> orderedVisible(const std::vector<MenuBarSection>& fullOrder,
                                           const std::set<MenuBarSection>& visible, bool devicesFirst,
                                           bool hasCustomOrder);
// `fullOrder` with its visible sections replaced, slot by slot, by `newVisibleOrder`: hidden sections keep their
// places among the visible ones.
std::vector<MenuBarSection> mergedFullOrder(const std::vector<MenuBarSection>& fullOrder,
                                            const std::set<MenuBarSection>& visible,
                                            const std::vector<MenuBarSection>& newVisibleOrder);

} // namespace dropdown
