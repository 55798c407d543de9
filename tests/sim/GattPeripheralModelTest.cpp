/*
 * Connects simulated centrals to simulated GATT peripherals and checks the events they are sent,
 * the bytes their services hold, and the settings and commands that configure them. Nothing waits
 * for real time: delays run out only when a test calls advance() on the model, which then hands
 * due events to the send callback. A peripheral is a plain description; the service database is
 * derived from it, so replacing the description changes what later reads and discoveries return.
 * The later tests take the same descriptions through a scenario's JSON, the command parser and
 * finally a running server.
 */
#include "sim/GattPeripheralModel.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/BluetoothModel.h"
#include "sim/Machine.h"
#include "sim/MachineSettings.h"
#include "sim/SimServerThread.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringDecoder>

#include "CommandWords.h"
#include "SimCommandCall.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BluetoothPeripheralState;
using platform::BluetoothUuid;
namespace bt = platform::simproto::bluetooth;

namespace {

using testing_support::words;

// QJsonObject keeps its keys sorted, so equal objects give equal text and the order in which a
// command sets its fields does not matter.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

BluetoothUuid uuid(std::uint16_t value)
{
    return BluetoothUuid::fromShort(value);
}

struct Event {
    QString name;
    QJsonObject fields;
};

// One radio with one central (ref `central`) of process 7 and the peripheral "kb", events recorded.
struct GattPeripheralModelTest : ::testing::Test {
    // Fills in kb but does not add it to the radio. Each test adds it when it needs to, after
    // changing what it wants, and can thus also try a peripheral that is not there yet.
    GattPeripheralModelTest()
    {
        central = model.createCentral(7);
        kb.identifier = sim::gattPeripheralIdentifier(QStringLiteral("kb"));
        kb.name = QStringLiteral("Keychron K2");
        kb.battery = 64;
        kb.notify = true;
        kb.status = sim::GattChargeStatus::charging;
        kb.maker = QStringLiteral("Keychron");
        kb.model = QStringLiteral("K2");
        // The delay that applies unless a behaviour sets its own, so a plain connect is answered 2
        // simulated seconds after it was asked for.
        kb.connectDelaySeconds = 2;
    }

    sim::GattPeripheralModel& gatt() { return model.gatt(); }
    // Takes the description as an argument, so that a changed copy of kb can be added under the
    // same identifier.
    void add(const sim::GattPeripheral& p) { ASSERT_TRUE(gatt().add(p, send)); }
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const Event& e : events)
            out.push_back(e.name);
        return out;
    }
    // Needs the peripheral to be added already and no link to be up. It lets exactly the connect
    // delay pass, checks that the link stands, and then drops the events so far, so the caller
    // sees only what happens after the connection.
    void connectNow()
    {
        gatt().connect(central, kb.identifier, send);
        model.advance(kb.connectDelaySeconds, send);
        ASSERT_EQ(gatt().state(central, kb.identifier), BluetoothPeripheralState::connected);
        events.clear();
    }

    sim::BluetoothModel model;
    std::vector<Event> events;
    // Records in place of delivering. It captures the fixture, and the model calls it for each
    // event in the order they occur.
    sim::BluetoothModel::Send send = [this](const QString& e, const QJsonObject& f) { events.push_back({e, f}); };
    qint64 central = 0;
    sim::GattPeripheral kb;
};

} // namespace

