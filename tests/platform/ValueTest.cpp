/*
 * Checks the platform's tagged value type through four of its sides: the typed accessors,
 * equality, dictionary lookup and order, and the tagged JSON form. Most tests run a table of named
 * rows through one loop, so a new case is usually one more row. The JSON tests that expect success
 * share a helper that sends a value out to compact text and back, so they cover the text as well
 * as the in-memory conversion. Values that must be refused are written as raw JSON instead, since
 * no value would produce them.
 */
#include "platform/Value.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

using platform::Value;

namespace {

// std::int64_t is long on some platforms and long long on others, so the tables cast these limits
// before building a Value from them; the argument type is then the same everywhere.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUInt64Max = std::numeric_limits<std::uint64_t>::max();

// What each strict accessor gives for one value; callers rely on "is a Boolean" and
// "as an integer" never blurring into each other.
struct AccessorCase {
    const char* name;
    Value value;
    Value::Type type;
    // An empty optional means that the accessor must refuse the value, which differs from
    // answering false or 0.
    std::optional<bool> asBool;
    std::optional<std::int64_t> asInt64;
    std::optional<std::uint64_t> asUInt64;
    std::optional<double> asDouble;
    // asNumber is the lenient reading: for integer 1 asDouble stays empty while asNumber gives
    // 1.0. A Boolean or a numeric string gives neither.
    std::optional<double> asNumber;
};

TEST(ValueTest, StrictAccessorsAnswerOnlyForTheirOwnType)
{
    // The unsigned row adds 1 after the cast, because adding it to the signed maximum would
    // overflow. The sum is 2^63, a power of two that a double holds exactly, so its asNumber can
    // be compared without a tolerance.
    const AccessorCase cases[] = {
        {"true is a Boolean, not the integer 1", Value(true), Value::Type::boolean, true, {}, {}, {}, {}},
        {"integer 1 is not a Boolean", Value(1), Value::Type::integer, {}, 1, 1u, {}, 1.0},
        {"negative integer has no unsigned form", Value(-1), Value::Type::integer, {}, -1, {}, {}, -1.0},
        {"small unsigned reads as signed too", Value(7u), Value::Type::unsignedInteger, {}, 7, 7u, {}, 7.0},
        {"unsigned over int64 max has no signed form",
         Value(static_cast<unsigned long long>(kInt64Max) + 1u),
         Value::Type::unsignedInteger,
         {},
         {},
         static_cast<std::uint64_t>(kInt64Max) + 1u,
         {},
         9223372036854775808.0},
        {"double 1.0 is not an integer", Value(1.0), Value::Type::real, {}, {}, {}, 1.0, 1.0},
        {"numeric string is not a number", Value("1"), Value::Type::string, {}, {}, {}, {}, {}},
        {"null is nothing", Value(), Value::Type::null, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.type(), c.type);
        // Comparing whole optionals checks presence and content at once: an empty one equals only
        // another empty one, so a false answer cannot pass for no answer.
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt64(), c.asInt64);
        EXPECT_EQ(c.value.asUInt64(), c.asUInt64);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asNumber(), c.asNumber);
        EXPECT_EQ(c.value.isInteger(), c.type == Value::Type::integer || c.type == Value::Type::unsignedInteger);
        // Checks one direction only: a row of another type must not yield a string. For the string
        // row the condition is false whatever asString gives.
        EXPECT_FALSE(c.value.asString() && c.type != Value::Type::string);
    }
}

TEST(ValueTest, EqualityKeepsKindsApart)
{
    // All three right-hand values would equal 1 under C++'s own conversions, so these lines fail
    // if equality ever compares numbers across types.
    EXPECT_NE(Value(1), Value(1u));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(QByteArray("a")), Value("a"));
    EXPECT_EQ(Value::array({1, "x"}), Value::array({1, "x"}));
    EXPECT_NE(Value::array({1, "x"}), Value::array({"x", 1}));
    // Dates compare as instants, whatever zone they were written in.
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    // 03:04:05.006 UTC and 04:04:05.006 at one hour east are the same moment, so the two values
    // must be equal.
    EXPECT_EQ(Value(utc), Value(utc.toOffsetFromUtc(3600)));
}

