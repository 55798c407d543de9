/*
 * Pins down the rules that turn battery readings into the icons, colours, labels and figures of
 * the detail view. The functions are called with plain values, without a widget, and mostly
 * through tables with a row on each side of a bound. Status rules share one row type and one
 * comparison, while the text rules are compared as whole strings. One test switches the process's
 * numeric locale and puts it back before it compares.
 */
#include "ui/dropdown/battery/BatteryDetailRules.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

using namespace kit;
using namespace dropdownbattery;

namespace {

// Shown in place of a figure when there is no usable reading, for instance a cycle count or
// capacity of 0 or less, or a temperature of exactly 0.
const QString kDash = QStringLiteral("\u2014");

// The name only labels a failing row and is never compared. Tests that trace by the input value
// leave it empty.
struct StatusRow {
    const char* name;
    SymbolName icon;
    SystemColor color;
    const char* label;
    const char* advice;
};

void expectStatus(const DetailStatus& got, const StatusRow& want)
{
    // Compared as text, so a failure prints the two symbol names.
    EXPECT_EQ(got.icon.toString(), want.icon.toString());
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.label, QString::fromUtf8(want.label));
    EXPECT_EQ(got.advice, QString::fromUtf8(want.advice));
}

// Both bounds belong to the better grade: 80 is still Good and 60 still Fair, while 79 and 59 fall
// one grade. Missing data wins over the number, so 100 without data is a dash, whereas 0 with data
// is a real "0%".
TEST(BatteryDetailRules, HealthStatusAtEveryBound)
{
    struct Case {
        bool hasData;
        std::int64_t health;
        StatusRow want;
        const char* percent;
        // Whether healthAdviceLine returns text. That is not the same as the status having advice:
        // Good carries "No action needed", yet its advice line is empty.
        bool advice;
    };
    const Case cases[] = {
        {false, 100, {"no data", "questionmark.circle.fill"_sym, SystemColor::secondaryLabel, "—", ""}, "—", false},
        {true,
         100,
         {"100", "checkmark.circle.fill"_sym, SystemColor::green, "Good", "No action needed"},
         "100%",
         false},
        {true, 80, {"80", "checkmark.circle.fill"_sym, SystemColor::green, "Good", "No action needed"}, "80%", false},
        {true,
         79,
         {"79", "exclamationmark.triangle.fill"_sym, SystemColor::yellow, "Fair",
          "Consider servicing your battery with Apple"},
         "79%",
         true},
        {true,
         60,
         {"60", "exclamationmark.triangle.fill"_sym, SystemColor::yellow, "Fair",
          "Consider servicing your battery with Apple"},
         "60%",
         true},
        {true,
         59,
         {"59", "xmark.circle.fill"_sym, SystemColor::red, "Service Needed", "Apple recommends service"},
         "59%",
         true},
        {true,
         0,
         {"0 with data", "xmark.circle.fill"_sym, SystemColor::red, "Service Needed", "Apple recommends service"},
         "0%",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.name);
        expectStatus(healthStatus(c.hasData, c.health), c.want);
        EXPECT_EQ(healthPercentText(c.hasData, c.health), QString::fromUtf8(c.percent));
        EXPECT_EQ(healthAdviceLine(c.hasData, c.health).isEmpty(), !c.advice);
    }
}

TEST(BatteryDetailRules, HealthBarFillsItsShareAndNeverLeavesTheTrack)
{
    // The width is the track times the percentage: 87 of 200 gives 174. A health of 150 is held at
    // the full 280 instead of running past the end.
    EXPECT_EQ(healthFillWidth(true, 100, 280), 280);
    EXPECT_EQ(healthFillWidth(true, 87, 200), 174);
    EXPECT_EQ(healthFillWidth(true, 0, 280), 0);
    EXPECT_EQ(healthFillWidth(false, 90, 280), 0) << "only the track without health data";
    EXPECT_EQ(healthFillWidth(true, 150, 280), 280);
}

