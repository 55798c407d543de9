/*
 * Answers, for each widget type, what the settings page shows: names, symbol, sizes, option rows
 * and the data its previews draw. The functions keep no state between calls and depend only on
 * their arguments, apart from the localized texts. The list of sizes per type is the base for two
 * others: whether size chips appear, and which size remains valid after the type changes. Two last
 * rules decide from the fed scenario whether the developer row and the sample warning are shown.
 */
#include "ui/widgets/WidgetsSettingsRules.h"

#include "foundation/Localized.h"

#include <algorithm>

using namespace foundation;
using namespace kit;

namespace widgetpages {

namespace {

// The order here is the order in which allWidgetTypes lists the types. The array has static
// storage, so the returned span stays valid.
constexpr WidgetType kTypes[] = {WidgetType::batteries, WidgetType::mac, WidgetType::device};

} // namespace

std::span<const WidgetType> allWidgetTypes()
{
    return kTypes;
}

// Fixed identifiers that are not localized, unlike the chip titles. A value outside the enum gives
// a null string.
QString rawValue(WidgetType type)
{
    switch (type) {
    case WidgetType::batteries:
        return QStringLiteral("batteries");
    case WidgetType::mac:
        return QStringLiteral("mac");
    case WidgetType::device:
        return QStringLiteral("device");
    }
    return {};
}

QString chipTitle(WidgetType type)
{
    switch (type) {
    case WidgetType::batteries:
        return localized(QStringLiteral("All Batteries"), "Widgets settings: widget type chip");
    case WidgetType::mac:
        return localized(QStringLiteral("Mac Battery"), "Widgets settings: widget type chip");
    case WidgetType::device:
        return localized(QStringLiteral("Device Battery"), "Widgets settings: widget type chip");
    }
    return {};
}

SymbolName chipSymbol(WidgetType type)
{
    switch (type) {
    case WidgetType::batteries:
        return "square.grid.2x2"_sym;
    case WidgetType::mac:
        return "laptopcomputer"_sym;
    case WidgetType::device:
        return "airpods.pro"_sym;
    }
    return {};
}

QString description(WidgetType type)
{
    switch (type) {
    case WidgetType::batteries:
        return localized(QStringLiteral("Your Mac and all your devices in one widget. Small, medium, large and extra "
                                        "large: the bigger the size, the more devices fit."),
                         "Widgets settings: All Batteries description");
    case WidgetType::mac:
        return localized(QStringLiteral("Just this Mac: big percentage, charging state, time remaining and Ambrel's "
                                        "charge limit. Small and medium."),
                         "Widgets settings: Mac Battery description");
    case WidgetType::device:
        return localized(QStringLiteral("A single device of your choice, front and center."),
                         "Widgets settings: Device Battery description");
    }
    return {};
}

const std::vector<widgetmodel::WidgetFamily>& families(WidgetType type)
{
    using F = widgetmodel::WidgetFamily;
    // Built once on the first call and alive until the program ends, so callers may keep the
    // returned reference.
    static const std::vector<F> batteries{F::systemSmall, F::systemMedium, F::systemLarge};
    static const std::vector<F> mac{F::systemSmall, F::systemMedium};
    static const std::vector<F> device{F::systemSmall};
    switch (type) {
    case WidgetType::batteries:
        return batteries;
    case WidgetType::mac:
        return mac;
    case WidgetType::device:
        return device;
    }
    // A reference must refer to something, so a value outside the enum gets the shortest list
    // instead of an empty one.
    return device;
}

widgetmodel::WidgetFamily familyOnSelection(WidgetType type)
{
    // The result must be one of the sizes families() lists for the type, since effectiveFamily
    // returns it without a further check.
    return type == WidgetType::mac ? widgetmodel::WidgetFamily::systemMedium : widgetmodel::WidgetFamily::systemSmall;
}

widgetmodel::WidgetFamily effectiveFamily(WidgetType type, widgetmodel::WidgetFamily chosen)
{
    const auto& offered = families(type);
    // A chosen size survives a change of type when the new type offers it too. Medium stays medium
    // from batteries to mac; large is not offered by mac and becomes medium; medium on device
    // becomes small.
    if (std::find(offered.begin(), offered.end(), chosen) != offered.end()) return chosen;
    return familyOnSelection(type);
}

QString sizeChipLabel(widgetmodel::WidgetFamily family)
{
    switch (family) {
    case widgetmodel::WidgetFamily::systemSmall:
        return localized(QStringLiteral("Small"), "Widgets settings: preview size chip");
    case widgetmodel::WidgetFamily::systemMedium:
        return localized(QStringLiteral("Medium"), "Widgets settings: preview size chip");
    // Of the sizes that families() lists, only large gets here; any other family would be labelled
    // the same.
    default:
        return localized(QStringLiteral("Large"), "Widgets settings: preview size chip");
    }
}

bool showsSizeChips(WidgetType type)
{
    // A single size leaves nothing to choose: device has one and shows no chips, mac has two and
    // batteries three.
    return families(type).size() >= 2;
}

widgetviews::WidgetKind widgetKind(WidgetType type)
{
    switch (type) {
    case WidgetType::batteries:
        return widgetviews::WidgetKind::batteries;
    case WidgetType::mac:
        return widgetviews::WidgetKind::mac;
    case WidgetType::device:
        return widgetviews::WidgetKind::device;
    }
    // The fallback for a value outside the enum is batteries here, while families() falls back to
    // device's list.
    return widgetviews::WidgetKind::batteries;
}

std::vector<OptionRow> optionRows(WidgetType type)
{
    const char* const comment = "Widgets settings: what a placed widget lets you change";
    // Shared by the three types and copied in as the last row of each list.
    const OptionRow appearance{"paintpalette"_sym, localized(QStringLiteral("Appearance"), comment),
                               localized(QStringLiteral("Color or Monochrome"), comment)};
    switch (type) {
    case WidgetType::batteries:
        return {
            {"checklist"_sym, localized(QStringLiteral("Devices"), comment),
             localized(QStringLiteral("Automatic (as many as fit), Custom (your order), or Same as menu bar"),
                       comment)},
            {"square.grid.2x2"_sym, localized(QStringLiteral("Style"), comment),
             localized(QStringLiteral("Rings, List or Bars"), comment)},
            {"switch.2"_sym, std::nullopt, localized(QStringLiteral("Show device names · Include this Mac"), comment)},
            appearance,
        };
    case WidgetType::mac:
        return {
            {"gauge"_sym, localized(QStringLiteral("Gauge"), comment),
             localized(QStringLiteral("Bar or Ring"), comment)},
            {"switch.2"_sym, std::nullopt,
             localized(QStringLiteral("Time remaining · Battery health · Segmented bar"), comment)},
            appearance,
        };
    case WidgetType::device:
        return {
            {"dot.radiowaves.left.and.right"_sym, localized(QStringLiteral("Device"), comment),
             localized(QStringLiteral("Pick which device it shows"), comment)},
            {"switch.2"_sym, std::nullopt, localized(QStringLiteral("Show name"), comment)},
            appearance,
        };
    }
    return {};
}

widgetmodel::WidgetBatteriesConfig previewBatteriesConfig()
{
    return widgetmodel::WidgetBatteriesConfig::defaults();
}

widgetmodel::WidgetMacConfig previewMacConfig()
{
    // These fields are set one by one, so the preview does not follow a later change of the
    // struct's defaults for them.
    widgetmodel::WidgetMacConfig config;
    config.gauge = widgetmodel::WidgetMacGaugeStyle::bar;
    config.showTimeRemaining = true;
    config.showHealth = true;
    config.segmentedBar = false;
    config.monochrome = false;
    return config;
}

widgetmodel::WidgetDeviceConfig previewDeviceConfig()
{
    // The values are given by position, so reordering the struct's members would change what they
    // mean here.
    return widgetmodel::WidgetDeviceConfig{std::nullopt, true, false};
}

widgetmodel::WidgetSnapshot previewSnapshot(const std::optional<widgetmodel::WidgetSnapshot>& lastSnapshot,
                                            const QDateTime& now)
{
    // A snapshot without devices counts as none, because the preview would have nothing to show. A
    // real snapshot is returned as it is, and now is used only for the sample.
    if (lastSnapshot && !lastSnapshot->devices.empty()) return *lastSnapshot;
    return widgetmodel::WidgetSnapshot::sample(now);
}

bool showsDeveloperRow(bool developerMode, const QString& fedScenario)
{
    // A fed scenario keeps the row visible even with developer mode off. An empty and a null
    // string both count as no scenario.
    return developerMode || !fedScenario.isEmpty();
}

bool showsSampleWarning(const QString& fedScenario)
{
    // Independent of developer mode. Whenever this is true, showsDeveloperRow is true as well, so
    // the warning never appears without the row being due.
    return !fedScenario.isEmpty();
}

} // namespace widgetpages
