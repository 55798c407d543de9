#include "ui/settings/SettingsNavigation.h"

#include "platform/UserDefaults.h"

const std::array<OpenOnceFlag, 6>& openOnceFlags()
{
    static constexpr std::array<OpenOnceFlag, 6> flags{{
        {kOpenSettingsToAboutOnceKey, SettingsPage::about},
        {kOpenSettingsToWidgetsOnceKey, SettingsPage::widgets},
        {kOpenSettingsToDevicesOnceKey, SettingsPage::devices},
        {kOpenSettingsToChargingOnceKey, SettingsPage::charging},
        {kOpenSettingsToEnergyOnceKey, SettingsPage::energy},
        {kOpenSettingsToBatteryOnceKey, SettingsPage::battery},
    }};
    return flags;
}

std::optional<SettingsPage> consumeOpenOnceFlags(platform::UserDefaults& defaults)
{
    std::optional<SettingsPage> selected;
    for (const OpenOnceFlag& flag : openOnceFlags()) {
        const QString key = QString::fromLatin1(flag.key);
        if (!defaults.boolForKey(key)) continue;
        // Removed rather than stored as false: absent reads as false, and the defaults file keeps no dead flags.
        defaults.removeObject(key);
        selected = flag.page;
    }
    return selected;
}

std::optional<SettingsPage> navigationTarget(const platform::Value::Dictionary& userInfo)
{
    const auto it = userInfo.find(QString::fromLatin1(kSettingsNavigatePageKey));
    if (it == userInfo.end()) return std::nullopt;
    const auto raw = it->second.asString();
    if (!raw) return std::nullopt;
    return settingsPageFromRaw(*raw);
}

std::optional<SettingsPage> handleNavigation(const platform::Value::Dictionary& userInfo,
                                             platform::UserDefaults& defaults)
{
    const auto page = navigationTarget(userInfo);
    if (page == SettingsPage::battery) defaults.removeObject(QString::fromLatin1(kOpenSettingsToBatteryOnceKey));
    return page;
}

platform::Value::Dictionary navigationUserInfo(SettingsPage page)
{
    return {{QString::fromLatin1(kSettingsNavigatePageKey), platform::Value(rawValue(page))}};
}
