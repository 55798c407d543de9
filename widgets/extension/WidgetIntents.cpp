/*
 * Turns a widget's stored parameter values into a typed intent and that into the plain
 * configuration the views draw from, and describes the same parameters to the host as schemas. A
 * request passes through fromValues and then config; absent or unusable values fall back rather
 * than fail. The parameter ids are plain strings repeated in the conversions and the schemas, so
 * an id changed on one side must change on the other, or the stored value is silently ignored. The
 * defaults come from shared constant intents. The legacy intents reuse the modern conversions and
 * drop the appearance.
 */
#include "widgets/extension/WidgetIntents.h"

#include <array>

namespace widgetext {

using namespace widgetmodel;

// These texts must equal the case ids in appearanceEnumSpec, since enumParameter stores one of
// them as the default the host looks up there.
QString rawValue(WidgetAppearanceOption option)
{
    return option == WidgetAppearanceOption::monochrome ? QStringLiteral("monochrome") : QStringLiteral("color");
}

} // namespace widgetext

// The specialisation belongs to a template of widgetmodel, and C++ accepts it only in a namespace
// that encloses that one. That is why widgetext is closed before it and reopened after it.
template <>
std::span<const widgetext::WidgetAppearanceOption> widgetmodel::allCases<widgetext::WidgetAppearanceOption>()
{
    // Static, because the returned span only points at the array and would dangle if it were a
    // local.
    static constexpr std::array cases{widgetext::WidgetAppearanceOption::color,
                                      widgetext::WidgetAppearanceOption::monochrome};
    return cases;
}

