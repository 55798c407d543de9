/*
 * Drives a HelperService directly through handle and handleMessage, over a fake registry, a fake
 * SMC client and a scheduler whose clock moves only when a test advances it. Replies are compared
 * as whole value arrays, while side effects are read back from the bench's log and from the writes
 * and connection counts the fake client kept. The later tests pair noteConnections with
 * scheduler.advance to pin down when a forced discharge is released. Each test builds its own
 * bench, so no state passes between them.
 */
#include "helper/HelperService.h"

#include "HelperTestBench.h"

#include "platform/ManualScheduler.h"

#include <QtCore/QStringList>

#include <thread>

using namespace helper;

namespace {

using helperproto::Method;
using platform::Value;
using namespace std::chrono_literals;

// Member order matters: helper holds on to the registry, client and scheduler and its log callback
// appends to log, so all four are declared before it and outlive it.
struct ServiceBench {
    FakeRegistry registry;
    FakeSmcUserClient client;
    platform::RegistryEntryId service = registry.add(QStringLiteral("AppleSMC"));
    platform::ManualScheduler scheduler;
    QStringList log;
    // The pmset path does not exist, so a low power request fails at launch and a test run cannot
    // change the machine's power settings.
    HelperService helper{registry, client, scheduler, PmsetRunner(QStringLiteral("/nonexistent/pmset")),
                         [this](const QString& line) { log << line; }};

