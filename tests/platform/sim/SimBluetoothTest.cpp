#include "platform/sim/SimBluetooth.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimEventDispatch.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
namespace bt = platform::simproto::bluetooth;

namespace {

// A channel onto one simulated Mac that can be swapped for a fresh one, as when the simulator restarts: the
// handlers then hear SimChannel::kReattachedEvent.
class RestartingChannel final : public SimChannel {
public:
    RestartingChannel() { restart(); }

    void restart()
    {
        forwarding_.reset();
        const bool again = current_ != nullptr;
        current_ = std::make_unique<sim::InProcessChannel>(std::make_unique<sim::Machine>());
        forwarding_ = current_->subscribe(
            {}, [this](const QString& event, const QJsonObject& fields) { dispatch_.deliver(event, fields); });
        if (again) dispatch_.deliver(QString::fromLatin1(kReattachedEvent), {});
    }

    Result<QJsonValue, QString> call(const QString& op, const QJsonObject& arguments = {}) override
    {
        return current_->call(op, arguments);
    }
    SimSubscription subscribe(const QStringList& events, EventHandler handler) override
    {
        return dispatch_.add(events, std::move(handler));
    }

private:
    SimEventDispatch dispatch_;
    std::unique_ptr<sim::InProcessChannel> current_;
    SimSubscription forwarding_;
};

// What one central emitted.
struct Recorder {
    explicit Recorder(BluetoothCentral& central)
    {
        QObject::connect(&central, &BluetoothCentral::stateChanged, [this](BluetoothState s) { states.push_back(s); });
        QObject::connect(&central, &BluetoothCentral::peripheralDiscovered,
                         [this](const BluetoothDiscovery& d) { discoveries.push_back(d); });
    }
    std::vector<BluetoothState> states;
    std::vector<BluetoothDiscovery> discoveries;
};

QJsonObject advertiser(const QString& id, const QString& hex = QStringLiteral("4c000719010e202b9715"))
{
    return {{QLatin1String(bt::kAdvertiser), id},
            {QLatin1String(bt::kName), QStringLiteral("AirPods Pro")},
            {QLatin1String(bt::kHex), hex}};
}

// The app's CoreBluetooth on a simulated Mac in this process; another process reaches the same machine through the
// service directly.
struct SimBluetoothTest : ::testing::Test {
    QJsonObject call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }
    QJsonArray centralsOnTheMac() { return call(bt::kStatus).value(QLatin1String(bt::kCentrals)).toArray(); }

    sim::Machine machine;
    sim::MachineService service{machine};
    sim::InProcessChannel channel{service};
    ManualScheduler scheduler;
    SimBluetooth bluetooth{channel, scheduler};
};

} // namespace

TEST_F(SimBluetoothTest, TheFirstStateArrivesAfterCreationOnTheMainThread)
{
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    EXPECT_EQ(central->state(), BluetoothState::unknown);
    EXPECT_TRUE(recorder.states.empty());
    scheduler.runPending();
    EXPECT_EQ(recorder.states, std::vector<BluetoothState>{BluetoothState::poweredOn});
    EXPECT_EQ(central->state(), BluetoothState::poweredOn);
}

TEST_F(SimBluetoothTest, AScanHearsAdvertisersAtOnceThenEveryIntervalOrOnceWithoutDuplicates)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto every = bluetooth.createCentral();
    const auto once = bluetooth.createCentral();
    Recorder all(*every), first(*once);
    scheduler.runPending();
    every->scanForPeripherals(true);
    once->scanForPeripherals(false);
    EXPECT_TRUE(all.discoveries.empty()) << "not inside the scan call";
    scheduler.runPending();
    ASSERT_EQ(all.discoveries.size(), 1u);
    EXPECT_EQ(first.discoveries.size(), 1u);

    const BluetoothDiscovery heard = all.discoveries.front();
    EXPECT_EQ(heard.name, QStringLiteral("AirPods Pro"));
    EXPECT_EQ(heard.advertisementData.at(QString::fromLatin1(kAdvertisementManufacturerDataKey)),
              Value(QByteArray::fromHex("4c000719010e202b9715")));

    for (int second = 0; second < 3; ++second)
        channel.tick(1);
    channel.tick(100); // one advertisement for a long step, not a hundred
    scheduler.runPending();
    EXPECT_EQ(all.discoveries.size(), 5u);
    EXPECT_EQ(first.discoveries.size(), 1u);
    for (const BluetoothDiscovery& d : all.discoveries)
        EXPECT_EQ(d.identifier, heard.identifier);

    every->stopScan();
    channel.tick(1);
    scheduler.runPending();
    EXPECT_EQ(all.discoveries.size(), 5u);
}

TEST_F(SimBluetoothTest, AnAdvertiserThatComesIntoRangeOrChangesIsHeardAtOnce)
{
    call(bt::kAdd, {{"advertiser", "pods"}, {"name", "Pods"}, {"hex", "4c00"}, {"inRange", false}});
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    scheduler.runPending();
    central->scanForPeripherals(false);
    scheduler.runPending();
    EXPECT_TRUE(recorder.discoveries.empty());

    call(bt::kRange, {{"advertiser", "pods"}, {"inRange", true}});
    call(bt::kSet, {{"advertiser", "pods"}, {"name", QJsonValue()}}); // heard again although without duplicates
    scheduler.runPending();
    ASSERT_EQ(recorder.discoveries.size(), 2u);
    EXPECT_EQ(recorder.discoveries[0].name, QStringLiteral("Pods"));
    EXPECT_EQ(recorder.discoveries[1].name, std::nullopt);
}

