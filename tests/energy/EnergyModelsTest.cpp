/*
 * Checks the energy models' text formatters, system name lookup, accent and icon choice, time
 * windows and value semantics, mostly through tables of inputs and expected results. Many
 * formatter cases sit on thresholds, because the unit and the decimals are picked from the raw
 * value and rounding comes afterwards. One test changes the numeric locale of the whole process
 * and sets it to "C" when it is done.
 */
#include "energy/EnergyModels.h"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>
#include <vector>

using namespace energy;

namespace {

struct TextCase {
    double input;
    const char* expected;
};

TEST(EnergyFormattersTest, SharePercentPicksDecimalsByMagnitude)
{
    // Zero, negative and NaN shares read 0%. Below 0.01 there are two decimals, below 0.1 one, and
    // from there on none. The raw share decides: 0.0999 is still below 0.1, keeps one decimal and
    // reads 10.0%, while 0.1 reads 10%.
    const TextCase cases[] = {
        {0, "0%"},      {-0.2, "0%"},      {std::nan(""), "0%"}, {0.004, "0.40%"}, {0.0099, "0.99%"},
        {0.05, "5.0%"}, {0.0999, "10.0%"}, {0.1, "10%"},         {0.425, "42%"},   {1, "100%"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(formatSharePercent(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(EnergyFormattersTest, BatteryMinutesRoundHalvesAwayAndSplitHours)
{
    // Below one minute the text is <1m, even for 0.999, as that test comes before rounding. Whole
    // minutes are then split: 59.5 rounds to 60 and becomes ~1h, and 125 is 2 × 60 + 5. A zero
    // minute part is dropped, and hours do not turn into days: 1501 gives 25h 1m.
    const TextCase cases[] = {
        {0.5, "<1m"},  {0.999, "<1m"}, {-3, "<1m"},     {1, "~1m"},      {1.5, "~2m"},      {59.4, "~59m"},
        {59.5, "~1h"}, {120, "~2h"},   {125, "~2h 5m"}, {600.4, "~10h"}, {1501, "~25h 1m"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(formatBatteryMinutes(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(EnergyFormattersTest, EnergyScoreTestsMagnitudeAndKeepsSign)
{
    // The size before rounding picks the form, so 99.99 keeps one decimal and reads 100.0, and
    // 999999 stays in thousands as 1000k. Negative scores go by their absolute value: -1234 gets a
    // k just as 1234 does.
    const TextCase cases[] = {
        {5, "5.00"},       {12.3, "12.3"},    {999, "999"},   {1234, "1.2k"},   {12345, "12k"},
        {999999, "1000k"}, {1000000, "1.0M"}, {-50, "-50.0"}, {-1234, "-1.2k"}, {-2500000, "-2.5M"},
        {0, "0.00"},       {99.99, "100.0"},  {100, "100"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(formatEnergyScore(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(EnergyFormattersTest, NanojoulesChooseUnitByCount)
{
    struct Case {
        std::uint64_t input;
        const char* expected;
    };
    // The last row is the largest 64-bit count: divided by 10^12 it is 18446744.07 kJ, so the
    // whole input range has a text.
    const Case cases[] = {
        {0, "0 nJ"},
        {999, "999 nJ"},
        {1000, "1 \u00B5J"},
        {999999, "1000 \u00B5J"},
        {1000000, "1.0 mJ"},
        {9999999, "10.0 mJ"},
        {10000000, "10 mJ"},
        {1000000000, "1.00 J"},
        {10000000000, "10.0 J"},
        {999999999999, "1000.0 J"},
        {1000000000000, "1.0 kJ"},
        {18446744073709551615ULL, "18446744.1 kJ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNanojoules(c.input), QString::fromUtf8(c.expected)) << c.input;
}

// Qt sets the process locale from the environment; a comma-decimal locale must not leak into the texts.
TEST(EnergyFormattersTest, TextsIgnoreTheProcessLocale)
{
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, so the loop settles on the
        // first one available.
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale to switch to";
    EXPECT_EQ(formatEnergyScore(1234), QStringLiteral("1.2k"));
    EXPECT_EQ(formatSharePercent(0.05), QStringLiteral("5.0%"));
    EXPECT_EQ(formatNanojoules(1000000000), QStringLiteral("1.00 J"));
    // The locale belongs to the process, so later tests would inherit it. The checks above are
    // EXPECT and not ASSERT, so this line is reached even when one of them fails.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(SystemDisplayNameTest, ExactKeyOrDottedPrefixCaseSensitive)
{
    struct Case {
        const char* bundleId;
        std::optional<QString> expected;
    };
    // A key matches as a whole or when a dot follows it: com.apple.dock.extra is Dock, but
    // com.apple.dockx has no name.
    const Case cases[] = {
        {"com.apple.dock", QStringLiteral("Dock")},
        {"com.apple.dock.extra", QStringLiteral("Dock")},
        {"com.apple.dockx", std::nullopt},
        {"com.apple.Dock", std::nullopt},
        {"com.apple.WebKit.WebContent", QStringLiteral("WebKit")},
        {"com.apple.coreservices.launchservicesd", QStringLiteral("Launch Services")},
        {"com.apple.SafariBookmarksSyncAgent", QStringLiteral("Safari Sync")},
        {"com.apple.", std::nullopt},
        {"com.apple", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemDisplayName(QString::fromUtf8(c.bundleId)), c.expected) << c.bundleId;
}

TEST(SystemDisplayNameTest, FirstUseFromRacingThreadsAgrees)
{
    // Sized up front, so each thread writes its own element and nothing reallocates. The joins
    // come before the comparison, so the writes are complete when they are read.
    std::vector<std::optional<QString>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = systemDisplayName(QStringLiteral("com.apple.finder")); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, QStringLiteral("Finder"));
}

TEST(AppAccentTest, DjbHashOverUtf8PicksPaletteIndex)
{
    // The hash starts at 5381 and takes h × 33 + byte for each byte; the remainder by 10 is the
    // index. Empty text leaves 5381, so 1. For abc it runs through 177670 and 5863208 to
    // 193485963, so 3.
    EXPECT_EQ(appAccentIndex(QString()), 1u);
    EXPECT_EQ(appAccentIndex(QStringLiteral("abc")), 3u);
    EXPECT_EQ(appAccentIndex(QStringLiteral("com.apple.Safari")), 8u);
    EXPECT_EQ(appAccentColor(QStringLiteral("com.apple.Safari")), (EnergyAccentColor{0.95, 0.45, 0.45}));
    EXPECT_EQ(appAccentColor(QStringLiteral("abc")), (EnergyAccentColor{0.96, 0.42, 0.62}));
}

// The hash must run over the UTF-8 bytes, not UTF-16 units or Latin-1: compare with a reference over toUtf8().
TEST(AppAccentTest, NonAsciiIdentifiersHashTheirUtf8Bytes)
{
    for (const QString& id : {QStringLiteral("com.例え.app"), QStringLiteral("de.müller.tool"),
                              QStringLiteral("emoji.\U0001F600"), QString(QChar(0xD800)) + QStringLiteral("x")}) {
        std::uint64_t h = 5381;
        // The cast in the loop matters where char is signed: a byte such as 0xC3 would otherwise
        // add -61 and not 195.
        for (char byte : id.toUtf8())
            h = h * 33 + std::uint8_t(byte);
        EXPECT_EQ(appAccentIndex(id), h % 10) << id.toStdString();
    }
}

TEST(AppIconSourceTest, PathThenSystemGearThenGenericApp)
{
    using Kind = AppIconSource::Kind;
    EXPECT_EQ(appIconSource(QStringLiteral("com.apple.Safari"), QStringLiteral("/Applications/Safari.app")),
              (AppIconSource{Kind::fileIcon, QStringLiteral("/Applications/Safari.app")}));
    // An empty path counts as no path. The choice then falls to the identifier: com.apple. with
    // its dot gives the gear, as does kernel_task, while com.apple alone gets the generic icon.
    EXPECT_EQ(appIconSource(QStringLiteral("com.apple.Safari"), QString()).kind, Kind::gearSymbol);
    EXPECT_EQ(appIconSource(QStringLiteral("com.apple.Safari"), std::nullopt).kind, Kind::gearSymbol);
    EXPECT_EQ(appIconSource(QStringLiteral("kernel_task"), std::nullopt).kind, Kind::gearSymbol);
    EXPECT_EQ(appIconSource(QStringLiteral("com.apple"), std::nullopt).kind, Kind::genericApp);
    EXPECT_EQ(appIconSource(QStringLiteral("com.figma.Desktop"), QString()).kind, Kind::genericApp);
}

TEST(EnergyTimeWindowTest, SpansBucketsAndRawValues)
{
    struct Case {
        EnergyTimeWindow window;
        const char* raw;
        const char* display;
        std::int64_t span;
        int buckets;
        std::int64_t width;
    };
    const Case cases[] = {
        {EnergyTimeWindow::last24h, "last24h", "24h", 86400, 24, 3600},
        {EnergyTimeWindow::last7d, "last7d", "7d", 604800, 42, 14400},
        {EnergyTimeWindow::last30d, "last30d", "30d", 2592000, 30, 86400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.window.rawValue(), QLatin1String(c.raw));
        EXPECT_EQ(c.window.displayName(), QLatin1String(c.display));
        EXPECT_EQ(c.window.spanSeconds(), c.span);
        EXPECT_EQ(c.window.seriesBuckets(), c.buckets);
        EXPECT_EQ(c.window.bucketWidthSeconds(), c.width);
        EXPECT_EQ(EnergyTimeWindow::fromRawValue(QLatin1String(c.raw)), c.window);
        EXPECT_EQ(qHash(c.window), qHash(*EnergyTimeWindow::fromRawValue(QLatin1String(c.raw))));
    }
    EXPECT_EQ(EnergyTimeWindow::all()[0], EnergyTimeWindow::last24h);
    EXPECT_EQ(EnergyTimeWindow::all()[2], EnergyTimeWindow::last30d);
    // Raw values have to match exactly, so the display text, an empty string, another case and a
    // trailing space are all refused.
    for (const char* other : {"7d", "", "Last7d", "last7d "})
        EXPECT_EQ(EnergyTimeWindow::fromRawValue(QLatin1String(other)), std::nullopt) << other;
}

TEST(EnergyModelsValueTest, AggregateEqualityAndHashCoverSeries)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1700000000);
    EnergyAppAggregate a{QStringLiteral("a"),
                         QStringLiteral("A"),
                         std::nullopt,
                         1,
                         2,
                         3,
                         0.5,
                         std::nullopt,
                         {{t, 1.0}, {t.addSecs(3600), 2.0}}};
    EnergyAppAggregate b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.series[1].value = 2.5;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // Starts again from a, so the path is the only difference: an empty string held in the
    // optional is not the same as no path.
    b = a;
    b.appPath = QString();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

} // namespace
