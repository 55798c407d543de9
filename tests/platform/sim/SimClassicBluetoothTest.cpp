/*
 * Runs SimClassicBluetooth against a whole simulated Mac behind an in-process channel and, for the
 * restart case, against a fake channel with scripted replies. Control requests change the
 * simulator at once, but the object learns of it through its request queue and a ManualScheduler.
 * Its snapshot and its signals therefore stay as they were until a test settles both. The tests
 * check the two sides of that step: what still holds before it and what has arrived after it.
 */
#include "platform/sim/SimClassicBluetooth.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/QueueSettling.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
namespace cl = platform::simproto::classic;

namespace {

// One received signal. Both slots append to the same list, so the order between connects and
// disconnects is kept and the flag tells them apart.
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
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a refused
    // request the test is marked failed but still runs on.
    void control(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << reply.error().toStdString();
    }
    // Takes both the queue and the scheduler, because a request has to be answered on the first
    // before its result can be delivered by the second.
    void settle() { testing_support::settle(*requests, scheduler); }

    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> requests = std::make_shared<SerialQueue>(QStringLiteral("test.classic"));
    // Built from the channel, the scheduler and the queue, so it must be declared after them; it
    // is then also destroyed before them.
    SimClassicBluetooth classic{channel, scheduler, requests};
    std::vector<Event> events;
};

TEST_F(SimClassicBluetoothTest, PairedDevicesAndTheirPropertiesReadAsTheSystemGivesThem)
{
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"},
                       {"name", "Buds"},
                       {"cod", 0x240404},
                       {"connected", true},
                       {"levels", QJsonObject{{"left", 80}, {"single", "80"}}}});
    // No name and no address: both must read as absent further down, not as empty strings.
    control(cl::kAdd, {{"cod", 0}});
    // Both devices are already on the simulator, yet the call answers from what was fetched
    // earlier. Dereferencing it is fine at this point because the first snapshot is an empty list,
    // not a failure.
    EXPECT_EQ(classic.pairedDevices()->size(), 0u) << "the snapshot as it was until the queue has run";
    settle();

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

    // A level keeps the JSON type it was added with: left is the number 80, single the string
    // "80". The right level was never given, so it reads as no value.
    EXPECT_EQ(classic.property(buds, QString::fromLatin1(cl::kPropertyLeft)), Value(80));
    EXPECT_EQ(classic.property(buds, QString::fromLatin1(cl::kPropertySingle)), Value(QStringLiteral("80")));
    EXPECT_FALSE(classic.property(buds, QString::fromLatin1(cl::kPropertyRight)));

    control(cl::kSet, {{"device", "AA-BB-CC-DD-EE-01"}, {"levels", QJsonObject{{"left", 20}}}});
    settle();
    // The device passed in still comes from the earlier snapshot, yet 20 is read: levels are
    // looked up at the time of the call and not carried in the device.
    EXPECT_EQ(classic.property(buds, QString::fromLatin1(cl::kPropertyLeft)), Value(20)) << "a change is heard";

    ASSERT_TRUE(channel.call(QStringLiteral("set"), {{"path", "classic.listUnavailable"}, {"value", true}}));
    settle();
    // A list that cannot be read gives no value at all, which a caller can tell from the empty
    // list seen at the start of the test.
    EXPECT_FALSE(classic.pairedDevices());
}

