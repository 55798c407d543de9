#include "app/MenuBarPreferences.h"

#include "platform/UserDefaults.h"

MenuBarPreferences::MenuBarPreferences(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults)
{
    for (const QString& key : keys())
        observers_.push_back(defaults_.observe(
            key, [this](const QString& changedKey, const platform::Value&) { Q_EMIT changed(changedKey); }));
}

const std::vector<QString>& MenuBarPreferences::keys()
{
    static const std::vector<QString> bound{
        QString::fromLatin1(kMenuBarIconTypeKey),
        QString::fromLatin1(kStaticLogoColorKey),
        QString::fromLatin1(kShowTimeInMenuBarKey),
        QString::fromLatin1(kShowTimeAndPercentInMenuBarKey),
        QString::fromLatin1(kBatteryIconAppearanceKey),
        QString::fromLatin1(kMinimalStatusColorsKey),
        QString::fromLatin1(kBatteryIndicatorAppearanceKey),
        QString::fromLatin1(kBatteryIndicatorStatusColorsKey),
        QString::fromLatin1(kHideMenuBarTextKey),
        QString::fromLatin1(kMenuBarIconSizeKey),
        QString::fromLatin1(kShowAmbrelIconInMenuBarKey),
        QString::fromLatin1(kMenuBarDevicePinBarsKey),
        QString::fromLatin1(kAppAppearanceKey),
        QString::fromLatin1(kMenuBarIconInsertedKey),
        QString::fromLatin1(kShowAboutOnLaunchKey),
        QString::fromLatin1(kOpenAtLoginKey),
    };
    return bound;
}

bool MenuBarPreferences::boolValue(const char* key, bool fallback) const
{
    const auto value = defaults_.object(QString::fromLatin1(key));
    if (!value) return fallback;
    if (const auto flag = value->asBool()) return *flag;
    // Numbers count as Booleans, as the defaults' own Boolean read has them.
    if (value->asNumber()) return defaults_.boolForKey(QString::fromLatin1(key));
    return fallback;
}

MenuBarIconType MenuBarPreferences::menuBarIconType() const
{
    return storedMenuBarIconType(defaults_, MenuBarIconType::batteryIndicator);
}

StaticLogoColor MenuBarPreferences::staticLogoColor() const
{
    return storedStaticLogoColor(defaults_, StaticLogoColor::automatic);
}

bool MenuBarPreferences::showTimeInMenuBar() const
{
    return boolValue(kShowTimeInMenuBarKey, false);
}

bool MenuBarPreferences::showTimeAndPercentInMenuBar() const
{
    return boolValue(kShowTimeAndPercentInMenuBarKey, false);
}

BatteryIconAppearance MenuBarPreferences::batteryIconAppearance() const
{
    return storedBatteryIconAppearance(defaults_, QString::fromLatin1(kBatteryIconAppearanceKey),
                                       BatteryIconAppearance::automatic);
}

bool MenuBarPreferences::minimalStatusColors() const
{
    return boolValue(kMinimalStatusColorsKey, true);
}

BatteryIconAppearance MenuBarPreferences::batteryIndicatorAppearance() const
{
    return storedBatteryIconAppearance(defaults_, QString::fromLatin1(kBatteryIndicatorAppearanceKey),
                                       BatteryIconAppearance::automatic);
}

bool MenuBarPreferences::batteryIndicatorStatusColors() const
{
    return boolValue(kBatteryIndicatorStatusColorsKey, true);
}

bool MenuBarPreferences::hideMenuBarText() const
{
    return boolValue(kHideMenuBarTextKey, false);
}

MenuBarIconSize MenuBarPreferences::menuBarIconSize() const
{
    return storedMenuBarIconSize(defaults_, MenuBarIconSize::standard);
}

bool MenuBarPreferences::showAmbrelIconInMenuBar() const
{
    return boolValue(kShowAmbrelIconInMenuBarKey, true);
}

bool MenuBarPreferences::menuBarDevicePinBars() const
{
    return boolValue(kMenuBarDevicePinBarsKey, false);
}

AppAppearance MenuBarPreferences::appAppearance() const
{
    const auto raw = defaults_.stringForKey(QString::fromLatin1(kAppAppearanceKey));
    if (!raw) return AppAppearance::automatic;
    return appAppearanceFromRaw(*raw).value_or(AppAppearance::automatic);
}

bool MenuBarPreferences::menuBarIconInserted() const
{
    return boolValue(kMenuBarIconInsertedKey, true);
}

void MenuBarPreferences::setMenuBarIconInserted(bool inserted)
{
    defaults_.set(QString::fromLatin1(kMenuBarIconInsertedKey), platform::Value(inserted));
}

bool MenuBarPreferences::showAboutOnLaunch() const
{
    return boolValue(kShowAboutOnLaunchKey, false);
}

bool MenuBarPreferences::openAtLogin() const
{
    return boolValue(kOpenAtLoginKey, false);
}
