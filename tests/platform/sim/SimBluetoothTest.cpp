/*
 * Drives SimBluetooth against a simulated Mac and checks what its centrals and peripherals report,
 * and at which moment. A request goes from a central through the serial queue and the channel to
 * the machine; answers and events come back as posts on a scheduler. In the in-process fixtures
 * nothing posted runs until a test calls settle() or runPending(), so a test can look at the state
 * between a change on the Mac and its arrival on the main thread. Calls made straight on the
 * channel or the service skip the queue and act on the Mac at once. The last two tests take the
 * same path through a real socket server, with QtScheduler and timed waits.
 */
#include "platform/sim/SimBluetooth.h"

#include "platform/MainThreadWaits.h"
#include "platform/ManualScheduler.h"
#include "platform/QtScheduler.h"
#include "platform/sim/SimEventDispatch.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SimServerThread.h"
#include "support/QueueSettling.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;
namespace bt = platform::simproto::bluetooth;

namespace {

// A channel onto one simulated Mac that can be swapped for a fresh one, as when the simulator restarts: the
// handlers then hear SimChannel::kReattachedEvent.
class RestartingChannel final : public SimChannel {
public:
    // The first restart() finds current_ null, so it builds the machine without telling anyone of
    // a reattachment.
    RestartingChannel() { restart(); }

    // The Bluetooth queues' threads may be sending at that moment: the swap waits for their call to end.
    void restart()
    {
        // Carries out of the locked block whether an earlier machine was replaced.
        bool again = false;
        {
            const std::lock_guard lock(mutex_);
            // The old subscription is dropped while the channel it came from still exists; the
            // assignment to current_ below destroys that channel.
            forwarding_.reset();
            again = current_ != nullptr;
            gone_ = false;
            current_ = std::make_unique<sim::InProcessChannel>(std::make_unique<sim::Machine>());
            // One subscription without event names feeds dispatch_. Handlers are registered with
            // dispatch_ and not with the machine's channel, so they stay registered when the
            // machine is swapped.
            forwarding_ = current_->subscribe(
                {}, [this](const QString& event, const QJsonObject& fields) { dispatch_.deliver(event, fields); });
        }
        // Delivered after the lock is released: a handler that answers by calling send() on this
        // thread would otherwise lock mutex_ a second time, and std::mutex is not recursive.
        if (again) dispatch_.deliver(QString::fromLatin1(kReattachedEvent), {});
    }

    // Until the next restart every call fails, as while the simulator is down.
    void goDown()
    {
        const std::lock_guard lock(mutex_);
        // Only the flag changes. The old machine and its subscription stay until restart()
        // replaces them and clears the flag.
        gone_ = true;
    }

    Result<QJsonValue, QString> send(const QString& op, const QJsonObject& arguments) override
    {
        const std::lock_guard lock(mutex_);
        if (gone_) return Result<QJsonValue, QString>::failure(QStringLiteral("the simulator has gone"));
        // The call runs with mutex_ held, so restart() cannot destroy the machine under it. A
        // handler that runs on this thread during the call must not send again.
        return current_->call(op, arguments);
    }
    SimSubscription subscribe(const QStringList& events, EventHandler handler) override
    {
        return dispatch_.add(events, std::move(handler));
    }

private:
    std::mutex mutex_;
    bool gone_ = false;
    SimEventDispatch dispatch_;
    std::unique_ptr<sim::InProcessChannel> current_;
    // Declared last and so destroyed first, while the channel it subscribes to and the dispatch_
    // its handler uses are both still there.
    SimSubscription forwarding_;
};

// What one central emitted.
struct Recorder {
    // The slots capture this and are tied to no context object, so the recorder must stay at its
    // address and be alive whenever the central emits.
    explicit Recorder(BluetoothCentral& central)
    {
        QObject::connect(&central, &BluetoothCentral::stateChanged, [this](BluetoothState s) { states.push_back(s); });
        QObject::connect(&central, &BluetoothCentral::peripheralDiscovered,
                         [this](const BluetoothDiscovery& d) { discoveries.push_back(d); });
    }
    std::vector<BluetoothState> states;
    std::vector<BluetoothDiscovery> discoveries;
};

// Arguments for kAdd. The default text gives ten bytes of data, which the scan test compares with
// the manufacturer data it is told.
QJsonObject advertiser(const QString& id, const QString& hex = QStringLiteral("4c000719010e202b9715"))
{
    return {{QLatin1String(bt::kAdvertiser), id},
            {QLatin1String(bt::kName), QStringLiteral("AirPods Pro")},
            {QLatin1String(bt::kHex), hex}};
}

// The app's CoreBluetooth on a simulated Mac in this process; another process reaches the same machine through the
// service directly.
struct SimBluetoothTest : ::testing::Test {
    // Runs on the test's own thread, past the requests queue, so the Mac has changed when it
    // returns; the events of that change still wait for settle(). A failed reply marks the test as
    // failed but lets it go on with an empty object.
    QJsonObject call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }
    // Asks the machine and not SimBluetooth, so it shows which creations and releases have really
    // reached the Mac.
    QJsonArray centralsOnTheMac() { return call(bt::kStatus).value(QLatin1String(bt::kCentrals)).toArray(); }

    // The order of the members matters: the service refers to the machine, the channel to the
    // service, and SimBluetooth, built last and destroyed first, to the channel, the scheduler and
    // the queue.
    sim::Machine machine;
    sim::MachineService service{machine};
    sim::InProcessChannel channel{service};
    // The requests' own queue, so a test lets them run and hand back their answers.
    void settle() { testing_support::settle(*requests, scheduler); }

