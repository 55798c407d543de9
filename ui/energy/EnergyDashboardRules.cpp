/*
 * Turns the loaded rows, the live rows and a given time into the page's state, its texts and the
 * sparkline's geometry. The functions keep nothing between calls. Some build on others: the page
 * state on the search for the selected row, the footer on the hidden count, the header on the
 * history text. For a sparkline, the buckets are first reduced to plain values, from which the
 * points and the colour are then derived separately.
 */
#include "ui/energy/EnergyDashboardRules.h"

#include "foundation/Localized.h"

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace energydashboard {

PageState pageState(bool samplerAvailable, const std::optional<QString>& selectedBundleId,
                    const std::vector<EnergyAppAggregate>& rows, const std::vector<LiveEnergyRow>& liveTop)
{
    // The order decides: a missing sampler hides even a selected app's detail. A selection no
    // longer among the rows falls through to the last two cases, and live rows alone are enough
    // for the dashboard.
    if (!samplerAvailable) return PageState::unavailable;
    if (selectedRow(selectedBundleId, rows) != nullptr) return PageState::detail;
    if (rows.empty() && liveTop.empty()) return PageState::empty;
    return PageState::dashboard;
}

// The result points into the caller's vector, so it must not be kept past a change of that vector,
// such as the one a finished load makes.
const EnergyAppAggregate* selectedRow(const std::optional<QString>& selectedBundleId,
                                      const std::vector<EnergyAppAggregate>& rows)
{
    if (!selectedBundleId) return nullptr;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const EnergyAppAggregate& row) { return row.bundleId == *selectedBundleId; });
    return found == rows.end() ? nullptr : &*found;
}

// Returns copies, so the result stays valid after the source rows are replaced. A share of 0.01 is
// listed, 0.0099 is not.
std::vector<EnergyAppAggregate> visibleConsumerRows(const std::vector<EnergyAppAggregate>& rows, bool developerMode)
{
    if (developerMode) return rows;
    std::vector<EnergyAppAggregate> listed;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(listed),
                 [](const EnergyAppAggregate& row) { return row.share >= kListedShare; });
    return listed;
}

// The strict comparison is the exact opposite of the one in visibleConsumerRows, so a row is
// either listed or counted here. Shares of 0.5, 0.01 and 0.004 give 1.
std::size_t hiddenConsumerCount(const std::vector<EnergyAppAggregate>& rows)
{
    return std::size_t(std::count_if(rows.begin(), rows.end(),
                                     [](const EnergyAppAggregate& row) { return row.share < kListedShare; }));
}

// Expects the full rows and not the filtered ones, in which nothing is below the limit and the
// disclaimer would never show. Developer mode is tested first, as it hides nothing. The count is
// cast to qint64 to go with the %lld in the text.
ConsumersFooter consumersFooter(const std::vector<EnergyAppAggregate>& rows, bool developerMode)
{
    if (developerMode)
        return {ConsumersFooter::Kind::developerCount,
                formatLocalized(localized(QStringLiteral("Developer mode: showing all %lld tracked apps"),
                                          "Developer mode: showing all N tracked apps"),
                                {qint64(rows.size())})};
    if (hiddenConsumerCount(rows) > 0)
        return {ConsumersFooter::Kind::disclaimer, localized(QStringLiteral("Only apps above 1% of total are shown."),
                                                             "Footer under the top energy consumers list")};
    return {};
}

double shareBarFraction(double share, double maxShare)
{
    // Written as a negation so that a NaN also ends here, before the division. Shares of 0.2 and
    // 0.4 give 0.5; a negative share is clamped to 0.
    if (!(maxShare > 0)) return 0;
    return std::clamp(share / maxShare, 0.0, 1.0);
}

