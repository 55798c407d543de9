/*
 * Drives ChargerCheckService through a test harness with its own clock and defaults store, and
 * checks how readings become history entries. A reading yields a pair key; recordSession then
 * updates the entry with that key, replaces the one this plug-in used before, or adds a new one.
 * Expectations look at three places: the history in memory, the stored bytes decoded again, and
 * the log lines. Time moves when a test advances the scheduler, so the write interval and the
 * ten-minute window are exact. Cases that need a clean start build their own harness inside the
 * loop.
 */
#include "ChargerCheckHarness.h"

#include "platform/UserDefaults.h"
#include "support/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace power;

namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using testing::ElementsAre;
using testing::IsEmpty;
using Case = ChargerCheckSnapshot::CableKind::Case;
using Connector = ChargerCheckSnapshot::Connector;

// The arguments are the parts of the pair key that tests vary. With the defaults, 96 W gives
// "usbC|1452:4418:96|5a"; a three-amp cable changes the ending to "3a", which is how tests get a
// new key from the same charger.
ChargerCheckSnapshot usbC(double watts, Case cable = Case::fiveAmp, int vendorID = 1452)
{
    ChargerCheckSnapshot s;
    s.connector = Connector::usbC;
    s.charger.negotiatedWatts = watts;
    s.charger.vendorID = vendorID;
    s.charger.productID = 4418;
    s.cable.kind = ChargerCheckSnapshot::CableKind::of(cable);
    return s;
}

// Without a vendor the key has zeros in its place, as in "magSafe|0:0:94|magsafe".
ChargerCheckSnapshot magSafe(double watts, std::optional<int> vendorID = std::nullopt)
{
    ChargerCheckSnapshot s;
    s.connector = Connector::magSafe;
    s.charger.negotiatedWatts = watts;
    s.charger.vendorID = vendorID;
    s.cable.kind = ChargerCheckSnapshot::CableKind::of(Case::magSafe);
    return s;
}

class ChargerHistoryTest : public testing::Test {
protected:
    QDateTime now() const { return h.mac.scheduler.now(); }
    void advance(platform::Duration d) { h.mac.scheduler.advance(d); }
    // Decodes what is in the defaults, so comparing it with history() shows whether memory and
    // store agree. A missing value reads as an empty list.
    std::vector<ChargerHistoryEntry> stored()
    {
        const auto data = h.storedHistory();
        return data ? ChargerHistoryCoding::decode(*data).entries : std::vector<ChargerHistoryEntry>{};
    }
    // Counts the writes of the stored history from now on.
    void countStores()
    {
        // Observes the history key alone; a write under another key is not counted. Call it after
        // the setup, so that the setup's own writes stay out of the count.
        token = h.mac.defaults->observe(ChargerCheckService::kHistory.key(),
                                        [this](const QString&, const platform::Value&) { ++stores; });
    }
    // ASSERT_EQ cannot be used in a function that returns a value, so a wrong size is reported and
    // the helper goes on. Call it again after each recording instead of holding on to the
    // reference.
    const ChargerHistoryEntry& only()
    {
        EXPECT_EQ(s.history().size(), 1u);
        return s.history().front();
    }

    // The order matters: s is initialized from h, and token is destroyed before the harness whose
    // defaults it observes.
    ChargerCheckHarness h;
    ChargerCheckService& s = h.service();
    platform::ObserverToken token;
    int stores = 0;
};

TEST_F(ChargerHistoryTest, TheFirstRecordingOfAPairAddsItLogsItAndStoresIt)
{
    const ChargerCheckSnapshot reading = usbC(96);
    s.recordSession(reading, 55.5);

    const ChargerHistoryEntry& e = only();
    EXPECT_EQ(e.id, QStringLiteral("usbC|1452:4418:96|5a"));
    EXPECT_EQ(e.connector, Connector::usbC);
    EXPECT_EQ(e.chargerTitle, reading.chargerTitle());
    EXPECT_EQ(e.cableTitle, reading.cableTitle());
    EXPECT_EQ(e.chargerWatts, 96);
    // The cable's limit is recorded beside the charger's 96 W, and the capable figure is the lower
    // of the two.
    EXPECT_EQ(e.cableWatts, std::optional<double>(100));
    EXPECT_EQ(e.capableWatts, 96);
    EXPECT_EQ(e.peakDeliveredWatts, 55.5);
    EXPECT_FALSE(e.sawDraining);
    EXPECT_FALSE(e.customName);
    EXPECT_EQ(e.firstSeen, now());
    EXPECT_EQ(e.lastSeen, now());
    EXPECT_EQ(s.sessionRowID(), e.id);
    EXPECT_THAT(h.lines(), ElementsAre("Charger Check: new pair recorded (usbC|1452:4418:96|5a)"));
    EXPECT_EQ(stored(), s.history());
}

