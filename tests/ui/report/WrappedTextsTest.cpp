/*
 * Checks the wrapped report's text helpers against exact strings, units, symbols and colours,
 * mostly at the edges where one band gives way to the next. Energy needs no translation table,
 * while the other tests first create a ReportTables object, because the strings they compare are
 * looked up in the table it sets up. Expected strings are spelled out in full, so a changed
 * translation, rounding rule or band limit shows up here as a failing row.
 */
#include "ui/report/WrappedTexts.h"
#include "tests/ui/report/ReportTestSupport.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

using namespace foundation;

using namespace report;
using namespace kit;

namespace {

TEST(WrappedTextsTest, EnergyBandsAndTheirNumberForms)
{
    struct Case {
        double joules;
        WrappedEnergyText expected;
    };
    // Below 1000 J the text drops the fraction, so 999.9 shows 999 and -0.4 shows 0 with no minus
    // sign. From 1000 the value is divided and rounded: 615600 / 1000 = 615.6 shows 616. MJ keeps
    // one decimal. NaN comes back as a plain zero.
    const Case cases[] = {
        {999.9, {999.9, "J", "999 J"}},
        {0, {0, "J", "0 J"}},
        {-5.5, {-5.5, "J", "-5 J"}},
        {-0.4, {-0.4, "J", "0 J"}},
        {1000, {1, "kJ", "1 kJ"}},
        {2500, {2.5, "kJ", "2 kJ"}}, // exact halves go to even, as printf does
        {3500, {3.5, "kJ", "4 kJ"}},
        {615600, {615.6, "kJ", "616 kJ"}},
        {999999, {999.999, "kJ", "1000 kJ"}}, // the band is chosen before rounding
        {1000000, {1, "MJ", "1.0 MJ"}},
        {31400000, {31.4, "MJ", "31.4 MJ"}},
        {std::nan(""), {0, "J", "0 J"}},
    };
    for (const Case& c : cases) {
        const WrappedEnergyText text = wrappedEnergyText(c.joules);
        // The value comes from a division, so it is compared within a few units in the last place
        // rather than bit for bit.
        EXPECT_DOUBLE_EQ(text.value, c.expected.value) << c.joules;
        EXPECT_EQ(text.unit, c.expected.unit) << c.joules;
        EXPECT_EQ(text.text, c.expected.text) << c.joules;
    }
}

TEST(WrappedTextsTest, DurationsUseTheMinutesKeyBelowTwoHours)
{
    ReportTables english;
    const QLocale locale(QStringLiteral("en"));
    // Hours are whole and the rest is dropped: 179 = 2 x 60 + 59 shows 2, and 7259 = 120 x 60 + 59
    // shows 120.
    EXPECT_EQ(wrappedDurationText(119, locale), "119 min");
    EXPECT_EQ(wrappedDurationText(0, locale), "0 min");
    EXPECT_EQ(wrappedDurationText(120, locale), "2 hours");
    EXPECT_EQ(wrappedDurationText(179, locale), "2 hours");
    EXPECT_EQ(wrappedDurationText(7259, locale), "120 hours");
    EXPECT_EQ(wrappedDurationText(600000, locale), "10,000 hours");
    // The locale decides the digit grouping and the table decides the words, so a German locale
    // over the English table mixes the two.
    EXPECT_EQ(wrappedDurationText(600000, QLocale(QStringLiteral("de"))), "10.000 hours");

    // Created while the English table is still alive; the lookups below must take the German
    // words.
    ReportTables german(AppLanguage::de);
    EXPECT_EQ(wrappedDurationText(90, QLocale(QStringLiteral("de"))), "90 Min.");
    EXPECT_EQ(wrappedDurationText(600000, QLocale(QStringLiteral("de"))), "10.000 Stunden");
}

TEST(WrappedTextsTest, HoursOnTheTwelveHourClock)
{
    ReportTables english;
    // Midnight and noon both show 12, and 13 shows 13 - 12 = 1.
    const std::pair<int, const char*> cases[] = {{0, "12 AM"},  {9, "9 AM"},  {11, "11 AM"},
                                                 {12, "12 PM"}, {13, "1 PM"}, {23, "11 PM"}};
    for (const auto& [hour, text] : cases)
        EXPECT_EQ(wrappedHourText(hour), text) << hour;
    // An hour below zero is not wrapped round to the evening before; it keeps its number and gets
    // AM.
    EXPECT_EQ(wrappedHourText(-3), "-3 AM");
}

TEST(WrappedTextsTest, PeakHourBlurbsByBand)
{
    ReportTables english;
    const QString owl = QStringLiteral("A night owl. Your Mac glows while the world sleeps. \U0001F989");
    const QString bird = QStringLiteral("An early bird. The Mac's awake before the coffee. \u2615\uFE0F");
    // Hours outside the day, -1 and 24, fall through to the same text as the late hours.
    const std::pair<int, QString> cases[] = {
        {4, owl},
        {5, bird},
        {8, bird},
        {9, "Peak morning focus. This is when the work gets done."},
        {12, "Lunch-and-laptop kind of person, huh?"},
        {13, "Lunch-and-laptop kind of person, huh?"},
        {17, QStringLiteral("Afternoon grind \u2014 your most productive stretch.")},
        {21, "An evening worker. The best ideas come after dark."},
        {22, owl},
        {-1, owl},
        {24, owl},
    };
    for (const auto& [hour, text] : cases)
        EXPECT_EQ(wrappedPeakHourBlurb(hour), text) << hour;
}

TEST(WrappedTextsTest, HealthCategoriesByBand)
{
    ReportTables english;
    // 101 lands in the lowest band, not the highest: the top band has an upper limit, and what no
    // band takes ends up in the last one.
    const std::tuple<int, const char*, SystemColor> cases[] = {
        {100, "Excellent shape", SystemColor::green}, {90, "Excellent shape", SystemColor::green},
        {89, "Healthy", SystemColor::green},          {70, "Aging gracefully", SystemColor::yellow},
        {60, "Worth watching", SystemColor::orange},  {59, "Consider servicing", SystemColor::red},
        {101, "Consider servicing", SystemColor::red}};
    for (const auto& [percent, title, color] : cases) {
        const WrappedHealthCategory category = wrappedHealthCategory(percent);
        EXPECT_EQ(category.title, title) << percent;
        EXPECT_EQ(category.color, color) << percent;
        EXPECT_FALSE(category.recommendation.isEmpty());
    }
    EXPECT_EQ(wrappedHealthCategory(87).symbol, "heart.fill"_sym);
    EXPECT_EQ(wrappedHealthCategory(12).symbol, "exclamationmark.octagon.fill"_sym);
}

} // namespace
