/*
 * Exercises UserDefaults against real files in a temporary home, mostly by changing one object and
 * opening another on the same path to see what reached the disk. The base fixture supplies a
 * hand-driven clock and a list that collects the log lines of the objects it opens, so a test can
 * require silence as well as a message. Two derived fixtures pass further constructor arguments,
 * which put writes off on that clock and then also move them onto a queue. Delayed writes
 * therefore happen when a test advances the clock, and queued ones once the queue has also run.
 * Cases that use up the process's file descriptors run in a child process and answer with an exit
 * code.
 */
#include "platform/UserDefaults.h"

#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HostilePath.h"
#include "support/QueueSettling.h"
#include "support/SpentDescriptors.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

using platform::ObserverToken;
using platform::UserDefaults;
using platform::Value;
using testing_support::HostileKind;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// The file name is not derived from this constant: several tests open other files under the same
// domain, and path() spells the name out itself.
constexpr const char* kDomain = "io.tarnwick.ambrel";

// Each test gets a fresh fixture, hence an empty home, an unmoved clock and an empty log. The
// defaults opened in a test body are locals, so they go before these members, which they point
// into.
class UserDefaultsTest : public ::testing::Test {
protected:
    QString path() const { return home.paths().preferences() + "/io.tarnwick.ambrel.json"; }

    // Objects opened here share one log through the captured fixture, so a count of its lines
    // covers all of them. No scheduler for delayed writes is passed, and the tests rely on set()
    // having reached the file when it returns.
    std::unique_ptr<UserDefaults> open(const QString& file)
    {
        return std::make_unique<UserDefaults>(
            kDomain, file, [this](const QString& line) { log << line; }, &clock);
    }
    std::unique_ptr<UserDefaults> open() { return open(path()); }

    // The name a bad file is kept under when moved aside now.
    QString asideFor(const QString& file) const
    {
        // Works after the fact because the clock stands still unless advanced: the name computed
        // in an assertion is the one used at the move. A clock at 2 January 2026, 03:04:05 local
        // time gives ".corrupt-20260102-030405".
        return file + ".corrupt-" + clock.now().toLocalTime().toString("yyyyMMdd-HHmmss");
    }

    // The clock and the log are used by the opened objects until their destructors have run, since
    // a destructor may still write and report.
    testing_support::TempHome home;
    platform::ManualScheduler clock;
    QStringList log;
};

// A stored false has to stay distinguishable from a key that is absent, in memory, in the file and
// after a reload.
TEST_F(UserDefaultsTest, StoredFalseReadsBackAsABooleanAlsoFromDisk)
{
    auto defaults = open();
    defaults->set("flag", false);
    ASSERT_TRUE(defaults->object("flag"));
    EXPECT_TRUE(defaults->object("flag")->isBool());
    EXPECT_TRUE(defaults->hasStoredValue("flag"));

    const QJsonObject onDisk = QJsonDocument::fromJson(readBytes(path())).object();
    // On disk a value is wrapped in an object whose key names its type, here {"flag": {"bool":
    // false}}. Changing this form would make existing files unreadable.
    EXPECT_EQ(onDisk.value("flag"), QJsonValue(QJsonObject{{"bool", false}}));

    auto second = open();
    const auto reread = second->object("flag");
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->isBool());
    EXPECT_EQ(reread->asBool(), false);
    // This getter answers false for a missing key too, so the checks on object() above are what
    // prove the value was stored.
    EXPECT_FALSE(second->boolForKey("flag"));

    defaults->reload();
    EXPECT_TRUE(defaults->object("flag")->isBool());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(UserDefaultsTest, EveryValueTypeRoundTripsThroughTheFile)
{
    // The values are chosen where plain JSON would lose something: 64-bit integers do not fit a
    // double's 53-bit mantissa, infinity has no JSON number, and bytes such as 0x00 and 0xff are
    // not text. The byte array passes its length, 10, because it begins with a NUL. A null may sit
    // inside an array, although setting a key to null removes it.
    const std::pair<const char*, Value> cases[] = {
        {"bool true", Value(true)},
        {"int min", Value(std::numeric_limits<long long>::min())},
        {"int max", Value(std::numeric_limits<long long>::max())},
        {"uint max", Value(std::numeric_limits<unsigned long long>::max())},
        {"double", Value(0.1)},
        {"negative infinity", Value(-std::numeric_limits<double>::infinity())},
        {"string", Value(QString::fromUtf8("Ladeleistung \xE2\x9A\xA1 \"quoted\"\n"))},
        {"empty string", Value(QString())},
        {"data", Value(QByteArray("\x00\xff\x01 binary", 10))},
        {"date with offset and ms", Value(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone(3600)))},
        {"empty array", Value(Value::Array{})},
        {"nested array", Value::array({1, Value(), Value::array({"x", false})})},
        {"nested dictionary",
         Value::dictionary({{"a", 1u}, {"b", Value::dictionary({{"c", 2.5}})}, {"", "empty key"}})},
    };
    auto writer = open();
    for (const auto& [key, value] : cases)
        writer->set(key, value);

    // A second object has none of the writer's memory, so what it returns has been through the
    // file.
    auto reader = open();
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        const auto reread = reader->object(key);
        ASSERT_TRUE(reread);
        // The type is compared on its own as well, so an integer that came back as a double is
        // reported as such.
        EXPECT_EQ(reread->type(), value.type());
        EXPECT_EQ(*reread, value) << reread->debugString().toStdString();
    }
    EXPECT_EQ(reader->persistentDomain(), writer->persistentDomain());
    EXPECT_TRUE(log.isEmpty());
}

// contains() and the typed getters see registered defaults, while hasStoredValue() and
// persistentDomain() look at stored values alone.
TEST_F(UserDefaultsTest, RegisteredDefaultCountsAsPresentButIsNeverWritten)
{
    auto defaults = open();
    defaults->registerDefaults({{"notificationsEnabled", true}, {"menuBarIconSize", 16}});
    EXPECT_TRUE(defaults->contains("notificationsEnabled"));
    EXPECT_FALSE(defaults->hasStoredValue("notificationsEnabled"));
    EXPECT_TRUE(defaults->boolForKey("notificationsEnabled"));
    EXPECT_TRUE(defaults->persistentDomain().empty());

    defaults->set("other", 1);            // forces a write of the domain
    defaults->set("menuBarIconSize", 16); // stored even though it equals the default

    // Registered defaults belong to the object they were given to. This one has none, so whatever
    // it contains came from the file.
    auto fresh = open();
    EXPECT_FALSE(fresh->contains("notificationsEnabled"));
    EXPECT_TRUE(fresh->hasStoredValue("menuBarIconSize"));
    EXPECT_FALSE(QJsonDocument::fromJson(readBytes(path())).object().contains("notificationsEnabled"));
}

