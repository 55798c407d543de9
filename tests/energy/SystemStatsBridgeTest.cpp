/*
 * Checks how the value delivered by the system statistics entry is decoded into windows and
 * entries, how its top-level shape is named and logged, and how the entry is bound and called. Two
 * case tables drive parse(), one comparing a whole window and the other only the shape text and
 * window count. The remaining tests watch side effects: log lines collected by a lambda, and the
 * counters in FakeSystemStatistics, which show that logging and loading happen once however often
 * they are asked for.
 */
#include "energy/SystemStatsBridge.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <atomic>
#include <thread>

using namespace energy;

namespace {

using platform::SystemStatisticsLoad;
using platform::Value;
using SystemStatsBridge::RawEntry;
using SystemStatsBridge::RawWindow;

// Takes values of any kind despite its name; the cases also pass numbers, dictionaries, nulls and
// nested arrays.
Value strings(std::initializer_list<Value> items)
{
    return Value::array(items);
}

// Name and responsible default to absent, which is also what an empty or non-string element has to
// produce.
RawEntry entry(const char* id, double impact, std::optional<QString> name = std::nullopt,
               std::optional<QString> responsible = std::nullopt)
{
    return RawEntry{QString::fromUtf8(id), std::move(name), impact, std::move(responsible)};
}

Value window(std::initializer_list<std::pair<const QString, Value>> keys)
{
    return Value::dictionary(keys);
}

// --- one window: the arrays line up by position -------------------------------------------------------------------

struct WindowCase {
    const char* name;
    Value window;
    RawWindow expected;
};

class ParseWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ParseWindowTest, GivesTheEntriesAtTheirPositions)
{
    const SystemStatsBridge::Parse parsed = SystemStatsBridge::parse(GetParam().window);
    ASSERT_EQ(parsed.shape, QStringLiteral("single-window"));
    // Stops here on a wrong size, because windows[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(parsed.windows.size(), 1u);
    EXPECT_EQ(parsed.windows[0], GetParam().expected);
}

// Position ties the arrays together, so a skipped identifier must not shift the others. With
// identifiers "a", "", "b" and impacts 1, 2, the entry "b" sits at position 2, beyond the impacts,
// and gets 0 and not 2. With a null before "b" it sits at position 1 and gets 2. A missing
// duration gives 0, and 1e300 is clamped because converting it to a 64-bit integer directly would
// be undefined. NaN has to become 0 also because it never compares equal to itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWindowTest,
    ::testing::Values(
        WindowCase{"all four arrays",
                   window({{"report_duration", 60},
                           {"bundle_identifiers", strings({"com.a", "com.b"})},
                           {"display_names", strings({"A", "B"})},
                           {"energy_impacts", strings({1.5, 2})},
                           {"responsible_bundle_identifiers", strings({"com.a", "com.x"})}}),
                   RawWindow{60, {entry("com.a", 1.5, "A", "com.a"), entry("com.b", 2, "B", "com.x")}}},
        WindowCase{"an empty identifier skips its position only",
                   window({{"bundle_identifiers", strings({"a", "", "b"})},
                           {"energy_impacts", strings({1, 2})},
                           {"display_names", strings({"A"})}}),
                   RawWindow{0, {entry("a", 1, "A"), entry("b", 0)}}},
        WindowCase{"a numeric identifier becomes its text", window({{"bundle_identifiers", strings({123, 1.5})}}),
                   RawWindow{0, {entry("123", 0), entry("1.5", 0)}}},
        // A bad element stays in place, so the impact after it still belongs to its own app.
        WindowCase{"a non-number impact is zero in place",
                   window({{"bundle_identifiers", strings({"a", "b"})}, {"energy_impacts", strings({"x", 5})}}),
                   RawWindow{0, {entry("a", 0), entry("b", 5)}}},
        WindowCase{"a non-string name or responsible is absent in place",
                   window({{"bundle_identifiers", strings({"a", "b"})},
                           {"display_names", strings({Value::dictionary({}), "B"})},
                           {"responsible_bundle_identifiers", strings({"r", Value(QByteArray("x"))})}}),
                   RawWindow{0, {entry("a", 0, std::nullopt, "r"), entry("b", 0, "B")}}},
        WindowCase{"an unreadable identifier skips its position only",
                   window({{"bundle_identifiers", strings({Value(), "b"})}, {"energy_impacts", strings({1, 2})}}),
                   RawWindow{0, {entry("b", 2)}}},
        WindowCase{"empty names are absent",
                   window({{"bundle_identifiers", strings({"a"})},
                           {"display_names", strings({""})},
                           {"responsible_bundle_identifiers", strings({""})}}),
                   RawWindow{0, {entry("a", 0)}}},
        WindowCase{"a fractional duration is cut toward zero",
                   window({{"report_duration", 59.9}, {"bundle_identifiers", strings({})}}), RawWindow{59, {}}},
        WindowCase{"a duration as text is zero",
                   window({{"report_duration", "60"}, {"bundle_identifiers", strings({})}}), RawWindow{0, {}}},
        WindowCase{"a duration out of range clamps",
                   window({{"report_duration", 1e300}, {"energy_impacts", strings({})}}),
                   RawWindow{std::numeric_limits<std::int64_t>::max(), {}}},
        WindowCase{"a non-finite impact is zero",
                   window({{"bundle_identifiers", strings({"a"})},
                           {"energy_impacts", strings({std::numeric_limits<double>::quiet_NaN()})}}),
                   RawWindow{0, {entry("a", 0)}}},
        WindowCase{"only impacts is a window without entries", window({{"energy_impacts", strings({1, 2})}}),
                   RawWindow{0, {}}},
        WindowCase{"identifiers that are not an array give no entries",
                   window({{"bundle_identifiers", "com.a"}, {"energy_impacts", strings({1})}}), RawWindow{0, {}}}),
    [](const auto& caseInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique. "a non-number impact is zero in place" becomes
        // "a_nonnumber_impact_is_zero_in_place"; a case name with other punctuation would need
        // more replacing here.
        QString name = QString::fromUtf8(caseInfo.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-'));
        return name.toStdString();
    });

