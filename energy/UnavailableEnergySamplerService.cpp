/*
 * Takes the sampler's place without sampling: start() ignores the battery service, and started_
 * keeps repeated calls from logging again.
 */
#include "energy/UnavailableEnergySamplerService.h"

#include "foundation/LogManager.h"

UnavailableEnergySamplerService::UnavailableEnergySamplerService(LogManager& log, QObject* parent)
    : EnergySamplerService(parent), log_(log)
{
}

void UnavailableEnergySamplerService::start(BatteryService&)
{
    if (started_) return;
    started_ = true;
    log_.log(QStringLiteral("⚡️ EnergySampler: libsystemstats unavailable. feature disabled"));
}
