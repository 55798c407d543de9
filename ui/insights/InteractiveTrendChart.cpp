#include "ui/insights/InteractiveTrendChart.h"

#include <QtWidgets/QVBoxLayout>

InteractiveTrendChart::InteractiveTrendChart(TrendChartSpec spec, QWidget* parent) : QWidget(parent)
{
    setSpec(std::move(spec));
}

InteractiveTrendChart::~InteractiveTrendChart() = default;

void InteractiveTrendChart::setSpec(TrendChartSpec spec)
{
    spec_ = std::move(spec);
    setFixedHeight(static_cast<int>(spec_.height));
    update();
}

QSize InteractiveTrendChart::sizeHint() const
{
    return {320, static_cast<int>(spec_.height)};
}

void InteractiveTrendChart::paintEvent(QPaintEvent*) {}
void InteractiveTrendChart::mouseMoveEvent(QMouseEvent*) {}
void InteractiveTrendChart::leaveEvent(QEvent*) {}

ActiveBandHighlight::ActiveBandHighlight(QWidget* content, bool active, DynamicColor color, QWidget* parent)
    : QWidget(parent), active_(active), color_(color)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->addWidget(content);
}

void ActiveBandHighlight::setActive(bool active)
{
    active_ = active;
    update();
}

void ActiveBandHighlight::paintEvent(QPaintEvent*) {}
