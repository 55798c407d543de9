/*
 * Checks the JSON form of the charger history by running hand-made entries through
 * ChargerHistoryCoding::encode and decode. Round trips start from fullEntry; damaged input is made
 * by editing an object from storedObject and wrapping it with arrayOf, or is given as raw text.
 * Decoding works entry by entry and returns what it could read, a failure count and the first
 * problem. Encoding is all or nothing and answers with empty bytes when one entry cannot be
 * written.
 */
#include "power/ChargerHistoryEntry.h"

#include "support/QtPrinters.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace power;

namespace {

using Connector = ChargerCheckSnapshot::Connector;

// Sets both optionals and picks contents that JSON handling could easily lose: quotation marks, a
// non-ASCII dot, fractional watts and odd milliseconds. Tests call it again for the expected
// value, so it must return the same entry each time.
ChargerHistoryEntry fullEntry()
{
    ChargerHistoryEntry e;
    e.id = QStringLiteral("usbC|1452:4418:96|m1452:4419");
    e.connector = Connector::usbC;
    e.chargerTitle = QStringLiteral("Apple 96W USB-C");
    e.cableTitle = QStringLiteral("Apple cable · 5 A");
    e.chargerWatts = 95.6;
    e.cableWatts = 240;
    e.capableWatts = 95.6;
    e.peakDeliveredWatts = 61.25;
    e.sawDraining = true;
    e.customName = QStringLiteral("Desk \"charger\"");
    e.firstSeen = QDateTime::fromMSecsSinceEpoch(1'767'600'000'123, Qt::UTC);
    e.lastSeen = QDateTime::fromMSecsSinceEpoch(1'767'603'600'999, Qt::UTC);
    return e;
}

// Gives tests a form the encoder itself produced, ready to have single keys altered. A failed
// encoding would show up here as an empty object, not as an error.
QJsonObject storedObject(const ChargerHistoryEntry& entry)
{
    return QJsonDocument::fromJson(ChargerHistoryCoding::encode({entry})).array().at(0).toObject();
}

// Takes JSON objects rather than entries, so it can build arrays that encode would not write, such
// as one with a key missing.
QByteArray arrayOf(std::initializer_list<QJsonObject> objects)
{
    QJsonArray array;
    for (const QJsonObject& object : objects)
        array.append(object);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

TEST(ChargerHistoryCodingTest, EntriesReadBackEqualWithAndWithoutTheOptionalKeys)
{
    ChargerHistoryEntry bare = fullEntry();
    bare.id = QStringLiteral("magSafe|0:0:140|magsafe");
    bare.connector = Connector::magSafe;
    bare.cableWatts.reset();
    bare.customName.reset();
    bare.sawDraining = false;
    ChargerHistoryEntry unknown = fullEntry();
    unknown.connector = Connector::unknown;
    // The optional is set but holds a null QString. It still compares equal after the round trip,
    // because QString treats null and empty as equal.
    unknown.customName = QString(); // an empty name is a name

    const QByteArray data = ChargerHistoryCoding::encode({fullEntry(), bare, unknown});
    EXPECT_FALSE(data.contains('\n')) << "compact output";
    const QJsonArray stored = QJsonDocument::fromJson(data).array();
    EXPECT_FALSE(stored.at(1).toObject().contains(QStringLiteral("cableWatts")));
    EXPECT_FALSE(stored.at(1).toObject().contains(QStringLiteral("customName")));

    const ChargerHistoryCoding::Decoded decoded = ChargerHistoryCoding::decode(data);
    EXPECT_EQ(decoded.failures, 0);
    ASSERT_EQ(decoded.entries.size(), 3u);
    EXPECT_EQ(decoded.entries[0], fullEntry());
    EXPECT_EQ(decoded.entries[1], bare);
    EXPECT_EQ(decoded.entries[2], unknown);
}

TEST(ChargerHistoryCodingTest, DatesAreSecondsSince2001WithTheirFraction)
{
    ChargerHistoryEntry e = fullEntry();
    // 978'307'200'000 ms is the Unix time of 2001-01-01 00:00 UTC, the zero point of stored dates,
    // so this one must be stored as exactly 0. The other lies 789'296'400.25 s later and shows
    // that the quarter second survives.
    e.firstSeen = QDateTime::fromMSecsSinceEpoch(978'307'200'000, Qt::UTC);
    e.lastSeen = QDateTime::fromMSecsSinceEpoch(1'767'603'600'250, Qt::UTC);
    const QJsonObject object = storedObject(e);
    EXPECT_EQ(object.value(QStringLiteral("firstSeen")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("lastSeen")).toDouble(), 1'767'603'600.25 - 978'307'200);

    // Written by another encoder with more digits than milliseconds: read to the nearest one.
    QJsonObject precise = object;
    // .2496 s is 249.6 ms: rounding gives 250, cutting off would give 249.
    precise.insert(QStringLiteral("lastSeen"), 789'296'400.2496);
    const auto decoded = ChargerHistoryCoding::decode(arrayOf({precise}));
    ASSERT_EQ(decoded.entries.size(), 1u);
    EXPECT_EQ(decoded.entries[0].lastSeen.toMSecsSinceEpoch(), (789'296'400'250LL + 978'307'200'000LL));
}

TEST(ChargerHistoryCodingTest, NullOptionalKeysAndUnknownKeysAreAccepted)
{
    QJsonObject object = storedObject(fullEntry());
    // Null reads like an absent key for the optional fields; a required number that is null counts
    // as a failure in the next test.
    object.insert(QStringLiteral("cableWatts"), QJsonValue::Null);
    object.insert(QStringLiteral("customName"), QJsonValue::Null);
    object.insert(QStringLiteral("futureField"), QJsonArray{1, 2});
    const auto decoded = ChargerHistoryCoding::decode(arrayOf({object}));
    EXPECT_EQ(decoded.failures, 0);
    ASSERT_EQ(decoded.entries.size(), 1u);
    EXPECT_FALSE(decoded.entries[0].cableWatts);
    EXPECT_FALSE(decoded.entries[0].customName);
    EXPECT_EQ(decoded.entries[0].id, fullEntry().id);
}

TEST(ChargerHistoryCodingTest, ABadEntryCostsOnlyItselfAndTheFirstProblemIsNamed)
{
    const QJsonObject good = storedObject(fullEntry());
    struct Case {
        const char* name;
        QJsonObject bad;
        const char* problem;
    };
    auto without = [&good](const char* key) {
        QJsonObject o = good;
        o.remove(QString::fromLatin1(key));
        return o;
    };
    auto with = [&good](const char* key, QJsonValue value) {
        QJsonObject o = good;
        o.insert(QString::fromLatin1(key), value);
        return o;
    };
    // The bad object sits between two good ones and entries are numbered from 1, hence "entry 2"
    // throughout. Types are not converted: the text "96" is no number and the number 1 is no flag.
    // 1e300 is valid JSON, but in milliseconds it is far beyond a 64-bit integer.
    const Case cases[] = {
        {"lastSeen missing", without("lastSeen"), "entry 2: \"lastSeen\" is missing"},
        {"id missing", without("id"), "entry 2: \"id\" is missing"},
        {"unknown connector", with("connector", QStringLiteral("lightning")),
         "entry 2: \"connector\" is not magSafe, usbC or unknown"},
        {"connector in another case", with("connector", QStringLiteral("MagSafe")),
         "entry 2: \"connector\" is not magSafe, usbC or unknown"},
        {"watts as text", with("chargerWatts", QStringLiteral("96")), "entry 2: \"chargerWatts\" is not a number"},
        {"required number null", with("capableWatts", QJsonValue::Null), "entry 2: \"capableWatts\" is not a number"},
        {"flag as number", with("sawDraining", 1), "entry 2: \"sawDraining\" is not true or false"},
        {"name as number", with("customName", 7), "entry 2: \"customName\" is not a string"},
        {"cable watts as text", with("cableWatts", QStringLiteral("60")), "entry 2: \"cableWatts\" is not a number"},
        {"date beyond any calendar", with("firstSeen", 1e300), "entry 2: \"firstSeen\" is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = ChargerHistoryCoding::decode(arrayOf({good, c.bad, good}));
        EXPECT_EQ(decoded.failures, 1);
        EXPECT_EQ(decoded.firstProblem, QString::fromUtf8(c.problem));
        ASSERT_EQ(decoded.entries.size(), 2u);
        EXPECT_EQ(decoded.entries[1], fullEntry());
    }
}

TEST(ChargerHistoryCodingTest, AFixtureWithOneBadEntryKeepsTheOthersInOrder)
{
    // As another build might have stored it: whole numbers, reordered keys, a non-object among the entries.
    const QByteArray fixture = R"([
        {"id":"usbC|0:0:65|3a","connector":"usbC","chargerTitle":"65W USB-C","cableTitle":"3 A cable",
         "chargerWatts":65,"cableWatts":60,"capableWatts":60,"peakDeliveredWatts":58.5,"sawDraining":false,
         "firstSeen":789000000,"lastSeen":789000060.5},
        {"connector":"magSafe","id":"magSafe|0:0:140|magsafe","chargerTitle":"140W MagSafe","cableTitle":"MagSafe",
         "chargerWatts":140,"capableWatts":140,"peakDeliveredWatts":120,"sawDraining":true,"firstSeen":789000000},
        "not an entry",
        {"id":"usbC|1452:4418:96|5a","connector":"usbC","chargerTitle":"96W","cableTitle":"5 A cable",
         "chargerWatts":96,"capableWatts":96,"peakDeliveredWatts":0,"sawDraining":false,"customName":"Desk",
         "firstSeen":-1.5,"lastSeen":0}
    ])";
    // The second element lacks lastSeen and the third is a bare string, which makes two failures,
    // of which firstProblem keeps the earlier. The fourth element therefore ends up at index 1.
    const auto decoded = ChargerHistoryCoding::decode(fixture);
    EXPECT_EQ(decoded.failures, 2);
    EXPECT_EQ(decoded.firstProblem, QStringLiteral("entry 2: \"lastSeen\" is missing"));
    ASSERT_EQ(decoded.entries.size(), 2u);
    EXPECT_EQ(decoded.entries[0].id, QStringLiteral("usbC|0:0:65|3a"));
    EXPECT_EQ(decoded.entries[0].cableWatts, std::optional<double>(60));
    EXPECT_EQ(decoded.entries[0].lastSeen, QDateTime::fromMSecsSinceEpoch(978'307'200'000 + 789'000'060'500, Qt::UTC));
    EXPECT_EQ(decoded.entries[1].customName, std::optional<QString>(QStringLiteral("Desk")));
    // Dates before 2001 are negative seconds and must be accepted.
    EXPECT_EQ(decoded.entries[1].firstSeen, QDateTime::fromMSecsSinceEpoch(978'307'200'000 - 1'500, Qt::UTC));
}

TEST(ChargerHistoryCodingTest, AValueThatIsNotAnArrayIsOneFailure)
{
    // Without an array there are no entries to count, so each of these gives one failure for the
    // whole value. Empty input belongs here too, unlike "[]" below, which is a valid history with
    // nothing in it.
    for (const char* text : {"", "{\"id\":\"x\"}", "[{\"id\":", "42", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        const auto decoded = ChargerHistoryCoding::decode(QByteArray(text));
        EXPECT_TRUE(decoded.entries.empty());
        EXPECT_EQ(decoded.failures, 1);
        EXPECT_EQ(decoded.firstProblem, QStringLiteral("not a JSON array"));
    }
    const auto empty = ChargerHistoryCoding::decode("[]");
    EXPECT_EQ(empty.failures, 0);
    EXPECT_TRUE(empty.entries.empty());
}

TEST(ChargerHistoryCodingTest, AnEntryThatJsonCannotHoldFailsTheEncoding)
{
    // JSON has no notation for NaN or infinity, and an invalid QDateTime has no number to store.
    // The three entries cover a required number, an optional one and a date.
    ChargerHistoryEntry nan = fullEntry();
    nan.peakDeliveredWatts = std::numeric_limits<double>::quiet_NaN();
    ChargerHistoryEntry infiniteCable = fullEntry();
    infiniteCable.cableWatts = std::numeric_limits<double>::infinity();
    ChargerHistoryEntry noDate = fullEntry();
    noDate.lastSeen = QDateTime();
    // The good entry in front does not rescue the list, so a caller never gets a partial history.
    // Failure gives empty bytes and an empty list gives "[]", which keeps the two apart.
    for (const ChargerHistoryEntry& bad : {nan, infiniteCable, noDate})
        EXPECT_TRUE(ChargerHistoryCoding::encode({fullEntry(), bad}).isEmpty());
    EXPECT_EQ(ChargerHistoryCoding::encode({}), QByteArray("[]"));
}

} // namespace
