/*
 * Checks the simulated Bluetooth radio from the model up to the command line. In the model tests a
 * process creates a central, starts a scan with it, and advance() sends discovery events for the
 * advertisers that have fallen due; Events records them. JSON descriptions become advertisers
 * through advertiserFromJson, and readable pairing levels become manufacturer bytes through
 * encodePairing. Later tests reach the same model through machine settings, through requests on an
 * in-process channel, and through parsed commands sent over a socket.
 */
#include "sim/BluetoothModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/MachineSettings.h"
#include "sim/SimServerThread.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "CommandWords.h"
#include "SimCommandCall.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BluetoothState;
namespace bt = platform::simproto::bluetooth;

namespace {

using testing_support::words;

// Keys come out sorted, because QJsonObject keeps them that way. Expected strings must therefore
// list theirs alphabetically, also inside nested objects.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty object and no error, so a typo in a test's JSON shows up
// later as a missing field.
QJsonObject parseObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The events a model sent, by name, with the central they named.
struct Events {
    // The returned function holds a pointer to this object, which must outlive its use. Assigning
    // a new value to the object clears the record but keeps such functions valid.
    sim::BluetoothModel::Send send()
    {
        return [this](const QString& event, const QJsonObject& fields) {
            names.push_back(event);
            // Pushed for every event, so that centrals stays in step with names. An event that
            // names no central is recorded as 0.
            centrals.push_back(fields.value(QLatin1String(bt::kCentral)).toInteger());
            last = fields;
        };
    }
    int count(const char* event) const
    {
        return static_cast<int>(std::count(names.begin(), names.end(), QString::fromLatin1(event)));
    }
    std::vector<QString> names;
    std::vector<qint64> centrals;
    QJsonObject last;
};

// The id also serves as the name, and the manufacturer bytes are the same for each advertiser made
// here, so tests tell them apart by their id or the identifier derived from it.
sim::BluetoothAdvertiser advertiser(const QString& id, double interval = 1)
{
    sim::BluetoothAdvertiser a;
    a.id = id;
    a.name = id;
    a.manufacturerData = QByteArray::fromHex("4c000719010e202b9715");
    a.intervalSeconds = interval;
    return a;
}

} // namespace

// --- the model ----------------------------------------------------------------------------------------------------

TEST(BluetoothModelTest, AnAdvertiserIsHeardOncePerIntervalAndAtMostOncePerStep)
{
    sim::BluetoothModel model;
    Events events;
    const qint64 central = model.createCentral(7);
    ASSERT_TRUE(model.addAdvertiser(advertiser(QStringLiteral("slow"), 2.5), events.send()));
    ASSERT_TRUE(model.startScan(7, central, true, events.send()));
    EXPECT_EQ(events.count(bt::kEventDiscovered), 1) << "at once when the scan starts";

    // With an interval of 2.5 s the due times are 2.5, 5 and so on from the start of the scan. The
    // steps reach 1, 2 and 3 s, where the second event comes, then 4.9 s with nothing new and 5.1
    // s with the third. Hearing one late at 3 s did not move the next to 5.5 s. The step of 1000 s
    // spans many intervals but brings one event, since missed ones are not made up.
    const struct {
        double step;
        int heard; // in all, after the step
    } steps[] = {{1, 1}, {1, 1}, {1, 2}, {1.9, 2}, {0.2, 3}, {1000, 4}, {2.5, 5}};
    for (const auto& s : steps) {
        model.advance(s.step, events.send());
        EXPECT_EQ(events.count(bt::kEventDiscovered), s.heard) << "after a step of " << s.step;
    }
    EXPECT_EQ(events.last.value(QLatin1String(bt::kCentral)).toInteger(), central);
}

