/*
 * Drives a HelperClient over fake connections and a hand-driven clock to pin down how each request
 * ends. A watched request is concluded by a reply, an XPC error or a five-second time-out; an
 * unwatched one gets no time-out from the client itself. Answers pass through the scheduler before
 * a handler runs, so a test must advance the clock or call runPending() before it looks at the
 * recorded outcomes. The connection is made by the first send that needs one, shared by later
 * requests, and replaced after a loss or a reset.
 */
#include "charging/HelperClient.h"

#include "fakes/FakeXpcConnection.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace charging;

using namespace std::chrono_literals;
using platform::Value;
using platform::XpcError;

namespace {

// Comes back unchanged as the context of an XPC failure, and with " (reply timeout)" appended when
// the watchdog ends the request.
const QString kLabel = QStringLiteral("setChargingAllowed");

Value::Array successReply()
{
    return helperproto::statusReply(true, std::nullopt);
}

// What reached the client's handlers, in order.
struct Outcomes {
    // Both kinds of request record replies here. Failures come from watched requests only, bare
    // errors from unwatched ones only, so total() counts every handler that ran.
    std::vector<Value::Array> replies;
    std::vector<HelperClient::Failure> failures;
    std::vector<XpcError> errors;
    std::size_t total() const { return replies.size() + failures.size() + errors.size(); }
};

class HelperClientTest : public ::testing::Test {
protected:
    // Must stay the first member: the connection maker and the client are both initialised with
    // it.
    platform::ManualScheduler scheduler;
    FakeXpcConnectionMaker connections{scheduler};
    // Held by pointer so that a test can destroy the client while requests are still open.
    std::unique_ptr<HelperClient> client = std::make_unique<HelperClient>(connections.factory(), scheduler);
    Outcomes outcomes;

    // Returns false when the request was not sent. Only the label varies; the method is
    // setChargingAllowed even when a test passes another label, since the label matters only for
    // the reported context.
    bool sendWatched(const QString& label = kLabel)
    {
        return client->sendWatched(
            label, helperproto::Method::setChargingAllowed, {Value(false)},
            [this](const Value::Array& values) { outcomes.replies.push_back(values); },
            [this](const HelperClient::Failure& failure) { outcomes.failures.push_back(failure); });
    }
    bool sendUnwatched()
    {
        return client->sendUnwatched(
            helperproto::Method::helperInfo, {},
            [this](const Value::Array& values) { outcomes.replies.push_back(values); },
            [this](XpcError error) { outcomes.errors.push_back(error); });
    }
};

TEST_F(HelperClientTest, ClosedGateSendsNothingMakesNoConnectionAndStartsNoWatchdog)
{
    // The gate captures this variable by reference, so changing it opens or closes the gate
    // without installing a new one.
    bool mayConnect = false;
    client->setConnectionGate([&] { return mayConnect; });

    EXPECT_FALSE(sendWatched());
    EXPECT_FALSE(sendUnwatched());
    EXPECT_EQ(client->connection(), nullptr);
    EXPECT_EQ(connections.count(), 0u);
    EXPECT_EQ(client->pendingWatchdogs(), 0u);
    // Twice the five-second watchdog: a timer started by the refused send would have reported by
    // now.
    scheduler.advance(10s);
    EXPECT_EQ(outcomes.total(), 0u);

    mayConnect = true;
    ASSERT_TRUE(sendWatched());
    ASSERT_EQ(connections.count(), 1u);
    EXPECT_EQ(connections.last()->resumeCount(), 1);

    // A connection already made is kept while the gate is closed again (the service resets it itself).
    mayConnect = false;
    EXPECT_TRUE(sendWatched());
    EXPECT_EQ(connections.count(), 1u);
}

TEST_F(HelperClientTest, OneConnectionServesEveryRequestWithALongCallTimeout)
{
    ASSERT_TRUE(sendWatched());
    ASSERT_TRUE(sendUnwatched());
    ASSERT_EQ(connections.count(), 1u);
    const auto& calls = connections.last()->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, static_cast<std::int32_t>(helperproto::Method::setChargingAllowed));
    EXPECT_EQ(calls[0].arguments, (Value::Array{Value(false)}));
    EXPECT_EQ(calls[1].method, static_cast<std::int32_t>(helperproto::Method::helperInfo));
    // Were the connection's own time-out as short as the watchdog, a silent helper could be
    // reported as an XPC error instead of a time-out, depending on which fired first.
    for (const auto& call : calls)
        EXPECT_GT(call.timeout, HelperClient::kReplyWatchdog) << "the connection's time-out must not race the watchdog";
}

