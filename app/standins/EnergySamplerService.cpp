/*
 * Keeps the battery service from the first start and logs the feature as disabled.
 */
#include "app/standins/EnergySamplerService.h"

#include "foundation/LogManager.h"

void EnergySamplerService::start(BatteryService& battery)
{
    if (battery_) return;
    battery_ = &battery;
    log_.log(QStringLiteral("⚡️ EnergySampler: libsystemstats unavailable. feature disabled"));
}
