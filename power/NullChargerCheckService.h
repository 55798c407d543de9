#pragma once

#include "power/ChargerCheckService.h"

// The charger check without the power-delivery readers: no charger is ever identified.
class NullChargerCheckService final : public ChargerCheckService {
public:
    using ChargerCheckService::ChargerCheckService;

    // ChargerCheckService:
    void start(BatteryService&) override {}
};