TEST(GattDatabaseTest, TheDatabaseFollowsTheReadableFormAndItsFaults)
{
    sim::GattPeripheral p;
    // A level of 200 is stored as the single byte 0xC8. The model does not clamp it, so the code
    // that reads levels can be tried with values out of range.
    p.battery = 200;
    p.notify = true;
    p.status = sim::GattChargeStatus::discharging;
    p.maker = QStringLiteral("Logi");
    p.hid = true;
    auto db = sim::gattDatabase(p);
    ASSERT_EQ(db.size(), 3u);
    EXPECT_EQ(db[0].uuid, uuid(0x180F));
    EXPECT_EQ(db[0].characteristics[0].value, QByteArray("\xC8", 1)) << "a level above 100 is sent as it is";
    // Both properties must be present: notify adds to read and does not replace it.
    EXPECT_EQ(db[0].characteristics[0].properties, platform::kCharacteristicRead | platform::kCharacteristicNotify);
    EXPECT_EQ(db[0].characteristics[1].value.toHex(), QByteArray("004100"));
    EXPECT_EQ(db[1].uuid, uuid(0x180A));
    // The service is there because a maker is given, but it holds only the characteristics that
    // have a value.
    ASSERT_EQ(db[1].characteristics.size(), 1u) << "no model number given, no 2A24";
    EXPECT_EQ(db[2].uuid, uuid(0x1812));

    // The faults alter values, not structure: the services and characteristics stay where they
    // were. The level becomes empty, and the status loses its last byte, two bytes where there
    // were three.
    p.faults = {sim::GattFault::emptyLevel, sim::GattFault::shortStatus, sim::GattFault::badUtf8};
    p.status = sim::GattChargeStatus::charging;
    db = sim::gattDatabase(p);
    EXPECT_TRUE(db[0].characteristics[0].value.isEmpty());
    EXPECT_EQ(db[0].characteristics[1].value.toHex(), QByteArray("0021"));
    // Stateless makes the decoder treat the input as complete, so a sequence cut short counts as
    // an error and is not kept for a following call.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens when the result is turned into a QString, so hasError() says something only
    // after this line.
    const QString decoded = strict.decode(db[1].characteristics[0].value);
    EXPECT_TRUE(decoded.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(strict.hasError()) << "bad-utf8 sends bytes no decoder takes";

    // Takes away the reason for each of the three services in turn. A peripheral with nothing to
    // offer has an empty database, not one with empty services.
    p.batteryService = false;
    p.maker.reset();
    p.hid = false;
    EXPECT_TRUE(sim::gattDatabase(p).empty());
}

TEST(GattDatabaseTest, AShortNameIsTheSameStableUuidAnAdvertiserOfThatIdHas)
{
    // One id gives one UUID in both models, so an advertiser and a peripheral called "kb" are seen
    // as the same device.
    sim::BluetoothAdvertiser advertiser;
    advertiser.id = QStringLiteral("kb");
    EXPECT_EQ(sim::gattPeripheralIdentifier(QStringLiteral("kb")), advertiser.identifier());
    // Text that already is a UUID is used as it stands, and an empty string gives the null UUID
    // instead of a derived one.
    const QString text = QStringLiteral("8d3c5b0e-7e2a-4f7b-9c1d-2a3b4c5d6e7f");
    EXPECT_EQ(sim::gattPeripheralIdentifier(text), QUuid::fromString(text));
    EXPECT_TRUE(sim::gattPeripheralIdentifier(QString()).isNull());
}

// The steps advance the clock by amounts that add up, and each lists all events since the connect,
// not just the new ones. That way a repeated event would show as well as a missing one.
TEST_F(GattPeripheralModelTest, EachConnectBehaviourPlaysOutOnTheSimulatedClock)
{
    struct Case {
        const char* name;
        const char* behaviour;
        std::optional<double> seconds;
        std::optional<QString> text;
        // (time advanced, events expected so far)
        std::vector<std::pair<double, std::vector<QString>>> steps;
        // The error text of the last event. Empty both when that event carries none and when no
        // event came.
        std::optional<QString> lastError;
    };
    const QString connected = QString::fromLatin1(bt::kEventConnected);
    const QString failed = QString::fromLatin1(bt::kEventFailedToConnect);
    const QString dropped = QString::fromLatin1(bt::kEventDisconnected);
    // Two traces: connect-after 3 has nothing at 2.9 seconds and is connected at 3.1, then silent
    // for 600 more. The first drop-after connects after the default 2 seconds and counts its 4
    // from there, so the link still stands at 5.9 and drops at 6.
    const std::vector<Case> cases = {
        {"after a delay",
         "connect-after",
         3.0,
         std::nullopt,
         {{2.9, {}}, {0.2, {connected}}, {600, {connected}}},
         std::nullopt},
        {"never", "silent", std::nullopt, std::nullopt, {{3600, {}}}, std::nullopt},
        {"fails after the delay",
         "fail",
         std::nullopt,
         QStringLiteral("Connection refused"),
         {{1, {}}, {1, {failed}}, {60, {failed}}},
         QStringLiteral("Connection refused")},
        {"drops with an error",
         "drop-after",
         4.0,
         QStringLiteral("The connection has timed out unexpectedly."),
         {{2, {connected}}, {3.9, {connected}}, {0.1, {connected, dropped}}},
         QStringLiteral("The connection has timed out unexpectedly.")},
        {"drops cleanly", "drop-after", 1.0, std::nullopt, {{2, {connected}}, {1, {connected, dropped}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the behaviour of one case does not leak into the next through kb.
        sim::GattPeripheral p = kb;
        ASSERT_TRUE(sim::applyGattBehaviour(p, QString::fromLatin1(c.behaviour), c.seconds, c.text));
        // Each pass adds the same identifier again, so the peripheral of the previous pass has to
        // go first. In the first pass there is none to remove.
        gatt().remove(p.identifier, send);
        add(p);
        // Clears what the previous pass's cancel and the removal may have sent, so that only
        // events of this connect are counted.
        events.clear();
        EXPECT_EQ(gatt().connect(central, p.identifier, send), BluetoothPeripheralState::connecting);
        for (const auto& [seconds, expected] : c.steps) {
            model.advance(seconds, send);
            EXPECT_EQ(names(), expected) << "after " << seconds;
        }
        if (!events.empty()) {
            // Events name the central they are meant for, since several can share one radio.
            EXPECT_EQ(events.back().fields.value(QLatin1String(bt::kCentral)).toInteger(), central);
            const QJsonValue error = events.back().fields.value(QLatin1String(bt::kErrorText));
            // Tells a missing error text from an empty one, because a clean drop must carry none.
            EXPECT_EQ(error.isString() ? std::optional<QString>(error.toString()) : std::nullopt, c.lastError);
        }
        // Ends the link or the connect still pending, as in the "never" case, so that the next
        // pass starts from a disconnected state.
        gatt().cancel(central, p.identifier, send);
    }
}

// A connect has no timeout. It stays pending for an hour of simulated time while the peripheral is
// absent, and adding the peripheral completes it without another advance().
TEST_F(GattPeripheralModelTest, AConnectWithoutDelayIsAnsweredAtOnceAndAnAbsentPeripheralConnectsWhenItComes)
{
    kb.connectDelaySeconds = 0;
    // The call returns connecting even with no delay; the connection itself is announced by the
    // event.
    EXPECT_EQ(gatt().connect(central, kb.identifier, send), BluetoothPeripheralState::connecting);
    model.advance(3600, send);
    EXPECT_TRUE(events.empty()) << "nobody there to answer";
    add(kb);
    EXPECT_EQ(names(), std::vector<QString>{QString::fromLatin1(bt::kEventConnected)});
    EXPECT_EQ(gatt().state(central, kb.identifier), BluetoothPeripheralState::connected);
}

TEST_F(GattPeripheralModelTest, OnlyAnEstablishedLinkIsToldItsEnd)
{
    add(kb);
    // A pending connect cancelled, a pending connect of a released central, and one the radio took: all silent.
    gatt().connect(central, kb.identifier, send);
    events.clear();
    // The return value says whether there was an established link to end. For a connect still
    // pending it is false, and no event follows.
    EXPECT_FALSE(gatt().cancel(central, kb.identifier, send));
    EXPECT_TRUE(events.empty()) << "a cancelled pending connect is told nothing";
    const qint64 other = model.createCentral(7);
    gatt().connect(other, kb.identifier, send);
    // Releasing a central takes its pending connect along, so nothing may be sent to it later.
    ASSERT_TRUE(model.releaseCentral(7, other));
    const qint64 third = model.createCentral(8);
    gatt().connect(third, kb.identifier, send);
    // Switching the radio off drops the third central's pending connect, and switching it on again
    // does not bring it back.
    model.setState(platform::BluetoothState::poweredOff, send);
    model.setState(platform::BluetoothState::poweredOn, send);
    events.clear();
    // Far more than the 2 second delay, so any of the three connects that had survived would have
    // been answered by now.
    model.advance(60, send);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(gatt().state(third, kb.identifier), BluetoothPeripheralState::disconnected);

    connectNow();
    // An established link is different: cancel returns true and the central is told. It asked for
    // this itself, so the event has no error text.
    EXPECT_TRUE(gatt().cancel(central, kb.identifier, send));
    ASSERT_EQ(names(), std::vector<QString>{QString::fromLatin1(bt::kEventDisconnected)});
    EXPECT_FALSE(events[0].fields.contains(QLatin1String(bt::kErrorText)));

    // A peripheral that goes away ends its links with an error.
    connectNow();
    gatt().remove(kb.identifier, send);
    ASSERT_EQ(names(), std::vector<QString>{QString::fromLatin1(bt::kEventDisconnected)});
    // Here the central did not ask for the end, and the error text lets it tell a lost link from
    // one it closed.
    EXPECT_TRUE(events[0].fields.value(QLatin1String(bt::kErrorText)).isString());
}

TEST_F(GattPeripheralModelTest, DiscoveryGivesOnlyTheAskedServicesThatExistAndFaultsShowThrough)
{
    // Without maker and model the 180A service has nothing to hold and does not exist, which the
    // discovery and the last read below rely on.
    kb.maker.reset();
    kb.model.reset();
    add(kb);
    EXPECT_FALSE(gatt().discoverServices(central, kb.identifier, {}, send)) << "not connected";
    connectNow();
    // Asking for a service that is not there is no error. Of 180F and 180A, the answer lists just
    // the first.
    ASSERT_TRUE(gatt().discoverServices(central, kb.identifier, {uuid(0x180F), uuid(0x180A)}, send));
    EXPECT_EQ(events.back().fields.value(QLatin1String(bt::kServices)).toArray(), QJsonArray{QStringLiteral("180F")});

    // Two ways to come back without services: discoveryError sends a text and no list, noServices
    // sends neither. A client has to cope with the second although nothing says that it failed.
    struct Case {
        sim::GattFault fault;
        bool listGiven;
        bool errorGiven;
    };
    for (const Case& c :
         {Case{sim::GattFault::discoveryError, false, true}, Case{sim::GattFault::noServices, false, false}}) {
        sim::GattPeripheral faulty = kb;
        faulty.faults = {c.fault};
        // Replacing the description keeps the link up, so the next discovery needs no new connect
        // and already meets the fault.
        ASSERT_TRUE(gatt().replace(faulty, send));
        events.clear();
        ASSERT_TRUE(gatt().discoverServices(central, kb.identifier, {uuid(0x180F)}, send));
        EXPECT_EQ(events.back().fields.value(QLatin1String(bt::kServices)).isArray(), c.listGiven);
        EXPECT_EQ(events.back().fields.contains(QLatin1String(bt::kErrorText)), c.errorGiven);
    }

    sim::GattPeripheral unreadable = kb;
    unreadable.faults = {sim::GattFault::readError};
    ASSERT_TRUE(gatt().replace(unreadable, send));
    events.clear();
    // The call succeeds because the request could be made; the failure arrives in the event, with
    // an error text in place of a value. For a characteristic that does not exist the call itself
    // returns false.
    ASSERT_TRUE(gatt().read(central, kb.identifier, uuid(0x180F), uuid(0x2A19), send));
    EXPECT_FALSE(events.back().fields.contains(QLatin1String(bt::kValue)));
    EXPECT_TRUE(events.back().fields.value(QLatin1String(bt::kErrorText)).isString());
    EXPECT_FALSE(gatt().read(central, kb.identifier, uuid(0x180A), uuid(0x2A24), send)) << "no such characteristic";
}

TEST_F(GattPeripheralModelTest, ChangedValuesReachOnlySubscribedLinksUntilTheServicesChange)
{
    add(kb);
    connectNow();
    // Subscribing depends on the characteristic's own properties, not on the peripheral's notify
    // flag alone.
    EXPECT_FALSE(gatt().setNotify(central, kb.identifier, uuid(0x180A), uuid(0x2A24), true)) << "2A24 cannot notify";
    sim::GattPeripheral changed = kb;
    changed.battery = 50;
    ASSERT_TRUE(gatt().replace(changed, send));
    // The level has changed from 64 to 50, but a link is told only of values it subscribed to. It
    // would have to read to see this one.
    EXPECT_TRUE(events.empty()) << "not subscribed yet";

    ASSERT_TRUE(gatt().setNotify(central, kb.identifier, uuid(0x180F), uuid(0x2A19), true));
    // Two values change in one replacement, and only the subscribed one is reported: one event,
    // for 2A19.
    changed.battery = 49;
    changed.model = QStringLiteral("K2 Pro"); // a value nobody subscribed to
    ASSERT_TRUE(gatt().replace(changed, send));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].fields.value(QLatin1String(bt::kCharacteristic)), QJsonValue(QStringLiteral("2A19")));
    // Values travel as Base64 text inside the JSON event. Decoded, the level of 49 is a single
    // byte.
    EXPECT_EQ(QByteArray::fromBase64(events[0].fields.value(QLatin1String(bt::kValue)).toString().toLatin1()),
              QByteArray(1, 49));

    events.clear();
    // The link itself survives, as the only event is the one about services. It names two
    // invalidated services, those for the battery and for maker and model, since kb has no HID
    // service.
    ASSERT_TRUE(gatt().modifyServices(kb.identifier, send));
    ASSERT_EQ(names(), std::vector<QString>{QString::fromLatin1(bt::kEventServicesModified)});
    EXPECT_EQ(events[0].fields.value(QLatin1String(bt::kInvalidated)).toArray().size(), 2);
    events.clear();
    // The subscription was made on a service that is no longer valid, so a client has to discover
    // and subscribe again before it hears of changes.
    changed.battery = 48;
    ASSERT_TRUE(gatt().replace(changed, send));
    EXPECT_TRUE(events.empty()) << "invalidated services take their subscriptions with them";
}

TEST(GattPeripheralSettingsTest, AScenarioSetsThePeripheralsAndReadsThemBack)
{
    sim::Machine machine;
    // The first entry sets nearly every field, including ones the current connect mode does not
    // use, so that the comparison after the round trip covers them. The second has the fewest: a
    // null name means that the peripheral has none.
    const QJsonArray peripherals = QJsonDocument::fromJson(R"([
        {"identifier": "kb", "name": "Keychron K2", "battery": 64, "notify": true, "status": "charging",
         "maker": "Keychron", "model": "K2", "linked": true, "connect": "fail", "failText": "nope",
         "dropAfterSeconds": 3, "faults": ["read-error"]},
        {"identifier": "8d3c5b0e-7e2a-4f7b-9c1d-2a3b4c5d6e7f", "name": null, "batteryService": false, "hid": true}
    ])")
                                       .array();
    ASSERT_TRUE(machine.set(QStringLiteral("bluetooth.peripherals"), peripherals));
    const auto& list = machine.bluetooth().gatt().peripherals();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].connect, sim::GattConnectMode::fail);
    EXPECT_EQ(list[0].faults, std::set<sim::GattFault>{sim::GattFault::readError});
    EXPECT_EQ(list[1].name, std::nullopt);

    // What the machine writes out must be accepted by another machine and give an equal list, or a
    // saved scenario would lose part of its peripherals.
    const QJsonObject values = sim::MachineSettings::values(machine);
    sim::Machine copy;
    ASSERT_TRUE(
        copy.set(QStringLiteral("bluetooth.peripherals"), values.value(QStringLiteral("bluetooth.peripherals"))));
    EXPECT_EQ(copy.bluetooth().gatt().peripherals(), list);

    const QJsonObject status = machine.status().value(QStringLiteral("bluetooth")).toObject();
    EXPECT_EQ(status.value(QLatin1String(bt::kPeripherals)).toArray().size(), 2);

    // In order: no identifier, a level that does not fit into one byte, an unknown status, an
    // unknown fault, an unknown field, and the same identifier twice. Levels from 101 to 255 are
    // not on this list, as the model can send them.
    const char* refused[] = {
        R"([{"name": "no identifier"}])",
        R"([{"identifier": "kb", "battery": 256}])",
        R"([{"identifier": "kb", "status": "full"}])",
        R"([{"identifier": "kb", "faults": ["gremlins"]}])",
        R"([{"identifier": "kb", "colour": "red"}])",
        R"([{"identifier": "kb"}, {"identifier": "kb"}])",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(machine.set(QStringLiteral("bluetooth.peripherals"), QJsonDocument::fromJson(json).array()));
    }
    // A list is taken whole or not at all. The two peripherals set earlier are still there after
    // six refusals.
    EXPECT_EQ(machine.bluetooth().gatt().peripherals().size(), 2u) << "a refused list leaves the old one";
}