TEST(ValueTest, DictionaryLookupOfMissingKeysGivesNull)
{
    const Value battery =
        Value::dictionary({{"Current Capacity", 80}, {"Details", Value::dictionary({{"Cycles", 12}})}});

    EXPECT_EQ(battery["Current Capacity"].asInt64(), 80);
    EXPECT_EQ(battery["Details"]["Cycles"].asInt64(), 12);
    EXPECT_TRUE(battery["Max Capacity"].isNull());
    // The first lookup gives null and the second looks inside that null, so a caller can walk a
    // nested path and check only the end result.
    EXPECT_TRUE(battery["Max Capacity"]["Nested"].isNull());
    EXPECT_TRUE(battery["Current Capacity"]["Nested"].isNull()) << "lookup in a non-dictionary";
    EXPECT_TRUE(battery.contains(QStringLiteral("Details")));
    EXPECT_FALSE(battery.contains(QStringLiteral("Max Capacity")));
    EXPECT_FALSE(Value(5).contains(QStringLiteral("Details")));
    // Both container accessors give a null pointer for another type, so a caller has to test the
    // pointer before using it.
    EXPECT_EQ(Value(5).asDictionary(), nullptr);
    EXPECT_EQ(Value(5).asArray(), nullptr);
}

// Files and reports list a dictionary in its key order, so the inline comparison must order keys exactly as
// QString does: by UTF-16 unit, unsigned, a prefix first.
TEST(ValueTest, DictionaryKeysAreOrderedAsQStringOrdersThem)
{
    // The keys must stay distinct, because the size check below expects one entry for each. The
    // surrogate pair starts with unit 0xD83D, which sorts before 0xE000, although its code point
    // is the larger one.
    const QString keys[] = {QString(),
                            QStringLiteral("A"),
                            QStringLiteral("AppleRaw"),
                            QStringLiteral("AppleRawCurrentCapacity"),
                            QStringLiteral("AppleRawMaxCapacity"),
                            QStringLiteral("Current"),
                            QStringLiteral("Current Capacity"),
                            QStringLiteral("a"),
                            QStringLiteral("z"),
                            QStringLiteral("\u00e9"),
                            QStringLiteral("\u7535\u6c60"),
                            QStringLiteral("\U0001F50B"), // a surrogate pair: below U+E000 by its first unit
                            QStringLiteral("\ue000"),
                            QStringLiteral("\uffff")};
    // Runs all 14 by 14 pairs, so each order is tried both ways and each key against itself, where
    // "less" must be false.
    for (const QString& a : keys)
        for (const QString& b : keys) {
            EXPECT_EQ(platform::DictionaryKeyLess{}(a, b), a < b) << a.toStdString() << " / " << b.toStdString();
            // A lookup by view compares a view with a stored key, so this mixed form has to agree
            // with the QString form or find would search in the wrong order.
            EXPECT_EQ(platform::DictionaryKeyLess{}(QStringView(a), b), a < b);
        }
    Value::Dictionary dictionary;
    for (const QString& key : keys)
        dictionary.emplace(key, 1);
    // A map drops a key when neither it nor a stored one is less than the other, so a full count
    // shows that no two keys were taken as equal.
    EXPECT_EQ(dictionary.size(), std::size(keys));
    EXPECT_NE(dictionary.find(QStringView(u"AppleRawMaxCapacity")), dictionary.end()) << "found by a view";
    // This is a prefix of a stored key and must not match it.
    EXPECT_EQ(dictionary.find(QStringView(u"AppleRawMax")), dictionary.end());
}

// Through text, as files and the wire carry it.
std::optional<Value> roundTrip(const Value& v)
{
    // A JSON document has an object or an array at its top, so the tagged value travels under a
    // key of a wrapper object.
    const QJsonObject wrapper{{QStringLiteral("v"), v.toTaggedJson()}};
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return Value::fromTaggedJson(QJsonDocument::fromJson(text).object().value(QStringLiteral("v")));
}

