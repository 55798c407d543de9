#include "ui/insights/BatteryLevelChart.h"

BatteryLevelChart::BatteryLevelChart(QWidget* parent) : QWidget(parent) {}

BatteryLevelChart::~BatteryLevelChart() = default;

void BatteryLevelChart::setInputs(LevelChartInputs inputs)
{
    if (inputs == inputs_) return;
    inputs_ = std::move(inputs);
    bars_ = insights::levelBars(inputs_.samples, inputs_.windowHours, inputs_.now);
    update();
}

QSize BatteryLevelChart::sizeHint() const
{
    return {480, 180};
}

void BatteryLevelChart::paintEvent(QPaintEvent*) {}
