/*
 * Turns a battery snapshot into the node tree of one widget. body first classifies the snapshot,
 * answers with a message view when there is no battery level to draw, and otherwise builds a bar
 * or a ring layout. The battery path works on a clamped copy of the Mac's record, bundled with
 * settings, context and tint in one Look that the layout helpers read. Wording, glyph and detail
 * rules are plain functions that build no nodes, so a change of text or precedence belongs there
 * and not in the layouts.
 */
#include "widgets/views/MacBatteryWidgetContentView.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"
#include "widgets/model/WidgetPresence.h"
#include "widgets/views/BatteryGauges.h"
#include "widgets/views/WidgetStateViews.h"

#include <algorithm>

using namespace foundation;
using namespace kit;

namespace widgetviews {

MacWidgetState macWidgetState(const widgetmodel::WidgetSnapshot* snapshot, const WidgetRenderContext& context)
{
    // The later checks read the Mac's record, and body reads it without another test for the other
    // results, so a missing snapshot or Mac has to be caught first.
    if (!snapshot || !snapshot->mac) return MacWidgetState::setup;
    // Asked before the snapshot's age, so a Mac without a battery gets this answer however old the
    // data is.
    if (!snapshot->mac->hasBattery) return MacWidgetState::noBattery;
    const widgetmodel::WidgetFreshness freshness = widgetmodel::widgetFreshness(*snapshot, context.now);
    // An aging snapshot passes this check and still draws the battery; body then adds the
    // freshness label below it.
    if (freshness == widgetmodel::WidgetFreshness::notRunning || freshness == widgetmodel::WidgetFreshness::stale)
        return MacWidgetState::notRunning;
    return MacWidgetState::battery;
}

QString macStateLine(const widgetmodel::WidgetMacBattery& mac, const WidgetTranslator& translator)
{
    // Both lines in this block quote the limit, so without one the two flags are passed over and
    // the rules below decide. With a limit of 80 and both the app's and the system's hold set, the
    // app's line wins because it is tested first.
    if (mac.chargeLimitPercent) {
        const QString limit = QString::number(*mac.chargeLimitPercent) + u'%';
        if (mac.isDischargingByAmbrel)
            return formatLocalized(
                translator.localized("Discharging to %@", "Widget state: Ambrel drains the battery to %@ (a limit)"),
                {limit});
        if (mac.isHeldByAmbrel)
            return formatLocalized(
                translator.localized("Held at %@ by Ambrel", "Widget state: Ambrel holds the battery at %@"), {limit});
    }
    if (mac.isHeldBySystem) return translator.localized("Held by macOS", "Widget state: the system holds the charge");
    if (mac.isChargingBattery) return translator.localized("Charging", "Widget state: the battery charges");
    // Reached when the battery is neither held by the system nor charging: 100 reads as full, 99
    // as merely plugged in.
    if (mac.isPluggedIn)
        return mac.percent >= 100 ? translator.localized("Charged", "Widget state: plugged in and full")
                                  : translator.localized("Plugged in", "Widget: the Mac is on its adapter");
    return mac.isLowPowerMode ? translator.localized("Low Power Mode", "Widget state: Low Power Mode is on")
                              : translator.localized("On battery", "Widget state: running on battery");
}

std::int64_t macShownPercent(std::int64_t percent)
{
    // A stored 130 becomes 100 and -5 becomes 0.
    return std::clamp<std::int64_t>(percent, 0, 100);
}

std::optional<std::int64_t> macShownPercent(std::optional<std::int64_t> percent)
{
    // Absence is kept and not turned into 0, because the state and detail rules take a missing
    // limit or health as nothing to show.
    if (!percent) return std::nullopt;
    return macShownPercent(*percent);
}

QString macBatteryGlyphName(const widgetmodel::WidgetMacBattery& mac)
{
    if (mac.isChargingBattery) return QStringLiteral("battery.100percent.bolt");
    // The bounds lie halfway between the glyphs' steps, so a level takes the nearest one: 12 gives
    // 0percent and 13 gives 25percent, 62 gives 50percent and 63 gives 75percent. The tests depend
    // on their rising order.
    if (mac.percent <= 12) return QStringLiteral("battery.0percent");
    if (mac.percent <= 37) return QStringLiteral("battery.25percent");
    if (mac.percent <= 62) return QStringLiteral("battery.50percent");
    if (mac.percent <= 87) return QStringLiteral("battery.75percent");
    return QStringLiteral("battery.100percent");
}

std::vector<MacDetailItem> macDetailItems(const widgetmodel::WidgetMacBattery& mac,
                                          const widgetmodel::WidgetMacConfig& config, bool compactBar,
                                          const WidgetTranslator& translator)
{
    std::vector<MacDetailItem> items;
    const bool ambrelHolds = mac.isHeldByAmbrel || mac.isDischargingByAmbrel;
    // While the app holds or drains the battery, the time is left out and the limit takes its
    // place, even with showTimeRemaining off, since that setting is read for the time alone. At
    // most one of the two is added, so the list holds two items at most and may be empty.
    if (config.showTimeRemaining && mac.timeRemainingText && !ambrelHolds)
        items.push_back({mac.isChargingBattery
                             ? translator.localized("Until full", "Widget detail label: time until full")
                             : translator.localized("Time left", "Widget detail label: battery time left"),
                         *mac.timeRemainingText});
    else if (mac.chargeLimitPercent && ambrelHolds)
        items.push_back({translator.localized("Limit", "Widget detail label: the charge limit"),
                         QString::number(*mac.chargeLimitPercent) + u'%'});
    if (!compactBar && config.showHealth && mac.healthPercent)
        items.push_back({translator.localized("Health", "Widget detail label: battery health"),
                         QString::number(*mac.healthPercent) + u'%'});
    return items;
}

namespace {

TextFormat oneLine(QFont font, QColor color)
{
    TextFormat style;
    style.font = std::move(font);
    style.color = color;
    style.lineLimit = 1;
    return style;
}

// What the layout helpers share during one call of body. Apart from the tint it holds references,
// so the record, settings, context and environment must outlive it; body keeps the clamped record
// in a local variable for this.
struct Look {
    const widgetmodel::WidgetMacBattery& mac;
    const widgetmodel::WidgetMacConfig& config;
    const WidgetRenderContext& context;
    const WidgetEnvironment& env;
    QColor tint;
};

// Digits and sign are separate texts of different sizes on one baseline. Callers pass a
// minimumScale of 1 when the number must keep its size, and less when it may shrink to fit a given
// width.
Node largePercentage(const Look& look, double digits, double sign, double spacing, double minimumScale)
{
    TextFormat number = oneLine(widgetFont(digits, FontWeight::bold, FontDesign::rounded), look.tint);
    number.monospacedDigits = true;
    number.minimumScaleFactor = minimumScale;
    TextFormat percent =
        oneLine(widgetFont(sign, FontWeight::semibold, FontDesign::rounded), withOpacity(look.tint, 0.85));
    return accentableInAccentedMode(
               hstack({text(QString::number(look.mac.percent), number), text(QStringLiteral("%"), percent)}, spacing,
                      VAlign::firstBaseline),
               look.context)
        .named(QStringLiteral("largePercentage"));
}

// One pair of label over value for each detail item. With no items the result is an empty column,
// which the callers still place.
Node detailColumn(const Look& look, bool compactBar, double spacing)
{
    std::vector<Node> items;
    for (const MacDetailItem& item : macDetailItems(look.mac, look.config, compactBar, look.env.translator)) {
        TextFormat label = oneLine(widgetFont(compactBar ? 8.5 : 9, FontWeight::semibold), look.env.secondary());
        label.uppercase = true;
        label.tracking = 0.4;
        TextFormat value =
            oneLine(widgetFont(compactBar ? 13 : 15, FontWeight::semibold, FontDesign::rounded), look.env.primary());
        value.monospacedDigits = true;
        items.push_back(vstack({text(item.label, label), text(item.value, value)}, 1, HAlign::trailing)
                            .fixedSize(true, true)
                            .named(QStringLiteral("detailItem")));
    }
    return vstack(std::move(items), spacing, HAlign::trailing).named(QStringLiteral("detailColumn"));
}

Node stateRow(const Look& look, double glyphSize, double textSize)
{
    Node glyph = accentableInAccentedMode(
        symbol(SymbolName::fromString(macBatteryGlyphName(look.mac)), {glyphSize, FontWeight::medium, look.tint}),
        look.context);
    TextFormat line = oneLine(widgetFont(textSize, FontWeight::medium), look.env.primary());
    // Translated state lines differ in length, so the text may shrink to 80% to fit its single
    // line.
    line.minimumScaleFactor = 0.8;
    return hstack({std::move(glyph), text(macStateLine(look.mac, look.env.translator), line)}, 5)
        .named(QStringLiteral("stateRow"));
}

Node leafMark(const Look& look)
{
    const QColor color = look.context.mode == WidgetRenderContext::Mode::fullColor
                             ? WidgetTheme::orange(look.env.scheme)
                             : look.env.primary();
    return symbol("leaf.fill"_sym, {10, FontWeight::semibold, color});
}

Node barLayout(const Look& look, bool compact)
{
    // In order: digit size, vertical gap, state text size, space above the bar, bar height. The
    // percent sign follows the digits at 0.42 of their size, so 16.8 for 40 and 13.44 for 32.
    const double P = compact ? 32 : 40, G = compact ? 6 : 8, S = compact ? 11 : 12, B = compact ? 5 : 7,
                 H = compact ? 10 : 12;
    std::vector<Node> items;
    if (!compact) {
        std::vector<Node> header;
        header.push_back(
            symbol(SymbolName::fromString(look.mac.symbolName), {11, FontWeight::medium, look.env.secondary()}));
        TextFormat name = oneLine(widgetFont(11, FontWeight::semibold), look.env.secondary());
        header.push_back(text(widgetmodel::shortDeviceName(look.mac.name), name));
        header.push_back(spacer(0));
        // The state line names Low Power Mode only if no other rule comes first, so the leaf shows
        // it during charging or a hold too. The compact layout has no header and therefore no
        // leaf.
        if (look.mac.isLowPowerMode) header.push_back(leafMark(look));
        items.push_back(hstack(std::move(header), 5).padding(QMarginsF(0, 0, 0, 6)).named(QStringLiteral("header")));
    }
    // The percentage keeps its natural size, and the spacer pushes the details to the trailing
    // edge.
    items.push_back(hstack(
        {largePercentage(look, P, P * 0.42, 2, 1).fixedSize(true, true), spacer(4), detailColumn(look, compact, G)}, 8,
        VAlign::top));
    items.push_back(spacer(G));
    items.push_back(stateRow(look, S + 1, S).padding(QMarginsF(0, 0, 0, B)));
    items.push_back(BatteryBarView{look.mac.percent, look.mac.isChargingBattery, look.context, H,
                                   look.mac.chargeLimitPercent, false, false, look.config.segmentedBar ? 4 : 0}
                        .body(look.env));
    return vstack(std::move(items), 0, HAlign::leading).named(QStringLiteral("barLayout"));
}

Node ringLayout(const Look& look, bool compact)
{
    const double D = compact ? 88 : 108;
    // The inner text scales with the diameter: 108 gives digits of 32.4 and a sign of 14.04 within
    // a width of 77.76. Digits too wide for that may shrink to 70%.
    Node ring = BatteryRingView{look.mac.percent,
                                look.mac.isChargingBattery,
                                look.mac.symbolName,
                                D,
                                look.context,
                                false,
                                look.mac.chargeLimitPercent,
                                0.09,
                                0.36,
                                false}
                    .body(look.env)
                    .overlay(largePercentage(look, D * 0.3, D * 0.13, 1, 0.7).frame(D * 0.72, std::nullopt));
    // The small ring shows no detail column, so showTimeRemaining and showHealth have no effect
    // here, and name and leaf are left out as well. The state row is laid over the bottom of the
    // same area and takes no height from the ring.
    if (compact) {
        Node row = hstack({std::move(ring)}, 0).fillWidth();
        return zstack({std::move(row).fill(), stateRow(look, 11, 10)}, kBottom).named(QStringLiteral("ringLayout"));
    }
    // The bar layout's header in mirrored order: this column is aligned to the trailing edge, so
    // the Mac's symbol comes last.
    std::vector<Node> header;
    if (look.mac.isLowPowerMode) header.push_back(leafMark(look));
    header.push_back(text(widgetmodel::shortDeviceName(look.mac.name),
                          oneLine(widgetFont(11, FontWeight::semibold), look.env.secondary())));
    header.push_back(
        symbol(SymbolName::fromString(look.mac.symbolName), {11, FontWeight::medium, look.env.secondary()}));
    // The two spacers share the leftover height, which puts the header at the top, the state row
    // at the bottom and the details between them. Passing false for compactBar lets the health
    // through.
    Node column = vstack({hstack(std::move(header), 5).named(QStringLiteral("header")), spacer(0),
                          detailColumn(look, false, 8), spacer(0), stateRow(look, 13, 12)},
                         8, HAlign::trailing)
                      .fill(kTrailing);
    return hstack({std::move(ring), std::move(column)}, 16).fill().named(QStringLiteral("ringLayout"));
}

} // namespace

Node MacBatteryWidgetContentView::body(const WidgetEnvironment& env) const
{
    const WidgetTranslator& translator = env.translator;
    const QString viewName = QStringLiteral("MacBatteryWidgetContentView");
    switch (macWidgetState(snapshot, context)) {
    case MacWidgetState::setup:
        return WidgetMessageView{
            QStringLiteral("bolt.heart"),
            translator.localized("Open Ambrel to set up widgets", "Widget message: no snapshot from the app yet"),
            std::nullopt, context, env.secondary()}
            .body(env)
            .named(viewName);
    case MacWidgetState::noBattery:
        // The Mac's record can be read without a test, since macWidgetState answers noBattery only
        // after finding one.
        return WidgetMessageView{snapshot->mac->symbolName,
                                 translator.localized("This Mac has no battery", "Widget message: a desktop Mac"),
                                 translator.localized("Use the All Batteries widget for your devices.",
                                                      "Widget message: which widget shows devices"),
                                 context, env.secondary()}
            .body(env)
            .named(viewName);
    case MacWidgetState::notRunning:
        return WidgetNotRunningView{context}.body(env).named(viewName);
    case MacWidgetState::battery:
        break;
    }
    // A copy, as the snapshot is const. It is clamped before the tint is chosen and before a
    // layout runs, so digits, glyph, gauge and state line work from the same number: a stored 104
    // is shown as 100.
    widgetmodel::WidgetMacBattery mac = *snapshot->mac;
    mac.percent = macShownPercent(mac.percent);
    mac.chargeLimitPercent = macShownPercent(mac.chargeLimitPercent);
    mac.healthPercent = macShownPercent(mac.healthPercent);
    const Look look{mac, config, context, env,
                    WidgetTheme::levelColor(mac.percent, mac.isChargingBattery, context, env)};
    std::vector<Node> items;
    items.push_back(config.gauge == widgetmodel::WidgetMacGaugeStyle::ring ? ringLayout(look, context.isSmall())
                                                                           : barLayout(look, context.isSmall()));
    if (widgetmodel::widgetFreshness(*snapshot, context.now) == widgetmodel::WidgetFreshness::aging)
        items.push_back(WidgetFreshnessLabel{*snapshot, context, 9.5}.body(env).padding(QMarginsF(0, 4, 0, 0)));
    return vstack(std::move(items), 0, HAlign::leading).fill(kLeading).named(viewName);
}

} // namespace widgetviews
