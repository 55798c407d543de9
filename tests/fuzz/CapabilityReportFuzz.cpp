// libFuzzer target for the helper's key-probe report, the text the capability probe reads.
// Built and run by scripts/fuzz, not by CTest.

#include "charging/CapabilityReport.h"

#include <cstddef>
#include <cstdint>

using namespace charging;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString report = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A key the report names twice may land in both sets; the summary and the mode choice read usable first.
    const CapabilityReport parsed = parseCapabilityReport(report);
    (void)probeSummaryEntries(capabilityProbeKeys(), parsed);
    (void)gatedKeySuffix(parsed);
    (void)detectCapabilityMode(parsed);
    return 0;
}
