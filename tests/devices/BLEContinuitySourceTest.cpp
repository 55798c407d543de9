/*
 * Runs one BLEContinuitySource through virtual time against a simulated Mac and judges it by its
 * log, its scanning state and the tables it hands to a recording owner. Requests enter the
 * simulated machine through an in-process channel, and the answers come back through a serial
 * queue and a manual scheduler, so a test has to advance the clock or settle the queue before it
 * can see an effect. Times are absolute, counted from the creation of the scheduler. Most checks
 * sit a tenth of a second either side of a deadline, and those deadlines follow from the source
 * being created with a half-second deferral after start().
 */
#include "devices/BLEContinuitySource.h"
#include "fakes/RecordingDeviceService.h"
#include "support/ForwardingScheduler.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/LogLines.h"
#include "support/QueueSettling.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace devices;
using namespace foundation;

using namespace std::chrono_literals;
namespace bt = platform::simproto::bluetooth;
using ScanMode = BluetoothDeviceService::ScanMode;

namespace {

// The main run loop with every one-shot block late by `lag`, as when the main queue is busy: the repeating timers
// keep their time.
class LaggingScheduler final : public testing_support::ForwardingScheduler {
public:
    LaggingScheduler(platform::ManualScheduler& inner, platform::Duration lag) : ForwardingScheduler(inner), lag_(lag)
    {
    }
    // Adds the lag to the requested delay, not to the current time, so the order of one-shot
    // blocks among themselves stays the same. With a lag of 40 s, a block asked for in 0.5 s runs
    // after 40.5 s.
    platform::TimerHandle schedule(platform::Duration delay, platform::Task task) override
    {
        return inner().schedule(delay + lag_, std::move(task));
    }

private:
    platform::Duration lag_;
};

// Describes a simulated advertiser in the form the add request takes. Only the left level varies;
// the right is fixed at 70 and the case at 50, so a decoded device has three batteries and a test
// can tell devices or changes apart by the left one.
QJsonObject pods(const QString& id, const QString& name, int left, bool inRange = true)
{
    return {{QLatin1String(bt::kAdvertiser), id},
            {QLatin1String(bt::kName), name},
            {QLatin1String(bt::kPairing), QJsonObject{{QLatin1String(bt::kModel), QStringLiteral("airpodsPro")},
                                                      {QLatin1String(bt::kLeft), left},
                                                      {QLatin1String(bt::kRight), 70},
                                                      {QLatin1String(bt::kCase), 50}}},
            {QLatin1String(bt::kInRange), inRange}};
}

// Describes an advertiser by its raw payload in hex in place of a pairing object, for payloads
// that the decoder has to turn down. The id doubles as the advertised name.
QJsonObject rawAdvert(const QString& id, const QString& hex)
{
    return {{QLatin1String(bt::kAdvertiser), id}, {QLatin1String(bt::kName), id}, {QLatin1String(bt::kHex), hex}};
}

// One scanner on a simulated Mac in this process, on the manual scheduler; the test drives the Mac through the same
// requests the CLI sends.
class BLEContinuitySourceTest : public ::testing::Test {
protected:
    // Builds the new source before the assignment destroys the one held so far. A test that wants
    // no overlap between the two resets the member first.
    BLEContinuitySource& makeSource(platform::Scheduler& on)
    {
        source = std::make_unique<BLEContinuitySource>(service, bluetooth, DeviceSourceContext{on, *log});
        return *source;
    }
    // Creates the source on first use and returns the same one afterwards. Tests that go on to use
    // the member directly must have come through here or makeSource once, as it is null until
    // then.
    BLEContinuitySource& scanner() { return source ? *source : makeSource(scheduler); }

    // Sends one request and lets its consequences reach the source before returning, so a test can
    // check right after the call. A refused request fails the test, but the assertion leaves only
    // this method and the test body carries on.
    void call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << reply.error().toStdString();
        testing_support::settle(*requests, scheduler);
    }
    void range(const QString& id, bool in) { call(bt::kRange, {{"advertiser", id}, {"inRange", in}}); }
    void power(const char* state) { call(bt::kPower, {{"state", QString::fromLatin1(state)}}); }

