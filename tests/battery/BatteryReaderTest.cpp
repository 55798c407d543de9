/*
 * Checks when battery reads run, merge, land and get dropped. A read has two halves: the work on
 * the reader's queue, and the delivery of its result to a handler through the scheduler, which
 * plays the main thread. The tests drive the halves separately, with queue().sync for the first
 * and runPending for the second, so they can look at the state in between. Each kind of read has
 * its own slot, and asks made while it is taken merge into a single follow-up.
 */
#include "battery/BatteryReader.h"

#include "FakeMac.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace battery;

namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;

// A reader over the fake Mac whose handlers record the flags of what lands.
class BatteryReaderTest : public testing::Test {
protected:
    // The battery is registered before the reader starts, with a capacity that is plausible, so
    // health reads find a gauge.
    BatteryReaderTest()
    {
        mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000}, {"CycleCount", 120}});
        start();
    }

    void start()
    {
        // The handlers capture this and only record. They run inside runPending, on the test's own
        // thread, so the vectors and counters need no lock.
        BatteryReader::Handlers handlers;
        handlers.powerSources = [this](const BatteryReader::PowerSourcesRead& read) {
            notified.push_back(read.notified);
        };
        handlers.health = [this](const BatteryReader::HealthRead& read) { manual.push_back(read.manual); };
        handlers.livePower = [this](const BatteryReader::LiveRead&) { ++liveSamples; };
        handlers.drainProbe = [this](const BatteryReader::DrainProbeRead&) { ++drainProbes; };
        reader = std::make_unique<BatteryReader>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                 mac.scheduler, std::move(handlers));
    }

    // Waits for the reads queued so far and runs what they posted back, until neither
    // has work left.
    void settle()
    {
        // The empty sync returns once the work queued ahead of it is done. Delivering a result may
        // start a follow-up, so one pass is not enough; the loop ends when a pass finds nothing to
        // deliver.
        do
            reader->queue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }

    FakeMac mac;
    std::vector<bool> notified;
    std::vector<bool> manual;
    int liveSamples = 0;
    int drainProbes = 0;
    // Declared last and so destroyed first, while the fakes it refers to and the records its
    // handlers write to still exist.
    std::unique_ptr<BatteryReader> reader;
};

// Asks made before the first read's result is back on the main thread: the first is
// in flight, the rest collapse into one follow-up that carries any flag set among them.
struct CoalescingCase {
    const char* name;
    // The flag of each ask, in order: notified for the power sources, manual for the detailed
    // read.
    std::vector<bool> asks;
    std::vector<bool> delivered;
};

TEST_F(BatteryReaderTest, AsksWhileAReadIsInFlightBecomeOneFollowUpWithTheirFlags)
{
    const CoalescingCase cases[] = {
        {"one plain ask", {false}, {false}},
        {"a notification during a plain read rides on the follow-up", {false, true}, {false, true}},
        {"many asks, one of them notified, make one notified follow-up", {false, false, true, false}, {false, true}},
        {"a notified read in flight, then a plain follow-up", {true, false}, {true, false}},
    };
    for (const CoalescingCase& c : cases) {
        SCOPED_TRACE(c.name);
        notified.clear();
        manual.clear();
        // The fake keeps counting from case to case, so each case measures from its own start.
        const int reads = mac.powerSources.snapshotCalls();
        for (const bool flag : c.asks) {
            // Forced because the power source never changes here, and an unchanged plain read
            // would deliver nothing to count. For the asks false, false, true, false the first
            // runs alone and the other three merge into one notified read: two snapshots,
            // delivered as false, true.
            reader->readPowerSources(flag, /*force=*/true);
            reader->readHealth(flag);
        }
        settle();
        EXPECT_THAT(notified, ElementsAreArray(c.delivered));
        EXPECT_THAT(manual, ElementsAreArray(c.delivered)) << "the detailed read keeps its manual flag alike";
        EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + static_cast<int>(c.delivered.size()));
    }
}