// Reads look at stored values first and registered ones second. Here b is stored as 20 over a
// default of 2, a and c come from the defaults, and d is stored without a default.
TEST_F(UserDefaultsTest, StoredValuesOverlayRegisteredOnes)
{
    auto defaults = open();
    defaults->registerDefaults({{"a", 1}, {"b", 2}});
    defaults->registerDefaults({{"c", 3}}); // merges, keeps a and b
    defaults->set("b", 20);
    defaults->set("d", 40);

    const Value::Dictionary all{{"a", 1}, {"b", 20}, {"c", 3}, {"d", 40}};
    EXPECT_EQ(defaults->dictionaryRepresentation(), all);
    const Value::Dictionary stored{{"b", 20}, {"d", 40}};
    EXPECT_EQ(defaults->persistentDomain(), stored);

    // Removing takes away the stored 20 and uncovers the default 2. The key d has no default to
    // fall back on, so removing it leaves nothing.
    defaults->removeObject("b");
    EXPECT_EQ(defaults->integerForKey("b"), 2);
    defaults->set("d", Value()); // a null removes
    EXPECT_FALSE(defaults->contains("d"));
}

// Clearing the domain removes the stored layer and leaves the registered defaults in place, so an
// observer may hear of a default rather than of an absence.
TEST_F(UserDefaultsTest, RemovingThePersistentDomainDropsEveryStoredValueInOneWriteAndTellsObservers)
{
    auto defaults = open();
    defaults->registerDefaults({{"developerModeVisible", false}, {"chargingLimitPercent", 80}});
    defaults->set("developerModeVisible", true);
    defaults->set("chargingLimitPercent", 80); // stored, equal to its default
    defaults->set("hasCompletedOnboarding", true);
    std::vector<std::pair<QString, Value>> told;
    std::vector<platform::ObserverToken> tokens;
    // The tokens are held for the whole test because resetting one ends its delivery.
    for (const char* key : {"developerModeVisible", "chargingLimitPercent", "hasCompletedOnboarding"})
        tokens.push_back(defaults->observe(key, [&](const QString& k, const Value& v) { told.emplace_back(k, v); }));

    // Effective values go from true to false for developerModeVisible, from 80 to 80 for
    // chargingLimitPercent, and from true to absent for hasCompletedOnboarding, which is delivered
    // as a null Value.
    defaults->removePersistentDomain();

    EXPECT_TRUE(defaults->persistentDomain().empty());
    EXPECT_FALSE(defaults->boolForKey("developerModeVisible")) << "back at its registered default";
    EXPECT_EQ(defaults->integerForKey("chargingLimitPercent"), 80);
    EXPECT_FALSE(defaults->contains("hasCompletedOnboarding"));
    // Only keys whose effective value changed are told: the stored 80 equals the default.
    EXPECT_EQ(told, (std::vector<std::pair<QString, Value>>{{"developerModeVisible", Value(false)},
                                                            {"hasCompletedOnboarding", Value()}}));
    EXPECT_TRUE(open()->persistentDomain().empty()) << "written through";
    EXPECT_TRUE(log.isEmpty());
}

// A first start is no error: a missing file is not logged, unlike an empty one, which counts as
// corrupt.
TEST_F(UserDefaultsTest, MissingFileIsAnEmptyDomainWithoutComplaint)
{
    auto defaults = open();
    EXPECT_TRUE(defaults->persistentDomain().empty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path())); // reading creates nothing
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideAndTheDomainStartsEmpty)
{
    // Three ways to be unusable: text cut off in the middle, valid JSON of the wrong shape, and no
    // bytes at all.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", R"({"flag": {"bool": tr)"},
        {"top level is an array", "[1, 2]"},
        {"empty file", ""},
    };
    int n = 0;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        log.clear();
        // A file of its own for each case keeps the aside names apart. The clock does not move, so
        // a shared name would make the later cases take a counter suffix.
        const QString file = home.paths().preferences() + QString("/case-%1.json").arg(++n);
        writeBytes(file, bytes);

        auto defaults = open(file);
        EXPECT_TRUE(defaults->persistentDomain().empty());
        // One line has to carry both the domain and the name of the kept copy, so that the file
        // can be found again from the log.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(kDomain)) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(asideFor(file))) << log[0].toStdString();
        EXPECT_EQ(readBytes(asideFor(file)), bytes);
        // The bad file is moved, not copied, which leaves its place free for the new one.
        EXPECT_FALSE(QFileInfo::exists(file));

        defaults->set("k", 1); // the domain works on, and the kept copy stays
        EXPECT_EQ(open(file)->integerForKey("k"), 1);
        EXPECT_EQ(readBytes(asideFor(file)), bytes);
    }
}

// The clock stands still, so all three copies want the same name. That name and "-2" are taken,
// and the file being opened therefore goes to "-3"; the counter starts at 2.
TEST_F(UserDefaultsTest, AsideNameGetsACounterAndNeverReplacesAnEarlierCopy)
{
    writeBytes(asideFor(path()), "first");
    writeBytes(asideFor(path()) + "-2", "second");
    writeBytes(path(), "third");

    auto defaults = open();
    EXPECT_EQ(readBytes(asideFor(path())), "first");
    EXPECT_EQ(readBytes(asideFor(path()) + "-2"), "second");
    EXPECT_EQ(readBytes(asideFor(path()) + "-3"), "third");
}