TEST(GattCommandTest, CommandsBecomeTheirRequests)
{
    // The parser turns the short name into its UUID, so the requests below carry the full form
    // although the commands say "kb".
    const QString kb = sim::gattPeripheralIdentifier(QStringLiteral("kb")).toString(QUuid::WithoutBraces);
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        QString arguments;
    };
    // The expected text has its keys in sorted order, whatever the order of the options. Some
    // words change on the way: --no-battery-service becomes "batteryService":false, status=none
    // becomes null, and "up" becomes true. After "fail" the next word is the error text, whereas
    // "drop-after" takes the seconds first.
    const Case cases[] = {
        {{"gatt"}, "gatt.list", QStringLiteral("{}")},
        {{"gatt", "add", "kb", "--name", "K2", "--battery", "64", "--notify", "--status", "charging", "--maker", "M",
          "--model", "X", "--hid", "--no-battery-service", "--linked"},
         "gatt.add",
         QStringLiteral(R"({"battery":64,"batteryService":false,"hid":true,"linked":true,"maker":"M","model":"X",)"
                        R"("name":"K2","notify":true,"peripheral":"%1","status":"charging"})")
             .arg(kb)},
        {{"gatt", "set", "kb", "battery=12", "status=none", "model=K3"},
         "gatt.set",
         QStringLiteral(R"({"battery":12,"model":"K3","peripheral":"%1","status":null})").arg(kb)},
        {{"gatt", "link", "kb", "up"}, "gatt.link", QStringLiteral(R"({"linked":true,"peripheral":"%1"})").arg(kb)},
        {{"gatt", "behave", "kb", "drop-after", "4", "Timed out"},
         "gatt.behave",
         QStringLiteral(R"({"behaviour":"drop-after","peripheral":"%1","seconds":4,"text":"Timed out"})").arg(kb)},
        {{"gatt", "behave", "kb", "fail", "Refused"},
         "gatt.behave",
         QStringLiteral(R"({"behaviour":"fail","peripheral":"%1","text":"Refused"})").arg(kb)},
        {{"gatt", "behave", "kb", "modify-services"},
         "gatt.behave",
         QStringLiteral(R"({"behaviour":"modify-services","peripheral":"%1"})").arg(kb)},
        {{"gatt", "remove", "kb"}, "gatt.remove", QStringLiteral(R"({"peripheral":"%1"})").arg(kb)},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        SCOPED_TRACE(args.join(u' ').toStdString());
        const auto parsed = sim::parseSimCommand(args);
        ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(QString::fromUtf8(compact(parsed.value().arguments)), c.arguments);
    }

    // What the parser has to catch before anything is sent: missing peripherals or option values,
    // values out of range, unknown words, "set" without a usable field=value pair, connect-after
    // without its seconds, a drop after 0 seconds, and "fail" without a text.
    const std::initializer_list<const char*> refused[] = {
        {"gatt", "add"},
        {"gatt", "add", "kb", "--battery", "300"},
        {"gatt", "add", "kb", "--status", "full"},
        {"gatt", "add", "kb", "--name"},
        {"gatt", "add", "kb", "--volume", "3"},
        {"gatt", "set", "kb"},
        {"gatt", "set", "kb", "battery"},
        {"gatt", "set", "kb", "colour=red"},
        {"gatt", "link", "kb", "sideways"},
        {"gatt", "behave", "kb", "connect-after"},
        {"gatt", "behave", "kb", "drop-after", "0"},
        {"gatt", "behave", "kb", "fail"},
        {"gatt", "behave", "kb", "gremlins"},
        {"gatt", "remove"},
    };
    for (const auto& c : refused) {
        const QStringList args = words(c);
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_FALSE(sim::parseSimCommand(args).ok());
    }
    EXPECT_TRUE(sim::simUsage().contains(QStringLiteral("gatt behave UUID")));
}

