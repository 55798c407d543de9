#pragma once

#include "energy/EnergySamplerService.h"

// The energy sampler in shell tests: records that it was started.
class FakeEnergySamplerService final : public EnergySamplerService {
public:
    // EnergySamplerService:
    void start(BatteryService& battery) override
    {
        if (!battery_) battery_ = &battery;
    }
    void sampleNow() override {}

    bool isStarted() const { return battery_ != nullptr; }

private:
    BatteryService* battery_ = nullptr;
};
