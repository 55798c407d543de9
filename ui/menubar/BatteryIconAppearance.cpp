/*
 * Converts the battery icon's appearance choice to and from stored text and JSON, and gives it a
 * label for the user. One table pairs each value with its raw string, and the text, JSON and
 * settings functions all hand it to shared helpers, so they agree on the spelling. Labels take a
 * separate path through localization and are not read back.
 */
#include "ui/menubar/BatteryIconAppearance.h"

#include "foundation/Localized.h"

using namespace kit;
using namespace foundation;

namespace menubar {

namespace {

// These strings are what settings and JSON hold, so changing one stops existing data from
// matching. A new value needs an entry here, in the list below and in displayName.
constexpr std::array<RawCase<BatteryIconAppearance>, 3> kCases{{
    {BatteryIconAppearance::automatic, "auto"},
    {BatteryIconAppearance::light, "light"},
    {BatteryIconAppearance::dark, "dark"},
}};

} // namespace

// The array is static, so the returned reference stays valid after the call.
const std::array<BatteryIconAppearance, 3>& allBatteryIconAppearances()
{
    static constexpr std::array<BatteryIconAppearance, 3> all{
        BatteryIconAppearance::automatic, BatteryIconAppearance::light, BatteryIconAppearance::dark};
    return all;
}

QString rawValue(BatteryIconAppearance appearance)
{
    return rawOfCase(kCases, appearance);
}

std::optional<BatteryIconAppearance> batteryIconAppearanceFromRaw(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

QString displayName(BatteryIconAppearance appearance)
{
    switch (appearance) {
    case BatteryIconAppearance::automatic:
        return localized(QStringLiteral("Auto"), "Battery icon appearance option — follows system Light/Dark mode");
    case BatteryIconAppearance::light:
        return localized(QStringLiteral("Light"), "Battery icon appearance option");
    case BatteryIconAppearance::dark:
        return localized(QStringLiteral("Dark"), "Battery icon appearance option");
    }
    // Reached only by a value outside the enumerators, for instance from a cast.
    return {};
}

QJsonValue toJson(BatteryIconAppearance appearance)
{
    return rawValue(appearance);
}

platform::Result<BatteryIconAppearance, RawValueDecodingError> batteryIconAppearanceFromJson(const QJsonValue& json)
{
    return decodeRawCase(kCases, json, "BatteryIconAppearance");
}

BatteryIconAppearance storedBatteryIconAppearance(const platform::UserDefaults& defaults,
                                                  const platform::SettingKey<QString>& key,
                                                  BatteryIconAppearance fallback)
{
    return storedCase(kCases, defaults, key, fallback);
}

} // namespace menubar
