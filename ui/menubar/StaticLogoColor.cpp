/*
 * Turns the logo colour choice into its raw text, JSON, a translated name and a paintable colour,
 * and back from raw text, JSON or the stored setting. The conversions to and from raw text share
 * one table, so they cannot drift apart. Only the automatic choice depends on outside state, the
 * application's colour scheme.
 */
#include "ui/menubar/StaticLogoColor.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"

using namespace kit;
using namespace foundation;

namespace menubar {

namespace {

// These texts are what gets stored and written to JSON, so changing one makes values saved earlier
// unreadable.
constexpr std::array<RawCase<StaticLogoColor>, 3> kCases{{
    {StaticLogoColor::automatic, "auto"},
    {StaticLogoColor::white, "white"},
    {StaticLogoColor::black, "black"},
}};

} // namespace

const std::array<StaticLogoColor, 3>& allStaticLogoColors()
{
    static constexpr std::array<StaticLogoColor, 3> all{StaticLogoColor::automatic, StaticLogoColor::white,
                                                        StaticLogoColor::black};
    return all;
}

QString rawValue(StaticLogoColor color)
{
    return rawOfCase(kCases, color);
}

std::optional<StaticLogoColor> staticLogoColorFromRaw(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

QString displayName(StaticLogoColor color)
{
    switch (color) {
    case StaticLogoColor::automatic:
        return localized(QStringLiteral("Auto"), "Static logo color option — follows system Light/Dark mode");
    case StaticLogoColor::white:
        return localized(QStringLiteral("White"), "Static logo color option");
    case StaticLogoColor::black:
        return localized(QStringLiteral("Black"), "Static logo color option");
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // when a new case is not handled above.
    return {};
}

QJsonValue toJson(StaticLogoColor color)
{
    return rawValue(color);
}

platform::Result<StaticLogoColor, RawValueDecodingError> staticLogoColorFromJson(const QJsonValue& json)
{
    return decodeRawCase(kCases, json, "StaticLogoColor");
}

StaticLogoColor storedStaticLogoColor(const platform::UserDefaults& defaults, StaticLogoColor fallback)
{
    return storedCase(kCases, defaults, kStaticLogoColorSetting, fallback);
}

QColor color(StaticLogoColor color)
{
    switch (color) {
    case StaticLogoColor::white:
        return Qt::white;
    case StaticLogoColor::black:
        return Qt::black;
    case StaticLogoColor::automatic:
        // Leaves the switch for the appearance test below, which a value outside the enumeration
        // reaches too.
        break;
    }
    return isSystemAppearanceDark() ? Qt::white : Qt::black;
}

bool isSystemAppearanceDark()
{
    return applicationColorScheme() == ColorScheme::dark;
}

} // namespace menubar
