/*
 * Checks what GATTReadingCache writes to UserDefaults and what it makes of data found there. Tests
 * either save through the cache and look at the stored value, or plant a raw value under the
 * cache's key and read it back. Readings are one JSON object held as data, known peripherals an
 * array of texts. Both are read entry by entry, and a later save or add writes them back without
 * the entries that could not be read.
 */
#include "devices/GATTReadingCache.h"

#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace devices;

namespace {

const QUuid kKeyboard = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
const QUuid kMouse = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

class GATTReadingCacheTest : public testing::Test {
protected:
    // Order matters: defaults needs the path from home, and cache works on defaults, so they are
    // built in this order and destroyed in reverse.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    GATTReadingCache cache{defaults};
};

TEST_F(GATTReadingCacheTest, StoredFormIsCompactJsonKeyedByUpperCaseIdentifierWithReferenceDateSeconds)
{
    // 2024-01-01 00:00:00.250 UTC is 725760000.25 s after 2001-01-01.
    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(1'704'067'200'250LL, Qt::UTC);
    // 2001-01-01 lies 978,307,200 s after the Unix epoch: 1,704,067,200.25 - 978,307,200 =
    // 725,760,000.25. A quarter second is exact in binary, so the stored text can be compared byte
    // for byte.
    cache.saveCachedReadings({{kKeyboard, {QStringLiteral("BT Keyboard"), QStringLiteral("keyboard"), 80, seen}}});

    const auto data = defaults.dataForKey(key(GATTReadingCache::kCacheKey));
    ASSERT_TRUE(data);
    // Pins the member order, which is alphabetical, and the absence of spaces; the checks below
    // name the single field that differs.
    EXPECT_EQ(*data,
              QByteArray(R"({"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0":)"
                         R"({"kindRaw":"keyboard","lastSeen":725760000.25,"name":"BT Keyboard","percent":80}})"));
    const QJsonObject stored = QJsonDocument::fromJson(*data).object();
    ASSERT_EQ(stored.keys(), QStringList{QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")});
    const QJsonObject entry = stored.begin()->toObject();
    EXPECT_EQ(entry.size(), 4);
    EXPECT_EQ(entry.value(QLatin1String("name")).toString(), QStringLiteral("BT Keyboard"));
    EXPECT_EQ(entry.value(QLatin1String("kindRaw")).toString(), QStringLiteral("keyboard"));
    EXPECT_EQ(entry.value(QLatin1String("percent")).toInt(-1), 80);
    EXPECT_DOUBLE_EQ(entry.value(QLatin1String("lastSeen")).toDouble(), 725'760'000.25);

    const GATTReadingCacheEntries back = cache.loadCachedReadings();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(kKeyboard).lastSeen, seen);
    EXPECT_EQ(back.at(kKeyboard).percent, 80);
}

TEST_F(GATTReadingCacheTest, ReadsTheFormAnotherWriterProducedWithLowerCaseKeysAndIntegralNumbers)
{
    // The number 0 is the reference date itself, 55.0 counts as the whole number 55, and the
    // unknown member extra is ignored.
    defaults.set(
        key(GATTReadingCache::kCacheKey),
        platform::Value(QByteArray(R"({"11111111-2222-3333-4444-555555555555":)"
                                   R"({"lastSeen":0,"percent":55.0,"kindRaw":"mouse","name":"M","extra":1}})")));
    const GATTReadingCacheEntries entries = cache.loadCachedReadings();
    ASSERT_EQ(entries.size(), 1u);
    const GATTCachedReading expected{QStringLiteral("M"), QStringLiteral("mouse"), 55,
                                     QDateTime::fromSecsSinceEpoch(978'307'200, Qt::UTC)};
    EXPECT_EQ(entries.at(kMouse), expected);
}

TEST_F(GATTReadingCacheTest, BadEntriesAreDroppedAloneAndTheNextSaveKeepsTheOthers)
{
    const QByteArray good =
        R"("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0":{"name":"K","kindRaw":"keyboard","percent":80,"lastSeen":1})";
    // Each member is one key and value pair of JSON text with one thing wrong. A percent must be a
    // whole number that fits one byte, so 5.5, 256 and -1 fail. The key in braces has to be
    // refused by the cache itself, as QUuid::fromString accepts that form.
    const struct {
        const char* what;
        QByteArray member;
    } bad[] = {
        {"no lastSeen", R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":5})"},
        {"percent as text",
         R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":"5","lastSeen":1})"},
        {"fractional percent",
         R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":5.5,"lastSeen":1})"},
        {"percent above one byte",
         R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":256,"lastSeen":1})"},
        {"negative percent",
         R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":-1,"lastSeen":1})"},
        {"name null",
         R"("11111111-2222-3333-4444-555555555555":{"name":null,"kindRaw":"mouse","percent":5,"lastSeen":1})"},
        {"date out of range",
         R"("11111111-2222-3333-4444-555555555555":{"name":"M","kindRaw":"mouse","percent":5,"lastSeen":1e300})"},
        {"entry not an object", R"("11111111-2222-3333-4444-555555555555":[1,2])"},
        {"key in braces",
         R"("{11111111-2222-3333-4444-555555555555}":{"name":"M","kindRaw":"mouse","percent":5,"lastSeen":1})"},
        {"key no identifier", R"("not-a-uuid":{"name":"M","kindRaw":"mouse","percent":5,"lastSeen":1})"},
    };
    for (const auto& c : bad) {
        // Joined as {bad,good}, the text stays valid JSON, so the fault belongs to one entry:
        // droppedEntries counts it and unreadable stays false.
        defaults.set(key(GATTReadingCache::kCacheKey), platform::Value("{" + c.member + "," + good + "}"));
        const GATTReadingCache::Decoding decoding = cache.decodeStoredReadings();
        EXPECT_EQ(decoding.droppedEntries, 1) << c.what;
        EXPECT_FALSE(decoding.unreadable) << c.what;
        ASSERT_EQ(decoding.entries.size(), 1u) << c.what;
        EXPECT_EQ(decoding.entries.begin()->first, kKeyboard) << c.what;
    }

    // The caller's next change keeps the good entry and loses only the bad one.
    GATTReadingCacheEntries entries = cache.loadCachedReadings();
    // The defaults still hold the last bad case at this point. The new time lies before 2001, so
    // it is stored as a negative number: 1,000 - 978,307,200 = -978,306,200.
    entries[kMouse] = {QStringLiteral("Mouse"), QStringLiteral("mouse"), 40, QDateTime::fromSecsSinceEpoch(1'000)};
    cache.saveCachedReadings(entries);
    const GATTReadingCache::Decoding after = cache.decodeStoredReadings();
    EXPECT_EQ(after.droppedEntries, 0);
    EXPECT_EQ(after.entries, entries);
}

TEST_F(GATTReadingCacheTest, MissingOrUnreadableDataIsAnEmptyCache)
{
    EXPECT_TRUE(cache.loadCachedReadings().empty());
    // Present but unusable: text that is no JSON, JSON whose top level is not an object, and empty
    // data all set unreadable.
    for (const QByteArray& data : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("\"x\""), QByteArray()}) {
        defaults.set(key(GATTReadingCache::kCacheKey), platform::Value(data));
        const GATTReadingCache::Decoding decoding = cache.decodeStoredReadings();
        EXPECT_TRUE(decoding.entries.empty()) << data.constData();
        EXPECT_TRUE(decoding.unreadable) << data.constData();
    }
    // A value of another type than data is no cache either.
    defaults.set(key(GATTReadingCache::kCacheKey), platform::Value(QStringLiteral("{}")));
    EXPECT_TRUE(cache.loadCachedReadings().empty());
}

TEST_F(GATTReadingCacheTest, KnownSetDropsStrangersOnReadAndRewritesWithoutThemOnAdd)
{
    EXPECT_TRUE(cache.knownPeripheralIDs().empty());
    defaults.set(key(GATTReadingCache::kKnownPeripheralsKey),
                 platform::Value::array({QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"),
                                         QStringLiteral("garbage"), platform::Value(7)}));
    // The text that is no identifier and the number 7 are skipped; reading alone leaves them in
    // the stored array.
    EXPECT_EQ(cache.knownPeripheralIDs(), std::set<QUuid>{kKeyboard});

    // The result tells whether the identifier was new. A known one writes nothing, so the array
    // still has its three values, strangers included.
    EXPECT_FALSE(cache.addKnownPeripheral(kKeyboard));
    EXPECT_EQ(defaults.arrayForKey(key(GATTReadingCache::kKnownPeripheralsKey))->size(), 3u); // untouched

    // A new one writes the whole set back, which is when the strangers go and the old lower-case
    // text turns upper case.
    EXPECT_TRUE(cache.addKnownPeripheral(kMouse));
    EXPECT_EQ(cache.knownPeripheralIDs(), (std::set<QUuid>{kKeyboard, kMouse}));
    const auto stored = defaults.arrayForKey(key(GATTReadingCache::kKnownPeripheralsKey));
    ASSERT_TRUE(stored);
    QStringList texts;
    for (const platform::Value& value : *stored)
        texts << value.asString().value_or(QString());
    // Sorted so that the test does not rely on the stored order; a value that is not text would
    // show up here as an empty string.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"),
                                  QStringLiteral("11111111-2222-3333-4444-555555555555")}));
}

} // namespace