    // Posts wait here until a test runs them, and runPending() returns how many it ran.
    ManualScheduler scheduler;
    // Shared with SimBluetooth, so that a test can wait on the very queue that sends the requests.
    std::shared_ptr<SerialQueue> requests = std::make_shared<SerialQueue>(QStringLiteral("test.bluetooth"));
    SimBluetooth bluetooth{channel, scheduler, requests};
};

} // namespace

TEST_F(SimBluetoothTest, TheFirstStateArrivesAfterCreationOnTheMainThread)
{
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    EXPECT_EQ(central->state(), BluetoothState::unknown);
    EXPECT_TRUE(recorder.states.empty());
    settle();
    // The whole list is compared, so a second report of the same state would fail as well.
    EXPECT_EQ(recorder.states, std::vector<BluetoothState>{BluetoothState::poweredOn});
    EXPECT_EQ(central->state(), BluetoothState::poweredOn);
}

TEST_F(SimBluetoothTest, AScanHearsAdvertisersAtOnceThenEveryIntervalOrOnceWithoutDuplicates)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto every = bluetooth.createCentral();
    const auto once = bluetooth.createCentral();
    Recorder all(*every), first(*once);
    settle();
    every->scanForPeripherals(true);
    once->scanForPeripherals(false);
    EXPECT_TRUE(all.discoveries.empty()) << "not inside the scan call";
    settle();
    // Must stop the test when it fails, as front() of an empty vector below is undefined.
    ASSERT_EQ(all.discoveries.size(), 1u);
    EXPECT_EQ(first.discoveries.size(), 1u);

    // A copy, not a reference: the vector grows later and may move its elements.
    const BluetoothDiscovery heard = all.discoveries.front();
    EXPECT_EQ(heard.name, QStringLiteral("AirPods Pro"));
    EXPECT_EQ(heard.advertisementData.at(QString::fromLatin1(kAdvertisementManufacturerDataKey)),
              Value(QByteArray::fromHex("4c000719010e202b9715")));

    // With duplicates there are five in the end: one when the scan began, one for each of these
    // three steps and one for the long step. The scan without duplicates stays at its first.
    for (int second = 0; second < 3; ++second)
        channel.tick(1);
    channel.tick(100); // one advertisement for a long step, not a hundred
    settle();
    EXPECT_EQ(all.discoveries.size(), 5u);
    EXPECT_EQ(first.discoveries.size(), 1u);
    for (const BluetoothDiscovery& d : all.discoveries)
        EXPECT_EQ(d.identifier, heard.identifier);

    every->stopScan();
    // Time goes on for the advertiser, but the stopped scan adds nothing to the five.
    channel.tick(1);
    settle();
    EXPECT_EQ(all.discoveries.size(), 5u);
}

TEST_F(SimBluetoothTest, WhatTheMacHeardInOneStepTakesOnePostAndIsToldInOrderUntilTheScanStops)
{
    for (const char* id : {"one", "two", "three"})
        call(bt::kAdd, advertiser(QString::fromLatin1(id)));
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    settle();
    central->scanForPeripherals(true);
    settle();
    ASSERT_EQ(recorder.discoveries.size(), 3u);
    std::vector<QUuid> order;
    for (const BluetoothDiscovery& d : recorder.discoveries)
        order.push_back(d.identifier);

    channel.tick(1);
    // runPending() is called directly because settle() would run the post without giving the
    // count. Three advertisements heard in one step must arrive as one post, not three.
    EXPECT_EQ(scheduler.runPending(), 1u) << "one post for the step";
    ASSERT_EQ(recorder.discoveries.size(), 6u);
    // Entries 3 to 5 are the second step's batch, which has to repeat the order of entries 0 to 2.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(recorder.discoveries[3 + i].identifier, order[i]);

    // A scan stopped by the slot of the first advertisement drops the rest of the batch.
    const auto stopper =
        QObject::connect(central.get(), &BluetoothCentral::peripheralDiscovered, [&central] { central->stopScan(); });
    // The recorder was connected before the stopper, and Qt calls slots in the order of
    // connection, so the first advertisement is recorded before the scan stops: 6 + 1 = 7.
    channel.tick(1);
    settle();
    ASSERT_EQ(recorder.discoveries.size(), 7u);
    EXPECT_EQ(recorder.discoveries.back().identifier, order.front());
    // Left connected, it would stop the next scan at its first discovery too, giving 8 entries
    // where 10 are expected.
    QObject::disconnect(stopper);

    // So does one stopped after the batch was posted and before it ran.
    central->scanForPeripherals(true);
    settle();
    // The new scan hears all three advertisers at once: 7 + 3 = 10.
    ASSERT_EQ(recorder.discoveries.size(), 10u);
    channel.tick(1);
    // The batch of this tick is already posted here, so the central has to check again when the
    // post runs, not just when it is made.
    central->stopScan();
    settle();
    EXPECT_EQ(recorder.discoveries.size(), 10u);
}

TEST_F(SimBluetoothTest, AnAdvertiserThatComesIntoRangeOrChangesIsHeardAtOnce)
{
    call(bt::kAdd, {{"advertiser", "pods"}, {"name", "Pods"}, {"hex", "4c00"}, {"inRange", false}});
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    settle();
    central->scanForPeripherals(false);
    settle();
    // The advertiser exists but is out of range, so the scan that has begun hears nothing yet.
    EXPECT_TRUE(recorder.discoveries.empty());

    call(bt::kRange, {{"advertiser", "pods"}, {"inRange", true}});
    call(bt::kSet, {{"advertiser", "pods"}, {"name", QJsonValue()}}); // heard again although without duplicates
    settle();
    ASSERT_EQ(recorder.discoveries.size(), 2u);
    EXPECT_EQ(recorder.discoveries[0].name, QStringLiteral("Pods"));
    // QJsonValue() is JSON null: it takes the name away, and the discovery then carries no name at
    // all.
    EXPECT_EQ(recorder.discoveries[1].name, std::nullopt);
}

