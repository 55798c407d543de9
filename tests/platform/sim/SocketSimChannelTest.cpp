/*
 * Drives SocketSimChannel over a real Unix socket, mostly against a simulator served from another
 * thread and sometimes against a bare listener that the test controls. The tests cover blocking
 * calls, calls from the main thread with a callback, and event subscriptions, each also while the
 * simulator goes away and returns. All of them meet at the one socket path of the fixture's
 * runtime folder, so a server has to be gone before the next one or a listener takes its place.
 * Handlers and observers may run on another thread, which is why their results are guarded by a
 * lock or handed over to the waiting thread.
 */
#include "platform/sim/SocketSimChannel.h"

#include "platform/QtScheduler.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProtocol.h"
#include "sim/SimServerThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::LineSocket;
using platform::SimSubscription;
using platform::SocketSimChannel;
using testing_support::connectRaw;
using testing_support::exchange;
using testing_support::op;
using testing_support::SimServerThread;
using testing_support::Waiter;
namespace proto = platform::simproto;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

using SocketSimChannelTest = testing_support::SimSocketTest;

TEST_F(SocketSimChannelTest, CallsReachTheMachineAndItsRefusalsComeBackAsFailures)
{
    SimServerThread server(runtime());
    // A server that failed to start is reported here with its reason, before the calls below fail
    // for a less obvious one.
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    SocketSimChannel channel(socketPath());

    const auto status = channel.call(op(proto::kStatus));
    ASSERT_TRUE(status) << status.error().toStdString();
    EXPECT_TRUE(status.value().isObject());

    // Sets a charge that is then read back through SimPowerSources over the same channel, so the
    // call is shown to have changed the machine and not only to have been accepted.
    ASSERT_TRUE(channel.call(op(proto::kLevel), {{key(proto::arg::kPercent), 15}}));
    platform::QtScheduler scheduler;
    platform::SimPowerSources sources(channel, scheduler);
    const auto snapshot = sources.copySnapshot();
    ASSERT_TRUE(snapshot);
    ASSERT_FALSE(snapshot->descriptions.empty());
    // An entry of the list can be empty, so it is checked before it is dereferenced below.
    ASSERT_TRUE(snapshot->descriptions.front());
    EXPECT_EQ(snapshot->descriptions.front()->at(QStringLiteral("Current Capacity")).asInt64(), 15);

    const auto refused = channel.call(QStringLiteral("no.such.op"));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    // The op exists but its argument is text where a number belongs. This is refused like an
    // unknown op.
    EXPECT_FALSE(channel.call(op(proto::kLevel), {{key(proto::arg::kPercent), "lots"}}));
    EXPECT_TRUE(channel.call(op(proto::kStatus))) << "a refusal leaves the connection usable";
}

TEST_F(SocketSimChannelTest, SubscriberInAnotherThreadReceivesExactlyOneNotificationPerPlugOrUnplug)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();

    // A raw subscriber counts what the server sends: a request's events are on the wire before its reply.
    LineSocket raw = connectRaw(socketPath());
    // The exchange reads the reply to the subscription as well, so the lines that follow on this
    // connection are events.
    ASSERT_EQ(exchange(raw, R"({"id": 1, "op": "subscribe", "events": ["powerSourcesChanged"]})").value("ok"), true);
    // The deadline is the present moment, so only lines that have already arrived are read and the
    // loop ends at the first gap. It also empties the connection, which makes each count start
    // from 0.
    auto sentSoFar = [&raw] {
        int events = 0;
        while (raw.readLine(LineSocket::Clock::now()))
            ++events;
        return events;
    };

    SocketSimChannel channel(socketPath());
    platform::QtScheduler scheduler;
    platform::SimPowerSources sources(channel, scheduler);
    int changes = 0;
    Waiter waiter;
    QObject::connect(&sources, &platform::PowerSources::powerSourcesChanged, [&] {
        ++changes;
        waiter.wake();
    });

    ASSERT_TRUE(channel.call(op(proto::kPlug), {{key(proto::arg::kWatts), 96}}));
    // Read right after the call returned, which is late enough because the event was sent before
    // the reply.
    EXPECT_EQ(sentSoFar(), 1);
    // Waits for this change to be delivered before the next one is caused, so the count can be
    // followed step by step.
    ASSERT_TRUE(waiter.until([&] { return changes >= 1; }));

    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    EXPECT_EQ(sentSoFar(), 1);
    ASSERT_TRUE(waiter.until([&] { return changes >= 2; }));

    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    EXPECT_EQ(sentSoFar(), 0) << "unplugging an unplugged Mac changes nothing";
    ASSERT_TRUE(channel.call(op(proto::kPlug)));
    EXPECT_EQ(sentSoFar(), 1);
    ASSERT_TRUE(waiter.until([&] { return changes >= 3; }));
    // Four calls made three real changes. The waits above accept more than they ask for, so this
    // exact count is what would show a duplicate.
    EXPECT_EQ(changes, 3);
}

