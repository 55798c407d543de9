/*
 * Drives the simulated classic Bluetooth devices through the machine's service and checks the
 * replies, the events and the settings, then checks how command words turn into requests. The
 * fixture sends each request with a caller's pid, which decides who owns a registration, and
 * collects events in the order they are sent. Tests clear that list before a step whose events
 * they count. Handles are numbered in the order devices are added, and the tests rely on that when
 * they write "classic-1". The command tests need no machine and compare the parsed request with
 * its expected JSON.
 */
#include "sim/ClassicBluetoothModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "CommandWords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace cl = platform::simproto::classic;
using Reply = platform::Result<QJsonValue, QString>;

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// A machine behind its service, with the events it sends caught.
struct ClassicModelTest : ::testing::Test {
    // Events reach the sink during the request that causes them, so a test can read the list as
    // soon as the call returns, without running an event loop.
    ClassicModelTest()
    {
        service.setEventSink([this](const QString& event, const QJsonObject& fields) {
            events.push_back({event, fields});
        });
    }
    // Gives back the reply as it is, for tests that expect a refusal. The pid defaults to 0 where
    // the caller does not matter.
    Reply call(const char* name, const QJsonObject& arguments = {}, qint64 pid = 0)
    {
        return service.handle(op(name), arguments, sim::MachineService::Caller{pid});
    }
    // For requests that must succeed. A refusal is recorded as a failure but does not stop the
    // test, and the null value returned then reads as empty in later lookups. A null from a
    // request that did succeed is a real answer, which several tests check for.
    QJsonValue ok(const char* name, const QJsonObject& arguments = {}, qint64 pid = 0)
    {
        const Reply reply = call(name, arguments, pid);
        EXPECT_TRUE(reply) << name << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // A missing or null id comes out as 0, so compare ids with this only after a registration that
    // was expected to work.
    qint64 notification(const QJsonValue& reply)
    {
        return reply.toObject().value(QLatin1String(cl::kNotification)).toInteger();
    }

    // Declared before the service, which is built from it; members are initialised in this order.
    sim::Machine machine;
    sim::MachineService service{machine};
    std::vector<std::pair<QString, QJsonObject>> events;
};

TEST_F(ClassicModelTest, DevicesAreFoundByAddressInEitherSpellingThenByHandleThenByName)
{
    const QJsonObject added =
        ok(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"}, {"name", "Buds"}, {"cod", "0x240404"}}).toObject();
    EXPECT_EQ(added.value("handle").toString(), QStringLiteral("classic-1"));
    EXPECT_EQ(added.value("cod").toInteger(), 0x240404);
    // The fallback is true, so a reply that lacks the field fails the check as well.
    EXPECT_EQ(added.value("connected").toBool(true), false);

    // The same address in lower case with colons is still a duplicate, so addresses are compared
    // by value and not by spelling.
    EXPECT_FALSE(call(cl::kAdd, {{"address", "aa:bb:cc:dd:ee:01"}, {"cod", 0}})) << "the same address twice";
    ok(cl::kAdd, {{"name", "No Address"}, {"cod", 0}});

    // Each reference must lead to the one device; kSet serves as the probe because it refuses a
    // device it cannot find.
    for (const char* reference : {"aa:bb:cc:dd:ee:01", "AA-BB-CC-DD-EE-01", "classic-1", "Buds"})
        EXPECT_TRUE(ok(cl::kSet, {{"device", reference}, {"cod", 0x2540}}).isObject()) << reference;
    EXPECT_FALSE(call(cl::kConnect, {{"device", "ff:ff:ff:ff:ff:ff"}}));
    ok(cl::kRemove, {{"device", "No Address"}});
    // Two devices were added and one removed, so a count of 1 also shows that the refused
    // duplicate left nothing behind.
    EXPECT_EQ(ok(cl::kPaired).toArray().size(), 1);
}

TEST_F(ClassicModelTest, LevelsKeepTheTypeTheyWereGivenAndUnknownPropertiesAreNone)
{
    ok(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"},
                  {"cod", 0},
                  {"levels", QJsonObject{{"single", "80"}, {"left", 101}, {"right", 80.6}, {"case", QJsonValue()}}}});
    // The reply is tagged JSON, which keeps the type along with the value: the text "80" and the
    // number 80 stay different after decoding.
    const auto property = [&](const char* key) {
        return platform::Value::fromTaggedJson(ok(cl::kProperty, {{"handle", "classic-1"}, {"key", key}}));
    };
    EXPECT_EQ(property(cl::kPropertySingle), platform::Value(QStringLiteral("80")));
    EXPECT_EQ(property(cl::kPropertyLeft), platform::Value(101));
    EXPECT_EQ(property(cl::kPropertyRight), platform::Value(80.6));
    EXPECT_EQ(property(cl::kPropertyCase), platform::Value());
    // A slot that was not given, a key that is no level and an unknown handle all answer with null
    // instead of failing the request.
    EXPECT_TRUE(ok(cl::kProperty, {{"handle", "classic-1"}, {"key", cl::kPropertyHeadset}}).isNull());
    EXPECT_TRUE(ok(cl::kProperty, {{"handle", "classic-1"}, {"key", "name"}}).isNull());
    EXPECT_TRUE(ok(cl::kProperty, {{"handle", "classic-9"}, {"key", cl::kPropertySingle}}).isNull());

    // set replaces one level and removes another; an unknown slot is refused.
    ok(cl::kSet,
       {{"device", "classic-1"}, {"levels", QJsonObject{{"single", 64}}}, {"removeLevels", QJsonArray{"left"}}});
    // The level was the text "80" and is now the number 64: the type follows the new value and not
    // the one it replaces.
    EXPECT_EQ(property(cl::kPropertySingle), platform::Value(64));
    EXPECT_TRUE(ok(cl::kProperty, {{"handle", "classic-1"}, {"key", cl::kPropertyLeft}}).isNull());
    EXPECT_FALSE(call(cl::kSet, {{"device", "classic-1"}, {"levels", QJsonObject{{"middle", 1}}}}));
}

TEST_F(ClassicModelTest, ConnectAndDisconnectTellTheRegistrationsAndGoneProcessesLoseTheirs)
{
    ok(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-01"}, {"name", "Buds"}, {"cod", 0}});
    ok(cl::kAdd, {{"address", "AA-BB-CC-DD-EE-02"}, {"cod", 0}});
    const qint64 appConnect = notification(ok(cl::kRegisterConnect, {}, 100));
    const qint64 otherConnect = notification(ok(cl::kRegisterConnect, {}, 200));
    const qint64 appDisconnect = notification(ok(cl::kRegisterDisconnect, {{"handle", "classic-1"}}, 100));
    ok(cl::kRegisterDisconnect, {{"handle", "classic-2"}}, 100);
    // An unknown device is no error here: the request succeeds and the notification id is null.
    EXPECT_TRUE(ok(cl::kRegisterDisconnect, {{"handle", "classic-9"}}).toObject().value("notification").isNull());
    // Two devices were added and several registrations made, yet there are two events, so
    // registering sends none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, op(cl::kEventDevicesChanged)) << "each pairing tells every process";

    events.clear();
    // The count is of registrations told, one for each process here. The third event below is the
    // general change notice, which is not counted.
    EXPECT_EQ(ok(cl::kConnect, {{"device", "Buds"}}).toObject().value("delivered").toInt(), 2);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, op(cl::kEventConnected));
    EXPECT_EQ(events[0].second.value("notification").toInteger(), appConnect);
    EXPECT_EQ(events[1].second.value("notification").toInteger(), otherConnect);
    EXPECT_EQ(events[2].first, op(cl::kEventDevicesChanged)) << "after the registrations were told";
    // The device in the event already reads as connected, so the state changes before the
    // registrations are told.
    const QJsonObject device = events[0].second.value("device").toObject();
    EXPECT_EQ(device.value("handle").toString(), QStringLiteral("classic-1"));
    EXPECT_TRUE(device.value("connected").toBool());
    EXPECT_EQ(ok(cl::kConnect, {{"device", "Buds"}}).toObject().value("delivered").toInt(), 0) << "connected already";

    events.clear();
    // Process 100 also registered for the disconnection of classic-2. That one is not told, hence
    // one delivery and, with the change notice, two events.
    EXPECT_EQ(ok(cl::kDisconnect, {{"device", "Buds"}}).toObject().value("delivered").toInt(), 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, op(cl::kEventDisconnected));
    EXPECT_EQ(events[0].second.value("notification").toInteger(), appDisconnect);

    // Another process cannot unregister what the app holds; the app's registrations go with it.
    EXPECT_FALSE(ok(cl::kUnregister, {{"notification", appConnect}}, 200).toBool());
    // This drops what process 100 holds, the connect registration and the one for classic-2 among
    // them, and leaves the single registration of process 200.
    service.processGone(100);
    const QJsonArray left = ok(cl::kList).toObject().value("registrations").toArray();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].toObject().value("pid").toInteger(), 200);
    EXPECT_TRUE(ok(cl::kUnregister, {{"notification", otherConnect}}, 200).toBool());
}