// Which of reply, XPC error and time-out concludes a watched request.
TEST_F(HelperClientTest, WatchedRequestIsConcludedOnceByWhicheverComesFirst)
{
    enum class Answer { none, reply, error };
    enum class Expected { reply, error, timeout };
    struct Case {
        const char* name;
        Answer answer;
        // Time from sending to the answer; not read when the answer is none.
        std::chrono::milliseconds at;
        Expected expected;
    };
    const Case cases[] = {
        {"reply after 1 s", Answer::reply, 1000ms, Expected::reply},
        {"reply just before 5 s", Answer::reply, 4999ms, Expected::reply},
        {"reply at 6 s, after the time-out", Answer::reply, 6000ms, Expected::timeout},
        {"error after 1 s, then the time-out passes", Answer::error, 1000ms, Expected::error},
        {"no answer at all", Answer::none, 0ms, Expected::timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own clock, connection and client, so no timer carries over and the
        // request is call 0 every time.
        platform::ManualScheduler clock;
        FakeXpcConnectionMaker made(clock);
        HelperClient watched(made.factory(), clock);
        Outcomes seen;
        ASSERT_TRUE(watched.sendWatched(
            kLabel, helperproto::Method::setChargingAllowed, {Value(false)},
            [&](const Value::Array& values) { seen.replies.push_back(values); },
            [&](const HelperClient::Failure& failure) { seen.failures.push_back(failure); }));
        EXPECT_EQ(watched.pendingWatchdogs(), 1u);

        if (c.answer != Answer::none) {
            // For the 6000 ms case this step already passes the 5 s mark, so the time-out has run
            // before the reply is made. At 4999 ms one millisecond is left and the reply wins.
            clock.advance(c.at);
            if (c.answer == Answer::reply)
                made.last()->reply(0, successReply());
            else
                made.last()->fail(0, XpcError::connectionInterrupted);
        }
        // Does two jobs: it delivers an answer still waiting on the scheduler, and it passes the 5
        // s mark, so a watchdog that the answer failed to cancel would show up as a second
        // outcome.
        clock.advance(10s);

        EXPECT_EQ(seen.total(), 1u) << "exactly one handler runs";
        EXPECT_EQ(watched.pendingWatchdogs(), 0u);
        switch (c.expected) {
        case Expected::reply:
            ASSERT_EQ(seen.replies.size(), 1u);
            EXPECT_EQ(seen.replies[0], successReply());
            break;
        case Expected::error:
            ASSERT_EQ(seen.failures.size(), 1u);
            EXPECT_EQ(seen.failures[0].context, kLabel);
            EXPECT_FALSE(seen.failures[0].timedOut);
            EXPECT_EQ(seen.failures[0].error, XpcError::connectionInterrupted);
            EXPECT_EQ(seen.failures[0].description, describeXpcError(XpcError::connectionInterrupted));
            break;
        case Expected::timeout:
            ASSERT_EQ(seen.failures.size(), 1u);
            EXPECT_EQ(seen.failures[0].description, QStringLiteral("No reply from helper within 5s"));
            EXPECT_EQ(seen.failures[0].context, QStringLiteral("setChargingAllowed (reply timeout)"));
            EXPECT_TRUE(seen.failures[0].timedOut);
            // A time-out carries no XPC error, so callers must check timedOut or has_value()
            // before they read the error.
            EXPECT_FALSE(seen.failures[0].error.has_value());
            break;
        }
    }
}

TEST_F(HelperClientTest, TimeOutFiresAtFiveSecondsNotLater)
{
    ASSERT_TRUE(sendWatched(QStringLiteral("setBatteryDischarge")));
    // 4999 ms must leave the request open and the next millisecond must end it, which fixes the
    // limit at exactly 5000 ms.
    scheduler.advance(4999ms);
    EXPECT_TRUE(outcomes.failures.empty());
    scheduler.advance(1ms);
    ASSERT_EQ(outcomes.failures.size(), 1u);
    EXPECT_EQ(outcomes.failures[0].context, QStringLiteral("setBatteryDischarge (reply timeout)"));

    // The late reply still reaches the connection but changes nothing here.
    EXPECT_TRUE(connections.last()->reply(0, successReply()));
    scheduler.advance(1s);
    EXPECT_TRUE(outcomes.replies.empty());
    EXPECT_EQ(outcomes.failures.size(), 1u);
}

TEST_F(HelperClientTest, AnswersHopToTheMainLoopInsteadOfRunningInsideTheConnection)
{
    ASSERT_TRUE(sendWatched());
    ASSERT_TRUE(sendUnwatched());
    FakeXpcConnection* connection = connections.last();
    // Calls are numbered in the order sent: 0 is the watched request, 1 the unwatched one.
    connection->reply(0, successReply());
    connection->fail(1, XpcError::malformedReply);
    EXPECT_EQ(outcomes.total(), 0u) << "nothing runs inside the connection's own call stack";

    // Runs what is queued without a time step, so the watchdog count below drops to zero because
    // the reply concluded it, not because it expired.
    scheduler.runPending();
    EXPECT_EQ(outcomes.replies.size(), 1u);
    EXPECT_EQ(outcomes.errors, (std::vector<XpcError>{XpcError::malformedReply}));
    EXPECT_EQ(client->pendingWatchdogs(), 0u);
}

TEST_F(HelperClientTest, UnwatchedRequestHasNoWatchdogAndGetsTheReplyWhenItComes)
{
    ASSERT_TRUE(sendUnwatched());
    EXPECT_EQ(client->pendingWatchdogs(), 0u);
    // Four times the watchdog's five seconds, so a watchdog started by mistake would have fired.
    scheduler.advance(20s);
    EXPECT_EQ(outcomes.total(), 0u) << "no time-out of ours before the connection's own";

    const Value::Array info = helperproto::helperInfoReply({helperproto::kProtocolVersion, QStringLiteral("1.4.0")});
    connections.last()->reply(0, info);
    scheduler.runPending();
    EXPECT_EQ(outcomes.replies, (std::vector<Value::Array>{info}));
}

TEST_F(HelperClientTest, ConnectionDroppedByTheOtherSideIsForgottenAndReportedOnce)
{
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer, which lets the table hold
        // the way each connection is dropped.
        void (*drop)(FakeXpcConnection&);
        XpcError pendingCallError;
    };
    const Case cases[] = {
        {"interrupted", [](FakeXpcConnection& c) { c.interrupt(); }, XpcError::connectionInterrupted},
        {"invalidated", [](FakeXpcConnection& c) { c.invalidate(); }, XpcError::connectionInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualScheduler clock;
        FakeXpcConnectionMaker made(clock);
        HelperClient watched(made.factory(), clock);
        int lost = 0;
        QObject::connect(&watched, &HelperClient::connectionLost, [&] { ++lost; });
        std::vector<HelperClient::Failure> failures;
        // Replies are ignored because no call here gets one; what counts is how the calls fail.
        const auto send = [&] {
            return watched.sendWatched(
                kLabel, helperproto::Method::setChargingAllowed, {Value(false)}, [](const Value::Array&) {},
                [&](const HelperClient::Failure& failure) { failures.push_back(failure); });
        };
        ASSERT_TRUE(send());

        // The drop only queues the client's handling. Until runPending() the client still holds
        // the old connection, which is why the second send below succeeds without making a new
        // one.
        c.drop(*made.at(0));
        EXPECT_EQ(lost, 0) << "not from inside the connection's signal";
        // Sent before the loss is acted on: it still goes to the old connection and must not be lost with it.
        ASSERT_TRUE(send());
        clock.runPending();
        EXPECT_EQ(lost, 1);
        EXPECT_FALSE(watched.hasConnection());
        ASSERT_EQ(failures.size(), 2u) << "the calls in flight are concluded by their errors, not left to time out";
        EXPECT_EQ(failures[0].error, c.pendingCallError);
        // The second call went out on a connection already dropped, so it fails as invalid in both
        // cases, even where the first one reports an interruption.
        EXPECT_EQ(failures[1].error, XpcError::connectionInvalid);

        ASSERT_TRUE(send());
        EXPECT_EQ(made.count(), 2u) << "the next send makes a new connection";
        EXPECT_EQ(made.at(0), nullptr) << "the dropped connection is destroyed";
        // The third request stays unanswered and times out in this span. The count stays at 1, so
        // a time-out alone is not reported as a lost connection.
        clock.advance(10s);
        EXPECT_EQ(lost, 1);
    }
}

TEST_F(HelperClientTest, ResetInvalidatesTheConnectionAndReportsNothing)
{
    int lost = 0;
    QObject::connect(client.get(), &HelperClient::connectionLost, [&] { ++lost; });
    ASSERT_TRUE(sendWatched());
    // QPointer turns null when its object is destroyed, which lets the test tell a connection that
    // is invalidated but still alive from one that is gone.
    QPointer<FakeXpcConnection> first = connections.last();

    client->resetConnection();
    EXPECT_FALSE(client->hasConnection());
    ASSERT_FALSE(first.isNull()) << "destroyed later, outside the caller's stack";
    EXPECT_TRUE(first->isInvalidated());
    EXPECT_EQ(outcomes.total(), 0u);

    // The open request fails here through its normal error path, and the old connection is
    // deleted. A reset is the client's own doing, so connectionLost stays silent, unlike a drop by
    // the other side.
    scheduler.runPending();
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(outcomes.failures.size(), 1u);
    EXPECT_EQ(outcomes.failures[0].error, XpcError::connectionInvalid);
    EXPECT_EQ(outcomes.failures[0].context, kLabel);

    ASSERT_TRUE(sendWatched());
    EXPECT_EQ(connections.count(), 2u);
}

TEST_F(HelperClientTest, DestroyedClientRunsNothing)
{
    ASSERT_TRUE(sendWatched());
    ASSERT_TRUE(sendWatched());
    ASSERT_TRUE(sendUnwatched());
    // One answer already on its way to the main loop when the client goes.
    connections.last()->reply(0, successReply());

    // Three kinds of leftover work are open at this point: a reply queued but not delivered, a
    // watched request with its timer running, and an unwatched request. None may call a handler
    // after the client is gone.
    client.reset();
    EXPECT_EQ(connections.last(), nullptr) << "the connection goes with the client";
    scheduler.advance(120s);
    EXPECT_EQ(outcomes.total(), 0u);
}

TEST_F(HelperClientTest, SharedWatchdogMapServesRequestsOnOtherConnections)
{
    std::vector<HelperClient::Failure> timeouts;
    const auto record = [&](const HelperClient::Failure& failure) { timeouts.push_back(failure); };
    // The returned id, not the label, identifies a watchdog: two with the same label are tracked
    // apart.
    const quint64 answered = client->startReplyWatchdog(QStringLiteral("probe"), record);
    const quint64 silent = client->startReplyWatchdog(QStringLiteral("probe"), record);
    EXPECT_NE(answered, silent);
    EXPECT_EQ(client->pendingWatchdogs(), 2u);

    scheduler.advance(2s);
    // True means the caller was first and may act on its answer; false means the watchdog has
    // already been concluded, by an earlier call or by the time-out.
    EXPECT_TRUE(client->concludeWatchdog(answered));
    EXPECT_FALSE(client->concludeWatchdog(answered)) << "concluded once";
    // The clock now stands at 12 s, well past the limit of both watchdogs, yet only the unanswered
    // one reports.
    scheduler.advance(10s);

    ASSERT_EQ(timeouts.size(), 1u);
    EXPECT_EQ(timeouts[0].context, QStringLiteral("probe (reply timeout)"));
    EXPECT_FALSE(client->concludeWatchdog(silent)) << "the time-out concluded it";
    EXPECT_EQ(client->pendingWatchdogs(), 0u);
    EXPECT_EQ(connections.count(), 0u) << "a watchdog alone makes no connection";
}

} // namespace