TEST(BluetoothModelTest, WhatACentralHearsAtOneMomentIsOneEventInTheAdvertisersOrder)
{
    sim::BluetoothModel model;
    Events events;
    const qint64 first = model.createCentral(7);
    const qint64 second = model.createCentral(8);
    auto away = advertiser(QStringLiteral("away"));
    away.inRange = false;
    // The advertiser out of range is added between the two others, so the expected order also
    // shows that it is skipped without disturbing its neighbours.
    for (const auto& a : {advertiser(QStringLiteral("one")), away, advertiser(QStringLiteral("two")),
                          advertiser(QStringLiteral("slow"), 2)})
        ASSERT_TRUE(model.addAdvertiser(a, events.send()));
    // Reads the last event only. Where two centrals hear something in one step, this is what the
    // second was told.
    const auto identifiers = [&events] {
        QStringList heard;
        for (const QJsonValue& d : events.last.value(QLatin1String(bt::kDiscoveries)).toArray())
            heard << d.toObject().value(QLatin1String(bt::kIdentifier)).toString();
        return heard;
    };
    // A second advertiser built from the same id has the same identifier, so the expected values
    // need no access to those the model holds.
    const QString one = advertiser(QStringLiteral("one")).identifier().toString(QUuid::WithoutBraces);
    const QString two = advertiser(QStringLiteral("two")).identifier().toString(QUuid::WithoutBraces);
    const QString slow = advertiser(QStringLiteral("slow")).identifier().toString(QUuid::WithoutBraces);

    ASSERT_TRUE(model.startScan(7, first, true, events.send()));
    EXPECT_EQ(events.count(bt::kEventDiscovered), 1) << "the scan's start hears every advertiser in range at once";
    EXPECT_EQ(identifiers(), (QStringList{one, two, slow}));

    ASSERT_TRUE(model.startScan(8, second, true, events.send()));
    // Drops the events from the start of both scans, so that the counts below cover the steps
    // alone.
    events = {};
    model.advance(1, events.send());
    EXPECT_EQ(events.centrals, (std::vector<qint64>{first, second})) << "one event a central";
    EXPECT_EQ(identifiers(), (QStringList{one, two})) << "the slow one is not due yet";
    model.advance(1, events.send());
    // Two centrals over two steps make four events. The slow advertiser's interval of 2 s is now
    // over, and it joins the others' event instead of causing one of its own.
    EXPECT_EQ(events.count(bt::kEventDiscovered), 4);
    EXPECT_EQ(identifiers(), (QStringList{one, two, slow}));
}

TEST(BluetoothModelTest, OutOfRangeOffOrNotScanningHearsNothing)
{
    sim::BluetoothModel model;
    Events events;
    const qint64 central = model.createCentral(7);
    auto away = advertiser(QStringLiteral("away"));
    away.inRange = false;
    ASSERT_TRUE(model.addAdvertiser(away, events.send()));
    ASSERT_TRUE(model.addAdvertiser(advertiser(QStringLiteral("near")), events.send()));
    model.advance(5, events.send());
    EXPECT_EQ(events.count(bt::kEventDiscovered), 0) << "no scan yet";

    ASSERT_TRUE(model.startScan(7, central, true, events.send()));
    EXPECT_EQ(events.count(bt::kEventDiscovered), 1);
    model.setState(BluetoothState::poweredOff, events.send());
    EXPECT_EQ(events.count(bt::kEventStateChanged), 1);
    // Switching the radio off ends the scan and does not merely pause its events.
    EXPECT_FALSE(model.isScanning(central));
    model.advance(5, events.send());
    // The result tells whether this process holds the central, not whether a scan is running;
    // isScanning answers that.
    EXPECT_TRUE(model.startScan(7, central, true, events.send())) << "the central is held";
    EXPECT_FALSE(model.isScanning(central)) << "but a scan while off is ignored";
    // Still the one event from the first scan: neither the step while off nor the ignored start
    // added another.
    EXPECT_EQ(events.count(bt::kEventDiscovered), 1);
}

TEST(BluetoothModelTest, CentralsBelongToTheirProcess)
{
    sim::BluetoothModel model;
    Events events;
    const qint64 a = model.createCentral(1);
    const qint64 b = model.createCentral(2);
    EXPECT_NE(a, b);
    // The central exists but belongs to process 1, so process 2 can neither scan with it nor
    // release it.
    EXPECT_FALSE(model.startScan(2, a, true, events.send()));
    EXPECT_FALSE(model.releaseCentral(2, a));
    model.setState(BluetoothState::resetting, events.send());
    // The whole record is compared, so this also shows that the refused calls above sent nothing.
    EXPECT_EQ(events.centrals, (std::vector<qint64>{a, b})) << "the radio is told to every central";

    model.releaseAllOf(1);
    EXPECT_EQ(model.toJson().value(QLatin1String(bt::kCentrals)).toArray().size(), 1);
    EXPECT_TRUE(model.releaseCentral(2, b));
    // Both earlier centrals are released by now, so the numbering has to go on even when none is
    // left.
    EXPECT_GT(model.createCentral(1), b) << "refs are never reused";
}

