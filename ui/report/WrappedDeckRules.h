#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/report/WrappedReport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLocale;

namespace report {

// The rules of the report's card deck and its cards, kept apart from the widgets so they are tested without pixels.

// The nine cards, in the deck's order.
enum class WrappedCard { intro, totalEnergy, topDrainer, cycles, peakHour, busiestMonth, leaderboard, health, share };
inline constexpr std::array<WrappedCard, 9> kAllWrappedCards{
    WrappedCard::intro,       WrappedCard::totalEnergy, WrappedCard::topDrainer,
    WrappedCard::cycles,      WrappedCard::peakHour,    WrappedCard::busiestMonth,
    WrappedCard::leaderboard, WrappedCard::health,      WrappedCard::share};
inline constexpr int kLastWrappedStep = static_cast<int>(kAllWrappedCards.size()) - 1;

struct WrappedCardStyle {
    kit::SymbolName symbol;
    kit::SystemColor tint = kit::SystemColor::yellow;
    QString kicker; // already localized
};
// The cards' kicker rows and accents. Each card's style is made the first time it is asked for (its kicker looked
// up then) and kept by this object: the report window owns one for the life of the process and hands it to every
// deck, so a card shows the same kicker on every visit. Main thread.
class WrappedCardStyles {
public:
    const WrappedCardStyle& style(WrappedCard card) const;

private:
    mutable std::array<std::optional<WrappedCardStyle>, kAllWrappedCards.size()> styles_;
};

// Where the deck is and what its two buttons and keys do. Steps are 0…8; nothing moves past either end.
class WrappedDeckState {
public:
    enum class Outcome { moved, dismiss, nothing };

    int step() const { return step_; }
    WrappedCard card() const { return kAllWrappedCards[static_cast<std::size_t>(step_)]; }
    bool hasBack() const { return step_ > 0; }
    bool isLast() const { return step_ == kLastWrappedStep; }
    // The next button and Return: one step on, or on the last card a request to close (the step stays).
    Outcome next();
    // The back button and Left Arrow: one step back; nothing on the first card.
    Outcome back();

private:
    int step_ = 0;
};

// The fill opacity of progress segment `index` at `step`.
double wrappedSegmentOpacity(int index, int step);

// Full iPhone charges the energy equals (50,000 J each), halves away from zero, at least 1. A non-finite or huge
// energy counts as 1 and the largest whole number respectively.
std::int64_t wrappedIPhoneCharges(double joules);
struct WrappedChargeSymbols {
    int shown = 0;          // the symbols drawn, at most 10
    std::int64_t extra = 0; // the "+N" label's number; 0 for no label
    bool operator==(const WrappedChargeSymbols&) const = default;
};
WrappedChargeSymbols wrappedChargeSymbols(std::int64_t charges);
// The entrance delay of the charges row's symbol `index` (and of the "+N" label at index `shown`).
double wrappedChargeSymbolDelay(int index);
// Digits after the decimal mark of the energy figure: 0 for joules, 1 for kilo- and megajoules.
int wrappedEnergyDecimals(const QString& unit);

// The leaderboard: one row per app, its bar a fraction of the first app's energy.
struct WrappedLeaderboardEntry {
    int rank = 0;
    WrappedReport::AppSummary app;
    double fraction = 0; // not clamped; a non-finite quotient (the first app at 0 J) is 0
    QString energyLabel;
    double entranceDelay = 0;
};
std::vector<WrappedLeaderboardEntry> wrappedLeaderboard(const WrappedReport& report);

// The month name of the busiest month card, `peakMonth` brought into 1…12, in the locale's calendar language.
QString wrappedMonthName(int peakMonth, const QLocale& locale);
// The month chart's labels, the same in every language.
QStringList wrappedMonthInitials();

// "%lld cycles · %@ of %@ mAh": the cycles as plain digits, the capacities with the locale's grouping.
QString wrappedHealthCyclesLine(const WrappedReport::BatterySnapshot& snapshot, const QLocale& locale);
// The report's year, plain digits without grouping in any locale.
QString wrappedYearText(int year);

} // namespace report