namespace widgetext {

// One spec for the life of the program. Schemas keep its address through enumParameter, so it must
// not become a temporary or be returned by value; the same holds for the two specs below.
const AppEnumSpec& appearanceEnumSpec()
{
    static const AppEnumSpec spec{QStringLiteral("Appearance"),
                                  {{QStringLiteral("color"), QStringLiteral("Color"), std::nullopt},
                                   {QStringLiteral("monochrome"), QStringLiteral("Monochrome"), std::nullopt}}};
    return spec;
}

const AppEnumSpec& layoutStyleEnumSpec()
{
    static const AppEnumSpec spec{QStringLiteral("Style"),
                                  {{QStringLiteral("automatic"), QStringLiteral("Automatic"),
                                    QStringLiteral("Rings for small sizes, bars for large")},
                                   {QStringLiteral("rings"), QStringLiteral("Rings"), std::nullopt},
                                   {QStringLiteral("list"), QStringLiteral("List"), std::nullopt},
                                   {QStringLiteral("bars"), QStringLiteral("Bars"), std::nullopt}}};
    return spec;
}

const AppEnumSpec& gaugeStyleEnumSpec()
{
    static const AppEnumSpec spec{QStringLiteral("Gauge"),
                                  {{QStringLiteral("bar"), QStringLiteral("Bar"), std::nullopt},
                                   {QStringLiteral("ring"), QStringLiteral("Ring"), std::nullopt}}};
    return spec;
}

namespace {

// The defaults live in the intents' member initialisers; the schemas below name the same ones for the host.
const BatteriesWidgetIntent kBatteriesDefaults{};
const MacBatteryWidgetIntent kMacDefaults{};
const DeviceWidgetIntent kDeviceDefaults{};

// Shared by the modern and the legacy intent; the legacy one passes false for monochrome. A
// missing selection and an id that fromRawValue does not know both become automatic. The custom
// keys are filled in whenever devices are given, whatever the selection is, so the reader of the
// configuration has to look at the selection first.
widgetmodel::WidgetBatteriesConfig batteriesConfig(const std::optional<DeviceSelectionEntity>& selection,
                                                   const std::optional<std::vector<DeviceEntity>>& devices,
                                                   widgetmodel::WidgetLayoutStyle style, bool showNames,
                                                   bool includeMac, bool monochrome)
{
    widgetmodel::WidgetBatteriesConfig out;
    out.selection = selection ? widgetmodel::fromRawValue<widgetmodel::WidgetDeviceSelection>(selection->id)
                                    .value_or(widgetmodel::WidgetDeviceSelection::automatic)
                              : widgetmodel::WidgetDeviceSelection::automatic;
    if (devices)
        for (const DeviceEntity& d : *devices)
            out.customKeys << d.id;
    out.style = style;
    out.showNames = showNames;
    out.includeMac = includeMac;
    out.monochrome = monochrome;
    return out;
}

// Gives the fallback when the id is absent and also when its value is of another type: a stored
// text "true" is not converted.
bool boolOr(const IntentValues& values, const char* id, bool fallback)
{
    const auto it = values.find(QString::fromLatin1(id));
    if (it != values.end())
        if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return fallback;
}

// Two fallbacks in one: for an id that is absent or holds no text, and for a text that names no
// case of E. A style stored as "grid", which is not among the styles, thus yields the default
// style.
template <class E> E enumOr(const IntentValues& values, const char* id, E fallback)
{
    const auto it = values.find(QString::fromLatin1(id));
    if (it != values.end())
        if (const QString* raw = std::get_if<QString>(&it->second))
            return widgetmodel::fromRawValue<E>(*raw).value_or(fallback);
    return fallback;
}

// Keeps just the id and does not check it; an unknown one is caught later in batteriesConfig.
std::optional<DeviceSelectionEntity> selectionFrom(const IntentValues& values)
{
    const auto e = entityValue(values, QStringLiteral("selection"));
    return e ? std::optional<DeviceSelectionEntity>(DeviceSelectionEntity{e->id}) : std::nullopt;
}

// Keeps "never set" (nullopt) apart from "set to an empty list", though batteriesConfig gives no
// custom keys for either. Order and duplicates stay as stored.
std::optional<std::vector<DeviceEntity>> devicesFrom(const IntentValues& values)
{
    const auto list = entityListValue(values, QStringLiteral("devices"));
    if (!list) return std::nullopt;
    std::vector<DeviceEntity> out;
    for (const AppEntity& e : *list)
        out.push_back(DeviceEntity::fromAppEntity(e));
    return out;
}

std::optional<DeviceEntity> deviceFrom(const IntentValues& values)
{
    const auto e = entityValue(values, QStringLiteral("device"));
    return e ? std::optional<DeviceEntity>(DeviceEntity::fromAppEntity(*e)) : std::nullopt;
}

ParameterSpec boolParameter(const char* id, const char* title, bool fallback)
{
    ParameterSpec p;
    p.id = QString::fromLatin1(id);
    p.titleKey = QString::fromLatin1(title);
    p.kind = ParameterSpec::Kind::boolean;
    p.defaultBool = fallback;
    return p;
}

// The default travels as raw text, so rawValue(fallback) has to be one of the ids in spec. Only
// the address of spec is kept, so it must outlive the schema, as the static specs above do.
template <class E> ParameterSpec enumParameter(const char* id, const char* title, E fallback, const AppEnumSpec& spec)
{
    ParameterSpec p;
    p.id = QString::fromLatin1(id);
    p.titleKey = QString::fromLatin1(title);
    p.kind = ParameterSpec::Kind::enumeration;
    p.defaultRaw = rawValue(fallback);
    p.enumSpec = &spec;
    return p;
}

// The query is borrowed, not owned: it must live as long as the schema is used. In a bundle both
// are members of the same object.
ParameterSpec entityParameter(const char* id, const char* title, bool list, const EntityQuery* query)
{
    ParameterSpec p;
    p.id = QString::fromLatin1(id);
    p.titleKey = QString::fromLatin1(title);
    p.kind = list ? ParameterSpec::Kind::entityList : ParameterSpec::Kind::entity;
    p.query = query;
    return p;
}

} // namespace

widgetmodel::WidgetBatteriesConfig BatteriesWidgetIntent::config() const
{
    // The two-way appearance becomes a flag here; anything but monochrome means colour.
    return batteriesConfig(selection, devices, style, showNames, includeMac,
                           appearance == WidgetAppearanceOption::monochrome);
}

// Each line names the id its schema uses and takes its fallback from the same default intent, so
// an untouched widget behaves as the host's editor shows it.
BatteriesWidgetIntent BatteriesWidgetIntent::fromValues(const IntentValues& values)
{
    BatteriesWidgetIntent out;
    out.selection = selectionFrom(values);
    out.devices = devicesFrom(values);
    out.style = enumOr(values, "style", kBatteriesDefaults.style);
    out.showNames = boolOr(values, "showNames", kBatteriesDefaults.showNames);
    out.includeMac = boolOr(values, "includeMac", kBatteriesDefaults.includeMac);
    out.appearance = enumOr(values, "appearance", kBatteriesDefaults.appearance);
    return out;
}

widgetmodel::WidgetMacConfig MacBatteryWidgetIntent::config() const
{
    // Filled by position: the middle values are all flags, so two of them swapped would still
    // compile and show the wrong parts.
    return {gauge, showTimeRemaining, showHealth, segmentedBar, appearance == WidgetAppearanceOption::monochrome};
}

MacBatteryWidgetIntent MacBatteryWidgetIntent::fromValues(const IntentValues& values)
{
    MacBatteryWidgetIntent out;
    out.gauge = enumOr(values, "gauge", kMacDefaults.gauge);
    out.showTimeRemaining = boolOr(values, "showTimeRemaining", kMacDefaults.showTimeRemaining);
    out.showHealth = boolOr(values, "showHealth", kMacDefaults.showHealth);
    out.segmentedBar = boolOr(values, "segmentedBar", kMacDefaults.segmentedBar);
    out.appearance = enumOr(values, "appearance", kMacDefaults.appearance);
    return out;
}

widgetmodel::WidgetDeviceConfig DeviceWidgetIntent::config() const
{
    widgetmodel::WidgetDeviceConfig out;
    // With no device chosen, deviceKey keeps its initial value from WidgetDeviceConfig.
    if (device) out.deviceKey = device->id;
    out.showName = showName;
    out.monochrome = appearance == WidgetAppearanceOption::monochrome;
    return out;
}

DeviceWidgetIntent DeviceWidgetIntent::fromValues(const IntentValues& values)
{
    DeviceWidgetIntent out;
    out.device = deviceFrom(values);
    out.showName = boolOr(values, "showName", kDeviceDefaults.showName);
    out.appearance = enumOr(values, "appearance", kDeviceDefaults.appearance);
    return out;
}

widgetmodel::WidgetBatteriesConfig BatteriesWidgetIntentLegacy::config() const
{
    // false stands for monochrome: the legacy widget has no appearance to ask for.
    return batteriesConfig(selection, devices, style, showNames, includeMac, false);
}

BatteriesWidgetIntentLegacy BatteriesWidgetIntentLegacy::fromValues(const IntentValues& values)
{
    // The modern conversion without its appearance: a stored appearance of a widget placed under macOS 26 and
    // served after a downgrade is ignored.
    const BatteriesWidgetIntent modern = BatteriesWidgetIntent::fromValues(values);
    // Also by position, in the order the legacy intent declares its members; a member added there
    // needs its place here.
    return {modern.selection, modern.devices, modern.style, modern.showNames, modern.includeMac};
}

widgetmodel::WidgetMacConfig MacBatteryWidgetIntentLegacy::config() const
{
    return {gauge, showTimeRemaining, showHealth, segmentedBar, false};
}

MacBatteryWidgetIntentLegacy MacBatteryWidgetIntentLegacy::fromValues(const IntentValues& values)
{
    // As for the batteries, the modern conversion does the reading, and a stored appearance is
    // dropped by not being copied on.
    const MacBatteryWidgetIntent modern = MacBatteryWidgetIntent::fromValues(values);
    return {modern.gauge, modern.showTimeRemaining, modern.showHealth, modern.segmentedBar};
}

// monochrome is not assigned, so it stays as WidgetDeviceConfig initialises it.
widgetmodel::WidgetDeviceConfig DeviceWidgetIntentLegacy::config() const
{
    widgetmodel::WidgetDeviceConfig out;
    if (device) out.deviceKey = device->id;
    out.showName = showName;
    return out;
}

DeviceWidgetIntentLegacy DeviceWidgetIntentLegacy::fromValues(const IntentValues& values)
{
    const DeviceWidgetIntent modern = DeviceWidgetIntent::fromValues(values);
    return {modern.device, modern.showName};
}

// Gives the sentence and the ids of the parameters to list under it. With no selection and
// appearance on, the sentence uses the title of "automatic" and the list is style, showNames,
// includeMac, appearance. With "custom" selected, devices comes first.
std::pair<QString, QStringList> batteriesParameterSummary(const std::optional<DeviceSelectionEntity>& selection,
                                                          bool withAppearance)
{
    const DeviceSelectionEntity shown = selection.value_or(DeviceSelectionEntity{QStringLiteral("automatic")});
    const QString sentence = QStringLiteral("Show ") + shown.display().title;
    QStringList listed;
    if (selection && selection->id == QLatin1String("custom")) listed << QStringLiteral("devices");
    listed << QStringLiteral("style") << QStringLiteral("showNames") << QStringLiteral("includeMac");
    if (withAppearance) listed << QStringLiteral("appearance");
    return {sentence, listed};
}

// Either query may be kept by the returned schema, so both must outlive it. The appearance goes
// last and only into the modern schema; the type name changes along with it.
IntentSchema batteriesIntentSchema(bool withAppearance, const EntityQuery* selectionQuery,
                                   const EntityQuery* deviceQuery)
{
    IntentSchema s;
    s.typeName =
        withAppearance ? QStringLiteral("BatteriesWidgetIntent") : QStringLiteral("BatteriesWidgetIntentLegacy");
    s.titleKey = QStringLiteral("All Batteries");
    s.parameters = {entityParameter("selection", "Devices", false, selectionQuery),
                    entityParameter("devices", "Custom devices", true, deviceQuery),
                    enumParameter("style", "Style", kBatteriesDefaults.style, layoutStyleEnumSpec()),
                    boolParameter("showNames", "Show device names", kBatteriesDefaults.showNames),
                    boolParameter("includeMac", "Include this Mac", kBatteriesDefaults.includeMac)};
    if (withAppearance)
        s.parameters.push_back(
            enumParameter("appearance", "Appearance", kBatteriesDefaults.appearance, appearanceEnumSpec()));
    // Captures just the flag, by value, because the summary is called after this function has
    // returned. It reads the selection anew from the values it is given, so the list follows each
    // edit.
    s.summary = [withAppearance](const IntentValues& values) {
        return batteriesParameterSummary(selectionFrom(values), withAppearance);
    };
    return s;
}

// Needs no query, since the Mac widget has no entity to choose, and sets no summary, unlike the
// batteries schema.
IntentSchema macIntentSchema(bool withAppearance)
{
    IntentSchema s;
    s.typeName =
        withAppearance ? QStringLiteral("MacBatteryWidgetIntent") : QStringLiteral("MacBatteryWidgetIntentLegacy");
    s.titleKey = QStringLiteral("Mac Battery");
    s.parameters = {enumParameter("gauge", "Gauge", kMacDefaults.gauge, gaugeStyleEnumSpec()),
                    boolParameter("showTimeRemaining", "Show time remaining", kMacDefaults.showTimeRemaining),
                    boolParameter("showHealth", "Show battery health", kMacDefaults.showHealth),
                    boolParameter("segmentedBar", "Segmented bar", kMacDefaults.segmentedBar)};
    if (withAppearance)
        s.parameters.push_back(
            enumParameter("appearance", "Appearance", kMacDefaults.appearance, appearanceEnumSpec()));
    return s;
}

IntentSchema deviceIntentSchema(bool withAppearance, const EntityQuery* deviceQuery)
{
    IntentSchema s;
    s.typeName = withAppearance ? QStringLiteral("DeviceWidgetIntent") : QStringLiteral("DeviceWidgetIntentLegacy");
    s.titleKey = QStringLiteral("Device Battery");
    // A single entity, not a list: deviceFrom reads it back under the same id, and its absence
    // leaves the choice open.
    s.parameters = {entityParameter("device", "Device", false, deviceQuery),
                    boolParameter("showName", "Show name", kDeviceDefaults.showName)};
    if (withAppearance)
        s.parameters.push_back(
            enumParameter("appearance", "Appearance", kDeviceDefaults.appearance, appearanceEnumSpec()));
    return s;
}

} // namespace widgetext
