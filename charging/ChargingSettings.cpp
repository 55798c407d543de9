/*
 * Reads and writes the charging settings in the user defaults, with no copy held in between, so a
 * value changed by another process is picked up by a later read. Getters go through readBool or
 * readInteger, which settle what a missing or oddly typed value means; setters write straight to
 * the same keys. Neither direction checks ranges, so a stored limit of 250 comes back as 250 and
 * reaches the rules through inputs().
 */
#include "charging/ChargingSettings.h"

#include "platform/UserDefaults.h"

#include <cmath>

using platform::Value;

// The list is built once, on the first call, and shared afterwards. A new setting must be added
// here as well as to the constants, or an observer that works from this list will miss its
// changes.
const QStringList& ChargingSettings::keys()
{
    static const QStringList all{
        QString::fromLatin1(kManageEnabledKey),          QString::fromLatin1(kLimitPercentKey),
        QString::fromLatin1(kSailingModeEnabledKey),     QString::fromLatin1(kSailingThresholdPercentKey),
        QString::fromLatin1(kHeatProtectionEnabledKey),  QString::fromLatin1(kHeatThresholdCelsiusKey),
        QString::fromLatin1(kSleepPreventionEnabledKey), QString::fromLatin1(kCableLEDEnabledKey),
        QString::fromLatin1(kAutoDischargeEnabledKey),   QString::fromLatin1(kForceDischargeActiveKey),
        QString::fromLatin1(kLimitOverrideActiveKey),
    };
    return all;
}

// Tries a real boolean first, then an integer, where any value but 0 is true: 1 and 2 give true, 0
// gives false. Anything else yields the fallback, which is not always false.
bool ChargingSettings::readBool(const char* key, bool fallback) const
{
    const auto value = defaults_.object(QString::fromLatin1(key));
    if (!value) return fallback;
    if (const auto b = value->asBool()) return *b;
    // A number written by hand ("defaults write … -int 1") counts as the Mac reads it.
    if (value->isInteger()) return value->asNumber().value_or(0) != 0;
    return fallback;
}

std::int64_t ChargingSettings::readInteger(const char* key, std::int64_t fallback) const
{
    const auto value = defaults_.object(QString::fromLatin1(key));
    if (!value) return fallback;
    if (const auto i = value->asInt64()) return *i;
    // The cast drops the fraction toward zero, so a 79.9 that gets this far becomes 79. NaN,
    // infinities and magnitudes from 1e15 up take the fallback instead, because casting a double
    // outside the target's range is undefined behaviour; 1e15 lies well within 64 bits.
    if (const auto d = value->asDouble(); d && std::isfinite(*d) && std::abs(*d) < 1e15)
        return static_cast<std::int64_t>(*d);
    return fallback;
}

bool ChargingSettings::manageEnabled() const
{
    return readBool(kManageEnabledKey, false);
}
std::int64_t ChargingSettings::limitPercent() const
{
    return readInteger(kLimitPercentKey, 80);
}
// Sailing mode and the cable light are the two switches that are on when their key is absent; the
// others start off.
bool ChargingSettings::sailingModeEnabled() const
{
    return readBool(kSailingModeEnabledKey, true);
}
// Counted down from the limit: with both keys absent, 80 and 5 put the lower mark at 75 %.
std::int64_t ChargingSettings::sailingThresholdPercent() const
{
    return readInteger(kSailingThresholdPercentKey, 5);
}
bool ChargingSettings::heatProtectionEnabled() const
{
    return readBool(kHeatProtectionEnabledKey, false);
}
std::int64_t ChargingSettings::heatThresholdCelsius() const
{
    return readInteger(kHeatThresholdCelsiusKey, 38);
}
bool ChargingSettings::sleepPreventionEnabled() const
{
    return readBool(kSleepPreventionEnabledKey, false);
}
bool ChargingSettings::cableLEDEnabled() const
{
    return readBool(kCableLEDEnabledKey, true);
}
bool ChargingSettings::autoDischargeEnabled() const
{
    return readBool(kAutoDischargeEnabledKey, false);
}
bool ChargingSettings::forceDischargeActive() const
{
    return readBool(kForceDischargeActiveKey, false);
}
bool ChargingSettings::chargeLimitOverrideActive() const
{
    return readBool(kLimitOverrideActiveKey, false);
}

void ChargingSettings::setManageEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kManageEnabledKey), enabled);
}
void ChargingSettings::setLimitPercent(std::int64_t percent)
{
    // std::int64_t is long on some platforms and long long on others; the cast hands Value the
    // same type on each. The other integer setters do likewise.
    defaults_.set(QString::fromLatin1(kLimitPercentKey), Value(static_cast<long long>(percent)));
}
void ChargingSettings::setSailingModeEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kSailingModeEnabledKey), enabled);
}
void ChargingSettings::setSailingThresholdPercent(std::int64_t points)
{
    defaults_.set(QString::fromLatin1(kSailingThresholdPercentKey), Value(static_cast<long long>(points)));
}
void ChargingSettings::setHeatProtectionEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kHeatProtectionEnabledKey), enabled);
}
void ChargingSettings::setHeatThresholdCelsius(std::int64_t celsius)
{
    defaults_.set(QString::fromLatin1(kHeatThresholdCelsiusKey), Value(static_cast<long long>(celsius)));
}
void ChargingSettings::setSleepPreventionEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kSleepPreventionEnabledKey), enabled);
}
void ChargingSettings::setCableLEDEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kCableLEDEnabledKey), enabled);
}
void ChargingSettings::setAutoDischargeEnabled(bool enabled)
{
    defaults_.set(QString::fromLatin1(kAutoDischargeEnabledKey), enabled);
}
void ChargingSettings::setForceDischargeActive(bool active)
{
    defaults_.set(QString::fromLatin1(kForceDischargeActiveKey), active);
}
void ChargingSettings::setChargeLimitOverrideActive(bool active)
{
    defaults_.set(QString::fromLatin1(kLimitOverrideActiveKey), active);
}

// Fills the inputs through the getters, so the rules see the same fallbacks as other callers. The
// result is a snapshot: a later write does not alter it, and a new decision needs a new call. The
// cable light switch is the one setting left out.
chargingrules::Inputs ChargingSettings::inputs() const
{
    chargingrules::Inputs in;
    in.manageEnabled = manageEnabled();
    in.limitPercent = limitPercent();
    in.sailingModeEnabled = sailingModeEnabled();
    in.sailingThresholdPercent = sailingThresholdPercent();
    in.heatProtectionEnabled = heatProtectionEnabled();
    in.heatThresholdCelsius = heatThresholdCelsius();
    in.sleepPreventionEnabled = sleepPreventionEnabled();
    in.autoDischargeEnabled = autoDischargeEnabled();
    in.forceDischargeActive = forceDischargeActive();
    in.chargeLimitOverrideActive = chargeLimitOverrideActive();
    return in;
}