TEST_F(ChargerHistoryTest, ThePeakRisesOnlyForMoreThanTwoWatts)
{
    s.recordSession(usbC(96), 60);
    // The comparison is with the recorded peak, not with the previous reading. Against 60, 61.5
    // and 62 are at most 2 W more and change nothing; 62.5 is 2.5 W more and becomes the peak,
    // though it is just 0.5 W above the reading before it. A lower reading never pulls the peak
    // down.
    const struct {
        double delivered;
        double peak;
    } steps[] = {{61.5, 60}, {62, 60}, {62.5, 62.5}, {10, 62.5}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.delivered);
        s.recordSession(usbC(96), step.delivered);
        EXPECT_EQ(only().peakDeliveredWatts, step.peak);
        EXPECT_EQ(stored().front().peakDeliveredWatts, step.peak);
    }
}

TEST_F(ChargerHistoryTest, AnUnchangedPairIsStoredOnceAMinuteAndAChangeAtOnce)
{
    s.recordSession(usbC(96), 50);
    const QDateTime first = now();
    countStores();
    // The first recording was written before counting began. The reading at 60 s is not yet more
    // than a minute later, so the single write comes at 62 s, while lastSeen in memory moves on
    // with each reading.
    for (int i = 0; i < 31; ++i) { // every 2 s up to 62 s
        advance(seconds(2));
        s.recordSession(usbC(96), 50);
    }
    EXPECT_EQ(stores, 1) << "at 62 s, the first reading more than 60 s after the write";
    EXPECT_EQ(only().lastSeen, first.addSecs(62));
    EXPECT_EQ(only().firstSeen, first);

    // This reading comes 2 s after the last write and is not stored. The next comes at the same
    // moment, but 52.5 is 2.5 W above the peak of 50, which is stored without waiting.
    advance(seconds(2));
    s.recordSession(usbC(96), 50);
    EXPECT_EQ(stores, 1);
    s.recordSession(usbC(96), 52.5);
    EXPECT_EQ(stores, 2) << "a peak that rose by more than 2 W";
    EXPECT_EQ(only().lastSeen, first.addSecs(64));

    // The name is not part of the pair key, so the same entry is updated. Delivered power is back
    // at 50, below the peak, which leaves the title as the sole reason for the write.
    ChargerCheckSnapshot renamed = usbC(96);
    renamed.charger.name = QStringLiteral("Travel Adapter");
    advance(seconds(2));
    s.recordSession(renamed, 50);
    EXPECT_EQ(stores, 3) << "a new charger title";
    EXPECT_EQ(only().chargerTitle, renamed.chargerTitle());
    EXPECT_EQ(only().cableTitle, usbC(96).cableTitle()) << "the cable's title stays as the entry was made";
}

