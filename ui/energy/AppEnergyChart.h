#pragma once

#include "energy/EnergyModels.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/charts/Chart.h"
#include "ui/kit/charts/ChartReadout.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace energyui {

namespace energydetail {

// The detail chart's frame: automatic scales over the series (the y scale from 0 at least), the energy scores on
// the leading axis and an automatic time axis. A series without points still gets a frame, so the plot shows empty.
charts::Chart energyChartFrame(const std::vector<energy::EnergyBucket>& series, kit::ColorScheme scheme,
                               const QTimeZone& zone, const QLocale& locale);
// The marks in drawing order: the area under the points (straight segments, the accent colour from 50 % at the top
// to 5 % at the bottom) and the monotone line over it, then, for a hovered bucket, the dashed rule and the dot.
std::vector<charts::Mark> energyChartMarks(const std::vector<energy::EnergyBucket>& series,
                                           const std::optional<energy::EnergyBucket>& hover, kit::ColorScheme scheme);
// The read-out of a hovered bucket: its score in the accent colour beside its month, day and time.
charts::Readout energyChartReadout(const energy::EnergyBucket& bucket, kit::ColorScheme scheme, const QTimeZone& zone,
                                   const QLocale& locale);

} // namespace energydetail

// One app's energy over the window: the series as a line over a shaded area, and, while the pointer rests over the
// chart, the bucket nearest to it marked by a rule and a dot with its value and time at the top centre. The hovered
// bucket is a copy: a new series keeps it until the pointer moves again. Main thread.
class AppEnergyChart final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 180;

    explicit AppEnergyChart(std::vector<energy::EnergyBucket> series = {}, QWidget* parent = nullptr);

    const std::vector<energy::EnergyBucket>& series() const { return series_; }
    void setSeries(std::vector<energy::EnergyBucket> series);
    const std::optional<energy::EnergyBucket>& hoverBucket() const { return hover_; }
    // For tests and the review shots: the zone and locale of the axis and the read-out.
    void setTimeZone(const QTimeZone& zone);
    void setLocale(const QLocale& locale);

    // A pointer at `location` (in this widget's coordinates) or, with none, the pointer having left. Left of the
    // plot, or where no time maps, nothing changes.
    void updateHover(std::optional<QPointF> location);
    // The chart laid out in this widget; none when it has no room.
    std::optional<charts::ChartProxy> proxy() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void hoverBucketChanged(const std::optional<energy::EnergyBucket>& bucket);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(std::optional<energy::EnergyBucket> bucket);

    std::vector<energy::EnergyBucket> series_;
    std::optional<energy::EnergyBucket> hover_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QLocale locale_;
};

} // namespace energyui
