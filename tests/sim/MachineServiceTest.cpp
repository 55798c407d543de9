/*
 * Drives the simulated machine through its JSON request interface and checks the replies, the
 * events and the state left behind. Tests on the fixture send ops to a service and look at the
 * reply, at the Machine behind it, or at both; some alter that Machine directly first to arrange a
 * case. The last two tests go through an in-process channel instead, which owns its machine and
 * passes events on to subscribers. A bad argument gets an error reply, whereas simulated failures
 * of the raw SMC open and of pmset arrive as status codes inside a successful reply.
 */
#include "sim/MachineService.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <cstring>

using platform::Value;
using sim::Machine;
using sim::MachineService;
namespace proto = platform::simproto;

namespace {

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// Service and test share one Machine, so a change made directly on it shows in the next reply, and
// the effect of an op can be read back without a second request.
struct MachineServiceTest : ::testing::Test {
    MachineServiceTest()
    {
        // Records event names in order of arrival and drops the fields, so the tests can count and
        // compare notifications but not their contents.
        service.setEventSink([this](const QString& event, const QJsonObject&) { events << event; });
    }
    // Sends one op that is expected to succeed and returns its value. A failure is recorded
    // without ending the test, and a null value stands in for the answer, so chained calls such as
    // toObject() still run on it.
    QJsonValue ok(const char* name, const QJsonObject& args = {})
    {
        auto reply = service.handle(op(name), args);
        EXPECT_TRUE(reply) << name << ": " << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value() : QJsonValue();
    }

