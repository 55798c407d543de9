/*
 * Simulates a battery by working out the momentary power flow from charge level, load, adapter and
 * controls, then integrating its current over time. The same flow calculation serves both the time
 * steps and the readings, so what is reported matches what the next step will do. Two things carry
 * memory between calls besides the charge: whether the firmware band is holding, and how long the
 * present power source has lasted. Outside changes to either need settle() before a reading
 * reflects them; advance() calls it by itself.
 */
#include "sim/BatteryModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kPackResistanceOhm = 0.08;
// The current is worked out afresh at least this often, so it follows the taper and the limits: 25
// s run as steps of 10, 10 and 5.
constexpr double kMaxStepSeconds = 10.0;
// Constant current up to this state of charge, then a taper toward the floor at full.
constexpr double kTaperStart = 0.8;
constexpr double kTaperFloor = 0.05;
constexpr double kFullEpsilon = 1e-9;

double taper(double soc)
{
    // Gives the share of the full charge current: 1 up to 0.8, 0.5 at 0.9, 0.05 from 0.99 on.
    // Without the floor the current would fade to nothing and the battery would only creep toward
    // full.
    if (soc <= kTaperStart) return 1.0;
    return std::max(kTaperFloor, (1.0 - soc) / (1.0 - kTaperStart));
}

} // namespace

QString AdapterConfig::effectiveName() const
{
    if (!name.isEmpty()) return name;
    return QStringLiteral("%1W USB-C Power Adapter").arg(std::lround(watts));
}

const char* flowStateName(FlowState state)
{
    switch (state) {
    case FlowState::discharging:
        return "discharging";
    case FlowState::forcedDischarge:
        return "forced discharge";
    case FlowState::drainingOnAC:
        return "draining on AC";
    case FlowState::charging:
        return "charging";
    case FlowState::held:
        return "held";
    case FlowState::full:
        return "full";
    case FlowState::noBattery:
        return "no battery";
    }
    return "unknown";
}

void BatteryModel::setStateOfCharge(double fraction)
{
    soc_ = std::clamp(fraction, 0.0, 1.0);
}

void BatteryModel::setCycleCount(int cycles)
{
    cycleCount_ = std::max(0, cycles);
    // Progress toward the next cycle is dropped, so the new count starts at a whole cycle.
    dischargedMah_ = 0;
}

void BatteryModel::setControls(const ChargeControls& controls)
{
    controls_ = controls;
}

void BatteryModel::settle()
{
    // Only a flip of the source restarts the window; other changes leave the time estimates in
    // place.
    if (onAC() != lastOnAC_) {
        lastOnAC_ = onAC();
        secondsOnSource_ = 0;
    }
    updateBand();
}

void BatteryModel::markSettled()
{
    lastOnAC_ = onAC();
    secondsOnSource_ = 1e9;
    updateBand();
}

void BatteryModel::updateBand()
{
    if (!controls_.bandActive) {
        bandHolding_ = false;
        return;
    }
    // With a band of 70 to 80, holding starts at 80, lasts while the level falls through 75, and
    // ends below 70. Between the bounds the earlier state stands.
    const double level = soc_ * 100.0;
    if (level >= controls_.bandUpper)
        bandHolding_ = true;
    else if (level < controls_.bandLower)
        bandHolding_ = false;
}

void BatteryModel::advance(double seconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    settle();
    double left = seconds;
    const double full = std::max(1, config_.maxCapacity);
    while (left > 0) {
        const double h = std::min(left, kMaxStepSeconds);
        if (config_.present) {
            const double before = soc_;
            // Milliamps times seconds over 3600 gives mAh, and dividing by the capacity gives a
            // fraction: 1800 mA for 10 s is 5 mAh, or 0.001 of 5000 mAh.
            soc_ = std::clamp(soc_ + flow(soc_).currentMa * h / 3600.0 / full, 0.0, 1.0);
            if (soc_ < before) {
                // Measured after the clamp, so nothing is counted beyond empty. Partial discharges
                // add up: two of 50 % make one cycle, whatever charging lies between.
                dischargedMah_ += (before - soc_) * full;
                while (dischargedMah_ >= full) {
                    dischargedMah_ -= full;
                    ++cycleCount_;
                }
            }
            // Needed in every step, or a long advance would charge past the upper bound before the
            // hold took effect.
            updateBand();
        }
        secondsOnSource_ += h;
        left -= h;
    }
}

