#pragma once

#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetResolvedDevice.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/DeviceRows.h"
#include "widgets/views/WidgetTheme.h"

#include <optional>
#include <vector>

namespace widgetviews {

// The all-batteries widget: the Mac and the user's devices as rings, a list or bars. Its rules are the plain
// functions below; the view only lays out what they decide.

// Which of its states the widget shows.
enum class BatteriesWidgetState { setup, notRunning, devices, bluetoothNudge, noDevicesYet, devicesAway };

struct BatteriesWidgetPlan {
    BatteriesWidgetState state = BatteriesWidgetState::setup;
    widgetmodel::WidgetLayoutStyle style = widgetmodel::WidgetLayoutStyle::rings; // never automatic
    int capacity = 0;
    // The first `capacity` entries of the configured list.
    std::vector<widgetmodel::WidgetResolvedDevice> shown;
    widgetmodel::WidgetFreshness freshness = widgetmodel::WidgetFreshness::fresh;
    // The status of the Bluetooth hint under the devices, or of the nudge in place of them.
    std::optional<widgetmodel::WidgetBluetoothStatus> footerNudge;
    std::optional<widgetmodel::WidgetBluetoothStatus> nudgeStatus;
    // The freshness label (aging) or the Bluetooth hint lies under the content.
    bool hasFooter = false;
    bool showsAgingLabel = false;
};

// The state, the entries and the footer for a snapshot (none: no snapshot could be read).
BatteriesWidgetPlan planBatteriesWidget(const widgetmodel::WidgetSnapshot* snapshot,
                                        const widgetmodel::WidgetBatteriesConfig& config,
                                        const WidgetRenderContext& context);

// How the rings layout places `shown` tiles.
struct RingsArrangement {
    enum class Kind { hero, singleRow, grid };
    Kind kind = Kind::hero;
    int columns = 1;
    DeviceTileView::Size tileSize = DeviceTileView::Size::regular;
    bool showNames = true;
    double ringDiameter = 48;
    bool showPercent = true;
    double rowSpacing = 0;
};
RingsArrangement ringsArrangement(widgetmodel::WidgetFamily family, bool showNames, int shown, bool hasFooter);

// The list and bars layouts' row paddings, divider opacity and column spacing.
struct RowsLayoutMetrics {
    double topPadding;
    double bottomPadding;
    double dividerOpacity;
    double columnSpacing;
};
RowsLayoutMetrics rowsLayoutMetrics(widgetmodel::WidgetLayoutStyle style, bool compact);
// How many rows go in the left column: all of them, except ceil(n / 2) for 9 or more in the extra-large family.
int leftColumnCount(widgetmodel::WidgetFamily family, int shown);

// The caption under this Mac's hero tile: "52m until full", "Plugged in" or "52m left"; none without a time text.
std::optional<QString> macTimeCaption(const widgetmodel::WidgetSnapshot& snapshot,
                                      const widgetmodel::WidgetResolvedDevice& hero,
                                      const WidgetTranslator& translator);

struct BatteriesWidgetContentView {
    const widgetmodel::WidgetSnapshot* snapshot = nullptr;
    widgetmodel::WidgetBatteriesConfig config;
    WidgetRenderContext context;

    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