TEST_F(SimClassicBluetoothTest, EventsReachOnlyThisObjectsRegistrationsOnTheMainThread)
{
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"}, {"cod", 0}});
    control(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-02"}, {"cod", 0}});
    settle();
    // Devices are listed in the order they were added, so devices[0] is the address ending in 01
    // and devices[1] the one ending in 02.
    const auto devices = *classic.pairedDevices();
    // The connect registration covers whichever device connects, the disconnect registration only
    // the device it names. The counts below depend on that difference.
    const auto onConnect = classic.registerForConnectNotifications();
    const auto onFirstGone = classic.registerForDisconnectNotification(devices[0]);
    ASSERT_TRUE(onConnect && onFirstGone);
    EXPECT_FALSE(classic.registerForDisconnectNotification(ClassicBluetoothDevice{QStringLiteral("classic-9"), {}, {}}))
        << "a device that is not paired";
    // The registrations must have reached the simulator before a device connects, or there would
    // be nobody to tell of it.
    settle();
    // The slot reads the device as the event left it.
    bool connectedInSlot = false;
    QObject::connect(&classic, &ClassicBluetooth::deviceConnected, [&](auto, const ClassicBluetoothDevice& d) {
        const auto paired = classic.pairedDevices();
        // An unavailable list is replaced by an empty one, so the flag stays false and the later
        // check fails cleanly.
        for (const ClassicBluetoothDevice& p : paired.value_or(std::vector<ClassicBluetoothDevice>()))
            if (p.handle == d.handle) connectedInSlot = p.isConnected;
    });
    // Another process's registration is none of this object's business.
    ASSERT_TRUE(channel.call(QString::fromLatin1(cl::kRegisterConnect)));

    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-02"}});
    EXPECT_TRUE(events.empty()) << "not on the channel's thread";
    settle();
    // Two connect registrations stand on the simulator by now, this object's and the one made
    // directly on the channel. A count of 1 shows that the other one's event was not passed on.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].connected);
    EXPECT_TRUE(connectedInSlot);
    EXPECT_EQ(events[0].notification, *onConnect);
    EXPECT_EQ(events[0].handle, devices[1].handle);

    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-02"}});
    settle();
    EXPECT_EQ(events.size(), 1u) << "no disconnect registration for the second device";

    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    settle();
    // The connect and the disconnect of the first device add one event each, 1 + 2 = 3; events[2]
    // is the disconnect.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[2].connected);
    EXPECT_EQ(events[2].notification, *onFirstGone);

    classic.unregister(*onConnect);
    classic.unregister(*onFirstGone);
    // Unregistering the same notification a second time must do no harm.
    classic.unregister(*onFirstGone);
    control(cl::kConnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    control(cl::kDisconnect, {{"device", "AA-BB-CC-DD-EE-01"}});
    settle();
    // The first device came and went once more, but with both registrations gone the count stays
    // at 3.
    EXPECT_EQ(events.size(), 3u);
}

// The caller's notification and the simulator's number for it are separate values. The scripted
// replies give the number 7 before the restart and 3 after it, while the notification the caller
// holds must not change.
TEST(SimClassicBluetoothReattach, ARestartedSimulatorGetsTheRegistrationsAgainUnderTheSameNotifications)
{
    FakeSimChannel channel;
    ManualScheduler scheduler;
    auto requests = std::make_shared<SerialQueue>(QStringLiteral("test.classic"));
    SimClassicBluetooth classic(channel, scheduler, requests);
    const auto settle = [&] { testing_support::settle(*requests, scheduler); };
    std::vector<ClassicBluetoothNotification> connects;
    QObject::connect(&classic, &ClassicBluetooth::deviceConnected,
                     [&](ClassicBluetoothNotification n, const ClassicBluetoothDevice&) { connects.push_back(n); });
    const QJsonObject device{{"handle", "classic-1"}, {"cod", 0}, {"connected", true}};
    // Emits the event directly, so a test can use a number the simulator never handed out or no
    // longer uses.
    const auto connect = [&](int simNotification) {
        channel.emitEvent(QString::fromLatin1(cl::kEventConnected),
                          {{"notification", simNotification}, {"device", device}});
    };

    // A registration the simulator cannot take hears nothing until a new simulator has it.
    channel.fail(QString::fromLatin1(cl::kRegisterConnect), QStringLiteral("gone"));
    const auto lost = classic.registerForConnectNotifications();
    // The notification is handed out before the simulator has answered, so the failed request does
    // not show here.
    ASSERT_TRUE(lost);
    settle();
    // The registration got no number from the simulator, and an event numbered 0 must not be
    // mistaken for it.
    connect(0);
    settle();
    EXPECT_TRUE(connects.empty());
    classic.unregister(*lost);

    channel.reply(QString::fromLatin1(cl::kRegisterConnect), QJsonObject{{"notification", 7}});
    const auto notification = classic.registerForConnectNotifications();
    ASSERT_TRUE(notification);
    // A notification that was given up is not handed out again, so a late use of the old one
    // cannot hit the new registration.
    EXPECT_NE(*notification, *lost);
    settle();

    // The new reply has to be in place before the event, since the event is what makes the object
    // register again.
    channel.reply(QString::fromLatin1(cl::kRegisterConnect), QJsonObject{{"notification", 3}});
    channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent));
    settle();
    // One call failed, one was answered with 7 and one followed the restart. The lost registration
    // had been unregistered, so it is not sent again.
    EXPECT_EQ(channel.callCount(QString::fromLatin1(cl::kRegisterConnect)), 3);

    // Of these three events only the second counts: 7 belongs to the simulator that went, and the
    // third has the right number but an empty object as its device.
    connect(7);
    connect(3);
    channel.emitEvent(QString::fromLatin1(cl::kEventConnected), {{"notification", 3}, {"device", QJsonObject{}}});
    settle();
    EXPECT_EQ(connects, std::vector<ClassicBluetoothNotification>{*notification}) << "only the new simulator's id";

    // A snapshot with anything but devices in its list is no list.
    channel.reply(QString::fromLatin1(cl::kSnapshot),
                  QJsonObject{{"paired", QJsonArray{QJsonObject{{"handle", "classic-1"}}}}});
    // The change event makes the object fetch the snapshot again and so pick up the scripted
    // reply. A handle alone is enough for an entry to be a device.
    channel.emitEvent(QString::fromLatin1(cl::kEventDevicesChanged));
    settle();
    EXPECT_TRUE(classic.pairedDevices());
    channel.reply(QString::fromLatin1(cl::kSnapshot),
                  QJsonObject{{"paired", QJsonArray{QJsonObject{{"handle", "classic-1"}}, 5}}});
    channel.emitEvent(QString::fromLatin1(cl::kEventDevicesChanged));
    settle();
    // One entry that is no object, the 5, makes the whole list unavailable; it is not skipped in
    // favour of the valid device beside it.
    EXPECT_FALSE(classic.pairedDevices());
}

} // namespace