// --- the top level ------------------------------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    Value topLevel;
    QString shape;
    std::size_t windows;
};

class ParseShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ParseShapeTest, RecognisesTheShape)
{
    const SystemStatsBridge::Parse parsed = SystemStatsBridge::parse(GetParam().topLevel);
    EXPECT_EQ(parsed.shape, GetParam().shape);
    EXPECT_EQ(parsed.windows.size(), GetParam().windows);
}

// Identifiers alone are enough to make a window; neither a duration nor impacts are required.
const Value kWindow = window({{"bundle_identifiers", strings({"a"})}});

// The count in the shape text is of accepted windows, not of elements: the first array has three
// elements, but the text and the dictionary with only a duration are dropped, leaving count=1. A
// dictionary with none of the window arrays has its values searched instead, so "w" is taken and
// the number under "n" ignored. When no window is found, the shape is UNRECOGNIZED, even for an
// empty array.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseShapeTest,
    ::testing::Values(
        ShapeCase{"array skips non windows", strings({"x", kWindow, window({{"report_duration", 60}})}),
                  QStringLiteral("array-of-windows count=1"), 1},
        ShapeCase{"array of two", strings({kWindow, kWindow}), QStringLiteral("array-of-windows count=2"), 2},
        ShapeCase{"dictionary of windows", window({{"w", kWindow}, {"n", 3}}),
                  QStringLiteral("dict-of-windows count=1"), 1},
        ShapeCase{"only a duration is no window", window({{"report_duration", 60}}), QStringLiteral("UNRECOGNIZED"), 0},
        ShapeCase{"empty array", Value(Value::Array{}), QStringLiteral("UNRECOGNIZED"), 0},
        ShapeCase{"a number", Value(5), QStringLiteral("UNRECOGNIZED"), 0},
        ShapeCase{"a null", Value(), QStringLiteral("UNRECOGNIZED"), 0},
        // An array is never read as a dictionary of windows, nor are nested arrays searched.
        ShapeCase{"array of arrays", strings({strings({kWindow})}), QStringLiteral("UNRECOGNIZED"), 0}),
    [](const auto& caseInfo) {
        // Only spaces are replaced here, so the case names in this table must do without hyphens.
        QString name = QString::fromUtf8(caseInfo.param.name);
        return name.replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST(SystemStatsBridgeShapeLog, OnlyTheFirstParseLogsWhateverItsShape)
{
    QStringList lines;
    // The lambda holds a reference to the list, so the list is declared first and outlives the
    // log.
    SystemStatsBridge::ShapeLog log([&lines](const QString& line) { lines << line; });

    // This parse finds no window but still uses up the one log line, so the good value after it is
    // parsed silently.
    EXPECT_TRUE(SystemStatsBridge::parseTopCoalitions(Value(Value::Array{}), log).empty());
    EXPECT_EQ(SystemStatsBridge::parseTopCoalitions(strings({kWindow}), log).size(), 1u);

    // Compares the whole list, so a second line would fail the test as surely as a wrong first
    // one.
    EXPECT_EQ(lines, QStringList{QStringLiteral("⚡️ SystemStatsBridge: top-level=NSArray parsedAs=UNRECOGNIZED")});
    EXPECT_TRUE(log.didLog());
}

TEST(SystemStatsBridgeShapeLog, NamesTheTopLevelClass)
{
    QStringList lines;
    SystemStatsBridge::ShapeLog log([&lines](const QString& line) { lines << line; });
    SystemStatsBridge::parseTopCoalitions(kWindow, log);
    EXPECT_EQ(lines,
              QStringList{QStringLiteral("⚡️ SystemStatsBridge: top-level=NSDictionary parsedAs=single-window")});
}

// --- the binding --------------------------------------------------------------------------------------------------

class FakeSystemStatistics final : public platform::SystemStatistics {
public:
    SystemStatisticsLoad load() override
    {
        ++loads;
        return answer;
    }
    std::optional<Value> topCoalitions(int count, double windowSeconds) override
    {
        lastCount = count;
        lastWindow = windowSeconds;
        ++calls;
        return result;
    }

    SystemStatisticsLoad answer = SystemStatisticsLoad::loaded;
    // Unset stands for no answer at all, while a held Value() is an answer that is null; the
    // binding has to treat both as no result.
    std::optional<Value> result;
    // Atomic because several threads may reach load() if the binding fails to guard it; the test
    // should then see a count above 1 and not a data race.
    std::atomic<int> loads = 0;
    int calls = 0;
    int lastCount = 0;
    double lastWindow = 0;
};

TEST(SystemStatsBridgeBinding, AMissingLibraryOrSymbolIsAbsentForGoodAndNeverCalled)
{
    for (SystemStatisticsLoad missing : {SystemStatisticsLoad::libraryMissing, SystemStatisticsLoad::symbolMissing}) {
        FakeSystemStatistics statistics;
        statistics.answer = missing;
        // A usable result is ready, so an empty answer from call() can only come from the failed
        // binding.
        statistics.result = kWindow;
        // This local name hides the entry() helper within the loop.
        SystemStatsBridge::TopCoalitions entry(statistics);

        EXPECT_FALSE(entry.isPresent());
        statistics.answer = SystemStatisticsLoad::loaded; // a later success is never seen: no retry
        EXPECT_FALSE(entry.isPresent());
        EXPECT_EQ(entry.load(), missing);
        EXPECT_FALSE(entry.call().has_value());
        // Four questions were asked, two through isPresent() and one each through load() and
        // call(), and the first answer served them all.
        EXPECT_EQ(statistics.loads, 1);
        EXPECT_EQ(statistics.calls, 0);
    }
}

TEST(SystemStatsBridgeBinding, CallsTheEntryWithTheSamplersArgumentsAndTreatsNullAsNoResult)
{
    FakeSystemStatistics statistics;
    SystemStatsBridge::TopCoalitions entry(statistics);

    statistics.result = kWindow;
    EXPECT_EQ(entry.call(), std::optional<Value>(kWindow));
    // call() takes no arguments, so the count of 15 and the window of 60 seconds come from the
    // bridge itself.
    EXPECT_EQ(statistics.lastCount, 15);
    EXPECT_EQ(statistics.lastWindow, 60.0);

    statistics.result = Value();
    EXPECT_FALSE(entry.call().has_value());
    statistics.result.reset();
    EXPECT_FALSE(entry.call().has_value());
    // Three calls went through, but the library was loaded only for the first.
    EXPECT_EQ(statistics.loads, 1);
}

TEST(SystemStatsBridgeBinding, BindsOnceWhenThreadsAskTogether)
{
    FakeSystemStatistics statistics;
    SystemStatsBridge::TopCoalitions entry(statistics);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&entry] { EXPECT_TRUE(entry.isPresent()); });
    // Joining comes before the count is read, so every thread has finished asking. It is also
    // required because destroying a thread that is still joinable ends the program.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(statistics.loads, 1);
}

TEST(SystemStatsBridgeBinding, UnsupportedPlatformHasNoLibrary)
{
    platform::UnsupportedSystemStatistics statistics;
    SystemStatsBridge::TopCoalitions entry(statistics);
    EXPECT_EQ(entry.load(), SystemStatisticsLoad::libraryMissing);
}

} // namespace
