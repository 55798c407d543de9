#pragma once

#include "ui/kit/Animation.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace kit {

// Where the thumb of an overlay scroll bar lies along a track of `track` points: its start and length, for a scroll
// bar at `value` within `minimum`…`maximum` showing `pageStep` of the content at a time. The thumb is never shorter
// than `minimumLength` (nor longer than the track), and a value outside the range pins it to that end; an empty
// range gives the whole track.
struct OverlayThumb {
    double start = 0;
    double length = 0;
    bool operator==(const OverlayThumb&) const = default;
};
OverlayThumb overlayThumb(double track, int minimum, int maximum, int pageStep, int value, double minimumLength);

// The scroll value for a thumb whose start is dragged to `start` on the same track: the share of the free track it
// has travelled, spread over minimum…maximum, rounded and held inside the range.
int overlayThumbValue(double start, double track, int minimum, int maximum, int pageStep, double minimumLength);

// The Mac's overlay scroller over one edge of a scroll area: a thin rounded thumb floating over the content, with
// no arrows and no track. It shows while the content scrolls and while the pointer is over it, and fades out on the
// kit's animation clock a moment after both end. It drives the area's own (hidden) Qt scroll bar, so wheel,
// keyboard and programmatic scrolling move it as they move the content; a press off the thumb jumps there, a drag
// moves it. The area keeps its bar's policy Qt::ScrollBarAlwaysOff so the content takes the full width; install
// one through `ScrollArea` or `installOverlayScrollBar`.
class OverlayScrollBar final : public QWidget {
    Q_OBJECT

public:
    // The strip it takes at the area's edge, the thumb's thickness and its distance from the edge, in points.
    static constexpr int kStrip = 11;
    static constexpr int kThickness = 7;
    static constexpr int kInset = 2;
    static constexpr double kMinimumThumb = 24;
    // Seconds the thumb stays after the last scroll or hover before it fades, and the fade's length.
    static constexpr double kLinger = 0.8;
    static constexpr double kFade = 0.3;

    OverlayScrollBar(QAbstractScrollArea* area, Qt::Orientation orientation);

    Qt::Orientation orientation() const { return orientation_; }
    // 0 hidden … 1 fully shown.
    double opacity() const { return opacity_.value(); }
    // The thumb in this widget's coordinates; empty while there is nothing to scroll.
    QRectF thumbRect() const;
    // Shows the thumb at once and starts the wait before it fades, as a scroll does.
    void flash();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QScrollBar* bar() const;
    bool hasRange() const;
    double track() const;
    double along(const QPointF& point) const;
    void place();
    void fadeOut();

    // The area's own bar and viewport, held apart from the area: while the area is torn down its children outlive
    // its scroll-area part, and a geometry event must not reach into what is already gone.
    QPointer<QScrollBar> bar_;
    QPointer<QWidget> viewport_;
    Qt::Orientation orientation_;
    AnimatedValue opacity_;
    bool hovered_ = false;
    bool dragging_ = false;
    double dragOffset_ = 0;
};

// Hides `area`'s Qt scroll bar of `orientation` for good and puts an overlay scroller in its place.
OverlayScrollBar* installOverlayScrollBar(QAbstractScrollArea* area, Qt::Orientation orientation);

} // namespace kit
