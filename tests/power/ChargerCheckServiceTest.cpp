/*
 * Exercises how the charger check reacts to plug-ins, unplugs, refreshes and battery drain on a
 * simulated Mac, with time moved forward by the tests instead of waited for. A test changes the
 * adapter or battery in the harness, lets a read happen, then compares the service's snapshot,
 * history and log lines. A plug-in leads to reads at 0, 3 and 10 seconds, and the pair enters the
 * history at the last one; a refresh by hand may record it from 8 seconds on. Changing the
 * adapter's values triggers no read by itself, so the watts tell which read produced a snapshot.
 */
#include "ChargerCheckHarness.h"

#include "power/ChargerCheckReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace battery;

using namespace power;

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::ElementsAre;
using testing::IsEmpty;
using Dictionary = platform::Value::Dictionary;

// 20 V × 2.25 A coming in, as the live sampling reads it.
const Dictionary kFlow{{QStringLiteral("Voltage"), 20000}, {QStringLiteral("Current"), 2250}};

class ChargerCheckServiceTest : public testing::Test {
protected:
    QDateTime now() const { return h.mac.scheduler.now(); }
    // What the reader makes of the registry now.
    ChargerCheckSnapshot reading() { return ChargerCheckReader::read(h.mac.registry, s.macMaxWatts()).value(); }
    // Built from the registry at the time of the call, not from the service's snapshot, so take it
    // before changing the adapter again. It needs an adapter the reader can read, because
    // reading() unwraps the result.
    QString summaryLine() { return QStringLiteral("Charger Check: ") + reading().summary(); }
    // A refresh asked for by hand, and its read.
    void refresh(bool allowRecording)
    {
        s.refresh(allowRecording);
        h.settle();
    }
    // -1 stands for "no snapshot"; a real rating is never below 0, so the two cannot be confused.
    double ratedWatts() const { return s.snapshot() ? s.snapshot()->ratedWatts() : -1; }
    // Counts the publications of the snapshot and checks that observers are told before each.
    void watchSnapshot()
    {
        // Copies the snapshot while the change is still pending, so a test can prove that the old
        // value was visible at that moment. Counting begins with this call; earlier publications
        // are not included.
        QObject::connect(&s, &ChargerCheckService::objectWillChange, [this] {
            ++willChange;
            before = s.snapshot();
        });
        QObject::connect(&s, &ChargerCheckService::snapshotChanged, [this] { ++published; });
    }

    ChargerCheckHarness h;
    // Refers to the service inside h, so h must be declared first, and s must not be used once a
    // test has reset h.charger.
    ChargerCheckService& s = h.service();
    int willChange = 0;
    int published = 0;
    std::optional<ChargerCheckSnapshot> before;
};

TEST_F(ChargerCheckServiceTest, APlugInReadsAtOnceAfterThreeAndTenSecondsAndRecordsAtTen)
{
    h.started();
    // Live sampling has to run for the recorded peak to have a value: 20000 mV × 2250 mA gives the
    // 45 W expected below.
    h.battery().startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    h.setAdapter(30, kFlow);
    // Throws away what was logged so far, so the next newLines() holds just the lines of this
    // plug-in.
    h.newLines();
    h.plugIn();
    const QDateTime plugIn = now();
    EXPECT_TRUE(s.isSettling());
    EXPECT_EQ(s.pluggedInAt(), plugIn);
    EXPECT_EQ(s.lastRead(), plugIn);
    EXPECT_EQ(ratedWatts(), 30);
    EXPECT_THAT(h.newLines(), ElementsAre(summaryLine()));

    h.setAdapter(60, kFlow);
    // One millisecond short of the 3 s step: the registry already says 60 W, but the snapshot must
    // keep the 30 W of the first read.
    h.advance(milliseconds(2999));
    EXPECT_EQ(ratedWatts(), 30);
    h.advance(milliseconds(1));
    EXPECT_EQ(ratedWatts(), 60);
    EXPECT_EQ(s.lastRead(), plugIn.addSecs(3));
    EXPECT_TRUE(s.isSettling());
    EXPECT_TRUE(s.history().empty()) << "3 s is still settling";
    EXPECT_THAT(h.newLines(), ElementsAre(summaryLine()));

    h.setAdapter(96, kFlow);
    // 3000 + 6999 = 9999 ms since the plug-in, the last moment before the final step.
    h.advance(milliseconds(6999));
    EXPECT_TRUE(s.isSettling());
    h.advance(milliseconds(1));
    EXPECT_FALSE(s.isSettling());
    EXPECT_EQ(ratedWatts(), 96);
    ASSERT_EQ(s.history().size(), 1u);
    const QString key = reading().pairKey();
    EXPECT_EQ(s.history().front().id, key);
    EXPECT_EQ(s.history().front().peakDeliveredWatts, 45) << "the power coming in now";
    EXPECT_EQ(s.sessionRowID(), key);
    EXPECT_THAT(h.newLines(), ElementsAre(summaryLine(), "Charger Check: new pair recorded (" + key + ")"));

    h.advance(seconds(60));
    EXPECT_EQ(s.lastRead(), plugIn.addSecs(10)) << "no further reads by itself";
}

