#include "battery/ChargeControlSettings.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

ChargeControlSettings::ChargeControlSettings(platform::UserDefaults& userDefaults,
                                             platform::NotificationCenter& notificationCenter)
    : userDefaults_(userDefaults), notificationCenter_(notificationCenter)
{
}

ChargeControlSettings::Stored ChargeControlSettings::stored() const
{
    Stored s;
    s.capabilityModeDetected = userDefaults_.stringForKey(key(capabilityModeDetectedKey));
    s.manageEnabled = userDefaults_.boolForKey(key(manageEnabledKey));
    s.limitOverrideActive = userDefaults_.boolForKey(key(limitOverrideActiveKey));
    s.limitPercent = userDefaults_.integerForKey(key(limitPercentKey));
    if (auto v = userDefaults_.object(key(sailingModeEnabledKey))) s.sailingModeEnabled = v->asBool();
    if (auto v = userDefaults_.object(key(sailingThresholdPercentKey))) s.sailingThresholdPercent = v->asInt64();
    return s;
}

bool ChargeControlSettings::manageEnabled() const
{
    return userDefaults_.boolForKey(key(manageEnabledKey));
}

std::int64_t ChargeControlSettings::limitPercent() const
{
    const QString k = key(limitPercentKey);
    return userDefaults_.contains(k) ? userDefaults_.integerForKey(k) : kDefaultLimitPercent;
}

bool ChargeControlSettings::isNativeLimitMode() const
{
    if (controller_.isNativeLimitMode) return controller_.isNativeLimitMode();
    return userDefaults_.stringForKey(key(capabilityModeDetectedKey)) == QStringLiteral("nativeLimit");
}

ChargeControlSettings::LimitRange ChargeControlSettings::limitRange() const
{
    return isNativeLimitMode() ? LimitRange{80, 100} : LimitRange{50, 100};
}

void ChargeControlSettings::setLimitPercent(std::int64_t percent)
{
    const std::int64_t previous = limitPercent();
    userDefaults_.set(key(limitPercentKey), static_cast<long long>(percent));
    limitPercentDidChange(previous);
}

void ChargeControlSettings::setManageEnabled(bool enabled)
{
    const bool previous = manageEnabled();
    userDefaults_.set(key(manageEnabledKey), enabled);
    manageEnabledDidChange(previous);
}

void ChargeControlSettings::registerHelper() const
{
    if (controller_.registerHelper) controller_.registerHelper();
}

void ChargeControlSettings::limitPercentDidChange(std::int64_t previous)
{
    if (controller_.postsConfigurationChanges || limitPercent() == previous) return;
    notificationCenter_.post(key(kChargeConfigDidChangeNotification));
}

void ChargeControlSettings::manageEnabledDidChange(bool previous)
{
    if (controller_.postsConfigurationChanges || manageEnabled() == previous) return;
    notificationCenter_.post(key(kChargeConfigDidChangeNotification));
}
