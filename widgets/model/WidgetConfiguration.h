#pragma once

#include "widgets/model/WidgetRawValue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace widgetmodel {

// What the user chose for one placed widget, and the two rules that tie a layout style to a widget family.
// Plain values made anew for every timeline entry; the views only read them.

// The host's widget families. Raw values are the host's own names.
enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

// How the all-batteries widget lays out its devices; `automatic` is resolved per family by effectiveStyle.
enum class WidgetLayoutStyle { automatic, rings, list, bars };

// Which devices the all-batteries widget shows.
enum class WidgetDeviceSelection { automatic, custom, menuBarPins };

// The gauge of the Mac-battery widget.
enum class WidgetMacGaugeStyle { bar, ring };

// Raw value of each case: its name, exactly (allCases and fromRawValue of WidgetRawValue.h read them).
QString rawValue(WidgetFamily family);
QString rawValue(WidgetLayoutStyle style);
QString rawValue(WidgetDeviceSelection selection);
QString rawValue(WidgetMacGaugeStyle gauge);
template <> std::span<const WidgetFamily> allCases<WidgetFamily>();
template <> std::span<const WidgetLayoutStyle> allCases<WidgetLayoutStyle>();
template <> std::span<const WidgetDeviceSelection> allCases<WidgetDeviceSelection>();
template <> std::span<const WidgetMacGaugeStyle> allCases<WidgetMacGaugeStyle>();

// `automatic` becomes rings in the small and medium families and bars in every other; the rest stay.
WidgetLayoutStyle effectiveStyle(WidgetLayoutStyle style, WidgetFamily family);
// How many devices the all-batteries widget shows for a style in a family; the rest are cut before layout.
int capacity(WidgetLayoutStyle style, WidgetFamily family, bool showNames);

struct WidgetBatteriesConfig {
    WidgetDeviceSelection selection = WidgetDeviceSelection::automatic;
    // Read only while selection is custom; "mac:this" stands for this Mac.
    QStringList customKeys;
    WidgetLayoutStyle style = WidgetLayoutStyle::automatic;
    bool showNames = true;
    bool includeMac = true;
    // Never read by the views: the host hands them the vibrant mode instead.
    bool monochrome = false;

    // The previews' and placeholders' configuration (the member defaults).
    static WidgetBatteriesConfig defaults() { return {}; }

    friend bool operator==(const WidgetBatteriesConfig&, const WidgetBatteriesConfig&) = default;
};

struct WidgetMacConfig {
    WidgetMacGaugeStyle gauge = WidgetMacGaugeStyle::bar;
    bool showTimeRemaining = true;
    bool showHealth = true;
    bool segmentedBar = false;
    bool monochrome = false;

    // The placeholder's configuration (the member defaults, equal to the host's parameter defaults).
    static WidgetMacConfig placeholder() { return {}; }

    friend bool operator==(const WidgetMacConfig&, const WidgetMacConfig&) = default;
};

struct WidgetDeviceConfig {
    // The chosen device's key ("mac:this" for this Mac); none when the user chose none.
    std::optional<QString> deviceKey;
    bool showName = true;
    bool monochrome = false;

    static WidgetDeviceConfig placeholder() { return {}; }

    friend bool operator==(const WidgetDeviceConfig&, const WidgetDeviceConfig&) = default;
};

} // namespace widgetmodel
