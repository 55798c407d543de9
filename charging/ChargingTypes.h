#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace charging {

// The value types of charge control. Raw values persist in the user's defaults and appear in logs,
// so they never change.

// How this Mac's charging can be controlled.
enum class ChargingCapabilityMode {
    unknown,
    inhibitKeys,     // the helper switches charging on and off (CHTE, or the CH0B/CH0C pair)
    firmwareLimit,   // the firmware stops at BCLM
    firmwareManaged, // the firmware keeps the battery inside the bfD0/bfE0 band
    unsupported,
    nativeLimit, // the charge limit that macOS offers
};

QString rawValue(ChargingCapabilityMode mode);
// Empty for any string that names no case.
std::optional<ChargingCapabilityMode> chargingCapabilityModeFromRaw(const QString& raw);

// The developer tools' emulation switches: they change only what the user interface shows, never a decision.
struct ChargingDebugEmulation {
    bool intelUI = false;
    bool unsupportedUI = false;
    bool macOSLimitHold = false;
    bool firmwareManagedUI = false;
    bool nativeLimitUI = false;
    bool betaOS = false;
    friend bool operator==(const ChargingDebugEmulation&, const ChargingDebugEmulation&) = default;
};

// The mode the user interface lays itself out by: the first layout switch that is on (Intel, unsupported,
// firmware-managed, native limit, in that order), else the detected mode. The hold and beta switches never count.
ChargingCapabilityMode effectiveCapabilityMode(const ChargingDebugEmulation& emulation,
                                               ChargingCapabilityMode detected);

// Why the discharge safety latch engaged.
enum class DischargeSafetyReason {
    rebootLoop,
    oscillation,
};

QString rawValue(DischargeSafetyReason reason);
std::optional<DischargeSafetyReason> dischargeSafetyReasonFromRaw(const QString& raw);

// The registration state of the privileged helper. Two errors are equal when their messages are.
struct ChargingHelperStatus {
    enum class Kind { error, notRegistered, requiresApproval, running };

    Kind kind = Kind::notRegistered;
    QString message; // only for error

    static ChargingHelperStatus error(QString text) { return {Kind::error, std::move(text)}; }
    static ChargingHelperStatus notRegistered() { return {Kind::notRegistered, {}}; }
    static ChargingHelperStatus requiresApproval() { return {Kind::requiresApproval, {}}; }
    static ChargingHelperStatus running() { return {Kind::running, {}}; }

    bool isRunning() const { return kind == Kind::running; }
    // The case name; an error as error("text").
    QString logName() const;

    friend bool operator==(const ChargingHelperStatus&, const ChargingHelperStatus&) = default;
};

// The charging toasts, in the order of their list of all cases.
enum class NotificationKind {
    limitHit,
    sailingReengage,
    heatPaused,
    overrideOn,
    dischargeActive,
};

// What the service asks of the macOS charge limit.
struct NativeDecision {
    enum class Kind { limit, disabled, temporarilyDisabled };

    Kind kind = Kind::disabled;
    std::int64_t percent = 0; // only for limit

    static NativeDecision limit(std::int64_t percent) { return {Kind::limit, percent}; }
    static NativeDecision disabled() { return {Kind::disabled, 0}; }
    static NativeDecision temporarilyDisabled() { return {Kind::temporarilyDisabled, 0}; }

    // "limit(80)", "disabled", "temporarilyDisabled".
    QString logText() const;

    friend bool operator==(const NativeDecision& a, const NativeDecision& b)
    {
        return a.kind == b.kind && (a.kind != Kind::limit || a.percent == b.percent);
    }
};

// What the user interface shows while the macOS charge limit holds the battery.
enum class NativeLimitHoldState {
    none,
    drainingToLimit, // above the limit on external power, running from the battery
    stuckAboveLimit, // at least 3 points above the limit for 180 s or more
};

} // namespace charging
