#pragma once

#include "widgets/extension/DeviceQueries.h"
#include "widgets/model/AppIntents.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetRawValue.h"

#include <optional>
#include <vector>

namespace widgetext {

// The configuration intents of the three widgets, modern (with the appearance option, macOS 26 and later) and
// legacy (without it), each turning the values the user chose into the configuration the providers put into every
// entry. The intents are plain values made afresh from the host's stored values for every request.

enum class WidgetAppearanceOption { color, monochrome };
QString rawValue(WidgetAppearanceOption option);

} // namespace widgetext

template <>
std::span<const widgetext::WidgetAppearanceOption> widgetmodel::allCases<widgetext::WidgetAppearanceOption>();

namespace widgetext {

// The enumerations as choice lists: type names and case titles (keys of the string tables), in case order.
const widgetmodel::AppEnumSpec& appearanceEnumSpec();
const widgetmodel::AppEnumSpec& layoutStyleEnumSpec();
const widgetmodel::AppEnumSpec& gaugeStyleEnumSpec();

struct BatteriesWidgetIntent {
    std::optional<DeviceSelectionEntity> selection;
    std::optional<std::vector<DeviceEntity>> devices;
    widgetmodel::WidgetLayoutStyle style = widgetmodel::WidgetLayoutStyle::automatic;
    bool showNames = true;
    bool includeMac = true;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    widgetmodel::WidgetBatteriesConfig config() const;
    static BatteriesWidgetIntent fromValues(const widgetmodel::IntentValues& values);
};

struct MacBatteryWidgetIntent {
    widgetmodel::WidgetMacGaugeStyle gauge = widgetmodel::WidgetMacGaugeStyle::bar;
    bool showTimeRemaining = true;
    bool showHealth = true;
    bool segmentedBar = false;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    widgetmodel::WidgetMacConfig config() const;
    static MacBatteryWidgetIntent fromValues(const widgetmodel::IntentValues& values);
};

struct DeviceWidgetIntent {
    std::optional<DeviceEntity> device;
    bool showName = true;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    widgetmodel::WidgetDeviceConfig config() const;
    static DeviceWidgetIntent fromValues(const widgetmodel::IntentValues& values);
};

// The legacy variants: the same parameters without appearance, so monochrome is always false.
struct BatteriesWidgetIntentLegacy {
    std::optional<DeviceSelectionEntity> selection;
    std::optional<std::vector<DeviceEntity>> devices;
    widgetmodel::WidgetLayoutStyle style = widgetmodel::WidgetLayoutStyle::automatic;
    bool showNames = true;
    bool includeMac = true;

    widgetmodel::WidgetBatteriesConfig config() const;
    static BatteriesWidgetIntentLegacy fromValues(const widgetmodel::IntentValues& values);
};

struct MacBatteryWidgetIntentLegacy {
    widgetmodel::WidgetMacGaugeStyle gauge = widgetmodel::WidgetMacGaugeStyle::bar;
    bool showTimeRemaining = true;
    bool showHealth = true;
    bool segmentedBar = false;

    widgetmodel::WidgetMacConfig config() const;
    static MacBatteryWidgetIntentLegacy fromValues(const widgetmodel::IntentValues& values);
};

struct DeviceWidgetIntentLegacy {
    std::optional<DeviceEntity> device;
    bool showName = true;

    widgetmodel::WidgetDeviceConfig config() const;
    static DeviceWidgetIntentLegacy fromValues(const widgetmodel::IntentValues& values);
};

// The parameterSummary of the all-batteries intents: "Show " and the selection's title, with the parameters listed
// under it; "devices" only while the selection is custom, "appearance" only in the modern intent.
std::pair<QString, QStringList> batteriesParameterSummary(const std::optional<DeviceSelectionEntity>& selection,
                                                          bool withAppearance);

// The declarations of the intents for the host: parameters in field order, with their queries.
widgetmodel::IntentSchema batteriesIntentSchema(bool withAppearance, const widgetmodel::EntityQuery* selectionQuery,
                                                const widgetmodel::EntityQuery* deviceQuery);
widgetmodel::IntentSchema macIntentSchema(bool withAppearance);
widgetmodel::IntentSchema deviceIntentSchema(bool withAppearance, const widgetmodel::EntityQuery* deviceQuery);

} // namespace widgetext
