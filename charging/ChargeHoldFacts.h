#pragma once

#include "charging/ChargingTypes.h"

#include <cstdint>

namespace charging {

// What decides whether charge management holds the battery now. Only a hold the control holding it has confirmed
// counts: never one the helper or macOS has not acknowledged.
struct ChargeHoldFacts {
    bool manageEnabled = false;
    // The measured battery: the developer tools' fake level is for display and never makes or breaks a hold.
    bool batteryKnown = false;
    bool isCharging = false;
    std::int64_t percent = 0;
    std::int64_t effectiveLimit = 100;
    bool heatPaused = false;
    bool dischargingByUs = false;
    ChargingCapabilityMode mode = ChargingCapabilityMode::unknown;
    bool helperRunning = false;
    // The confirmations of each control: the helper's reply to the value applied now, or macOS's limit applied.
    bool chargingPauseConfirmed = false;
    bool dischargeConfirmed = false;
    bool firmwareLimitConfirmed = false;
    bool firmwareManagedConfirmed = false;
    bool nativeLimitApplied = false;
    bool nativeLimitFailed = false;
};

bool isConfirmedHold(const ChargeHoldFacts& facts);

} // namespace charging
