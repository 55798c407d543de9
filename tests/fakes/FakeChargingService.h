#pragma once

#include "charging/ChargingService.h"

// The charge controller in shell tests: never discharging or holding; records start and quit.
class FakeChargingService final : public ChargingService {
public:
    // ChargingService:
    void start(BatteryService& battery) override
    {
        if (!battery_) battery_ = &battery;
    }
    void prepareForQuit() override { ++prepareForQuitCalls_; }
    bool isDischargingByUs() const override { return false; }
    bool isHoldingCharge() const override { return false; }
    bool isDischargeActiveOrRecent() const override { return false; }

    bool isStarted() const { return battery_ != nullptr; }
    int prepareForQuitCalls() const { return prepareForQuitCalls_; }

private:
    BatteryService* battery_ = nullptr;
    int prepareForQuitCalls_ = 0;
};
