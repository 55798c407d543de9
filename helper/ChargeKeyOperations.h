#pragma once

#include "helper/SmcAccess.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The outcome of one request: the success flag and the message of its reply.
struct StatusOutcome {
    bool success = false;
    std::optional<QString> message;

    friend bool operator==(const StatusOutcome&, const StatusOutcome&) = default;
};

// The helper's SMC requests. Each is one pass from openSMC to closeSMC (closed on
// every path) ending in its reply; every value is checked before anything is
// written. Runs on the thread of the request; the caller serialises requests.
//
// The one thing kept between requests: the cable light's original value, read the
// first time a light write is served, so that the light can be put back to it.
class ChargeKeyOperations {
public:
    // The largest number of keys one probe may name.
    static constexpr int kMaxProbeKeys = 64;

    // The reference must outlive the operations.
    explicit ChargeKeyOperations(SmcAccess& smc) : smc_(smc) {}

    // CHTE when present (0 allow, 1 inhibit), else the pair CH0B and CH0C (0 / 2), both
    // written even when the first fails; a failed pair names the key(s) that failed.
    StatusOutcome writeChargeInhibit(bool allowed);
    // (allowed, nil) or (false, "SMC read failed").
    StatusOutcome readChargeInhibit();
    // The first present of CHIE, CH0J, CH0I; success carries the key written.
    StatusOutcome writeDischargeKeys(bool on);
    // One line per comma-separated key, joined with "\n".
    QString probeKeys(const QString& keys);
    // The report line of one key (SMC open).
    QString probeKeyReport(const QString& key);
    // Only ACLC, and only the light values 1, 2, 4 or the light's original value.
    StatusOutcome writeLEDKeyValue(const QString& key, std::int64_t value);
    // BCLM, 50...100.
    StatusOutcome writeFirmwareLimit(std::int64_t limit);
    // bfD0/bfE0/bfF0: deactivates for upper >= 100, else writes and verifies the band.
    StatusOutcome writeFirmwareManagedBand(std::int64_t upper, std::int64_t lower);

    // The light's original value once captured.
    std::optional<std::uint32_t> originalLedValue() const { return originalLedValue_; }

private:
    // The key's size when present (call ok, result 0, size 1...32).
    std::optional<std::uint32_t> presentSize(const QString& key);
    StatusOutcome closeWith(StatusOutcome outcome);

    SmcAccess& smc_;
    std::optional<std::uint32_t> originalLedValue_;
};