TEST_F(ChargerHistoryTest, AKeyChangeDuringAPlugInReplacesTheEntryAndCarriesWhatTheUserKnows)
{
    s.recordSession(usbC(96, Case::threeAmp), 40);
    const QString oldKey = QStringLiteral("usbC|1452:4418:96|3a");
    const QDateTime firstSeen = now();
    // The name and the drain mark are set on the old row because the new reading can supply
    // neither; finding them under the new key proves that they were carried over.
    s.renameCharger(oldKey, QStringLiteral("Desk"));
    std::vector<ChargerHistoryEntry> marked = s.history();
    marked.front().sawDraining = true;
    s.setHistory(marked);
    // Drops the lines logged so far, so that the next check sees just those of the upgrade.
    h.newLines();

    advance(seconds(30));
    s.recordSession(usbC(96), 70);
    EXPECT_THAT(h.newLines(),
                ElementsAre("Charger Check: session row upgraded (usbC|1452:4418:96|3a → usbC|1452:4418:96|5a)",
                            "Charger Check: new pair recorded (usbC|1452:4418:96|5a)"));
    // The old row is gone, not kept beside the new one. Its firstSeen lives on, while lastSeen is
    // the time of the new reading, 30 s later.
    const ChargerHistoryEntry& e = only();
    EXPECT_EQ(e.id, QStringLiteral("usbC|1452:4418:96|5a"));
    EXPECT_EQ(e.firstSeen, firstSeen);
    EXPECT_EQ(e.lastSeen, now());
    EXPECT_EQ(e.customName, std::optional<QString>(QStringLiteral("Desk")));
    EXPECT_TRUE(e.sawDraining);
    EXPECT_EQ(e.peakDeliveredWatts, 70);
    EXPECT_EQ(stored(), s.history());
}

