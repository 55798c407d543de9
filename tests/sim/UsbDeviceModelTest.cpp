// The simulated Mac's USB devices: the usb commands, the registry entries of the two USB classes, the notifications
// their coming and going fire on a registry notification port, the setting and the scenario built on them.

#include "sim/UsbDeviceModel.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimRegistry.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"
#include "support/QueueSettling.h"

#include "CommandWords.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using platform::RegistryEntryId;
using platform::Value;
using sim::Machine;

namespace {

using testing_support::words;

// The two classes a device can be entered under. --in picks one or both, and a device attached
// without it goes under the host class only.
const QString kHost = QStringLiteral("IOUSBHostDevice");
const QString kLegacy = QStringLiteral("IOUSBDevice");

// QJsonObject keeps its keys sorted, so this text does not depend on the order of the options, and
// the expected strings below have to list their keys alphabetically.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(UsbCommand, EachFormBecomesItsRequest)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        const char* arguments;
    };
    // Ids may be hex or decimal and arrive as plain numbers: 0x0781 becomes 1921. A location is
    // read as hex with or without 0x and padded to eight digits, so 2a becomes 0x0000002a. Options
    // left out do not appear in the arguments, while an empty name is passed on as an empty
    // string.
    const Case cases[] = {
        {{"usb"}, "usb.list", "{}"},
        {{"usb", "list"}, "usb.list", "{}"},
        {{"usb", "attach", "--name", "USB Drive", "--vid", "0x0781", "--pid", "21891", "--class", "0", "--power", "224",
          "--location", "14100000", "--in", "both"},
         "usb.attach",
         R"({"class":0,"in":"both","location":"0x14100000","name":"USB Drive","pid":21891,"power":224,"vid":1921})"},
        {{"usb", "attach", "--vid", "1", "--pid", "2", "--name", ""}, "usb.attach", R"({"name":"","pid":2,"vid":1})"},
        {{"usb", "detach", "0x14100000"}, "usb.detach", R"({"location":"0x14100000"})"},
        {{"usb", "detach", "2a"}, "usb.detach", R"({"location":"0x0000002a"})"},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(args);
        ASSERT_TRUE(command) << command.error().toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(compact(command.value().arguments), QByteArray(c.arguments));
    }
}

TEST(UsbCommand, HelpListsEveryForm)
{
    const QString help = sim::simUsage();
    // The pieces are looked for one by one, so the usage text may wrap or indent the attach form
    // between them.
    for (const char* line : {"usb [list]", "usb attach --name N --vid V --pid P [--class C] [--power UNITS]",
                             "[--location HEX]", "[--in host|legacy|both]", "usb detach LOCATION"})
        EXPECT_TRUE(help.contains(QLatin1String(line))) << line;
}

// One simulated Mac in this process with one client's registry, as the app reads it.
class UsbDeviceModelTest : public ::testing::Test {
protected:
    // The command line as `ambrel-sim` sends it; the reply, or the parser's or the simulator's error.
    platform::Result<QJsonValue, QString> run(std::initializer_list<const char*> args)
    {
        const auto command = sim::parseSimCommand(words(args));
        // A parser error and a simulator error come back in the same form, so a test can check the
        // text without knowing which side refused the command.
        if (!command) return platform::Result<QJsonValue, QString>::failure(command.error());
        return channel.call(command.value().op, command.value().arguments);
    }
    // A refused command marks the test as failed but does not stop it, because gtest's ASSERT
    // macros work only in functions returning void. The caller then goes on with a null value.
    QJsonValue ok(std::initializer_list<const char*> args)
    {
        const auto reply = run(args);
        EXPECT_TRUE(reply) << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value() : QJsonValue();
    }
    // The entries of a class, by location ID.
    std::map<quint32, RegistryEntryId> entries(const QString& cls)
    {
        std::map<quint32, RegistryEntryId> out;
        // The map keeps one id per location, so a second entry of the same class at the same
        // location would replace the first and lower the size. An entry must have a locationID to
        // be read here; one that does not read as an unsigned number is filed under 0.
        for (const RegistryEntryId id : registry.matchingServices(cls))
            out[static_cast<quint32>(registry.property(id, QStringLiteral("locationID"))->asUInt64().value_or(0))] = id;
        return out;
    }
    // Tests compare two of these snapshots to show that a refused command left the reported state
    // as it was.
    QJsonObject status() { return channel.call(QStringLiteral("status")).value().toObject(); }

