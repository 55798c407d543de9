#pragma once

#include "platform/Workspace.h"
#include "ui/report/WrappedReport.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <map>
#include <optional>
#include <vector>

namespace report {

// The geometry and looks of the report's animated pieces, as plain functions the widgets draw by. Lengths are in
// points. Every input that is not a finite number is taken as 0 first, so nothing is laid out at NaN.

inline constexpr double kMinimumBar = 6;
inline constexpr double kMonthLabelRoom = 16;

// The leaderboard bar's width on a track `trackWidth` wide: the fraction of the track once grown, never below a
// 6-point dot.
double leaderboardBarWidth(double trackWidth, double fraction, bool grown);
// The bar's delay after its row comes on screen: 0.23 s for rank 1 … 0.55 s for rank 5.
double leaderboardGrowDelay(int rank);

struct WrappedChartBar {
    double height = 0;
    double fillOpacity = 1; // of the accent
    bool peak = false;      // the full accent with a glow
};
// 24 bars forming a bell around the peak hour (circular, 23 beside 0), on a chart `height` high.
std::vector<WrappedChartBar> hourCurveBars(int peakHour, double height, double progress);
// 12 bars forming a bell around the peak month (circular, December beside January); `height` is the chart's whole
// height, labels' room included.
std::vector<WrappedChartBar> monthBars(int peakMonth, double height, double progress);

// The counting number's text: printf's "%.<decimals>f" without locale, then the suffix.
QString countUpText(double number, int decimals, const QString& suffix);

// How an entrance effect draws its content at progress p of its animation (0 before, 1 at rest; a spring may pass
// 1): opacity, a downward offset and a scale about the centre.
struct EntranceLook {
    double opacity = 1;
    double offsetY = 0;
    double scale = 1;
    bool operator==(const EntranceLook&) const = default;
};
EntranceLook appearLook(double progress); // fades in while rising 14 points
EntranceLook popInLook(double progress);  // grows from 60 % while fading in

// The fallback tile's letter: the name without spaces and tabs at its ends, its first character in upper case;
// none for a blank name.
std::optional<QString> wrappedIconInitial(const QString& displayName);

// The icons of the report's apps, by bundle identifier; apps without one draw their fallback tile.
using WrappedAppIcons = std::map<QString, QImage>;
// Looks the icons up as the workspace finds them: the file icon of a non-empty path, else of the application with
// the bundle identifier, else none. The workspace may wait: call it off the main thread.
WrappedAppIcons lookUpWrappedAppIcons(platform::Workspace& workspace,
                                      const std::vector<WrappedReport::AppSummary>& apps, int pixelSize);
std::optional<QImage> lookUpWrappedAppIcon(platform::Workspace& workspace, const QString& bundleId,
                                           const std::optional<QString>& appPath, int pixelSize);

} // namespace report
