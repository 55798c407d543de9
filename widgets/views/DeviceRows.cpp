/*
 * Turns a resolved device into a ring tile, a list row or a bar row by choosing a set of size
 * values, then stacking icon, name, level and gauge from them. Presence is worked out first in
 * each, and it decides whether a level, a charging state and full opacity are passed on to the
 * shared label and gauge pieces. Rows with a second line or caption also list the levels of the
 * single earbuds and their case. The size tables and the bodies depend on each other, because some
 * table values are empty and are read only under matching conditions.
 */
#include "widgets/views/DeviceRows.h"

using namespace foundation;
using namespace kit;

namespace widgetviews {

namespace {

// The same fade as the gauges use when dimmed, so an away device's icon and gauge pale together,
// while its name stays stronger.
constexpr double kAbsentIconOpacity = 0.38;
constexpr double kAbsentNameOpacity = 0.7;

bool isPresent(const widgetmodel::WidgetResolvedDevice& resolved)
{
    return resolved.presence == widgetmodel::WidgetPresence::present;
}

TextFormat lineStyle(QFont font, QColor color)
{
    TextFormat style;
    style.font = std::move(font);
    style.color = color;
    style.lineLimit = 1;
    return style;
}

// The percent label with a charging bolt in front, shared by both rows.
Node boltPercent(const widgetmodel::WidgetDevice& device, bool dimmed, const WidgetRenderContext& context,
                 double fontSize, const WidgetEnvironment& env)
{
    // A dimmed label gets no bolt and no level, and takes the secondary colour instead of a level
    // colour.
    std::vector<Node> items;
    if (device.isCharging && !dimmed)
        items.push_back(symbol("bolt.fill"_sym, {fontSize * 0.72, FontWeight::bold,
                                                 WidgetTheme::levelColor(device.percent, true, context, env)}));
    items.push_back(PercentText{
        dimmed ? std::nullopt : device.percent, device.isApproximate,
        widgetFont(fontSize, FontWeight::semibold, FontDesign::rounded),
        dimmed ? env.secondary() : WidgetTheme::levelColor(device.percent, device.isCharging && !dimmed, context, env)}
                        .body());
    // The fixed width and raised priority keep the level whole when the row is tight, leaving the
    // name to give way.
    return accentableInAccentedMode(hstack(std::move(items), 2), context)
        .fixedSize(true, false)
        .priority(1)
        .named(QStringLiteral("BoltPercent"));
}

Node icon(const widgetmodel::WidgetDevice& device, double size, double frameWidth, QColor color, bool present)
{
    // The frame width does not depend on the glyph, so names line up across rows of one kind and
    // size; the scale changes only the glyph itself.
    return symbol(SymbolName::fromString(device.symbolName),
                  {size * WidgetTheme::glyphScale(device.symbolName), FontWeight::medium, color})
        .frame(frameWidth, std::nullopt)
        .withOpacity(present ? 1.0 : kAbsentIconOpacity);
}

QString rowLabel(const widgetmodel::WidgetResolvedDevice& resolved)
{
    // The label carries the full name even where the row draws the short one, and drops the level
    // of an away device.
    const widgetmodel::WidgetDevice& d = resolved.device;
    return d.name + QStringLiteral(", ") +
           PercentText::text(isPresent(resolved) ? d.percent : std::nullopt, d.isApproximate);
}

} // namespace

DeviceTileView::Metrics DeviceTileView::metrics(Size size)
{
    // Values follow the field order of Metrics. For hero that is a ring of 68 and a percent font
    // of 22 with 10 above it, then the name at 12 under a percent or 13 without one, with 3 or 12
    // above it.
    switch (size) {
    case Size::hero:
        return {68, 22, 10, 12, 13, 3, 12};
    case Size::regular:
        return {48, 15, 9, 10.5, 11.5, 2, 11};
    case Size::compact:
        return {38, 12, 6, 9, 10, 1, 8};
    }
    return metrics(Size::regular);
}

BatteryRingView DeviceTileView::ring() const
{
    const widgetmodel::WidgetDevice& device = resolved.device;
    const bool present = isPresent(resolved);
    // The initialiser is positional and must keep the field order of BatteryRingView. The level is
    // passed even for an away device, so its ring stays filled but dimmed, whereas the bars in the
    // rows are emptied. The empty limit leaves the limit dot out.
    return BatteryRingView{device.percent,
                           device.isCharging && present,
                           device.symbolName,
                           ringDiameter.value_or(metrics(size).ringDiameter),
                           context,
                           !present,
                           std::nullopt,
                           0.105,
                           0.36,
                           true};
}

Node DeviceTileView::body(const WidgetEnvironment& env) const
{
    const Metrics m = metrics(size);
    const widgetmodel::WidgetDevice& device = resolved.device;
    const bool present = isPresent(resolved);
    std::vector<Node> items;
    items.push_back(ring().body(env));
    if (showPercent) {
        Node percent = PercentText{present ? device.percent : std::nullopt, device.isApproximate,
                                   widgetFont(m.percentFont, FontWeight::semibold, FontDesign::rounded),
                                   WidgetTheme::levelColor(device.percent, device.isCharging && present, context, env)}
                           .body();
        items.push_back(accentableInAccentedMode(std::move(percent), context)
                            .withOpacity(present ? 1.0 : 0.38)
                            .padding(QMarginsF(0, m.percentTopPadding, 0, 0)));
    }
    if (showName) {
        // Without the percent the name sits directly under the ring and takes a larger font and
        // gap: at regular size 11.5 with 11 above, against 10.5 with 2.
        const double font = showPercent ? m.nameFontWithPercent : m.nameFontWithoutPercent;
        const double top = showPercent ? m.nameTopPaddingWithPercent : m.nameTopPaddingWithoutPercent;
        TextFormat style =
            lineStyle(widgetFont(font, FontWeight::medium), showPercent ? env.secondary() : env.primary(0.9));
        items.push_back(text(widgetmodel::shortDeviceName(device.name), style)
                            .withOpacity(present ? 1.0 : kAbsentNameOpacity)
                            .padding(QMarginsF(0, top, 0, 0)));
    }
    return vstack(std::move(items), 0).fillWidth().label(rowLabel(resolved)).named(QStringLiteral("DeviceTileView"));
}

DeviceRowMetrics listRowMetrics(bool compact)
{
    // The away font and caption size are empty here, which holds only as long as
    // DeviceListRow::body reads them for the regular row alone.
    if (compact) return {7, 13, 19, 11, true, 11.5, std::nullopt, 7, 26, std::nullopt};
    return {10, 15, 21, 12.5, false, 13, 9.5, 8.5, 34, 9.5};
}

DeviceRowMetrics barRowMetrics(bool compact)
{
    // Unlike the compact list row, this one sets both the away font and the caption size, since
    // the bar row reads them at either size. The 5 here and the 7 below are padding above the bar,
    // not a width.
    if (compact) return {9, 14, 22, 11.5, true, 11.5, 9.5, 4, 5, 9};
    return {12, 17, 25, 13, false, 13, 11, 4, 7, 9.5};
}

Node DeviceListRow::body(const WidgetEnvironment& env) const
{
    const DeviceRowMetrics m = listRowMetrics(compact);
    const widgetmodel::WidgetDevice& device = resolved.device;
    const bool present = isPresent(resolved);
    std::vector<Node> items;
    items.push_back(icon(device, m.iconSize, m.iconFrameWidth, env.primary(), present));
    if (showName) {
        std::vector<Node> lines;
        lines.push_back(text(m.shortName ? widgetmodel::shortDeviceName(device.name) : device.name,
                             lineStyle(widgetFont(m.nameFont, FontWeight::medium), env.primary()))
                            .withOpacity(present ? 1.0 : kAbsentNameOpacity));
        // The second line exists only in the regular row with its name shown. Away wins over the
        // earbuds' caption, so the two never appear together.
        if (!compact) {
            if (!present)
                lines.push_back(text(env.translator.localized("Away", "Widget device row: the device is away"),
                                     lineStyle(widgetFont(*m.awayFont, FontWeight::regular), env.tertiary())));
            else if (device.hasCompartments())
                lines.push_back(CompartmentsCaption{device, context, *m.captionSize}.body(env));
        }
        items.push_back(vstack(std::move(lines), 1, HAlign::leading));
    }
    items.push_back(spacer(6));
    // The frame grows with a wider label (a bolt, "100%") and is never squeezed: the name yields, not the level.
    items.push_back(boltPercent(device, !present, context, m.percentFont, env)
                        .frame(compact ? 30 : 38, std::nullopt, std::nullopt, std::nullopt, kTrailing)
                        .fixedSize(true, false));
    // Without a level the bar is only a dimmed track. Zero segments make it continuous, so a
    // charging bar past 18 % carries its own bolt besides the one in the level label.
    items.push_back(BatteryBarView{present ? device.percent : std::nullopt, device.isCharging && present, context,
                                   m.barHeight, std::nullopt, false, !present, 0}
                        .body(env)
                        .frame(m.barWidthOrTopPadding, std::nullopt));
    return hstack(std::move(items), m.spacing).label(rowLabel(resolved)).named(QStringLiteral("DeviceListRow"));
}

QColor DeviceBarRow::iconColor(const WidgetEnvironment& env) const
{
    const widgetmodel::WidgetDevice& device = resolved.device;
    // A level of 9 turns the icon red and 10 does not; an unknown level counts as not low, and
    // charging makes no difference.
    if (isPresent(resolved) && device.percent && *device.percent < 10 &&
        context.mode == WidgetRenderContext::Mode::fullColor)
        return WidgetTheme::red(env.scheme);
    return env.primary();
}

Node DeviceBarRow::body(const WidgetEnvironment& env) const
{
    const DeviceRowMetrics m = barRowMetrics(compact);
    const widgetmodel::WidgetDevice& device = resolved.device;
    const bool present = isPresent(resolved);

    std::vector<Node> top;
    if (showName)
        top.push_back(text(m.shortName ? widgetmodel::shortDeviceName(device.name) : device.name,
                           lineStyle(widgetFont(m.nameFont, FontWeight::medium), env.primary()))
                          .withOpacity(present ? 1.0 : kAbsentNameOpacity));
    // Kept even without a name, so the level stays at the trailing end.
    top.push_back(spacer(6));
    // Away takes the place of the level here at both sizes, whereas the regular list row puts it
    // under the name.
    if (present)
        top.push_back(boltPercent(device, false, context, m.percentFont, env));
    else
        top.push_back(text(env.translator.localized("Away", "Widget device row: the device is away"),
                           lineStyle(widgetFont(*m.awayFont, FontWeight::regular), env.tertiary())));

    std::vector<Node> column;
    column.push_back(hstack(std::move(top), 6, VAlign::firstBaseline));
    column.push_back(BatteryBarView{present ? device.percent : std::nullopt, device.isCharging && present, context,
                                    m.barHeight, std::nullopt, false, !present, 0}
                         .body(env)
                         .padding(QMarginsF(0, m.barWidthOrTopPadding, 0, 0)));
    if (present && device.hasCompartments())
        column.push_back(CompartmentsCaption{device, context, *m.captionSize}.body(env).padding(QMarginsF(0, 4, 0, 0)));

    std::vector<Node> items;
    items.push_back(icon(device, m.iconSize, m.iconFrameWidth, iconColor(env), present));
    items.push_back(vstack(std::move(column), 0, HAlign::leading));
    return hstack(std::move(items), m.spacing).label(rowLabel(resolved)).named(QStringLiteral("DeviceBarRow"));
}

std::vector<CompartmentsCaption::Piece> CompartmentsCaption::pieces() const
{
    std::vector<Piece> out;
    // This list sets the order of the slots on screen, whatever order the device holds its
    // batteries in.
    for (const auto slot : {widgetmodel::WidgetBatterySlot::Slot::left, widgetmodel::WidgetBatterySlot::Slot::right,
                            widgetmodel::WidgetBatterySlot::Slot::caseCompartment}) {
        // The first entry for a slot decides: if it has no level the slot is left out, even when a
        // later entry for the same slot has one.
        const auto first = std::find_if(device.batteries.begin(), device.batteries.end(),
                                        [slot](const widgetmodel::WidgetBatterySlot& b) { return b.slot == slot; });
        if (first == device.batteries.end() || !first->percent) continue;
        // An approximate 85 becomes "~85%", but an approximate 100 is written plainly as "100%".
        const QString tilde = first->isApproximate && *first->percent < 100 ? QStringLiteral("~") : QString();
        out.push_back({slot, tilde + QString::number(*first->percent) + u'%', *first});
    }
    return out;
}

Node CompartmentsCaption::body(const WidgetEnvironment& env) const
{
    const QFont font = widgetFont(size, FontWeight::medium, FontDesign::rounded);
    std::vector<Node> items;
    for (const Piece& piece : pieces()) {
        // Adding the dot before each piece but the first means that skipped slots leave no stray
        // separator at either end.
        if (!items.empty()) {
            TextFormat dot = lineStyle(widgetFont(size, FontWeight::bold), env.tertiary());
            items.push_back(text(QStringLiteral("·"), dot).named(QStringLiteral("separator")));
        }
        QString label;
        switch (piece.slot) {
        case widgetmodel::WidgetBatterySlot::Slot::left:
            label = QStringLiteral("L");
            break;
        case widgetmodel::WidgetBatterySlot::Slot::right:
            label = QStringLiteral("R");
            break;
        default:
            label = env.translator.localized("Case", "Widget caption: the earbuds' charging case");
            break;
        }
        // Each value is coloured by its own slot's level and charging state, so it can differ from
        // the colour of the device's main level.
        TextFormat value =
            lineStyle(font, WidgetTheme::levelColor(piece.entry.percent, piece.entry.isCharging, context, env));
        value.monospacedDigits = true;
        // Where the caption is short of room (a compact bar row), the labels are cut, never a level.
        items.push_back(hstack(
            {text(label, lineStyle(font, env.secondary())), text(piece.value, value).fixedSize(true, false)}, 2));
    }
    return hstack(std::move(items), 5).named(QStringLiteral("CompartmentsCaption"));
}

} // namespace widgetviews
