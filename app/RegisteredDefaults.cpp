#include "app/RegisteredDefaults.h"

const std::vector<std::pair<QString, platform::Value>>& registeredDefaults()
{
    using platform::Value;
    static const std::vector<std::pair<QString, Value>> table{
        {QStringLiteral("notificationsEnabled"), Value(true)},
        {QStringLiteral("developerModeVisible"), Value(false)},
        {QStringLiteral("showCenteredToastAtCritical"), Value(false)},
        {QStringLiteral("showLowBatteryScreenGlow"), Value(true)},
        {QStringLiteral("lowBatteryTrigger10"), Value(10)},
        {QStringLiteral("lowBatteryTrigger5"), Value(5)},
        {QStringLiteral("lowBatteryTrigger3"), Value(3)},
        {QStringLiteral("enableLowBattery10"), Value(true)},
        {QStringLiteral("enableLowBattery5"), Value(true)},
        {QStringLiteral("enableLowBattery3"), Value(true)},
        {QStringLiteral("lowBatteryTrigger"), Value(10)},
        {QStringLiteral("highBatteryTrigger"), Value(80)},
        {QStringLiteral("enableHighBattery"), Value(true)},
        {QStringLiteral("openAtLogin"), Value(false)},
        {QStringLiteral("showAboutOnLaunch"), Value(false)},
        {QStringLiteral("menuBarIconType"), Value(QStringLiteral("battery"))},
        {QStringLiteral("staticLogoColor"), Value(QStringLiteral("auto"))},
        {QStringLiteral("batteryIconAppearance"), Value(QStringLiteral("auto"))},
        {QStringLiteral("minimalStatusColors"), Value(true)},
        {QStringLiteral("batteryIndicatorAppearance"), Value(QStringLiteral("auto"))},
        {QStringLiteral("batteryIndicatorStatusColors"), Value(true)},
        {QStringLiteral("hideMenuBarText"), Value(false)},
        {QStringLiteral("menuBarIconSize"), Value(QStringLiteral("default"))},
        {QStringLiteral("menuBarIconInserted"), Value(true)},
        {QStringLiteral("hasCompletedOnboarding"), Value(false)},
        {QStringLiteral("screenGlowIntensity"), Value(QStringLiteral("Default"))},
        {QStringLiteral("dismissSystemBatteryNotifications"), Value(false)},
    };
    return table;
}

platform::Value::Dictionary registeredDefaultsDictionary()
{
    platform::Value::Dictionary dictionary;
    for (const auto& [key, value] : registeredDefaults())
        dictionary.emplace(key, value);
    return dictionary;
}
