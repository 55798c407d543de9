/*
 * Puts off building the real energy sampler until the first start() or sampleNow(), forwards those
 * calls to it, and republishes its three published values through this object's own setters, so
 * views can hold one object throughout.
 */
#include "app/DeferredEnergySampler.h"

namespace app {

using namespace energy;
using namespace battery;

DeferredEnergySampler::DeferredEnergySampler(Make make, QObject* parent)
    : EnergySamplerService(parent), make_(std::move(make))
{
}

DeferredEnergySampler::~DeferredEnergySampler() = default;

void DeferredEnergySampler::start(BatteryService& battery)
{
    made().start(battery);
}

void DeferredEnergySampler::sampleNow()
{
    made().sampleNow();
}

EnergySamplerService& DeferredEnergySampler::made()
{
    // Later calls stop here, so the signals are connected once. The result of make_ is
    // dereferenced below, so it must not be null.
    if (sampler_) return *sampler_;
    sampler_ = make_();
    EnergySamplerService* real = sampler_.get();
    connect(real, &EnergySamplerService::isAvailableChanged, this, [this](bool value) { setAvailable(value); });
    connect(real, &EnergySamplerService::liveTopChanged, this,
            [this](const std::vector<LiveEnergyRow>& value) { setLiveTop(value); });
    connect(real, &EnergySamplerService::lastSampleAtChanged, this,
            [this](const std::optional<QDateTime>& value) { setLastSampleAt(value); });
    // A sampler that published before it was handed over (none does today) is mirrored as it stands.
    setAvailable(real->isAvailable());
    setLiveTop(real->liveTop());
    setLastSampleAt(real->lastSampleAt());
    return *real;
}

} // namespace app
