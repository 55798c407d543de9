/*
 * Checks typed settings from the reading of a single stored value up to change notices between two
 * stores. The first tests need no store: they run the reading functions over tables of stored
 * forms. The fixture's tests put a key, which joins a name, a default, a reading and perhaps a
 * range, over a defaults store whose JSON file lies in a temporary home. Values written raw
 * through the store must come out of the setting typed, in range or replaced by the default, and
 * the log lines collected by the fixture show which reads were turned down.
 */
#include "platform/Setting.h"

#include "support/SettingRoundTrip.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using platform::ObserverToken;
using platform::Setting;
using platform::SettingKey;
using platform::SettingRange;
using platform::UserDefaults;
using platform::Value;
namespace sr = platform::settingread;

namespace {

// The range includes both ends: 50 and 100 are accepted, 49 and 101 are not. The default 80 lies
// inside it, so a fallback is itself a usable value.
constexpr SettingKey<std::int64_t> kLimit{"limit", 80, sr::macInteger, SettingRange<std::int64_t>{50, 100}};
constexpr SettingKey<bool> kSwitch{"switch", true, sr::macBool};

// The order of the members matters: defaults is initialised by open(), which takes its path from
// home and hands out a callback that appends to log, so both must exist before it and are
// destroyed after it.
class SettingTest : public ::testing::Test {
protected:
    QString path() const { return home.paths().preferences() + "/io.tarnwick.ambrel.json"; }
    std::unique_ptr<UserDefaults> open()
    {
        // Each call builds a separate store over the same file, so a second one can play another
        // process. All of them report into the one log.
        return std::make_unique<UserDefaults>("io.tarnwick.ambrel", path(),
                                              [this](const QString& line) { log << line; });
    }

    template <typename T> ObserverToken record(Setting<T>& setting, std::vector<std::pair<T, T>>& into)
    {
        // The vector is captured by reference and must outlive the registration. The caller holds
        // the token for as long as it wants changes recorded, since resetting a token ends its
        // calls.
        return setting.onChange([&into](const T& old, const T& now) { into.emplace_back(old, now); });
    }

    testing_support::TempHome home;
    QStringList log;
    std::unique_ptr<UserDefaults> defaults = open();
};

TEST(SettingReadTest, EachTypeHasOneReadingOfEveryStoredForm)
{
    struct Case {
        const char* name;
        Value stored;
        bool asBool;
        std::optional<std::int64_t> asInteger;
        std::optional<double> asDouble;
    };
    // The integer reading cuts towards zero, so 79.9 gives 79 and "85.5" gives 85. It gives none
    // when the result does not fit: 2^63 is one more than the largest int64. Every row expects a
    // definite Boolean, so data and dictionaries come out false where the number readings give
    // none.
    const Case cases[] = {
        {"a Boolean is no number", Value(true), true, std::nullopt, std::nullopt},
        {"a non-zero integer", Value(3), true, 3, 3.0},
        {"zero", Value(0), false, 0, 0.0},
        {"a double truncates", Value(79.9), true, 79, 79.9},
        {"a runaway double", Value(1e300), true, std::nullopt, 1e300},
        {"an unsigned beyond int64", Value(std::uint64_t{1} << 63), true, std::nullopt, 9223372036854775808.0},
        {"a numeric string", Value(" 85 "), true, 85, 85.0},
        {"a string of the largest integer", Value("9223372036854775807"), true,
         std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
        {"a decimal string", Value("85.5"), true, 85, 85.5},
        {"YES", Value("YES"), true, std::nullopt, std::nullopt},
        {"no", Value("no"), false, std::nullopt, std::nullopt},
        {"an empty string", Value(""), false, std::nullopt, std::nullopt},
        {"data", Value(QByteArray("x")), false, std::nullopt, std::nullopt},
        {"a dictionary", Value(Value::Dictionary{{"a", Value(1)}}), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sr::macBool(c.stored), c.asBool);
        EXPECT_EQ(sr::macInteger(c.stored), c.asInteger);
        // The comparison is exact. A double cannot hold 9223372036854775807, so that literal
        // rounds to 2^63, the same number the unsigned row expects.
        EXPECT_EQ(sr::macDouble(c.stored), c.asDouble);
    }
}

TEST(SettingReadTest, DataAndTextListsReadAsTheirOwnTypeOnly)
{
    // A list is read whole or not at all: one number among the texts refuses it instead of being
    // dropped. An empty array is a list with no entries, which differs from none.
    const struct {
        const char* name;
        Value stored;
        std::optional<QByteArray> asData;
        std::optional<QStringList> asTexts;
    } cases[] = {
        {"data", Value(QByteArray("[1]")), QByteArray("[1]"), std::nullopt},
        {"a text is not its bytes", Value("[1]"), std::nullopt, std::nullopt},
        {"texts in order", Value::array({"fr", "de"}), std::nullopt, QStringList{"fr", "de"}},
        {"an empty array", Value::array({}), std::nullopt, QStringList{}},
        {"a number among the texts", Value::array({"fr", 1}), std::nullopt, std::nullopt},
        {"one text alone", Value("fr"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sr::dataOnly(c.stored), c.asData);
        EXPECT_EQ(sr::textArrayOnly(c.stored), c.asTexts);
        EXPECT_EQ(sr::asStored(c.stored), c.stored);
    }
}

TEST_F(SettingTest, DataAndTextListsWriteBackTheStoredFileByteForByte)
{
    // The layout counts as much as the content here, because the result is compared by bytes:
    // indentation, key order and the final newline must all come back.
    const QByteArray data = R"({
    "blob": {
        "data": "WzEsMl0="
    }
}
)";
    const QByteArray texts = R"({
    "texts": {
        "array": [
            {
                "string": "zh-Hans"
            },
            {
                "string": "de"
            }
        ]
    }
}
)";
    const SettingKey<QByteArray> blob{"blob", QByteArray(), sr::dataOnly};
    const SettingKey<QStringList> list{"texts", QStringList(), sr::textArrayOnly};
    const SettingKey<Value> copy{"texts", Value(), sr::asStored};
    EXPECT_EQ(testing_support::rewrittenThrough(blob, path(), data), data);
    EXPECT_EQ(testing_support::rewrittenThrough(list, path(), texts), texts);
    // The same file goes through once as a typed list and once as the untouched stored value, and
    // both ways must reproduce it.
    EXPECT_EQ(testing_support::rewrittenThrough(copy, path(), texts), texts);
}

