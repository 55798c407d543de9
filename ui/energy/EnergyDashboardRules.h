#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace energyui {

// What the App Usage page shows, as plain functions of its state: the views only lay these out. Texts are looked up
// in the current language on every call; "now" is always handed in, so none of these reads a clock.
namespace energydashboard {

// Share below which a consumer is left out of the list (unless developer mode is on); exactly this share is listed.
inline constexpr double kListedShare = 0.01;
// Rows of the RIGHT NOW and TOP DRAINERS cards.
inline constexpr std::size_t kCardRows = 5;
// The dashboard's store read.
inline constexpr int kTopAppsLimit = 50;

// Which of the page's four faces shows, decided in this order.
enum class PageState {
    unavailable, // the sampler has not found the system's per-app energy statistics
    detail,      // the selected app is among the rows
    empty,       // no stored rows and no live rows
    dashboard,
};
PageState pageState(bool samplerAvailable, const std::optional<QString>& selectedBundleId,
                    const std::vector<energy::EnergyAppAggregate>& rows,
                    const std::vector<energy::LiveEnergyRow>& liveTop);
// The first row of that bundle identifier; null when there is none (the selection is then kept but not shown).
const energy::EnergyAppAggregate* selectedRow(const std::optional<QString>& selectedBundleId,
                                              const std::vector<energy::EnergyAppAggregate>& rows);

// The consumers list: every row with developer mode on, else those with at least kListedShare, in their order.
std::vector<energy::EnergyAppAggregate> visibleConsumerRows(const std::vector<energy::EnergyAppAggregate>& rows,
                                                            bool developerMode);
// Rows below kListedShare.
std::size_t hiddenConsumerCount(const std::vector<energy::EnergyAppAggregate>& rows);

// The list's footer.
struct ConsumersFooter {
    enum class Kind { none, disclaimer, developerCount };
    Kind kind = Kind::none;
    QString text;
    bool operator==(const ConsumersFooter&) const = default;
};
ConsumersFooter consumersFooter(const std::vector<energy::EnergyAppAggregate>& rows, bool developerMode);

// The first kCardRows of a card's list, in their order.
template <typename Row> std::vector<Row> cardRows(const std::vector<Row>& rows)
{
    return std::vector<Row>(rows.begin(), rows.begin() + std::ptrdiff_t(std::min(rows.size(), kCardRows)));
}
// A share bar's filled part of its track: share ÷ the card's largest (its first row's) share, at most 1; 0 when
// that largest share is not above 0.
double shareBarFraction(double share, double maxShare);

// "just now" up to 4 s (also for a time in the future), seconds up to 59, then whole minutes without an hour form.
QString relativeTime(const QDateTime& date, const QDateTime& now);
// Whole days since the earliest sample; under one (or a clock set back) "Less than a day of history collected".
QString historyDescription(const QDateTime& earliestSample, const QDateTime& now);

// The header's left side.
struct HeaderTexts {
    QString history;
    std::optional<QString> appsTracked; // with the "•" before it; only while the store holds samples
    bool operator==(const HeaderTexts&) const = default;
};
HeaderTexts headerTexts(const std::optional<QDateTime>& earliestSample, int totalSamples, std::size_t rowCount,
                        energy::EnergyTimeWindow window, const QDateTime& now);

// "TOP DRAINERS · 24H", the window's name in upper case.
QString topDrainersTitle(energy::EnergyTimeWindow window);
// A drainer shows its battery cost (over the share) from one minute on, else its share alone.
bool showsBatteryCost(const std::optional<double>& batteryMinutesCost);

// A sparkline's points in a box of `size` (y down): each line has its own scale, its smallest value on the bottom
// edge and its largest on the top; one value sits at x 0. Empty for no values.
std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size);
// Green below 10, yellow below 30, orange below 60, red from there, by the largest value (0 without values).
kit::SystemColor sparklineColor(const std::vector<double>& values);
std::vector<double> seriesValues(const std::vector<energy::EnergyBucket>& series);

} // namespace energydashboard

} // namespace energyui
