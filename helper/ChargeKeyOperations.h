#pragma once

#include "helper/SmcAccess.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace helper {

// The outcome of one request: the success flag and the message of its reply.
struct StatusOutcome {
    bool success = false;
    std::optional<QString> message;

    friend bool operator==(const StatusOutcome&, const StatusOutcome&) = default;
};

// The helper's SMC requests. Each is one pass from openSMC to closeSMC (closed on
// every path) ending in its reply; every value is checked before anything is
// written. Runs on the thread of the request; the caller serialises requests. Nothing
// is kept between requests.
class ChargeKeyOperations {
public:
    using LogSink = std::function<void(const QString& line)>;

    // The largest number of keys one probe may name.
    static constexpr int kMaxProbeKeys = 64;

    // The reference must outlive the operations. The log, when set, is called on the
    // request's thread.
    explicit ChargeKeyOperations(SmcAccess& smc, LogSink log = {}) : smc_(smc), log_(std::move(log)) {}

    // CHTE when present (0 allow, 1 inhibit), else the pair CH0B and CH0C (0 / 2), both
    // written even when the first fails. A failure replies the one fixed text; the keys
    // that failed go to the log, so a pair left half-inhibited can be told apart.
    StatusOutcome writeChargeInhibit(bool allowed);
    // (allowed, nil) or (false, "SMC read failed").
    StatusOutcome readChargeInhibit();
    // The first present of CHIE, CH0J, CH0I; success carries the key written.
    StatusOutcome writeDischargeKeys(bool on);
    // One line per comma-separated key, joined with "\n".
    QString probeKeys(const QString& keys);
    // The report line of one key (SMC open).
    QString probeKeyReport(const QString& key);
    // Only ACLC, and only a value that fits its one byte (0...255): the status colours
    // and whatever byte the firmware held before, which a restore puts back.
    StatusOutcome writeLEDKeyValue(const QString& key, std::int64_t value);
    // BCLM, 50...100.
    StatusOutcome writeFirmwareLimit(std::int64_t limit);
    // bfD0/bfE0/bfF0: deactivates for upper >= 100, else writes and verifies the band.
    StatusOutcome writeFirmwareManagedBand(std::int64_t upper, std::int64_t lower);

private:
    // The key's size when present (call ok, result 0, size 1...32).
    std::optional<std::uint32_t> presentSize(const QString& key);
    StatusOutcome closeWith(StatusOutcome outcome);

    SmcAccess& smc_;
    LogSink log_;
};

} // namespace helper
