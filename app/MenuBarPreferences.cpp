#include "app/MenuBarPreferences.h"

#include "platform/UserDefaults.h"

namespace mbs = menubarsettings;

MenuBarPreferences::MenuBarPreferences(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), showTimeInMenuBar_(defaults, mbs::kShowTimeInMenuBar),
      showTimeAndPercentInMenuBar_(defaults, mbs::kShowTimeAndPercentInMenuBar),
      minimalStatusColors_(defaults, mbs::kMinimalStatusColors),
      batteryIndicatorStatusColors_(defaults, mbs::kBatteryIndicatorStatusColors),
      hideMenuBarText_(defaults, mbs::kHideMenuBarText),
      showAmbrelIconInMenuBar_(defaults, mbs::kShowAmbrelIconInMenuBar),
      menuBarDevicePinBars_(defaults, mbs::kMenuBarDevicePinBars),
      menuBarIconInserted_(defaults, mbs::kMenuBarIconInserted), showAboutOnLaunch_(defaults, mbs::kShowAboutOnLaunch),
      openAtLogin_(defaults, mbs::kOpenAtLogin)
{
    const auto image = [this] { Q_EMIT iconImageChanged(); };
    for (const char* key : {kMenuBarIconTypeKey, kStaticLogoColorKey, kBatteryIconAppearanceKey,
                            kBatteryIndicatorAppearanceKey, kMenuBarIconSizeKey})
        watchKey(key, image);
    for (platform::Setting<bool>* setting :
         {&showTimeInMenuBar_, &showTimeAndPercentInMenuBar_, &minimalStatusColors_, &batteryIndicatorStatusColors_,
          &hideMenuBarText_, &showAmbrelIconInMenuBar_, &menuBarDevicePinBars_})
        watch(*setting, image);
    watchKey(kAppAppearanceKey, [this] { Q_EMIT appAppearanceChanged(); });
    observers_.push_back(
        menuBarIconInserted_.onChange([this](bool, bool inserted) { Q_EMIT menuBarIconInsertedChanged(inserted); }));
}

// The enumerations keep their own readers; a change of the stored raw value is announced.
void MenuBarPreferences::watchKey(const char* key, const std::function<void()>& announce)
{
    observers_.push_back(defaults_.observe(QString::fromLatin1(key),
                                           [announce](const QString&, const platform::Value&) { announce(); }));
}

void MenuBarPreferences::watch(platform::Setting<bool>& setting, const std::function<void()>& announce)
{
    observers_.push_back(setting.onChange([announce](bool, bool) { announce(); }));
}

MenuBarIconType MenuBarPreferences::menuBarIconType() const
{
    return storedMenuBarIconType(defaults_, MenuBarIconType::batteryIndicator);
}

StaticLogoColor MenuBarPreferences::staticLogoColor() const
{
    return storedStaticLogoColor(defaults_, StaticLogoColor::automatic);
}

BatteryIconAppearance MenuBarPreferences::batteryIconAppearance() const
{
    return storedBatteryIconAppearance(defaults_, QString::fromLatin1(kBatteryIconAppearanceKey),
                                       BatteryIconAppearance::automatic);
}

BatteryIconAppearance MenuBarPreferences::batteryIndicatorAppearance() const
{
    return storedBatteryIconAppearance(defaults_, QString::fromLatin1(kBatteryIndicatorAppearanceKey),
                                       BatteryIconAppearance::automatic);
}

MenuBarIconSize MenuBarPreferences::menuBarIconSize() const
{
    return storedMenuBarIconSize(defaults_, MenuBarIconSize::standard);
}

AppAppearance MenuBarPreferences::appAppearance() const
{
    const auto raw = defaults_.stringForKey(QString::fromLatin1(kAppAppearanceKey));
    if (!raw) return AppAppearance::automatic;
    return appAppearanceFromRaw(*raw).value_or(AppAppearance::automatic);
}