    // Moves virtual time to t seconds after the test began, in quarter seconds, the Bluetooth requests answered at
    // each.
    void advanceTo(double t)
    {
        // The target is an absolute time, so a target already reached only settles the queue. The
        // last step is cut to land exactly on it: from 0, a target of 0.4 is reached in steps of
        // 0.25 and 0.15. The short steps matter because a request sent by a timer gets its answer
        // at the end of the same step, not after the whole span.
        const platform::Duration target = platform::durationFromSeconds(t);
        const platform::Duration step = platform::durationFromSeconds(0.25);
        testing_support::settle(*requests, scheduler);
        while (scheduler.elapsed() < target) {
            scheduler.advance(std::min(step, target - scheduler.elapsed()));
            testing_support::settle(*requests, scheduler);
        }
    }

    // False both while the manager has yet to be created and while it exists but is idle; tests
    // that care about the difference check centralManager() as well. The source itself must exist.
    bool scanning() const { return source->centralManager() && source->centralManager()->isScanning(); }
    QStringList lines() { return testing_support::loggedMessages(*log); }
    QStringList linesStartingWith(const QString& prefix)
    {
        // The prefix has to be escaped because the ones used here contain regular-expression
        // characters, such as the opening parenthesis that ends kWindowLine.
        return lines().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }
    // Reads the ids of the latest hand-over only. No hand-over at all and a hand-over of an empty
    // table both give an empty list, so tests where that matters look at service.handOvers too.
    QStringList knownIds() const
    {
        QStringList ids;
        if (service.handOvers.empty()) return ids;
        for (const auto& [id, device] : service.handOvers.back())
            ids << id;
        return ids;
    }

    // The order of these members counts: they are destroyed from the bottom up, so the source goes
    // first, while the service, log, Bluetooth backend and scheduler that it was given still
    // exist.
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    platform::ManualScheduler scheduler;
    // Where the Bluetooth requests are sent from, so the test lets them run and hand back their answers.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.bluetooth"));
    platform::SimBluetooth bluetooth{channel, scheduler, requests};
    std::unique_ptr<LogManager> log = std::make_unique<LogManager>(testing_support::memoryLogEnvironment());
    RecordingDeviceService service;
    std::unique_ptr<BLEContinuitySource> source;
};

// Stops at the parenthesis so that it matches both the timed form, "(10s)", and "(continuous)".
const QString kWindowLine = QStringLiteral("BLE scan window started (");

} // namespace

// --- start, the deferred manager and the first window ----------------------------------------------------------

TEST_F(BLEContinuitySourceTest, StartCreatesTheManagerHalfASecondLaterAndScansAQuietFirstWindow)
{
    // Added before the start, so the headphones are already advertising when the first window
    // opens.
    call(bt::kAdd, pods(QStringLiteral("pods"), QStringLiteral("AirPods Pro"), 90));
    scanner().start();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("BLE: TCC authorization = allowedAlways"),
                                    QStringLiteral("BLEContinuitySource.start() — deferring manager creation to next "
                                                   "tick")}));
    advanceTo(0.4);
    EXPECT_EQ(source->centralManager(), nullptr);

    advanceTo(0.5);
    ASSERT_NE(source->centralManager(), nullptr);
    // Skips the two lines that start() itself wrote, leaving those written when the deferred
    // creation ran at 0.5 s.
    EXPECT_EQ(lines().mid(2), (QStringList{QStringLiteral("BLE: CBCentralManager created, waiting for state update"),
                                           QStringLiteral("BLE: Bluetooth powered on — starting scan")}));
    EXPECT_TRUE(scanning());
    // The in-range headphones are heard at once and handed over.
    ASSERT_EQ(knownIds(), QStringList{QStringLiteral("ble:n:airpods pro:e20")});
    const BluetoothDevice& device = service.handOvers.back().begin()->second;
    EXPECT_EQ(device.batteries.size(), 3u);
    EXPECT_EQ(device.batteries.front().percent, 90);
    EXPECT_EQ(device.lastSeen, scheduler.now());

    // The window opened at 0.5 s and lasts 20 s, so it closes at 20.5 s, between the two samples.
    advanceTo(20.4);
    EXPECT_TRUE(scanning());
    advanceTo(20.6);
    EXPECT_FALSE(scanning()) << "the first window lasts 20 s";
    EXPECT_TRUE(linesStartingWith(kWindowLine).isEmpty()) << "and is not logged";
    // The normal pause of 50 s follows the close at 20.5 s, which puts the next window at 70.5 s.
    // That one is an ordinary 10 s window and the first to be logged.
    advanceTo(70.6);
    EXPECT_TRUE(scanning());
    EXPECT_EQ(linesStartingWith(kWindowLine), QStringList{QStringLiteral("BLE scan window started (10s)")});
}