double BatteryModel::openCircuitVolts(double soc) const
{
    // A lithium-ion cell: a steep knee near empty, then a gentle rise to 4.17 V at full.
    const double cell = 3.45 + 0.72 * soc - 0.35 * std::exp(-18.0 * soc);
    return cell * std::max(1, config_.cells);
}

// The order of the cases decides the result: no AC, above the system limit, adapter too weak, then
// full, held or charging. An override of the current is applied last, on top of the chosen case.
BatteryModel::Flow BatteryModel::flow(double soc) const
{
    Flow f;
    const double ocv = openCircuitVolts(soc);
    const double efficiency = std::clamp(adapter_.efficiency, 0.05, 1.0);
    const bool empty = soc <= 0.0;
    const bool full = soc >= 1.0 - kFullEpsilon;

    if (!onAC()) {
        f.state = adapter_.connected ? FlowState::forcedDischarge : FlowState::discharging;
        f.batteryWatts = empty ? 0.0 : -loadWatts_;
    } else {
        const double usable = adapter_.watts * efficiency;
        const double level = soc * 100.0;
        // A whole point above the macOS limit: the Mac runs from its battery until it is back at the limit.
        if (systemChargeLimit_ && level >= *systemChargeLimit_ + 1 && !empty) {
            f.state = FlowState::drainingOnAC;
            f.batteryWatts = -loadWatts_;
        } else if (usable < loadWatts_) {
            f.state = FlowState::drainingOnAC;
            // A 30 W adapter at 0.9 efficiency yields 27 W; under a 40 W load the battery adds 13
            // W while the adapter gives its full 30 W.
            f.batteryWatts = empty ? 0.0 : -(loadWatts_ - usable);
            f.inputWatts = adapter_.watts;
        } else {
            const bool warm = temperature_ >= kWarmPauseCelsius;
            const bool cold = temperature_ <= kColdPauseCelsius;
            const bool systemLimit = systemChargeLimit_ && level >= *systemChargeLimit_;
            const bool optimized = (config_.optimizedHold && level >= config_.optimizedHoldPercent) || systemLimit;
            const bool inhibited = controls_.inhibit && !controls_.inhibitOverridden;
            const bool held = warm || cold || inhibited || bandHolding_ ||
                              (controls_.firmwareLimit < 100 && level >= controls_.firmwareLimit) || optimized;
            // The lower of the battery's own limit and what the load leaves over: 27 W usable less
            // 8 W load at 12 V allows about 1583 mA.
            f.chargeCeilingMa = std::min<double>(config_.maxChargeCurrent, (usable - loadWatts_) / ocv * 1000.0);
            // Full is tested before held, so a full battery reports full even while a limit or an
            // inhibit applies.
            if (full) {
                f.state = FlowState::full;
                f.notChargingReason = 1;
            } else if (held) {
                f.state = FlowState::held;
                f.notChargingReason = warm ? 2 : (cold ? 4 : 0);
                f.optimizedHoldEngaged = optimized && (config_.optimizedHoldFlag || systemLimit);
            } else {
                f.state = FlowState::charging;
                f.batteryWatts = f.chargeCeilingMa / 1000.0 * ocv * taper(soc);
            }
            // The conversion loss is added back: 8 W of load and 19 W of charging at 0.9 draw 30
            // W.
            f.inputWatts = (loadWatts_ + f.batteryWatts) / efficiency;
        }
    }

    f.currentMa = f.batteryWatts / ocv * 1000.0;
    // On AC the state is chosen again from the sign of the forced current; on battery the state
    // from above stays. The reason bits are not touched in either case.
    if (currentOverride_) {
        f.currentMa = *currentOverride_;
        f.batteryWatts = f.currentMa / 1000.0 * ocv;
        if (onAC()) {
            f.inputWatts = std::clamp((loadWatts_ + f.batteryWatts) / efficiency, 0.0, adapter_.watts);
            f.state = f.currentMa > 0
                          ? FlowState::charging
                          : (f.currentMa < 0 ? FlowState::drainingOnAC : (full ? FlowState::full : FlowState::held));
        }
    }
    return f;
}

