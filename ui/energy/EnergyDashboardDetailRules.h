#pragma once

#include "energy/EnergyModels.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>
#include <vector>

namespace energyui {

// What one app's detail page of the App Usage page shows, as plain functions of its aggregate: the tiles' texts and
// colours, the explanation cards, the chart's peak label and hover choice. Texts are looked up in the current
// language on every call; times are formatted in the locale and zone handed in.
namespace energydetail {

// The four places of the tile row; only the first three have a tile of figures and an explanation.
enum class StatKind { battery, share, peak, window };
// "battery", "share", "peak", "window"; none for any other text.
QString rawValue(StatKind kind);
std::optional<StatKind> statKindFromRawValue(const QString& raw);

// One tile of figures.
struct StatTileTexts {
    QString icon; // system symbol name
    QString label;
    QString value;
    kit::SystemColor color = kit::SystemColor::gray;
    bool operator==(const StatTileTexts&) const = default;
};
// Battery cost ("On AC" in gray without minutes on battery), share of total, peak score; the window place has none.
std::optional<StatTileTexts> statTile(StatKind kind, const energy::EnergyAppAggregate& app);
// The tile's help text: "Tap to learn what <label in lower case> means".
QString statTileHelp(const QString& label);
// The kind's accent: orange (gray on AC), blue, purple; gray for the window place.
kit::SystemColor statAccent(StatKind kind, const energy::EnergyAppAggregate& app);
// A tap on a tile: the same kind closes its card, another opens its own instead.
std::optional<StatKind> toggledStat(const std::optional<StatKind>& expanded, StatKind tapped);

// The card under the tiles for the open kind.
struct StatExplanation {
    QString symbol;
    QString title;
    QString body;
    bool operator==(const StatExplanation&) const = default;
};
// None for the window place.
std::optional<StatExplanation> statExplanation(StatKind kind, const energy::EnergyAppAggregate& app);

// The highest bucket of the series (values that are not finite left out), the earliest among equal ones; none for an
// empty series and when that highest value is not above 0.
std::optional<energy::EnergyBucket> peakBucket(const std::vector<energy::EnergyBucket>& series);
// "Peak: <score> at <time of day, short style>" of peakBucket(); none without a positive peak. The two fixed
// fragments are not translated.
std::optional<QString> peakLabel(const std::vector<energy::EnergyBucket>& series, const QLocale& locale,
                                 const QTimeZone& zone);
// The bucket whose start is nearest to `at`, the earlier of two equally near; none for an empty series.
std::optional<energy::EnergyBucket> nearestBucket(const std::vector<energy::EnergyBucket>& series, const QDateTime& at);
// The locale's short time of day, without seconds where its short style has them.
QString shortTimeOfDay(const QTime& time, const QLocale& locale);
// The read-out's time: abbreviated month, day, and the short time of day ("Dec 15, 3:45 PM" in US English).
QString readoutTime(const QDateTime& at, const QLocale& locale, const QTimeZone& zone);

} // namespace energydetail

} // namespace energyui