QString relativeTime(const QDateTime& date, const QDateTime& now)
{
    // Whole seconds, truncated toward zero as the difference of two instants.
    const qint64 elapsed = date.msecsTo(now) / 1000;
    // 4999 ms truncate to 4 and still read "just now", while 5000 ms read "5s ago". A future date
    // gives a negative number and lands here too. Further on, 60 s become "1m ago" and 7260 s
    // "121m ago".
    if (elapsed <= 4) return localized(QStringLiteral("just now"), "Relative time, very recent");
    if (elapsed < 60)
        return formatLocalized(localized(QStringLiteral("%llds ago"), "Relative time, N seconds ago"), {elapsed});
    return formatLocalized(localized(QStringLiteral("%lldm ago"), "Relative time, N minutes ago"), {elapsed / 60});
}

QString historyDescription(const QDateTime& earliestSample, const QDateTime& now)
{
    // Counts full spans of 86400 seconds and not calendar dates: 47 hours are one day, 48 are two.
    const qint64 days = earliestSample.msecsTo(now) / 1000 / 86400;
    // The tables have no plural rules, so one day has a text of its own.
    if (days == 1) return localized(QStringLiteral("1 day of history collected"), "History description, one day");
    if (days > 1)
        return formatLocalized(
            localized(QStringLiteral("%lld days of history collected"), "N days of history collected"), {days});
    return localized(QStringLiteral("Less than a day of history collected"), "History description, under a day");
}

HeaderTexts headerTexts(const std::optional<QDateTime>& earliestSample, int totalSamples, std::size_t rowCount,
                        EnergyTimeWindow window, const QDateTime& now)
{
    HeaderTexts texts;
    // Both conditions are needed: an earliest sample with a count of 0 still reads as collecting.
    // In that case the second text stays unset as well.
    texts.history = earliestSample && totalSamples > 0
                        ? historyDescription(*earliestSample, now)
                        : localized(QStringLiteral("Collecting data…"), "Header collecting state");
    if (totalSamples > 0 && rowCount == 1)
        texts.appsTracked = formatLocalized(
            localized(QStringLiteral("1 app tracked in the last %@"), "One app tracked in the last <window>"),
            {window.displayName()});
    else if (totalSamples > 0)
        texts.appsTracked = formatLocalized(
            localized(QStringLiteral("%lld apps tracked in the last %@"), "N apps tracked in the last <window>"),
            {qint64(rowCount), window.displayName()});
    return texts;
}

QString topDrainersTitle(EnergyTimeWindow window)
{
    // The window's name is put in upper case after its lookup, to match the rest of the title.
    return formatLocalized(localized(QStringLiteral("TOP DRAINERS · %@"), "Top drainers header with window name"),
                           {window.displayName().toUpper()});
}

bool showsBatteryCost(const std::optional<double>& batteryMinutesCost)
{
    // An unknown cost counts as none; 0.99 is not shown, 1 is.
    return batteryMinutesCost && *batteryMinutesCost >= 1;
}

std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size)
{
    if (values.empty()) return {};
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    // The lower bound avoids dividing by zero when all values are equal; such a line then lies
    // flat on the bottom edge.
    const double range = std::max(*maxIt - *minIt, 0.0001);
    // A single value would divide by zero here, so it takes the full width, which index 0
    // multiplies away. Values 2, 4 and 6 in a box of 100 by 28 give a step of 50 and the points
    // (0, 28), (50, 14) and (100, 0).
    const double step = values.size() >= 2 ? size.width() / double(values.size() - 1) : size.width();
    std::vector<QPointF> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        points.emplace_back(double(i) * step, size.height() * (1 - (values[i] - *minIt) / range));
    return points;
}

// The peak colours the whole line, so one high value is enough. The limits belong to the upper
// colour: 10 is yellow, 30 orange, 60 red.
SystemColor sparklineColor(const std::vector<double>& values)
{
    const double maxV = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    if (maxV < 10) return SystemColor::green;
    if (maxV < 30) return SystemColor::yellow;
    if (maxV < 60) return SystemColor::orange;
    return SystemColor::red;
}

// Keeps the buckets' order and drops the rest of each bucket, so sparklinePoints spaces the values
// evenly by their index.
std::vector<double> seriesValues(const std::vector<EnergyBucket>& series)
{
    std::vector<double> values;
    values.reserve(series.size());
    for (const EnergyBucket& bucket : series)
        values.push_back(bucket.value);
    return values;
}

} // namespace energydashboard

} // namespace energyui