    // Declared before the service, which is constructed from it; members are destroyed in reverse,
    // so the machine also outlives the service.
    Machine machine;
    MachineService service{machine};
    QStringList events;
};

TEST_F(MachineServiceTest, BadRequestsGetAnErrorReplyNamingTheProblem)
{
    struct Case {
        const char* op;
        QJsonObject args;
        const char* mention;
    };
    // Each row breaks one rule and names the text the error must contain. The fixture installs no
    // shutdown handler, so even shutdown fails here. 4294967552 is 2^32 + 256: cut to 32 bits it
    // would pass for entry 256, so it has to be refused rather than narrowed.
    const Case cases[] = {
        {"no.such.op", {}, "unknown op"},
        {proto::kSubscribe, {}, "subscribe"},
        {proto::kShutdown, {}, "shutdown"},
        {proto::kLevel, {}, "missing argument \"percent\""},
        {proto::kLevel, {{"percent", "half"}}, "argument \"percent\": expected a number"},
        {proto::kLevel, {{"percent", 101}}, "argument \"percent\""},
        {proto::kPlug, {{"watts", -5}}, "argument \"watts\""},
        {proto::kCurrent, {{"milliamps", 1.5}}, "argument \"milliamps\": expected an integer"},
        {proto::kRegistryProperties, {{"entry", 4294967552.0}}, "argument \"entry\""},
        {proto::kRegistryProperties, {{"entry", "0"}}, "argument \"entry\""},
        {proto::kSmcCall,
         {{"connection", 1}, {"selector", 2}, {"input", "not base64!"}, {"outputSize", 80}},
         "argument \"input\""},
        {proto::kSmcRead, {{"key", "ZZZZ"}}, "no SMC key \"ZZZZ\""},
        {proto::kSmcRead, {{"key", "TOOLONG"}}, "argument \"key\""},
        {proto::kSmcWrite, {{"key", "B0AC"}, {"hex", "00000000"}}, "not writable"},
        {proto::kSmcWrite, {{"key", "CHTE"}, {"hex", "0x1"}}, "argument \"hex\""},
        {proto::kSet, {{"path", "battery.wings"}, {"value", 2}}, "\"battery.wings\" is not a known setting"},
        {proto::kSet, {{"path", "adapter.watts"}}, "missing argument \"value\""},
        {proto::kStep, {{"seconds", -1}}, "argument \"seconds\""},
        {proto::kSpeed, {{"factor", "fast"}}, "argument \"factor\""},
        {proto::kWorkspaceTerminate, {{"pid", "412"}}, "argument \"pid\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        const auto reply = service.handle(op(c.op), c.args);
        // Fatal, because the next line reads the error, which a successful reply does not have.
        // The first row that is wrongly accepted therefore ends the loop.
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().contains(QString::fromUtf8(c.mention))) << qPrintable(reply.error());
    }
    // 62 is the starting level, so none of the refused requests, such as the level of 101, has
    // changed the charge.
    EXPECT_EQ(machine.batteryReading().percent, 62);
}

TEST_F(MachineServiceTest, SnapshotTravelsTyped)
{
    const QJsonObject snapshot = ok(proto::kPowerSourcesSnapshot).toObject();
    // Descriptions travel as tagged JSON, because plain JSON has a single number type and would
    // lose the difference between integers and other numbers.
    const auto description = Value::fromTaggedJson(snapshot[QStringLiteral("descriptions")].toArray().at(0));

    ASSERT_TRUE(description);
    EXPECT_EQ((*description)["Current Capacity"], Value(62));
    EXPECT_EQ((*description)["Is Charging"], Value(false));
    EXPECT_EQ(snapshot[QStringLiteral("providing")], QStringLiteral("Battery Power"));

    // A missing snapshot is a legitimate answer: the op succeeds and returns null, so ok() records
    // no failure here.
    ASSERT_TRUE(machine.set(QStringLiteral("powerSources.snapshotMissing"), true));
    EXPECT_TRUE(ok(proto::kPowerSourcesSnapshot).isNull());
}

TEST_F(MachineServiceTest, RegistryOpsAnswerByIdText)
{
    const QJsonArray batteries = ok(proto::kRegistryMatching, {{"class", "AppleSmartBattery"}}).toArray();
    ASSERT_EQ(batteries.size(), 1);
    // Entry ids are passed on as the text they arrived in; the registry ops below take that same
    // string back as "entry".
    const QString id = batteries.at(0).toString();

    EXPECT_EQ(ok(proto::kRegistryClassName, {{"entry", id}}), QStringLiteral("AppleSmartBattery"));
    const auto amperage = Value::fromTaggedJson(ok(proto::kRegistryProperty, {{"entry", id}, {"key", "Amperage"}}));
    ASSERT_TRUE(amperage);
    // The type is checked as well as the value's presence: the tag has to keep an unsigned integer
    // unsigned on its way through JSON.
    EXPECT_EQ(amperage->type(), Value::Type::unsignedInteger);
    const auto properties = Value::fromTaggedJson(ok(proto::kRegistryProperties, {{"entry", id}}));
    ASSERT_TRUE(properties);
    EXPECT_EQ((*properties)["DesignCapacity"], Value(6075));
    // A key that the entry lacks and a well-formed id that matches nothing both give null. That
    // differs from the id "0", which is refused as a bad argument.
    EXPECT_TRUE(ok(proto::kRegistryProperty, {{"entry", id}, {"key", "NoSuchKey"}}).isNull());
    EXPECT_TRUE(ok(proto::kRegistryClassName, {{"entry", "12345"}}).isNull());
    EXPECT_FALSE(ok(proto::kRegistryChildren, {{"entry", ok(proto::kRegistryRoot).toString()}}).toArray().isEmpty());
    EXPECT_EQ(ok(proto::kRegistryDump).toObject()[QStringLiteral("class")], QStringLiteral("IORegistryEntry"));
}

TEST_F(MachineServiceTest, SmcRecordPathOverBase64)
{
    const QString smc = ok(proto::kRegistryMatching, {{"class", "AppleSMC"}}).toArray().at(0).toString();
    const QJsonObject opened = ok(proto::kSmcOpen, {{"service", smc}, {"type", 0}}).toObject();
    // Fatal, since the connection number used by the call and the close below means nothing unless
    // the open succeeded.
    ASSERT_EQ(opened[QStringLiteral("kr")], 0);

    // Zero-filled, so the fields not set below go out as zero.
    QByteArray request(80, '\0');
    const std::uint32_t code = 0x54423054; // "TB0T"
    // The key is copied as an integer in host byte order, not as text. On a little-endian host the
    // record starts with 54 30 42 54, the reverse of the letters.
    std::memcpy(request.data(), &code, 4);
    request[42] = 9;
    const QJsonObject answer = ok(proto::kSmcCall, {{"connection", opened[QStringLiteral("connection")]},
                                                    {"selector", 2},
                                                    {"input", QString::fromLatin1(request.toBase64())},
                                                    {"outputSize", 80}})
                                   .toObject();
    const QByteArray output = QByteArray::fromBase64(answer[QStringLiteral("output")].toString().toLatin1());

    EXPECT_EQ(answer[QStringLiteral("kr")], 0);
    // Fatal, because the checks below index into the record and need its full length.
    ASSERT_EQ(output.size(), 80);
    EXPECT_EQ(output[40], 0);
    EXPECT_EQ(output[28], 4); // a "flt " temperature
    EXPECT_EQ(
        ok(proto::kSmcClose, {{"connection", opened[QStringLiteral("connection")]}}).toObject()[QStringLiteral("kr")],
        0);

    // The refusal is carried in "kr"; the op itself still succeeds, which is why ok() can be used
    // for it.
    ASSERT_TRUE(machine.set(QStringLiteral("smc.openFails"), true));
    EXPECT_NE(ok(proto::kSmcOpen, {{"service", smc}, {"type", 0}}).toObject()[QStringLiteral("kr")], 0);
}

// The sp78 type is signed fixed point with 8 fraction bits: -26.5 * 256 = -6784, which is 0xe580
// in 16 bits. The hex text gives the low byte first, hence "80e5". The value is exact in this
// format, so it can be compared without a tolerance.
TEST_F(MachineServiceTest, SmcReadAndWriteForPeople)
{
    ASSERT_TRUE(machine.setTemperature(-26.5));
    ASSERT_TRUE(machine.set(QStringLiteral("smc.temperatureType"), QStringLiteral("sp78")));
    const QJsonObject read = ok(proto::kSmcRead, {{"key", "TB0T"}}).toObject();

    EXPECT_EQ(read[QStringLiteral("type")], QStringLiteral("sp78"));
    EXPECT_EQ(read[QStringLiteral("size")], 2);
    EXPECT_EQ(read[QStringLiteral("hex")], QStringLiteral("80e5"));
    EXPECT_EQ(read[QStringLiteral("value")], -26.5);

    // Four bytes with the low byte first, so this writes 1. The control must show in the battery
    // model as well as in the status reply, where it has another name.
    ok(proto::kSmcWrite, {{"key", "CHTE"}, {"hex", "01000000"}});
    EXPECT_TRUE(machine.battery().controls().inhibit);
    EXPECT_EQ(ok(proto::kStatus)
                  .toObject()[QStringLiteral("smc")][QStringLiteral("controls")][QStringLiteral("chargeInhibited")],
              true);
}

// An event follows a visible change, not a request. Plugging in the same 96 W adapter again and
// renaming the adapter add nothing, so the count stays at 1 until unplugging and the new level
// bring it to 3.
TEST_F(MachineServiceTest, ControlOpsNotifyOncePerChange)
{
    ok(proto::kPlug, {{"watts", 96}});
    EXPECT_EQ(events, QStringList{op(proto::kEventPowerSourcesChanged)});
    ok(proto::kPlug, {{"watts", 96}});
    ok(proto::kSet, {{"path", "adapter.name"}, {"value", "Desk charger"}});
    EXPECT_EQ(events.size(), 1);
    ok(proto::kUnplug);
    ok(proto::kLevel, {{"percent", 30}});
    EXPECT_EQ(events.size(), 3);
    EXPECT_EQ(machine.batteryReading().percent, 30);
}

TEST_F(MachineServiceTest, TickScalesByTheSpeedFactor)
{
    ok(proto::kSpeed, {{"factor", 60}});
    const double before = machine.batteryReading().remainingMah;
    const double current = machine.batteryReading().currentMa;
    // 60 s at factor 60 make 3600 simulated seconds. Over one hour a current in mA moves the same
    // number of mAh, so the change in charge should equal the current, sign included; the 15 mAh
    // allow for drift in the load.
    service.tick(60); // an hour of simulated time

    EXPECT_NEAR(machine.batteryReading().remainingMah - before, current, 15);
    // Zero is a valid factor and means paused: ticks still arrive but move nothing.
    ok(proto::kSpeed, {{"factor", 0}});
    const double paused = machine.batteryReading().remainingMah;
    service.tick(60);
    EXPECT_DOUBLE_EQ(machine.batteryReading().remainingMah, paused);
}

TEST_F(MachineServiceTest, SetReachesDottedSwitchesAndStatusListsThem)
{
    const QJsonObject set = ok(proto::kSet, {{"path", "battery.cycleCount"}, {"value", 512}}).toObject();
    EXPECT_EQ(set[QStringLiteral("value")], 512);
    EXPECT_EQ(machine.battery().cycleCount(), 512);

    // The bundle identifier contains dots itself, so the app's name is everything between "apps."
    // and the last part of the path.
    ok(proto::kSet, {{"path", "apps.com.example.editor.ignoresQuit"}, {"value", true}});
    // True says that the quit request was delivered, not that the app has ended; this one ignores
    // it and goes only when forced.
    EXPECT_EQ(ok(proto::kWorkspaceTerminate, {{"pid", 2210}}), true);
    EXPECT_EQ(ok(proto::kWorkspaceIsTerminated, {{"pid", 2210}}), false);
    EXPECT_EQ(ok(proto::kWorkspaceForceTerminate, {{"pid", 2210}}), true);
    EXPECT_EQ(ok(proto::kWorkspaceIsTerminated, {{"pid", 2210}}), true);

    const QJsonObject settings = ok(proto::kStatus).toObject()[QStringLiteral("settings")].toObject();
    EXPECT_EQ(settings[QStringLiteral("battery.cycleCount")][QStringLiteral("value")], 512);
    // Settings are listed under their full dotted path. The per-app switch appears once as a
    // pattern, not once for each app.
    for (const char* path : {"smc.openFails", "displays.libraryMissing", "adapter.name", "system.lowPowerMode",
                             "battery.optimizedHold", "apps.<bundle identifier>.ignoresQuit"})
        EXPECT_TRUE(settings.contains(QString::fromLatin1(path))) << path;
}

TEST_F(MachineServiceTest, SystemAndDisplayOps)
{
    const QJsonObject info = ok(proto::kSystemInfo).toObject();
    EXPECT_EQ(info[QStringLiteral("major")], 15);
    EXPECT_EQ(info[QStringLiteral("versionString")], QStringLiteral("Version 15.2 (Build 24C101)"));
    const QJsonObject model = ok(proto::kSystemSysctl, {{"name", "hw.model"}}).toObject();
    // Sysctl data is raw bytes, so it travels as base64. The length 8 is the seven characters of
    // the model plus the terminating zero.
    EXPECT_EQ(QByteArray::fromBase64(model[QStringLiteral("value")].toString().toLatin1()), QByteArray("Mac15,6", 8));
    EXPECT_TRUE(ok(proto::kSystemSysctl, {{"name", "kern.nothing"}}).isNull());

    EXPECT_EQ(ok(proto::kDisplaysList).toArray().at(0).toObject()[QStringLiteral("builtin")], true);
    EXPECT_EQ(ok(proto::kDisplaysLoad), true);
    EXPECT_EQ(
        ok(proto::kDisplaysSetBrightness, {{"display", 1}, {"brightness", 0.4}}).toObject()[QStringLiteral("status")],
        0);
    const QJsonObject brightness = ok(proto::kDisplaysGetBrightness, {{"display", 1}}).toObject();
    EXPECT_EQ(brightness[QStringLiteral("brightness")], 0.4);
    // With the library set as missing, loading reports false as a normal answer, not as an error
    // reply.
    ok(proto::kSet, {{"path", "displays.libraryMissing"}, {"value", true}});
    EXPECT_EQ(ok(proto::kDisplaysLoad), false);

    ok(proto::kLowPowerMode, {{"on", true}});
    EXPECT_EQ(ok(proto::kSystemInfo).toObject()[QStringLiteral("lowPowerMode")], true);
}

// A failing pmset is still a successful request: exit status and error text come back as fields of
// the reply.
TEST_F(MachineServiceTest, AFailingPmsetReportsItsStatusAndTextAndSwitchesNothing)
{
    const QJsonObject on{{QLatin1String(proto::arg::kOn), true}};
    EXPECT_EQ(ok(proto::kPmsetLowPowerMode, on).toObject().value(QLatin1String(proto::reply::kExitStatus)).toInt(), 0);
    EXPECT_TRUE(machine.system().config().lowPowerMode);

    ok(proto::kSet, {{QLatin1String(proto::arg::kPath), QStringLiteral("pmset.exitStatus")},
                     {QLatin1String(proto::arg::kValue), 1}});
    ok(proto::kSet, {{QLatin1String(proto::arg::kPath), QStringLiteral("pmset.error")},
                     {QLatin1String(proto::arg::kValue), QStringLiteral("pmset: must be run as root")}});
    // Low power mode is on by now and this asks for off, so a command that took effect despite
    // failing would show in the last check.
    const QJsonObject failed = ok(proto::kPmsetLowPowerMode, {{QLatin1String(proto::arg::kOn), false}}).toObject();
    EXPECT_EQ(failed.value(QLatin1String(proto::reply::kExitStatus)).toInt(), 1);
    EXPECT_EQ(failed.value(QLatin1String(proto::reply::kStderr)).toString(),
              QStringLiteral("pmset: must be run as root"));
    EXPECT_TRUE(machine.system().config().lowPowerMode);
}

TEST_F(MachineServiceTest, ShutdownRunsTheHandler)
{
    int shutdowns = 0;
    // With a handler installed the op succeeds; without one it is refused, as in the table of bad
    // requests.
    service.setShutdownHandler([&] { ++shutdowns; });
    EXPECT_EQ(ok(proto::kShutdown), true);
    EXPECT_EQ(shutdowns, 1);
}

// Delivery is synchronous: the handler has run by the time call() returns, so the checks need no
// event loop.
TEST(InProcessChannelTest, CallsReachTheMachineAndEventsTheSubscriber)
{
    sim::InProcessChannel channel(std::make_unique<Machine>());
    QStringList seen;
    // -1 is no possible level, so it tells a handler that never ran from one that read a wrong
    // value.
    int levelSeenInHandler = -1;
    // The token has to be kept for as long as events are wanted, since dropping it ends the
    // subscription.
    const auto subscription =
        channel.subscribe({op(proto::kEventPowerSourcesChanged)}, [&](const QString& event, const QJsonObject&) {
            seen << event;
            // The handler may call back into the channel while the event is delivered.
            const auto snapshot = channel.call(op(proto::kPowerSourcesSnapshot));
            const auto d =
                Value::fromTaggedJson(snapshot.value()[QLatin1String(proto::reply::kDescriptions)].toArray().at(0));
            levelSeenInHandler = static_cast<int>(*(*d)["Current Capacity"].asInt64());
        });

    const auto reply = channel.call(op(proto::kLevel), {{QLatin1String(proto::arg::kPercent), 40}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(seen, QStringList{op(proto::kEventPowerSourcesChanged)});
    // The snapshot taken inside the handler already shows 40, so the event is sent after the new
    // state is in place.
    EXPECT_EQ(levelSeenInHandler, 40);
    EXPECT_FALSE(channel.call(op(proto::kSubscribe))) << "subscribing is the channel's, not a request";
}

TEST(InProcessChannelTest, EverySubscriberHearsEveryEventAndADroppedTokenLeavesTheOthers)
{
    sim::InProcessChannel channel(std::make_unique<Machine>());
    QStringList first;
    QStringList second;
    QStringList other;
    // Not const, because the token is reset halfway through to end this one subscription.
    auto firstToken = channel.subscribe({op(proto::kEventPowerSourcesChanged)},
                                        [&](const QString& event, const QJsonObject&) { first << event; });
    const auto secondToken = channel.subscribe({}, [&](const QString& event, const QJsonObject&) { second << event; });
    const auto otherToken = channel.subscribe({QStringLiteral("somethingElse")},
                                              [&](const QString& event, const QJsonObject&) { other << event; });

    // 41 and 42 both differ from the level before them, so each call raises one event: the first
    // subscriber hears one, the second both.
    ASSERT_TRUE(channel.call(op(proto::kLevel), {{QLatin1String(proto::arg::kPercent), 41}}));
    firstToken.reset();
    ASSERT_TRUE(channel.call(op(proto::kLevel), {{QLatin1String(proto::arg::kPercent), 42}}));

    EXPECT_EQ(first, QStringList{op(proto::kEventPowerSourcesChanged)});
    EXPECT_EQ(second, QStringList(2, op(proto::kEventPowerSourcesChanged))) << "an empty list takes every event";
    EXPECT_TRUE(other.isEmpty());
}

} // namespace