    ServiceBench()
    {
        // These three keys are the whole table at first. Tests that need CH0C or the bf keys add
        // them, and the others rely on their absence.
        client.setKey(QStringLiteral("CHIE"), QStringLiteral("ui8 "), bytes({0}));
        client.setKey(QStringLiteral("CHTE"), QStringLiteral("ui32"), bytes({0, 0, 0, 0}));
        client.setKey(QStringLiteral("BCLM"), QStringLiteral("ui8 "), bytes({100}));
    }
    Value::Array call(Method method, Value::Array args = {}) { return helper.handle(method, args); }
    // Counts only writes of 0 to CHIE. Forcing the discharge writes another value to the same key,
    // so it does not show up here.
    std::vector<W> dischargeOffWrites() const
    {
        std::vector<W> out;
        for (const W& w : client.writes())
            if (w == W{"CHIE", bytes({0})}) out.push_back(w);
        return out;
    }
};

// A null message becomes an empty Value, not an empty string, so the reply keeps two elements in
// either case.
Value::Array status(bool success, const char* message)
{
    return {Value(success), message ? Value(message) : Value()};
}

TEST(HelperService, VersionQueryAlwaysAnswersSevenAndItsVersion)
{
    ServiceBench bench;
    // With the connection refused, a correct answer shows that the version query does not depend
    // on the SMC.
    bench.client.setOpenRefused(true);
    const Value::Array expected{Value(std::int64_t{7}), Value("1.4.0")};
    EXPECT_EQ(bench.call(Method::helperInfo), expected);
    EXPECT_EQ(bench.call(Method::helperInfo, {Value(true)}), expected);
    // 9 is the message number of helperInfo. The call before it shows that a surplus argument is
    // ignored here, while other methods reject one.
    EXPECT_EQ(bench.helper.handleMessage(9, {}), expected);
}

TEST(HelperService, RequestsAnswerWithTheirOperationsOutcome)
{
    ServiceBench bench;
    // The calls share one bench and build on each other: the 80 written here is what the probe
    // below reads back as hex 50.
    EXPECT_EQ(bench.call(Method::setFirmwareChargeLimit, {Value(80)}), status(true, "BCLM"));
    EXPECT_EQ(bench.call(Method::setChargingAllowed, {Value(false)}), status(true, nullptr));
    // False is the answer here, not a failure: the call before has just inhibited charging.
    EXPECT_EQ(bench.call(Method::chargingAllowed), status(false, nullptr));
    EXPECT_EQ(bench.call(Method::setBatteryDischarge, {Value(true)}), status(true, "CHIE"));
    EXPECT_EQ(bench.call(Method::probeSMCKeys, {Value("BCLM")}),
              (Value::Array{Value("BCLM  ok size=1 type=ui8  bytes=50")}));
    // The arguments are valid, so the refusal comes from the key table, which holds none of the
    // three keys.
    EXPECT_EQ(bench.call(Method::setFirmwareManagedChargeLimit, {Value(80), Value(75)}),
              status(false, "firmware-managed limit keys (bfD0/bfE0/bfF0) not present on this firmware"));
    EXPECT_EQ(bench.call(Method::writeLEDKey, {Value("ACLC"), Value(2)}),
              status(false, "LED write refused or failed (key not allowlisted, or unsupported on this Mac)"));
    EXPECT_EQ(bench.client.openConnections(), 0);
}

TEST(HelperService, AFailedInhibitRepliesTheFixedTextAndLogsTheKeysThatFailed)
{
    ServiceBench bench;
    // Without CHTE the inhibit depends on CH0B and CH0C. Only CH0C exists, so one missing key is
    // enough for a failure reply, and the log names CH0B alone.
    bench.client.removeKey(QStringLiteral("CHTE"));
    bench.client.setKey(QStringLiteral("CH0C"), QStringLiteral("ui8 "), bytes({0}));
    EXPECT_EQ(bench.call(Method::setChargingAllowed, {Value(false)}),
              status(false, "SMC write failed \u2014 check Console.app for errors from AppleSMC"));
    EXPECT_EQ(bench.log, QStringList{QStringLiteral("AmbrelHelper: charge inhibit write failed for CH0B")});
}

TEST(HelperService, MalformedCallsGetAFailureReplyOfTheirShapeAndTouchNothing)
{
    struct Case {
        std::int32_t method;
        Value::Array args;
        Value::Array expected;
    };
    const Value::Array invalid = status(false, "invalid arguments");
    // Arguments are matched strictly by count and type: 80.0 is not taken for 80, nor "75" for 75.
    // Method 4 answers with a single text, so its failure has one element where the others have
    // two.
    const std::vector<Case> cases = {
        {1, {Value(1)}, invalid},
        {2, {Value(true)}, invalid},
        {3, {}, invalid},
        {4, {Value(4)}, {Value("invalid arguments")}},
        {5, {Value("ACLC")}, invalid},
        {6, {Value(80.0)}, invalid},
        {7, {Value(80), Value("75")}, invalid},
        {8, {Value(true), Value(true)}, invalid},
        {0, {}, status(false, "unknown method 0")},
        {10, {}, status(false, "unknown method 10")},
    };
    for (const Case& c : cases) {
        // A new bench for each case makes the counts below belong to that one call: no SMC call,
        // since arguments are checked first, and exactly one log line.
        ServiceBench bench;
        EXPECT_EQ(bench.helper.handleMessage(c.method, c.args), c.expected) << "method " << c.method;
        EXPECT_EQ(bench.client.callCount(), 0u) << "method " << c.method;
        EXPECT_EQ(bench.log.size(), 1) << "method " << c.method;
    }
}

TEST(HelperService, LowPowerModeReportsAToolThatCannotStart)
{
    ServiceBench bench;
    const Value::Array reply = bench.call(Method::setLowPowerMode, {Value(true)});
    // Asserted, not just expected, because the next lines index into the reply.
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], Value(false));
    EXPECT_TRUE(reply[1].asString().value_or(QString()).startsWith(QStringLiteral("Could not launch pmset: ")));
}

TEST(HelperService, ReleasesAForcedDischargeThreeSecondsAfterTheLastClientLeft)
{
    ServiceBench bench;
    bench.helper.noteConnections(1);
    bench.call(Method::setBatteryDischarge, {Value(true)});
    ASSERT_TRUE(bench.helper.dischargeForced());

    bench.helper.noteConnections(0);
    // Stopping at 2999 ms and then adding 1 ms fixes the delay at exactly 3000 ms; a release that
    // came early or late would fail one of the two checks.
    bench.scheduler.advance(2999ms);
    EXPECT_TRUE(bench.dischargeOffWrites().empty());
    bench.scheduler.advance(1ms);
    EXPECT_EQ(bench.dischargeOffWrites().size(), 1u);
    EXPECT_FALSE(bench.helper.dischargeForced());
    ASSERT_EQ(bench.log.size(), 1);
    EXPECT_TRUE(bench.log[0].contains(QStringLiteral("released (CHIE)"))) << bench.log[0].toStdString();
    EXPECT_EQ(bench.client.openConnections(), 0);

    // Ten more seconds cover three further periods, so a timer that kept running after a
    // successful release would show up as a second write.
    bench.scheduler.advance(10s);
    EXPECT_EQ(bench.dischargeOffWrites().size(), 1u) << "released once";
}

