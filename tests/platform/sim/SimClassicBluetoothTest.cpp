#include "platform/sim/SimClassicBluetooth.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
namespace cl = platform::simproto::classic;

namespace {

struct Event {
    bool connected;
    ClassicBluetoothNotification notification;
    QString handle;
};

// The app's view of the paired devices of a simulated Mac in this process; the user acts through the control requests.
struct SimClassicBluetoothTest : ::testing::Test {
    SimClassicBluetoothTest()
    {
        QObject::connect(&classic, &ClassicBluetooth::deviceConnected,
                         [this](ClassicBluetoothNotification n, const ClassicBluetoothDevice& d) {
                             events.push_back({true, n, d.handle});
                         });
        QObject::connect(&classic, &ClassicBluetooth::deviceDisconnected,
                         [this](ClassicBluetoothNotification n, const ClassicBluetoothDevice& d) {
                             events.push_back({false, n, d.handle});
                         });
    }
    void control(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << reply.error().toStdString();
    }

    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    SimClassicBluetooth classic{channel, scheduler};
    std::vector<Event> events;
};

TEST_F(SimClassicBluetoothTest, PairedDevicesAndTheirPropertiesReadAsTheSystemGivesThem)
{
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"},
                       {"name", "Buds"},
                       {"cod", 0x240404},
                       {"connected", true},
                       {"levels", QJsonObject{{"left", 80}, {"single", "80"}}}});
    control(cl::kAdd, {{"cod", 0}});

    const auto paired = classic.pairedDevices();
    ASSERT_TRUE(paired);
    ASSERT_EQ(paired->size(), 2u);
    const ClassicBluetoothDevice& buds = paired->at(0);
    EXPECT_EQ(buds.name, QStringLiteral("Buds"));
    EXPECT_EQ(buds.addressString, QStringLiteral("AA-BB-CC-DD-EE-01"));
    EXPECT_EQ(buds.classOfDevice, 0x240404u);
    EXPECT_TRUE(buds.isConnected);
    EXPECT_FALSE(paired->at(1).name.has_value());
    EXPECT_FALSE(paired->at(1).addressString.has_value());

    EXPECT_EQ(classic.property(buds, QString::fromLatin1(cl::kPropertyLeft)), Value(80));
    EXPECT_EQ(classic.property(buds, QString::fromLatin1(cl::kPropertySingle)), Value(QStringLiteral("80")));
    EXPECT_FALSE(classic.property(buds, QString::fromLatin1(cl::kPropertyRight)));

    ASSERT_TRUE(channel.call(QStringLiteral("set"), {{"path", "classic.listUnavailable"}, {"value", true}}));
    EXPECT_FALSE(classic.pairedDevices());
}

TEST_F(SimClassicBluetoothTest, EventsReachOnlyThisObjectsRegistrationsOnTheMainThread)
{
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"}, {"cod", 0}});
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-02"}, {"cod", 0}});
    const auto devices = *classic.pairedDevices();
    const auto onConnect = classic.registerForConnectNotifications();
    const auto onFirstGone = classic.registerForDisconnectNotification(devices[0]);
    ASSERT_TRUE(onConnect && onFirstGone);
    // Another process's registration is none of this object's business.
    ASSERT_TRUE(channel.call(QString::fromLatin1(cl::kRegisterConnect)));

    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-02"}});
    EXPECT_TRUE(events.empty()) << "not on the channel's thread";
    scheduler.runPending();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].connected);
    EXPECT_EQ(events[0].notification, *onConnect);
    EXPECT_EQ(events[0].handle, devices[1].handle);

    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-02"}});
    scheduler.runPending();
    EXPECT_EQ(events.size(), 1u) << "no disconnect registration for the second device";

    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    scheduler.runPending();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[2].connected);
    EXPECT_EQ(events[2].notification, *onFirstGone);

    classic.unregister(*onConnect);
    classic.unregister(*onFirstGone);
    classic.unregister(*onFirstGone);
    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    scheduler.runPending();
    EXPECT_EQ(events.size(), 3u);
}

TEST(SimClassicBluetoothReattach, ARestartedSimulatorGetsTheRegistrationsAgainUnderTheSameNotifications)
{
    FakeSimChannel channel;
    ManualScheduler scheduler;
    SimClassicBluetooth classic(channel, scheduler);
    std::vector<ClassicBluetoothNotification> connects;
    QObject::connect(&classic, &ClassicBluetooth::deviceConnected,
                     [&](ClassicBluetoothNotification n, const ClassicBluetoothDevice&) { connects.push_back(n); });

    channel.reply(QString::fromLatin1(cl::kRegisterConnect), QJsonObject{{"notification", 7}});
    const auto notification = classic.registerForConnectNotifications();
    ASSERT_TRUE(notification);

    channel.reply(QString::fromLatin1(cl::kRegisterConnect), QJsonObject{{"notification", 3}});
    channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent));
    scheduler.runPending();
    EXPECT_EQ(channel.callCount(QString::fromLatin1(cl::kRegisterConnect)), 2);

    const QJsonObject device{{"handle", "classic-1"}, {"cod", 0}, {"connected", true}};
    channel.emitEvent(QString::fromLatin1(cl::kEventConnected), {{"notification", 7}, {"device", device}});
    channel.emitEvent(QString::fromLatin1(cl::kEventConnected), {{"notification", 3}, {"device", device}});
    channel.emitEvent(QString::fromLatin1(cl::kEventConnected), {{"notification", 3}, {"device", QJsonObject{}}});
    scheduler.runPending();
    EXPECT_EQ(connects, std::vector<ClassicBluetoothNotification>{*notification}) << "only the new simulator's id";

    // A lost simulator is a refusal; a malformed list is no list.
    channel.fail(QString::fromLatin1(cl::kRegisterConnect), QStringLiteral("gone"));
    EXPECT_FALSE(classic.registerForConnectNotifications());
    channel.reply(QString::fromLatin1(cl::kPaired), QJsonArray{QJsonObject{{"handle", "classic-1"}}, 5});
    EXPECT_FALSE(classic.pairedDevices());
}

} // namespace