TEST_F(SimBluetoothTest, EveryCentralHearsTheRadioAndLosesItsScanWhenItGoesOff)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto a = bluetooth.createCentral();
    const auto b = bluetooth.createCentral();
    Recorder ra(*a), rb(*b);
    scheduler.runPending();
    a->scanForPeripherals(true);
    scheduler.runPending();

    call(bt::kPower, {{"state", "poweredOff"}});
    EXPECT_TRUE(a->isScanning()) << "until the event reaches the main thread";
    scheduler.runPending();
    EXPECT_EQ(ra.states.back(), BluetoothState::poweredOff);
    EXPECT_EQ(rb.states.back(), BluetoothState::poweredOff);
    EXPECT_FALSE(a->isScanning());

    // A scan asked for while off does nothing; powering on again does not resume it.
    a->scanForPeripherals(true);
    EXPECT_FALSE(a->isScanning());
    call(bt::kPower, {{"state", "poweredOn"}});
    channel.tick(5);
    scheduler.runPending();
    EXPECT_EQ(ra.states.back(), BluetoothState::poweredOn);
    EXPECT_EQ(ra.discoveries.size(), 1u);
}

TEST_F(SimBluetoothTest, OnlyThisProcesssCentralsAreHeardAndAGoneProcessReleasesItsOwn)
{
    call(bt::kAdd, advertiser(QStringLiteral("pods")));
    const auto mine = bluetooth.createCentral();
    Recorder recorder(*mine);
    scheduler.runPending();

    // Another process scans on the same Mac.
    const sim::MachineService::Caller other{4242};
    const auto created = service.handle(QString::fromLatin1(bt::kCreateCentral), {}, other);
    ASSERT_TRUE(created);
    const qint64 theirs = created.value().toObject().value(QLatin1String(bt::kCentral)).toInteger();
    ASSERT_TRUE(
        service.handle(QString::fromLatin1(bt::kScan), {{"central", theirs}, {"allowDuplicates", true}}, other));
    // Nor can this process stop it.
    const auto stop = channel.call(QString::fromLatin1(bt::kStopScan), {{"central", theirs}});
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop.value(), QJsonValue(false));
    channel.tick(3);
    scheduler.runPending();
    EXPECT_TRUE(recorder.discoveries.empty());
    EXPECT_EQ(centralsOnTheMac().size(), 2);

    service.processGone(4242);
    EXPECT_EQ(centralsOnTheMac().size(), 1);
}

TEST_F(SimBluetoothTest, ADestroyedCentralIsReleasedOnTheMac)
{
    auto central = bluetooth.createCentral();
    scheduler.runPending();
    EXPECT_EQ(centralsOnTheMac().size(), 1);
    central.reset();
    EXPECT_EQ(centralsOnTheMac().size(), 0);
    scheduler.runPending(); // nothing of it is left to run
}

TEST_F(SimBluetoothTest, TheAuthorizationIsReadAfreshEachTime)
{
    EXPECT_EQ(bluetooth.authorization(), kBluetoothAllowedAlways);
    call(bt::kSetAuthorization, {{"authorization", "denied"}});
    EXPECT_EQ(bluetooth.authorization(), 2);
}

TEST(SimBluetoothRestartTest, AfterTheSimulatorRestartsTheCentralIsMadeAgainAndResumesItsScan)
{
    RestartingChannel channel;
    ManualScheduler scheduler;
    SimBluetooth bluetooth(channel, scheduler);
    const auto central = bluetooth.createCentral();
    Recorder recorder(*central);
    scheduler.runPending();
    central->scanForPeripherals(true);

    channel.restart();
    scheduler.runPending();
    // Made again on the new Mac, which reports its state, and scanning again there.
    EXPECT_EQ(recorder.states, (std::vector<BluetoothState>{BluetoothState::poweredOn, BluetoothState::poweredOn}));
    EXPECT_TRUE(central->isScanning());
    ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kAdd), advertiser(QStringLiteral("pods"))));
    scheduler.runPending();
    ASSERT_EQ(recorder.discoveries.size(), 1u);

    // The new Mac's radio reaches it.
    ASSERT_TRUE(channel.call(QString::fromLatin1(bt::kPower), {{"state", "resetting"}}));
    scheduler.runPending();
    EXPECT_EQ(recorder.states.back(), BluetoothState::resetting);
    EXPECT_FALSE(central->isScanning());

    // The same advertiser id gives the same peripheral identifier on any simulator.
    const auto status = channel.call(QString::fromLatin1(bt::kStatus));
    ASSERT_TRUE(status);
    EXPECT_EQ(recorder.discoveries.front().identifier, QUuid::fromString(status.value()
                                                                             .toObject()
                                                                             .value(QLatin1String(bt::kAdvertisers))
                                                                             .toArray()
                                                                             .at(0)
                                                                             .toObject()
                                                                             .value(QLatin1String(bt::kIdentifier))
                                                                             .toString()));
}
