/*
 * Checks the rules behind the app detail page as plain functions, without a page or a store: tile
 * texts and colours, explanation cards, which card is open, the peak label, the nearest bucket and
 * the names in the quit question. Most tests walk a table of inputs and expected results, and
 * SCOPED_TRACE names the row that failed. Small builders make the aggregates and hourly series,
 * while a fixed locale and time zone keep the expected times independent of the machine.
 */
#include "ui/energy/EnergyDashboardDetailRules.h"

#include "tests/ui/energy/EnergyDashboardTestSupport.h"
#include "ui/energy/QuitConfirmation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

using energydetail::StatKind;

// Passed explicitly to the functions that format a time, so the machine's own zone and region
// never enter the expected text.
const QTimeZone kUtc = QTimeZone::utc();
const QLocale kUs{QLocale::English, QLocale::UnitedStates};

// No battery minutes means the app had no cost on battery, which is not the same input as a cost
// of 0. Share is a fraction, so 0.25 is a quarter.
EnergyAppAggregate app(std::optional<double> batteryMinutes, double share = 0.25, double peak = 512)
{
    EnergyAppAggregate aggregate;
    aggregate.bundleId = QStringLiteral("com.example.orbit");
    aggregate.displayName = QStringLiteral("Orbit");
    aggregate.batteryMinutesCost = batteryMinutes;
    aggregate.share = share;
    aggregate.peakImpact = peak;
    return aggregate;
}

// Buckets an hour apart from 2024-12-15 15:00 UTC, one per value.
std::vector<EnergyBucket> series(std::initializer_list<double> values)
{
    std::vector<EnergyBucket> buckets;
    QDateTime at(QDate(2024, 12, 15), QTime(15, 0), kUtc);
    for (const double value : values) {
        buckets.push_back({at, value});
        // The value at index i sits at 15:00 plus i hours, so index 1 reads 4:00 PM and index 2
        // reads 5:00 PM in the peak labels below.
        at = at.addSecs(3600);
    }
    return buckets;
}

class EnergyDashboardDetailRulesTest : public testing::Test {
protected:
    EnglishTables english;
};

TEST_F(EnergyDashboardDetailRulesTest, TileValuesFormatTheAggregate)
{
    struct Case {
        const char* name;
        StatKind kind;
        EnergyAppAggregate aggregate;
        const char* value;
        SystemColor color;
    };
    // Has to read like a missing cost; it must not reach the rounding and come out as a number of
    // minutes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding comes before the split into hours: 59.6 becomes 60 minutes and so ~1h, not ~60m.
    // Shares gain decimals as they shrink: 0.1234 gives 12%, 0.05 gives 5.0% and 0.004 gives
    // 0.40%, while an exact 0 drops them. Peaks keep about three digits at first, 5.00, 42.3 and
    // 512, and then change unit: 2500 is 2.5k, 45000 is 45k.
    const Case cases[] = {
        {"under a minute", StatKind::battery, app(0.4), "<1m", SystemColor::orange},
        {"rounded minutes", StatKind::battery, app(45.6), "~46m", SystemColor::orange},
        {"rounding up to the hour", StatKind::battery, app(59.6), "~1h", SystemColor::orange},
        {"hours and minutes", StatKind::battery, app(90), "~1h 30m", SystemColor::orange},
        {"whole hours", StatKind::battery, app(120), "~2h", SystemColor::orange},
        {"no minutes on battery", StatKind::battery, app(std::nullopt), "On AC", SystemColor::gray},
        {"a cost that is not a number reads as none", StatKind::battery, app(nan), "On AC", SystemColor::gray},
        {"share from 10 %", StatKind::share, app(1, 0.1234), "12%", SystemColor::blue},
        {"share from 1 %", StatKind::share, app(1, 0.05), "5.0%", SystemColor::blue},
        {"share below 1 %", StatKind::share, app(1, 0.004), "0.40%", SystemColor::blue},
        {"no share", StatKind::share, app(1, 0), "0%", SystemColor::blue},
        {"small peak", StatKind::peak, app(1, 0, 5), "5.00", SystemColor::purple},
        {"tens", StatKind::peak, app(1, 0, 42.3), "42.3", SystemColor::purple},
        {"hundreds", StatKind::peak, app(1, 0, 512), "512", SystemColor::purple},
        {"thousands", StatKind::peak, app(1, 0, 2500), "2.5k", SystemColor::purple},
        {"tens of thousands", StatKind::peak, app(1, 0, 45000), "45k", SystemColor::purple},
        {"millions", StatKind::peak, app(1, 0, 2000000), "2.0M", SystemColor::purple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tile = energydetail::statTile(c.kind, c.aggregate);
        // Stops this test on a missing tile, because the next lines dereference it.
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->value, QString::fromUtf8(c.value));
        EXPECT_EQ(tile->color, c.color);
        // The accent is asked for separately from the tile, so the two could drift apart; the grey
        // On AC case is compared as well.
        EXPECT_EQ(energydetail::statAccent(c.kind, c.aggregate), c.color) << "the card takes the tile's colour";
    }
    EXPECT_FALSE(energydetail::statTile(StatKind::window, app(1))) << "the window's place has its own tile";
}

