#pragma once

#include "platform/Scheduler.h"
#include "ui/kit/Animation.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>

namespace overlays {

// The opacity of dot `index` (0, 1, 2) at `seconds` since the platform's reference date (2001-01-01 UTC): each dot
// brightens and fades with a period of 1.2 s, each 0.17 of a period behind the one before, between 0.25 and 1.
double calculatingDotOpacity(int index, double seconds);

// "Calculating" and three pulsing dots, standing in for the toast's subtitle while the time left is estimated. The
// dots are redrawn 30 times a second on the given scheduler, only while the indicator is shown; their
// opacity comes from the time of each redraw and keeps no state. Overlay views that scale as a whole set their scale
// and opacity; the widget is resized to fit. The scheduler outlives the indicator.
class CalculatingIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr platform::Duration kRedrawInterval{33};

    CalculatingIndicator(platform::Scheduler& scheduler, QColor color, QWidget* parent = nullptr);

    const QColor& color() const { return color_; }
    QString text() const;

    qreal contentScale() const { return contentScale_; }
    void setContentScale(qreal scale);
    qreal contentOpacity() const { return contentOpacity_; }
    void setContentOpacity(qreal opacity);

    // The size at scale 1, in points.
    QSizeF naturalSize() const;
    // The dots' opacities at the time of the last redraw.
    std::array<double, 3> dotOpacities() const;
    bool isRedrawing() const { return redraw_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double nowSeconds() const;

    platform::Scheduler& scheduler_;
    QColor color_;
    qreal contentScale_ = 1;
    qreal contentOpacity_ = 1;
    platform::TimerHandle redraw_;
};

} // namespace overlays
