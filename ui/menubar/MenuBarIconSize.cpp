/*
 * Converts the icon size setting to and from text, JSON and user defaults, and gives the drawing
 * factors for a size and style. The conversions share one table of raw values, so each size is
 * paired with its stored text in one place. heightScale() builds on scaleFactor(), so a change to
 * a factor there usually alters the height too.
 */
#include "ui/menubar/MenuBarIconSize.h"

#include "foundation/Localized.h"

using namespace kit;
using namespace foundation;

namespace menubar {

namespace {

// These texts are what gets stored, so changing one would leave saved values without a match.
constexpr std::array<RawCase<MenuBarIconSize>, 2> kCases{{
    {MenuBarIconSize::standard, "default"},
    {MenuBarIconSize::large, "large"},
}};

} // namespace

const std::array<MenuBarIconSize, 2>& allMenuBarIconSizes()
{
    static constexpr std::array<MenuBarIconSize, 2> all{MenuBarIconSize::standard, MenuBarIconSize::large};
    return all;
}

QString rawValue(MenuBarIconSize size)
{
    return rawOfCase(kCases, size);
}

std::optional<MenuBarIconSize> menuBarIconSizeFromRaw(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

QString displayName(MenuBarIconSize size)
{
    switch (size) {
    case MenuBarIconSize::standard:
        return localized(QStringLiteral("Default"), "NotificationScale/ScreenGlowIntensity.rawValue shown in pickers");
    case MenuBarIconSize::large:
        return localized(QStringLiteral("Large"), "Widget size name");
    }
    return {};
}

QJsonValue toJson(MenuBarIconSize size)
{
    return rawValue(size);
}

platform::Result<MenuBarIconSize, RawValueDecodingError> menuBarIconSizeFromJson(const QJsonValue& json)
{
    return decodeRawCase(kCases, json, "MenuBarIconSize");
}

MenuBarIconSize storedMenuBarIconSize(const platform::UserDefaults& defaults, MenuBarIconSize fallback)
{
    return storedCase(kCases, defaults, kMenuBarIconSizeSetting, fallback);
}

double scaleFactor(MenuBarIconSize size, MenuBarIconType type)
{
    if (size == MenuBarIconSize::large) {
        return type == MenuBarIconType::minimal ? 1.14 : 1.2;
    }
    return type == MenuBarIconType::batteryIndicator ? 1.05 : 1.0;
}

double heightScale(MenuBarIconSize size, MenuBarIconType type)
{
    // The one pair whose factors differ: 1.1 in height against 1.05 from scaleFactor(), so the
    // glyph is stretched slightly upwards. At the large size the battery gets 1.2 for both.
    if (size == MenuBarIconSize::standard && type == MenuBarIconType::batteryIndicator) {
        return 1.1;
    }
    return scaleFactor(size, type);
}

double iconHeight(MenuBarIconSize size, MenuBarIconType type)
{
    if (size == MenuBarIconSize::standard && type != MenuBarIconType::batteryIndicator) {
        return 16;
    }
    return 19;
}

} // namespace menubar
