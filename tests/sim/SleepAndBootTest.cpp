/*
 * Checks what a simulated night does to the battery and which events it sends, and how the
 * kernel's boot time and build read back through sysctl. The sleep tests send requests straight to
 * a MachineService and collect event names in the order they come, while physics cases use a fresh
 * Machine each. The boot tests go through an in-process channel, setting values with protocol
 * requests and reading them as raw bytes through SimSystemInfo, so both ends of the path are
 * covered. Boot times that depend on the real clock are checked against readings taken before and
 * after.
 */
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSystemInfo.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

using sim::FlowState;
using sim::Machine;
using sim::MachineService;
namespace proto = platform::simproto;

namespace {

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// Seconds since the epoch with a millisecond fraction, the unit system.bootTime uses.
double wallClock()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

struct SleepTest : ::testing::Test {
    SleepTest()
    {
        // Keeps only the names, in order of arrival; the payloads are dropped.
        service.setEventSink([this](const QString& event, const QJsonObject&) { events << event; });
    }
    // Returns the reply's object, or an empty one after recording a failure, so a caller's later
    // checks fail without reading a missing value.
    QJsonObject sleepFor(double seconds)
    {
        const auto reply = service.handle(op(proto::kSleep), {{QLatin1String(proto::arg::kSeconds), seconds}});
        EXPECT_TRUE(reply) << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value().toObject() : QJsonObject();
    }

    Machine machine; // on battery at 62 %, 8 W awake
    MachineService service{machine};
    QStringList events;
};

TEST_F(SleepTest, TheNightsPowerSourceChangeComesBetweenWillSleepAndDidWake)
{
    const QJsonObject brief = sleepFor(8 * 3600);

    // The clock moves by the night before anything the night changed is told.
    EXPECT_EQ(events, (QStringList{op(proto::kEventScreensDidSleep), op(proto::kEventSystemWillSleep),
                                   op(proto::kEventClock), op(proto::kEventPowerSourcesChanged),
                                   op(proto::kEventSystemDidWake), op(proto::kEventScreensDidWake)}));
    // The percentage in the reply is the one after the night, the same as the machine reports now.
    EXPECT_EQ(brief.value(QLatin1String(proto::reply::kPercent)).toInt(), machine.batteryReading().percent);
    EXPECT_EQ(machine.battery().loadWatts(), 8.0) << "the awake load returns on waking";
}

TEST_F(SleepTest, TheScreensSleepAndWakeAloneWhileTheMacStaysAwake)
{
    const double before = machine.batteryReading().stateOfCharge;
    // The second wake finds the screens already awake and must still send its event.
    for (const char* request : {proto::kScreensSleep, proto::kScreensWake, proto::kScreensWake}) {
        const auto reply = service.handle(op(request), {});
        ASSERT_TRUE(reply) << request;
        EXPECT_EQ(reply.value(), QJsonValue(true));
    }
    EXPECT_EQ(events, (QStringList{op(proto::kEventScreensDidSleep), op(proto::kEventScreensDidWake),
                                   op(proto::kEventScreensDidWake)}))
        << "each request sends its event; nothing else happens";
    // Compared exactly: if the requests let any simulated time pass, the 8 W load would have
    // lowered the charge.
    EXPECT_EQ(machine.batteryReading().stateOfCharge, before);
}

// Builds a new Machine for each case instead of using the fixture's, so a plugged adapter or a
// written key does not carry over into the next one.
TEST_F(SleepTest, TheAdapterKeepsWorkingAndTheKeysKeepHoldingWhileAsleep)
{
    struct Case {
        const char* name;
        // An ASSERT inside the lambda leaves only the lambda: the failure is recorded, but the
        // loop goes on with the case.
        std::function<void(Machine&)> arrange;
        FlowState stateAfter;
        // Signed, so a drain is negative. On battery 0.1 W x 8 h = 0.8 Wh, about 1.2 points of 66
        // Wh, which lies between -2.0 and -0.5. Charging from 62 % can add at most 38 points,
        // hence the upper bound of 38.5.
        double minDelta; // percentage points over an 8-hour night
        double maxDelta;
    };
    const Case cases[] = {
        // 0.1 W for 8 h out of some 66 Wh; awake, the same night would empty the battery.
        {"on battery: the sleeping load drains little", [](Machine&) {}, FlowState::discharging, -2.0, -0.5},
        {"plugged in: charges", [](Machine& m) { ASSERT_TRUE(m.plug(96)); }, FlowState::full, 30.0, 38.5},
        {"plugged in and inhibited: holds",
         [](Machine& m) {
             ASSERT_TRUE(m.plug(96));
             // With this value in the key the plugged-in battery must neither charge nor drain, so
             // both bounds of the case are zero.
             ASSERT_EQ(m.smcWrite(*sim::fourCharCode(QStringLiteral("CHTE")), QByteArray::fromHex("01000000")),
                       sim::kSmcResultSuccess);
         },
         FlowState::held, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        MachineService s(m);
        c.arrange(m);
        // The state of charge is a fraction; times 100 it is in the percentage points of the
        // bounds.
        const double before = m.batteryReading().stateOfCharge * 100.0;
        ASSERT_TRUE(s.handle(op(proto::kSleep), {{QLatin1String(proto::arg::kSeconds), 8 * 3600}}));
        const double delta = m.batteryReading().stateOfCharge * 100.0 - before;
        EXPECT_GE(delta, c.minDelta);
        EXPECT_LE(delta, c.maxDelta);
        EXPECT_EQ(m.batteryReading().state, c.stateAfter);
    }
}

TEST_F(SleepTest, ABadLengthIsRefusedAndTheMacStaysAwake)
{
    // A missing, a negative and a non-numeric length. Each error has to name the argument, so that
    // the sender can tell what was wrong.
    for (const QJsonObject& args : {QJsonObject{}, QJsonObject{{QLatin1String(proto::arg::kSeconds), -1}},
                                    QJsonObject{{QLatin1String(proto::arg::kSeconds), QStringLiteral("night")}}}) {
        const auto reply = service.handle(op(proto::kSleep), args);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().contains(QLatin1String(proto::arg::kSeconds))) << qPrintable(reply.error());
    }
    // The length is checked before anything happens: not even the event for the screens going to
    // sleep was sent.
    EXPECT_TRUE(events.isEmpty());
}

// --- the kernel's boot time and build -----------------------------------------------------------

struct Timeval {
    // Seconds, microseconds and padding take 8, 4 and 4 bytes, the 16 that the size query must
    // report.
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
    std::int32_t padding = -1;
};

// kern.boottime as a client reads it: asks the size first, then the bytes.
std::optional<Timeval> bootTimeThrough(platform::SystemInfo& info)
{
    // A null buffer asks for the length alone. The second call takes size as the room available
    // and must leave it at 16.
    std::size_t size = 0;
    if (!info.sysctlByName("kern.boottime", nullptr, &size) || size != 16) return std::nullopt;
    char buffer[16] = {};
    if (!info.sysctlByName("kern.boottime", buffer, &size) || size != 16) return std::nullopt;
    Timeval t;
    // Copied field by field at offsets 0, 8 and 12, since a char buffer has no alignment to rely
    // on.
    std::memcpy(&t.seconds, buffer, 8);
    std::memcpy(&t.microseconds, buffer + 8, 4);
    std::memcpy(&t.padding, buffer + 12, 4);
    return t;
}

struct BootTimeTest : ::testing::Test {
    // Sends a request that is expected to succeed; a refusal is recorded as a failure and gives a
    // null value.
    QJsonValue ok(const char* name, const QJsonObject& args = {})
    {
        const auto reply = channel.call(op(name), args);
        EXPECT_TRUE(reply) << name << ": " << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value() : QJsonValue();
    }
    void set(const char* path, const QJsonValue& value)
    {
        ok(proto::kSet,
           {{QLatin1String(proto::arg::kPath), QString::fromLatin1(path)}, {QLatin1String(proto::arg::kValue), value}});
    }