TEST_F(UserDefaultsTest, WithoutAClockTheAsideNameCarriesTheFilesModificationTime)
{
    writeBytes(path(), "garbage");
    // Whole seconds, as the aside name holds no finer part. The time is given in UTC and converted
    // to local time below, so the expectation holds in any time zone.
    const QDateTime modified(QDate(2025, 7, 8), QTime(10, 11, 12), Qt::UTC);
    {
        // Qt sets file times through an open handle. The block closes it before the defaults touch
        // the file.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // No scheduler is passed here, so there is no clock to ask and the stamp has to come from the
    // file itself.
    UserDefaults defaults(kDomain, path(), [this](const QString& line) { log << line; });
    EXPECT_EQ(readBytes(path() + ".corrupt-" + modified.toLocalTime().toString("yyyyMMdd-HHmmss")), "garbage");
}

TEST_F(UserDefaultsTest, PartlyUndecodableFileKeepsGoodKeysAndTheOriginal)
{
    // Integers are stored as text under their tag, as in {"int": "5"}. One bad key has a known tag
    // with text that is no number, the other has no tag at all.
    const QByteArray original = R"({"good": {"int": "5"}, "badInt": {"int": "five"}, "untagged": 7})";
    writeBytes(path(), original);

    {
        auto defaults = open();
        EXPECT_EQ(defaults->integerForKey("good"), 5);
        EXPECT_FALSE(defaults->contains("badInt"));
        EXPECT_FALSE(defaults->contains("untagged"));
        // Two keys are dropped but a single line is logged, naming both of them and the copy that
        // still holds them.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains("badInt") && log[0].contains("untagged")) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(asideFor(path()))) << log[0].toStdString();
        EXPECT_EQ(readBytes(asideFor(path())), original);
    }
    // A second opening without a log line shows that the file now holds decodable keys alone. Had
    // the original stayed in place, each start would complain and make another copy.
    log.clear();
    auto rewritten = open(); // the good keys were written back
    EXPECT_EQ(rewritten->integerForKey("good"), 5);
    EXPECT_TRUE(log.isEmpty());
}

// A file name so long that the aside name no longer fits makes the move fail.
TEST_F(UserDefaultsTest, BadFileThatCannotBeMovedAsideIsLeftUntouchedUntilAGoodOneReturns)
{
    // The name is 240 + 5 = 245 bytes long, which fits the usual limit of 255. The suffix adds 9
    // for ".corrupt-" and 15 for the time, giving 269, so the rename is refused.
    const QString file = home.paths().preferences() + "/" + QString(240, 'p') + ".json";
    writeBytes(file, "garbage");

    auto defaults = open(file);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("left untouched")) << log[0].toStdString();
    // The change is held in memory alone. Writing it would replace bytes of which no copy could be
    // kept.
    defaults->set("k", 1);
    EXPECT_EQ(readBytes(file), "garbage");
    EXPECT_EQ(defaults->integerForKey("k"), 1);

    writeBytes(file, R"({"x": {"bool": true}})");
    // Reading a good file ends the hold on writes. The set() that follows is written beside the
    // file's own x instead of replacing it.
    defaults->reload();
    defaults->set("k", 2);
    auto fresh = open(file);
    EXPECT_TRUE(fresh->boolForKey("x"));
    EXPECT_EQ(fresh->integerForKey("k"), 2);
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedKeepsTheValueAndIsRetried)
{
    // A regular file in the place of the parent folder makes the write fail whatever rights the
    // test runs with, which a read-only folder would not do for root.
    const QString blocker = home.file("blocker");
    writeBytes(blocker, "a file where the folder should be");
    const QString file = blocker + "/prefs.json";

    auto defaults = open(file);
    defaults->set("k", 1);
    // Opening logged nothing, since a file under such a path counts as missing. The one line comes
    // from the failed write.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("could not write")) << log[0].toStdString();
    EXPECT_EQ(defaults->integerForKey("k"), 1);

    ASSERT_TRUE(QFile::remove(blocker));
    defaults->set("k", 1); // same value, but the file is behind memory
    // The retry also had to create the parent folder, because removing the blocker left nothing at
    // that path.
    EXPECT_EQ(open(file)->integerForKey("k"), 1);
    EXPECT_EQ(log.size(), 1);
}

// Written in bursts (the application's own domain): what one burst changes reaches the file in one write, one delay
// after its first change, while this object's reads see every change at once.
class CoalescedUserDefaultsTest : public UserDefaultsTest {
protected:
    // The first clock argument is the one that dates aside names. The second, absent in open(), is
    // the scheduler on which bursts are written.
    std::unique_ptr<UserDefaults> openCoalesced(const QString& file)
    {
        return std::make_unique<UserDefaults>(
            kDomain, file, [this](const QString& line) { log << line; }, &clock, &clock);
    }
    std::unique_ptr<UserDefaults> openCoalesced() { return openCoalesced(path()); }
    // With later writes put off on the clock, and the rest written in bursts or (as the app group's suite) at once.
    std::unique_ptr<UserDefaults> openWritingLater(bool inBursts)
    {
        // The last argument schedules the writes asked for by setWrittenLater(). A null before it
        // leaves ordinary changes written at once, so both kinds of domain can be run through the
        // same steps.
        return std::make_unique<UserDefaults>(
            kDomain, path(), [this](const QString& line) { log << line; }, &clock, inBursts ? &clock : nullptr, &clock);
    }
    // What another process reads from the file now.
    std::optional<Value> onDisk(const QString& key) const { return UserDefaults::ReadOnly(path()).object(key); }
    // Every write renames a new file over the domain's, so a new inode marks each.
    ino_t inode() const
    {
        // The keyword struct is needed because stat is also the name of the function. A missing
        // file gives 0, so the first write shows as a change too.
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
    }
};

// The delay runs from the first change of a burst and later ones do not restart it, so a steady
// stream of changes cannot put the write off for ever.
TEST_F(CoalescedUserDefaultsTest, ABurstOfChangesIsWrittenOnceAfterTheDelay)
{
    {
        // These keys are written at once, before the inode is noted. "old" is there to show that a
        // burst keeps what it did not touch, "gone" that a removal is carried out in the file.
        auto seed = open();
        seed->set("old", 1);
        seed->set("gone", true);
    }
    const ino_t before = inode();
    auto defaults = openCoalesced();
    defaults->set("a", 1);
    clock.advance(UserDefaults::kCoalescedWriteDelay / 2);
    // Half the delay has passed. These changes join the write already scheduled, and of the two
    // values set for a, 1 and then 3, the file gets the last.
    defaults->set("b", "two");
    defaults->removeObject("gone");
    defaults->set("a", 3);
    EXPECT_EQ(defaults->integerForKey("a"), 3) << "reads see the change at once";
    EXPECT_FALSE(defaults->hasStoredValue("gone"));
    EXPECT_EQ(inode(), before) << "nothing written yet";

    // The two halves make up the full delay since a was first set, though b was changed half a
    // delay ago.
    clock.advance(UserDefaults::kCoalescedWriteDelay / 2);
    const ino_t written = inode();
    EXPECT_NE(written, before);
    EXPECT_EQ(onDisk("a"), Value(3));
    EXPECT_EQ(onDisk("b"), Value("two"));
    EXPECT_EQ(onDisk("old"), Value(1));
    EXPECT_EQ(onDisk("gone"), std::nullopt);

    // Long after the burst the inode is the same, so the changes of the second half scheduled no
    // write of their own.
    clock.advance(UserDefaults::kCoalescedWriteDelay * 10);
    EXPECT_EQ(inode(), written) << "one write for the burst";
    defaults->set("a", 3); // no change, no write
    clock.advance(UserDefaults::kCoalescedWriteDelay * 2);
    EXPECT_EQ(inode(), written);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// Whatever waits is written when the object goes (the application quitting) and before it reads the file again
// (another process wrote it), so no change is ever lost nor read over.
TEST_F(CoalescedUserDefaultsTest, DestructionAndReloadWriteWhatWaitsFirst)
{
    {
        auto defaults = openCoalesced();
        defaults->set("kept", true);
        // Clears "kept" while it still waits to be written. The burst has to end in its net
        // result, with "last" stored and "kept" absent, rather than in the separate steps.
        defaults->removePersistentDomain();
        defaults->set("last", 2);
    }
    EXPECT_EQ(onDisk("last"), Value(2));
    EXPECT_EQ(onDisk("kept"), std::nullopt);
    clock.advance(UserDefaults::kCoalescedWriteDelay * 2); // the cancelled write never runs

    auto defaults = openCoalesced();
    defaults->set("mine", 1);
    // The temporary object writes straight away, so the file already holds "theirs" while "mine"
    // is still waiting in memory.
    open()->set("theirs", 2); // another process, before this one's burst is written
    // The order inside reload() matters: reading before writing would bring back a domain without
    // "mine". Writing lays just this object's changes over the file, so "theirs" survives as well.
    defaults->reload();
    EXPECT_EQ(defaults->integerForKey("theirs"), 2);
    EXPECT_EQ(defaults->integerForKey("mine"), 1);
    EXPECT_EQ(onDisk("mine"), Value(1));
    EXPECT_EQ(onDisk("theirs"), Value(2));
    EXPECT_EQ(onDisk("last"), Value(2));
}

TEST_F(CoalescedUserDefaultsTest, AFailedWriteIsReportedWhenTheBurstIsWrittenAndRetriedByTheNextSet)
{
    const QString blocker = home.file("blocker");
    writeBytes(blocker, "a file where the folder should be");
    const QString file = blocker + "/prefs.json";

    auto defaults = openCoalesced(file);
    defaults->set("k", 1);
    // No write has been tried yet, so there is nothing to report. The failure shows when the delay
    // has run out.
    EXPECT_TRUE(log.isEmpty());
    clock.advance(UserDefaults::kCoalescedWriteDelay);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("could not write")) << log[0].toStdString();
    EXPECT_EQ(defaults->integerForKey("k"), 1);

    // With the obstacle gone, setting an equal value still has to schedule a write: comparing with
    // memory alone would leave the file without k.
    ASSERT_TRUE(QFile::remove(blocker));
    defaults->set("k", 1); // same value, but the file is behind memory
    clock.advance(UserDefaults::kCoalescedWriteDelay);
    EXPECT_EQ(open(file)->integerForKey("k"), 1);
    EXPECT_EQ(log.size(), 1);
}

