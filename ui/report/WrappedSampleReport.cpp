/*
 * Fills a report with literals, without store, clock or readings, so repeated calls give equal
 * values.
 */
#include "ui/report/WrappedSampleReport.h"

namespace report {

WrappedReport wrappedSampleReport()
{
    WrappedReport report;
    report.schemaVersion = 1;
    report.year = 2026;
    report.totalEnergyJoules = 31400000.0;
    report.activeDays = 287;
    report.chargeCycles = 312;
    report.peakHourOfDay = 15;
    report.peakMonth = 4;
    // Kept heaviest first; the five sum to 21.4 MJ, less than the year's total above.
    report.topApps = {
        {QStringLiteral("com.todesktop.230313mzl4w4u92"), QStringLiteral("Cursor"), 9200000.0, 18400, 240},
        {QStringLiteral("com.apple.dt.Xcode"), QStringLiteral("Xcode"), 5400000.0, 9200, 198},
        {QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack"), 3100000.0, 5800, 264},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc"), 2400000.0, 4600, 251},
        {QStringLiteral("com.raycast.macos"), QStringLiteral("Raycast"), 1300000.0, 2400, 280},
    };
    // In field order; 5279 of 6068 mAh is the 87 percent.
    report.batteryHealth = {87, 312, 6068, 5279};
    return report;
}

} // namespace report
