/*
 * Gathers the settings that start-up registers into one table of keys and default values, and
 * turns that table into a dictionary. The values are taken from the setting declarations, most of
 * them in other headers and the older alert thresholds below. A setting is registered only if it
 * is listed in the table; declaring it is not enough.
 */
#include "app/RegisteredDefaults.h"

#include "battery/AlertSettingKeys.h"
#include "foundation/OnboardingSettingKeys.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/AppAppearance.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/MenuBarSettingKeys.h"
#include "ui/menubar/StaticLogoColor.h"
#include "ui/overlays/OverlaySettingKeys.h"
#include "ui/settings/GeneralSettingsRules.h"

#include <cstdint>

using namespace foundation;
using namespace battery;
using namespace menubar;
using namespace overlays;
using namespace settings;
using namespace dropdown;

namespace app {

namespace {

using platform::SettingKey;
namespace sr = platform::settingread;

// Registered for the alert thresholds of earlier releases; nothing reads them any more, and they stay registered so
// the domain answers as it always has.
constexpr SettingKey<std::int64_t> kLowBatteryTrigger10{"lowBatteryTrigger10", 10, sr::macInteger};
// In these three thresholds the number in the key is also the default value, so the two must agree
// when one is edited. The key strings are what the defaults domain stores, so renaming one would
// lose contact with values already written.
constexpr SettingKey<std::int64_t> kLowBatteryTrigger5{"lowBatteryTrigger5", 5, sr::macInteger};
constexpr SettingKey<std::int64_t> kLowBatteryTrigger3{"lowBatteryTrigger3", 3, sr::macInteger};
constexpr SettingKey<bool> kEnableLowBattery10{"enableLowBattery10", true, sr::macBool};
constexpr SettingKey<bool> kEnableLowBattery5{"enableLowBattery5", true, sr::macBool};
constexpr SettingKey<bool> kEnableLowBattery3{"enableLowBattery3", true, sr::macBool};
// The single low and high thresholds carry no number in their keys; their defaults are 10 and 80.
constexpr SettingKey<std::int64_t> kLowBatteryTrigger{"lowBatteryTrigger", 10, sr::macInteger};
constexpr SettingKey<std::int64_t> kHighBatteryTrigger{"highBatteryTrigger", 80, sr::macInteger};
constexpr SettingKey<bool> kEnableHighBattery{"enableHighBattery", true, sr::macBool};

// Turns a typed declaration into an untyped table entry, so settings of different types fit in one
// vector. For example, kLowBatteryTrigger5 becomes the key "lowBatteryTrigger5" with the value 5.
template <typename T> std::pair<QString, platform::Value> registered(const SettingKey<T>& declaration)
{
    return {declaration.key(), platform::detail::settingValue(declaration.defaultValue)};
}

} // namespace

// The table is built on the first call and kept until the process ends, so the returned reference
// stays valid and later calls cost nothing more.
const std::vector<std::pair<QString, platform::Value>>& registeredDefaults()
{
    namespace mbs = menubar;
    namespace ovs = overlays;
    // Each key's registered value is its declaration's default: one source for what an unwritten key reads as.
    static const std::vector<std::pair<QString, platform::Value>> table{
        registered(alertsettings::kNotificationsEnabled),
        registered(MenuBarDropdownView::kDeveloperModeVisible),
        registered(ovs::kShowCenteredToastAtCritical),
        registered(ovs::kShowLowBatteryScreenGlow),
        registered(kLowBatteryTrigger10),
        registered(kLowBatteryTrigger5),
        registered(kLowBatteryTrigger3),
        registered(kEnableLowBattery10),
        registered(kEnableLowBattery5),
        registered(kEnableLowBattery3),
        registered(kLowBatteryTrigger),
        registered(kHighBatteryTrigger),
        registered(kEnableHighBattery),
        registered(settings::kOpenAtLogin),
        registered(mbs::kShowAboutOnLaunch),
        registered(kMenuBarIconTypeSetting),
        registered(kStaticLogoColorSetting),
        registered(kBatteryIconAppearanceSetting),
        registered(mbs::kMinimalStatusColors),
        registered(kBatteryIndicatorAppearanceSetting),
        registered(mbs::kBatteryIndicatorStatusColors),
        registered(mbs::kHideMenuBarText),
        registered(kMenuBarIconSizeSetting),
        registered(mbs::kMenuBarIconInserted),
        registered(onboardingsettings::kHasCompletedOnboarding),
        registered(ovs::kScreenGlowIntensity),
        registered(kDismissSystemBatteryNotifications),
    };
    return table;
}

platform::Value::Dictionary registeredDefaultsDictionary()
{
    // Made anew on each call from copies of the entries, so a caller may change its dictionary
    // without touching the shared table.
    platform::Value::Dictionary dictionary;
    for (const auto& [key, value] : registeredDefaults())
        dictionary.emplace(key, value);
    return dictionary;
}

} // namespace app