// A value set to be written later (a sighting's time) waits up to kLaterWriteDelay for the file, in both kinds of
// domain, unless a write comes first and takes it along; observers and reads have it at once.
TEST_F(CoalescedUserDefaultsTest, AChangeWrittenLaterWaitsForTheNextWriteOrItsDelay)
{
    for (const bool inBursts : {false, true}) {
        SCOPED_TRACE(inBursts ? "written in bursts" : "written at once");
        // Each pass starts without a file. On the first there is nothing to remove, and the call
        // just returns false.
        QFile::remove(path());
        auto defaults = openWritingLater(inBursts);
        QStringList seen;
        // Filled as soon as setWrittenLater() is called, well before the file changes; putting off
        // the write does not put off the notification.
        const ObserverToken token = defaults->observe("seen", [&](const QString&, const Value& v) {
            seen << QString::number(UserDefaults::integerFromValue(v));
        });

        // Alone it waits the whole delay.
        defaults->setWrittenLater("seen", 1);
        EXPECT_EQ(seen, QStringList{"1"});
        EXPECT_EQ(defaults->integerForKey("seen"), 1);
        // One millisecond short of the delay nothing may be on disk; the next millisecond
        // completes it. This pins the deadline on both sides.
        clock.advance(UserDefaults::kLaterWriteDelay - std::chrono::milliseconds(1));
        EXPECT_EQ(onDisk("seen"), std::nullopt);
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(onDisk("seen"), Value(1));

        // An ordinary change writes it along with its own, and no later write follows.
        defaults->setWrittenLater("seen", 2);
        defaults->set("other", true);
        // The shorter burst delay is enough for both values. When changes are written at once they
        // are in the file already and this step does nothing.
        clock.advance(UserDefaults::kCoalescedWriteDelay);
        EXPECT_EQ(onDisk("seen"), Value(2));
        EXPECT_EQ(onDisk("other"), Value(true));
        const ino_t written = inode();
        // Lets the whole later delay run out. A timer left over from the second value would write
        // again here and change the inode.
        clock.advance(UserDefaults::kLaterWriteDelay);
        EXPECT_EQ(inode(), written);

        // flush() and the end of the object write what waits.
        defaults->setWrittenLater("seen", 3);
        defaults->flush();
        EXPECT_EQ(onDisk("seen"), Value(3));
        defaults->setWrittenLater("seen", 4);
        // Destroying the object writes the value without any movement of the clock. The token is
        // still held then, which it may be.
        defaults.reset();
        EXPECT_EQ(onDisk("seen"), Value(4));
        clock.advance(UserDefaults::kLaterWriteDelay); // the cancelled write never runs
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    }
}

// Written on a queue of its own (the application's domain): the main thread never waits for the folder's lock, the
// rename or the syncs, and what it reads never steps back while a write is on its way.
class QueuedUserDefaultsTest : public CoalescedUserDefaultsTest {
protected:
    // The same clock serves all three timing roles, and the queue is added as the place where the
    // file work runs. Once the clock has started a write, it still has to be carried out there.
    std::unique_ptr<UserDefaults> openQueued(const QString& file)
    {
        return std::make_unique<UserDefaults>(
            kDomain, file, [this](const QString& line) { log << line; }, &clock, &clock, &clock, &queue);
    }
    std::unique_ptr<UserDefaults> openQueued() { return openQueued(path()); }
    // Advancing the clock only hands a burst to the queue, so tests call this before they look at
    // the file. A gate on the queue has to be gone by then.
    void land() { testing_support::settle(queue, clock); }

    // As a member of the derived fixture it is destroyed before the log and the clock, and after
    // the defaults a test body holds.
    platform::SerialQueue queue{QStringLiteral("test.defaults")};
};