TEST_F(SocketSimChannelTest, CallsFromTwoThreadsEachGetTheirOwnReplies)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    SocketSimChannel channel(socketPath());

    // Each op's reply has a shape of its own, so a reply handed to the wrong caller shows.
    auto hammer = [&channel](const char* name, const char* field) {
        int right = 0;
        for (int i = 0; i < 200; ++i) {
            const auto reply = channel.call(op(name));
            // A failed call and a reply without the expected field both go uncounted, so a total
            // below 200 shows either.
            if (reply && reply.value().toObject().contains(QLatin1String(field))) ++right;
        }
        return right;
    };
    // Written by the other thread and read only after join(), so it needs no lock.
    int fromOtherThread = 0;
    std::thread other([&] { fromOtherThread = hammer(proto::kSystemInfo, proto::reply::kVersionString); });
    const int fromThisThread = hammer(proto::kPowerSourcesSnapshot, proto::reply::kDescriptions);
    other.join();
    EXPECT_EQ(fromThisThread, 200);
    EXPECT_EQ(fromOtherThread, 200);
}

// Queues woken by one timer call at once: a call waiting for its reply must not hold up another thread's call. The
// listener answers the first request only after it has answered a second one, which it can only receive on a
// connection of its own while the first is still waiting.
TEST_F(SocketSimChannelTest, ACallInFlightDoesNotHoldUpACallFromAnotherThread)
{
    // No SimServerThread runs in this test, so the folder for the socket has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(runtime()));
    const int listener = testing_support::bindSocketFile(socketPath());
    ASSERT_GE(listener, 0) << std::strerror(errno);
    // Listening starts before the channel exists, so a connection succeeds even if the server
    // thread has not reached accept() yet.
    ASSERT_EQ(::listen(listener, 4), 0);
    std::promise<void> firstArrived;
    std::thread server([&] {
        // One request line per connection is all this listener reads.
        const auto readRequest = [](int fd) {
            // Reads one byte at a time up to the line break, so nothing beyond the request is
            // taken. If the connection closes early the loop ends, and text that does not parse
            // gives id 0.
            QByteArray line;
            char c = 0;
            while (::read(fd, &c, 1) == 1 && c != '\n')
                line.append(c);
            return QJsonDocument::fromJson(line).object().value(QLatin1String(proto::kId)).toInteger();
        };
        // Sends back the request's own id, since that is how the channel matches a reply to its
        // call. The text tells the two callers apart.
        const auto reply = [](int fd, qint64 id, const char* result) {
            const QByteArray line = QJsonDocument(QJsonObject{{QLatin1String(proto::kId), id},
                                                              {QLatin1String(proto::kOk), true},
                                                              {QLatin1String(proto::kResult), QLatin1String(result)}})
                                        .toJson(QJsonDocument::Compact) +
                                    '\n';
            [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
        };
        // The order of these steps is the test. The first request is read and left waiting, the
        // second accept() needs another connection, and only after the second reply does the first
        // caller get its own.
        const int first = ::accept(listener, nullptr, nullptr);
        const qint64 firstId = readRequest(first);
        firstArrived.set_value();
        const int second = ::accept(listener, nullptr, nullptr);
        reply(second, readRequest(second), "second");
        reply(first, firstId, "first");
        ::close(second);
        ::close(first);
    });

    // The limit of 5 s bounds a call that gets no reply, so a held-up call ends as a failure in
    // the checks below.
    SocketSimChannel channel(socketPath(), 5s);
    // Starts out as a failure that the caller thread overwrites. It is read only after that thread
    // has been joined.
    platform::Result<QJsonValue, QString> firstReply = platform::Result<QJsonValue, QString>::failure({});
    std::thread caller([&] { firstReply = channel.call(op(proto::kStatus)); });
    // Waits until the listener has read the first request. Without this the two calls could arrive
    // in either order.
    firstArrived.get_future().wait();
    const auto secondReply = channel.call(op(proto::kStatus));
    // Both threads are finished before the results are checked, because an ASSERT that left the
    // test with a running std::thread would end the program.
    caller.join();
    server.join();
    ::close(listener);

    ASSERT_TRUE(secondReply) << secondReply.error().toStdString();
    EXPECT_EQ(secondReply.value().toString(), QStringLiteral("second"));
    ASSERT_TRUE(firstReply) << firstReply.error().toStdString();
    EXPECT_EQ(firstReply.value().toString(), QStringLiteral("first"));
}

TEST_F(SocketSimChannelTest, SubscriptionComesBackWithARestartedSimulator)
{
    SocketSimChannel channel(socketPath());
    platform::QtScheduler scheduler;
    {
        // The first server starts and is gone again at the end of this block, so the sources below
        // subscribe while nobody is serving.
        SimServerThread server(runtime());
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    }
    platform::SimPowerSources sources(channel, scheduler);
    int changes = 0;
    bool subscribed = false;
    Waiter waiter;
    QObject::connect(&sources, &platform::PowerSources::powerSourcesChanged, [&] {
        ++changes;
        waiter.wake();
    });

    // The reader tries again every second; the restarted server logs the subscription, and the
    // sources announce a change at once, since whatever happened meanwhile went unheard.
    QObject context;
    // The log callback only looks for the subscription line. The flag itself is set through the
    // context object, on the thread that object belongs to, which is the one waiting below.
    SimServerThread restarted(runtime(), std::nullopt, [&](const QString& line) {
        if (!line.contains(QStringLiteral("subscribed"))) return;
        QMetaObject::invokeMethod(&context, [&] {
            subscribed = true;
            waiter.wake();
        });
    });
    ASSERT_TRUE(restarted.error().isEmpty()) << restarted.error().toStdString();
    // Both are needed before going on: the subscription must be in place so that the plug is
    // heard, and the change announced for the reattachment must be counted so that the plug's own
    // is the second.
    ASSERT_TRUE(waiter.until([&] { return subscribed && changes == 1; }));
    ASSERT_TRUE(channel.call(op(proto::kPlug)));
    EXPECT_TRUE(waiter.until([&] { return changes == 2; }));
}

TEST_F(SocketSimChannelTest, EverySubscriberHearsEveryEventAndADroppedTokenLeavesTheOthers)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    SocketSimChannel channel(socketPath());

    // Handlers run on the channel's reader thread; what they saw is read on this one.
    std::mutex mutex;
    QStringList first;
    QStringList second;
    QObject context;
    Waiter waiter;
    // Makes a handler that writes into the given list by reference. The lists are declared before
    // the subscription tokens and so outlive them.
    auto recordInto = [&](QStringList& seen) {
        return [&](const QString& event, const QJsonObject&) {
            {
                // The lock is released at the end of this block, before the wake is posted, so the
                // waiting side does not find it taken on the handler's account.
                std::lock_guard lock(mutex);
                seen << event;
            }
            QMetaObject::invokeMethod(&context, [&] { waiter.wake(); });
        };
    };
    // Returns a copy taken under the lock, so the comparison works on a list that can no longer
    // change.
    auto seenBy = [&](const QStringList& seen) {
        std::lock_guard lock(mutex);
        return seen;
    };
    // The first subscription names the event it wants, while the second passes an empty list and
    // receives the event all the same.
    SimSubscription firstToken = channel.subscribe({op(proto::kEventPowerSourcesChanged)}, recordInto(first));
    const SimSubscription secondToken = channel.subscribe({}, recordInto(second));

    ASSERT_TRUE(channel.call(op(proto::kPlug), {{key(proto::arg::kWatts), 96}}));
    ASSERT_TRUE(waiter.until([&] { return seenBy(first).size() == 1 && seenBy(second).size() == 1; }));

    // Dropping the token ends this subscription only; the second one goes on over the same
    // channel.
    firstToken.reset();
    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    ASSERT_TRUE(waiter.until([&] { return seenBy(second).size() == 2; }));
    // The handlers are called in the order they subscribed, so the first would have seen it by now.
    EXPECT_EQ(seenBy(first), QStringList{op(proto::kEventPowerSourcesChanged)});
    // One event for the plug and one for the unplug.
    EXPECT_EQ(seenBy(second), QStringList(2, op(proto::kEventPowerSourcesChanged)));
}

