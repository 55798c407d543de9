#pragma once

#include "charging/ChargingService.h"

// The charge controller without the privileged helper: nothing is ever discharged or held, so every state
// reads false and there is nothing to release at quit.
class NullChargingService final : public ChargingService {
public:
    using ChargingService::ChargingService;

    // ChargingService:
    void start(BatteryService&) override {}
    void prepareForQuit() override {}
    bool isDischargingByUs() const override { return false; }
    bool isHoldingCharge() const override { return false; }
    bool isDischargeActiveOrRecent() const override { return false; }
};