TEST_F(QueuedUserDefaultsTest, BurstsLandInOrderAndAReloadMeanwhileKeepsWhatIsOnItsWay)
{
    auto defaults = openQueued();
    QStringList seen;
    const ObserverToken token = defaults->observe(
        "a", [&](const QString&, const Value& v) { seen << QString::number(UserDefaults::integerFromValue(v)); });
    {
        // Holds the queue back until the end of the block. That makes a write that is on its way a
        // state the test can stay in, rather than a race.
        const testing_support::QueueGate gate(queue);
        defaults->set("a", 1);
        // Sends off the first burst with a as 1. The second follows with a as 2 and b as 1, so the
        // two have to land in this order for the file to end with 2.
        clock.advance(UserDefaults::kCoalescedWriteDelay);
        defaults->set("a", 2);
        defaults->set("b", 1);
        clock.advance(UserDefaults::kCoalescedWriteDelay);
        EXPECT_EQ(onDisk("a"), std::nullopt) << "both bursts wait behind the gate";

        open()->set("theirs", 5); // another process; the watcher then reloads
        // The file holds just "theirs" at this point. The reload has to lay both waiting bursts
        // over what it read, or a would vanish from memory and its observer would hear of a step
        // back.
        defaults->reload();
        EXPECT_EQ(defaults->integerForKey("theirs"), 5);
        EXPECT_EQ(defaults->integerForKey("a"), 2);
        EXPECT_EQ(defaults->integerForKey("b"), 1);
        EXPECT_EQ(seen, (QStringList{"1", "2"})) << "no step back to the file's older state";
    }
    // Called after the block, when the gate no longer holds the queue.
    land();
    EXPECT_EQ(onDisk("a"), Value(2));
    EXPECT_EQ(onDisk("b"), Value(1));
    EXPECT_EQ(onDisk("theirs"), Value(5));

    defaults->setWrittenLater("last", 3);
    // No clock advance and no settling here: the destructor itself has to wait until the queue has
    // written the value.
    defaults.reset();
    EXPECT_EQ(onDisk("last"), Value(3)) << "the end of the object waits for its write";
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(QueuedUserDefaultsTest, AFailedBurstIsWrittenAgainWithoutOverwritingANewerChange)
{
    // The parent folder is a regular file, so the first burst fails once it is let through.
    const QString blocker = home.file("blocker");
    writeBytes(blocker, "a file where the folder should be");
    const QString file = blocker + "/prefs.json";
    auto defaults = openQueued(file);
    {
        const testing_support::QueueGate gate(queue);
        defaults->set("k", 1);
        defaults->set("j", 1);
        clock.advance(UserDefaults::kCoalescedWriteDelay);
        // Changed after the burst with k as 1 was handed over. When that burst fails, its k is out
        // of date but its j is not.
        defaults->set("k", 2); // while the failing burst is on its way
    }
    // An empty job on a serial queue returns after the jobs before it, so the failing write is
    // over before the blocker is removed. Removing it earlier could let the burst succeed.
    queue.sync([] {});
    ASSERT_TRUE(QFile::remove(blocker));
    open(file)->set("theirs", true); // only the changes are laid over a good file
    // Runs what the queue handed back to this thread. The failure is looked for in the log after
    // this step.
    clock.runPending();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("could not write")) << log[0].toStdString();

    // The next burst carries k as 2 along with the j of the failed one. Putting the failed changes
    // back as a whole would have returned k to 1.
    clock.advance(UserDefaults::kCoalescedWriteDelay);
    land();
    const UserDefaults::ReadOnly disk(file);
    EXPECT_EQ(disk.object("j"), Value(1)) << "the failed burst's change is written with the next";
    EXPECT_EQ(disk.object("k"), Value(2));
    EXPECT_EQ(disk.object("theirs"), Value(true));
    EXPECT_EQ(defaults->integerForKey("k"), 2);
    EXPECT_EQ(log.size(), 1);
}

// A full disk, staged by capping the size of files this process may write.
// Two writers of one domain (the app and `defaults write` from another process): each write lays only its own
// changes over what the file holds now, so neither loses the other's keys.
TEST_F(UserDefaultsTest, AWriteKeepsTheKeysAnotherWriterStoredSinceThisOneRead)
{
    {
        auto seed = open();
        seed->set("shared", "old");
        seed->set("gone", true);
    }
    // Both objects now hold shared as "old" and gone as true. From here on each one's memory falls
    // behind what the other writes.
    auto app = open();   // read before the other writer's changes
    auto other = open(); // the other process
    other->set("fromOther", 7);
    other->set("shared", "theirs");

    // This object still remembers shared as "old". Writing out its whole memory would undo the
    // other's change, so a write reads the file afresh and applies just the keys set or removed
    // here.
    app->set("fromApp", true);
    app->removeObject("gone");
    auto reread = open();
    EXPECT_EQ(reread->integerForKey("fromOther"), 7);
    EXPECT_EQ(reread->stringForKey("shared"), "theirs") << "a key this writer never changed keeps the other's value";
    EXPECT_TRUE(reread->boolForKey("fromApp"));
    EXPECT_FALSE(reread->hasStoredValue("gone"));

    // The other writer, still holding its old memory, does not bring the removed key back.
    other->set("again", 1);
    auto last = open();
    EXPECT_FALSE(last->hasStoredValue("gone"));
    EXPECT_TRUE(last->boolForKey("fromApp"));
    EXPECT_EQ(last->integerForKey("again"), 1);
}

TEST_F(UserDefaultsTest, FullDiskKeepsTheOldFileByteForByteAndTheValueUntilSpaceReturns)
{
    {
        auto first = open();
        first->set("kept", "from before");
    }
    // Kept to compare byte for byte, which is stricter than comparing values: a rewrite of equal
    // content in another form would fail as well.
    const QByteArray before = readBytes(path());
    ASSERT_FALSE(before.isEmpty());
    auto defaults = open();
    // Well over the 4096 bytes allowed below, while the small file already on disk stays under
    // them.
    const QString large(20'000, 'x');
    {
        testing_support::FileSizeLimit disk(4096);
        // Without a limit in force the write would succeed and the checks after the block would
        // fail for a misleading reason.
        ASSERT_TRUE(disk.active());
        defaults->set("large", large);
    }
    EXPECT_EQ(readBytes(path()), before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("could not write") && log[0].contains("File too large")) << log[0].toStdString();
    EXPECT_EQ(defaults->stringForKey("large"), large);
    // Hidden files are listed too, so a partly written temporary file left in the folder would
    // show up here.
    EXPECT_EQ(QDir(home.paths().preferences()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"io.tarnwick.ambrel.json"});

    // The limit ended with the block. A single change now brings "large" to the file as well, as
    // it was still owed from the failed write.
    defaults->set("next", 1); // the next change writes the whole domain
    auto reread = open();
    EXPECT_EQ(reread->stringForKey("large"), large);
    EXPECT_EQ(reread->stringForKey("kept"), "from before");
    EXPECT_EQ(reread->integerForKey("next"), 1);
    EXPECT_EQ(log.size(), 1);
}

// What sits in place of the file is judged without blocking on it or reading it
// without end, is kept aside like a corrupt file, and the domain goes on in a new file.
TEST_F(UserDefaultsTest, NonRegularOrOversizeFileIsKeptAsideAndANewFileWritten)
{
    // Pairs what is put in the file's place with the words the log line must contain about it.
    struct Row {
        HostileKind kind;
        const char* problem;
    };
    const Row rows[] = {
        {HostileKind::fifo, "is a FIFO, not a regular file"},
        {HostileKind::devZero, "is a character device, not a regular file"},
        {HostileKind::directory, "is a directory, not a regular file"},
        {HostileKind::oversize, "is too large"},
    };
    // A file of another domain in the same folder. Its bytes are compared at the end, as moving
    // things aside must not touch neighbours.
    const QString neighbour = home.paths().preferences() + "/io.tarnwick.other.json";
    writeBytes(neighbour, R"({"x": {"int": "1"}})");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing_support::hostileKindName(row.kind));
        log.clear();
        const QString file =
            home.paths().preferences() + QString("/%1.json").arg(testing_support::hostileKindName(row.kind));
        testing_support::makeHostile(file, row.kind);
        // Noted before the defaults move it. A link has to be kept as a link and a folder as a
        // folder, rather than being followed or copied.
        const bool stagedLink = QFileInfo(file).isSymLink();
        const bool stagedFolder = QFileInfo(file).isDir();

        auto defaults = open(file);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(row.problem) && log[0].contains(asideFor(file))) << log[0].toStdString();
        const QFileInfo aside(asideFor(file));
        // exists() follows links and is false for one whose target is missing, hence the second
        // question.
        EXPECT_TRUE(aside.exists() || aside.isSymLink());
        EXPECT_EQ(aside.isSymLink(), stagedLink);
        EXPECT_EQ(aside.isDir(), stagedFolder);

        // The name is free again after the move, so an ordinary file can be written and read
        // there. The log still holds one line afterwards.
        defaults->set("k", 1);
        EXPECT_EQ(open(file)->integerForKey("k"), 1);
        EXPECT_EQ(log.size(), 1);
    }
    EXPECT_EQ(readBytes(neighbour), R"({"x": {"int": "1"}})");
}

