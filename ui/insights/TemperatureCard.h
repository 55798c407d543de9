#pragma once

#include "energy/EnergyStore.h"
#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/InteractiveTrendChart.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <vector>

class QLabel;

namespace insights {

// The charts of the temperature card, in °C throughout. The 24-hour chart: every sample as a filled line, 150 points
// high, in the band colour of the most recent sample, hours on the axis (the chart picks the marks), the hour and
// minute in the read-out. The trend chart: the daily averages with a min–max band, in the band colour of the mean
// average, five marks of month and day, the weekday, month and day in the read-out. Both run the line through the
// temperature gradient of their value range.
TrendChartInputs temperatureTodayChartInputs(const std::vector<energy::EnergyStore::TempSample>& samples,
                                             const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                             const QLocale& locale = QLocale());
TrendChartInputs temperatureTrendChartInputs(const std::vector<energy::EnergyStore::DailyBatterySnapshot>& rollups,
                                             const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                             const QLocale& locale = QLocale());

// The Battery page's Temperature card: the title row with the live temperature in its band colour and the info
// button, the explainer it opens, the "24h" and "Trend" chips, then the chosen view: its chart, the Avg, Min and Max
// of what it shows and a caption, or its collecting or not-enough-history placeholder. The scale starts at "24h"
// and changes only through the chips, at once; the explainer opens and closes along the card's 0.2 s ease-out. The
// page hands in its samples, rollups, trend window and throttled `live` values. Main thread.
class TemperatureCard final : public InsightCard {
    Q_OBJECT
public:
    explicit TemperatureCard(QWidget* parent = nullptr);

    // The samples of the last 24 hours and the window's rollups, both oldest first; `now` dates a rollup whose day
    // key does not read.
    void setData(std::vector<energy::EnergyStore::TempSample> tempSamples,
                 std::vector<energy::EnergyStore::DailyBatterySnapshot> rollups, const QDateTime& now);
    void setLive(const InsightBatteryFields& live);
    // The window the trend caption names.
    void setWindow(BatteryTrendWindow window);

    TempScale scale() const { return scale_; }
    // As a chip press does.
    void selectScale(TempScale scale);
    bool isExplainerOpen() const;
    void setExplainerOpen(bool open);

    InsightInfoButton* infoButton() const { return info_; }
    InsightExplainerSlot* explainer() const { return explainer_; }
    InsightChip* chip(TempScale scale) const;
    // The chart of the view shown, or null while it shows a placeholder.
    InteractiveTrendChart* chart() const { return chart_; }
    // Empty while no reading is shown.
    QString liveText() const;
    // The statistics' value texts, Avg, Min, Max; empty while a placeholder shows.
    QStringList statTexts() const;
    QString captionText() const;

Q_SIGNALS:
    // After the scale or the explainer changed, through the card's controls or its setters.
    void scaleChanged(TempScale scale);
    void explainerOpenChanged(bool open);

private:
    static int scaleIndex(TempScale scale);
    void showLive();
    void rebuildView();
    QWidget* miniStats(double avg, double min, double max);

    InsightInfoButton* info_ = nullptr;
    QLabel* live_ = nullptr;
    InsightExplainerSlot* explainer_ = nullptr;
    InsightChipRow* scalePicker_ = nullptr;
    QWidget* viewArea_ = nullptr;
    InteractiveTrendChart* chart_ = nullptr;
    QStringList statTexts_;
    QString caption_;

    std::vector<energy::EnergyStore::TempSample> samples_;
    std::vector<energy::EnergyStore::DailyBatterySnapshot> rollups_;
    QDateTime now_;
    InsightBatteryFields fields_;
    BatteryTrendWindow window_ = BatteryTrendWindow::month;
    TempScale scale_ = TempScale::today;
};

} // namespace insights