TEST(BluetoothModelTest, ThePeripheralIdentifierFollowsTheAdvertiserId)
{
    EXPECT_EQ(advertiser(QStringLiteral("pods")).identifier(), advertiser(QStringLiteral("pods")).identifier());
    EXPECT_NE(advertiser(QStringLiteral("pods")).identifier(), advertiser(QStringLiteral("buds")).identifier());
    EXPECT_FALSE(advertiser(QStringLiteral("pods")).identifier().isNull());
}

TEST(BluetoothModelTest, ThePairingFormEncodesTheBytesTheBudsSend)
{
    sim::PairingAdvert worked; // the decoder's worked example, without its bytes 3 and 4 and the status's low bits
    worked.modelId = 0x0E20;
    worked.left = 90;
    worked.right = 70;
    worked.caseLevel = 50;
    worked.leftCharging = true;
    worked.swap = true;
    const auto bytes = sim::encodePairing(worked);
    ASSERT_TRUE(bytes.ok());
    // The levels share byte 8, one nibble each in tens of percent: left 90 and right 70 give 0x97,
    // with left in the high nibble because swap is set. Only the first ten bytes are compared; the
    // next line checks the full length.
    EXPECT_EQ(bytes.value().first(10).toHex(), QByteArray("4c000719010e202b9715"));
    EXPECT_EQ(bytes.value().size(), 29);

    worked.swap = false;
    EXPECT_EQ(sim::encodePairing(worked).value().at(8), '\x79') << "left in the low nibble";
    worked.left.reset();
    // swap is still off, so the missing left reading fills the low nibble with 15 while right
    // keeps its 7.
    EXPECT_EQ(sim::encodePairing(worked).value().at(8), '\x7f') << "no reading is 15";
    // Levels end at 100. One above is refused, not clamped.
    worked.right = 101;
    EXPECT_FALSE(sim::encodePairing(worked).ok());

    // A model may be given by name or as hexadecimal digits, with or without 0x. "2420" is
    // therefore 0x2420 and not a decimal number, and five digits are more than an id can hold.
    EXPECT_EQ(sim::pairingModelId(QStringLiteral("airpodsPro2")).value(), 0x1420);
    EXPECT_EQ(sim::pairingModelId(QStringLiteral("0x0320")).value(), 0x0320);
    EXPECT_EQ(sim::pairingModelId(QStringLiteral("2420")).value(), 0x2420);
    EXPECT_FALSE(sim::pairingModelId(QStringLiteral("powerbeatsPro")).ok()) << "no model id sends that kind";
    EXPECT_FALSE(sim::pairingModelId(QStringLiteral("0x12345")).ok());
}

TEST(BluetoothModelTest, AChangeTouchesOnlyTheFieldsGiven)
{
    const auto added = sim::advertiserFromJson(parseObject(
        R"({"id":"pods","name":"AirPods","pairing":{"model":"airpodsPro2","left":80,"right":60,"case":40,
            "charging":["case"],"swap":true},"intervalSeconds":2})"));
    ASSERT_TRUE(added.ok()) << added.error().toStdString();

    // The second argument is the advertiser to change. With it neither an id nor a model has to be
    // given, since both come from the existing one.
    const auto levels = sim::advertiserFromJson(parseObject(R"({"pairing":{"left":30}})"), &added.value());
    ASSERT_TRUE(levels.ok()) << levels.error().toStdString();
    // The expected value is the old pairing with one level replaced. The manufacturer bytes must
    // be encoded again from it, or they would still carry the old 80.
    sim::PairingAdvert expected = *added.value().pairing;
    expected.left = 30;
    EXPECT_EQ(levels.value().pairing, expected);
    EXPECT_EQ(levels.value().manufacturerData, sim::encodePairing(expected).value());
    EXPECT_EQ(levels.value().name, QStringLiteral("AirPods"));
    EXPECT_EQ(levels.value().intervalSeconds, 2);

    // An explicit null removes the name, whereas leaving the key out, as in the change before,
    // keeps it. Raw bytes replace the encoded ones and drop the pairing they came from.
    const auto unnamed = sim::advertiserFromJson(parseObject(R"({"name":null,"hex":"4c00"})"), &levels.value());
    ASSERT_TRUE(unnamed.ok());
    EXPECT_EQ(unnamed.value().name, std::nullopt);
    EXPECT_EQ(unnamed.value().manufacturerData, QByteArray::fromHex("4c00"));
    EXPECT_FALSE(unnamed.value().pairing) << "raw bytes have no readable form";
    EXPECT_FALSE(sim::advertiserFromJson(parseObject(R"({"pairing":{"left":30}})"), &unnamed.value()).ok())
        << "levels alone need a model to go with";
}