int BatteryModel::timeToFullMinutes(const Flow& f) const
{
    const double full = std::max(1, config_.maxCapacity);
    // A forced current has no taper. reading() calls this only while charging, so the divisor is
    // above zero.
    if (currentOverride_) return static_cast<int>(std::ceil((1.0 - soc_) * full / f.currentMa * 60.0));
    const double ceiling = f.chargeCeilingMa;
    if (ceiling <= 0) return 0;
    // Constant current to the taper start, then an exponential approach until the floor
    // current takes over for the last percent.
    double s = soc_;
    double hours = 0;
    if (s < kTaperStart) {
        // Worked through for 5000 mAh, a ceiling of 2500 mA and a start at 0.5: this stretch takes
        // 0.3 * 5000 / 2500 = 0.6 h.
        hours += (kTaperStart - s) * full / ceiling;
        s = kTaperStart;
    }
    const double floorSoc = 1.0 - kTaperFloor * (1.0 - kTaperStart);
    if (s < floorSoc) {
        // The current shrinks in proportion to the charge still missing, hence the logarithm: from
        // 0.8 to 0.99 it is 0.4 * ln 20, about 1.2 h.
        hours += (1.0 - kTaperStart) * full / ceiling * std::log((1.0 - s) / (1.0 - floorSoc));
        s = floorSoc;
    }
    // The last 1 % runs at 5 % of the ceiling, 50 mAh at 125 mA, so 0.4 h. The three parts make
    // about 2.2 h, reported as 132 minutes.
    hours += (1.0 - s) * full / (kTaperFloor * ceiling);
    // At least 1, because 0 means "not charging" to a reader.
    return std::max(1, static_cast<int>(std::ceil(hours * 60.0)));
}

BatteryReading BatteryModel::reading() const
{
    BatteryReading r;
    const double efficiency = std::clamp(adapter_.efficiency, 0.05, 1.0);
    if (!config_.present) {
        r.state = FlowState::noBattery;
        r.onAC = true;
        r.loadWatts = loadWatts_;
        r.inputWatts = loadWatts_ / efficiency;
        r.lossWatts = r.inputWatts - loadWatts_;
        return r;
    }
    const Flow f = flow(soc_);
    const bool estimating = secondsOnSource_ < config_.estimatingSeconds;

    r.state = f.state;
    r.externalConnected = adapter_.connected;
    r.onAC = onAC();
    r.charging = r.onAC && f.currentMa > 0;
    r.fullyCharged = f.state == FlowState::full;
    r.optimizedHoldEngaged = f.optimizedHoldEngaged;
    r.stateOfCharge = soc_;
    // The small addition absorbs rounding: 0.29 * 100 comes out just under 29 and would otherwise
    // show as 28.
    r.percent = std::clamp(static_cast<int>(std::floor(soc_ * 100.0 + 1e-6)), 0, 100);
    r.fullMah = config_.maxCapacity;
    r.remainingMah = soc_ * config_.maxCapacity;
    r.currentMa = f.currentMa;
    // The pack's resistance lifts the voltage while charging and lowers it under load: 1000 mA out
    // costs 80 mV.
    r.voltageMv = (openCircuitVolts(soc_) + f.currentMa / 1000.0 * kPackResistanceOhm) * 1000.0;
    r.temperatureC = temperature_;
    r.cycleCount = cycleCount_;
    r.inputWatts = f.inputWatts;
    r.lossWatts = f.inputWatts * (1.0 - efficiency);
    r.loadWatts = loadWatts_;
    r.batteryWatts = f.batteryWatts;
    r.notChargingReason = f.notChargingReason;

    if (r.onAC) {
        r.timeToEmpty = 0;
        r.timeToFull = !r.charging ? 0 : (estimating ? -1 : timeToFullMinutes(f));
    } else {
        r.timeToFull = 0;
        // A current of zero or above, from an empty battery or an override, gives no time to
        // empty; dividing by it would yield infinity or a negative time.
        if (estimating || f.currentMa >= 0)
            r.timeToEmpty = -1;
        else
            r.timeToEmpty = static_cast<int>(r.remainingMah / -f.currentMa * 60.0);
    }
    return r;
}

} // namespace sim
