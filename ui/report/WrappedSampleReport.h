#pragma once

#include "ui/report/WrappedReport.h"

namespace report {

// The fixed sample report the developer tools open to preview the deck with full data: 2026, 31.4 MJ, 312 cycles,
// a 3 PM peak in April, five apps and a battery at 87 %.
WrappedReport wrappedSampleReport();

} // namespace report