TEST_F(SocketSimChannelTest, TheLinkObserverHearsTheSimulatorGoAndComeBack)
{
    std::mutex mutex;
    std::vector<bool> changes;
    // The observer is passed to the constructor, so it is in place before the first call. It takes
    // the lock because it may be called from a thread other than the one that reads the list.
    SocketSimChannel channel(socketPath(), SocketSimChannel::kDefaultReplyTimeout, [&](bool reachable) {
        std::lock_guard lock(mutex);
        changes.push_back(reachable);
    });
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return changes;
    };

    // The first failure is already reported as a loss, although no link had existed before it. The
    // second changes nothing and is not reported.
    EXPECT_FALSE(channel.call(op(proto::kStatus)));
    EXPECT_FALSE(channel.call(op(proto::kStatus)));
    EXPECT_EQ(seen(), std::vector<bool>{false}) << "once per change, however many calls fail";
    {
        SimServerThread server(runtime());
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        // The same channel object reaches the new server with its next call, with no need to be
        // told, and reports the return.
        EXPECT_TRUE(channel.call(op(proto::kStatus)));
        EXPECT_EQ(seen(), (std::vector<bool>{false, true}));
        // The server answered, if only to refuse, so the link still counts as up and the observer
        // is not called.
        EXPECT_FALSE(channel.call(QStringLiteral("no.such.op"))) << "a refusal is not a loss";
    }
    // The server ended with the block above. This call is the first to run into that, and it adds
    // the final false.
    EXPECT_FALSE(channel.call(op(proto::kStatus)));
    EXPECT_EQ(seen(), (std::vector<bool>{false, true, false}));
}

