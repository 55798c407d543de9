#pragma once

#include "energy/EnergyStore.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/charts/Chart.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <array>
#include <optional>
#include <vector>

namespace energyui {

// The rules of the Battery page's daily usage section, apart from its widgets: the range, when there is enough to
// chart, the live status line, the two charts' totals and axes. Rows are daily battery rollups in the store's order
// (ascending by day); days without a row are absent and nothing is filled in for them.

namespace dailyusage {

using Rows = std::vector<energy::EnergyStore::DailyBatterySnapshot>;

// The period shown; the chips come in this order.
enum class Range { last7d, last30d, last90d };
inline constexpr std::array<Range, 3> kAllRanges{Range::last7d, Range::last30d, Range::last90d};

QString rawValue(Range range);
std::optional<Range> rangeFromRaw(const QString& raw);
// The calendar days asked of the store, today included.
int days(Range range);
QString displayName(Range range);

// At least two rows with more than 15 screen-on minutes or more than 1 % of a battery used.
bool hasEnoughData(const Rows& rows);
// Rows with more than 1 screen-on minute or any battery used.
int daysCollected(const Rows& rows);

// The live sampling status, by the age of the last sample (fractional seconds; negative when it lies ahead).
enum class StatusDot { grey, green, yellow, orange };
StatusDot statusDot(const std::optional<QDateTime>& lastSampleAt, const QDateTime& now);
kit::SystemColor statusDotColor(StatusDot dot);
QString statusText(const std::optional<QDateTime>& lastSampleAt, const QDateTime& now);
QString statusTooltip();

// The two chart sections.
enum class ChartKind { energy, screenOn };

// "137% total" of the summed battery percent; "2h 5m total" or "2h total" of the summed screen-on minutes.
QString energyTotalText(const Rows& rows);
QString screenOnTotalText(const Rows& rows);
QString totalText(ChartKind kind, const Rows& rows);
// Whether the kind has anything to chart (some day above 0.5 % used; some screen-on minute); else the empty card.
bool showsChart(ChartKind kind, const Rows& rows);
// A row's bar: percent used, or screen-on hours (not rounded).
double barValue(ChartKind kind, const energy::EnergyStore::DailyBatterySnapshot& row);

// The positions of the rows whose day gets an x label: every k-th from the first, k = n / 5 from 5 rows on, else 1.
std::vector<int> dayAxisPositions(int rowCount);
std::vector<QString> dayAxisKeys(const Rows& rows);
// "Mar 5" of "2025-03-05" in `locale`'s language; empty for a key that is not a day.
QString dayAxisLabel(const QString& dayKey, const QLocale& locale = QLocale());
// A y mark's text: the value truncated to a whole number, then "%" or "h"; empty for a value that is not a number.
QString yAxisLabel(ChartKind kind, double value);

// The section's texts that depend on the kind.
struct ChartTexts {
    QString title;
    QString caption;
    QString emptyTitle;
    QString emptyBody;
};
ChartTexts chartTexts(ChartKind kind);
kit::SymbolName emptySymbol(ChartKind kind);

// The bar chart of the rows: one category per row in row order, automatic y marks on the trailing side with grid
// lines, day labels at the stride positions.
charts::Chart dailyUsageChart(ChartKind kind, const Rows& rows, kit::ColorScheme scheme,
                              const QLocale& locale = QLocale());

} // namespace dailyusage

} // namespace energyui