TEST(BatteryDetailRules, CycleCountTextAgainstTheRatedThousand)
{
    // Zero and negative counts mean no reading. From 1 upwards the count is printed as it is, even
    // beyond the rated 1000.
    EXPECT_EQ(cycleCountText(0), kDash);
    EXPECT_EQ(cycleCountText(-3), kDash);
    EXPECT_EQ(cycleCountText(1), QStringLiteral("1/1000"));
    EXPECT_EQ(cycleCountText(412), QStringLiteral("412/1000"));
    EXPECT_EQ(cycleCountText(1234), QStringLiteral("1234/1000")) << "no grouping, no cap";
}

// Each upper bound still belongs to the cooler grade: 35 is Normal and 35.01 Warm, 45 is Warm and
// 45.01 Hot, 55 is Hot and 55.01 Critical. A temperature of 0 is graded Normal here, although
// celsiusText prints a dash for it.
TEST(BatteryDetailRules, TemperatureStatusAtEveryBound)
{
    const StatusRow normal{"", "checkmark.circle.fill"_sym, SystemColor::green, "Normal", "Optimal performance"};
    const StatusRow warm{"", "exclamationmark.triangle.fill"_sym, SystemColor::yellow, "Warm", "Monitor usage"};
    const StatusRow hot{"", "flame.fill"_sym, SystemColor::orange, "Hot", "Close intensive apps"};
    const StatusRow critical{"", "exclamationmark.octagon.fill"_sym, SystemColor::red, "Critical",
                             "Shut down immediately"};
    const std::pair<double, const StatusRow*> cases[] = {
        {0, &normal},  {30, &normal}, {35, &normal}, {35.01, &warm},     {37.5, &warm},     {45, &warm},
        {45.01, &hot}, {50, &hot},    {55, &hot},    {55.01, &critical}, {55.1, &critical}, {90, &critical},
    };
    for (const auto& [t, want] : cases) {
        SCOPED_TRACE(t);
        expectStatus(temperatureStatus(t), *want);
    }
}

TEST(BatteryDetailRules, CelsiusWithFahrenheitBeneathAndNoReadingAtExactlyZero)
{
    EXPECT_EQ(celsiusText(30), QStringLiteral("30.0°C"));
    // 30 * 9 / 5 + 32 = 86.
    EXPECT_EQ(fahrenheitText(30), QStringLiteral("86.0°F"));
    EXPECT_EQ(celsiusText(37.5), QStringLiteral("37.5°C"));
    EXPECT_EQ(fahrenheitText(37.5), QStringLiteral("99.5°F"));
    // The two scales meet at -40. The row also shows that a negative temperature counts as a
    // reading.
    EXPECT_EQ(fahrenheitText(-40), QStringLiteral("-40.0°F"));
    EXPECT_EQ(celsiusText(0), kDash);
    // No value at all rather than a second dash, so the dash of the Celsius text stands alone.
    EXPECT_EQ(fahrenheitText(0), std::nullopt);
    EXPECT_EQ(celsiusText(0.6), QStringLiteral("0.6°C")) << "only exactly 0 is no reading";
}

// Draining is decided first, whatever the current. Then more than +0.1 A is Charging and less than
// -0.1 A is Discharging, plugged in or not. From -0.1 to +0.1 A, bounds included, only the plug
// decides between Not Charging and Idle.
TEST(BatteryDetailRules, ChargeStateTurnsStrictlyBeyondATenthOfAnAmpere)
{
    const StatusRow draining{"", "battery.25"_sym, SystemColor::orange, "Draining on charger", ""};
    const StatusRow charging{"", "bolt.fill"_sym, SystemColor::green, "Charging", ""};
    const StatusRow discharging{"", "battery.50"_sym, SystemColor::secondaryLabel, "Discharging", ""};
    const StatusRow notCharging{"", "pause.fill"_sym, SystemColor::secondaryLabel, "Not Charging", ""};
    const StatusRow idle{"", "pause.fill"_sym, SystemColor::secondaryLabel, "Idle", ""};
    struct Case {
        const char* name;
        ChargeStateInputs in;
        const StatusRow* want;
    };
    const Case cases[] = {
        {"draining wins over any current", {true, 2.0, true}, &draining},
        {"draining while discharging", {true, -1.0, true}, &draining},
        {"+0.1001 A", {false, 0.1001, true}, &charging},
        {"+0.1 A plugged in", {false, 0.1, true}, &notCharging},
        {"+0.1 A on battery", {false, 0.1, false}, &idle},
        {"0 A plugged in", {false, 0, true}, &notCharging},
        {"-0.1 A", {false, -0.1, false}, &idle},
        {"-0.1001 A", {false, -0.1001, false}, &discharging},
        {"-0.1001 A plugged in", {false, -0.1001, true}, &discharging},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectStatus(chargeState(c.in), *c.want);
    }
    EXPECT_TRUE(currentArrowUp(0.05)) << "the arrow turns at 0 A, so +0.05 A shows up beside Not Charging";
    EXPECT_FALSE(currentArrowUp(0));
    EXPECT_FALSE(currentArrowUp(-1));
}

