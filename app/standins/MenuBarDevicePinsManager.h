#pragma once

#include "app/standins/BluetoothDevice.h"

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>
#include <limits>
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

// The pins and the segments drawn for them beside the menu-bar icon. Pinning arrives with the device
// views; until then there are no pins and so no segments. One per process; main thread only.
class MenuBarDevicePinsManager final : public QObject {
    Q_OBJECT
public:
    // Larger than any pin count: the application's icon sits after every pin.
    static constexpr std::int64_t kDefaultAmbrelIconIndex = std::numeric_limits<std::int32_t>::max();

    using QObject::QObject;

    // Refreshes each pin that matches a device and recomputes the segments.
    void update(const std::vector<BluetoothDevice>& devices, bool monitoringEnabled);
    int updateCalls() const { return updateCalls_; }

    const std::vector<MenuBarDevicePin>& pins() const { return pins_; }
    const std::vector<MenuBarDeviceSegment>& segments() const { return segments_; }
    // The position of the application's own icon among the pins (0 = before all of them).
    std::int64_t ambrelIconIndex() const { return ambrelIconIndex_; }

    // The strip's low-battery colour: the first segment that is not missing and has a percent below 20
    // decides, red at 9 % or less, else orange; none when no segment qualifies.
    static std::optional<QColor> lowBatteryTint(const std::vector<MenuBarDeviceSegment>& segments);

Q_SIGNALS:
    void segmentsChanged(const std::vector<MenuBarDeviceSegment>& segments);
    void ambrelIconIndexChanged(std::int64_t index);

private:
    std::vector<MenuBarDevicePin> pins_;
    std::vector<MenuBarDeviceSegment> segments_;
    std::int64_t ambrelIconIndex_ = kDefaultAmbrelIconIndex;
    int updateCalls_ = 0;
};

// The horizontal strip of device segments: each segment's percentage (a dash when unknown), with level
// bars under it when showBars is set, in one colour. Needs a QGuiApplication (fonts).
struct MenuBarDeviceSegmentsView {
    std::vector<MenuBarDeviceSegment> segments;
    QColor color = Qt::black;
    bool showBars = false;

    static constexpr double kSegmentWidth = 34.0;
    static constexpr double kSegmentSpacing = 6.0;

    QSizeF size(double height) const;
    // Draws the strip from frame's left edge, centred vertically in it.
    void paint(QPainter& painter, const QRectF& frame) const;
};