TEST_F(ChargerHistoryTest, AnUpgradeIntoAnExistingEntryKeepsTheEarlierFirstSeenTheNameAndTheDrain)
{
    const struct {
        const char* name;
        std::optional<QString> survivorName;
        QString expectedName;
    } cases[] = {
        {"the survivor has no name: it takes the old one", std::nullopt, QStringLiteral("Desk")},
        {"the survivor's own name wins", QStringLiteral("Travel"), QStringLiteral("Travel")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChargerCheckHarness fresh;
        ChargerCheckService& service = fresh.service();
        const QDateTime start = fresh.mac.scheduler.now();

        // The plug-in's own row, under an older key.
        service.recordSession(usbC(96, Case::threeAmp), 40);
        // This copy goes back under the key it was recorded with, so the service still takes it
        // for the row of the current plug-in.
        ChargerHistoryEntry old = service.history().front();
        old.firstSeen = start.addDays(-30);
        old.customName = QStringLiteral("Desk");
        old.sawDraining = true;
        // The survivor as the reading will leave it, seen just now: only the carried values can change it.
        const ChargerCheckSnapshot reading = usbC(96);
        ChargerHistoryEntry survivor;
        survivor.id = reading.pairKey();
        survivor.connector = Connector::usbC;
        survivor.chargerTitle = reading.chargerTitle();
        survivor.cableTitle = QStringLiteral("as first seen");
        survivor.chargerWatts = 96;
        survivor.cableWatts = 100;
        survivor.capableWatts = 96;
        survivor.peakDeliveredWatts = 70;
        survivor.customName = c.survivorName;
        survivor.firstSeen = start.addDays(-1);
        survivor.lastSeen = start;
        service.setHistory({survivor, old});
        fresh.newLines();
        QByteArray before = fresh.storedHistory().value_or(QByteArray());

        // Peak, charger title and time already match the survivor, so the reading by itself gives
        // no reason to write. No "new pair" line follows the upgrade either, since the target
        // entry exists.
        service.recordSession(reading, 70);
        EXPECT_THAT(fresh.newLines(), ElementsAre("Charger Check: session row upgraded (usbC|1452:4418:96|3a → "
                                                  "usbC|1452:4418:96|5a)"));
        ASSERT_EQ(service.history().size(), 1u);
        const ChargerHistoryEntry& e = service.history().front();
        EXPECT_EQ(e.id, QStringLiteral("usbC|1452:4418:96|5a"));
        EXPECT_EQ(e.firstSeen, start.addDays(-30));
        EXPECT_EQ(e.customName, std::optional<QString>(c.expectedName));
        EXPECT_TRUE(e.sawDraining);
        EXPECT_NE(fresh.storedHistory(), before);
        EXPECT_EQ(ChargerHistoryCoding::decode(fresh.storedHistory().value()).entries, service.history());
    }
}

TEST_F(ChargerHistoryTest, AMagSafeReadingThatRoseReplacesAnEntrySeenWithinTenMinutes)
{
    // Replacement needs both a higher capable figure and an entry seen recently enough. The second
    // case fails on time. The third is in time, but its vendor gives it another key at the same 94
    // W, so it is added as a separate pair.
    const struct {
        const char* name;
        platform::Duration since;
        ChargerCheckSnapshot reading;
        bool replaced;
    } cases[] = {
        {"higher, 9 min later", minutes(9), magSafe(140), true},
        {"higher, 11 min later", minutes(11), magSafe(140), false},
        {"equal capable, 9 min later", minutes(9), magSafe(94, 1452), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChargerCheckHarness fresh;
        fresh.service().recordSession(magSafe(94), 60);
        const QDateTime firstSeen = fresh.mac.scheduler.now();
        fresh.mac.scheduler.advance(c.since);
        // A new plug-in: no row of this session yet.
        ChargerCheckService& service = fresh.restart();
        fresh.newLines();

        service.recordSession(c.reading, 90);
        const QString key = c.reading.pairKey();
        if (c.replaced) {
            EXPECT_THAT(fresh.newLines(),
                        ElementsAre("Charger Check: MagSafe row upgraded (magSafe|0:0:94|magsafe → " + key + ")",
                                    "Charger Check: new pair recorded (" + key + ")"));
            ASSERT_EQ(service.history().size(), 1u);
            EXPECT_EQ(service.history().front().firstSeen, firstSeen);
        } else {
            EXPECT_THAT(fresh.newLines(), ElementsAre("Charger Check: new pair recorded (" + key + ")"));
            ASSERT_EQ(service.history().size(), 2u);
        }
        // 140 ranks above 94 in the first two cases; in the third both are 94 and the later
        // lastSeen decides.
        EXPECT_EQ(service.history().front().id, key) << "the higher or the later first";
    }
}

TEST_F(ChargerHistoryTest, AReadingWithoutAPowerFigureRecordsNothing)
{
    s.recordSession(usbC(96), 50);
    const std::vector<ChargerHistoryEntry> before = s.history();
    const auto storedBefore = h.storedHistory();
    h.newLines();

    // Vendor and cable differ from the session's pair and 80 W is well above its peak, so a
    // recording by mistake would show up as a new key, an upgrade or a raised peak.
    ChargerCheckSnapshot none = usbC(0, Case::threeAmp, 7);
    s.recordSession(none, 80);
    EXPECT_EQ(s.history(), before);
    EXPECT_EQ(s.sessionRowID(), std::optional<QString>(QStringLiteral("usbC|1452:4418:96|5a")));
    EXPECT_EQ(h.storedHistory(), storedBefore);
    EXPECT_THAT(h.newLines(), IsEmpty());
}

TEST_F(ChargerHistoryTest, StoringRanksByCapableThenRecencyAndKeepsTheTwentyMostRecent)
{
    // Twenty pairs, the oldest of them the most capable; capable values repeat so the second key matters.
    std::vector<ChargerHistoryEntry> twenty;
    // Entry 0 has 240 W and is the oldest, seen an hour ago. The others cycle through 40, 60, 80
    // and 20 W, each seen a minute later than the one before.
    for (int i = 0; i < 20; ++i) {
        ChargerHistoryEntry e;
        e.id = QStringLiteral("usbC|%1:1:30|5a").arg(i);
        e.connector = Connector::usbC;
        e.capableWatts = i == 0 ? 240 : 20 + 20 * (i % 4);
        e.firstSeen = e.lastSeen = now().addSecs(-3600 + 60 * i);
        twenty.push_back(e);
    }
    s.setHistory(twenty);
    s.persistHistory();
    ASSERT_EQ(s.history().size(), 20u);
    EXPECT_EQ(s.history().front().id, QStringLiteral("usbC|0:1:30|5a"));

    // This makes 21 pairs. Recency decides which one goes, so entry 0 is dropped despite its 240
    // W; capable watts then order the rest. Entries 3, 7, 11, 15 and 19 share the top value of 80,
    // and 19 was seen last.
    s.recordSession(usbC(30, Case::threeAmp, 99), 25);
    const std::vector<ChargerHistoryEntry>& kept = s.history();
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const auto& e) {
        return e.id.startsWith(QStringLiteral("usbC|0:"));
    })) << "the oldest goes, whatever its capable watts";
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.capableWatts != b.capableWatts ? a.capableWatts > b.capableWatts : a.lastSeen > b.lastSeen;
    }));
    EXPECT_EQ(kept.front().capableWatts, 80);
    EXPECT_EQ(kept.front().id, QStringLiteral("usbC|19:1:30|5a")) << "of equal capable, the later first";
    EXPECT_EQ(stored(), kept);
}