TEST_F(EnergyDashboardDetailRulesTest, ExplanationsFollowTheKindAndTheOnACCase)
{
    const auto battery = energydetail::statExplanation(StatKind::battery, app(30));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->symbol, QStringLiteral("battery.50"));
    EXPECT_EQ(battery->title, QStringLiteral("Battery cost"));
    EXPECT_TRUE(battery->body.startsWith(QStringLiteral("Time this app cost you")));

    // Same kind, but without battery minutes the symbol, title and body all change, so the
    // aggregate takes part in the choice and not just the kind.
    const auto onAC = energydetail::statExplanation(StatKind::battery, app(std::nullopt));
    ASSERT_TRUE(onAC);
    EXPECT_EQ(onAC->symbol, QStringLiteral("powerplug.fill"));
    EXPECT_EQ(onAC->title, QStringLiteral("On AC for this window"));
    EXPECT_TRUE(onAC->body.contains(QStringLiteral("You've been on AC for this whole window")));

    EXPECT_EQ(energydetail::statExplanation(StatKind::share, app(1))->title, QStringLiteral("Share of total"));
    EXPECT_EQ(energydetail::statExplanation(StatKind::peak, app(1))->symbol, QStringLiteral("flame.fill"));
    // The window kind has no explanation either, so a caller must handle an empty result.
    EXPECT_FALSE(energydetail::statExplanation(StatKind::window, app(1)));

    // The sentence is made from the tile's label, with the name in lower case inside it.
    EXPECT_EQ(energydetail::statTileHelp(energydetail::statTile(StatKind::battery, app(1))->label),
              QStringLiteral("Tap to learn what battery cost means"));
}

TEST_F(EnergyDashboardDetailRulesTest, ATapOpensClosesOrReplacesTheOneOpenCard)
{
    using energydetail::toggledStat;
    // The arguments are the open card and the tapped tile, and the result is the card open
    // afterwards. Nothing is stored, so the caller has to keep the result.
    EXPECT_EQ(toggledStat(std::nullopt, StatKind::battery), StatKind::battery);
    EXPECT_EQ(toggledStat(StatKind::battery, StatKind::battery), std::nullopt);
    EXPECT_EQ(toggledStat(StatKind::share, StatKind::peak), StatKind::peak);

    // Each kind must survive the trip to its raw value and back, the window included although it
    // has no card.
    for (const StatKind kind : {StatKind::battery, StatKind::share, StatKind::peak, StatKind::window})
        EXPECT_EQ(energydetail::statKindFromRawValue(energydetail::rawValue(kind)), kind);
    // Raw values are matched with their case: a capital letter makes the text unknown and gives no
    // kind, not a default one.
    EXPECT_EQ(energydetail::statKindFromRawValue(QStringLiteral("Battery")), std::nullopt);
}

