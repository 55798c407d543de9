/*
 * Shows a live temperature, an explainer that opens in place, and one of two views: the curve of
 * recent samples or the daily trend. The setters store what they are given and refresh just the
 * parts that depend on it, so a new live reading leaves the chart alone. New data and a change of
 * scale go through rebuildView, which discards the old view and builds chart, statistics and
 * caption anew, or an empty state when there are fewer than two points. The chart's inputs come
 * from free functions that need no card.
 */
#include "ui/insights/TemperatureCard.h"

#include "foundation/Localized.h"
#include "ui/insights/InsightExplainers.h"
#include "ui/insights/model/BatteryInsightsModel.h"
#include "ui/insights/model/InsightCardRules.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/InfoCaption.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace kit;
using namespace settings;
using namespace foundation;
using namespace energy;

namespace insights {

namespace {

std::vector<std::pair<double, DynamicColor>> lineGradient(const insights::ValueRange& range)
{
    std::vector<std::pair<double, DynamicColor>> stops;
    for (const insights::GradientStop& stop : insights::temperatureLineGradient(range))
        stops.emplace_back(stop.position, dynamicColor(insights::systemColorOf(stop.tint)));
    return stops;
}

TrendChartInputs temperatureInputs(std::vector<TrendPoint> points, const insights::ValueRange& range, InsightTint tint)
{
    TrendChartInputs inputs;
    inputs.points = std::move(points);
    inputs.color = dynamicColor(insights::systemColorOf(tint));
    inputs.height = 150;
    // The stops are computed from the same range that becomes the y domain. The gradient spans the
    // plot from bottom to top, so with a different range its colours would sit at the wrong
    // temperatures.
    inputs.lineGradient = lineGradient(range);
    inputs.yDomain = range;
    inputs.yAxisLabel = [](double value) { return insights::degreesText("%.0f\u00b0", value); };
    inputs.valueLabel = [](double value) { return insights::degreesText("%.1f\u00b0C", value); };
    return inputs;
}

} // namespace

TrendChartInputs temperatureTodayChartInputs(const std::vector<EnergyStore::TempSample>& samples, const QTimeZone& zone,
                                             const QLocale& locale)
{
    TrendChartInputs inputs =
        temperatureInputs(insights::temperatureTodaySeries(samples), insights::temperatureTodayRange(samples),
                          insights::temperatureTodayTint(samples));
    inputs.filled = true;
    inputs.banded = false;
    // Zone and locale are captured by value, since the chart keeps these functions and calls them
    // long after the arguments are gone.
    inputs.xLabel = [zone, locale](const QDateTime& at) { return insights::hourLabel(at, zone, locale); };
    inputs.dateLabel = [zone, locale](const QDateTime& at) { return insights::timeOfDayLabel(at, zone, locale); };
    inputs.xAxisDates = std::nullopt;
    return inputs;
}

TrendChartInputs temperatureTrendChartInputs(const std::vector<EnergyStore::DailyBatterySnapshot>& rollups,
                                             const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    std::vector<TrendPoint> points = insights::temperatureTrendSeries(rollups, zone, now);
    // Has to come before the next statement, which moves `points` into the inputs and would leave
    // nothing to pick marks from.
    std::vector<QDateTime> marks = insights::axisDates(points, 5);
    TrendChartInputs inputs = temperatureInputs(std::move(points), insights::temperatureTrendRange(rollups),
                                                insights::temperatureTrendTint(rollups));
    inputs.filled = false;
    inputs.banded = true;
    inputs.xLabel = [zone, locale](const QDateTime& at) { return insights::monthDayLabel(at, zone, locale); };
    inputs.dateLabel = [zone, locale](const QDateTime& at) { return insights::trendDateLabel(at, zone, locale); };
    inputs.xAxisDates = std::move(marks);
    return inputs;
}

TemperatureCard::TemperatureCard(QWidget* parent) : InsightCard(parent)
{
    setObjectName(QStringLiteral("temperatureCard"));
    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(8);
    title->addWidget(insights::cardTitle("flame.fill"_sym, SystemColor::green,
                                         localized(QStringLiteral("Temperature"), "Card title"), this),
                     0, Qt::AlignVCenter);
    title->addStretch(1);
    live_ = systemColorLabel({}, systemFont(16, FontWeight::semibold), SystemColor::green, this);
    live_->setObjectName(QStringLiteral("temperatureLive"));
    title->addWidget(live_, 0, Qt::AlignVCenter);
    info_ = new InsightInfoButton(SystemColor::green, this);
    title->addWidget(info_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(title);

    explainer_ = new InsightExplainerSlot(this);
    contentLayout()->addWidget(explainer_);

    QStringList labels;
    for (const TempScale scale : insights::kTempScales)
        labels << insights::displayName(scale);
    // A chip is known by its position in kTempScales: the labels, the initial selection and the
    // callback all rely on that one order.
    scalePicker_ = new InsightChipRow(
        labels, scaleIndex(scale_), SystemColor::green,
        [this](int index) { selectScale(insights::kTempScales[static_cast<std::size_t>(index)]); }, this);
    scalePicker_->setObjectName(QStringLiteral("temperatureScalePicker"));
    contentLayout()->addWidget(scalePicker_, 0, Qt::AlignLeft);

    viewArea_ = new QWidget(this);
    auto* area = new QVBoxLayout(viewArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(10);
    contentLayout()->addWidget(viewArea_);

    connect(info_, &QAbstractButton::toggled, this, [this](bool open) { setExplainerOpen(open); });
    showLive();
    rebuildView();
}

void TemperatureCard::setData(std::vector<EnergyStore::TempSample> tempSamples,
                              std::vector<EnergyStore::DailyBatterySnapshot> rollups, const QDateTime& now)
{
    samples_ = std::move(tempSamples);
    rollups_ = std::move(rollups);
    // Kept because a later change of scale or window rebuilds the trend without new data; it then
    // uses the time that belongs to the stored rollups, not the current one.
    now_ = now;
    rebuildView();
}

void TemperatureCard::setLive(const InsightBatteryFields& live)
{
    fields_ = live;
    showLive();
    // A closed explainer needs no work here: setExplainerOpen builds its panel from the fields
    // just stored.
    if (explainer_->isOpen()) explainer_->box()->setContent(temperatureExplainer(fields_));
}

void TemperatureCard::setWindow(BatteryTrendWindow window)
{
    window_ = window;
    // The window changes the trend's caption, not which rollups are charted; a matching list has
    // to come through setData. On the other scale the value just waits for the next switch.
    if (scale_ == TempScale::trend) rebuildView();
}

void TemperatureCard::selectScale(TempScale scale)
{
    if (scale_ == scale) return;
    scale_ = scale;
    rebuildView();
    // Sent after the rebuild, so a receiver that asks for the statistics or the caption gets those
    // of the new view.
    Q_EMIT scaleChanged(scale);
}

bool TemperatureCard::isExplainerOpen() const
{
    return explainer_->isOpen();
}

void TemperatureCard::setExplainerOpen(bool open)
{
    // Keeps the button in step when the call comes from code. If this makes the button emit
    // toggled, the nested call opens or closes the explainer and emits the signal; the outer call
    // then finds the state already reached and returns, so the signal goes out once.
    info_->setOpen(open);
    if (open == explainer_->isOpen()) return;
    if (open)
        explainer_->open(temperatureExplainer(fields_));
    else
        explainer_->close();
    Q_EMIT explainerOpenChanged(open);
}

InsightChip* TemperatureCard::chip(TempScale scale) const
{
    return scalePicker_->chip(scaleIndex(scale));
}

int TemperatureCard::scaleIndex(TempScale scale)
{
    const auto& scales = insights::kTempScales;
    // A scale absent from kTempScales would give the array's size, one past the last chip, so each
    // selectable scale must be listed there.
    return static_cast<int>(std::find(scales.begin(), scales.end(), scale) - scales.begin());
}

QString TemperatureCard::liveText() const
{
    // isHidden reports what showLive set on the label itself. isVisible would also be false while
    // the card or its window is not shown, and the text would seem to be missing.
    return live_->isHidden() ? QString() : live_->text();
}

QStringList TemperatureCard::statTexts() const
{
    return statTexts_;
}

QString TemperatureCard::captionText() const
{
    return caption_;
}

void TemperatureCard::showLive()
{
    // Zero or less counts as no reading. The label then keeps its last text while hidden, which is
    // why liveText looks at the hidden state first.
    const bool shown = fields_.temperature > 0;
    live_->setVisible(shown);
    if (!shown) return;
    live_->setText(insights::degreesText("%.1f\u00b0C", fields_.temperature));
    setTextSystemColor(live_, insights::systemColorOf(insights::temperatureTint(fields_.temperature)));
}

QWidget* TemperatureCard::miniStats(double avg, double min, double max)
{
    auto* row = new QWidget(viewArea_);
    row->setObjectName(QStringLiteral("temperatureStats"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char* comment = "Temperature mini-stat label";
    // This order is both the columns' order from left to right and the order of statTexts_.
    const std::pair<double, QString> columns[] = {{avg, localized(QStringLiteral("Avg"), comment)},
                                                  {min, localized(QStringLiteral("Min"), comment)},
                                                  {max, localized(QStringLiteral("Max"), comment)}};
    statTexts_.clear();
    for (const auto& [value, label] : columns) {
        auto* column = new QWidget(row);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        const QString text = insights::degreesText("%.1f\u00b0", value);
        statTexts_ << text;
        stack->addWidget(systemColorLabel(text, systemFont(14, FontWeight::semibold), SystemColor::label, column), 0,
                         Qt::AlignHCenter);
        stack->addWidget(systemColorLabel(label, systemFont(10), SystemColor::secondaryLabel, column), 0,
                         Qt::AlignHCenter);
        layout->addWidget(column, 1);
    }
    return row;
}

void TemperatureCard::rebuildView()
{
    // scale_ already holds the new value here, so if the picker calls back, selectScale returns at
    // once and no second rebuild starts.
    scalePicker_->setSelectedIndex(scaleIndex(scale_));

    // A switch replaces one view by the other at once, and the new chart starts with nothing selected.
    QLayout* area = viewArea_->layout();
    // takeAt hands over the layout item but not its widget, so the two are released separately:
    // the widget through the event loop, the item directly.
    while (QLayoutItem* item = area->takeAt(0)) {
        // Hidden at once: the old view goes when the event loop next turns, and must not show until then.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old chart is only waiting for its deletion, so the pointer to it must go. In an empty
    // state it stays null, and the texts stay empty.
    chart_ = nullptr;
    statTexts_.clear();
    caption_.clear();

    if (scale_ == TempScale::today) {
        if (samples_.size() < 2) {
            area->addWidget(
                insights::framedEmptyStateView(localized(QStringLiteral("Building your temperature curve — check "
                                                                        "back in an hour or so"),
                                                         "Temperature collecting state"),
                                               viewArea_));
            return;
        }
        chart_ = new InteractiveTrendChart(temperatureTodayChartInputs(samples_), viewArea_);
        const insights::TemperatureStats stats = insights::temperatureTodayStats(samples_);
        area->addWidget(chart_);
        area->addWidget(miniStats(stats.avg, stats.min, stats.max));
        caption_ = localized(QStringLiteral("Last 24 hours"), "Temperature today caption");
    } else {
        // Counts the points of the series, not the rollups, because the series is what gets drawn
        // and it depends on the zone and the stored time.
        if (insights::temperatureTrendSeries(rollups_, QTimeZone::systemTimeZone(), now_).size() < 2) {
            area->addWidget(insights::notEnoughHistoryView(viewArea_));
            return;
        }
        chart_ = new InteractiveTrendChart(temperatureTrendChartInputs(rollups_, now_), viewArea_);
        const insights::TemperatureStats stats = insights::temperatureTrendStats(rollups_);
        area->addWidget(chart_);
        area->addWidget(miniStats(stats.avg, stats.min, stats.max));
        caption_ = formatLocalized(localized(QStringLiteral("Daily average · shaded min–max range · last %@"),
                                             "Temperature trend chart caption; %@ is a window label like 30d"),
                                   {insights::displayName(window_)});
    }
    // Reached only with a chart in place, since both empty states return earlier; they have no
    // caption line.
    area->addWidget(new InfoCaption(caption_, viewArea_));
}

} // namespace insights
