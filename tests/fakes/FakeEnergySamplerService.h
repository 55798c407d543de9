#pragma once

#include "energy/EnergySamplerService.h"

// The energy sampler in shell and view tests: records that it was started, and publishes what a test hands it.
class FakeEnergySamplerService final : public energy::EnergySamplerService {
public:
    // EnergySamplerService:
    void start(battery::BatteryService& battery) override
    {
        if (!battery_) battery_ = &battery;
    }
    void sampleNow() override { ++sampleNowCalls; }

    bool isStarted() const { return battery_ != nullptr; }
    int sampleNowCalls = 0;

    // What the real sampler publishes after its probe and each sample; each emits only on a change.
    using energy::EnergySamplerService::setAvailable;
    using energy::EnergySamplerService::setLastSampleAt;
    using energy::EnergySamplerService::setLiveTop;

private:
    battery::BatteryService* battery_ = nullptr;
};
