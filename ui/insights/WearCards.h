#pragma once

#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/InteractiveTrendChart.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <vector>

class QHBoxLayout;
class QLabel;

namespace insights {

// The Battery page's Battery Health and Battery Cycles cards: a title row with the info button, the health card's
// value row, the explainer that the button opens (its rows following `live`), and a trend chart with its caption,
// or the not-enough-history placeholder while fewer than two points exist. The page hands each card its series
// (built from its daily rollups) and its throttled `live` values; the cards keep nothing else but the explainer
// flag, which starts closed. Main thread.

// The charts' parameters: line only, the health chart 130 points high in the health tint with " mAh" read-outs,
// the cycles chart 120 high in blue with " cycles"; the y domain from `values`, five x marks, the month and day on
// the axis and the weekday, month and day in the read-out.
TrendChartInputs healthChartInputs(const std::vector<TrendPoint>& points, const std::vector<double>& values,
                                   kit::SystemColor tint, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                   const QLocale& locale = QLocale());
TrendChartInputs cyclesChartInputs(const std::vector<TrendPoint>& points, const std::vector<double>& values,
                                   const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                   const QLocale& locale = QLocale());

// What a wear card shares: the card, its title row with the info button, the explainer slot under a given row, and
// the chart area at the bottom.
class WearTrendCard : public InsightCard {
    Q_OBJECT
public:
    // The points and their values, in the same order; the values set the chart's range.
    void setData(std::vector<TrendPoint> points, std::vector<double> values);
    void setLive(const InsightBatteryFields& live);
    const InsightBatteryFields& live() const { return live_; }

    bool isExplainerOpen() const;
    // Opens or closes the explainer along the card's ease-out, as the info button does.
    void setExplainerOpen(bool open);
    InsightInfoButton* infoButton() const { return info_; }
    InsightExplainerSlot* explainer() const { return explainer_; }
    // The chart while there are at least two points, else null (the placeholder shows).
    InteractiveTrendChart* chart() const { return chart_; }

Q_SIGNALS:
    // After the explainer opened or closed, through the info button or setExplainerOpen().
    void explainerOpenChanged(bool open);

protected:
    WearTrendCard(QWidget* parent);
    // Called by the subclass's constructor once its rows stand.
    void finishLayout();
    QHBoxLayout* titleRow() const { return titleRow_; }
    const std::vector<TrendPoint>& points() const { return points_; }
    const std::vector<double>& values() const { return values_; }

    virtual void showLive() = 0;
    virtual QWidget* buildExplainer() = 0;
    virtual TrendChartInputs chartInputs() const = 0;
    virtual QString caption() const = 0;
    void rebuildChart();

private:
    QHBoxLayout* titleRow_ = nullptr;
    InsightInfoButton* info_ = nullptr;
    InsightExplainerSlot* explainer_ = nullptr;
    QWidget* chartArea_ = nullptr;
    InteractiveTrendChart* chart_ = nullptr;
    std::vector<TrendPoint> points_;
    std::vector<double> values_;
    InsightBatteryFields live_;
};

// Health: "heart.fill" and the value row in the health tint (secondary without health data).
class HealthCard final : public WearTrendCard {
    Q_OBJECT
public:
    explicit HealthCard(QWidget* parent = nullptr);

    QString valueText() const;
    QString verdictText() const;
    // Empty while the capacity text is hidden.
    QString capacityText() const;
    kit::SystemColor tint() const;

private:
    void showLive() override;
    QWidget* buildExplainer() override;
    TrendChartInputs chartInputs() const override;
    QString caption() const override;

    QWidget* title_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* capacity_ = nullptr;
};

// Cycles: "arrow.triangle.2.circlepath" in blue and the count in the title row while it is above 0.
class CyclesCard final : public WearTrendCard {
    Q_OBJECT
public:
    explicit CyclesCard(QWidget* parent = nullptr);
    // Empty while the count is hidden.
    QString countText() const;

private:
    void showLive() override;
    QWidget* buildExplainer() override;
    TrendChartInputs chartInputs() const override;
    QString caption() const override;

    QLabel* count_ = nullptr;
};

} // namespace insights
