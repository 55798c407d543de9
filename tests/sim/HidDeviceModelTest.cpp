/*
 * Follows simulated HID devices from typed command words to requests, and from requests to
 * registry entries, status and events. The parser tests need no machine, while the fixture tests
 * share one machine, its service and a list of the event names it raised. Devices arrive by
 * request or through the settings, and both ways end in registry entries that are looked up by
 * class. Notification ports are tied to the process id passed along with a request.
 */
#include "sim/HidDeviceModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include "CommandWords.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

namespace hp = platform::simproto::hid;

using testing_support::words;

// QJsonObject keeps its keys sorted, so the text does not depend on the order the options were
// typed in. Expected strings must therefore list their keys alphabetically.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// --- the command line ------------------------------------------------------------------------------

TEST(HidCommand, EachFormBecomesItsRequest)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        const char* arguments;
    };
    // Numeric options become JSON numbers, so 0x4C turns into 76, while usage stays text. The --id
    // option is sent as device, a percent of none as null, and notification-port as
    // notificationPort. The word after matching or listing is sent as class, but the one after
    // properties as device.
    const Case cases[] = {
        {{"hid"}, "hid.list", "{}"},
        {{"hid",     "add",   "--class",     "BNBMouseDevice",    "--product", "Magic Mouse", "--vid",   "0x4C",
          "--pid",   "617",   "--address",   "AA:BB:CC:00:11:22", "--percent", "255",         "--flags", "0x2",
          "--usage", "0x1/2", "--transport", "Bluetooth",         "--id",      "mouse"},
         "hid.add",
         R"({"address":"AA:BB:CC:00:11:22","class":"BNBMouseDevice","device":"mouse","flags":2,"percent":255,"pid":617,)"
         R"("product":"Magic Mouse","transport":"Bluetooth","usage":"0x1/2","vid":76})"},
        {{"hid", "add", "--vid", "1", "--pid", "2", "--class", "IOHIDInterface"},
         "hid.add",
         R"({"class":"IOHIDInterface","pid":2,"vid":1})"},
        {{"hid", "set", "hid1", "--percent", "none"}, "hid.set", R"({"device":"hid1","percent":null})"},
        {{"hid", "set", "hid1", "--percent", "0x10", "--flags", "3", "--product", "P"},
         "hid.set",
         R"({"device":"hid1","flags":3,"percent":16,"product":"P"})"},
        {{"hid", "interest", "hid1"}, "hid.interest", R"({"device":"hid1"})"},
        {{"hid", "remove", "hid1"}, "hid.remove", R"({"device":"hid1"})"},
        {{"hid", "fail", "notification-port"}, "hid.fail", R"({"failure":"notificationPort"})"},
        {{"hid", "fail", "matching", "BNBMouseDevice"},
         "hid.fail",
         R"({"class":"BNBMouseDevice","failure":"matching"})"},
        {{"hid", "fail", "listing", "IOHIDDevice"}, "hid.fail", R"({"class":"IOHIDDevice","failure":"listing"})"},
        {{"hid", "fail", "properties", "hid2"}, "hid.fail", R"({"device":"hid2","failure":"properties"})"},
        {{"hid", "fail", "off"}, "hid.fail", R"({"failure":"off"})"},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        // Names the command line in any failure below, since all cases share the same checks.
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseSimCommand(args);
        // Stops here on a parse error, because the lines below read a value that would not exist.
        ASSERT_TRUE(command) << command.error().toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(compact(command.value().arguments), QByteArray(c.arguments));
    }
}