    // The order of these members matters: the service is built on the machine, the channel on the
    // service, and the registry on the channel, scheduler and queue. They are constructed top to
    // bottom and destroyed in reverse, so each one outlives what uses it.
    Machine machine;
    sim::MachineService service{machine};
    sim::InProcessChannel channel{service};
    platform::ManualScheduler scheduler;
    // Where the notification port's requests are sent from, so a test lets them reach the simulator.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.registry"));
    platform::SimRegistry registry{channel, scheduler, requests};
};

TEST_F(UsbDeviceModelTest, AnAttachedDeviceShowsUnderTheClassesItIsIn)
{
    struct Case {
        const char* in;
        bool host;
        bool legacy;
    };
    const Case cases[] = {{"host", true, false}, {"legacy", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // No --location is given, so the simulator chooses one and the reply is the only way to
        // learn it.
        const QString location = ok({"usb", "attach", "--name", "Drive", "--vid", "0x0781", "--pid", "0x5583",
                                     "--power", "224", "--class", "8", "--in", c.in})
                                     .toString();
        const auto id = sim::parseUsbLocation(location);
        ASSERT_TRUE(id) << qPrintable(location);
        ASSERT_EQ(entries(kHost).count(*id), c.host ? 1u : 0u);
        ASSERT_EQ(entries(kLegacy).count(*id), c.legacy ? 1u : 0u);
        for (const QString& cls : {kHost, kLegacy}) {
            // A class the device is not in has no entry to read, and at() would throw; the two
            // counts above have already checked which classes those are.
            if (!entries(cls).count(*id)) continue;
            const auto properties = registry.properties(entries(cls).at(*id));
            ASSERT_TRUE(properties);
            EXPECT_EQ(properties->at(QStringLiteral("locationID")), Value(static_cast<unsigned>(*id)))
                << "an unsigned 32-bit number";
            EXPECT_EQ(properties->at(QStringLiteral("idVendor")).asInt64(), 0x0781);
            EXPECT_EQ(properties->at(QStringLiteral("idProduct")).asInt64(), 0x5583);
            EXPECT_EQ(properties->at(QStringLiteral("bDeviceClass")).asInt64(), 8);
            EXPECT_EQ(properties->at(QStringLiteral("Requested Power")).asInt64(), 224);
            EXPECT_EQ(properties->at(QStringLiteral("USB Product Name")).asString(), QStringLiteral("Drive"));
            // The product name is under \"USB Product Name\" in both classes, but this second key
            // belongs to the host class entry alone.
            EXPECT_EQ(properties->count(QStringLiteral("kUSBProductString")), cls == kHost ? 1u : 0u);
        }
    }
    // Three devices, each on a location of its own.
    EXPECT_EQ(entries(kHost).size() + entries(kLegacy).size(), 4u);
}

TEST_F(UsbDeviceModelTest, DetachRemovesBothEntriesOfALocationAndRebuildsKeepThem)
{
    ok({"usb", "attach", "--name", "iPhone", "--vid", "0x05ac", "--pid", "0x12a8", "--location", "0x01100000", "--in",
        "both"});
    ok({"usb", "attach", "--name", "Dongle", "--vid", "1", "--pid", "2", "--power", "20"});
    const auto hostBefore = entries(kHost);
    ASSERT_EQ(hostBefore.count(0x01100000), 1u);
    ASSERT_EQ(entries(kLegacy).count(0x01100000), 1u);
    // A device in both classes is two registry entries at one location, each with its own id.
    EXPECT_NE(hostBefore.at(0x01100000), entries(kLegacy).at(0x01100000));

    ok({"set", "battery.percent", "40"}); // rebuilds the registry
    // Compares ids as well as locations: a client holding an id from before the rebuild must still
    // reach the same device.
    EXPECT_EQ(entries(kHost), hostBefore) << "same devices under the same entry ids";

    // Written without 0x and the leading zero, this is still 0x01100000.
    ok({"usb", "detach", "1100000"});
    EXPECT_EQ(entries(kHost).count(0x01100000), 0u);
    // Dongle was attached without --in, so it never had a legacy entry, and removing the iPhone
    // leaves this class empty.
    EXPECT_TRUE(entries(kLegacy).empty());
    EXPECT_EQ(entries(kHost).size(), 1u) << "the other device stays";
    // Asks with the id saved before the detach, so an entry that was merely unlisted but still
    // readable would fail here.
    EXPECT_FALSE(registry.properties(hostBefore.at(0x01100000))) << "the entry is gone";
}

TEST_F(UsbDeviceModelTest, AttachAndDetachFireTheMatchedAndTerminatedNotificationsOfTheirClasses)
{
    ok({"usb", "attach", "--name", "Present", "--vid", "1", "--pid", "1"}); // armed away: never reported
    auto port = registry.createNotificationPort();
    ASSERT_TRUE(port);
    std::vector<std::pair<platform::RegistryNotificationId, std::vector<RegistryEntryId>>> matched, terminated;
    // Both signals are connected before anything is armed, so a notification fired too early would
    // be caught by the empty check below.
    QObject::connect(port.get(), &platform::RegistryNotificationPort::servicesMatched,
                     [&](auto id, const auto& list) { matched.emplace_back(id, list); });
    QObject::connect(port.get(), &platform::RegistryNotificationPort::servicesTerminated,
                     [&](auto id, const auto& list) { terminated.emplace_back(id, list); });
    const auto hostMatched = port->addMatchedNotification(kHost);
    const auto hostGone = port->addTerminatedNotification(kHost);
    const auto legacyMatched = port->addMatchedNotification(kLegacy);
    const auto legacyGone = port->addTerminatedNotification(kLegacy);
    ASSERT_TRUE(hostMatched && hostGone && legacyMatched && legacyGone);
    // The arming requests wait on their own queue. They have to reach the simulator before the
    // next attach, or Phone could count as already present, as the first device does.
    testing_support::settle(*requests, scheduler);
    EXPECT_TRUE(matched.empty());

    ok({"usb", "attach", "--name", "Phone", "--vid", "0x05ac", "--pid", "1", "--location", "0x02100000", "--in",
        "both"});
    testing_support::settle(*requests, scheduler);
    // Both ids are taken while the device is attached, because the check after the detach needs
    // them and entries() no longer lists the location by then.
    const RegistryEntryId host = entries(kHost).at(0x02100000);
    const RegistryEntryId legacy = entries(kLegacy).at(0x02100000);
    using Fired = std::vector<std::pair<platform::RegistryNotificationId, std::vector<RegistryEntryId>>>;
    // The comparison is exact: one notification per class, the host class first, each carrying
    // only the new entry. A repeated report, or one that included the device already present,
    // would fail.
    EXPECT_EQ(matched, (Fired{{*hostMatched, {host}}, {*legacyMatched, {legacy}}}));
    EXPECT_TRUE(terminated.empty());

    // Emptied so that the last check sees only what the detach fires.
    matched.clear();
    ok({"usb", "detach", "0x02100000"});
    testing_support::settle(*requests, scheduler);
    EXPECT_EQ(terminated, (Fired{{*hostGone, {host}}, {*legacyGone, {legacy}}}));
    EXPECT_TRUE(matched.empty());
}

TEST_F(UsbDeviceModelTest, BadArgumentsGiveAnErrorAndChangeNothing)
{
    ok({"usb", "attach", "--name", "Drive", "--vid", "1", "--pid", "2", "--location", "0x01100000"});
    const QJsonObject before = status();
    struct Case {
        std::initializer_list<const char*> command;
        const char* error;
    };
    // Several cases sit just past a limit: 0x10000 needs more than 16 bits, 256 more than a byte,
    // and 123456789 has nine hex digits where a 32-bit location has room for eight. Location
    // 1100000 is well formed but is the 0x01100000 that Drive already holds, and location 0 is
    // refused as no location at all.
    const Case cases[] = {
        {{"usb", "attach", "--vid", "1", "--pid", "2"}, "needs --name"},
        {{"usb", "attach", "--name", "D", "--pid", "2"}, "needs --vid"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid"}, "--pid needs a value"},
        {{"usb", "attach", "--name", "D", "--vid", "x1", "--pid", "2"}, "--vid needs a whole number"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--power", "lots"}, "--power needs"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--location", "0"}, "--location needs"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--location", "123456789"}, "--location needs"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--in", "all"}, "--in needs"},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--speed", "hi"}, "unknown option"},
        {{"usb", "attach", "--name", "D", "--name", "E", "--vid", "1", "--pid", "2"}, "given twice"},
        {{"usb", "attach", "--name", "D", "--vid", "0x10000", "--pid", "2"}, "\"vid\""},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "-1"}, "\"pid\""},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--class", "256"}, "\"class\""},
        {{"usb", "attach", "--name", "D", "--vid", "1", "--pid", "2", "--location", "1100000"}, "is attached at"},
        {{"usb", "detach"}, "usage"},
        {{"usb", "detach", "zz"}, "LOCATION needs"},
        {{"usb", "detach", "0x01200000"}, "no USB device at 0x01200000"},
        {{"usb", "unplug"}, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words(c.command).join(QLatin1Char(' ')).toStdString());
        const auto reply = run(c.command);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().contains(QLatin1String(c.error))) << qPrintable(reply.error());
    }
    // Compared once after all the cases, so a device added or removed by any one of them shows up
    // here.
    EXPECT_EQ(status(), before);
}