TEST_F(ClassicModelTest, AScenarioSetsTheDevicesAndTheListSwitch)
{
    // The two entries differ on purpose: cod as a number and as hex text without a prefix, levels
    // as a number and as text, and a device with no address.
    const QJsonArray devices{QJsonObject{{"address", "AA-BB-CC-DD-EE-01"},
                                         {"name", "Buds"},
                                         {"cod", 2360324},
                                         {"connected", true},
                                         {"levels", QJsonObject{{"left", 80}, {"case", "full"}}}},
                             QJsonObject{{"name", "Speaker"}, {"cod", "240414"}}};
    ASSERT_TRUE(machine.set(QStringLiteral("classic.devices"), devices));
    EXPECT_EQ(ok(cl::kPaired).toArray().size(), 2);
    const QJsonObject status = machine.status().value("classic").toObject();
    EXPECT_EQ(status.value("devices").toArray().size(), 2);

    // What the setting reads back loads again unchanged.
    const QJsonValue readBack =
        ok("status").toObject().value("settings").toObject().value("classic.devices").toObject().value("value");
    ASSERT_TRUE(machine.set(QStringLiteral("classic.devices"), readBack));
    // Compared with the value read back and not with the list first given, so the setting is free
    // to spell an entry in another way, such as cod given as text.
    EXPECT_EQ(ok("status").toObject().value("settings").toObject().value("classic.devices").toObject().value("value"),
              readBack);

    ASSERT_TRUE(machine.set(QStringLiteral("classic.listUnavailable"), true));
    // An unavailable list is null, which a caller can tell from the empty array of a Mac with no
    // paired devices.
    EXPECT_TRUE(ok(cl::kPaired).isNull());

    struct Bad {
        const char* what;
        QJsonValue value;
    };
    // Each row breaks one rule. 0x1000000 is the first number that needs more than 24 bits, and
    // the repeated address uses both spellings.
    const Bad bad[] = {
        {"not an array", QJsonObject{}},
        {"no cod", QJsonArray{QJsonObject{{"name", "x"}}}},
        {"cod too large", QJsonArray{QJsonObject{{"cod", 0x1000000}}}},
        {"cod not hex", QJsonArray{QJsonObject{{"cod", "zz"}}}},
        {"unknown slot", QJsonArray{QJsonObject{{"cod", 0}, {"levels", QJsonObject{{"middle", 1}}}}}},
        {"unknown field", QJsonArray{QJsonObject{{"cod", 0}, {"colour", "red"}}}},
        {"name not text", QJsonArray{QJsonObject{{"cod", 0}, {"name", 5}}}},
        {"an address twice", QJsonArray{QJsonObject{{"cod", 0}, {"address", "aa:bb:cc:dd:ee:01"}},
                                        QJsonObject{{"cod", 0}, {"address", "AA-BB-CC-DD-EE-01"}}}},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(machine.set(QStringLiteral("classic.devices"), b.value)) << b.what;
    // The last row starts with a good entry, so loading entry by entry would leave one device
    // here. The whole list has to be checked before it replaces the old one.
    EXPECT_EQ(machine.classicBluetooth().devices().size(), 2u) << "a refused list changes nothing";
}

// --- the CLI ------------------------------------------------------------------------------------------------------

using testing_support::words;

TEST(ClassicCommandTest, CommandsBecomeTheirRequests)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        // Compact JSON with its keys in alphabetical order, because QJsonObject keeps them sorted
        // whatever order the options were typed in.
        const char* arguments;
    };
    // A level's value is read as JSON where it can be and as text otherwise: 80 is a number, "80"
    // in quotes is text, null is null and full is text. In set, none removes the level instead.
    // cod is hex with or without 0x, so 2540 becomes 9536. The address none leaves the field out.
    const Case cases[] = {
        {{"classic"}, "classic.list", "{}"},
        {{"classic", "add", "AA-BB-CC-DD-EE-01", "--name", "Buds", "--cod", "0x240404", "--connected", "--level",
          "left=80", "--level", "case=\"80\"", "--level", "right=80.6", "--level", "single=null", "--level",
          "headset=full"},
         "classic.add",
         R"({"address":"AA-BB-CC-DD-EE-01","cod":2360324,"connected":true,"levels":{"case":"80","headset":"full","left":80,"right":80.6,"single":null},"name":"Buds"})"},
        {{"classic", "add", "none", "--cod", "2540"}, "classic.add", R"({"cod":9536})"},
        {{"classic", "connect", "aa:bb"}, "classic.connect", R"({"device":"aa:bb"})"},
        {{"classic", "disconnect", "Buds"}, "classic.disconnect", R"({"device":"Buds"})"},
        {{"classic", "remove", "classic-1"}, "classic.remove", R"({"device":"classic-1"})"},
        {{"classic", "set", "Buds", "--name", "New", "--level", "left=none", "--level", "right=5"},
         "classic.set",
         R"({"device":"Buds","levels":{"right":5},"name":"New","removeLevels":["left"]})"},
    };
    for (const Case& c : cases) {
        const auto parsed = sim::parseSimCommand(words(c.args));
        ASSERT_TRUE(parsed) << c.op << ": " << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().kind, sim::SimCommand::Kind::request);
        EXPECT_EQ(parsed.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(QJsonDocument(parsed.value().arguments).toJson(QJsonDocument::Compact), QByteArray(c.arguments))
            << c.op;
    }
}

TEST(ClassicCommandTest, MalformedCommandsAreRefused)
{
    // add cannot do without --cod, and a level needs a slot before its equals sign. set refuses
    // --connected although add takes it; the connection of an existing device changes through
    // connect and disconnect.
    const std::initializer_list<const char*> bad[] = {
        {"classic", "add"},
        {"classic", "add", "aa", "--name", "x"},
        {"classic", "add", "aa", "--cod", "0xzz"},
        {"classic", "add", "aa", "--cod"},
        {"classic", "add", "aa", "--cod", "1", "--level", "=5"},
        {"classic", "add", "aa", "--cod", "1", "--colour", "red"},
        {"classic", "set", "aa", "--connected"},
        {"classic", "connect"},
        {"classic", "connect", "a", "b"},
        {"classic", "pair", "a"},
    };
    for (const auto& args : bad)
        EXPECT_FALSE(sim::parseSimCommand(words(args))) << words(args).join(QLatin1Char(' ')).toStdString();
}

} // namespace
