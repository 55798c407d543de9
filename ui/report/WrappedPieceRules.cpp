/*
 * Computes sizes, opacities, delays and texts for the report's animated pieces, and looks up app
 * icons. The drawing functions are pure: a widget passes its current size and animation progress
 * on each frame and gets back what to paint. Both bell charts share one helper and differ only in
 * their numbers. The icon lookups are apart from this, as they call the workspace.
 */
#include "ui/report/WrappedPieceRules.h"

#include "energy/EnergyModels.h"
#include "foundation/FiniteOrZero.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace energy;
using namespace foundation;

namespace report {

// On a 200-point track a fraction of 0.5 gives 100 points, while 0.01 gives 2 and is raised to 6.
// A negative product also ends at 6.
double leaderboardBarWidth(double trackWidth, double fraction, bool grown)
{
    const double f = grown ? finiteOrZero(fraction) : 0.0;
    return std::max(finiteOrZero(trackWidth) * f, kMinimumBar);
}

double leaderboardGrowDelay(int rank)
{
    return rank * 0.08 + 0.15;
}

namespace {

// A bell over circular distance: weight e^(−(c / spread)²), bars from `base` to the full height.
std::vector<WrappedChartBar> bellBars(int count, int first, int peak, double height, double base, double spread,
                                      double progress, double baseOpacity, double opacitySpan)
{
    const double p = finiteOrZero(progress);
    const double h = finiteOrZero(height);
    std::vector<WrappedChartBar> bars;
    for (int i = first; i < first + count; ++i) {
        // Widened before subtracting, so that an extreme peak value cannot overflow int.
        const long long d = std::llabs(static_cast<long long>(i) - peak);
        // The shorter way round the circle: with 24 bars and the peak at 1, bar 23 is 22 away
        // directly but 2 across midnight.
        const double c = static_cast<double>(std::min<long long>(d, count - d));
        const double w = std::exp(-std::pow(c / spread, 2));
        const bool isPeak = i == peak;
        // The peak has w = 1 and so the full height. Progress scales the whole bar, so at 0 each
        // bar is a 6-point stub.
        bars.push_back(
            {std::max((base + (h - base) * w) * p, kMinimumBar), isPeak ? 1.0 : baseOpacity + opacitySpan * w, isPeak});
    }
    return bars;
}

} // namespace

std::vector<WrappedChartBar> hourCurveBars(int peakHour, double height, double progress)
{
    return bellBars(24, 0, peakHour, height, 10, 4.2, progress, 0.18, 0.4);
}

// Months count from 1, unlike hours. A 110-point chart leaves 94 points for the bars after the
// labels' 16.
std::vector<WrappedChartBar> monthBars(int peakMonth, double height, double progress)
{
    return bellBars(12, 1, peakMonth, finiteOrZero(height) - kMonthLabelRoom, 12, 3, progress, 0.2, 0.35);
}

QString countUpText(double number, int decimals, const QString& suffix)
{
    return formatFixedPoint(finiteOrZero(number), decimals) + suffix;
}

// Only the opacity is clamped. At p = 1.1 the offset is −1.4, so a spring's overshoot stays
// visible as movement.
EntranceLook appearLook(double progress)
{
    const double p = finiteOrZero(progress);
    return {std::clamp(p, 0.0, 1.0), 14 * (1 - p), 1};
}

EntranceLook popInLook(double progress)
{
    const double p = finiteOrZero(progress);
    return {std::clamp(p, 0.0, 1.0), 0, 0.6 + 0.4 * p};
}

std::optional<QString> wrappedIconInitial(const QString& displayName)
{
    qsizetype start = 0;
    qsizetype end = displayName.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(displayName[start]))
        ++start;
    while (end > start && blank(displayName[end - 1]))
        --end;
    if (start == end) return std::nullopt;
    // One character, a surrogate pair kept whole.
    const qsizetype length = displayName[start].isHighSurrogate() && start + 1 < end ? 2 : 1;
    return displayName.mid(start, length).toUpper();
}

std::optional<QImage> lookUpWrappedAppIcon(platform::Workspace& workspace, const QString& bundleId,
                                           const std::optional<QString>& appPath, int pixelSize)
{
    if (appPath && !appPath->isEmpty()) return workspace.iconForFile(*appPath, pixelSize);
    const std::optional<QString> app = workspace.urlForApplication(bundleId);
    if (!app || app->isEmpty()) return std::nullopt;
    return workspace.iconForFile(*app, pixelSize);
}

WrappedAppIcons lookUpWrappedAppIcons(platform::Workspace& workspace,
                                      const std::vector<WrappedReport::AppSummary>& apps, int pixelSize)
{
    WrappedAppIcons icons;
    for (const WrappedReport::AppSummary& app : apps) {
        // Only found icons are stored, so a repeated app with an icon is looked up once, but one
        // without is tried again.
        if (icons.count(app.bundleId)) continue;
        // A null image is dropped too, so that the app gets its fallback tile instead of an empty
        // picture.
        if (auto icon = lookUpWrappedAppIcon(workspace, app.bundleId, std::nullopt, pixelSize); icon && !icon->isNull())
            icons.emplace(app.bundleId, *icon);
    }
    return icons;
}

} // namespace report
