/*
 * Gives the widget model's enumerations their case lists and texts, and settles how a layout style
 * fits a widget family. The arrays feed allCases, and fromRawValue walks such a list and compares
 * each case's rawValue with the text it was given, so a case has to be in both its array and its
 * switch to be readable from text. capacity sends the style through effectiveStyle first, so
 * automatic never reaches its numbers. The functions work on constants and their arguments alone
 * and keep no state.
 */
#include "widgets/model/WidgetConfiguration.h"

#include <array>

namespace widgetmodel {

namespace {

// A case missing here would still compile, but fromRawValue could then not return it. The order
// has to follow the enumeration's declaration, as allCases promises.
constexpr std::array kFamilies{WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                               WidgetFamily::systemExtraLarge};
constexpr std::array kStyles{WidgetLayoutStyle::automatic, WidgetLayoutStyle::rings, WidgetLayoutStyle::list,
                             WidgetLayoutStyle::bars};
constexpr std::array kSelections{WidgetDeviceSelection::automatic, WidgetDeviceSelection::custom,
                                 WidgetDeviceSelection::menuBarPins};
constexpr std::array kGauges{WidgetMacGaugeStyle::bar, WidgetMacGaugeStyle::ring};

} // namespace

template <> std::span<const WidgetFamily> allCases<WidgetFamily>()
{
    // The span points into a constant with static storage, so it stays valid after the return.
    return kFamilies;
}

template <> std::span<const WidgetLayoutStyle> allCases<WidgetLayoutStyle>()
{
    return kStyles;
}

template <> std::span<const WidgetDeviceSelection> allCases<WidgetDeviceSelection>()
{
    return kSelections;
}

template <> std::span<const WidgetMacGaugeStyle> allCases<WidgetMacGaugeStyle>()
{
    return kGauges;
}

QString rawValue(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return QStringLiteral("systemSmall");
    case WidgetFamily::systemMedium:
        return QStringLiteral("systemMedium");
    case WidgetFamily::systemLarge:
        return QStringLiteral("systemLarge");
    case WidgetFamily::systemExtraLarge:
        return QStringLiteral("systemExtraLarge");
    }
    // Reached only by a value outside the declared cases; the result is a null string.
    return {};
}

QString rawValue(WidgetLayoutStyle style)
{
    switch (style) {
    case WidgetLayoutStyle::automatic:
        return QStringLiteral("automatic");
    case WidgetLayoutStyle::rings:
        return QStringLiteral("rings");
    case WidgetLayoutStyle::list:
        return QStringLiteral("list");
    case WidgetLayoutStyle::bars:
        return QStringLiteral("bars");
    }
    return {};
}

QString rawValue(WidgetDeviceSelection selection)
{
    switch (selection) {
    case WidgetDeviceSelection::automatic:
        return QStringLiteral("automatic");
    case WidgetDeviceSelection::custom:
        return QStringLiteral("custom");
    case WidgetDeviceSelection::menuBarPins:
        return QStringLiteral("menuBarPins");
    }
    return {};
}

QString rawValue(WidgetMacGaugeStyle gauge)
{
    switch (gauge) {
    case WidgetMacGaugeStyle::bar:
        return QStringLiteral("bar");
    case WidgetMacGaugeStyle::ring:
        return QStringLiteral("ring");
    }
    return {};
}

WidgetLayoutStyle effectiveStyle(WidgetLayoutStyle style, WidgetFamily family)
{
    // An explicit style is kept in every family, even rings in systemExtraLarge; only automatic
    // looks at the family.
    if (style != WidgetLayoutStyle::automatic) return style;
    const bool small = family == WidgetFamily::systemSmall || family == WidgetFamily::systemMedium;
    return small ? WidgetLayoutStyle::rings : WidgetLayoutStyle::bars;
}

int capacity(WidgetLayoutStyle style, WidgetFamily family, bool showNames)
{
    const WidgetLayoutStyle effective = effectiveStyle(style, family);
    if (effective == WidgetLayoutStyle::rings) {
        switch (family) {
        case WidgetFamily::systemSmall:
            return 4;
        case WidgetFamily::systemMedium:
            // The one place where showNames changes the result: automatic in systemMedium becomes
            // rings, which gives 6 devices with names and 8 without.
            return showNames ? 6 : 8;
        case WidgetFamily::systemLarge:
        case WidgetFamily::systemExtraLarge:
            return 12;
        }
        return 4;
    }
    // List and bars.
    switch (family) {
    // Of the declared families, automatic gets here only for systemLarge (7) and systemExtraLarge
    // (16), since effectiveStyle turns it into rings for the other two; 3 and 4 apply to an
    // explicitly chosen list or bars.
    case WidgetFamily::systemSmall:
        return 3;
    case WidgetFamily::systemMedium:
        return 4;
    case WidgetFamily::systemLarge:
        return 7;
    case WidgetFamily::systemExtraLarge:
        return 16;
    }
    return 4;
}

} // namespace widgetmodel