TEST_F(SimBluetoothTest, EveryCentralHearsTheRadioAndLosesItsScanWhenItGoesOff)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto a = bluetooth.createCentral();
    const auto b = bluetooth.createCentral();
    Recorder ra(*a), rb(*b);
    settle();
    a->scanForPeripherals(true);
    settle();

    // Changes the Mac's radio at once, while both centrals keep their old state until the posted
    // event runs.
    call(bt::kPower, {{"state", "poweredOff"}});
    EXPECT_TRUE(a->isScanning()) << "until the event reaches the main thread";
    settle();
    EXPECT_EQ(ra.states.back(), BluetoothState::poweredOff);
    // The second central never scanned, yet it is told of the radio as well.
    EXPECT_EQ(rb.states.back(), BluetoothState::poweredOff);
    EXPECT_FALSE(a->isScanning());

    // A scan asked for while off does nothing; powering on again does not resume it.
    a->scanForPeripherals(true);
    // Turned down within the call itself, because the central already knows that the radio is off.
    EXPECT_FALSE(a->isScanning());
    call(bt::kPower, {{"state", "poweredOn"}});
    channel.tick(5);
    settle();
    EXPECT_EQ(ra.states.back(), BluetoothState::poweredOn);
    // This is the discovery made before the radio went off. Had the scan come back with the power,
    // the five-second step would have added another.
    EXPECT_EQ(ra.discoveries.size(), 1u);
}

TEST_F(SimBluetoothTest, OnlyTheMacsRefusalOfAScanIsHandedBackToTheMainThread)
{
    const auto central = bluetooth.createCentral();
    settle();
    central->scanForPeripherals(true);
    // The queue is serial, so an empty job that has run proves that the scan request before it was
    // sent. Unlike settle() this runs no posts, which leaves them to be counted on the next line.
    requests->sync([] {});
    EXPECT_EQ(scheduler.runPending(), 0u) << "an accepted scan changes nothing there";
    EXPECT_TRUE(central->isScanning());

    // The Mac's radio goes off before the main thread hears it: the scan asked for meanwhile is refused.
    central->stopScan();
    // Goes straight to the Mac, so its radio is off before the queued scan can arrive there.
    call(bt::kPower, {{"state", "poweredOff"}});
    central->scanForPeripherals(true);
    // The central still believes the radio is on, since the event is only posted, and so counts
    // itself as scanning until the refusal arrives.
    EXPECT_TRUE(central->isScanning());
    requests->sync([] {});
    EXPECT_EQ(scheduler.runPending(), 2u) << "the radio's event and the refusal";
    EXPECT_FALSE(central->isScanning());
}

TEST_F(SimBluetoothTest, OnlyThisProcesssCentralsAreHeardAndAGoneProcessReleasesItsOwn)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto mine = bluetooth.createCentral();
    Recorder recorder(*mine);
    settle();

    // Another process scans on the same Mac.
    const sim::MachineService::Caller other{4242};
    // The service takes the caller as an argument, which lets the test act as process 4242. Calls
    // through the channel are not made in that name.
    const auto created = service.handle(QString::fromLatin1(bt::kCreateCentral), {}, other);
    ASSERT_TRUE(created);
    const qint64 theirs = created.value().toObject().value(QLatin1String(bt::kCentral)).toInteger();
    ASSERT_TRUE(
        service.handle(QString::fromLatin1(bt::kScan), {{"central", theirs}, {"allowDuplicates", true}}, other));
    // Nor can this process stop it.
    const auto stop = channel.call(QString::fromLatin1(bt::kStopScan), {{"central", theirs}});
    ASSERT_TRUE(stop);
    // The call itself succeeds; that nothing was stopped is told by the value false, not by an
    // error.
    EXPECT_EQ(stop.value(), QJsonValue(false));
    channel.tick(3);
    settle();
    // Three seconds of the other process's scan with duplicates reach the shared machine, but none
    // of it is told to a central that did not scan.
    EXPECT_TRUE(recorder.discoveries.empty());
    EXPECT_EQ(centralsOnTheMac().size(), 2);

    service.processGone(4242);
    // Two centrals were listed, one for each process; the one left is this process's own.
    EXPECT_EQ(centralsOnTheMac().size(), 1);
}

TEST_F(SimBluetoothTest, ADestroyedCentralIsReleasedOnTheMac)
{
    auto central = bluetooth.createCentral();
    settle();
    EXPECT_EQ(centralsOnTheMac().size(), 1);
    central.reset();
    settle(); // the release is sent from the queue, and nothing of the central is left to run
    EXPECT_EQ(centralsOnTheMac().size(), 0);
}

TEST_F(SimBluetoothTest, TheAuthorizationFollowsTheSimulatorsChangesWithoutAskingIt)
{
    EXPECT_EQ(bluetooth.authorization(), kBluetoothAllowedAlways);
    call(bt::kSetAuthorization, {{"authorization", "denied"}});
    // Read without settle(): the new value is in place as soon as the Mac has changed, before any
    // post has run.
    EXPECT_EQ(bluetooth.authorization(), 2);
    // The answer comes from the event the change sent, not from a request of its own: the main thread asks nothing.
    const platform::mainthreadwaits::EventLoopScope running;
    EXPECT_EQ(bluetooth.authorization(), 2);
}

