#pragma once

#include "power/ChargerCheckService.h"

// The charger check in shell tests: records that it was started.
class FakeChargerCheckService final : public ChargerCheckService {
public:
    // ChargerCheckService:
    void start(BatteryService& battery) override
    {
        if (!battery_) battery_ = &battery;
    }

    bool isStarted() const { return battery_ != nullptr; }

private:
    BatteryService* battery_ = nullptr;
};
