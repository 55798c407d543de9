#include "ui/energy/EnergyInsightsSection.h"

EnergyInsightsSection::EnergyInsightsSection(Dependencies dependencies,
                                             std::function<void(const QString& bundleId)> openApp, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies), openApp_(std::move(openApp))
{
    hide();
}

EnergyInsightsSection::~EnergyInsightsSection() = default;

void EnergyInsightsSection::setInputs(std::vector<EnergyAppAggregate>, std::vector<LiveEnergyRow>, EnergyTimeWindow) {}