TEST(ValueTest, TaggedJsonRoundTripKeepsEveryTypeAndValue)
{
    // The zone is five hours behind UTC, so this is 08:04:05.006 UTC; losing either the offset or
    // the 6 ms changes the instant.
    const QDateTime withMs(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone(-5 * 3600));
    struct Case {
        const char* name;
        Value value;
    } const cases[] = {
        {"null", Value()},
        {"false", Value(false)},
        {"true", Value(true)},
        {"int64 max", Value(static_cast<long long>(kInt64Max))},
        {"int64 min", Value(static_cast<long long>(kInt64Min))},
        {"uint64 max", Value(static_cast<unsigned long long>(kUInt64Max))},
        {"unsigned zero stays unsigned", Value(0u)},
        {"fraction", Value(0.1)},
        {"tiny double", Value(std::numeric_limits<double>::denorm_min())},
        {"integral double stays double", Value(3.0)},
        {"infinity", Value(std::numeric_limits<double>::infinity())},
        {"negative infinity", Value(-std::numeric_limits<double>::infinity())},
        {"unicode string", Value(QStringLiteral("Akku 🔋 \"voll\"\n"))},
        {"empty string", Value("")},
        {"binary data", Value(QByteArray("\x00\xff\x10 ok", 6))},
        {"empty data", Value(QByteArray())},
        {"date with milliseconds", Value(withMs)},
        {"empty array", Value(Value::Array{})},
        {"empty dictionary", Value(Value::Dictionary{})},
        {"nested", Value::dictionary({{"list", Value::array({1, 2u, 2.5, "s", Value(), Value::array({true})})},
                                      {"inner", Value::dictionary({{"when", Value(withMs)}})}})},
    };
    for (const auto& c : cases) {
        const auto back = roundTrip(c.value);
        // The lines below dereference the result, so a refusal has to end the test here.
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->type(), c.value.type()) << c.name;
        EXPECT_EQ(*back, c.value) << c.name << ": " << back->debugString().toStdString();
    }
    // Compares the instants directly, without relying on Value's own equality. The dereference
    // needs no check, as the loop has already read this value back.
    EXPECT_EQ(roundTrip(Value(withMs))->asDate()->toMSecsSinceEpoch(), withMs.toMSecsSinceEpoch());
}

TEST(ValueTest, TaggedJsonRoundTripKeepsNaN)
{
    // NaN is unequal to itself, so it cannot be a row of the table above, which compares with
    // equality.
    const auto back = roundTrip(Value(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->asDouble());
    EXPECT_TRUE(std::isnan(*back->asDouble()));
}

TEST(ValueTest, MalformedTaggedJsonIsRejected)
{
    // The overflow rows sit one past the limit: 9223372036854775808 is 2^63 and
    // 18446744073709551616 is 2^64. Integers are expected as text, so a plain JSON 5 under "int"
    // is refused too.
    struct Case {
        const char* name;
        const char* json; // the tagged value, inside [ ] so any JSON value can be written
    } const cases[] = {
        {"bare number", "5"},
        {"bare string", "\"x\""},
        {"bare bool", "true"},
        {"bare array", "[]"},
        {"no tag", "{}"},
        {"two tags", R"({"int":"1","uint":"1"})"},
        {"unknown tag", R"({"float":1.5})"},
        {"bool as text", R"({"bool":"true"})"},
        {"int as JSON number", R"({"int":5})"},
        {"int with fraction", R"({"int":"5.5"})"},
        {"int not a number", R"({"int":"five"})"},
        {"int overflow", R"({"int":"9223372036854775808"})"},
        {"uint negative", R"({"uint":"-1"})"},
        {"uint overflow", R"({"uint":"18446744073709551616"})"},
        {"double as other text", R"({"double":"1.5"})"},
        {"double as bool", R"({"double":true})"},
        {"string as number", R"({"string":5})"},
        {"data not base64", R"({"data":"@@@"})"},
        {"data as number", R"({"data":5})"},
        {"date not a date", R"({"date":"yesterday"})"},
        {"date as number", R"({"date":1767322800})"},
        {"array as object", R"({"array":{}})"},
        {"array with untagged item", R"({"array":[{"int":"1"},2]})"},
        {"dict as array", R"({"dict":[]})"},
        {"dict with untagged item", R"({"dict":{"a":{"bool":true},"b":"x"}})"},
        {"deeply bad", R"({"dict":{"a":{"array":[{"dict":{"b":{"int":"x"}}}]}}})"},
    };
    for (const auto& c : cases) {
        const QByteArray text = QByteArray("[") + c.json + "]";
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        // Each row must be valid JSON; otherwise the refusal below could come from a typing slip
        // in the row and not from the tagged reader.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name;
        EXPECT_FALSE(Value::fromTaggedJson(doc.array().at(0))) << c.name;
    }
}

} // namespace
