#pragma once

#include "widgets/model/WidgetResolvedDevice.h"
#include "widgets/views/BatteryGauges.h"
#include "widgets/views/WidgetTheme.h"

#include <optional>

namespace widgetviews {

// The one way a resolved device is drawn in the widgets: a ring tile of three sizes, a list row and a bar row.
// A device is present only when its presence is `present`; missing and gone are drawn alike as away.

struct DeviceTileView {
    enum class Size { hero, regular, compact };

    // The per-size values of the tile.
    struct Metrics {
        double ringDiameter;
        double percentFont;
        double percentTopPadding;
        double nameFontWithPercent;
        double nameFontWithoutPercent;
        double nameTopPaddingWithPercent;
        double nameTopPaddingWithoutPercent;
    };
    static Metrics metrics(Size size);

    widgetmodel::WidgetResolvedDevice resolved;
    Size size = Size::regular;
    bool showName = true;
    WidgetRenderContext context;
    // The size's default when none.
    std::optional<double> ringDiameter;
    bool showPercent = true;

    // The tile's ring; its bolt rises above the tile's top (`BatteryRingView::boltRise`).
    BatteryRingView ring() const;
    Node body(const WidgetEnvironment& env) const;
};

// The values of a list or bar row, regular or compact.
struct DeviceRowMetrics {
    double spacing;
    double iconSize;
    double iconFrameWidth;
    double nameFont;
    bool shortName;
    double percentFont;
    std::optional<double> awayFont; // none: not shown
    double barHeight;
    double barWidthOrTopPadding; // the list row's bar frame width, the bar row's top padding
    std::optional<double> captionSize;
};
DeviceRowMetrics listRowMetrics(bool compact);
DeviceRowMetrics barRowMetrics(bool compact);

struct DeviceListRow {
    widgetmodel::WidgetResolvedDevice resolved;
    WidgetRenderContext context;
    bool compact = false;
    bool showName = true;

    Node body(const WidgetEnvironment& env) const;
};

struct DeviceBarRow {
    widgetmodel::WidgetResolvedDevice resolved;
    WidgetRenderContext context;
    bool compact = false;
    bool showName = true;

    // Red in full colour for a present device below 10 %, primary otherwise.
    QColor iconColor(const WidgetEnvironment& env) const;
    Node body(const WidgetEnvironment& env) const;
};

// The left, right and case levels of earbuds, "L 58% · R 61% · Case ~90%".
struct CompartmentsCaption {
    widgetmodel::WidgetDevice device;
    WidgetRenderContext context;
    double size = 9.5;

    // The pieces shown, in order: the slot and its value text ("~85%"); separators go between them.
    struct Piece {
        widgetmodel::WidgetBatterySlot::Slot slot;
        QString value;
        widgetmodel::WidgetBatterySlot entry;
    };
    std::vector<Piece> pieces() const;
    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
