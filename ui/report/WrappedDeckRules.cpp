/*
 * Decides what the report's cards show and how the deck moves between them, without drawing
 * anything. The deck state holds one step, which is also the card's position in kAllWrappedCards,
 * and its next and back calls tell the caller whether to show another card, close or do nothing.
 * The free functions keep no state: they turn report figures into counts, labels, fractions and
 * delays. Card styles are made on demand and cached in their own object.
 */
#include "ui/report/WrappedDeckRules.h"

#include "foundation/Localized.h"
#include "ui/report/WrappedTexts.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace foundation;
using namespace kit;

namespace report {

namespace {

WrappedCardStyle makeStyle(WrappedCard card)
{
    switch (card) {
    case WrappedCard::intro:
        return {"bolt.batteryblock.fill"_sym, SystemColor::yellow, localized("AMBREL WRAPPED", "Wrapped card kicker")};
    case WrappedCard::totalEnergy:
        return {"bolt.fill"_sym, SystemColor::orange, localized("TOTAL ENERGY", "Wrapped card kicker")};
    case WrappedCard::topDrainer:
        return {"flame.fill"_sym, SystemColor::red, localized("YOUR #1 ENERGY HOG", "Wrapped card kicker")};
    case WrappedCard::cycles:
        return {"arrow.triangle.2.circlepath"_sym, SystemColor::green,
                localized("CHARGE CYCLES", "Wrapped card kicker")};
    case WrappedCard::peakHour:
        return {"clock.fill"_sym, SystemColor::blue, localized("YOUR POWER HOUR", "Wrapped card kicker")};
    case WrappedCard::busiestMonth:
        return {"calendar"_sym, SystemColor::purple, localized("BUSIEST MONTH", "Wrapped card kicker")};
    case WrappedCard::leaderboard:
        return {"trophy.fill"_sym, SystemColor::yellow, localized("TOP FIVE DRAINERS", "Wrapped card kicker")};
    case WrappedCard::health:
        return {"heart.fill"_sym, SystemColor::pink, localized("BATTERY HEALTH", "Wrapped card kicker")};
    case WrappedCard::share:
        return {"person.2.fill"_sym, SystemColor::teal, localized("COMPARE WITH OTHERS", "Wrapped card kicker")};
    }
    return {};
}

} // namespace

// Fills the card's slot on first use; the array is mutable so that this const call can write it,
// and no lock guards it. A filled slot is not replaced, so the returned reference stays valid as
// long as this object. The enum value is the array index.
const WrappedCardStyle& WrappedCardStyles::style(WrappedCard card) const
{
    auto& slot = styles_[static_cast<std::size_t>(card)];
    if (!slot) slot = makeStyle(card);
    return *slot;
}

WrappedDeckState::Outcome WrappedDeckState::next()
{
    if (isLast()) return Outcome::dismiss;
    ++step_;
    return Outcome::moved;
}

WrappedDeckState::Outcome WrappedDeckState::back()
{
    if (!hasBack()) return Outcome::nothing;
    --step_;
    return Outcome::moved;
}

double wrappedSegmentOpacity(int index, int step)
{
    return index <= step ? 0.85 : 0.15;
}

// 125,000 J is 2.5 charges and gives 3; 10,000 J rounds to 0 and gives 1.
std::int64_t wrappedIPhoneCharges(double joules)
{
    const double rounded = std::round(joules / 50000.0);
    if (!(rounded >= 1)) return 1; // NaN included
    // The cut lies just below the int64_t maximum of about 9.22e18, because casting a double
    // outside the integer's range is undefined.
    if (rounded >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(rounded);
}

// 13 charges give 10 symbols and an extra of 3; 4 charges give 4 and 0. A negative count gives 0
// for both.
WrappedChargeSymbols wrappedChargeSymbols(std::int64_t charges)
{
    const std::int64_t shown = std::clamp<std::int64_t>(charges, 0, 10);
    return {static_cast<int>(shown), std::max<std::int64_t>(0, charges - shown)};
}

double wrappedChargeSymbolDelay(int index)
{
    return 0.3 + 0.05 * index;
}

int wrappedEnergyDecimals(const QString& unit)
{
    return unit == QLatin1String("J") ? 0 : 1;
}

std::vector<WrappedLeaderboardEntry> wrappedLeaderboard(const WrappedReport& report)
{
    // The 1.0 only avoids calling front() on an empty list; the loop then has no rows to divide.
    const double reference = report.topApps.empty() ? 1.0 : report.topApps.front().totalEnergyJoules;
    std::vector<WrappedLeaderboardEntry> rows;
    for (std::size_t i = 0; i < report.topApps.size(); ++i) {
        const WrappedReport::AppSummary& app = report.topApps[i];
        const double fraction = app.totalEnergyJoules / reference;
        // Ranks count from 1, and rows enter 0.08 s apart: 0.12 s for the first, 0.44 s for the
        // fifth.
        rows.push_back({static_cast<int>(i) + 1, app, std::isfinite(fraction) ? fraction : 0.0,
                        wrappedEnergyText(app.totalEnergyJoules).text, 0.12 + 0.08 * static_cast<double>(i)});
    }
    return rows;
}

QString wrappedMonthName(int peakMonth, const QLocale& locale)
{
    // A month of 0 reads as January and 13 as December.
    return locale.standaloneMonthName(std::clamp(peakMonth, 1, 12), QLocale::LongFormat);
}

QStringList wrappedMonthInitials()
{
    return {QStringLiteral("J"), QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("A"),
            QStringLiteral("M"), QStringLiteral("J"), QStringLiteral("J"), QStringLiteral("A"),
            QStringLiteral("S"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("D")};
}

QString wrappedHealthCyclesLine(const WrappedReport::BatterySnapshot& snapshot, const QLocale& locale)
{
    // The arguments must keep the order of the placeholders. The capacities go in as finished
    // strings so that the given locale groups their digits.
    return formatLocalized(localized("%lld cycles \u00B7 %@ of %@ mAh", ""),
                           {snapshot.cycleCount, locale.toString(snapshot.currentCapacityMAh),
                            locale.toString(snapshot.designCapacityMAh)});
}

QString wrappedYearText(int year)
{
    return QString::number(year);
}

} // namespace report