// One central on a simulated Mac that the test restarts.
struct SimBluetoothRestartTest : ::testing::Test {
    void settle() { testing_support::settle(*requests, scheduler); }

    // Later members use the earlier ones. The recorder is connected before any test calls
    // settle(), so it also gets the first state.
    RestartingChannel channel;
    ManualScheduler scheduler;
    const std::shared_ptr<SerialQueue> requests = std::make_shared<SerialQueue>(QStringLiteral("test.bluetooth"));
    SimBluetooth bluetooth{channel, scheduler, requests};
    const std::unique_ptr<BluetoothCentral> central = bluetooth.createCentral();
    Recorder recorder{*central};
};

TEST_F(SimBluetoothRestartTest, AfterTheSimulatorRestartsTheCentralIsMadeAgainAndResumesItsScan)
{
    settle();
    central->scanForPeripherals(true);
    settle();

    // The new machine knows nothing of the old one: neither its centrals nor its scans nor its
    // advertisers.
    channel.restart();
    settle();
    // Made again on the new Mac, which reports its state, and scanning again there.
    EXPECT_EQ(recorder.states, (std::vector<BluetoothState>{BluetoothState::poweredOn, BluetoothState::poweredOn}));
    EXPECT_TRUE(central->isScanning());
    // Added only now, after the restart, so that the one discovery below can come from nowhere but
    // the scan resumed on the new machine.
    ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kAdd), advertiser(QStringLiteral("pods"))));
    settle();
    ASSERT_EQ(recorder.discoveries.size(), 1u);

    // The new Mac's radio reaches it.
    ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kPower), {{"state", "resetting"}}));
    settle();
    EXPECT_EQ(recorder.states.back(), BluetoothState::resetting);
    // Resetting ends a scan just as powering off does.
    EXPECT_FALSE(central->isScanning());

    // The same advertiser id gives the same peripheral identifier on any simulator.
    const auto status = channel.call(QString::fromLatin1(bt::kStatus));
    ASSERT_TRUE(status);
    // The new machine has a single advertiser, hence index 0; its listed identifier must be the
    // one the discovery carried.
    EXPECT_EQ(recorder.discoveries.front().identifier, QUuid::fromString(status.value()
                                                                             .toObject()
                                                                             .value(QLatin1String(bt::kAdvertisers))
                                                                             .toArray()
                                                                             .at(0)
                                                                             .toObject()
                                                                             .value(QLatin1String(bt::kIdentifier))
                                                                             .toString()));
}

// A scan asked for while the simulator is down fails before the channel reaches the new one: the failure says
// nothing of the radio, so the scan is still resumed there.
TEST_F(SimBluetoothRestartTest, AScanThatFailedWhileTheSimulatorWasDownResumesAfterTheRestart)
{
    settle();

    // The central was made and powered on before this, so the scan request alone is what fails in
    // send().
    channel.goDown();
    central->scanForPeripherals(true);
    settle();
    // A failed call differs here from a refusal by the Mac, which would have set this to false:
    // the wish to scan is kept for the next simulator.
    EXPECT_TRUE(central->isScanning());

    channel.restart();
    settle();
    EXPECT_TRUE(central->isScanning());
    ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kAdd), advertiser(QStringLiteral("pods"))));
    settle();
    // isScanning() alone would not prove the resumption, as it was true while the simulator was
    // down. A discovery shows that the new machine is scanning.
    EXPECT_EQ(recorder.discoveries.size(), 1u);
}

// --- attribute types ------------------------------------------------------------------------------------------------