using GattCommandsOverTheSocketTest = testing_support::SimSocketTest;

// Every peripheral command reaches the model intact through the envelope, which has an "id" of its own.
TEST_F(GattCommandsOverTheSocketTest, EachPeripheralCommandReachesTheRunningSimulator)
{
    // Declared before the channel, so the connection is closed before the server goes away.
    testing_support::SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath());
    const auto send = [&channel](std::initializer_list<const char*> args) {
        return testing_support::sendCommand(channel, args);
    };
    // The commands build on each other, each changing part of the same peripheral. The reply to
    // the last one describes all peripherals, so a single check covers what the whole sequence
    // left behind.
    send({"gatt", "add", "kb", "--name", "Keychron K2", "--battery", "64", "--maker", "Keychron"});
    send({"gatt", "set", "kb", "battery=12", "model=K2"});
    send({"gatt", "link", "kb", "up"});
    send({"gatt", "behave", "kb", "drop-after", "4", "Timed out"});
    const QJsonObject state = send({"gatt", "behave", "kb", "empty-level"});
    const QJsonObject kb = state.value(QLatin1String(bt::kPeripherals)).toArray().at(0).toObject();
    EXPECT_EQ(kb.value(QLatin1String(bt::kIdentifier)),
              QJsonValue(sim::gattPeripheralIdentifier(QStringLiteral("kb")).toString(QUuid::WithoutBraces)));
    // The level from "set" has replaced the 64 given to "add".
    EXPECT_EQ(kb.value(QLatin1String(bt::kBattery)), QJsonValue(12));
    EXPECT_EQ(kb.value(QLatin1String(bt::kModelNumber)), QJsonValue(QStringLiteral("K2")));
    EXPECT_EQ(kb.value(QLatin1String(bt::kLinked)), QJsonValue(true));
    // The later empty-level command adds a fault without resetting the drop behaviour set before
    // it.
    EXPECT_EQ(kb.value(QLatin1String(bt::kDropText)), QJsonValue(QStringLiteral("Timed out")));
    EXPECT_EQ(kb.value(QLatin1String(bt::kFaults)).toArray(), QJsonArray{QStringLiteral("empty-level")});
    send({"gatt", "remove", "kb"});
    // The bare command only lists, so it shows that the removal took effect in the simulator and
    // not just in the reply to "remove".
    EXPECT_TRUE(send({"gatt"}).value(QLatin1String(bt::kPeripherals)).toArray().isEmpty());
}
