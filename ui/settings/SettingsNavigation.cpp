/*
 * Turns the two kinds of outside request for a settings page, stored one-shot flags and a
 * notification's user info, into an optional SettingsPage. One table drives the flag route; the
 * notification route looks up the page entry and matches its text against the pages' raw values.
 * Nothing here opens or selects a page: the caller acts on the result, and the only side effect is
 * removing flag keys from the defaults passed in.
 */
#include "ui/settings/SettingsNavigation.h"

#include "platform/UserDefaults.h"

using namespace kit;

namespace settings {

const std::array<OpenOnceFlag, 6>& openOnceFlags()
{
    // The order is also the precedence, because a later entry overwrites an earlier one in
    // consumeOpenOnceFlags.
    static const std::array<OpenOnceFlag, 6> flags{{
        {opensettingsonce::kAbout, SettingsPage::about},
        {opensettingsonce::kWidgets, SettingsPage::widgets},
        {opensettingsonce::kDevices, SettingsPage::devices},
        {opensettingsonce::kCharging, SettingsPage::charging},
        {opensettingsonce::kEnergy, SettingsPage::energy},
        {opensettingsonce::kBattery, SettingsPage::battery},
    }};
    return flags;
}

std::optional<SettingsPage> consumeOpenOnceFlags(platform::UserDefaults& defaults)
{
    std::optional<SettingsPage> selected;
    for (const OpenOnceFlag& flag : openOnceFlags()) {
        if (!flag.flag.readFrom(defaults)) continue;
        // Removed rather than stored as false: absent reads as false, and the defaults file keeps no dead flags.
        defaults.removeObject(flag.flag.key());
        // No early exit: with Widgets and Battery both set, Widgets is stored, then replaced by
        // Battery, and both keys are gone.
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
    // An empty optional does not equal battery, so user info without a valid page leaves the flag
    // alone.
    if (page == SettingsPage::battery) defaults.removeObject(opensettingsonce::kBattery.key());
    return page;
}

platform::Value::Dictionary navigationUserInfo(SettingsPage page)
{
    return {{QString::fromLatin1(kSettingsNavigatePageKey), platform::Value(rawValue(page))}};
}

} // namespace settings