TEST(BluetoothUuidTest, ShortAndFullFormsAreOneValueAndPrintInUpperCase)
{
    struct Case {
        const char* text;
        int bits;
        const char* printed;
    };
    // Values that end in the Bluetooth base UUID, -0000-1000-8000-00805f9b34fb, shrink to their
    // leading 32 bits, and to 16 if the upper half of those is zero: 0000180f becomes 180F, while
    // 0001feaa keeps all eight digits. The last case has another ending and stays at 128 bits.
    // Braces and letter case make no difference.
    const Case cases[] = {
        {"180f", 16, "180F"},
        {"0000180F", 16, "180F"},
        {"0000180f-0000-1000-8000-00805f9b34fb", 16, "180F"},
        {"{0000180F-0000-1000-8000-00805F9B34FB}", 16, "180F"},
        {"0001FEAA", 32, "0001FEAA"},
        {"0001feaa-0000-1000-8000-00805f9b34fb", 32, "0001FEAA"},
        {"6e400001-b5a3-f393-e0a9-e50e24dcca9e", 128, "6E400001-B5A3-F393-E0A9-E50E24DCCA9E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto uuid = BluetoothUuid::fromString(QString::fromLatin1(c.text));
        ASSERT_TRUE(uuid);
        EXPECT_EQ(uuid->bits(), c.bits);
        EXPECT_EQ(uuid->toString(), QString::fromLatin1(c.printed));
        EXPECT_EQ(BluetoothUuid::fromString(uuid->toString()), uuid) << "what it prints parses back";
    }
    EXPECT_EQ(BluetoothUuid::fromString(QStringLiteral("180F")), BluetoothUuid::fromShort(0x180F));
    // Equal values must hash alike, or a hashed container would hold the short and the long form
    // as two keys.
    EXPECT_EQ(std::hash<BluetoothUuid>()(*BluetoothUuid::fromString(QStringLiteral("0000180F"))),
              std::hash<BluetoothUuid>()(BluetoothUuid::fromShort(0x180F)));
    EXPECT_FALSE(BluetoothUuid::fromShort(0x180F) == BluetoothUuid::fromShort(0x180A));
    // Among these, 18F and 180F0 have three and five digits, which is no accepted length, and 180G
    // has a letter that is not hexadecimal.
    for (const char* bad : {"", "18F", "180G", "180F0", "not-a-uuid"})
        EXPECT_FALSE(BluetoothUuid::fromString(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(BluetoothUuid().isNull());
    EXPECT_EQ(BluetoothUuid().toString(), QString());
}

// --- peripherals and their GATT side
// ----------------------------------------------------------------------------------

namespace {

// What a central told of its links.
struct LinkRecorder {
    explicit LinkRecorder(BluetoothCentral& central)
    {
        QObject::connect(&central, &BluetoothCentral::connected,
                         [this](const BluetoothPeripheralPtr& p) { connected.push_back(p); });
        QObject::connect(
            &central, &BluetoothCentral::failedToConnect,
            [this](const BluetoothPeripheralPtr& p, const QString& error) { failed.emplace_back(p, error); });
        // The error is nullopt when the disconnection was asked for and a text when the link was
        // dropped.
        QObject::connect(&central, &BluetoothCentral::disconnected,
                         [this](const BluetoothPeripheralPtr& p, const std::optional<QString>& error) {
                             disconnected.emplace_back(p, error);
                         });
    }
    // True while no attempt has had any outcome; a connect that is still pending does not show
    // here.
    bool empty() const { return connected.empty() && failed.empty() && disconnected.empty(); }
    std::vector<BluetoothPeripheralPtr> connected;
    std::vector<std::pair<BluetoothPeripheralPtr, QString>> failed;
    std::vector<std::pair<BluetoothPeripheralPtr, std::optional<QString>>> disconnected;
};

// What a peripheral told.
struct GattRecorder {
    explicit GattRecorder(BluetoothPeripheral& p)
    {
        // One entry for each answer, nullopt on success, so the size tells whether a discovery has
        // been answered and the entry how.
        QObject::connect(&p, &BluetoothPeripheral::servicesDiscovered,
                         [this](const std::optional<QString>& e) { serviceErrors.push_back(e); });
        // Only the service is kept; the error that comes with this signal is not recorded.
        QObject::connect(&p, &BluetoothPeripheral::characteristicsDiscovered,
                         [this](const BluetoothService& s, const std::optional<QString>&) { services.push_back(s); });
        QObject::connect(
            &p, &BluetoothPeripheral::valueUpdated,
            [this](const BluetoothCharacteristic& c, const std::optional<QString>& e) { values.emplace_back(c, e); });
        QObject::connect(&p, &BluetoothPeripheral::servicesModified,
                         [this](const std::vector<BluetoothService>& invalidated) { modified.push_back(invalidated); });
    }
    std::vector<std::optional<QString>> serviceErrors;
    std::vector<BluetoothService> services;
    std::vector<std::pair<BluetoothCharacteristic, std::optional<QString>>> values;
    std::vector<std::vector<BluetoothService>> modified;
};

// Numbers assigned by the Bluetooth standard: the Battery service, then the Battery Level
// characteristic and the Device Information and Human Interface Device services.
const BluetoothUuid kBattery = BluetoothUuid::fromShort(0x180F);
const BluetoothUuid kLevel = BluetoothUuid::fromShort(0x2A19);
const BluetoothUuid kInfo = BluetoothUuid::fromShort(0x180A);
const BluetoothUuid kHid = BluetoothUuid::fromShort(0x1812);

// A simulated Mac with one peripheral "kb" and a powered-on central of this process.
struct SimGattTest : SimBluetoothTest {
    // The member initialisers have run by now, so kb is set and the central exists; settle() then
    // brings it to powered on. No model is given, and kb accordingly has no Device Information
    // service.
    SimGattTest()
    {
        call(simproto::bluetooth::kGattAdd, {{"peripheral", kb.toString(QUuid::WithoutBraces)},
                                             {"name", "Keychron K2"},
                                             {"battery", 64},
                                             {"notify", true},
                                             {"hid", true}});
        settle();
    }
    // Takes the extra fields by value because it adds two of its own. The behaviour is set on the
    // Mac at once, but events it causes still need settle().
    void behave(const char* behaviour, QJsonObject more = {})
    {
        more.insert("peripheral", kb.toString(QUuid::WithoutBraces));
        more.insert("behaviour", QString::fromLatin1(behaviour));
        call(simproto::bluetooth::kGattBehave, more);
    }
    BluetoothPeripheralPtr retrieveKb()
    {
        const auto found = central->retrievePeripherals({kb});
        EXPECT_EQ(found.size(), 1u);
        // An empty answer gives null after the failure recorded above, instead of reading past the
        // end of the vector.
        return found.empty() ? nullptr : found[0];
    }
    // The requests made so far reach the Mac, simulated time passes there, then what it told runs on the main thread.
    void pass(double seconds)
    {
        // Without this a connect still in the queue would reach the Mac after the advance, and
        // none of the seconds would count for it.
        settle();
        machine.advance(seconds);
        settle();
    }
    // Connects still pending are listed too, not just established links.
    QJsonArray connectionsOnTheMac()
    {
        return call(simproto::bluetooth::kGattList).value(QLatin1String(bt::kConnections)).toArray();
    }

    QUuid kb = QUuid::fromString(QStringLiteral("8d3c5b0e-7e2a-4f7b-9c1d-2a3b4c5d6e7f"));
    // Destroyed before the base's SimBluetooth, queue and scheduler. A unique_ptr, so that a test
    // can release the central early.
    std::unique_ptr<BluetoothCentral> central = bluetooth.createCentral();
    LinkRecorder links{*central};
};

} // namespace

TEST_F(SimGattTest, ConnectDiscoverReadAndSubscribeEndToEnd)
{
    const auto p = retrieveKb();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), QStringLiteral("Keychron K2"));
    GattRecorder gatt(*p);
    central->connectPeripheral(p);
    EXPECT_EQ(p->state(), BluetoothPeripheralState::connecting);
    // With no connect delay given, kb answers after half a second: nothing at 0.4, the link at 0.4
    // + 0.1.
    pass(0.4);
    EXPECT_TRUE(links.empty());
    pass(0.1);
    ASSERT_EQ(links.connected.size(), 1u);
    EXPECT_EQ(links.connected[0], p) << "one object per identifier";
    EXPECT_EQ(p->state(), BluetoothPeripheralState::connected);
    EXPECT_FALSE(p->services()) << "none before discovery";

    p->discoverServices({kBattery, kInfo});
    EXPECT_TRUE(gatt.serviceErrors.empty()) << "never from inside the call";
    settle();
    ASSERT_EQ(gatt.serviceErrors.size(), 1u);
    EXPECT_EQ(gatt.serviceErrors[0], std::nullopt);
    ASSERT_TRUE(p->services());
    ASSERT_EQ(p->services()->size(), 1u) << "180A does not exist, 1812 was not asked for";
    EXPECT_EQ(p->services()->at(0).uuid, kBattery);

    p->discoverCharacteristics(kBattery);
    settle();
    ASSERT_EQ(gatt.services.size(), 1u);
    ASSERT_TRUE(gatt.services[0].characteristics);
    const BluetoothCharacteristic level = gatt.services[0].characteristics->at(0);
    EXPECT_EQ(level.uuid, kLevel);
    EXPECT_EQ(level.properties, kCharacteristicRead | kCharacteristicNotify);
    EXPECT_EQ(level.value, std::nullopt);

    p->readValue(level);
    settle();
    ASSERT_EQ(gatt.values.size(), 1u);
    // QByteArray(1, 64) is one byte of value 64, the battery level the fixture set. The
    // peripheral's own list must hold it as well, not just the signal.
    EXPECT_EQ(gatt.values[0].first.value, QByteArray(1, 64));
    EXPECT_EQ(p->services()->at(0).characteristics->at(0).value, QByteArray(1, 64));

    p->setNotifyValue(true, level);
    // Already true before the Mac has been asked; its answer has to leave it so.
    EXPECT_TRUE(p->services()->at(0).characteristics->at(0).isNotifying);
    settle(); // the subscription reaches the Mac, whose answer agrees
    EXPECT_TRUE(p->services()->at(0).characteristics->at(0).isNotifying);
    call(simproto::bluetooth::kGattSet, {{"peripheral", kb.toString(QUuid::WithoutBraces)}, {"battery", 12}});
    settle();
    // The first came from readValue(), the second from the subscription alone, as no read was made
    // after the battery changed.
    ASSERT_EQ(gatt.values.size(), 2u);
    EXPECT_EQ(gatt.values[1].first.value, QByteArray(1, 12));
    EXPECT_EQ(gatt.values[1].second, std::nullopt);

    behave("modify-services");
    settle();
    ASSERT_EQ(gatt.modified.size(), 1u);
    // The list is empty but present, whereas before discovery services() held no list.
    EXPECT_TRUE(p->services()->empty()) << "invalidated services leave the list";
}

TEST_F(SimGattTest, ACancelledPendingConnectGivesNoDisconnectButAnEstablishedLinkDoes)
{
    behave("silent");
    const auto p = retrieveKb();
    central->connectPeripheral(p);
    // A silent peripheral never answers and a connect has no time limit, so it is still pending
    // after thirty seconds.
    pass(30);
    EXPECT_EQ(p->state(), BluetoothPeripheralState::connecting);
    central->cancelPeripheralConnection(p);
    // With no link yet there is nothing to wait for, so the state changes within the call.
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);
    pass(30);
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(connectionsOnTheMac().isEmpty());

    behave("normal");
    central->connectPeripheral(p);
    pass(1);
    ASSERT_EQ(links.connected.size(), 1u);
    central->cancelPeripheralConnection(p);
    // An established link has to be taken down by the Mac first: the state passes through
    // disconnecting until its event arrives.
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnecting);
    settle();
    ASSERT_EQ(links.disconnected.size(), 1u);
    EXPECT_EQ(links.disconnected[0].second, std::nullopt);
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);
}