TEST_F(SocketSimChannelTest, ADroppedOrSilentSimulatorGivesFailuresNotHangs)
{
    SocketSimChannel channel(socketPath(), 300ms);
    const auto none = channel.call(op(proto::kStatus));
    ASSERT_FALSE(none);
    // The message names the runtime folder, not the socket file in it.
    EXPECT_EQ(none.error(), QStringLiteral("no simulator is serving %1").arg(runtime()));

    {
        SimServerThread server(runtime());
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        // Makes a successful call first, so the channel has had a working connection when the
        // server goes away.
        EXPECT_TRUE(channel.call(op(proto::kStatus)));
    }
    EXPECT_FALSE(channel.call(op(proto::kStatus))) << "the daemon went away";
    EXPECT_FALSE(channel.call(op(proto::kStatus)));

    // A listener that accepts and never answers.
    const int fd = testing_support::bindSocketFile(socketPath());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Listening is enough for connecting to succeed, even though accept() is never called. The
    // request therefore goes out and only the reply is missing.
    ASSERT_EQ(::listen(fd, 4), 0);
    const auto started = std::chrono::steady_clock::now();
    const auto silent = channel.call(op(proto::kStatus));
    // Measured before the listener is closed; closing it earlier would turn a silent simulator
    // into a dropped one.
    const auto waited = std::chrono::steady_clock::now() - started;
    ::close(fd);
    ASSERT_FALSE(silent);
    EXPECT_TRUE(silent.error().contains(QStringLiteral("within 300 ms"))) << silent.error().toStdString();
    // Well above the 300 ms limit to leave room on a busy machine, yet low enough to show that the
    // wait ends.
    EXPECT_LT(waited, 2s);
}