TEST(BatteryDetailRules, VoltageStatusAtEveryBound)
{
    // The lower bounds belong to the better grade: 10.8 V is still normal and 10.2 V still low.
    // Unlike the temperature text, 0 V gets no special treatment and counts as critical.
    const StatusRow normal{"", "checkmark.circle.fill"_sym, SystemColor::green, "Normal voltage", ""};
    const StatusRow low{"", "exclamationmark.circle.fill"_sym, SystemColor::yellow, "Getting low", ""};
    const StatusRow critical{"", "exclamationmark.triangle.fill"_sym, SystemColor::red, "Critical — plug in soon", ""};
    const std::pair<double, const StatusRow*> cases[] = {
        {12.6, &normal}, {10.8, &normal}, {10.79, &low}, {10.2, &low}, {10.19, &critical}, {0, &critical},
    };
    for (const auto& [volts, want] : cases) {
        SCOPED_TRACE(volts);
        expectStatus(voltageStatus(volts), *want);
    }
}

TEST(BatteryDetailRules, DrainingOnChargerNeedsTheAdapterADrainAndNoDischargeOfOurOwn)
{
    struct Case {
        bool charging, drainingOnAC, dischargingByUs, want;
    };
    // The first row has the one combination that gives true. Each of the next three turns a single
    // input round, which shows that every condition is needed on its own.
    const Case cases[] = {
        {true, true, false, true},   {true, true, true, false},    {false, true, false, false},
        {true, false, false, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charging << c.drainingOnAC << c.dischargingByUs);
        EXPECT_EQ(isDrainingOnCharger(c.charging, c.drainingOnAC, c.dischargingByUs), c.want);
    }
    // Green takes both: the first argument true and the second false. Either one alone is enough
    // to turn the title orange.
    EXPECT_EQ(electricalTitleColor(true, false), SystemColor::green);
    EXPECT_EQ(electricalTitleColor(true, true), SystemColor::orange);
    EXPECT_EQ(electricalTitleColor(false, false), SystemColor::orange) << "on battery, even while idle";
}

TEST(BatteryDetailRules, FiguresPrintWithTheCLibrarysRounding)
{
    EXPECT_EQ(powerText(12.345), QStringLiteral("12.3 W"));
    EXPECT_EQ(powerText(0), QStringLiteral("0.0 W"));
    EXPECT_EQ(voltageText(12.3), QStringLiteral("12.30 V"));
    EXPECT_EQ(voltageText(0), QStringLiteral("0.00 V"));
    // The current is printed in milliamperes without its sign: -1.5 A becomes 1500 mA. The
    // direction is left to the arrow, which currentArrowUp decides.
    EXPECT_EQ(currentText(-1.5), QStringLiteral("1500 mA"));
    EXPECT_EQ(currentText(-0.1001), QStringLiteral("100 mA"));
    EXPECT_EQ(currentText(0), QStringLiteral("0 mA"));
    // An exact binary tie: printf rounds it to even where Qt's own formatting rounds it up.
    EXPECT_EQ(powerText(0.25), QStringLiteral("0.2 W"));
    // A capacity of 0 or less is a missing reading and gives a dash, while 0 W, 0 V and 0 mA above
    // are printed as real figures.
    EXPECT_EQ(formatMAh(4382), QStringLiteral("4382 mAh"));
    EXPECT_EQ(formatMAh(1), QStringLiteral("1 mAh"));
    EXPECT_EQ(formatMAh(0), kDash);
    EXPECT_EQ(formatMAh(-20), kDash);
}