TEST_F(SimGattTest, AFailedConnectAndADroppedLinkCarryTheirErrorTexts)
{
    behave("fail", {{"text", "Peer removed pairing information"}});
    const auto p = retrieveKb();
    central->connectPeripheral(p);
    pass(1);
    ASSERT_EQ(links.failed.size(), 1u);
    EXPECT_EQ(links.failed[0].second, QStringLiteral("Peer removed pairing information"));
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);

    behave("normal");
    behave("drop-after", {{"seconds", 3}, {"text", "The connection has timed out unexpectedly."}});
    central->connectPeripheral(p);
    pass(1);
    // The three seconds count from the end of pass(1), the step in which the link came up: after
    // 2.9 it still holds, and the next 0.1 completes them.
    pass(2.9);
    EXPECT_TRUE(links.disconnected.empty());
    pass(0.1);
    ASSERT_EQ(links.disconnected.size(), 1u);
    EXPECT_EQ(links.disconnected[0].second, QStringLiteral("The connection has timed out unexpectedly."));
}

TEST_F(SimGattTest, AReleasedCentralsPendingConnectNeverCompletes)
{
    const auto p = retrieveKb();
    central->connectPeripheral(p);
    settle();
    // The pending connect has reached the Mac, so the empty list after the release shows that it
    // was withdrawn and not that it never arrived.
    EXPECT_EQ(connectionsOnTheMac().size(), 1);
    central.reset();
    settle();
    EXPECT_TRUE(connectionsOnTheMac().isEmpty());
    pass(60);
    EXPECT_TRUE(links.empty());
    // A peripheral held past its central stays valid and quiet.
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);
    // With its central gone the request has nowhere to go; it must be harmless, and no answer is
    // expected.
    p->discoverServices({kBattery});
    settle();
}