// The main thread's requests: each answered there, after the call, in the order sent; no simulator, a refusal, a
// simulator that went and came back, and one that never answers each end in their answer too.
TEST_F(SocketSimChannelTest, CallsFromTheMainThreadAreAnsweredThereInOrderWhateverTheSimulatorDoes)
{
    platform::QtScheduler scheduler;
    // Answers are delivered through the scheduler, so a channel built without one has no way to
    // offer these calls.
    EXPECT_FALSE(SocketSimChannel(socketPath()).canCallFromMain()) << "without the main thread's scheduler";
    // A deadline a loaded machine never reaches, but for the silent listener's.
    SocketSimChannel channel(socketPath(), 30s, {}, &scheduler);
    // A second channel with a short limit, used only for the silent listener. The main one has 30
    // s, so a slow machine does not cause a timeout where none is expected.
    SocketSimChannel impatient(socketPath(), 300ms, {}, &scheduler);
    ASSERT_TRUE(channel.canCallFromMain());
    QStringList answers;
    Waiter waiter;
    // Raised while callFromMain() is running. The callback checks that it is down, so an answer
    // given before the call returned would fail the test.
    bool inTheCall = false;
    const auto sendOn = [&](SocketSimChannel& to, const QString& name, const QJsonObject& arguments) {
        inTheCall = true;
        // The name is captured by copy because the callback runs after this function has returned.
        // The other captures are locals of the test and live longer.
        EXPECT_TRUE(to.callFromMain(name, arguments, [&, name](const platform::Result<QJsonValue, QString>& r) {
            EXPECT_FALSE(inTheCall) << name.toStdString() << " was answered inside its call";
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            // A success is recorded as its name and a failure as its text, so one list shows both
            // the order and the outcome.
            answers << (r ? name : QStringLiteral("failed: ") + r.error());
            waiter.wake();
        }));
        inTheCall = false;
    };
    const auto send = [&](const QString& name, const QJsonObject& arguments = {}) { sendOn(channel, name, arguments); };
    // The count covers the answers since the test began, which is why the numbers below keep
    // rising: 1, 4, 5, 6 and 8.
    const auto answered = [&](qsizetype count) { return waiter.until([&] { return answers.size() >= count; }, 30s); };

    send(op(proto::kStatus));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(answers.last(), QStringLiteral("failed: no simulator is serving %1").arg(runtime()));

    auto server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    // Three requests go out without waiting in between, and the refused one in the middle must
    // neither stop nor overtake the others.
    send(op(proto::kLevel), {{key(proto::arg::kPercent), 15}});
    send(QStringLiteral("no.such.op"));
    send(op(proto::kStatus));
    ASSERT_TRUE(answered(4));
    // The text of the refusal is not fixed here, so its entry is compared with itself; the next
    // check looks at how it starts.
    EXPECT_EQ(answers.mid(1, 3), (QStringList{op(proto::kLevel), answers[2], op(proto::kStatus)}));
    EXPECT_TRUE(answers[2].startsWith(QStringLiteral("failed: "))) << answers[2].toStdString();

    // The kept connection leads to a simulator that has gone: the next request goes over a fresh one.
    server.reset();
    // The old server is reset first, since assigning alone would build the new one while the old
    // one still held the socket.
    server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    send(op(proto::kStatus));
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(answers.last(), op(proto::kStatus));

    // Replies nobody waits for are read along the way: a wanted one behind many still gets its own.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(channel.callFromMain(op(proto::kStatus), {}, {}));
    // The 300 requests before this one were sent without a callback and add nothing to the list,
    // so the sixth answer has to be this one's.
    send(op(proto::kLevel), {{key(proto::arg::kPercent), 20}});
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(answers.last(), op(proto::kLevel));
    server.reset();

    // A listener that accepts and never answers: the request fails at its deadline.
    const int fd = testing_support::bindSocketFile(socketPath());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::listen(fd, 4), 0);
    // Two requests go to the silent listener, and each must get a failure of its own: 6 answers so
    // far plus 2 make 8.
    sendOn(impatient, op(proto::kStatus), {});
    sendOn(impatient, op(proto::kStatus), {});
    // The outcome is stored so that the listener is closed before an ASSERT can leave the test.
    const bool timedOut = answered(8);
    ::close(fd);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(
        answers.mid(6),
        (QStringList(
            2, QStringLiteral("failed: no reply from the simulator to \"%1\" within 300 ms").arg(op(proto::kStatus)))));
}

