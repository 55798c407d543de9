#pragma once

#include "charging/ChargingTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace chargingpage {

// The switches of the charging page's feature cards and what each write tells the charging service, as plain
// decisions over the facts of the moment; ChargingFeatureCards carries them out.
namespace features {

enum class FeatureSwitch { chargeLimit, sailingMode, heatProtection, sleepPrevention, autoDischarge, cableLight };

// What follows the stored value.
enum class SwitchHandler {
    none,
    manageEnabledDidChange,        // with the old value, every time
    setSailingModeEnabled,         // the service stores and, on a change, re-evaluates
    reevaluate,                    // at once, only when the read-back value differs from the old one
    autoDischargeEnabledDidChange, // with the old value, every time
};

struct SwitchWriteFacts {
    bool before = false;   // the setting before the write
    bool newValue = false; // what the user turned the switch to
    bool after = false;    // the setting read back after the write
    bool helperRunning = false;
    charging::ChargingCapabilityMode mode = charging::ChargingCapabilityMode::unknown; // the effective mode
};

struct SwitchWrite {
    bool writes = false; // false: the switch's card is disabled and nothing is stored or called
    SwitchHandler handler = SwitchHandler::none;
    std::optional<bool> oldValue; // passed to the handler
    bool registersHelper = false;

    bool operator==(const SwitchWrite&) const = default;
};

// Sailing Mode, Heat Protection, Sleep Prevention and Automatic Discharge write only while the helper runs.
bool switchWritable(FeatureSwitch which, bool helperRunning);
SwitchWrite switchWrite(FeatureSwitch which, const SwitchWriteFacts& facts);

// The charging service's own reaction to a real change of charge management: switching it on while the helper is
// not running asks for the helper unless the detected (not the emulated) mode is the macOS limit. The card then
// leaves the registration to the service, so that one switch turn registers once.
bool serviceRegistersOnManageChange(bool before, bool after, bool helperRunning,
                                    charging::ChargingCapabilityMode detected);

// The Charge Limit card's content.
struct ChargeLimitFacts {
    bool manageEnabled = false;
    bool helperRunning = false;
    charging::ChargingCapabilityMode mode = charging::ChargingCapabilityMode::unknown; // the effective mode
    bool cableLEDSupported = false;
    bool showsMacOSOverrideHint = false;
};

enum class ChargeLimitBlock {
    insetDivider, // inset by 16 pt on the leading side
    fullDivider,
    unsupportedCard, // "macOS manages charging on this Mac"
    limitSection,
    intelNote,
    cableLightRow,
    macOSOverrideHint,
    nativeLimitFooter,
    chargingStatusCard,
    helperBanner,
};

// The helper runs, or the macOS limit needs none.
bool chargeControlReady(charging::ChargingCapabilityMode mode, bool helperRunning);

struct OverrideHintFacts {
    charging::ChargingCapabilityMode mode = charging::ChargingCapabilityMode::unknown;
    bool emulateMacOSLimitHold = false;
    bool manageEnabled = false;
    bool helperRunning = false;
    bool macOSChargingInterference = false;
    bool systemHoldingCharge = false; // the battery model's; false without a battery model
    bool heatPausedByUs = false;
    bool dischargingByUs = false;
    std::int64_t effectivePercent = 0;
    std::int64_t effectiveLimit = 0; // 100 during the one-time charge to full
};
bool showsMacOSOverrideHint(const OverrideHintFacts& facts);

// The cable status light row, as the Charge Limit content places it: management on, the helper running, a mode
// with inhibit keys (or not yet known), and a Mac with a controllable light.
bool showsCableLightRow(bool manageEnabled, charging::ChargingCapabilityMode mode, bool helperRunning,
                        bool cableLEDSupported);

// Top to bottom; empty while management is off.
std::vector<ChargeLimitBlock> chargeLimitContent(const ChargeLimitFacts& facts);

// The limit slider's range: 80 to 100 % with the native flag in the macOS-limit mode, else 50 to 100 %.
struct LimitRange {
    std::int64_t lower = 50;
    std::int64_t upper = 100;
    bool native = false;
    bool operator==(const LimitRange&) const = default;
};
LimitRange limitSectionRange(charging::ChargingCapabilityMode mode);

} // namespace features

} // namespace chargingpage