TEST_F(SimGattTest, OnlyAConnectTheMacRefusesIsAnsweredOnTheMainThread)
{
    const auto p = retrieveKb();
    ASSERT_TRUE(p);
    central->connectPeripheral(p);
    // Waits for the connect to be sent but runs no posts, so the count on the next line is exact.
    requests->sync([] {});
    EXPECT_EQ(scheduler.runPending(), 0u) << "taken up: the link's own event tells the rest";
    EXPECT_EQ(p->state(), BluetoothPeripheralState::connecting);
    pass(0.5);
    ASSERT_EQ(links.connected.size(), 1u);

    // The Mac's radio goes off before the main thread hears it: the next connect is refused.
    central->cancelPeripheralConnection(p);
    // No time passes; this just carries the cancellation to the Mac and its disconnection back, so
    // that neither is among the posts counted below.
    pass(0);
    call(bt::kPower, {{"state", "poweredOff"}});
    central->connectPeripheral(p);
    requests->sync([] {});
    EXPECT_EQ(scheduler.runPending(), 2u) << "the radio's event and the refusal";
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);
}

TEST_F(SimGattTest, AnAbsentPeripheralIsRetrievedByIdentifierAndConnectsWhenItComes)
{
    const QUuid absent = QUuid::fromString(QStringLiteral("0b7a6c2d-1e3f-4a5b-8c9d-0e1f2a3b4c5d"));
    const auto found = central->retrievePeripherals({absent, absent});
    ASSERT_EQ(found.size(), 1u) << "one object per distinct identifier";
    EXPECT_EQ(found[0]->identifier(), absent);
    EXPECT_EQ(found[0]->name(), std::nullopt);
    EXPECT_EQ(found[0]->state(), BluetoothPeripheralState::disconnected);
    EXPECT_EQ(central->retrievePeripherals({absent})[0], found[0]) << "the same object again";

    central->connectPeripheral(found[0]);
    // An hour without an answer does not end the attempt.
    pass(3600);
    EXPECT_TRUE(links.empty()) << "nobody there to answer";
    // With a delay of 0 the waiting connect completes as soon as the peripheral appears, so
    // settle() is enough and no time has to pass.
    call(simproto::bluetooth::kGattAdd,
         {{"peripheral", absent.toString(QUuid::WithoutBraces)}, {"name", "Pebble M350"}, {"connectDelaySeconds", 0}});
    settle();
    ASSERT_EQ(links.connected.size(), 1u);
    EXPECT_EQ(links.connected[0], found[0]);
}

TEST_F(SimGattTest, TheSystemsLinksAreRetrievedByTheServicesTheyExpose)
{
    call(simproto::bluetooth::kGattAdd,
         {{"peripheral", "mouse"}, {"batteryService", false}, {"hid", true}, {"linked", true}});
    // It exposes the HID service but has no link to the system, so it must be missing from the
    // results below.
    call(simproto::bluetooth::kGattAdd, {{"peripheral", "unlinked"}, {"hid", true}});
    call(simproto::bluetooth::kGattLink, {{"peripheral", kb.toString(QUuid::WithoutBraces)}, {"linked", true}});
    // The answer comes from the list held so far, which is still empty; the call also has it
    // fetched anew, so the next call after settle() sees the links.
    EXPECT_TRUE(central->retrieveConnectedPeripherals({kBattery, kHid}).empty()) << "listed again from the queue";
    settle();
    const auto both = central->retrieveConnectedPeripherals({kBattery, kHid});
    // One matching service is enough: kb has both, the mouse only HID. Asked for the battery
    // alone, just kb remains.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->identifier(), kb);
    EXPECT_EQ(central->retrieveConnectedPeripherals({kBattery}).size(), 1u);
    EXPECT_TRUE(central->retrieveConnectedPeripherals({kInfo}).empty());
    EXPECT_EQ(both[0]->state(), BluetoothPeripheralState::disconnected) << "the system's link is not this central's";
}

TEST_F(SimGattTest, TheRadioGoingOffEndsLinksSilently)
{
    const auto p = retrieveKb();
    central->connectPeripheral(p);
    pass(1);
    ASSERT_EQ(p->state(), BluetoothPeripheralState::connected);
    call(bt::kPower, {{"state", "poweredOff"}});
    settle();
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected);
    // Unlike a cancelled or dropped link, this one gives no disconnected signal; only the state
    // tells of it.
    EXPECT_TRUE(links.disconnected.empty());
    central->connectPeripheral(p);
    EXPECT_EQ(p->state(), BluetoothPeripheralState::disconnected) << "a connect while the radio is off is ignored";
}

using SimGattOverTheSocketTest = testing_support::SimSocketTest;

