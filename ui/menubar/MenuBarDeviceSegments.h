#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// A device pinned to the menu bar.
struct MenuBarDevicePin {
    QStringList aliasIDs;
    QString name;
    std::optional<std::int64_t> lastKnownPercent;

    // The first alias identifier, else the name.
    QString identifier() const { return aliasIDs.isEmpty() ? name : aliasIDs.front(); }
    bool operator==(const MenuBarDevicePin&) const = default;
};

// One slot of the pinned-device strip.
struct MenuBarDeviceSegment {
    QString id; // the pin's identifier
    std::optional<std::int64_t> percent;
    bool isMissing = false;
    bool isLive = false;
    bool operator==(const MenuBarDeviceSegment&) const = default;
};

// The horizontal strip of device segments beside the menu-bar icon: each segment's percentage (a dash
// when unknown), with level bars under it when showBars is set, in one colour. Needs a QGuiApplication
// (fonts).
struct MenuBarDeviceSegmentsView {
    std::vector<MenuBarDeviceSegment> segments;
    QColor color = Qt::black;
    bool showBars = false;

    static constexpr double kSegmentWidth = 34.0;
    static constexpr double kSegmentSpacing = 6.0;

    // The strip's low-battery colour: the first segment that is not missing and has a percent below 20
    // decides, red at 9 % or less, else orange; none when no segment qualifies. Its own ladder, not the
    // battery icon's status colours: it turns at 20 and 9, the icon at 20 inclusive and its critical level.
    static std::optional<QColor> lowBatteryTint(const std::vector<MenuBarDeviceSegment>& segments);

    QSizeF size(double height) const;
    // Draws the strip from frame's left edge, centred vertically in it.
    void paint(QPainter& painter, const QRectF& frame) const;
};