TEST_F(BLEContinuitySourceTest, StopWithinHalfASecondCreatesNoManager)
{
    scanner().start();
    advanceTo(0.2);
    // Comes 0.3 s before the deferred creation is due, so stopping has to cancel the pending block
    // as well as any running timers.
    source->stop();
    advanceTo(5);
    EXPECT_EQ(source->centralManager(), nullptr);
    EXPECT_TRUE(linesStartingWith(QStringLiteral("BLE: CBCentralManager created")).isEmpty());
    EXPECT_EQ(lines().last(), QStringLiteral("BLEContinuitySource stopped"));
    // Stopping hands over an empty table even though no device was ever known. The assertion has
    // to come first, because back() on an empty list is undefined.
    ASSERT_FALSE(service.handOvers.empty());
    EXPECT_TRUE(service.handOvers.back().empty());
}

TEST_F(BLEContinuitySourceTest, ASecondStartIsSilentAndARestartReusesTheManagerQuietly)
{
    scanner().start();
    const qsizetype before = lines().size();
    source->start();
    EXPECT_EQ(lines().size(), before);

    advanceTo(1);
    // Kept only to compare addresses after the restart: the manager outlives stop(), and a second
    // one would show up as a second "created" line.
    const platform::BluetoothCentral* manager = source->centralManager();
    source->stop();
    EXPECT_FALSE(scanning());
    advanceTo(10);
    source->start();
    advanceTo(10.5);
    EXPECT_EQ(source->centralManager(), manager);
    EXPECT_EQ(linesStartingWith(QStringLiteral("BLE: CBCentralManager created")).size(), 1);
    EXPECT_TRUE(scanning()) << "a quiet 20 s window 0.5 s after the start";
    // The restart at 10 s gets the same treatment as a first start: half a second of delay, then a
    // quiet window from 10.5 s to 30.5 s.
    advanceTo(30.4);
    EXPECT_TRUE(scanning());
    advanceTo(30.6);
    EXPECT_FALSE(scanning());
    EXPECT_TRUE(linesStartingWith(kWindowLine).isEmpty());
}

// --- scan modes -------------------------------------------------------------------------------------------------