// The undefined-behaviour sanitizer checks a virtual call's object type the first time it meets the type, by writing
// the object into a pipe: out of descriptors, that check fails and reports a bad object. The clock's type is met
// here once, before the descriptors run out.
void meetTheClocksTypeOnce(const platform::Scheduler& clock)
{
    (void)clock.elapsed();
}

// Runs in a child process, whose descriptors it uses up; answers 0 when a file that could not be read was left
// as it was, held off the writes and was taken at the first use once it could be read.
int readAgainOnceDescriptorsAreFree(const std::function<std::unique_ptr<UserDefaults>()>& open, const QString& file,
                                    const QStringList& log)
{
    // Read in advance, since even this comparison needs a descriptor. Each check below returns its
    // own number, so the exit code tells which one failed.
    const QByteArray original = readBytes(file);
    // Read once before, so what the sanitizers check on first use (with a pipe, which needs two descriptors) is
    // settled before the descriptors run out.
    if (open()->stringForKey("kept") != QString("mine")) return 11;
    std::unique_ptr<UserDefaults> defaults;
    {
        // Descriptors are short while this object lives and come back at the end of the block.
        // Code 10 means the shortage could not be staged, not that the defaults misbehaved.
        testing_support::SpentDescriptors spent;
        if (!spent.active()) return 10;
        defaults = open();
        // The file's content is unknown to this object, so the change is kept in memory, readable
        // at once, and must not be written over it.
        defaults->set("k", 1);
        if (defaults->integerForKey("k") != 1) return 2;
        defaults->reload();
    }
    // Opening, setting and reloading all met the shortage, yet one line is expected. The words in
    // brackets are the system's text for the error.
    if (log.size() != 1 || !log[0].contains("cannot be read (Too many open files); it is left as it is")) return 3;
    if (readBytes(file) != original) return 4;
    // Being unable to read a file says nothing about its content, so it must not be moved aside as
    // a corrupt one is.
    if (!QDir(QFileInfo(file).path()).entryList({"*.corrupt-*"}, QDir::AllEntries | QDir::System).isEmpty()) return 5;

    // The next read takes the file, with the change made meanwhile laid over it and written.
    if (defaults->stringForKey("kept") != QString("mine")) return 6;
    if (defaults->integerForKey("k") != 1) return 7;
    // Another object reads the same two values, so the change made during the shortage has reached
    // the file and not just the first object's memory.
    auto reread = open();
    if (reread->stringForKey("kept") != QString("mine") || reread->integerForKey("k") != 1) return 8;
    return log.size() == 1 ? 0 : 9;
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsLeftAsItIsAndReadAgainAtTheNextUse)
{
    // In this style the child runs the test binary again from the top of the test, with a fixture
    // and a file of its own, instead of forking a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeBytes(path(), R"({"kept": {"string": "mine"}})");
    // The child leaves with the outcome as its exit code, so 0 is the one passing answer. The
    // number and the log go to stderr, where a failure can be read.
    EXPECT_EXIT(
        {
            meetTheClocksTypeOnce(clock);
            const int outcome = readAgainOnceDescriptorsAreFree([this] { return open(); }, path(), log);
            std::fprintf(stderr, "outcome %d\n%s\n", outcome, qPrintable(log.join('\n')));
            home.exitChildProcess(outcome);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs in a child process whose descriptors run out and come back by turns, as they do for a process at its limit;
// answers 0 when the failures of one stretch were logged once, and a failure after a quiet minute once more.
int oneLinePerEpisodeWhileDescriptorsComeAndGo(const std::function<std::unique_ptr<UserDefaults>()>& open,
                                               platform::ManualScheduler& clock, const QStringList& log)
{
    using namespace std::chrono_literals;
    auto defaults = open();
    // Takes the file in while descriptors are free, so the shortages below strike an object that
    // has read it before.
    if (defaults->stringForKey("kept") != QString("mine")) return 11;
    // Runs one use of the defaults with no descriptor to spare and frees them on return. A false
    // result means the shortage could not be staged.
    const auto starve = [&](const std::function<void()>& use) {
        testing_support::SpentDescriptors spent;
        if (!spent.active()) return false;
        use();
        return true;
    };
    // Five failures one second apart, each followed by a successful read. The success in between
    // does not begin a new episode, or there would be five lines.
    for (int turn = 0; turn < 5; ++turn) {
        if (!starve([&] {
                defaults->set("k", turn);
                defaults->reload();
            }))
            return 10;
        clock.advance(1s);
        if (defaults->integerForKey("k") != turn) return 2; // read again, and written, while descriptors are free
    }
    const auto failures = [&] { return log.filter("cannot be read (Too many open files)").size(); };
    // Both counts are needed: the first finds the expected line, the second shows that no other
    // kind of line came with it.
    if (failures() != 1 || log.size() != 1) return 3;
    // Counted from the start of the loop, the last failure came at 4 s and the next comes at 66 s.
    // More than a minute lies between them, so it is logged again.
    clock.advance(61s);
    if (!starve([&] { defaults->reload(); })) return 10;
    return failures() == 2 && log.size() == 2 ? 0 : 4;
}

TEST_F(UserDefaultsTest, ReadFailuresThatComeAndGoAreLoggedOncePerEpisode)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its turns meet types the undefined-behaviour sanitizer has not checked yet while no descriptor is free, and
    // that check needs a pipe (see meetTheClocksTypeOnce); the plain build runs it.
    GTEST_SKIP() << "the sanitizers' type check needs descriptors this test takes away";
#endif
    // The child starts the test over, so it writes this file for itself and has its own clock and
    // log.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeBytes(path(), R"({"kept": {"string": "mine"}})");
    EXPECT_EXIT(
        {
            const int outcome = oneLinePerEpisodeWhileDescriptorsComeAndGo([this] { return open(); }, clock, log);
            std::fprintf(stderr, "outcome %d\n%s\n", outcome, qPrintable(log.join('\n')));
            home.exitChildProcess(outcome);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(UserDefaultsTest, DanglingLinkIsAnEmptyDomainWrittenThroughTheLink)
{
    // Neither the target nor its folder "synced" exists yet, which gives two stages: first the
    // write fails, then it succeeds through the link.
    const QString target = home.file("synced/prefs.json");
    ASSERT_TRUE(QDir().mkpath(home.paths().preferences()));
    ASSERT_TRUE(QFile::link(target, path()));

    auto defaults = open();
    // Unlike a plain missing file, a link to nothing is worth a line in the log.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("which does not exist")) << log[0].toStdString();
    EXPECT_TRUE(defaults->persistentDomain().empty());

    defaults->set("k", 1); // the target's folder is not there yet: kept in memory
    // The folder a link points to is not created on its behalf, whereas a missing folder of an
    // ordinary path is.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].contains("could not write")) << log[1].toStdString();
    EXPECT_EQ(defaults->integerForKey("k"), 1);

    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    defaults->set("k", 2);
    // Renaming a new file over the link would replace it with a regular file and cut off whatever
    // the target is shared with. The write has to go to the target.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(open()->integerForKey("k"), 2);
}

TEST_F(UserDefaultsTest, ObserversFireOnlyOnARealChangeOfTheEffectiveValue)
{
    // The steps run in order on one object and each starts from the state the one before left, so
    // inserting or moving one changes what the rest should deliver.
    struct Step {
        const char* name;
        std::function<void(UserDefaults&)> act;
        // A null Value is a delivery of its own, meaning that the key is now absent. That is why
        // "no call" needs the optional.
        std::optional<Value> delivered; // nullopt: no call
    };
    // From 2 to 2.0 counts as a change because the type differs. A default of 9 under the stored
    // 2.0 is silent until the removal uncovers it. Storing 9 over that default and removing it
    // again leaves the effective value at 9, so neither is heard.
    const Step steps[] = {
        {"first value", [](UserDefaults& d) { d.set("k", 1); }, Value(1)},
        {"same value again", [](UserDefaults& d) { d.set("k", 1); }, std::nullopt},
        {"new value", [](UserDefaults& d) { d.set("k", 2); }, Value(2)},
        {"same number as a double", [](UserDefaults& d) { d.set("k", 2.0); }, Value(2.0)},
        {"default under a stored value",
         [](UserDefaults& d) {
             d.registerDefaults({{"k", 9}});
         },
         std::nullopt},
        {"removal falls back to the default", [](UserDefaults& d) { d.removeObject("k"); }, Value(9)},
        {"storing the default's value", [](UserDefaults& d) { d.set("k", 9); }, std::nullopt},
        {"removal leaves the same default", [](UserDefaults& d) { d.removeObject("k"); }, std::nullopt},
        {"same default again",
         [](UserDefaults& d) {
             d.registerDefaults({{"k", 9}});
         },
         std::nullopt},
        {"new default",
         [](UserDefaults& d) {
             d.registerDefaults({{"k", 10}});
         },
         Value(10)},
        {"default dropped",
         [](UserDefaults& d) {
             // Registering a null takes the default away. Nothing is stored under the key at this
             // step, so it becomes absent and the observer gets a null.
             d.registerDefaults({{"k", Value()}});
         },
         Value()},
        {"removing an absent key", [](UserDefaults& d) { d.removeObject("k"); }, std::nullopt},
        {"another key", [](UserDefaults& d) { d.set("other", true); }, std::nullopt},
        {"false after absent", [](UserDefaults& d) { d.set("k", false); }, Value(false)},
        {"zero is not false", [](UserDefaults& d) { d.set("k", 0); }, Value(0)},
        {"a null removes", [](UserDefaults& d) { d.set("k", Value()); }, Value()},
    };
    auto defaults = open();
    std::vector<std::pair<QString, Value>> calls;
    ObserverToken token =
        defaults->observe("k", [&](const QString& key, const Value& v) { calls.emplace_back(key, v); });
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        calls.clear();
        step.act(*defaults);
        if (!step.delivered) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, "k");
        EXPECT_EQ(calls[0].second, *step.delivered);
        // Checked separately from equality, as the steps treat 2 and 2.0, or 0 and false, as
        // different values.
        EXPECT_EQ(calls[0].second.type(), step.delivered->type());
    }
}

TEST_F(UserDefaultsTest, ObserverTokenStopsDeliveryAndMayOutliveTheDefaults)
{
    auto defaults = open();
    int calls = 0;
    ObserverToken stopped = defaults->observe("k", [&](const QString&, const Value&) { ++calls; });
    ObserverToken outliving = defaults->observe("k", [&](const QString&, const Value&) { ++calls; });
    // Ends the first observer before anything is set, so the single call counted below belongs to
    // the second.
    stopped.reset();
    defaults->set("k", 1);
    EXPECT_EQ(calls, 1);

    defaults.reset();
    // The token keeps its own state and does not notice that the defaults have gone. It turns
    // inactive through reset(), which then has to do without the object.
    EXPECT_TRUE(outliving.isActive());
    outliving.reset(); // the defaults are gone; nothing to remove from
    EXPECT_FALSE(outliving.isActive());
}

TEST_F(UserDefaultsTest, ObserverMayRemoveItselfAndSetOtherKeysWhileCalled)
{
    auto defaults = open();
    int selfCalls = 0;
    std::vector<Value> mirrored;
    // Declared before the observer is registered because the callback resets it by reference.
    ObserverToken self;
    self = defaults->observe("a", [&](const QString&, const Value& v) {
        ++selfCalls;
        // The callback removes itself and then goes on to use its captures, so the callable has to
        // stay alive until the call returns.
        self.reset();
        defaults->set("b", v);
    });
    ObserverToken mirror = defaults->observe("b", [&](const QString&, const Value& v) { mirrored.push_back(v); });

    defaults->set("a", 1);
    // The first observer has gone by now, so this change is not mirrored and b stays at 1.
    defaults->set("a", 2);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(mirrored, std::vector<Value>{Value(1)});
    EXPECT_EQ(open()->integerForKey("b"), 1);
}

// A clamp that rewrites the key it watches: the observers after it must not be
// handed the value that was replaced.
TEST_F(UserDefaultsTest, ObserverRewritingItsKeyLeavesNoStaleDelivery)
{
    auto defaults = open();
    // Registered first and so called first. With 150 it sets 100 from inside the delivery; the
    // nested call finds 100, which is not above the limit, and the recursion ends.
    ObserverToken clamp = defaults->observe("limit", [&](const QString& key, const Value& v) {
        if (v.asInt64().value_or(0) > 100) defaults->set(key, 100);
    });
    std::vector<Value> seen;
    ObserverToken recorder = defaults->observe("limit", [&](const QString&, const Value& v) { seen.push_back(v); });

    defaults->set("limit", 150);
    // The recorder hears 100 through the nested set(). When the outer delivery of 150 reaches its
    // turn, that value is no longer current and has to be dropped.
    EXPECT_EQ(seen, std::vector<Value>{Value(100)});
    EXPECT_EQ(open()->integerForKey("limit"), 100);
}

TEST_F(UserDefaultsTest, DomainObserverHearsEveryKeyAfterItsOwnObserversAndNothingUnchanged)
{
    auto defaults = open();
    QStringList heard;
    ObserverToken own = defaults->observe("a", [&](const QString& key, const Value&) { heard << "own " + key; });
    // An absent key arrives as a null Value, for which this writes -1, so a removal can be told
    // from the numbers used here.
    ObserverToken all = defaults->observeAll(
        [&](const QString& key, const Value& v) { heard << key + "=" + QString::number(v.asInt64().value_or(-1)); });

    defaults->set("a", 1);
    defaults->set("a", 1);
    defaults->set("b", 2);
    defaults->registerDefaults({{"c", 3}});
    defaults->removeObject("b");
    // The second set of a is missing as nothing changed, a newly registered default counts as a
    // change, and the observer of a comes before the one for the whole domain.
    EXPECT_EQ(heard, (QStringList{"own a", "a=1", "b=2", "c=3", "b=-1"}));

    all.reset();
    defaults->set("b", 5);
    EXPECT_EQ(heard.size(), 5) << "the token stops it";
}

TEST_F(UserDefaultsTest, ReloadNotifiesOnlyKeysAnotherWriterChanged)
{
    auto mine = open();
    mine->set("kept", 1);
    mine->set("changed", 1);
    mine->set("removed", 1);
    // Registered while 1 is stored, so it is hidden at first. Once the other writer removes the
    // key, this default is what the observer should hear.
    mine->registerDefaults({{"removed", 0}});

    std::vector<std::pair<QString, Value>> calls;
    std::vector<ObserverToken> tokens;
    for (const char* key : {"kept", "changed", "removed", "added"}) {
        tokens.push_back(mine->observe(key, [&](const QString& k, const Value& v) { calls.emplace_back(k, v); }));
    }

    auto theirs = open();
    theirs->set("changed", 2);
    theirs->removeObject("removed");
    theirs->set("added", true);

    mine->reload();
    // The calls come in key order, not in the order of registration: "added" was observed last and
    // is heard first. "kept" is silent as its value is the same in the file.
    const std::vector<std::pair<QString, Value>> expected{{"added", true}, {"changed", 2}, {"removed", 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(mine->hasStoredValue("removed"));
}

TEST_F(UserDefaultsTest, ReloadOfACorruptFileKeepsTheValuesInMemoryAndWritesThemBack)
{
    auto defaults = open();
    defaults->set("k", 1);
    int calls = 0;
    ObserverToken token = defaults->observe("k", [&](const QString&, const Value&) { ++calls; });

    writeBytes(path(), "not json");
    // Opening a corrupt file starts an empty domain, but here good values are still in memory.
    // They win over the bad file, so no observer is called.
    defaults->reload();
    EXPECT_EQ(defaults->integerForKey("k"), 1);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(readBytes(asideFor(path())), "not json");
    EXPECT_EQ(open()->integerForKey("k"), 1);
}

TEST_F(UserDefaultsTest, TypedGettersReadInTheMacsManner)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // One row gives what all four getters make of the same stored value. An empty optional in
    // stored means the key is absent, in asString that there is no text form.
    struct Case {
        const char* name;
        std::optional<Value> stored;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        std::optional<QString> asString;
    };
    // Doubles are cut towards zero, 2.9 to 2 and -2.9 to -2. Numbers beyond the signed 64-bit
    // range give the integer 0 and are not clamped, though they still count as true. The words YES
    // and TRUE are true but have no number. Spaces round " 42 " are ignored for the number and
    // kept in the string.
    const Case cases[] = {
        {"missing", std::nullopt, false, 0, 0.0, std::nullopt},
        {"false", Value(false), false, 0, 0.0, "0"},
        {"true", Value(true), true, 1, 1.0, "1"},
        {"integer zero", Value(0), false, 0, 0.0, "0"},
        {"negative integer", Value(-3), true, -3, -3.0, "-3"},
        {"unsigned beyond int64", Value(std::numeric_limits<unsigned long long>::max()), true, 0,
         18446744073709551615.0, "18446744073709551615"},
        {"double truncates down", Value(2.9), true, 2, 2.9, "2.9"},
        {"negative double truncates up", Value(-2.9), true, -2, -2.9, "-2.9"},
        {"double zero", Value(0.0), false, 0, 0.0, "0"},
        {"double out of int64 range", Value(1e300), true, 0, 1e300, "1e+300"},
        {"infinity", Value(kInf), true, 0, kInf, "inf"},
        {"NaN", Value(kNaN), false, 0, kNaN, "nan"},
        {"string YES", Value("YES"), true, 0, 0.0, "YES"},
        {"string yes", Value("yes"), true, 0, 0.0, "yes"},
        {"string true", Value("TRUE"), true, 0, 0.0, "TRUE"},
        {"string 1", Value("1"), true, 1, 1.0, "1"},
        {"string with spaces", Value(" 42 "), true, 42, 42.0, " 42 "},
        {"string decimal", Value("3.7"), true, 3, 3.7, "3.7"},
        {"string 0", Value("0"), false, 0, 0.0, "0"},
        {"string NO", Value("NO"), false, 0, 0.0, "NO"},
        {"other string", Value("abc"), false, 0, 0.0, "abc"},
        {"data", Value(QByteArray("1")), false, 0, 0.0, std::nullopt},
        {"array", Value::array({1}), false, 0, 0.0, std::nullopt},
    };
    auto defaults = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all rows, so the absent case has to remove what an earlier row may
        // have left under the key.
        if (c.stored)
            defaults->set("key", *c.stored);
        else
            defaults->removeObject("key");
        EXPECT_EQ(defaults->boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults->integerForKey("key"), c.asInteger);
        // NaN is unequal to itself, so a plain comparison would fail even for the right answer.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(defaults->doubleForKey("key")));
        else
            EXPECT_EQ(defaults->doubleForKey("key"), c.asDouble);
        EXPECT_EQ(defaults->stringForKey("key"), c.asString);
    }
}

TEST_F(UserDefaultsTest, ContainerGettersAnswerOnlyForTheirOwnType)
{
    auto defaults = open();
    // The length is given, so the array's size does not depend on where a terminating NUL is
    // found.
    defaults->set("data", QByteArray("\x01\x02", 2));
    defaults->set("array", Value::array({1, "two"}));
    defaults->set("dict", Value::dictionary({{"a", true}}));
    // Text that looks like an array stays text: the container getters do not parse strings,
    // although the number getters do.
    defaults->set("text", "[1]");

    EXPECT_EQ(defaults->dataForKey("data"), QByteArray("\x01\x02", 2));
    EXPECT_EQ(defaults->arrayForKey("array"), (Value::Array{1, "two"}));
    EXPECT_EQ(defaults->dictionaryForKey("dict"), (Value::Dictionary{{"a", true}}));
    for (const char* key : {"text", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(defaults->dataForKey(key));
        EXPECT_FALSE(defaults->arrayForKey(key));
        EXPECT_FALSE(defaults->dictionaryForKey(key));
    }
    // Nor is one kind of container turned into the other. A getter answers with nothing, so a
    // caller can tell a wrong type from an empty container.
    EXPECT_FALSE(defaults->arrayForKey("dict"));
    EXPECT_FALSE(defaults->dictionaryForKey("array"));
}

} // namespace