TEST(HidCommand, MalformedFormsAreRefusedBeforeAnythingIsSent)
{
    // The rows without a note are, in order: an unknown option, an option lacking its value, a
    // repeated option, a set that changes nothing, a percent that is neither a number nor none, a
    // missing device, a missing class, an unknown failure and an unknown verb.
    const std::initializer_list<const char*> refused[] = {
        {"hid", "add", "--vid", "1", "--pid", "2"},                                   // no class
        {"hid", "add", "--class", "C", "--vid", "x1", "--pid", "2"},                  // not a number
        {"hid", "add", "--class", "C", "--vid", "1", "--pid", "2", "--usage", "1-2"}, // not PAGE/USAGE
        {"hid", "add", "--class", "C", "--vid", "1", "--pid", "2", "--colour", "red"},
        {"hid", "add", "--class", "C", "--vid", "1", "--pid"},
        {"hid", "add", "--class", "C", "--class", "D", "--vid", "1", "--pid", "2"},
        {"hid", "set", "hid1"},
        {"hid", "set", "hid1", "--percent", "half"},
        {"hid", "remove"},
        {"hid", "fail", "matching"},
        {"hid", "fail", "everything"},
        {"hid", "frobnicate"},
    };
    for (const auto& args : refused)
        EXPECT_FALSE(sim::parseSimCommand(words(args))) << words(args).join(' ').toStdString();
}

TEST(HidCommand, NumbersAreDecimalOrHex)
{
    // All three spellings are one number: 2 * 256 + 9 * 16 + 12 = 668.
    EXPECT_EQ(sim::parseHidNumber("0x29c"), 0x29C);
    EXPECT_EQ(sim::parseHidNumber("0X29C"), 0x29C);
    EXPECT_EQ(sim::parseHidNumber("668"), 668);
    // The parser accepts a minus sign; a negative vendor id is turned down later, when the device
    // is added.
    EXPECT_EQ(sim::parseHidNumber("-1"), -1);
    // The whole text must be a number: no spaces, no plus sign, no bare prefix and no sign after
    // it. 12a fails because hex digits count only behind 0x.
    for (const char* bad : {"", "0x", " 1", "1 ", "+1", "0x-1", "1e3", "12a"})
        EXPECT_FALSE(sim::parseHidNumber(QString::fromLatin1(bad))) << bad;
}

// --- the model on the machine ----------------------------------------------------------------------

struct HidDeviceModelTest : ::testing::Test {
    HidDeviceModelTest()
    {
        // Keeps just the names, in the order raised; the payload is dropped.
        service.setEventSink([this](const QString& event, const QJsonObject&) { events << event; });
    }

