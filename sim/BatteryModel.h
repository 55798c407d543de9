#pragma once

#include "sim/MachineConfig.h"

#include <optional>

namespace sim {

// What the charge-control keys of the SMC currently ask of the charger.
struct ChargeControls {
    bool inhibit = false;        // CHTE, or CH0B/CH0C: plugged in, but no charging
    bool forceDischarge = false; // CHIE, CH0J or CH0I: the Mac runs from its battery while plugged in
    int firmwareLimit = 100;     // BCLM: charging stops at this level; 100 is no limit
    bool bandActive = false;     // bfF0 = 2: the firmware keeps the level within [bandLower, bandUpper]
    int bandUpper = 100;
    int bandLower = 0;
    // macOS's own charging controls charge anyway: the inhibit is written, yet the level keeps climbing.
    bool inhibitOverridden = false;

    friend bool operator==(const ChargeControls&, const ChargeControls&) = default;
};

enum class FlowState {
    discharging,     // on battery, adapter absent
    forcedDischarge, // adapter present, but the Mac runs from its battery
    drainingOnAC,    // adapter too weak for the load: the battery makes up the rest
    charging,
    held, // on AC, not charging below full (inhibit, limits, optimized hold, temperature)
    full,
    noBattery, // a desktop Mac, on AC power
};

const char* flowStateName(FlowState state);

// One consistent view of the battery and adapter at this instant. Currents are
// positive into the battery; powers in W; capacities in mAh.
struct BatteryReading {
    FlowState state = FlowState::discharging;
    bool externalConnected = false; // a cable is attached
    bool onAC = false;              // the adapter powers the Mac ("AC Power")
    bool charging = false;          // current flows into the battery
    bool fullyCharged = false;
    bool optimizedHoldEngaged = false;
    double stateOfCharge = 0; // 0…1
    int percent = 0;          // whole percent, as the system shows it
    double remainingMah = 0;
    double fullMah = 0;
    double currentMa = 0;
    double voltageMv = 0;
    double temperatureC = 0;
    int cycleCount = 0;
    int timeToEmpty = 0;       // minutes; -1 while estimating; 0 on AC
    int timeToFull = 0;        // minutes; -1 while estimating; 0 when not charging
    double inputWatts = 0;     // drawn from the adapter
    double lossWatts = 0;      // lost in conversion
    double loadWatts = 0;      // consumed by the Mac
    double batteryWatts = 0;   // into (+) or out of (−) the battery
    int notChargingReason = 0; // charger bits: 1 full, 2 too warm, 4 too cold
};

// The battery and adapter physics: the state of charge integrates the current over
// time; the current follows from the load, the adapter and the charge controls.
class BatteryModel {
public:
    static constexpr double kWarmPauseCelsius = 45.0;
    static constexpr double kColdPauseCelsius = 5.0;

    BatteryConfig& config() { return config_; }
    const BatteryConfig& config() const { return config_; }
    AdapterConfig& adapter() { return adapter_; }
    const AdapterConfig& adapter() const { return adapter_; }

    // Moves time forward by seconds of simulated time.
    void advance(double seconds);

    double stateOfCharge() const { return soc_; }
    void setStateOfCharge(double fraction);
    int cycleCount() const { return cycleCount_; }
    void setCycleCount(int cycles);
    double temperature() const { return temperature_; }
    void setTemperature(double celsius) { temperature_ = celsius; }
    double loadWatts() const { return loadWatts_; }
    void setLoadWatts(double watts) { loadWatts_ = watts; }
    std::optional<int> currentOverride() const { return currentOverride_; }
    void setCurrentOverride(std::optional<int> milliamps) { currentOverride_ = milliamps; }
    const ChargeControls& controls() const { return controls_; }
    void setControls(const ChargeControls& controls);
    // The charge limit macOS holds the battery at (PowerUI), or none: on AC the battery charges up to it, is held
    // there (reported as the system's hold) and runs from the battery while it is above it.
    std::optional<int> systemChargeLimit() const { return systemChargeLimit_; }
    void setSystemChargeLimit(std::optional<int> percent) { systemChargeLimit_ = percent; }

    // Called after any outside change: starts the estimating window when the power source
    // flipped and settles the firmware band's hysteresis.
    void settle();
    // Treats the present power source as long established (a scenario's starting state).
    void markSettled();

    BatteryReading reading() const;

private:
    struct Flow {
        FlowState state = FlowState::discharging;
        double batteryWatts = 0;
        double inputWatts = 0;
        double currentMa = 0;
        double chargeCeilingMa = 0; // the untapered charge current, for the time-to-full estimate
        int notChargingReason = 0;
        bool optimizedHoldEngaged = false;
    };

    Flow flow(double soc) const;
    double openCircuitVolts(double soc) const;
    bool onAC() const { return adapter_.connected && !controls_.forceDischarge; }
    void updateBand();
    int timeToFullMinutes(const Flow& flow) const;

    BatteryConfig config_;
    AdapterConfig adapter_;
    ChargeControls controls_;
    std::optional<int> systemChargeLimit_;
    double soc_ = 0.62;
    int cycleCount_ = 87;
    double temperature_ = 30.5;
    double loadWatts_ = 8.0;
    std::optional<int> currentOverride_;
    double dischargedMah_ = 0; // toward the next cycle
    bool bandHolding_ = false;
    bool lastOnAC_ = false;
    double secondsOnSource_ = 1e9; // since the last change of power source; large: settled
};

} // namespace sim
