#pragma once

#include "ui/insights/model/InsightChartMath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/charts/Chart.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace insights {

// What a trend chart draws: one dated series with its colour, the switches for the fill under the line and the
// min–max band, the y domain (used unchanged), the x marks and the texts of axes and read-out.
struct TrendChartInputs {
    std::vector<TrendPoint> points; // in the creator's order, which also breaks hover ties
    kit::DynamicColor color;        // band, fill, rule, dot, read-out; the line too without a gradient
    double height = 120;            // the chart's fixed height in points
    bool filled = false;            // the gradient fill under the line
    bool banded = false;            // the min–max band of points with both edges
    // The line's colour stops, from the plot's bottom (0) to its top (1); none: the line is drawn in `color`.
    std::optional<std::vector<std::pair<double, kit::DynamicColor>>> lineGradient;
    insights::ValueRange yDomain;
    std::function<QString(const QDateTime&)> xLabel;    // an x-axis mark's text
    std::function<QString(double)> yAxisLabel;          // a y-axis mark's text, shown verbatim
    std::function<QString(double)> valueLabel;          // the read-out's first line
    std::function<QString(const QDateTime&)> dateLabel; // the read-out's second line
    std::optional<std::vector<QDateTime>> xAxisDates;   // the dates with an x mark; none: about four of the kit's
};

// The chart without its marks: x over the series' dates (the axis dates, or about four round times in `zone`), y
// over the series' domain with round values on the leading side, grid lines and the label texts it is given.
charts::Chart trendChartFrame(const TrendChartInputs& inputs, kit::ColorScheme scheme, const QTimeZone& zone);
// The series' marks, in drawing order: the band (points with both edges only), the fill, the line, all monotone;
// then, for a selected point, the dashed rule and the dot.
std::vector<charts::Mark> trendChartMarks(const TrendChartInputs& inputs, const std::optional<TrendPoint>& selected,
                                          kit::ColorScheme scheme);

// A history of one quantity over time that selects, while the pointer is over it, the point nearest in time and
// shows a dashed rule, a dot and a read-out of its value and date. Draws only; no animation. Main thread.
class InteractiveTrendChart final : public QWidget {
    Q_OBJECT

public:
    explicit InteractiveTrendChart(TrendChartInputs inputs, QWidget* parent = nullptr);
    ~InteractiveTrendChart() override;

    // A new series; a selected point stays (as the copy it is) until the pointer next moves or leaves.
    void setInputs(TrendChartInputs inputs);
    const TrendChartInputs& inputs() const { return inputs_; }
    const std::optional<TrendPoint>& selected() const { return selected_; }

    // The chart as laid out in the widget now; nothing before it has a size.
    std::optional<charts::ChartProxy> proxy() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hover(QPointF position);
    void select(std::optional<TrendPoint> point);

    TrendChartInputs inputs_;
    std::optional<TrendPoint> selected_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
};

// A band table's row: padded 8 points left and right and 5 top and bottom in both states, tinted and outlined in
// the band's colour while it holds the current reading.
class ActiveBandHighlight final : public QWidget {
    Q_OBJECT

public:
    ActiveBandHighlight(QWidget* content, bool active, kit::DynamicColor color, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_ = false;
    kit::DynamicColor color_;
};

} // namespace insights