TEST(BluetoothModelTest, MalformedAdvertisersAreRefusedWithTheReason)
{
    // reason is a fragment that the error must contain, so the rest of the wording may change.
    // Most cases break a single rule, which ties the message to its cause.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"name":"x","hex":"4c00"})", "needs an \"id\""},
        {R"({"id":"x"})", "needs \"hex\" or \"pairing\""},
        {R"({"id":"x","hex":"4c0","name":"x"})", "hex"},
        {R"({"id":"x","hex":"zz"})", "hex"},
        {R"({"id":"x","hex":"4c00","pairing":{"model":"airpods"}})", "not both"},
        {R"({"id":"x","pairing":{"left":50}})", "needs a \"model\""},
        {R"({"id":"x","pairing":{"model":"airpods","left":101}})", "\"left\""},
        {R"({"id":"x","pairing":{"model":"airpods","case":"full"}})", "\"case\""},
        {R"({"id":"x","pairing":{"model":"airpods","charging":["lid"]}})", "lid"},
        {R"({"id":"x","pairing":{"model":"nonsense"}})", "unknown model"},
        {R"({"id":"x","hex":"4c00","intervalSeconds":0})", "intervalSeconds"},
        {R"({"id":"x","hex":"4c00","rssi":-40})", "unknown field \"rssi\""},
        {R"({"id":"x","name":5,"hex":"4c00"})", "\"name\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = sim::advertiserFromJson(parseObject(c.json));
        // Stops before error() is read, which has a meaning only for a refused input.
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().contains(QString::fromUtf8(c.reason))) << result.error().toStdString();
    }
}

// --- the machine: settings, status, requests ---------------------------------------------------------------------

TEST(BluetoothModelTest, AScenarioSetsTheRadioThePermissionAndTheAdvertisers)
{
    sim::Machine machine;
    ASSERT_TRUE(machine.set(QStringLiteral("bluetooth.state"), QStringLiteral("poweredOff")));
    ASSERT_TRUE(machine.set(QStringLiteral("bluetooth.authorization"), QStringLiteral("denied")));
    const QJsonArray advertisers = QJsonDocument::fromJson(R"([
        {"id": "pods", "name": "AirPods Pro", "pairing": {"model": "airpodsPro2", "left": 80, "right": 70,
         "case": "none", "charging": ["left"]}},
        {"id": "stranger", "hex": "4c0010050100000000", "intervalSeconds": 0.5, "inRange": false}
    ])")
                                       .array();
    ASSERT_TRUE(machine.set(QStringLiteral("bluetooth.advertisers"), advertisers));
    EXPECT_EQ(machine.bluetooth().state(), BluetoothState::poweredOff);
    // The setting is given as text, while the model keeps a number: "denied" is 2.
    EXPECT_EQ(machine.bluetooth().authorization(), 2);
    ASSERT_EQ(machine.bluetooth().advertisers().size(), 2u);
    // A name left out stays absent and does not become an empty string.
    EXPECT_EQ(machine.bluetooth().advertisers()[1].name, std::nullopt);

    // What the settings read back is what they take.
    const QJsonObject values = sim::MachineSettings::values(machine);
    // A second machine starts without this list, so equal advertisers prove that the written form
    // carries everything the comparison covers, including the interval, the range and the pairing.
    sim::Machine copy;
    ASSERT_TRUE(
        copy.set(QStringLiteral("bluetooth.advertisers"), values.value(QStringLiteral("bluetooth.advertisers"))));
    EXPECT_EQ(copy.bluetooth().advertisers(), machine.bluetooth().advertisers());
    EXPECT_EQ(values.value(QStringLiteral("bluetooth.state")), QJsonValue(QStringLiteral("poweredOff")));

    // Status shows the radio, the permission, the centrals and the advertisers.
    const QJsonObject status = machine.status().value(QStringLiteral("bluetooth")).toObject();
    EXPECT_EQ(status.value(QLatin1String(bt::kAuthorization)), QJsonValue(QStringLiteral("denied")));
    EXPECT_EQ(status.value(QLatin1String(bt::kAdvertisers)).toArray().size(), 2);

    // "on" is a word of the command line, where it is turned into "poweredOn" before it is sent.
    // The setting takes the state's full name.
    EXPECT_FALSE(machine.set(QStringLiteral("bluetooth.state"), QStringLiteral("on")));
    // Two entries share an id, which refuses the list as a whole; the first is not kept.
    EXPECT_FALSE(machine.set(QStringLiteral("bluetooth.advertisers"),
                             QJsonDocument::fromJson(R"([{"id":"a","hex":"4c"},{"id":"a","hex":"4c"}])").array()));
    EXPECT_EQ(machine.bluetooth().advertisers().size(), 2u) << "a refused list leaves the old one";
}

