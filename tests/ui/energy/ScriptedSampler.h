/*
 * Lets a test publish sampler values by hand through the base class's own setters, while starting
 * and sampling do nothing.
 */
#pragma once

#include "energy/EnergySamplerService.h"

// The sampler's published values set by the test; it never samples.
class ScriptedSampler final : public energy::EnergySamplerService {
public:
    using energy::EnergySamplerService::setAvailable;
    using energy::EnergySamplerService::setLastSampleAt;
    using energy::EnergySamplerService::setLiveTop;

    // EnergySamplerService:
    void start(battery::BatteryService&) override {}
    void sampleNow() override {}
};

// Without a name the bundle id doubles as the display name; fields not set here keep their
// defaults.
inline energy::LiveEnergyRow liveRow(const char* bundleId, double share, const char* name = nullptr)
{
    energy::LiveEnergyRow row;
    row.bundleId = QString::fromLatin1(bundleId);
    row.displayName = QString::fromUtf8(name ? name : bundleId);
    row.share = share;
    return row;
}
