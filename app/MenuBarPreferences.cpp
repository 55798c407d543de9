/*
 * Binds each setting to one defaults store and turns changes into three signals. The constructor
 * does the sorting: settings the icon is drawn from share iconImageChanged, while the app
 * appearance and the icon's insertion have a signal each; showAboutOnLaunch_ and openAtLogin_ are
 * bound but not observed. The enumeration getters read the defaults through the stored… functions,
 * so their QString settings serve here only to notice changes.
 */
#include "app/MenuBarPreferences.h"

#include "platform/UserDefaults.h"
#include "ui/settings/GeneralSettingsRules.h"

namespace app {

using namespace settings;
using namespace menubar;
using namespace kit;

namespace mbs = menubar;

MenuBarPreferences::MenuBarPreferences(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), menuBarIconType_(defaults, kMenuBarIconTypeSetting),
      staticLogoColor_(defaults, kStaticLogoColorSetting),
      batteryIconAppearance_(defaults, kBatteryIconAppearanceSetting),
      batteryIndicatorAppearance_(defaults, kBatteryIndicatorAppearanceSetting),
      menuBarIconSize_(defaults, kMenuBarIconSizeSetting), appAppearance_(defaults, kAppAppearanceSetting),
      showTimeInMenuBar_(defaults, mbs::kShowTimeInMenuBar),
      showTimeAndPercentInMenuBar_(defaults, mbs::kShowTimeAndPercentInMenuBar),
      minimalStatusColors_(defaults, mbs::kMinimalStatusColors),
      batteryIndicatorStatusColors_(defaults, mbs::kBatteryIndicatorStatusColors),
      hideMenuBarText_(defaults, mbs::kHideMenuBarText),
      showAmbrelIconInMenuBar_(defaults, mbs::kShowAmbrelIconInMenuBar),
      menuBarDevicePinBars_(defaults, mbs::kMenuBarDevicePinBars),
      menuBarIconInserted_(defaults, mbs::kMenuBarIconInserted), showAboutOnLaunch_(defaults, mbs::kShowAboutOnLaunch),
      openAtLogin_(defaults, settings::kOpenAtLogin)
{
    // Shared by twelve settings, so writing two of them announces twice and a listener redraws for
    // each.
    const auto image = [this] { Q_EMIT iconImageChanged(); };
    for (platform::Setting<QString>* setting : {&menuBarIconType_, &staticLogoColor_, &batteryIconAppearance_,
                                                &batteryIndicatorAppearance_, &menuBarIconSize_})
        watch(*setting, image);
    for (platform::Setting<bool>* setting :
         {&showTimeInMenuBar_, &showTimeAndPercentInMenuBar_, &minimalStatusColors_, &batteryIndicatorStatusColors_,
          &hideMenuBarText_, &showAmbrelIconInMenuBar_, &menuBarDevicePinBars_})
        watch(*setting, image);
    watch(appAppearance_, [this] { Q_EMIT appAppearanceChanged(); });
    // Observed without watch(), which drops the values: this signal carries the new one.
    observers_.push_back(
        menuBarIconInserted_.onChange([this](bool, bool inserted) { Q_EMIT menuBarIconInsertedChanged(inserted); }));
}

template <typename T>
void MenuBarPreferences::watch(platform::Setting<T>& setting, const std::function<void()>& announce)
{
    // The callable is copied into the observer, so the constructor's local lambda may go out of
    // scope. observers_ is the last member declared, hence destroyed first, before the settings
    // its tokens came from.
    observers_.push_back(setting.onChange([announce](const T&, const T&) { announce(); }));
}

MenuBarIconType MenuBarPreferences::menuBarIconType() const
{
    // The second argument is the answer when the stored text names no known type.
    return storedMenuBarIconType(defaults_, MenuBarIconType::batteryIndicator);
}

StaticLogoColor MenuBarPreferences::staticLogoColor() const
{
    return storedStaticLogoColor(defaults_, StaticLogoColor::automatic);
}

BatteryIconAppearance MenuBarPreferences::batteryIconAppearance() const
{
    // The same reader serves batteryIndicatorAppearance(); only the key tells the two settings
    // apart.
    return storedBatteryIconAppearance(defaults_, kBatteryIconAppearanceSetting, BatteryIconAppearance::automatic);
}

BatteryIconAppearance MenuBarPreferences::batteryIndicatorAppearance() const
{
    return storedBatteryIconAppearance(defaults_, kBatteryIndicatorAppearanceSetting, BatteryIconAppearance::automatic);
}

MenuBarIconSize MenuBarPreferences::menuBarIconSize() const
{
    return storedMenuBarIconSize(defaults_, MenuBarIconSize::standard);
}

AppAppearance MenuBarPreferences::appAppearance() const
{
    // No fallback is passed here, unlike in the other enumeration getters: storedAppAppearance()
    // settles it.
    return storedAppAppearance(defaults_);
}

} // namespace app
