/*
 * Decides what the batteries widget shows and builds its node tree.
 * BatteriesWidgetContentView::body first has planBatteriesWidget resolve the chosen devices, cut
 * them to the capacity and pick a state, then builds the view for that state. The devices state
 * goes to ringsLayout or rowsLayout, which take their sizes from the small table functions; the
 * other states show a message or a nudge. The layouts count on the plan: they are called only with
 * a snapshot and at least one device to show. A footer line may follow, and the plan announces it
 * beforehand so that the rings can leave room.
 */
#include "widgets/views/BatteriesWidgetContentView.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"
#include "widgets/views/WidgetStateViews.h"

#include <algorithm>

using namespace foundation;
using namespace kit;

namespace widgetviews {

// Works out the state without building any nodes. Without a snapshot it returns the plan's
// defaults, and body has its own message for that case.
BatteriesWidgetPlan planBatteriesWidget(const widgetmodel::WidgetSnapshot* snapshot,
                                        const widgetmodel::WidgetBatteriesConfig& config,
                                        const WidgetRenderContext& context)
{
    BatteriesWidgetPlan plan;
    if (!snapshot) return plan;
    plan.style = widgetmodel::effectiveStyle(config.style, context.family);
    plan.capacity = capacity(config.style, context.family, config.showNames);
    std::vector<widgetmodel::WidgetResolvedDevice> list;
    switch (config.selection) {
    case widgetmodel::WidgetDeviceSelection::automatic:
        list = widgetmodel::WidgetResolvedDevice::resolveAutomatic(*snapshot, config.includeMac, context.now);
        break;
    case widgetmodel::WidgetDeviceSelection::custom:
        list = widgetmodel::WidgetResolvedDevice::resolveKeys(config.customKeys, *snapshot, config.includeMac,
                                                              context.now);
        break;
    // Pinned and custom selections resolve the same way and differ only in where the keys come
    // from: the snapshot here, the widget's own configuration above.
    case widgetmodel::WidgetDeviceSelection::menuBarPins:
        list = widgetmodel::WidgetResolvedDevice::resolveKeys(snapshot->pinnedKeys, *snapshot, config.includeMac,
                                                              context.now);
        break;
    }
    // Capacity cuts the list before layout, so no snapshot makes the widget grow.
    const std::size_t keep = std::min<std::size_t>(list.size(), std::size_t(std::max(plan.capacity, 0)));
    // A list of 11 with a capacity of 8 keeps its first 8, so the resolved order decides who
    // stays. A negative capacity is raised to 0 before the cast, as -1 would turn into a huge
    // std::size_t and keep everything.
    plan.shown.assign(list.begin(), list.begin() + std::ptrdiff_t(keep));
    plan.freshness = widgetmodel::widgetFreshness(*snapshot, context.now);

    // Aging data still counts as current and is shown with a label; any other freshness ends in
    // notRunning below.
    const bool current =
        plan.freshness == widgetmodel::WidgetFreshness::fresh || plan.freshness == widgetmodel::WidgetFreshness::aging;
    const auto status = snapshot->bluetoothStatus;
    // Covers the case where something can be listed although the snapshot's own device list is
    // empty, for instance because Bluetooth is off. The devices stay visible, and the reason goes
    // to the footer instead of taking over the widget.
    if (current && !plan.shown.empty() && snapshot->devices.empty() && status &&
        (*status == widgetmodel::WidgetBluetoothStatus::notDetermined ||
         *status == widgetmodel::WidgetBluetoothStatus::denied ||
         *status == widgetmodel::WidgetBluetoothStatus::poweredOff))
        plan.footerNudge = status;
    // Looks at the list before the cut, so devices dropped by the capacity do not count as nothing
    // to show.
    const bool nothingToShow = list.empty() && snapshot->devices.empty() && (!snapshot->mac || !config.includeMac);

    // This return comes before the footer fields are set, so a plan in this state announces no
    // footer.
    if (!current) {
        plan.state = BatteriesWidgetState::notRunning;
        return plan;
    }
    if (!plan.shown.empty())
        plan.state = BatteriesWidgetState::devices;
    else if (snapshot->devices.empty() && status && *status != widgetmodel::WidgetBluetoothStatus::authorized) {
        // Tested before noDevicesYet, so a Bluetooth problem is named as the cause. With no
        // devices and status denied the result is this nudge; with status authorized or unknown
        // the next tests decide.
        plan.state = BatteriesWidgetState::bluetoothNudge;
        plan.nudgeStatus = status;
    } else if (nothingToShow) {
        plan.state = BatteriesWidgetState::noDevicesYet;
        // body dereferences nudgeStatus for this state as well as for bluetoothNudge, so both have
        // to set it.
        plan.nudgeStatus = widgetmodel::WidgetBluetoothStatus::authorized;
    } else {
        // Reached, for example, when the snapshot has two devices but none of the pinned keys
        // resolves to an entry.
        plan.state = BatteriesWidgetState::devicesAway;
    }
    plan.showsAgingLabel = plan.freshness == widgetmodel::WidgetFreshness::aging;
    if (plan.state != BatteriesWidgetState::devices) plan.footerNudge.reset();
    // Has to be settled before layout, since ringsArrangement picks a smaller hero ring when a
    // footer follows.
    plan.hasFooter = plan.showsAgingLabel || plan.footerNudge.has_value();
    return plan;
}

// A table from family, names and device count to one arrangement. The values are, in order, kind,
// columns, tile size, names, ring diameter, percent and row spacing. Rings shrink or columns
// increase as the count passes a threshold.
RingsArrangement ringsArrangement(widgetmodel::WidgetFamily family, bool showNames, int shown, bool hasFooter)
{
    using Kind = RingsArrangement::Kind;
    using Size = DeviceTileView::Size;
    switch (family) {
    case widgetmodel::WidgetFamily::systemSmall:
        // A single device gets the large ring, 68 without a footer and 52 with one. From two on,
        // the small family uses a two-column grid and drops the names whatever showNames says.
        if (shown <= 1) return {Kind::hero, 1, Size::hero, showNames, hasFooter ? 52.0 : 68.0, true, 0};
        return {Kind::grid, 2, Size::compact, false, 40, true, 12};
    case widgetmodel::WidgetFamily::systemMedium:
        if (showNames) {
            // Three named devices share one row with rings of 60. A fourth switches to three
            // columns with rings of 44, giving a row of three and a row of one.
            if (shown <= 3) return {Kind::singleRow, shown, Size::regular, true, 60, false, 0};
            return {Kind::grid, 3, Size::compact, true, 44, false, 12};
        }
        // Without names a row holds four, so the grid starts at the fifth device.
        if (shown <= 4) return {Kind::singleRow, shown, Size::regular, false, 48, true, 0};
        return {Kind::grid, 4, Size::compact, false, 40, true, 12};
    case widgetmodel::WidgetFamily::systemLarge:
        if (showNames) {
            if (shown <= 6) return {Kind::grid, 3, Size::regular, true, 56, true, 14};
            return {Kind::grid, 3, Size::compact, true, 44, true, 12};
        }
        if (shown <= 6) return {Kind::grid, 3, Size::regular, false, 58, true, 14};
        return {Kind::grid, 4, Size::regular, false, 52, true, 14};
    case widgetmodel::WidgetFamily::systemExtraLarge:
        break;
    }
    // Six columns, so up to six devices fill a single row with rings of 60; a seventh starts a
    // second row and brings them down to 48.
    return {Kind::grid, 6, Size::regular, showNames, shown <= 6 ? 60.0 : 48.0, true, 14};
}

// Only the list style gets the first set of values; every other style gets the second, with
// fainter dividers. The compact variants cut only the paddings and keep divider opacity and column
// spacing.
RowsLayoutMetrics rowsLayoutMetrics(widgetmodel::WidgetLayoutStyle style, bool compact)
{
    if (style == widgetmodel::WidgetLayoutStyle::list)
        return compact ? RowsLayoutMetrics{5, 5, 0.5, 18} : RowsLayoutMetrics{8, 8, 0.5, 18};
    return compact ? RowsLayoutMetrics{5, 6, 0.35, 20} : RowsLayoutMetrics{7, 9, 0.35, 20};
}

// Returning shown itself means a single column, which rowsLayout detects by comparing the two.
// Nine rows split as (9 + 1) / 2 = 5 on the left and 4 on the right, so an odd row goes left;
// eight rows stay in one column.
int leftColumnCount(widgetmodel::WidgetFamily family, int shown)
{
    if (family == widgetmodel::WidgetFamily::systemExtraLarge && shown >= 9) return (shown + 1) / 2;
    return shown;
}

std::optional<QString> macTimeCaption(const widgetmodel::WidgetSnapshot& snapshot,
                                      const widgetmodel::WidgetResolvedDevice& hero, const WidgetTranslator& translator)
{
    // The caption belongs to the Mac's own entry and depends on a time text. Without that text
    // there is none, not even the plugged-in wording.
    if (!hero.device.isThisMac || !snapshot.mac || !snapshot.mac->timeRemainingText) return std::nullopt;
    const widgetmodel::WidgetMacBattery& mac = *snapshot.mac;
    // Charging is tested before plugged in, because a charging Mac that is also plugged in should
    // show its time until full. "Plugged in" is left for an adapter without charging.
    if (mac.isChargingBattery)
        return formatLocalized(translator.localized("%@ until full", "Widget: time until the Mac is full; %@ = time"),
                               {*mac.timeRemainingText});
    if (mac.isPluggedIn) return translator.localized("Plugged in", "Widget: the Mac is on its adapter");
    return formatLocalized(translator.localized("%@ left", "Widget: battery time left; %@ = time"),
                           {*mac.timeRemainingText});
}

namespace {

// Needs at least one shown device, as it calls front() for the hero tile and for the bolt measure.
// It also dereferences view.snapshot, which body has checked by then.
Node ringsLayout(const BatteriesWidgetPlan& plan, const BatteriesWidgetContentView& view, const WidgetEnvironment& env)
{
    const int shown = int(plan.shown.size());
    const RingsArrangement a = ringsArrangement(view.context.family, view.config.showNames, shown, plan.hasFooter);
    // The grid calls this again for each spacing it tries, so a tile has to be built afresh from
    // its entry every time.
    auto tile = [&](const widgetmodel::WidgetResolvedDevice& entry) {
        return DeviceTileView{entry, a.tileSize, a.showNames, view.context, a.ringDiameter, a.showPercent}.body(env);
    };
    switch (a.kind) {
    case RingsArrangement::Kind::hero: {
        std::vector<Node> items;
        items.push_back(tile(plan.shown.front()));
        if (auto caption = macTimeCaption(*view.snapshot, plan.shown.front(), env.translator)) {
            TextFormat style;
            style.font = widgetFont(10, FontWeight::regular);
            style.color = env.secondary();
            style.lineLimit = 1;
            items.push_back(text(*caption, style).named(QStringLiteral("macTimeCaption")));
        }
        // The gap above the caption narrows from 6 to 4 when a footer also needs room.
        return vstack(std::move(items), plan.hasFooter ? 4 : 6).fill();
    }
    case RingsArrangement::Kind::singleRow: {
        std::vector<Node> tiles;
        for (const auto& entry : plan.shown)
            tiles.push_back(tile(entry));
        return hstack(std::move(tiles), 4, VAlign::top).fill();
    }
    case RingsArrangement::Kind::grid:
        break;
    }
    // A charging bolt rises above its ring without taking room. Every row below the first keeps that room above
    // its rings, charging or not, so the row spacing runs from the names above to where the bolts start.
    const double boltRise =
        DeviceTileView{plan.shown.front(), a.tileSize, a.showNames, view.context, a.ringDiameter, a.showPercent}
            .ring()
            .boltRise();
    // Builds the complete grid for one row spacing. It is called with the full value, half of it
    // and zero, for example 12, 6 and 0.
    auto grid = [&](double rowSpacing) {
        std::vector<Node> rows;
        // Seven devices in four columns give rows starting at 0 and 4; the second holds three
        // tiles and one filler.
        for (int start = 0; start < shown; start += a.columns) {
            std::vector<Node> cells;
            for (int i = start; i < std::min(shown, start + a.columns); ++i)
                cells.push_back(tile(plan.shown[i]));
            // Clear fillers keep a short row's tiles at the width and place of a full row's.
            while (int(cells.size()) < a.columns)
                cells.push_back(empty().frame(std::nullopt, 0).named(QStringLiteral("filler")));
            Node row = hstack(std::move(cells), 4, VAlign::top).named(QStringLiteral("ringRow"));
            rows.push_back(start == 0 ? std::move(row) : std::move(row).padding(QMarginsF(0, boltRise, 0, 0)));
        }
        return vstack(std::move(rows), rowSpacing);
    };
    // The table's row spacing where the grid fits; above a footer it tightens before the grid overflows.
    return firstThatFits({grid(a.rowSpacing), grid(a.rowSpacing / 2), grid(0)}).fill();
}

// Stacks one row per device, as list rows or bar rows. Like the rings, it offers several forms,
// from roomy to tight, and takes the first that fits.
Node rowsLayout(const BatteriesWidgetPlan& plan, const BatteriesWidgetContentView& view, const WidgetEnvironment& env)
{
    const bool compact = view.context.isSmall();
    const RowsLayoutMetrics m = rowsLayoutMetrics(plan.style, compact);
    const int shown = int(plan.shown.size());
    const int left = leftColumnCount(view.context.family, shown);
    // Builds the rows from up to but not including to, with both paddings multiplied by
    // paddingScale. The two-column form calls it once per column.
    auto column = [&](int from, int to, double paddingScale) {
        std::vector<Node> rows;
        for (int i = from; i < to; ++i) {
            const widgetmodel::WidgetResolvedDevice& entry = plan.shown[i];
            Node row = plan.style == widgetmodel::WidgetLayoutStyle::list
                           ? DeviceListRow{entry, view.context, compact, view.config.showNames}.body(env)
                           : DeviceBarRow{entry, view.context, compact, view.config.showNames}.body(env);
            rows.push_back(
                std::move(row).padding(QMarginsF(0, m.topPadding * paddingScale, 0, m.bottomPadding * paddingScale)));
            // Dividers go between rows only, so three rows get two. Each column counts for itself,
            // and its last row has none below it.
            if (i + 1 < to)
                rows.push_back(colorFill(withOpacity(systemColor(SystemColor::separator, env.scheme), m.dividerOpacity))
                                   .frame(std::nullopt, 1)
                                   .named(QStringLiteral("divider")));
        }
        // The spacing is zero because the gaps come entirely from the row paddings, which lets a
        // scale of 0 remove them completely.
        return vstack(std::move(rows), 0).fillWidth(kTop);
    };
    // The table's paddings where the rows fit; where they would overflow the family (four regular rows in a
    // medium widget), the paddings tighten before anything is cut.
    std::vector<Node> forms;
    // Order matters here, since the first form that fits wins. A padding of 8 becomes 8, 4 and 0
    // in turn.
    for (const double scale : {1.0, 0.5, 0.0}) {
        if (left < shown)
            forms.push_back(hstack({column(0, left, scale), column(left, shown, scale)}, m.columnSpacing, VAlign::top));
        else
            forms.push_back(column(0, shown, scale));
    }
    return firstThatFits(std::move(forms)).fill(kTop);
}

} // namespace

Node BatteriesWidgetContentView::body(const WidgetEnvironment& env) const
{
    const WidgetTranslator& translator = env.translator;
    const BatteriesWidgetPlan plan = planBatteriesWidget(snapshot, config, context);
    const QString viewName = QStringLiteral("BatteriesWidgetContentView");
    // Has to return before the switch, because the layouts and the aging label below dereference
    // snapshot.
    if (!snapshot)
        return WidgetMessageView{
            QStringLiteral("bolt.heart"),
            translator.localized("Open Ambrel to set up widgets", "Widget message: no snapshot from the app yet"),
            translator.localized("Widgets update while Ambrel runs in your menu bar.",
                                 "Widget message: when widgets get data"),
            context, env.secondary()}
            .body(env)
            .named(viewName);

    Node main;
    switch (plan.state) {
    case BatteriesWidgetState::setup:
    case BatteriesWidgetState::notRunning:
        // Returns at once, so the not-running view fills the widget alone, without a footer.
        return vstack({WidgetNotRunningView{context}.body(env)}).named(viewName);
    case BatteriesWidgetState::devices:
        main = plan.style == widgetmodel::WidgetLayoutStyle::rings ? ringsLayout(plan, *this, env)
                                                                   : rowsLayout(plan, *this, env);
        break;
    case BatteriesWidgetState::bluetoothNudge:
    case BatteriesWidgetState::noDevicesYet:
        // Dereferencing is valid because the plan sets nudgeStatus whenever it chooses either of
        // these states.
        main = WidgetBluetoothNudgeView{*plan.nudgeStatus, context}.body(env);
        break;
    case BatteriesWidgetState::devicesAway:
        main = WidgetMessageView{QStringLiteral("moon.zzz"),
                                 translator.localized("Your devices are away",
                                                      "Widget message: none of the chosen devices is near"),
                                 std::nullopt, context, env.secondary()}
                   .body(env);
        break;
    }
    std::vector<Node> items;
    items.push_back(std::move(main));
    // At most one footer line appears. If the data is aging and Bluetooth is also off, the age
    // label wins and the hint is dropped.
    if (plan.showsAgingLabel) {
        items.push_back(hstack({WidgetFreshnessLabel{*snapshot, context, 9.5}.body(env), spacer(0)})
                            .padding(QMarginsF(0, 4, 0, 0)));
    } else if (plan.footerNudge) {
        QString hint;
        switch (*plan.footerNudge) {
        case widgetmodel::WidgetBluetoothStatus::denied:
            hint = translator.localized("Allow Bluetooth for Ambrel to see your devices",
                                        "Widget message: Bluetooth access denied");
            break;
        case widgetmodel::WidgetBluetoothStatus::poweredOff:
            hint = translator.localized("Bluetooth is turned off", "Widget message: Bluetooth switched off");
            break;
        // Only notDetermined arrives here, as the plan puts just three statuses into footerNudge
        // and the other two are handled above.
        default:
            hint = translator.localized("Finish setting up Ambrel to see your devices",
                                        "Widget message: Bluetooth access not decided yet");
            break;
        }
        TextFormat style;
        style.font = widgetFont(9.5, FontWeight::regular);
        style.color = env.secondary();
        style.lineLimit = 1;
        style.minimumScaleFactor = 0.75;
        items.push_back(
            hstack({symbol("antenna.radiowaves.left.and.right.slash"_sym, {8.5, FontWeight::semibold, env.secondary()}),
                    text(hint, style), spacer(0)},
                   4)
                .padding(QMarginsF(0, 4, 0, 0))
                .named(QStringLiteral("bluetoothHint")));
    }
    // No spacing between the items, since each footer line brings its own padding of 4 above it.
    return vstack(std::move(items), 0).named(viewName);
}

} // namespace widgetviews