// Given the main thread's scheduler, the main thread reads the events: every handler runs there, the reattachment
// after a restarted simulator included, and the events after it arrive as before.
TEST_F(SocketSimChannelTest, ReadOnTheMainThreadEveryEventReachesTheHandlersThereAlsoAfterARestart)
{
    // Declared before the channel, which is given its address and must not outlive it.
    platform::QtScheduler scheduler;
    SocketSimChannel channel(socketPath(), SocketSimChannel::kDefaultReplyTimeout, {}, &scheduler);
    auto server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    // Atomic because it would be set from another thread in exactly the case it is meant to catch.
    std::atomic<bool> elsewhere{false};
    QStringList seen;
    Waiter waiter;
    const SimSubscription token =
        channel.subscribe({op(proto::kEventPowerSourcesChanged)}, [&](const QString& event, const QJsonObject&) {
            // Off the main thread the handler only raises the flag and returns, leaving the
            // unguarded list and the waiter to the main thread.
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                elsewhere = true;
                return;
            }
            seen << event;
            waiter.wake();
        });
    const QString changed = op(proto::kEventPowerSourcesChanged);
    // This event comes from the channel itself and not from the simulator. It is delivered
    // although the subscription names only the power source event.
    const QString reattached = QString::fromLatin1(platform::SimChannel::kReattachedEvent);

    ASSERT_TRUE(channel.call(op(proto::kPlug), {{key(proto::arg::kWatts), 96}}));
    ASSERT_TRUE(waiter.until([&] { return seen.size() == 1; }, 30s));

    server.reset();
    // Built after the old server has been reset, so that the socket path is free for it.
    server = std::make_unique<SimServerThread>(runtime());
    ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
    // Waits for the reattachment before plugging in again, since an event sent before that would
    // not be heard.
    ASSERT_TRUE(waiter.until([&] { return seen.contains(reattached); }, 30s));
    // A fresh simulator, unplugged as before the first plug.
    ASSERT_TRUE(channel.call(op(proto::kPlug), {{key(proto::arg::kWatts), 96}}));
    // Counts only the power source events: one from before the restart and one from after it.
    ASSERT_TRUE(waiter.until([&] { return seen.count(changed) == 2; }, 30s));
    // The exact list also rules out a second reattachment and a repeated event, which the waits
    // above would let through.
    EXPECT_EQ(seen, (QStringList{changed, reattached, changed}));
    EXPECT_FALSE(elsewhere) << "a handler ran off the main thread";
}

} // namespace