TEST_F(EnergyDashboardDetailRulesTest, PeakLabelNamesTheEarliestPositiveMaximum)
{
    struct Case {
        const char* name;
        std::vector<EnergyBucket> buckets;
        std::optional<QString> label;
    };
    // A label needs a value above zero, so empty, all-zero and negative series give none. In the
    // tie 2500 stands at indexes 1 and 3, and the earlier one wins: 15:00 + 1 h = 4:00 PM.
    // Comparisons with a NaN are false, so a search that started from the first value would stay
    // stuck on it; here index 1 with 5 must win.
    const Case cases[] = {
        {"empty series", {}, std::nullopt},
        {"all zero", series({0, 0, 0}), std::nullopt},
        {"all negative", series({-3, -1}), std::nullopt},
        {"one positive among zeros", series({0, 0, 42.3, 0}), QStringLiteral("Peak: 42.3 at 5:00\u202fPM")},
        {"a tie: the earlier bucket", series({1, 2500, 7, 2500}), QStringLiteral("Peak: 2.5k at 4:00\u202fPM")},
        {"not a number never peaks", series({std::nan(""), 5}), QStringLiteral("Peak: 5.00 at 4:00\u202fPM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> label = energydetail::peakLabel(c.buckets, kUs, kUtc);
        // Locales differ on the space before AM/PM; compare with a plain one.
        if (label) label->replace(QChar(0x202f), QChar(' '));
        std::optional<QString> expected = c.label;
        // The expected texts are written with the narrow space, so they need the same replacement
        // as the label.
        if (expected) expected->replace(QChar(0x202f), QChar(' '));
        EXPECT_EQ(label, expected);
    }
}

TEST_F(EnergyDashboardDetailRulesTest, PeakTimeIsATimeOfDayWhileTheReadoutAlsoNamesTheDay)
{
    // A 30-day series: buckets a day apart.
    std::vector<EnergyBucket> days;
    // The single high value is the last: 16 November plus 29 days is 15 December, the day the
    // read-out must name and the peak label leaves out.
    for (int i = 0; i < 30; ++i)
        days.push_back({QDateTime(QDate(2024, 11, 16).addDays(i), QTime(15, 45), kUtc), i == 29 ? 9.0 : 1.0});
    // A missing label turns into an empty string, which fails the comparison below instead of
    // being dereferenced.
    QString peak = energydetail::peakLabel(days, kUs, kUtc).value_or(QString());
    peak.replace(QChar(0x202f), QChar(' '));
    EXPECT_EQ(peak, QStringLiteral("Peak: 9.00 at 3:45 PM"));
    QString readout = energydetail::readoutTime(days.back().ts, kUs, kUtc);
    readout.replace(QChar(0x202f), QChar(' '));
    EXPECT_EQ(readout, QStringLiteral("Dec 15, 3:45 PM"));
    // A locale whose short style has seconds still speaks in minutes.
    EXPECT_EQ(energydetail::peakLabel(days, QLocale::c(), kUtc), QStringLiteral("Peak: 9.00 at 15:45"));
}

TEST_F(EnergyDashboardDetailRulesTest, NearestBucketPrefersTheEarlierOfTwoEquallyNear)
{
    // Buckets stand at 0, 3600 and 7200 seconds from the first, with distinct values so that the
    // value tells which bucket was chosen.
    const std::vector<EnergyBucket> buckets = series({1, 2, 3});
    const QDateTime first = buckets[0].ts;
    struct Case {
        const char* name;
        QDateTime at;
        std::optional<double> value;
    };
    // At 1800 seconds both neighbours are 1800 away and the earlier wins; at 1801 the second is
    // nearer, 1799 against 1801. Times outside the series take the end bucket however far off they
    // are, but an invalid time takes none.
    const Case cases[] = {
        {"on a bucket", first.addSecs(3600), 2},     {"just past halfway", first.addSecs(1801), 2},
        {"exactly halfway", first.addSecs(1800), 1}, {"before the first", first.addSecs(-7200), 1},
        {"after the last", first.addDays(3), 3},     {"no time", QDateTime(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto nearest = energydetail::nearestBucket(buckets, c.at);
        EXPECT_EQ(nearest ? std::optional(nearest->value) : std::nullopt, c.value);
    }
    EXPECT_EQ(energydetail::nearestBucket({}, first), std::nullopt);
}

TEST_F(EnergyDashboardDetailRulesTest, QuitNamesTheRelatedAppsOnlyWhenTheAppItselfDoesNotRun)
{
    // Builds a list of running apps from identifier and name pairs, with process ids counting up
    // from 100 so that no two entries share one.
    const auto running = [](std::initializer_list<std::pair<const char*, const char*>> apps) {
        std::vector<platform::RunningApplication> list;
        std::int64_t pid = 100;
        for (const auto& [id, name] : apps)
            list.push_back({pid++, QString::fromLatin1(id), QString::fromLatin1(name), {}});
        return list;
    };
    const QString orbit = QStringLiteral("com.example.orbit");
    // Three results to keep apart: no value means there is nothing to quit, an empty list means
    // the app itself runs, and a filled list names relatives that run without it.
    EXPECT_EQ(quitOtherApps(running({{"com.other", "Other"}}), orbit), std::nullopt) << "nothing to quit";
    // The helper runs too but is not named, because the app's own process decides the case.
    EXPECT_EQ(quitOtherApps(running({{"com.example.orbit", "Orbit"}, {"com.example.orbit.helper", "Helper"}}), orbit),
              QStringList())
        << "the app itself runs";
    // Related goes both ways along the dotted identifier: the helper extends the app's, and
    // com.example is a prefix of it.
    EXPECT_EQ(quitOtherApps(running({{"com.example.orbit.helper", "Helper"}, {"com.example", ""}}), orbit),
              QStringList({QStringLiteral("Helper"), QStringLiteral("com.example")}))
        << "a child and a parent, the nameless one by its identifier";
}

} // namespace