TEST(BatteryDetailRules, NumbersIgnoreTheProcessLocale)
{
    // Holds the name of whichever locale was found, which may also be the French or Russian one.
    // It serves as the message of a failing check.
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            german = name;
            break;
        }
    }
    // Else the one the build compiled; glibc reads LOCPATH on every setlocale.
    const bool own = !german && ::setenv("LOCPATH", AMBREL_TEST_LOCALES_DIR, 1) == 0;
    if (own && std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) german = "de_DE.UTF-8 (built)";
    if (!german) {
        // A setlocale call that fails leaves the locale as it was, so only the environment
        // variable has to be undone before skipping.
        if (own) ::unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma is installed or built";
    }
    // Proves that the locale really took effect. With a decimal point still in force, the checks
    // below would pass without testing anything.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(",")) << german;
    // Both texts are made while the comma is in force. The locale and LOCPATH are then put back
    // before the comparison, so the tests that run later in this process are not affected by
    // either.
    const QString power = powerText(12.345);
    const QString celsius = celsiusText(30);
    std::setlocale(LC_NUMERIC, "C");
    if (own) ::unsetenv("LOCPATH");
    EXPECT_EQ(power, QStringLiteral("12.3 W")) << german;
    EXPECT_EQ(celsius, QStringLiteral("30.0°C")) << german;
}

TEST(BatteryDetailRules, AFaultyTranslationFallsBackToTheEnglishFormat)
{
    // The arguments are the translated format, the English one to fall back on, the conversion
    // allowed and the number. A translation is used only if it contains that conversion exactly
    // once: two would make printf read an argument that was never passed, and none would lose the
    // number.
    EXPECT_EQ(fillNumberFormat(QStringLiteral("%.1f °C"), "%.1f°C", "%.1f", 30.0), QStringLiteral("30.0 °C"));
    EXPECT_EQ(fillNumberFormat(QStringLiteral("%s Grad"), "%.1f°C", "%.1f", 30.0), QStringLiteral("30.0°C"))
        << "a conversion of another kind is never handed to printf";
    EXPECT_EQ(fillNumberFormat(QStringLiteral("%.1f/%.1f"), "%.1f°C", "%.1f", 30.0), QStringLiteral("30.0°C"));
    EXPECT_EQ(fillNumberFormat(QStringLiteral("Temperatur"), "%.1f°C", "%.1f", 30.0), QStringLiteral("30.0°C"));
    // "%%" prints a percent sign and takes no argument, so it does not count as a second
    // conversion.
    EXPECT_EQ(fillNumberFormat(QStringLiteral("%lld %%"), "%lld%%", "%lld", 87LL), QStringLiteral("87 %"));
}

TEST(BatteryDetailRules, RefreshTextsNameTheServicesOwnCadence)
{
    // The service refreshes its health metrics every 300 s; neither text may promise "every 2 min".
    EXPECT_EQ(capacityRefreshNote(), QStringLiteral("ⓘ We refresh your battery health stats every 5 min"));
    EXPECT_EQ(refreshRowTooltip(),
              QStringLiteral("Manually refresh battery health metrics (auto-refreshes every 5 minutes)"));
}

TEST(BatteryDetailRules, PopoverTextsAreParagraphsWithoutATrailingLineFeed)
{
    for (const QString& text :
         {healthPopoverText(), temperaturePopoverText(), electricalPopoverText(), capacityPopoverText()}) {
        // A trailing line feed would show as an empty line at the end of the popover.
        EXPECT_FALSE(text.endsWith(u'\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n")));
    }
    // The space before the blank line is part of the expected text, so trimming the string would
    // fail here.
    EXPECT_TRUE(healthPopoverText().contains(QStringLiteral("macOS Battery settings. \n\nThis is intentional")));
    // The list follows its heading after a single line feed, not as a new paragraph, and its
    // entries are indented by two spaces.
    EXPECT_TRUE(electricalPopoverText().contains(QStringLiteral(":\n  • 3–8 W: Idle")));
}

} // namespace