TEST_F(SettingTest, AListThatDoesNotReadIsLoggedWithItsDefault)
{
    const SettingKey<QStringList> list{"texts", QStringList{"en"}, sr::textArrayOnly};
    defaults->set("texts", Value::array({"fr", 1}));
    EXPECT_EQ(list.readFrom(*defaults), QStringList{"en"});
    ASSERT_EQ(log.size(), 1);
    // Only the end of the line is compared. It shows that the default is printed in JSON form,
    // with brackets and quotes.
    EXPECT_TRUE(log[0].endsWith(R"(does not read as this setting's type; the default ["en"] applies)"))
        << log[0].toStdString();
}

TEST_F(SettingTest, AnUnusableValueIsLoggedOnceUntilTheKeyChanges)
{
    Setting<std::int64_t> limit(*defaults, kLimit);
    defaults->set("limit", Value(0));
    // Nine reads by three routes leave one line, so the key's own readFrom shares the record of
    // what was already logged with the Setting. The 0 does read as an integer and fails only on
    // the range, which is why the message names 50...100.
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(limit.get(), 80);
        EXPECT_EQ(limit.stored(), std::nullopt);
        EXPECT_EQ(kLimit.readFrom(*defaults), 80);
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], R"(Setting limit: the stored value {"int":"0"} is outside 50...100; the default 80 applies)");

    // A different bad value is a change of the key, so it is logged again, this time for its type
    // and not for its range.
    defaults->set("limit", Value(true));
    limit.get();
    limit.get();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].contains("does not read as this setting's type")) << log[1].toStdString();

    defaults->set("limit", Value(90)); // a usable value in between: the next bad one is news again
    EXPECT_EQ(limit.get(), 90);
    defaults->set("limit", Value(true));
    limit.get();
    EXPECT_EQ(log.size(), 3);
}

TEST_F(SettingTest, AbsentOrUnreadableReadsAsTheDefaultAndStoredReadsAsNone)
{
    Setting<std::int64_t> limit(*defaults, kLimit);
    EXPECT_EQ(limit.get(), 80);
    EXPECT_EQ(limit.stored(), std::nullopt);
    defaults->set("limit", Value("not a number"));
    EXPECT_EQ(limit.get(), 80);
    EXPECT_EQ(limit.stored(), std::nullopt);
    // The stored double passes through the integer reading, so stored() answers with the typed 60.
    defaults->set("limit", Value(60.0));
    EXPECT_EQ(limit.get(), 60);
    EXPECT_EQ(limit.stored(), 60);
}