TEST(HelperService, AReturningClientCancelsTheReleaseAndTheNextDropRearmsIt)
{
    ServiceBench bench;
    bench.helper.noteConnections(1);
    bench.call(Method::setBatteryDischarge, {Value(true)});
    bench.helper.noteConnections(0);
    // The client is back at 2 s, before the release due at 3 s. The clock then runs to 7 s, well
    // past that point, to show that the first timer is dead.
    bench.scheduler.advance(2s);
    bench.helper.noteConnections(1);
    bench.scheduler.advance(5s);
    EXPECT_TRUE(bench.dischargeOffWrites().empty());

    // The second drop is at 7 s, so the release is due at 10 s. Time used up before the client
    // returned does not count towards it.
    bench.helper.noteConnections(0);
    bench.scheduler.advance(2999ms);
    EXPECT_TRUE(bench.dischargeOffWrites().empty()) << "a full grace period after the second drop";
    bench.scheduler.advance(1ms);
    EXPECT_EQ(bench.dischargeOffWrites().size(), 1u);
}

TEST(HelperService, NothingIsReleasedWhenTheClientReleasedItself)
{
    ServiceBench bench;
    bench.helper.noteConnections(1);
    bench.call(Method::setBatteryDischarge, {Value(true)});
    bench.call(Method::setBatteryDischarge, {Value(false)});
    // The client's own release also writes 0 to CHIE, so the total is taken after it and must then
    // stay the same.
    const std::size_t writes = bench.client.writes().size();
    bench.helper.noteConnections(0);
    bench.scheduler.advance(10s);
    EXPECT_EQ(bench.client.writes().size(), writes);
    EXPECT_EQ(bench.scheduler.pendingTimers(), 0u);
}

TEST(HelperService, AFailedReleaseIsRetriedWhileNobodyIsConnected)
{
    ServiceBench bench;
    bench.helper.noteConnections(1);
    bench.call(Method::setBatteryDischarge, {Value(true)});
    // Set only after the discharge was forced, so that the first write succeeds and just the
    // release fails.
    bench.client.setCallsFail(true);
    bench.helper.noteConnections(0);
    bench.scheduler.advance(3s);
    // The forced state must survive a failed release, since it records that there is still
    // something to undo.
    EXPECT_TRUE(bench.helper.dischargeForced());
    ASSERT_EQ(bench.log.size(), 1);
    EXPECT_TRUE(bench.log[0].contains(QStringLiteral("release failed")));

    bench.client.setCallsFail(false);
    // No connection change happens in between, so the retry comes from the service's own timer,
    // again after 3 s. The failed attempt left no write, hence the count of one below.
    bench.scheduler.advance(3s);
    EXPECT_FALSE(bench.helper.dischargeForced());
    EXPECT_EQ(bench.dischargeOffWrites().size(), 1u);
}

TEST(HelperService, RequestsFromTwoThreadsNeverShareOrCutOffTheConnection)
{
    ServiceBench bench;
    // With these keys present the limit request goes on to real writes instead of stopping at the
    // "not present" reply, which keeps the connection busy during the race.
    bench.client.setKey(QStringLiteral("bfD0"), QStringLiteral("ui32"), bytes({100, 0, 0, 0}));
    bench.client.setKey(QStringLiteral("bfE0"), QStringLiteral("ui32"), bytes({95, 0, 0, 0}));
    bench.client.setKey(QStringLiteral("bfF0"), QStringLiteral("ui8 "), bytes({0}));
    const auto hammer = [&bench](Method method, Value::Array args) {
        for (int i = 0; i < 300; ++i)
            bench.helper.handle(method, args);
    };
    std::thread band(hammer, Method::setFirmwareManagedChargeLimit, Value::Array{Value(80), Value(75)});
    std::thread probe(hammer, Method::probeSMCKeys, Value::Array{Value("CHTE,BCLM,bfF0")});
    // Both threads must end before the counters are read and before the bench they refer to is
    // destroyed.
    band.join();
    probe.join();
    // A maximum of one means the two threads never held connections at the same time; zero calls
    // on a closed one means neither closed it while the other was still using it.
    EXPECT_EQ(bench.client.maxOpenConnections(), 1);
    EXPECT_EQ(bench.client.callsOnClosedConnection(), 0);
}

} // namespace