TEST_F(BLEContinuitySourceTest, EachModeCyclesItsWindowAndPause)
{
    // Window and idle are in seconds; modeLine is the exact log line that announces the mode.
    struct Case {
        const char* name;
        ScanMode mode;
        double window;
        double idle;
        const char* modeLine;
    };
    const Case cases[] = {
        {"normal", ScanMode::normal, 10, 50, "BLEContinuitySource → normal (scan 10s / idle 50s)"},
        {"minimal", ScanMode::minimal, 10, 290, "BLEContinuitySource → minimal (scan 10s / idle 290s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, scanner() would return the previous case's source, still in its old
        // mode. The log and the clock are shared by the cases, hence the start time taken afresh
        // below.
        source.reset();
        advanceTo(std::chrono::duration<double>(scheduler.elapsed()).count() + 1);
        const double t0 = std::chrono::duration<double>(scheduler.elapsed()).count();
        scanner().start();
        advanceTo(t0 + 1);
        ASSERT_TRUE(scanning());
        // Setting the mode ends the quiet window that opened at t0 + 0.5 and begins a logged one
        // at once, so the cycle is counted from t0 + 1.
        source->setScanMode(c.mode);
        EXPECT_EQ(lines().mid(lines().size() - 2),
                  (QStringList{QString::fromUtf8(c.modeLine), QStringLiteral("BLE scan window started (10s)")}));
        const double start = t0 + 1;
        for (int cycle = 0; cycle < 2; ++cycle) {
            // The first case has t0 = 1 and start = 2: scanning from 2 to 12, idle to 62, then
            // scanning from 62 to 72 and idle to 122. In minimal mode, one cycle takes 300 s. Two
            // cycles show that the pause leads back into a window of the same length.
            const double windowStart = start + cycle * (c.window + c.idle);
            advanceTo(windowStart + c.window - 0.1);
            EXPECT_TRUE(scanning()) << "cycle " << cycle;
            advanceTo(windowStart + c.window + 0.1);
            EXPECT_FALSE(scanning()) << "cycle " << cycle;
            advanceTo(windowStart + c.window + c.idle - 0.1);
            EXPECT_FALSE(scanning()) << "cycle " << cycle;
            advanceTo(windowStart + c.window + c.idle + 0.1);
            EXPECT_TRUE(scanning()) << "cycle " << cycle;
        }
    }
}

TEST_F(BLEContinuitySourceTest, ActiveScansWithoutEnd)
{
    scanner().start();
    advanceTo(1);
    source->setScanMode(ScanMode::active);
    EXPECT_TRUE(source->continuousScan());
    EXPECT_EQ(lines().mid(lines().size() - 2),
              (QStringList{QStringLiteral("BLEContinuitySource → active (scan continuous / idle 0s)"),
                           QStringLiteral("BLE scan window started (continuous)")}));
    // A single window line after about a thousand seconds shows that the continuous window is
    // never closed and reopened behind the scenes, which isScanning() alone could not reveal.
    advanceTo(1000);
    EXPECT_TRUE(scanning());
    EXPECT_EQ(linesStartingWith(kWindowLine).size(), 1);
}

TEST_F(BLEContinuitySourceTest, PausedCancelsTheCycleAndKeepsTheLengthsForTheNextWindow)
{
    scanner().start();
    advanceTo(1);
    source->setScanMode(ScanMode::minimal);
    // Pausing drops the running window and its follow-up, but must leave the 10 s and 290 s
    // lengths of the minimal mode in place, since the window started by hand below relies on them.
    source->setScanMode(ScanMode::paused);
    EXPECT_EQ(lines().last(), QStringLiteral("BLEContinuitySource → paused (paused)"));
    EXPECT_FALSE(scanning());
    advanceTo(2000);
    EXPECT_FALSE(scanning());

    // The manual refresh starts one window; the pause after it is still the minimal mode's.
    source->startScanWindow(10, false);
    EXPECT_TRUE(scanning());
    // Started at 2000 s, the window closes at 2010 s. The remembered pause of 290 s then ends at
    // 2300 s.
    advanceTo(2010.1);
    EXPECT_FALSE(scanning());
    advanceTo(2299.9);
    EXPECT_FALSE(scanning());
    advanceTo(2300.1);
    EXPECT_TRUE(scanning());
}

TEST_F(BLEContinuitySourceTest, AModeSetBeforeStartTakesEffectAfterTheQuietFirstWindow)
{
    // Before the start the mode is merely remembered; no manager is created for it.
    scanner().setScanMode(ScanMode::minimal);
    EXPECT_FALSE(source->centralManager());
    source->start();
    // The first window keeps its 20 s whatever the mode, from 0.5 s to 20.5 s. Only then does the
    // minimal mode show: 290 s of pause up to 310.5 s and a 10 s window up to 320.5 s.
    advanceTo(20.4);
    EXPECT_TRUE(scanning());
    advanceTo(20.6);
    EXPECT_FALSE(scanning());
    advanceTo(310.4);
    EXPECT_FALSE(scanning());
    advanceTo(310.6);
    EXPECT_TRUE(scanning());
    advanceTo(320.6);
    EXPECT_FALSE(scanning());
}

// --- the table: age-out, power, stop ----------------------------------------------------------------------------

TEST_F(BLEContinuitySourceTest, DevicesAgeOutBetween300And315SecondsWithOnePublicationPerSweep)
{
    // A name of the advertiser's choosing may hold a line break; the log line escapes it.
    call(bt::kAdd, pods(QStringLiteral("a"), QStringLiteral("Evil\nPods"), 90));
    call(bt::kAdd, pods(QStringLiteral("c"), QStringLiteral("Case Pods"), 40));
    // Out of range at first, so that it is heard much later than the other two and outlives them
    // in the table.
    call(bt::kAdd, pods(QStringLiteral("b"), QStringLiteral("Later Pods"), 60, false));
    scanner().start();
    advanceTo(0.5); // a and c heard
    range(QStringLiteral("a"), false);
    range(QStringLiteral("c"), false);
    range(QStringLiteral("b"), true); // not scanning until 70.5, when b is heard
    advanceTo(71);
    // Taken out of range again right after it was heard at 70.5 s, so that no later window renews
    // its time.
    range(QStringLiteral("b"), false);
    ASSERT_EQ(knownIds().size(), 3);

    advanceTo(300.1); // a and c are 299.6 s old at the 300 s sweep
    EXPECT_EQ(knownIds().size(), 3);
    EXPECT_TRUE(linesStartingWith(QStringLiteral("BLE aged out: ")).isEmpty());

    // Two devices expire in the same sweep, yet the count may rise by just one: the sweep removes
    // everything stale first and publishes the result once.
    const std::size_t handOvers = service.handOvers.size();
    advanceTo(315.1);
    EXPECT_EQ(service.handOvers.size(), handOvers + 1);
    EXPECT_EQ(knownIds(), QStringList{QStringLiteral("ble:n:later pods:e20")});
    // Sorted because the order in which one sweep drops its devices is not part of what is
    // checked. Both were heard at 0.5 s and swept at 315 s, an age of 314.5 s that the log cuts to
    // 314.
    QStringList aged = linesStartingWith(QStringLiteral("BLE aged out: "));
    aged.sort();
    EXPECT_EQ(aged, (QStringList{QStringLiteral("BLE aged out: Case Pods (last seen 314s ago)"),
                                 QStringLiteral("BLE aged out: Evil\\nPods (last seen 314s ago)")}));

    // Heard at 70.5 s, the last device is 289.5 s old at the 360 s beat and stays; at 375 s it is
    // 304.5 s old and goes.
    advanceTo(375.1);
    EXPECT_TRUE(knownIds().isEmpty());
}

TEST_F(BLEContinuitySourceTest, TheSweepWakesOnlyOnTheBeatAtWhichAKnownDeviceIsStaleAndNotWhileNoneIsKnown)
{
    scanner().start();
    // Still short of 0.5 s, so the deferred creation is pending and nothing can have been heard.
    advanceTo(0.25);
    const std::size_t withNothingKnown = scheduler.pendingTimers();
    call(bt::kAdd, pods(QStringLiteral("a"), QStringLiteral("Desk Pods"), 90));
    advanceTo(0.5); // heard as the first window opens
    range(QStringLiteral("a"), false);
    ASSERT_EQ(knownIds().size(), 1);
    // Paused: no window, no pause; the diagnostics and the sweep go on.
    scanner().setScanMode(ScanMode::paused);
    EXPECT_EQ(scheduler.pendingTimers(), 2u) << "the diagnostics and one sweep";
    EXPECT_EQ(withNothingKnown, 2u) << "the diagnostics and the deferred creation, no sweep";

    // Stale from 300.5 s on, and gone at the beat of 315 s, as the repeating sweep had it.
    advanceTo(314.9);
    EXPECT_EQ(knownIds().size(), 1);
    // The sweep keeps to beats that are multiples of 15 s from the start instead of firing at the
    // moment a device turns stale: 300.5 s is rounded up to 315 s.
    advanceTo(315);
    EXPECT_TRUE(knownIds().isEmpty());
    EXPECT_EQ(linesStartingWith(QStringLiteral("BLE aged out: ")),
              QStringList{QStringLiteral("BLE aged out: Desk Pods (last seen 314s ago)")});
    EXPECT_EQ(scheduler.pendingTimers(), 1u) << "nothing known, no sweep";
}

TEST_F(BLEContinuitySourceTest, ARepeatedAdvertisementRenewsLastSeenWithoutHandingOverUntilItIsThirtySecondsOld)
{
    // The Mac's clock moves with the scheduler's, so the advertiser repeats itself once a simulated second.
    const auto hearUntil = [this](double t) {
        while (scheduler.elapsed() < platform::durationFromSeconds(t)) {
            // The simulated Mac's clock has to be stepped separately from the scheduler; without
            // this request an advertiser would not repeat itself, however far the scheduler moves.
            call(platform::simproto::kStep, {{"seconds", 1.0}});
            advanceTo(std::min(t, std::chrono::duration<double>(scheduler.elapsed()).count() + 1.0));
        }
    };
    call(bt::kAdd, pods(QStringLiteral("a"), QStringLiteral("Desk Pods"), 90));
    scanner().setScanMode(ScanMode::active);
    scanner().start();
    advanceTo(0.5);
    ASSERT_EQ(knownIds().size(), 1);
    const std::size_t afterFirst = service.handOvers.size();

    hearUntil(29);
    EXPECT_EQ(service.handOvers.size(), afterFirst) << "equal advertisements hand nothing over";
    // Arrives long before the first hand-over is 30 s old, so the extra publication can only come
    // from the changed level, not from the renewal.
    call(bt::kSet, {{bt::kAdvertiser, "a"}, {bt::kPairing, QJsonObject{{QLatin1String(bt::kLeft), 80}}}});
    ASSERT_EQ(service.handOvers.size(), afterFirst + 1) << "a changed level at once";
    EXPECT_EQ(service.handOvers.back().begin()->second.batteries.front().percent, 80);
    const QDateTime changed = service.handOvers.back().begin()->second.lastSeen;

    // At 58 s the last hand-over, made at 29 s, is 29 s old and nothing is published. By 61 s it
    // has passed 30 s and the next repeat is handed over.
    hearUntil(29 + 29);
    EXPECT_EQ(service.handOvers.size(), afterFirst + 1);
    hearUntil(29 + 32);
    ASSERT_EQ(service.handOvers.size(), afterFirst + 2) << "lastSeen renewed once it is 30 s old";
    const qint64 renewedAfter = changed.msecsTo(service.handOvers.back().begin()->second.lastSeen);
    // The upper bound comes from the advertiser repeating once a second: the first repeat after
    // the 30 s mark is at most one second late.
    EXPECT_GE(renewedAfter, 30'000);
    EXPECT_LE(renewedAfter, 31'000);

    // The sweep reads the time it was last heard, not the one last handed over.
    hearUntil(80);
    range(QStringLiteral("a"), false);
    // At 375 s the device was last heard about 295 s ago but last handed over, at about 59 s, some
    // 316 s ago. A sweep that used the published time would have dropped it by now. At the 390 s
    // beat it is 310 s since it was heard, and it goes.
    advanceTo(80 + 300 - 5);
    EXPECT_EQ(knownIds().size(), 1) << "heard under 300 s ago, though handed over longer ago";
    advanceTo(80 + 316);
    EXPECT_TRUE(knownIds().isEmpty());
}

TEST_F(BLEContinuitySourceTest, PoweringOffEmptiesTheTableAtOnceAndPoweringOnScansAgain)
{
    // Each id is also used as the name, since the ids in the table are derived from names: three
    // equal names would not be certain to give three entries.
    for (const char* id : {"one", "two", "three"})
        call(bt::kAdd, pods(QString::fromLatin1(id), QString::fromLatin1(id), 80));
    scanner().start();
    advanceTo(1);
    ASSERT_EQ(knownIds().size(), 3);

    power("poweredOff");
    EXPECT_EQ(lines().last(), QStringLiteral("BLE: Bluetooth powered off"));
    EXPECT_TRUE(knownIds().isEmpty());
    EXPECT_FALSE(scanning());
    // Goes past 70.5 s, when the normal cycle would have opened its next window.
    advanceTo(200);
    EXPECT_FALSE(scanning()) << "a window that falls due while off does not start";

    power("poweredOn");
    EXPECT_EQ(lines().last(), QStringLiteral("BLE: Bluetooth powered on — starting scan"));
    EXPECT_TRUE(scanning());
    // The advertisers never left, so the fresh window hears all three again and the emptied table
    // fills up.
    EXPECT_EQ(knownIds().size(), 3);
}

TEST_F(BLEContinuitySourceTest, UnsupportedAndUnauthorizedWarnAndScanNothing)
{
    scanner().start();
    advanceTo(1);
    power("unauthorized");
    EXPECT_EQ(lines().last(),
              QStringLiteral("⚠️ BLE: Bluetooth permission denied by user — device scanning disabled"));
    power("unsupported");
    EXPECT_EQ(lines().last(), QStringLiteral("⚠️ BLE: Bluetooth not supported on this Mac"));
    EXPECT_FALSE(scanning());
    // Still requested: access granted later starts the cycle.
    power("poweredOn");
    EXPECT_TRUE(scanning());
}

TEST_F(BLEContinuitySourceTest, StopEmptiesTheTableAndTellsTheOwner)
{
    call(bt::kAdd, pods(QStringLiteral("pods"), QStringLiteral("AirPods Pro"), 90));
    scanner().start();
    advanceTo(1);
    ASSERT_EQ(knownIds().size(), 1);
    source->stop();
    EXPECT_TRUE(knownIds().isEmpty());
    EXPECT_FALSE(scanning());
    EXPECT_EQ(lines().last(), QStringLiteral("BLEContinuitySource stopped"));
    // The first diagnostics line is due 30 s after the start, so a timer still running would have
    // written by now.
    advanceTo(100);
    EXPECT_TRUE(linesStartingWith(QStringLiteral("BLE diag:")).isEmpty()) << "the diagnostics timer ended";
}

// --- rejected advertisements and diagnostics --------------------------------------------------------------------

TEST_F(BLEContinuitySourceTest, OnlyFiveDistinctUnknownModelPayloadsAreLogged)
{
    scanner().start();
    advanceTo(1);
    // Model 0x0320 is not in the table; byte 9 tells the six payloads apart.
    for (int i = 1; i <= 6; ++i)
        call(bt::kAdd, rawAdvert(QStringLiteral("unknown%1").arg(i), QStringLiteral("4c0007190103202b970%1").arg(i)));
    // The bytes are those of the first payload under another advertiser: what makes a payload
    // distinct is its content, not its sender.
    call(bt::kAdd, rawAdvert(QStringLiteral("repeat"), QStringLiteral("4c0007190103202b9701")));

    EXPECT_EQ(linesStartingWith(QStringLiteral("BLE unknown-model advert")),
              (QStringList{QStringLiteral("BLE unknown-model advert [10B]: 4c 00 07 19 01 03 20 2b 97 01"),
                           QStringLiteral("BLE unknown-model advert [10B]: 4c 00 07 19 01 03 20 2b 97 02"),
                           QStringLiteral("BLE unknown-model advert [10B]: 4c 00 07 19 01 03 20 2b 97 03"),
                           QStringLiteral("BLE unknown-model advert [10B]: 4c 00 07 19 01 03 20 2b 97 04"),
                           QStringLiteral("BLE unknown-model advert [10B]: 4c 00 07 19 01 03 20 2b 97 05")}));
    // Holds for the whole run: starting, opening a window and rejecting seven advertisements all
    // leave the owner undisturbed.
    EXPECT_TRUE(service.handOvers.empty()) << "a rejected advertisement changes nothing";
}

TEST_F(BLEContinuitySourceTest, TheDiagnosticsLineCountsEachOutcome)
{
    call(bt::kAdd, pods(QStringLiteral("pods"), QStringLiteral("AirPods Pro"), 90));
    call(bt::kAdd, rawAdvert(QStringLiteral("other"), QStringLiteral("4c0010050100000000")));     // not pairing
    call(bt::kAdd, rawAdvert(QStringLiteral("unknown"), QStringLiteral("4c0007190103202b9715"))); // model 0x0320
    call(bt::kAdd, {{"advertiser", "nameless"}, {"pairing", QJsonObject{{"model", "airpods"}, {"left", 50}}}});
    call(bt::kAdd, {{"advertiser", "silent"}, {"name", "Silent"}, {"hex", ""}}); // no manufacturer data at all
    scanner().start();
    advanceTo(30);
    // The outcome counters add up to the number seen, 1 + 2 + 1 + 1 = 5, so each advertisement is
    // counted under one outcome only. The Mac's clock is not stepped here, so each advertiser is
    // heard once. State 5 is Core Bluetooth's raw value for powered on.
    EXPECT_EQ(linesStartingWith(QStringLiteral("BLE diag:")),
              QStringList{
                  QStringLiteral("BLE diag: state=5 seen=5 decoded=1 wrongType=2 unknownModel=1 noBattery=1 known=1")});
}

TEST_F(BLEContinuitySourceTest, TheDiagnosticsLineBeforeTheManagerExistsReportsStateMinusOne)
{
    // The main queue is busy for 40 s, so the deferred creation comes after the first diagnostics line.
    LaggingScheduler lagging(scheduler, 40s);
    // Uses makeSource because scanner() would put the source on the plain scheduler. The creation
    // asked for at 0.5 s now falls at 40.5 s, while the repeating diagnostics timer still fires at
    // 30 s.
    makeSource(lagging).start();
    advanceTo(30);
    EXPECT_EQ(source->centralManager(), nullptr);
    EXPECT_EQ(linesStartingWith(QStringLiteral("BLE diag:")),
              QStringList{QStringLiteral(
                  "BLE diag: state=-1 seen=0 decoded=0 wrongType=0 unknownModel=0 noBattery=0 known=0")});
}

TEST_F(BLEContinuitySourceTest, DestructionEndsEveryTimer)
{
    call(bt::kAdd, pods(QStringLiteral("a"), QStringLiteral("Desk Pods"), 90));
    scanner().start();
    advanceTo(1); // a window, the age-out sweep (a device is known) and the diagnostics run
    EXPECT_GE(scheduler.pendingTimers(), 3u);
    source.reset();
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    // Taken after the destruction, so lines written by the destructor itself do not count; only a
    // timer that survived it could add more.
    const QStringList before = lines();
    advanceTo(100);
    EXPECT_EQ(lines(), before);
}

TEST_F(BLEContinuitySourceTest, AGoneOwnerIsSkipped)
{
    auto owner = std::make_unique<RecordingDeviceService>();
    BLEContinuitySource orphan(*owner, bluetooth, DeviceSourceContext{scheduler, *log});
    call(bt::kAdd, pods(QStringLiteral("pods"), QStringLiteral("AirPods Pro"), 90));
    orphan.start();
    // The owner goes away after the start but before the manager is created, so the first accepted
    // advertisement and the final stop both find it gone. The source therefore may not keep a
    // plain reference to it for later use.
    owner.reset();
    advanceTo(1); // an accepted advertisement with nobody to tell
    orphan.stop();
    EXPECT_EQ(lines().last(), QStringLiteral("BLEContinuitySource stopped"));
}