TEST_F(SettingTest, AWriteIsOneChangeWithOldAndNewValueAndAnEqualValueIsNone)
{
    Setting<std::int64_t> limit(*defaults, kLimit);
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    ObserverToken token = record(limit, changes);

    EXPECT_TRUE(limit.set(90));
    defaults->set("limit", Value(90.0)); // the same number in another type
    limit.remove();                      // back to the default
    limit.set(80);                       // the default, now stored
    // Four writes make two changes, since what counts is the value the setting reads. 90.0 reads
    // as the 90 already there, and storing 80 changes nothing while the default 80 applies.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{80, 90}, {90, 80}};
    EXPECT_EQ(changes, expected);
    // The last write reached the store although it notified nobody: a stored 80 is still different
    // from an absent key.
    EXPECT_TRUE(defaults->hasStoredValue("limit"));
}

TEST_F(SettingTest, AValueOutsideTheRangeIsRefusedAndNothingIsStored)
{
    Setting<std::int64_t> limit(*defaults, kLimit);
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    ObserverToken token = record(limit, changes);
    for (const std::int64_t refused : {49, 101}) {
        EXPECT_FALSE(limit.set(refused));
        EXPECT_FALSE(defaults->hasStoredValue("limit"));
    }
    EXPECT_TRUE(limit.set(50));
    EXPECT_TRUE(limit.set(100));
    // The two accepted writes notify, 80 to 50 and 50 to 100. The refused ones stay silent.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SettingTest, AReadOnlyDomainReadsThroughTheSameReadingAndRangeAndLogsNothing)
{
    // The reader is made before anything is written, so the rows below also show that it sees
    // later writes to the file.
    const UserDefaults::ReadOnly theirs(path());
    EXPECT_EQ(kLimit.storedIn(theirs), std::nullopt) << "absent";
    const struct {
        const char* name;
        Value stored;
        std::optional<std::int64_t> read;
    } cases[] = {
        {"an integer in range", Value(60), 60},
        {"a numeric text", Value(QStringLiteral("70")), 70},
        {"below the range", Value(49), std::nullopt},
        {"a Boolean is no number", Value(true), std::nullopt},
    };
    for (const auto& c : cases) {
        defaults->set("limit", c.stored);
        // Unlike readFrom, storedIn does not fall back to the default: 49 gives none, not 80.
        EXPECT_EQ(kLimit.storedIn(theirs), c.read) << c.name;
    }
    EXPECT_TRUE(log.isEmpty()) << "the owner of the domain logs what it cannot use";
}

TEST_F(SettingTest, AWriteOfAnotherProcessArrivesAtTheReload)
{
    Setting<bool> on(*defaults, kSwitch);
    std::vector<std::pair<bool, bool>> changes;
    ObserverToken token = record(on, changes);

    auto theirs = open();
    theirs->set("switch", Value(0));
    EXPECT_TRUE(changes.empty()) << "nothing arrives before the file is read again";
    defaults->reload();
    theirs->removeObject("switch");
    defaults->reload();
    // The stored 0 reads as false against the default true. Removing the key brings the default
    // back, so the second reload reports false to true.
    const std::vector<std::pair<bool, bool>> expected{{true, false}, {false, true}};
    EXPECT_EQ(changes, expected);
}

TEST_F(SettingTest, AHandlerThatWritesTheKeyLetsEveryHandlerSeeTheNewestValueOnce)
{
    Setting<std::int64_t> limit(*defaults, kLimit);
    std::vector<std::pair<std::int64_t, std::int64_t>> first;
    std::vector<std::pair<std::int64_t, std::int64_t>> second;
    // This handler is registered first and writes from inside its own call. The nested call
    // arrives with 90, which is not above 90, so the recursion ends there.
    ObserverToken clamp = limit.onChange([&](std::int64_t old, std::int64_t now) {
        first.emplace_back(old, now);
        if (now > 90) limit.set(90);
    });
    ObserverToken after = record(limit, second);

    limit.set(95);
    const std::vector<std::pair<std::int64_t, std::int64_t>> expectedFirst{{80, 95}, {95, 90}};
    // The nested write reaches the second handler before the outer round does, and the outer 80 to
    // 95 is then dropped as outdated. Its old value is therefore a 95 it was never told about.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expectedSecond{{95, 90}};
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(second, expectedSecond);
}

TEST_F(SettingTest, ARemovedHandlerIsNotCalledAndItsTokenOutlivesTheSetting)
{
    auto on = std::make_unique<Setting<bool>>(*defaults, kSwitch);
    int calls = 0;
    ObserverToken removed = on->onChange([&](bool, bool) { ++calls; });
    ObserverToken kept = on->onChange([&](bool, bool) { ++calls; });
    removed.reset();
    on->set(false);
    EXPECT_EQ(calls, 1);
    // The setting goes first while kept is still held. The later write must not reach the handler,
    // and resetting the token must work without its setting.
    on.reset();
    defaults->set("switch", Value(true));
    kept.reset();
    EXPECT_EQ(calls, 1);
}

} // namespace
