/*
 * Builds the wear cards' line charts and runs the two cards that show them. A subclass constructor
 * fills the title row and any rows of its own, then calls finishLayout(), which places the shared
 * widgets below and does the first fill. After that, setData() replaces the series and refreshes
 * the chart area, while setLive() stores the battery fields and updates texts, tint, open
 * explainer and chart. The base class drives each refresh and asks the subclass for its content
 * through showLive(), buildExplainer(), chartInputs() and caption().
 */
#include "ui/insights/WearCards.h"

#include "foundation/Localized.h"
#include "ui/insights/InsightExplainers.h"
#include "ui/insights/model/BatteryInsightsModel.h"
#include "ui/insights/model/InsightCardRules.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/InfoCaption.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace settings;
using namespace foundation;

namespace insights {

namespace {

// The parameters common to both charts. `points` places the line and its axis marks, while
// `values` sets only the y range, so both must describe the same series.
TrendChartInputs lineChartInputs(const std::vector<TrendPoint>& points, const std::vector<double>& values,
                                 DynamicColor color, double height, const QString& valueSuffix, const QTimeZone& zone,
                                 const QLocale& locale)
{
    TrendChartInputs inputs;
    inputs.points = points;
    inputs.color = color;
    inputs.height = height;
    inputs.filled = false;
    inputs.banded = false;
    inputs.yDomain = insights::trendYDomain(values);
    // The formatters outlive this call inside the returned inputs, so they capture the zone,
    // locale and suffix by value; a reference would dangle.
    inputs.xLabel = [zone, locale](const QDateTime& at) { return insights::monthDayLabel(at, zone, locale); };
    inputs.yAxisLabel = [](double value) { return insights::integerText(value); };
    // The suffix carries its own leading space and goes only into the read-out; the y axis shows
    // the bare number.
    inputs.valueLabel = [valueSuffix](double value) { return insights::integerText(value, valueSuffix); };
    inputs.dateLabel = [zone, locale](const QDateTime& at) { return insights::trendDateLabel(at, zone, locale); };
    inputs.xAxisDates = insights::axisDates(points, 5);
    return inputs;
}

} // namespace

TrendChartInputs healthChartInputs(const std::vector<TrendPoint>& points, const std::vector<double>& values,
                                   SystemColor tint, const QTimeZone& zone, const QLocale& locale)
{
    return lineChartInputs(points, values, dynamicColor(tint), 130, QStringLiteral(" mAh"), zone, locale);
}

TrendChartInputs cyclesChartInputs(const std::vector<TrendPoint>& points, const std::vector<double>& values,
                                   const QTimeZone& zone, const QLocale& locale)
{
    return lineChartInputs(points, values, dynamicColor(SystemColor::blue), 120, QStringLiteral(" cycles"), zone,
                           locale);
}

// Creates the shared widgets but leaves them out of the layouts, so that a subclass can put its
// own rows first. The subclass hooks cannot be called here, because its part of the object does
// not exist yet.
WearTrendCard::WearTrendCard(QWidget* parent) : InsightCard(parent)
{
    titleRow_ = new QHBoxLayout;
    titleRow_->setContentsMargins(0, 0, 0, 0);
    titleRow_->setSpacing(8);
    contentLayout()->addLayout(titleRow_);
    info_ = new InsightInfoButton(SystemColor::secondaryLabel, this);
    explainer_ = new InsightExplainerSlot(this);
    chartArea_ = new QWidget(this);
    chartArea_->setObjectName(QStringLiteral("wearCardChartArea"));
    auto* area = new QVBoxLayout(chartArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(8);
    // The button goes through the public setter, so a click and a call from code take the same
    // path and emit the same signal.
    connect(info_, &QAbstractButton::toggled, this, [this](bool open) { setExplainerOpen(open); });
}

// The order of the calls sets the order on screen: the info button ends the title row, then come
// the explainer and the chart area under the subclass's rows. It calls showLive(), which writes to
// the subclass's labels, so it has to be the last step of that constructor.
void WearTrendCard::finishLayout()
{
    titleRow_->addWidget(info_, 0, Qt::AlignVCenter);
    contentLayout()->addWidget(explainer_);
    contentLayout()->addWidget(chartArea_);
    showLive();
    rebuildChart();
}

void WearTrendCard::setData(std::vector<TrendPoint> points, std::vector<double> values)
{
    points_ = std::move(points);
    values_ = std::move(values);
    rebuildChart();
}

void WearTrendCard::setLive(const InsightBatteryFields& live)
{
    live_ = live;
    showLive();
    // An open explainer is rebuilt so that its highlight moves with the values; the chart follows the tint.
    if (explainer_->isOpen()) explainer_->box()->setContent(buildExplainer());
    // Health data can change the tint and with it the line's colour, so the chart gets fresh
    // inputs although its points are the same.
    if (chart_) chart_->setInputs(chartInputs());
}

bool WearTrendCard::isExplainerOpen() const
{
    return explainer_->isOpen();
}

void WearTrendCard::setExplainerOpen(bool open)
{
    info_->setOpen(open);
    // If setOpen() toggles the button, the connection made in the constructor calls this method
    // again before this line. The nested call then does the work, and the outer one stops here, so
    // the signal is not emitted twice for one change.
    if (open == explainer_->isOpen()) return;
    if (open)
        explainer_->open(buildExplainer());
    else
        explainer_->close();
    Q_EMIT explainerOpenChanged(open);
}

// Brings the chart area in line with points_. An existing chart is kept and given new inputs while
// two or more points remain; otherwise the area is emptied and filled again. Going from five
// points to one removes chart and caption and shows the placeholder; going back to two creates a
// new chart.
void WearTrendCard::rebuildChart()
{
    QLayout* area = chartArea_->layout();
    if (points_.size() >= 2 && chart_) {
        chart_->setInputs(chartInputs());
        return;
    }
    while (QLayoutItem* item = area->takeAt(0)) {
        // Hidden at once: the old view goes when the event loop next turns, and must not show until then.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it leaves its widget alone, which is
        // why the widget is released separately above.
        delete item;
    }
    // The old chart is only queued for deletion, so the pointer is cleared now; otherwise chart()
    // and setLive() could still reach it.
    chart_ = nullptr;
    if (points_.size() >= 2) {
        chart_ = new InteractiveTrendChart(chartInputs(), chartArea_);
        area->addWidget(chart_);
        area->addWidget(new InfoCaption(caption(), chartArea_));
    } else {
        area->addWidget(insights::notEnoughHistoryView(chartArea_));
    }
}

HealthCard::HealthCard(QWidget* parent) : WearTrendCard(parent)
{
    setObjectName(QStringLiteral("healthCard"));
    title_ = insights::cardTitle("heart.fill"_sym, SystemColor::secondaryLabel,
                                 localized(QStringLiteral("Battery Health"), "Card title"), this);
    titleRow()->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow()->addStretch(1);

    auto* valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(8);
    value_ = systemColorLabel({}, systemFont(28, FontWeight::bold), SystemColor::label, this);
    value_->setObjectName(QStringLiteral("healthValue"));
    verdict_ = systemColorLabel({}, systemFont(13, FontWeight::semibold), SystemColor::secondaryLabel, this);
    verdict_->setObjectName(QStringLiteral("healthVerdict"));
    capacity_ = systemColorLabel({}, systemFont(12), SystemColor::secondaryLabel, this);
    capacity_->setObjectName(QStringLiteral("healthCapacity"));
    valueRow->addWidget(value_, 0, Qt::AlignBaseline);
    valueRow->addWidget(verdict_, 0, Qt::AlignBaseline);
    valueRow->addStretch(1);
    valueRow->addWidget(capacity_, 0, Qt::AlignBaseline);
    contentLayout()->addLayout(valueRow);
    // Last, because it runs showLive(), which needs title_, value_, verdict_ and capacity_.
    finishLayout();
}

QString HealthCard::valueText() const
{
    return value_->text();
}

QString HealthCard::verdictText() const
{
    return verdict_->text();
}

QString HealthCard::capacityText() const
{
    // isHidden() reports only the label's own hidden state. isVisible() would also be false while
    // the card itself is not on screen, and the text would seem missing.
    return capacity_->isHidden() ? QString() : capacity_->text();
}

SystemColor HealthCard::tint() const
{
    return insights::systemColorOf(insights::healthTint(live()));
}

void HealthCard::showLive()
{
    // The `this->` is needed: inside its own initialiser the local name `tint` already hides the
    // method.
    const SystemColor tint = this->tint();
    if (auto* glyph = title_->findChild<SymbolGlyph*>()) glyph->setColor(tint);
    infoButton()->setTint(tint);
    value_->setText(insights::healthValueText(live()));
    verdict_->setText(insights::healthLabel(live()));
    setTextSystemColor(verdict_, tint);
    const std::optional<QString> capacity = insights::capacityText(live());
    capacity_->setText(capacity.value_or(QString()));
    // Without a capacity the label is both emptied and hidden, and capacityText() reads the hidden
    // state.
    capacity_->setVisible(capacity.has_value());
}

QWidget* HealthCard::buildExplainer()
{
    return healthExplainer(live(), tint());
}

TrendChartInputs HealthCard::chartInputs() const
{
    return healthChartInputs(points(), values(), tint());
}

QString HealthCard::caption() const
{
    return localized(QStringLiteral("Maximum capacity (mAh) over time — the decline curve"), "Health chart caption");
}

CyclesCard::CyclesCard(QWidget* parent) : WearTrendCard(parent)
{
    setObjectName(QStringLiteral("cyclesCard"));
    // The tint is constant here, so it is set once, unlike the health card's, which showLive()
    // sets again with each update.
    infoButton()->setTint(SystemColor::blue);
    titleRow()->addWidget(insights::cardTitle("arrow.triangle.2.circlepath"_sym, SystemColor::blue,
                                              localized(QStringLiteral("Battery Cycles"), "Card title"), this),
                          0, Qt::AlignVCenter);
    titleRow()->addStretch(1);
    count_ = systemColorLabel({}, systemFont(16, FontWeight::semibold), SystemColor::blue, this);
    count_->setObjectName(QStringLiteral("cyclesCount"));
    titleRow()->addWidget(count_, 0, Qt::AlignVCenter);
    finishLayout();
}

QString CyclesCard::countText() const
{
    return count_->isHidden() ? QString() : count_->text();
}

void CyclesCard::showLive()
{
    const std::optional<QString> count = insights::cycleCountText(live());
    count_->setText(count.value_or(QString()));
    // Without a count the label is hidden as well as emptied, so that it takes no room in the
    // title row and countText() returns nothing.
    count_->setVisible(count.has_value());
}

QWidget* CyclesCard::buildExplainer()
{
    return cyclesExplainer(live());
}

TrendChartInputs CyclesCard::chartInputs() const
{
    return cyclesChartInputs(points(), values());
}

QString CyclesCard::caption() const
{
    return localized(QStringLiteral("Cycle count climbs by one per full charge's worth of use"),
                     "Cycles chart caption");
}

} // namespace insights