    // For requests that should succeed. A refusal is recorded as a test failure with its error
    // text, and null is returned so the test can go on. Null can also be a successful answer, so
    // tests that expect a refusal call the service directly.
    QJsonValue handle(const char* op, const QJsonObject& arguments = {}, qint64 pid = 0)
    {
        const auto reply = service.handle(QString::fromLatin1(op), arguments, {pid});
        EXPECT_TRUE(reply) << op << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // Looks the class up afresh each time, so the answer also holds after the registry has been
    // rebuilt.
    std::vector<platform::RegistryEntryId> matching(const char* cls)
    {
        return machine.registry().matching(QString::fromLatin1(cls));
    }

    sim::Machine machine;
    sim::MachineService service{machine};
    QStringList events;
};

TEST_F(HidDeviceModelTest, ADeviceIsItsServiceEntryAndAnIOHIDDeviceEntryWithTheirProperties)
{
    // The request takes numbers as text or as JSON numbers: "0x4c" is read back below as 76. No
    // device id is given, so the service assigns hid1.
    const auto added = handle(hp::kAdd, {{"class", "BNBMouseDevice"},
                                         {"product", "Magic Mouse"},
                                         {"vid", "0x4c"},
                                         {"pid", 617},
                                         {"address", "AA:BB:CC:00:11:22"},
                                         {"percent", 55},
                                         {"usage", "1/2"}});
    EXPECT_EQ(added.toObject().value("id").toString(), QStringLiteral("hid1"));
    // One add makes two entries, one under the given class and one under IOHIDDevice. Battery and
    // address are read from the first, transport, usage and vendor from the second.
    ASSERT_EQ(matching("BNBMouseDevice").size(), 1u);
    ASSERT_EQ(matching("IOHIDDevice").size(), 1u);
    const auto mouse = machine.registry().properties(matching("BNBMouseDevice")[0]).value();
    EXPECT_EQ(mouse.at("BatteryPercent"), platform::Value(55));
    EXPECT_EQ(mouse.at("DeviceAddress"), platform::Value("AA:BB:CC:00:11:22"));
    EXPECT_FALSE(mouse.count("BatteryStatusFlags")) << "left out unless given";
    const auto hidDevice = machine.registry().properties(matching("IOHIDDevice")[0]).value();
    EXPECT_EQ(hidDevice.at("Transport"), platform::Value("Bluetooth")) << "an address means Bluetooth";
    EXPECT_EQ(hidDevice.at("PrimaryUsagePage"), platform::Value(1));
    EXPECT_EQ(hidDevice.at("PrimaryUsage"), platform::Value(2));
    EXPECT_EQ(hidDevice.at("VendorID"), platform::Value(76));

    // An interface entry stands alone, over USB without an address.
    handle(hp::kAdd, {{"class", "IOHIDInterface"}, {"product", "Pad"}, {"vid", 1}, {"pid", 2}, {"usage", "0xd/5"}});
    EXPECT_EQ(matching("IOHIDDevice").size(), 1u);
    const auto interface = machine.registry().properties(matching("IOHIDInterface")[0]).value();
    EXPECT_EQ(interface.at("Transport"), platform::Value("USB"));
    EXPECT_EQ(interface.at("PrimaryUsagePage"), platform::Value(0xD));

    // Refusals leave the list as it was.
    const auto refused =
        service.handle(QString::fromLatin1(hp::kAdd), {{"class", "X"}, {"vid", 1}, {"pid", 2}, {"device", "hid1"}});
    EXPECT_FALSE(refused);
    EXPECT_FALSE(service.handle(QString::fromLatin1(hp::kAdd), {{"class", "X"}, {"vid", -1}, {"pid", 2}}));
    EXPECT_FALSE(service.handle(QString::fromLatin1(hp::kRemove), {{"device", "nope"}}));
    // The mouse and the interface, with nothing left behind by the refused requests.
    EXPECT_EQ(handle(hp::kList).toArray().size(), 2);
}

TEST_F(HidDeviceModelTest, EntriesSurviveARebuildOfTheRegistryAndGoWhenRemoved)
{
    handle(hp::kAdd, {{"class", "BNBTrackpadDevice"}, {"vid", 76}, {"pid", 0x265}, {"percent", 10}, {"device", "pad"}});
    // Makes property reads fail for this device. It is switched on before the rebuild so that the
    // check below can show it lasting through one.
    handle(hp::kFail, {{"failure", "properties"}, {"device", "pad"}});
    const auto before = matching("BNBTrackpadDevice");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(machine.set(QStringLiteral("battery.cycleCount"), 500)); // rebuilds the registry
    EXPECT_EQ(matching("BNBTrackpadDevice"), before) << "same entry id after the rebuild";
    EXPECT_FALSE(machine.registry().properties(before[0])) << "and the same failure switch";
    // The machine's own battery entry is there exactly once, so the rebuild neither lost nor
    // doubled it.
    EXPECT_TRUE(machine.registry().matching(QStringLiteral("AppleSmartBattery")).size() == 1u);

    handle(hp::kRemove, {{"device", "pad"}});
    // Removing the device takes both of its entries away.
    EXPECT_TRUE(matching("BNBTrackpadDevice").empty());
    EXPECT_TRUE(matching("IOHIDDevice").empty());
    EXPECT_TRUE(handle(hp::kList).toArray().isEmpty());
}

TEST_F(HidDeviceModelTest, AScenarioLoadsDevicesAndFailuresThroughTheSettings)
{
    // The two devices differ on purpose: the first has an id and an address but no usage, the
    // second a usage but neither of the others. The id key here is id, where the add request calls
    // it device.
    const QJsonArray devices{QJsonObject{{"id", "kb"},
                                         {"class", "AppleBluetoothHIDKeyboard"},
                                         {"product", "Magic Keyboard"},
                                         {"vid", 76},
                                         {"pid", "0x29c"},
                                         {"address", "F0:0D:00:00:00:01"},
                                         {"percent", 80},
                                         {"flags", 2}},
                             QJsonObject{{"class", "AppleDeviceManagementHIDEventService"},
                                         {"vid", 0x46D},
                                         {"pid", 7},
                                         {"percent", 20},
                                         {"usage", "0x1/0x2"}}};
    ASSERT_TRUE(machine.set(QStringLiteral("hid.devices"), devices));
    ASSERT_TRUE(machine.set(QStringLiteral("hid.failures"),
                            QJsonObject{{"listing", QJsonArray{"BNBMouseDevice"}}, {"notificationPort", true}}));
    EXPECT_EQ(matching("IOHIDDevice").size(), 2u);
    // The list holds no mouse, so this error comes from the failure switch and not from a device.
    EXPECT_EQ(machine.registry().lookup(QStringLiteral("BNBMouseDevice")).error(),
              platform::RegistryMatchError::listingFailed);
    // The port failure is reported as a successful reply holding null, not as a refused request.
    EXPECT_TRUE(handle(hp::kCreatePort).isNull());

    // What the settings read back is what they take.
    const QJsonObject values = handle(platform::simproto::kStatus).toObject().value("settings").toObject();
    // Status wraps each setting in an object, with the setting itself under value.
    const QJsonArray readBack = values.value("hid.devices").toObject().value("value").toArray();
    ASSERT_EQ(readBack.size(), 2);
    EXPECT_FALSE(readBack.at(0).toObject().contains("usage")) << "none given";
    EXPECT_EQ(readBack.at(1).toObject().value("usage").toString(), QStringLiteral("0x1/0x2"));
    // A fresh machine given the list that was read back must describe the same devices as the
    // first.
    sim::Machine copy;
    ASSERT_TRUE(copy.set(QStringLiteral("hid.devices"), readBack));
    EXPECT_EQ(copy.hid().devicesJson(), machine.hid().devicesJson());

    // A bad list changes nothing.
    EXPECT_FALSE(machine.set(QStringLiteral("hid.devices"), QJsonArray{QJsonObject{{"class", "X"}}}));
    EXPECT_FALSE(machine.set(QStringLiteral("hid.failures"), QJsonObject{{"everything", true}}));
    EXPECT_EQ(machine.hid().devices().size(), 2u);
}

TEST_F(HidDeviceModelTest, PortsBelongToTheirProcessAndGoWithIt)
{
    // The port is created for process 41. A missing port would read as 0, which the next line
    // catches.
    const qint64 port = handle(hp::kCreatePort, {}, 41).toObject().value("port").toInteger();
    ASSERT_GT(port, 0);
    const QJsonObject matched{{"port", port}, {"type", "IOServiceMatched"}, {"class", "BNBMouseDevice"}};
    // Using another process's port succeeds with a null answer, whereas the unknown notification
    // type below is refused outright.
    EXPECT_TRUE(handle(hp::kAddNotification, matched, 42).isNull()) << "another process's port";
    EXPECT_TRUE(handle(hp::kAddNotification, matched, 41).isObject());
    // Port and process are both right here, so the type alone causes the refusal.
    EXPECT_FALSE(service.handle(QString::fromLatin1(hp::kAddNotification),
                                {{"port", port}, {"type", "IOServiceLost"}, {"class", "C"}}, {41}));

    // Drops whatever earlier requests raised, so the comparison sees this add alone.
    events.clear();
    handle(hp::kAdd, {{"class", "BNBMouseDevice"}, {"vid", 1}, {"pid", 2}});
    // Exactly one event is expected although the device has two entries, because the notification
    // asked for BNBMouseDevice only.
    EXPECT_EQ(events, QStringList{QString::fromLatin1(hp::kEventMatched)});

    // The end of the process closes its port, which brings the count in status back to 0.
    service.processGone(41);
    EXPECT_EQ(handle(platform::simproto::kStatus).toObject().value("hid").toObject().value("ports").toInt(), 0);
    events.clear();
    // Adds the same class that raised an event before, so silence now means the notification went
    // with its port. The pid in this object is the product id and has nothing to do with process
    // 41.
    handle(hp::kAdd, {{"class", "BNBMouseDevice"}, {"vid", 1}, {"pid", 3}});
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