// The whole path once through a running simulator: requests with their envelope, events from the socket's thread,
// or both on the main thread, which then sends the requests itself and reads their answers as they come.
TEST_F(SimGattOverTheSocketTest, APeripheralIsConnectedDiscoveredAndReadThroughTheRunningSimulator)
{
    for (const bool onMain : {false, true}) {
        SCOPED_TRACE(onMain ? "requests from the main thread" : "requests from the queue");
        // Made anew in each round and declared before the channel, so the server is still running
        // when the channel is destroyed.
        testing_support::SimServerThread server(runtime());
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        QtScheduler scheduler;
        // Given a scheduler, the channel can be called from the main thread; with nullptr the
        // requests have to come from the queue.
        platform::SocketSimChannel channel(socketPath(), platform::SocketSimChannel::kDefaultReplyTimeout, {},
                                           onMain ? &scheduler : nullptr);
        ASSERT_EQ(channel.canCallFromMain(), onMain);
        SimBluetooth bluetooth(channel, scheduler);
        const QUuid kb = QUuid::fromString(QStringLiteral("8d3c5b0e-7e2a-4f7b-9c1d-2a3b4c5d6e7f"));
        // The model gives this peripheral a Device Information service, which the fixture's kb
        // lacks, so two services are found below.
        ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kGattAdd), {{"peripheral", kb.toString(QUuid::WithoutBraces)},
                                                                     {"battery", 77},
                                                                     {"model", "K2"},
                                                                     {"connectDelaySeconds", 0}}));
        const auto central = bluetooth.createCentral();
        testing_support::Waiter waiter;
        LinkRecorder links(*central);
        // Connected after the recorder, as are the wakes on the peripheral further down: Qt runs
        // the slots in that order, so what a condition looks for is already recorded when the
        // waiter wakes.
        QObject::connect(central.get(), &BluetoothCentral::stateChanged, [&waiter] { waiter.wake(); });
        QObject::connect(central.get(), &BluetoothCentral::connected, [&waiter] { waiter.wake(); });
        ASSERT_TRUE(waiter.until([&] { return central->state() == BluetoothState::poweredOn; }, 30s));

        const auto p = central->retrievePeripherals({kb}).at(0);
        GattRecorder gatt(*p);
        QObject::connect(p.get(), &BluetoothPeripheral::servicesDiscovered, [&waiter] { waiter.wake(); });
        QObject::connect(p.get(), &BluetoothPeripheral::characteristicsDiscovered, [&waiter] { waiter.wake(); });
        QObject::connect(p.get(), &BluetoothPeripheral::valueUpdated, [&waiter] { waiter.wake(); });
        central->connectPeripheral(p);
        ASSERT_TRUE(waiter.until([&] { return links.connected.size() == 1; }, 30s));
        p->discoverServices({kBattery, kInfo});
        ASSERT_TRUE(waiter.until([&] { return gatt.serviceErrors.size() == 1; }, 30s));
        ASSERT_EQ(p->services()->size(), 2u);
        p->discoverCharacteristics(kInfo);
        ASSERT_TRUE(waiter.until([&] { return gatt.services.size() == 1; }, 30s));
        p->readValue(gatt.services[0].characteristics->at(0));
        ASSERT_TRUE(waiter.until([&] { return gatt.values.size() == 1; }, 30s));
        // 2A24 is the standard's Model Number String, and its value is the text given as the model
        // above.
        EXPECT_EQ(gatt.values[0].first.uuid, BluetoothUuid::fromShort(0x2A24));
        EXPECT_EQ(gatt.values[0].first.value, QByteArray("K2"));
    }
}

// From the main thread's requests too: a restarted simulator gets the central made again, and its scan resumed.
TEST_F(SimGattOverTheSocketTest, AfterARestartTheMainThreadsCentralIsMadeAgainAndScans)
{
    auto server = std::make_unique<testing_support::SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    QtScheduler scheduler;
    platform::SocketSimChannel channel(socketPath(), platform::SocketSimChannel::kDefaultReplyTimeout, {}, &scheduler);
    SimBluetooth bluetooth(channel, scheduler);
    const auto central = bluetooth.createCentral();
    testing_support::Waiter waiter;
    QObject::connect(central.get(), &BluetoothCentral::stateChanged, [&waiter] { waiter.wake(); });
    ASSERT_TRUE(waiter.until([&] { return central->state() == BluetoothState::poweredOn; }, 30s));
    central->scanForPeripherals(true);
    // Counts the scanning centrals by the simulator's own account. A call that fails, as it may
    // around a restart, counts as none and does not fail the test, so the wait can ask again.
    const auto scanningCentrals = [&] {
        const auto status = channel.call(QString::fromLatin1(bt::kStatus));
        int scanning = 0;
        if (status)
            for (const QJsonValue& c : status.value().toObject().value(QLatin1String(bt::kCentrals)).toArray())
                scanning += c.toObject().value(QLatin1String("scanning")).toBool() ? 1 : 0;
        return scanning;
    };
    ASSERT_TRUE(waiter.until([&] { return scanningCentrals() == 1; }, 30s));

    // Released before the next one is made: a plain assignment would build the new server while
    // the old one still held the same runtime.
    server.reset();
    server = std::make_unique<testing_support::SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    // An accepted scan emits no signal that could wake the waiter, so a timer makes it check the
    // count every 50 milliseconds.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&waiter] { waiter.wake(); });
    poll.start(50);
    // The new simulator starts without centrals, so a count of one means that the central was made
    // again there and its scan sent again.
    EXPECT_TRUE(waiter.until([&] { return scanningCentrals() == 1; }, 30s));
    EXPECT_TRUE(central->isScanning());
}