TEST_F(UsbDeviceModelTest, TheSettingReplacesTheListAndStatusShowsIt)
{
    ok({"usb", "attach", "--name", "Old", "--vid", "1", "--pid", "1"});
    // The first device gets a made-up location, which must not be the one the second gives.
    ok({"set", "usb.devices",
        R"([{"name": "Drive", "vid": "0x0781", "pid": 1, "power": 224},
            {"location": "0x01100000", "vid": 2, "pid": 2, "in": "legacy"}])"});
    const QJsonArray shown = status()[QLatin1String("usb")][QLatin1String("devices")].toArray();
    // Two and not three: the device attached before the setting is gone, since the setting does
    // not add to the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0][QLatin1String("name")], QStringLiteral("Drive"));
    // Drive names no location, and 0x01100000 is claimed by the entry after it, so it gets
    // 0x01200000. Choosing locations strictly in list order would have made the two collide.
    EXPECT_EQ(shown[0][QLatin1String("location")], QStringLiteral("0x01200000"));
    EXPECT_EQ(shown[1][QLatin1String("location")], QStringLiteral("0x01100000"));
    // A name that was not given is left out of the status, not shown as an empty string.
    EXPECT_FALSE(shown[1].toObject().contains(QLatin1String("name")));
    EXPECT_EQ(entries(kHost).size(), 1u);
    ASSERT_EQ(entries(kLegacy).size(), 1u);
    const auto unnamed = registry.properties(entries(kLegacy).at(0x01100000));
    // Adding the counts gives 0 only if both keys are missing: values not given in the setting get
    // no registry property, not even a default one.
    EXPECT_EQ(unnamed->count(QStringLiteral("USB Product Name")) + unnamed->count(QStringLiteral("Requested Power")),
              0u);

    const QJsonObject before = status();
    // Refused in turn are two devices at one location (0x1 and 1 are the same number), a device
    // without a pid, an unknown key, and an object where a list is expected.
    for (const char* bad : {R"([{"location": "0x1", "vid": 1, "pid": 1}, {"location": "1", "vid": 1, "pid": 1}])",
                            R"([{"vid": 1}])", R"([{"vid": 1, "pid": 1, "colour": "red"}])", R"({"vid": 1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(run({"set", "usb.devices", bad}));
    }
    // In the first bad list the first device is valid by itself, yet it is not kept either: a list
    // is taken whole or not at all.
    EXPECT_EQ(status(), before);
}

TEST(UsbScenario, LaptopUsbPeripheralsIsOnBatteryWithItsSixDevices)
{
    auto loaded = sim::loadScenario(QStringLiteral("laptop-usb-peripherals"));
    ASSERT_TRUE(loaded) << qPrintable(loaded.error());
    // m refers to the machine reached through loaded, so loaded has to stay in scope as long as m
    // is used.
    const Machine& m = *loaded.value();
    EXPECT_FALSE(m.battery().adapter().connected);
    const auto& devices = m.usb().devices();
    ASSERT_EQ(devices.size(), 6u);
    // Gives a pointer into the scenario's list, or null when no device has that name. Names are
    // optional, and a device without one matches no name, not even an empty one.
    const auto named = [&](const char* name) -> const sim::UsbDevice* {
        for (const auto& d : devices)
            if (d.name == QString::fromUtf8(name)) return &d;
        return nullptr;
    };
    // Checked with ASSERT because the lines below dereference these pointers.
    ASSERT_TRUE(named("iPhone") && named("USB Drive") && named("Apple Internal Keyboard / Trackpad"));
    EXPECT_EQ(named("iPhone")->vendorId, 0x05AC);
    EXPECT_EQ(named("iPhone")->classes, sim::UsbDeviceClasses::both);
    EXPECT_EQ(named("USB Drive")->power, 224);
    EXPECT_NE(named("USB Drive")->vendorId, 0x05AC);
    // These three checks count matches instead of looking for one, so a second device of the same
    // kind in the scenario fails them as well.
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const auto& d) { return d.deviceClass == 9; }), 1);
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const auto& d) { return d.power == 20; }), 1);
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const auto& d) { return !d.name && d.power == 100; }),
              1);
    // Seven entries: the phone under both classes.
    EXPECT_EQ(m.registry().matching(kHost).size() + m.registry().matching(kLegacy).size(), 7u);
}

} // namespace
