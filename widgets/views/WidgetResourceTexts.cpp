/*
 * Looks up the translation of a widget text by its English wording, which serves as the key. The
 * table pairs each English text with what the given translator returns for it, and a linear search
 * picks the match. No state is kept between calls, so the result depends only on the translator
 * and the key passed in. A text the table doesn't hold comes back as it was given.
 */
#include "widgets/views/WidgetResourceTexts.h"

#include <utility>

using namespace foundation;

namespace widgetviews {

// The table is a local array, so each call asks the translator for every entry before the first
// comparison, even when the key matches the first one or none. In return there is no cache to
// clear when a different translator is passed. A new entry needs its English text twice, as the
// pair's first half and as the argument of localized(), and the two must be identical: the search
// compares the first, but the caller receives the translation of the second. The key carries no
// context, so one English wording has one translation here, as "Style" does for both the parameter
// and the enumeration.
QString widgetResourceText(const WidgetTranslator& translator, const QString& key)
{
    // Spelled out one by one, so every key the extension declares is a text the string tables translate.
    const std::pair<QString, QString> texts[] = {
        {QStringLiteral("All Batteries"), translator.localized(QStringLiteral("All Batteries"), "Widget name")},
        {QStringLiteral("Mac Battery"), translator.localized(QStringLiteral("Mac Battery"), "Widget name")},
        {QStringLiteral("Device Battery"), translator.localized(QStringLiteral("Device Battery"), "Widget name")},
        {QStringLiteral("Your Mac and all your devices in one widget: rings, list or bars, with names."),
         translator.localized(
             QStringLiteral("Your Mac and all your devices in one widget: rings, list or bars, with names."),
             "Widget description")},
        {QStringLiteral("Just this Mac: big percentage, charging state, time remaining and Ambrel's charge limit."),
         translator.localized(
             QStringLiteral("Just this Mac: big percentage, charging state, time remaining and Ambrel's charge limit."),
             "Widget description")},
        {QStringLiteral("A single device of your choice, front and center."),
         translator.localized(QStringLiteral("A single device of your choice, front and center."),
                              "Widget description")},
        {QStringLiteral("Devices"),
         translator.localized(QStringLiteral("Devices"), "Widget parameter and entity type")},
        {QStringLiteral("Custom devices"), translator.localized(QStringLiteral("Custom devices"), "Widget parameter")},
        {QStringLiteral("Style"), translator.localized(QStringLiteral("Style"), "Widget parameter and enumeration")},
        {QStringLiteral("Show device names"),
         translator.localized(QStringLiteral("Show device names"), "Widget parameter")},
        {QStringLiteral("Include this Mac"),
         translator.localized(QStringLiteral("Include this Mac"), "Widget parameter")},
        {QStringLiteral("Appearance"),
         translator.localized(QStringLiteral("Appearance"), "Widget parameter and enumeration")},
        {QStringLiteral("Gauge"), translator.localized(QStringLiteral("Gauge"), "Widget parameter and enumeration")},
        {QStringLiteral("Show time remaining"),
         translator.localized(QStringLiteral("Show time remaining"), "Widget parameter")},
        {QStringLiteral("Show battery health"),
         translator.localized(QStringLiteral("Show battery health"), "Widget parameter")},
        {QStringLiteral("Segmented bar"), translator.localized(QStringLiteral("Segmented bar"), "Widget parameter")},
        {QStringLiteral("Device"), translator.localized(QStringLiteral("Device"), "Widget parameter and entity type")},
        {QStringLiteral("Show name"), translator.localized(QStringLiteral("Show name"), "Widget parameter")},
        {QStringLiteral("Color"), translator.localized(QStringLiteral("Color"), "Widget appearance")},
        {QStringLiteral("Monochrome"), translator.localized(QStringLiteral("Monochrome"), "Widget appearance")},
        {QStringLiteral("Automatic"),
         translator.localized(QStringLiteral("Automatic"), "Widget style and device selection")},
        {QStringLiteral("Rings for small sizes, bars for large"),
         translator.localized(QStringLiteral("Rings for small sizes, bars for large"), "Widget style subtitle")},
        {QStringLiteral("Rings"), translator.localized(QStringLiteral("Rings"), "Widget style")},
        {QStringLiteral("List"), translator.localized(QStringLiteral("List"), "Widget style")},
        {QStringLiteral("Bars"), translator.localized(QStringLiteral("Bars"), "Widget style")},
        {QStringLiteral("Bar"), translator.localized(QStringLiteral("Bar"), "Widget gauge")},
        {QStringLiteral("Ring"), translator.localized(QStringLiteral("Ring"), "Widget gauge")},
        {QStringLiteral("Custom"), translator.localized(QStringLiteral("Custom"), "Widget device selection")},
        {QStringLiteral("Pick devices and their order"),
         translator.localized(QStringLiteral("Pick devices and their order"), "Widget device selection subtitle")},
        {QStringLiteral("Same as menu bar"),
         translator.localized(QStringLiteral("Same as menu bar"), "Widget device selection")},
        {QStringLiteral("The devices pinned to your menu bar"),
         translator.localized(QStringLiteral("The devices pinned to your menu bar"),
                              "Widget device selection subtitle")},
        {QStringLiteral("Everything Ambrel shows, as many as fit"),
         translator.localized(QStringLiteral("Everything Ambrel shows, as many as fit"),
                              "Widget device selection subtitle")},
        {QStringLiteral("Refresh Ambrel Widgets"),
         translator.localized(QStringLiteral("Refresh Ambrel Widgets"), "Widget refresh intent")},
    };
    // QString's == is exact and case-sensitive: "Rings" matches, while "rings" or "Rings " with a
    // trailing space runs through to the end. "Bar" and "Bars" are separate entries for the same
    // reason. The first match wins, so a second entry with the same English text would never be
    // reached. The bindings refer into the local array, but the function returns by value, so the
    // caller's string outlives the table.
    for (const auto& [english, text] : texts)
        if (english == key) return text;
    // A miss shows the English wording and raises no error. The caller can't tell it from a
    // translation that happens to equal the English, so a key changed elsewhere without its entry
    // here simply stops being translated.
    return key;
}

} // namespace widgetviews