TEST(BluetoothModelTest, TheCliRequestsChangeTheAdvertisersAndAnswerWithTheState)
{
    sim::InProcessChannel channel(std::make_unique<sim::Machine>());
    // Requests name the advertiser under "advertiser", where the settings' list has "id".
    const auto call = [&channel](const char* op, const char* json) {
        return channel.call(QString::fromLatin1(op), parseObject(json));
    };
    ASSERT_TRUE(call(bt::kAdd, R"({"advertiser":"pods","name":"Pods","pairing":{"model":"airpods","left":50}})"));
    EXPECT_FALSE(call(bt::kAdd, R"({"advertiser":"pods","hex":"4c00"})")) << "one id once";
    ASSERT_TRUE(call(bt::kSet, R"({"advertiser":"pods","pairing":{"case":20}})"));
    // The reply holds the whole Bluetooth state, so this one answer also shows the case level that
    // the set request before it changed.
    const auto out = call(bt::kRange, R"({"advertiser":"pods","inRange":false})");
    ASSERT_TRUE(out);
    const QJsonObject pods = out.value().toObject().value(QLatin1String(bt::kAdvertisers)).toArray().at(0).toObject();
    EXPECT_EQ(pods.value(QLatin1String(bt::kInRange)), QJsonValue(false));
    EXPECT_EQ(pods.value(QLatin1String(bt::kPairing)).toObject().value(QLatin1String(bt::kCase)), QJsonValue(20));
    EXPECT_FALSE(call(bt::kSet, R"({"advertiser":"nobody","name":"x"})"));
    EXPECT_FALSE(call(bt::kSet, R"({"advertiser":"pods","id":"other"})")) << "an id does not change";
    EXPECT_FALSE(call(bt::kPower, R"({"state":"sideways"})"));
    EXPECT_FALSE(call(bt::kSetAuthorization, R"({"authorization":"maybe"})"));
    ASSERT_TRUE(call(bt::kRemove, R"({"advertiser":"pods"})"));
    // Removing an advertiser that is no longer there is an error and not a silent success.
    EXPECT_FALSE(call(bt::kRemove, R"({"advertiser":"pods"})"));
}

// --- the command line ---------------------------------------------------------------------------------------------

TEST(BluetoothModelTest, CommandsBecomeTheirRequests)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        const char* arguments;
    };
    // Flags such as --left or --swap are gathered into one pairing object, and --charging is split
    // at its commas. A flag that was not given leaves no key behind, which lets "set" change one
    // level alone, and --no-name becomes an explicit null. The level "none" stays a string.
    const Case cases[] = {
        {{"bt"}, "bt.status", "{}"},
        {{"ble"}, "bt.status", "{}"},
        {{"bt", "power", "on"}, "bt.power", R"({"state":"poweredOn"})"},
        {{"bt", "power", "off"}, "bt.power", R"({"state":"poweredOff"})"},
        {{"bt", "power", "unsupported"}, "bt.power", R"({"state":"unsupported"})"},
        {{"bt", "auth", "denied"}, "bt.auth", R"({"authorization":"denied"})"},
        {{"ble", "add", "pods", "--name", "AirPods Pro", "--hex", "4c000719"},
         "ble.add",
         R"({"advertiser":"pods","hex":"4c000719","name":"AirPods Pro"})"},
        {{"ble", "add", "pods", "--name", "P", "--pairing", "airpodsPro2", "--left", "80", "--right", "none", "--case",
          "40", "--charging", "left,case", "--swap", "--interval", "0.5"},
         "ble.add",
         R"({"advertiser":"pods","intervalSeconds":0.5,"name":"P","pairing":{"case":40,"charging":["left","case"],)"
         R"("left":80,"model":"airpodsPro2","right":"none","swap":true}})"},
        {{"ble", "set", "pods", "--left", "30", "--no-name"},
         "ble.set",
         R"({"advertiser":"pods","name":null,"pairing":{"left":30}})"},
        {{"ble", "set", "pods", "--no-swap"}, "ble.set", R"({"advertiser":"pods","pairing":{"swap":false}})"},
        {{"ble", "range", "pods", "out"}, "ble.range", R"({"advertiser":"pods","inRange":false})"},
        {{"ble", "remove", "pods"}, "ble.remove", R"({"advertiser":"pods"})"},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        SCOPED_TRACE(args.join(u' ').toStdString());
        const auto parsed = sim::parseSimCommand(args);
        ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().kind, sim::SimCommand::Kind::request);
        EXPECT_EQ(parsed.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(compact(parsed.value().arguments), QByteArray(c.arguments));
    }
}