TEST_F(ChargerHistoryTest, EntriesEqualInBothKeysKeepTheirOrder)
{
    ChargerHistoryEntry a;
    a.id = QStringLiteral("a");
    a.capableWatts = 60;
    a.firstSeen = a.lastSeen = now();
    ChargerHistoryEntry b = a;
    b.id = QStringLiteral("b");
    // Trying both orders rules out a hidden tie-break by id, which would fail one of them.
    for (const auto& order : {std::vector{a, b}, std::vector{b, a}}) {
        s.setHistory(order);
        s.persistHistory();
        EXPECT_EQ(s.history(), order);
    }
}

TEST_F(ChargerHistoryTest, RenamingTrimsTheNameAndAnEmptyOneClearsIt)
{
    s.recordSession(usbC(96), 50);
    const QString id = s.history().front().id;
    // The cases run on one entry in sequence: each empty name follows a real one, so there is
    // something to clear. Trimming affects the ends and leaves the double space inside "My
    // charger" alone.
    const struct {
        QString name;
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral("  Desk  "), QStringLiteral("Desk")},
        {QStringLiteral("\n\tMy  charger\r\n"), QStringLiteral("My  charger")},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("Travel"), QStringLiteral("Travel")},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        s.renameCharger(id, c.name);
        EXPECT_EQ(only().customName, c.stored);
        EXPECT_EQ(stored(), s.history());
    }

    countStores();
    // An unknown id neither creates an entry nor causes a write.
    s.renameCharger(QStringLiteral("usbC|1:1:1|?"), QStringLiteral("Nobody"));
    EXPECT_EQ(stores, 0);
    EXPECT_FALSE(only().customName);
}

TEST_F(ChargerHistoryTest, ADrainMarksTheConnectedPairOnceButNotDuringOurForcedDischarge)
{
    ChargerCheckService& service = h.started();
    h.plugIn();
    h.advance(seconds(10));
    ASSERT_EQ(service.history().size(), 1u);
    countStores();

    h.forcedDischarge = true;
    service.noteDrainingOnAC();
    EXPECT_FALSE(service.history().front().sawDraining);
    EXPECT_EQ(stores, 0);

    // The second call finds the mark already set and must not write again, hence one store for two
    // calls.
    h.forcedDischarge = false;
    service.noteDrainingOnAC();
    service.noteDrainingOnAC();
    EXPECT_TRUE(service.history().front().sawDraining);
    EXPECT_EQ(stores, 1);
    EXPECT_TRUE(stored().front().sawDraining);
}