TEST_F(BatteryReaderTest, AnUnchangedPowerSourceReadLandsNothingAndIsNoLongerInFlight)
{
    reader->readPowerSources(false);
    settle();
    ASSERT_EQ(notified.size(), 1u) << "the first read is handed over";

    reader->readPowerSources(false);
    // Only the queue is waited for, without running the scheduler. That the slot is already free
    // shows that an unchanged read needs no trip to the main thread to end.
    reader->queue().sync([] {});
    EXPECT_FALSE(reader->isInFlight(BatteryReader::Kind::powerSources)) << "ended on the queue";
    EXPECT_EQ(mac.scheduler.runPending(), 0u) << "nothing for the main thread";

    mac.setPowerSource(PowerSourceDescription::onBattery(41));
    // The plain read delivers the new 41 percent. The notified follow-up finds the same 41 and
    // delivers nothing, so the two recorded flags are those of the opening read and of this
    // change.
    reader->readPowerSources(false);
    reader->readPowerSources(true);
    settle();
    EXPECT_THAT(notified, ElementsAreArray({false, false})) << "the change lands once; its follow-up repeats it";
    EXPECT_FALSE(reader->isInFlight(BatteryReader::Kind::powerSources));

    mac.powerSources.setSnapshot(std::nullopt);
    reader->readPowerSources(true);
    reader->readPowerSources(true);
    settle();
    EXPECT_THAT(notified, ElementsAreArray({false, false, true, true}))
        << "a notified failure is handed over even when it repeats";
}

TEST_F(BatteryReaderTest, AReadStaysInFlightUntilItsFollowUpHasLanded)
{
    reader->readLiveSample();
    reader->readLiveSample();
    reader->readDrainProbe();
    // The reads have run but their results have not been delivered, and until then the live slot
    // counts as taken.
    reader->queue().sync([] {});
    EXPECT_TRUE(reader->isInFlight(BatteryReader::Kind::livePower));
    EXPECT_FALSE(reader->isInFlight(BatteryReader::Kind::powerSources)) << "each kind has its own slot";

    // Hold the queue, so the follow-up that landing the first read starts cannot land in the same turn.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    reader->queue().async([opened] { opened.wait(); });
    mac.scheduler.runPending();
    EXPECT_EQ(liveSamples, 1);
    EXPECT_TRUE(reader->isInFlight(BatteryReader::Kind::livePower)) << "the follow-up is on its way";
    // The gate has to open before settle(), whose sync would otherwise wait forever behind the
    // blocked queue.
    gate.set_value();
    settle();
    EXPECT_EQ(liveSamples, 2);
    EXPECT_EQ(drainProbes, 1);
    EXPECT_FALSE(reader->isInFlight(BatteryReader::Kind::livePower));
}

TEST_F(BatteryReaderTest, AfterStopQueuedReadsAreSkippedAndNothingLands)
{
    std::promise<void> release;
    // Blocks the queue so that both reads are still waiting when stop() is called. Without it they
    // might already have run, and the unchanged snapshot count would fail by chance.
    reader->queue().async([held = release.get_future().share()] { held.wait(); });
    const int reads = mac.powerSources.snapshotCalls();
    reader->readPowerSources(false);
    reader->readLiveSample();
    reader->stop();
    release.set_value();
    settle();
    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads);
    EXPECT_THAT(notified, IsEmpty());
    EXPECT_EQ(liveSamples, 0);

    // A read that runs after stop() meets an empty registry: it ends at once.
    const int registryCalls = mac.registry.matchingCalls();
    const BatteryReader::FirstRead first = reader->readNow();
    EXPECT_FALSE(first.health.gauge);
    EXPECT_EQ(mac.registry.matchingCalls(), registryCalls);
}

TEST_F(BatteryReaderTest, AResultThatHopsBackAfterDestructionIsDropped)
{
    reader->readPowerSources(true);
    reader->readHealth(true);
    reader->readLiveSample();
    // Makes sure the results are already posted when the reader is destroyed. runPending then runs
    // those deliveries, which must notice that their reader is gone.
    reader->queue().sync([] {});
    reader.reset();
    mac.scheduler.runPending();
    EXPECT_THAT(notified, IsEmpty());
    EXPECT_THAT(manual, IsEmpty());
    EXPECT_EQ(liveSamples, 0);
}

TEST_F(BatteryReaderTest, TheFirstReadIsWaitedForAndGoesToNoHandler)
{
    mac.setPowerSource(PowerSourceDescription::onBattery(42));
    // The result comes back as the return value, so nothing is posted to the scheduler and no
    // handler is called.
    const BatteryReader::FirstRead first = reader->readNow();
    EXPECT_TRUE(first.powerSources.snapshotRead);
    ASSERT_TRUE(first.powerSources.internalBattery);
    EXPECT_EQ(first.powerSources.internalBattery->properties.at(QStringLiteral("Current Capacity")),
              platform::Value(42));
    EXPECT_TRUE(first.health.gauge);
    EXPECT_EQ(mac.scheduler.runPending(), 0u);
    EXPECT_THAT(notified, IsEmpty());
}

} // namespace