TEST(BluetoothModelTest, MalformedCommandsAreRefused)
{
    // "add" needs either --hex or --pairing and never both, so levels without a model are refused
    // here although "set" accepts them. --no-name belongs to "set" alone. Other rows lack a value
    // or give an unknown word, an unknown flag or an interval of 0.
    const std::initializer_list<const char*> cases[] = {
        {"bt", "power"},
        {"bt", "power", "sideways"},
        {"bt", "auth"},
        {"ble", "add", "pods", "--name", "P"},
        {"ble", "add", "pods", "--left", "50"},
        {"ble", "add", "pods", "--hex", "4c00", "--pairing", "airpods"},
        {"ble", "add", "pods", "--pairing", "airpods", "--left", "half"},
        {"ble", "add", "pods", "--hex"},
        {"ble", "add", "pods", "--hex", "4c00", "--interval", "0"},
        {"ble", "add", "pods", "--hex", "4c00", "--no-name"},
        {"ble", "set", "pods", "--volume", "3"},
        {"ble", "range", "pods", "sideways"},
        {"ble", "remove"},
    };
    for (const auto& c : cases) {
        const QStringList args = words(c);
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_FALSE(sim::parseSimCommand(args).ok());
    }
    EXPECT_TRUE(sim::simUsage().contains(QStringLiteral("ble add ID")));
}

using BluetoothCommandsOverTheSocketTest = testing_support::SimSocketTest;

// The wire's envelope has an "id" of its own: every advertiser command must reach the model intact.
TEST_F(BluetoothCommandsOverTheSocketTest, EachAdvertiserCommandReachesTheRunningSimulator)
{
    testing_support::SimServerThread server(runtime());
    // Stops if the server did not start, since the commands below would then fail for a reason
    // that has nothing to do with them.
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath());
    const auto send = [&channel](std::initializer_list<const char*> args) {
        return testing_support::sendCommand(channel, args);
    };
    send({"ble", "add", "pods", "--name", "AirPods", "--pairing", "airpods", "--left", "50", "--right", "40", "--case",
          "none"});
    send({"ble", "set", "pods", "--right", "90", "--no-name"});
    send({"ble", "range", "pods", "out"});
    send({"bt", "power", "off"});
    // The answer to the last change carries the full state, so the checks below cover the four
    // commands before it as well.
    const QJsonObject state = send({"bt", "auth", "restricted"});
    const QJsonObject pods = state.value(QLatin1String(bt::kAdvertisers)).toArray().at(0).toObject();
    EXPECT_EQ(pods.value(QLatin1String(bt::kAdvertiserId)), QJsonValue(QStringLiteral("pods")));
    // A default QJsonValue is null and differs from the undefined value of a missing key, so the
    // removed name must arrive as an explicit null.
    EXPECT_EQ(pods.value(QLatin1String(bt::kName)), QJsonValue());
    EXPECT_EQ(pods.value(QLatin1String(bt::kInRange)), QJsonValue(false));
    // The 90 from "set" has replaced the 40 given with "add", so the change took effect in the
    // running server.
    EXPECT_EQ(pods.value(QLatin1String(bt::kPairing)).toObject().value(QLatin1String(bt::kRight)), QJsonValue(90));
    EXPECT_EQ(state.value(QLatin1String(bt::kState)), QJsonValue(QStringLiteral("poweredOff")));
    EXPECT_EQ(state.value(QLatin1String(bt::kAuthorization)), QJsonValue(QStringLiteral("restricted")));
    send({"ble", "remove", "pods"});
    EXPECT_TRUE(send({"bt"}).value(QLatin1String(bt::kAdvertisers)).toArray().isEmpty());
}