    // Members are initialised in declaration order, so these two readings enclose the creation of
    // the Machine and must stay around it. The lower one is rounded down because the kernel value
    // has whole seconds: a start at 100.7 reads as 100, which is below an unrounded 100.5.
    double startedAfter = std::floor(wallClock());
    sim::InProcessChannel channel{std::make_unique<Machine>()};
    double startedBefore = wallClock();
    platform::SimSystemInfo info{channel};
};

TEST_F(BootTimeTest, TheMacBootedWhenTheSimulatorStarted)
{
    const auto t = bootTimeThrough(info);
    ASSERT_TRUE(t);
    EXPECT_GE(static_cast<double>(t->seconds), startedAfter);
    EXPECT_LE(static_cast<double>(t->seconds), startedBefore);
    EXPECT_EQ(t->padding, 0);
}

TEST_F(BootTimeTest, ASetBootTimeKeepsItsMicrosecondsAndARebootMovesItToNow)
{
    set("system.bootTime", 1767600000.25);
    auto t = bootTimeThrough(info);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->seconds, 1767600000);
    // The fraction .25 is exact in binary, so it gives 250000 microseconds without rounding.
    EXPECT_EQ(t->microseconds, 250000);
    EXPECT_EQ(t->padding, 0);

    // Rounded down for the same reason as startedAfter.
    const double before = std::floor(wallClock());
    const QJsonValue reply = ok(proto::kReboot);
    const double after = wallClock();
    t = bootTimeThrough(info);
    ASSERT_TRUE(t);
    EXPECT_GE(static_cast<double>(t->seconds), before);
    EXPECT_LE(static_cast<double>(t->seconds), after);
    // The reply and the status below may carry a fraction, so they are compared with the kernel's
    // value by whole seconds.
    EXPECT_EQ(std::floor(reply.toObject().value(QLatin1String(proto::reply::kBootTime)).toDouble()),
              static_cast<double>(t->seconds));
    EXPECT_EQ(std::floor(ok(proto::kStatus)[QLatin1String("system")][QLatin1String("bootTime")].toDouble()),
              static_cast<double>(t->seconds));
}

TEST_F(BootTimeTest, ABootTimeThatIsNotASecondCountIsRefused)
{
    // A negative number, a text, and a number far too large to be a plausible time in seconds.
    for (const QJsonValue& bad : {QJsonValue(-1), QJsonValue(QStringLiteral("yesterday")), QJsonValue(1e12)}) {
        const auto reply = channel.call(op(proto::kSet), {{QLatin1String(proto::arg::kPath), "system.bootTime"},
                                                          {QLatin1String(proto::arg::kValue), bad}});
        EXPECT_FALSE(reply);
    }
    EXPECT_GT(bootTimeThrough(info)->seconds, 0) << "the boot time is left as it was";
}

TEST_F(BootTimeTest, ABetaBuildReadsBackThroughKernOsversion)
{
    set("system.osBuild", QStringLiteral("25A5279m"));
    char buffer[32] = {};
    // Holds the room in the buffer on the way in and the length written on the way out: eight
    // characters and the zero make 9.
    std::size_t size = sizeof buffer;
    ASSERT_TRUE(info.sysctlByName("kern.osversion", buffer, &size));
    EXPECT_EQ(size, 9u) << "with its terminating zero";
    EXPECT_STREQ(buffer, "25A5279m");
}

} // namespace
