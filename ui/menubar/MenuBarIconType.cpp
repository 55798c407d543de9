/*
 * Converts the icon style to and from text, JSON and user defaults, and supplies its localized
 * name and description. Reading and writing share one table of raw values, so a style is stored
 * and recognized by the same text. The names and descriptions are for display only and can change
 * without affecting what is stored.
 */
#include "ui/menubar/MenuBarIconType.h"

#include "foundation/Localized.h"

using namespace kit;
using namespace foundation;

namespace menubar {

namespace {

// A new style needs a row here, an entry in allMenuBarIconTypes() with its array size, and a case
// in both text switches below.
constexpr std::array<RawCase<MenuBarIconType>, 3> kCases{{
    {MenuBarIconType::batteryIndicator, "battery"},
    {MenuBarIconType::minimal, "minimal"},
    {MenuBarIconType::staticLogo, "logo"},
}};

} // namespace

const std::array<MenuBarIconType, 3>& allMenuBarIconTypes()
{
    // Static, so the returned reference stays valid after the call. The picker's menu follows this
    // order.
    static constexpr std::array<MenuBarIconType, 3> all{MenuBarIconType::batteryIndicator, MenuBarIconType::minimal,
                                                        MenuBarIconType::staticLogo};
    return all;
}

QString rawValue(MenuBarIconType type)
{
    return rawOfCase(kCases, type);
}

std::optional<MenuBarIconType> menuBarIconTypeFromRaw(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

QString displayName(MenuBarIconType type)
{
    switch (type) {
    case MenuBarIconType::batteryIndicator:
        return localized(QStringLiteral("Battery Indicator"), "Menu bar icon type display name");
    case MenuBarIconType::minimal:
        return localized(QStringLiteral("Minimal"), "Menu bar icon type display name");
    case MenuBarIconType::staticLogo:
        return localized(QStringLiteral("Ambrel Logo"), "Menu bar icon type display name; keep 'Ambrel' untranslated");
    }
    // A value outside the enumerators yields a null string, which shows as empty text.
    return {};
}

QString description(MenuBarIconType type)
{
    switch (type) {
    case MenuBarIconType::batteryIndicator:
        return localized(QStringLiteral("Shows battery level and charging status \u2013 Ambrel's opinionated design"),
                         "Menu bar icon type description; keep 'Ambrel' untranslated");
    case MenuBarIconType::minimal:
        return localized(QStringLiteral("Minimalistic iPhone-style battery indicator"),
                         "Menu bar icon type description");
    case MenuBarIconType::staticLogo:
        return localized(QStringLiteral("Static Ambrel logo icon"),
                         "Menu bar icon type description; keep 'Ambrel' untranslated");
    }
    return {};
}

QJsonValue toJson(MenuBarIconType type)
{
    // The raw text becomes a JSON string, the form menuBarIconTypeFromJson() looks up in the same
    // table.
    return rawValue(type);
}

platform::Result<MenuBarIconType, RawValueDecodingError> menuBarIconTypeFromJson(const QJsonValue& json)
{
    return decodeRawCase(kCases, json, "MenuBarIconType");
}

MenuBarIconType storedMenuBarIconType(const platform::UserDefaults& defaults, MenuBarIconType fallback)
{
    // The setting's own default text, "battery", and the default fallback name the same style, so
    // the two need to change together.
    return storedCase(kCases, defaults, kMenuBarIconTypeSetting, fallback);
}

} // namespace menubar
