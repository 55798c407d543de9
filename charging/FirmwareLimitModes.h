#pragma once

#include "charging/ChargingRules.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

class HelperClient;

// The charging decision in the two modes that leave holding the limit to the Mac's firmware: firmwareLimit (the
// helper writes BCLM, where the firmware stops charging) and firmwareManaged (the helper writes the bfD0/bfE0 band
// the firmware keeps the battery in). Each decision sends its value once, through the watched send of the helper
// client, and records what was sent; a refused write forgets it again so the next decision re-sends.
//
// A plain class owned by the charging service; main thread only. host, helper and log must outlive it.
class FirmwareLimitModes {
public:
    // What the modes need of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual rules::Inputs chargingInputs() const = 0;
        // Every reply that beat its watchdog, success or not.
        virtual void noteHelperReplied() = 0;
        // An XPC error or a reply time-out (context = label, + " (reply timeout)").
        virtual void recordXPCFailure(const QString& description, const QString& context) = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        virtual void setChargingPausedByUs(bool paused) = 0;
        // The firmware holds the battery here, so the Mac is never kept awake.
        virtual void releaseSleepAssertion() = 0;
    };

    FirmwareLimitModes(Host& host, HelperClient& helper, foundation::LogManager& log);
    FirmwareLimitModes(const FirmwareLimitModes&) = delete;
    FirmwareLimitModes& operator=(const FirmwareLimitModes&) = delete;

    void applyFirmwareLimitDecision();
    void applyFirmwareManagedDecision();
    // False when the request could not be handed to the helper (no connection).
    bool sendFirmwareChargeLimit(std::int64_t limit);
    bool sendFirmwareManagedLimit(std::int64_t upper, std::int64_t lower);

    // The values last handed to the helper; empty when none is known.
    std::optional<std::int64_t> lastAppliedFirmwareLimit() const { return lastAppliedLimit_; }
    std::optional<rules::Band> lastAppliedFirmwareManaged() const { return lastAppliedBand_; }
    // The band re-assertion sends again on the next decision.
    void forgetAppliedBand() { lastAppliedBand_.reset(); }
    // A dropped connection or a settings change: both values become unknown.
    void forgetApplied();

    // The helper confirmed, with a successful reply, the value that is applied now.
    bool isFirmwareLimitConfirmed() const { return lastAppliedLimit_ && confirmedLimit_ == lastAppliedLimit_; }
    bool isFirmwareManagedConfirmed() const { return lastAppliedBand_ && confirmedBand_ == lastAppliedBand_; }

private:
    Host& host_;
    HelperClient& helper_;
    foundation::LogManager& log_;
    std::optional<std::int64_t> lastAppliedLimit_;
    std::optional<rules::Band> lastAppliedBand_;
    std::optional<std::int64_t> confirmedLimit_;
    std::optional<rules::Band> confirmedBand_;
};

} // namespace charging