TEST_F(ChargerCheckServiceTest, AnUnplugCancelsTheStepsAndANewPlugInStartsThemAfresh)
{
    h.started();
    h.plugIn();
    const QDateTime first = now();
    h.advance(seconds(5));
    h.unplug();
    EXPECT_FALSE(s.isSettling());
    EXPECT_FALSE(s.snapshot());
    EXPECT_FALSE(s.pluggedInAt());
    EXPECT_FALSE(s.sessionRowID());
    h.newLines();

    // The 2 s gap puts the second plug-in at 7 s, so its 3 s step falls exactly where the first
    // plug-in's 10 s step would have been.
    h.advance(seconds(2));
    h.plugIn();
    const QDateTime second = now();
    EXPECT_EQ(s.pluggedInAt(), second);
    h.advance(seconds(3)); // 10 s after the first plug-in
    EXPECT_TRUE(s.isSettling());
    EXPECT_TRUE(s.history().empty()) << "no step of the first plug-in runs";
    EXPECT_EQ(s.lastRead(), second.addSecs(3));
    h.advance(milliseconds(6999));
    EXPECT_TRUE(s.history().empty());
    h.advance(milliseconds(1));
    EXPECT_FALSE(s.isSettling());
    ASSERT_EQ(s.history().size(), 1u);
    // Second plug-in at 7 s plus its own 10 s step gives 17 s after the first.
    EXPECT_EQ(s.history().front().firstSeen, first.addSecs(17));

    // Steps left behind by a service that is gone do nothing.
    const QStringList expected{summaryLine(), "Charger Check: new pair recorded (" + reading().pairKey() + ")",
                               summaryLine()};
    // The unplug clears the snapshot, so the same adapter logs its summary again on the third
    // plug-in. That is the last expected line, as the service goes away before its later steps are
    // due.
    h.unplug();
    h.plugIn();
    h.charger.reset();
    h.advance(seconds(20));
    EXPECT_EQ(h.newLines(), expected);
}

TEST_F(ChargerCheckServiceTest, RecordingNeedsEightSecondsSinceThePlugIn)
{
    h.started();
    h.plugIn();
    // 100 ms below the 8 s limit, where even an allowed refresh must not record.
    h.advance(milliseconds(7900));
    refresh(true);
    EXPECT_TRUE(s.history().empty());
    refresh(false);
    h.advance(milliseconds(100));
    refresh(false);
    EXPECT_TRUE(s.history().empty()) << "not allowed";
    // Exactly 8000 ms have passed, which is enough: the limit itself is included.
    refresh(true);
    ASSERT_EQ(s.history().size(), 1u);
    EXPECT_EQ(s.history().front().firstSeen, now());
    EXPECT_TRUE(s.isSettling()) << "the 10 s step still ends settling";
}

TEST_F(ChargerCheckServiceTest, RepeatedValuesAreDroppedAndEqualReadingsPublishedOnce)
{
    h.started();
    h.plugIn();
    const QDateTime plugIn = now();
    h.newLines();
    watchSnapshot();

    // The plug-in has already published this 96 W reading, so reading it again must neither notify
    // nor log.
    refresh(false);
    refresh(true);
    EXPECT_EQ(published, 0);
    EXPECT_THAT(h.newLines(), IsEmpty());

    h.setAdapter(60);
    refresh(false);
    refresh(false);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(willChange, 1);
    EXPECT_EQ(before->ratedWatts(), 96) << "told before the assignment";
    EXPECT_THAT(h.newLines(), ElementsAre(summaryLine()));

    // The battery service saying again that the Mac is on power is no new plug-in.
    h.advance(seconds(5));
    // Sent 5 s into the plug-in. Had it restarted the steps, settling would still be on at 10 s
    // and the history would be empty.
    Q_EMIT h.battery().isChargingChanged(true);
    h.settle();
    EXPECT_EQ(s.pluggedInAt(), plugIn);
    h.advance(seconds(5));
    EXPECT_FALSE(s.isSettling());
    EXPECT_EQ(s.history().size(), 1u);
}

TEST_F(ChargerCheckServiceTest, AReadingOfNoneWhileChargingClearsTheSnapshotSilently)
{
    h.started();
    h.plugIn();
    h.newLines();
    h.removeAdapter();
    h.advance(seconds(10));
    // Rules out the unplug path: the battery still reports charging, so it was the missing adapter
    // reading that cleared the snapshot.
    EXPECT_TRUE(h.battery().isCharging());
    EXPECT_FALSE(s.snapshot());
    EXPECT_FALSE(s.isSettling());
    EXPECT_TRUE(s.history().empty());
    EXPECT_THAT(h.newLines(), IsEmpty());
}

