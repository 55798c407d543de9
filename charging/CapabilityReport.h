#pragma once

#include "charging/ChargingTypes.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace charging {

// Reading the helper's probe report: which charge-control SMC keys this Mac offers, and which mode follows.

// The keys sent to the helper (joined with ","), in the order the summary lists them:
// CHTE, CH0B, CH0C, CHIE, CH0J, CH0I, BCLM, bfF0, bfD0, bfE0, ACLC.
const QStringList& capabilityProbeKeys();

struct CapabilityReport {
    QSet<QString> usable; // reported "ok" with a size above 0
    QSet<QString> gated;  // reported "ok" with no usable size: listed, but macOS gates the key
    friend bool operator==(const CapabilityReport&, const CapabilityReport&) = default;
};

// One line per key: "<key> ok ... size=<n> ...". Lines that do not parse only leave their key out; never fails.
CapabilityReport parseCapabilityReport(const QString& report);
// "CHTE:✗ CH0B:✓ …", one entry per key in the given order: ✓ usable, ⌀ gated, ✗ anything else.
QString probeSummaryEntries(const QStringList& keys, const CapabilityReport& report);
// " (⌀ = zero-size placeholder: key listed but gated by macOS)" when any key is gated, else empty.
QString gatedKeySuffix(const CapabilityReport& report);
// inhibitKeys (CHTE, or CH0B and CH0C) before firmwareManaged (bfF0, bfD0, bfE0) before firmwareLimit (BCLM);
// unsupported otherwise.
ChargingCapabilityMode detectCapabilityMode(const CapabilityReport& report);

} // namespace charging