TEST_F(ChargerHistoryTest, AnUnreadableStoredValueIsCopiedAsideAndItsGoodEntriesKept)
{
    ChargerHistoryEntry good;
    good.id = QStringLiteral("usbC|1452:4418:96|5a");
    good.connector = Connector::usbC;
    good.chargerWatts = good.capableWatts = 96;
    good.firstSeen = good.lastSeen = now().addDays(-2);
    // Two entries are encoded so that "},{" occurs between them. Inserting 2 characters further
    // on, just after the comma, makes the broken object the second element. Both good entries have
    // the same id and both are kept: loading does not merge them.
    QByteArray withBadEntry = ChargerHistoryCoding::encode({good, good});
    withBadEntry.insert(withBadEntry.indexOf("},{") + 2, "{\"id\":\"x\"},");

    // A value that is no array, or not data at all, counts as one failure. The text "[]" would
    // parse, but it is stored as a string and so is refused before decoding.
    const struct {
        const char* name;
        platform::Value value;
        std::size_t kept;
        const char* line;
    } cases[] = {
        {"one bad entry", platform::Value(withBadEntry), 2,
         "Charger Check: 1 stored pair(s) could not be read (entry 2: \"connector\" is missing); the stored value is "
         "kept under chargerCheckHistory.v2.corrupt"},
        {"not an array", platform::Value(QByteArray("{\"id\":1}")), 0,
         "Charger Check: 1 stored pair(s) could not be read (not a JSON array); the stored value is kept under "
         "chargerCheckHistory.v2.corrupt"},
        {"not data", platform::Value(QStringLiteral("[]")), 0,
         "Charger Check: 1 stored pair(s) could not be read (not data); the stored value is kept under "
         "chargerCheckHistory.v2.corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChargerCheckHarness fresh;
        // The value has to be in place before service() is called, because the history is read
        // when the service comes up.
        fresh.mac.defaults->set(ChargerCheckService::kHistory.key(), c.value);
        ChargerCheckService& service = fresh.service();

        EXPECT_EQ(service.history().size(), c.kept);
        EXPECT_THAT(fresh.lines(), ElementsAre(c.line));
        EXPECT_EQ(fresh.mac.defaults->object(ChargerCheckService::kCorruptHistory.key()), c.value);
        EXPECT_EQ(fresh.mac.defaults->object(ChargerCheckService::kHistory.key()), c.value)
            << "kept as it was until the next store";

        // 60 W with a three-amp cable is a pair not yet in the list, so the store now holds one
        // more than was kept. The copy set aside must outlive this write.
        service.recordSession(usbC(60, Case::threeAmp), 50);
        EXPECT_EQ(ChargerHistoryCoding::decode(fresh.storedHistory().value()).entries.size(), c.kept + 1);
        EXPECT_EQ(fresh.mac.defaults->object(ChargerCheckService::kCorruptHistory.key()), c.value);
    }
}

TEST_F(ChargerHistoryTest, AStoredHistoryReadAndStoredAgainLeavesTheFileByteForByte)
{
    // Keys are in alphabetical order and whole numbers have no decimal point, as QJsonDocument
    // writes them; otherwise the bytes could not match.
    const QByteArray history =
        R"([{"cableTitle":"USB-C Cable","cableWatts":100,"capableWatts":96,"chargerTitle":"96W USB-C",)"
        R"("chargerWatts":96,"connector":"usbC","customName":"Desk","firstSeen":788918400,)"
        R"("id":"usbC|1452:4418:96|5a","lastSeen":788918460.5,"peakDeliveredWatts":55.5,"sawDraining":false}])";
    h.mac.defaults->set(ChargerCheckService::kHistory.key(), platform::Value(history));
    const QByteArray file = testing_support::readBytes(h.mac.defaults->filePath());
    ChargerCheckService& again = h.restart();
    ASSERT_EQ(again.history().size(), 1u);

    // With the old value removed, a match can come from a new write alone. Renaming to the name it
    // already has triggers that write without changing the entry.
    ChargerCheckService::kHistory.removeFrom(*h.mac.defaults);
    again.renameCharger(QStringLiteral("usbC|1452:4418:96|5a"), QStringLiteral("Desk"));
    EXPECT_EQ(h.storedHistory(), history);
    EXPECT_EQ(testing_support::readBytes(h.mac.defaults->filePath()), file);
}

TEST_F(ChargerHistoryTest, TheHistoryReadsBackEqualAfterARestart)
{
    s.recordSession(usbC(96), 50.25);
    advance(seconds(1));
    s.recordSession(magSafe(140), 120);
    s.renameCharger(QStringLiteral("magSafe|0:0:140|magsafe"), QStringLiteral("Kitchen"));
    const std::vector<ChargerHistoryEntry> before = s.history();

    ChargerCheckService& again = h.restart();
    EXPECT_EQ(again.history(), before);
    // A value that reads without failures must leave neither a complaint in the log nor a copy set
    // aside.
    EXPECT_TRUE(h.lines().filter(QStringLiteral("could not be read")).isEmpty());
    EXPECT_FALSE(h.mac.defaults->contains(ChargerCheckService::kCorruptHistory.key()));
}

} // namespace
