/*
 * Shows one chosen device as a large ring tile, or a message when there is nothing current to
 * show. Planning comes first and settles the state from the snapshot, its freshness and the
 * configured device; the view then draws that state without judging the data again. The view
 * relies on the plan for its optional values, which are filled only for the states that read them.
 */
#include "widgets/views/DeviceWidgetContentView.h"

#include "widgets/model/WidgetPresence.h"
#include "widgets/views/DeviceRows.h"
#include "widgets/views/WidgetStateViews.h"

using namespace foundation;
using namespace kit;

namespace widgetviews {

DeviceWidgetPlan planDeviceWidget(const widgetmodel::WidgetSnapshot* snapshot,
                                  const widgetmodel::WidgetDeviceConfig& config, const WidgetRenderContext& context)
{
    DeviceWidgetPlan plan;
    // With no snapshot the plan keeps its default values, and the later checks, which all read the
    // snapshot, are skipped.
    if (!snapshot) return plan;
    const widgetmodel::WidgetFreshness freshness = widgetmodel::widgetFreshness(*snapshot, context.now);
    // Both of these hide the device altogether, so they are settled before it is looked up.
    if (freshness == widgetmodel::WidgetFreshness::notRunning || freshness == widgetmodel::WidgetFreshness::stale) {
        plan.state = DeviceWidgetState::notRunning;
        return plan;
    }
    plan.device = widgetmodel::WidgetResolvedDevice::resolveSingle(*snapshot, config.deviceKey, context.now);
    if (!plan.device) {
        const auto status = snapshot->bluetoothStatus;
        // The nudge needs an empty device list and a known status other than authorized. If the
        // snapshot holds devices but none resolves, or the status is unknown, the no-device
        // message shows instead.
        if (snapshot->devices.empty() && status && *status != widgetmodel::WidgetBluetoothStatus::authorized) {
            plan.state = DeviceWidgetState::bluetoothNudge;
            plan.nudgeStatus = status;
        } else {
            plan.state = DeviceWidgetState::noDevice;
        }
        return plan;
    }
    plan.state = DeviceWidgetState::device;
    plan.aging = freshness == widgetmodel::WidgetFreshness::aging;
    return plan;
}

Node DeviceWidgetContentView::body(const WidgetEnvironment& env) const
{
    const WidgetTranslator& translator = env.translator;
    const QString viewName = QStringLiteral("DeviceWidgetContentView");
    const DeviceWidgetPlan plan = planDeviceWidget(snapshot, config, context);
    switch (plan.state) {
    case DeviceWidgetState::setup:
        return WidgetMessageView{
            QStringLiteral("bolt.heart"),
            translator.localized("Open Ambrel to set up widgets", "Widget message: no snapshot from the app yet"),
            std::nullopt, context, env.secondary()}
            .body(env)
            .named(viewName);
    case DeviceWidgetState::notRunning:
        return WidgetNotRunningView{context}.body(env).named(viewName);
    case DeviceWidgetState::bluetoothNudge:
        // Planning sets the status whenever it picks this state, so it can be read here without a
        // check.
        return WidgetBluetoothNudgeView{*plan.nudgeStatus, context}.body(env).named(viewName);
    case DeviceWidgetState::noDevice:
        return WidgetMessageView{QStringLiteral("dot.radiowaves.left.and.right"),
                                 translator.localized("No devices yet", "Widget message: no devices to show"),
                                 translator.localized("Right-click the widget → Edit Widget to pick a device.",
                                                      "Widget message: how to choose the widget's device"),
                                 context, env.secondary()}
            .body(env)
            .named(viewName);
    case DeviceWidgetState::device:
        break;
    }
    const widgetmodel::WidgetResolvedDevice& device = *plan.device;
    std::vector<Node> items;
    // While aging, the ring shrinks from 68 to 52, which leaves height for the freshness label
    // below; the fonts and gaps stay those of the hero tile.
    items.push_back(
        DeviceTileView{device, DeviceTileView::Size::hero, config.showName, context, plan.aging ? 52.0 : 68.0, true}
            .body(env)
            .fill());
    if (plan.aging)
        items.push_back(hstack({WidgetFreshnessLabel{*snapshot, context, 9.5}.body(env), spacer(0)})
                            .padding(QMarginsF(0, 4, 0, 0)));
    Node state = vstack(std::move(items), 0).fill();
    // The badge goes on after the stack has been made to fill, so it sits in the corner of the
    // whole area and not of the tile.
    if (device.presence != widgetmodel::WidgetPresence::present) {
        Node badge = symbol("moon.zzz.fill"_sym, {10, FontWeight::semibold, env.tertiary()})
                         .label(translator.localized("Away", "Widget device row: the device is away"))
                         .named(QStringLiteral("awayBadge"));
        state = std::move(state).overlay(std::move(badge), kTopTrailing);
    }
    return std::move(state).label(device.device.name).named(viewName);
}

} // namespace widgetviews
