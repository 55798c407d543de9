#pragma once

#include "widgets/extension/DeviceQueries.h"
#include "widgets/model/AppIntents.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetRawValue.h"

#include <optional>
#include <vector>

// The configuration intents of the three widgets, modern (with the appearance option, macOS 26 and later) and
// legacy (without it), each turning the values the user chose into the configuration the providers put into every
// entry. The intents are plain values made afresh from the host's stored values for every request.

enum class WidgetAppearanceOption { color, monochrome };
QString rawValue(WidgetAppearanceOption option);
template <> std::span<const WidgetAppearanceOption> allCases<WidgetAppearanceOption>();

// The enumerations as choice lists: type names and case titles (keys of the string tables), in case order.
const appintents::AppEnumSpec& appearanceEnumSpec();
const appintents::AppEnumSpec& layoutStyleEnumSpec();
const appintents::AppEnumSpec& gaugeStyleEnumSpec();

struct BatteriesWidgetIntent {
    std::optional<DeviceSelectionEntity> selection;
    std::optional<std::vector<DeviceEntity>> devices;
    WidgetLayoutStyle style = WidgetLayoutStyle::automatic;
    bool showNames = true;
    bool includeMac = true;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    WidgetBatteriesConfig config() const;
    static BatteriesWidgetIntent fromValues(const appintents::IntentValues& values);
};

struct MacBatteryWidgetIntent {
    WidgetMacGaugeStyle gauge = WidgetMacGaugeStyle::bar;
    bool showTimeRemaining = true;
    bool showHealth = true;
    bool segmentedBar = false;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    WidgetMacConfig config() const;
    static MacBatteryWidgetIntent fromValues(const appintents::IntentValues& values);
};

struct DeviceWidgetIntent {
    std::optional<DeviceEntity> device;
    bool showName = true;
    WidgetAppearanceOption appearance = WidgetAppearanceOption::color;

    WidgetDeviceConfig config() const;
    static DeviceWidgetIntent fromValues(const appintents::IntentValues& values);
};

// The legacy variants: the same parameters without appearance, so monochrome is always false.
struct BatteriesWidgetIntentLegacy {
    std::optional<DeviceSelectionEntity> selection;
    std::optional<std::vector<DeviceEntity>> devices;
    WidgetLayoutStyle style = WidgetLayoutStyle::automatic;
    bool showNames = true;
    bool includeMac = true;

    WidgetBatteriesConfig config() const;
    static BatteriesWidgetIntentLegacy fromValues(const appintents::IntentValues& values);
};

struct MacBatteryWidgetIntentLegacy {
    WidgetMacGaugeStyle gauge = WidgetMacGaugeStyle::bar;
    bool showTimeRemaining = true;
    bool showHealth = true;
    bool segmentedBar = false;

    WidgetMacConfig config() const;
    static MacBatteryWidgetIntentLegacy fromValues(const appintents::IntentValues& values);
};

struct DeviceWidgetIntentLegacy {
    std::optional<DeviceEntity> device;
    bool showName = true;

    WidgetDeviceConfig config() const;
    static DeviceWidgetIntentLegacy fromValues(const appintents::IntentValues& values);
};

// The parameterSummary of the all-batteries intents: "Show " and the selection's title, with the parameters listed
// under it; "devices" only while the selection is custom, "appearance" only in the modern intent.
std::pair<QString, QStringList> batteriesParameterSummary(const std::optional<DeviceSelectionEntity>& selection,
                                                          bool withAppearance);

// The declarations of the intents for the host: parameters in field order, with their queries.
appintents::IntentSchema batteriesIntentSchema(bool withAppearance, const appintents::EntityQuery* selectionQuery,
                                               const appintents::EntityQuery* deviceQuery);
appintents::IntentSchema macIntentSchema(bool withAppearance);
appintents::IntentSchema deviceIntentSchema(bool withAppearance, const appintents::EntityQuery* deviceQuery);
