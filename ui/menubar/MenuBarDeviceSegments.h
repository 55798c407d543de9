#pragma once

#include "devices/MenuBarDeviceSegment.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace menubar {

// The strip's low-level colours, the same for the status item's tint and the level bars.
inline const QColor kRed{255, 0, 0};
inline const QColor kOrange{255, 149, 0};

// The strip's low-battery colour: the first segment that is not missing and has a percent below 20 decides, red
// at 9 % or less, else orange; none when no segment qualifies (a tint applies exactly when a colour is given).
// Grace and live segments count alike. Its own ladder, not the battery icon's status colours: it turns at 20 and
// 9, the icon at 20 inclusive and its critical level.
std::optional<QColor> lowBatteryTint(const std::vector<devices::MenuBarDeviceSegment>& segments);

// The thin level bar under one segment: a 2 pt track across the column in `color` at 25 %, the level on it from
// the leading edge, the whole bar at 40 % for a missing device.
struct MenuBarSegmentBar {
    devices::MenuBarDeviceSegment segment;
    QColor color = Qt::black;

    static constexpr double kHeight = 2.0;
    static constexpr double kMinimumLevelWidth = 2.0;

    // 0 for no percent or a negative one, 1 at 100 and above, else percent / 100.
    double fillFraction() const;
    // Red below 10, orange below 20 for a present device; `color` otherwise, an absent percent included.
    QColor fillColor() const;
    double opacity() const { return segment.isMissing ? 0.4 : 1.0; }
    // The level's width across a bar of `width`: none at a zero fraction, else at least 2 pt.
    std::optional<double> levelWidth(double width) const;

    void paint(QPainter& painter, const QRectF& frame) const;
};

// The horizontal strip of device segments beside the menu-bar icon: per segment its symbol, a bolt while charging
// and its percent (not for a missing device), with a level bar under each when showBars is set, in one colour.
// Needs a QGuiApplication (fonts).
struct MenuBarDeviceSegmentsView {
    std::vector<devices::MenuBarDeviceSegment> segments;
    QColor color = Qt::black;
    bool showBars = false;

    static constexpr double kSegmentSpacing = 9.0;
    static constexpr double kColumnSpacing = 2.0;
    static constexpr double kItemSpacing = 3.0;
    static constexpr double kBarInset = 2.0;
    static constexpr double kBoltPointSize = 8.0;
    static constexpr double kPercentPointSize = 11.5;

    // Where one segment's parts sit, relative to its column's top left.
    struct Column {
        double width = 0;
        double height = 0;
        double symbolPointSize = 13;
        double symbolOpacity = 1;
        QRectF symbol;
        std::optional<QRectF> bolt;
        std::optional<QRectF> percent;
        QString percentText;
        std::optional<QRectF> bar;
    };

    // 12 pt for the headphone symbols, 13 pt for the rest; one less with bars.
    static double symbolPointSize(const QString& symbolName, bool showBars);
    // How far the symbol drops to sit on the baseline: 1 pt for mice, phones and tablets, 1.5 pt for keyboards
    // and trackpads, else 0.
    static double symbolDrop(const QString& symbolName);
    // The percent as the strip prints it ("54%"); empty when none is shown.
    static QString percentText(const devices::MenuBarDeviceSegment& segment);

    Column column(const devices::MenuBarDeviceSegment& segment) const;
    // The ideal size: the columns 9 pt apart, as tall as the tallest column, at least `height`.
    QSizeF size(double height) const;
    // Draws the strip from frame's left edge, the columns centred vertically in it.
    void paint(QPainter& painter, const QRectF& frame) const;

    // The same rule as the free function, kept for the status item's callers.
    static std::optional<QColor> lowBatteryTint(const std::vector<devices::MenuBarDeviceSegment>& list)
    {
        return menubar::lowBatteryTint(list);
    }
};

} // namespace menubar