TEST_F(ChargerCheckServiceTest, ARefreshWhileUnpluggedOnlyNotesTheTime)
{
    h.started();
    // Moves the clock away from the start, so that lastRead can match now() only if the refresh
    // set it.
    h.advance(seconds(4));
    watchSnapshot();
    refresh(true);
    EXPECT_EQ(s.lastRead(), now());
    EXPECT_FALSE(s.snapshot());
    EXPECT_EQ(published, 0);
    EXPECT_THAT(h.lines(), IsEmpty());
}

TEST_F(ChargerCheckServiceTest, ADrainOnPowerMarksThePairOnceButNotDuringOurForcedDischarge)
{
    // Each round builds its own harness, so no history or drain state carries over; the fixture's
    // h stays unused.
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "our forced discharge" : "a drain of its own");
        ChargerCheckHarness fresh;
        fresh.forcedDischarge = forced;
        ChargerCheckService& service = fresh.started();
        fresh.battery().startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
        fresh.plugIn();
        fresh.advance(seconds(10));
        ASSERT_EQ(service.history().size(), 1u);
        ASSERT_FALSE(service.history().front().sawDraining);
        int stores = 0;
        // Observes the history key only after the pair has been recorded, so that first store is
        // not counted and a count of 1 means the drain mark alone.
        const platform::ObserverToken token = fresh.mac.defaults->observe(
            ChargerCheckService::kHistory.key(), [&stores](const QString&, const platform::Value&) { ++stores; });

        // A negative current means the battery is being emptied although the charger is connected.
        fresh.setBatteryCurrent(-500);
        fresh.advance(seconds(15));
        ASSERT_TRUE(fresh.battery().isDrainingOnAC());
        EXPECT_EQ(service.history().front().sawDraining, !forced);
        EXPECT_EQ(stores, forced ? 0 : 1);
    }
}

TEST_F(ChargerCheckServiceTest, ANewPairSeenDuringADrainIsMarkedUnlessTheDrainIsOurs)
{
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "our forced discharge" : "a drain of its own");
        ChargerCheckHarness fresh;
        fresh.forcedDischarge = forced;
        // The drain is under way before the service starts, so the service sees no change to
        // draining and must take the state as it is when it records the pair.
        fresh.setBatteryCurrent(-500);
        fresh.plugIn();
        fresh.battery().startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
        fresh.advance(seconds(11));
        ASSERT_TRUE(fresh.battery().isDrainingOnAC());

        ChargerCheckService& service = fresh.started();
        fresh.advance(seconds(10));
        ASSERT_EQ(service.history().size(), 1u);
        EXPECT_EQ(service.history().front().sawDraining, !forced);
    }
}

TEST_F(ChargerCheckServiceTest, StartedOnPowerItActsAsOnAPlugInAndASecondStartChangesNothing)
{
    h.plugIn();
    s.start(h.battery());
    EXPECT_FALSE(s.isSettling()) << "the current value comes on the next turn of the loop";
    h.settle();
    EXPECT_TRUE(s.isStarted());
    EXPECT_TRUE(s.isSettling());
    EXPECT_EQ(s.pluggedInAt(), now());
    EXPECT_TRUE(s.snapshot());

    // Another battery service, unplugged, while the first one lives: ignored.
    ChargerCheckHarness other;
    // With the first battery service alive, neither another one nor the same one again may restart
    // settling or clear the state.
    s.start(other.battery());
    s.start(h.battery());
    h.settle();
    EXPECT_TRUE(s.isSettling());
    h.advance(seconds(10));
    EXPECT_EQ(s.history().size(), 1u);
    // Covers the whole log since the beginning: a single summary and a single record show that the
    // extra starts had no effect.
    EXPECT_THAT(h.lines(),
                ElementsAre(summaryLine(), "Charger Check: new pair recorded (" + reading().pairKey() + ")"));

    // Once the first is gone the service reads nothing, and a start attaches the one it is given.
    h.dropBattery();
    // Being started depends on the attached battery service still existing, not on start() having
    // been called once.
    EXPECT_FALSE(s.isStarted());
    refresh(true);
    EXPECT_FALSE(s.snapshot());
    other.plugIn();
    s.start(other.battery());
    h.settle();
    EXPECT_TRUE(s.isSettling());
    EXPECT_TRUE(s.snapshot());
}

TEST_F(ChargerCheckServiceTest, StartedWithoutPowerItClearsItsState)
{
    // Connected before the start, because the publication to be counted happens during it.
    watchSnapshot();
    h.started();
    EXPECT_TRUE(s.isStarted());
    EXPECT_FALSE(s.isSettling());
    EXPECT_FALSE(s.snapshot());
    EXPECT_FALSE(s.pluggedInAt());
    // One publication although the snapshot was already empty: the unplug path assigns without
    // comparing, unlike equal readings, which are dropped.
    EXPECT_EQ(published, 1) << "the unplug steps assign none";
    EXPECT_EQ(s.lastRead(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)) << "never read";
}

} // namespace
