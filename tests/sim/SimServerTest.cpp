// The simulator's server over its socket: what it accepts, refuses and escapes, and when it stops.

#include "sim/daemon/SimServer.h"

#include "platform/sim/LineSocket.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/SimServerThread.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <unistd.h>

using namespace std::chrono_literals;
using platform::LineSocket;
using platform::SocketSimChannel;
using testing_support::connectRaw;
using testing_support::exchange;
using testing_support::op;
using testing_support::SimServerThread;
using testing_support::Waiter;
namespace proto = platform::simproto;

namespace {

using SimServerTest = testing_support::SimSocketTest;

// Seven bad lines and one good one share a single connection, so a server that hung up after an
// error would fail the next exchange rather than pass unnoticed.
TEST_F(SimServerTest, MalformedRequestsGetErrorRepliesAndTheConnectionStays)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket socket = connectRaw(socketPath());

    struct Case {
        const char* line;
        // The id the reply must echo. A default QJsonValue is null, which differs from the
        // undefined value a missing key gives, so the reply has to carry "id": null when the
        // request had no usable number, as with "seven".
        QJsonValue id;
    };
    const Case cases[] = {
        {"this is not json", QJsonValue()},
        {R"(["status"])", QJsonValue()},
        {R"({"op": "status"})", QJsonValue()},
        {R"({"id": "seven", "op": "status"})", QJsonValue()},
        {R"({"id": 7})", 7},
        {R"({"id": 8, "op": 12})", 8},
        {R"({"id": 9, "op": "subscribe", "events": "all"})", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QJsonObject reply = exchange(socket, c.line);
        EXPECT_EQ(reply.value("ok"), false);
        EXPECT_EQ(reply.value("id"), c.id);
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
    EXPECT_EQ(exchange(socket, R"({"id": 10, "op": "status"})").value("ok"), true);
}

TEST_F(SimServerTest, OversizedRequestClosesOnlyItsConnection)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket flooding = connectRaw(socketPath());
    // Opened before the flood, so it shows that a connection already in place survives it.
    LineSocket other = connectRaw(socketPath());

    // 1024 bytes over the limit. The result of the write is dropped because the server may close
    // the connection while the bytes are still going out.
    const QByteArray huge(sim::SimServer::kMaxRequestBytes + 1024, 'x');
    (void)flooding.writeLine(huge, LineSocket::Clock::now() + 5s);
    // No reply line may come, and the failure must be something other than a timeout: a server
    // that merely kept silent for five seconds would not count as having closed.
    const auto answer = flooding.readLine(LineSocket::Clock::now() + 5s);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().error, LineSocket::Error::timedOut);

    EXPECT_EQ(exchange(other, R"({"id": 1, "op": "status"})").value("ok"), true);
}

TEST_F(SimServerTest, ASecondServerRefusesTheSameRuntimeFolder)
{
    SimServerThread first(runtime());
    ASSERT_TRUE(first.error().isEmpty()) << first.error().toStdString();
    // Both servers stay alive to the end of the test, so the status call below runs after the
    // refused start and would notice if that start had taken the socket file away.
    SimServerThread second(runtime());
    EXPECT_TRUE(second.error().contains(QStringLiteral("another ambrel-sim is serving")))
        << second.error().toStdString();
    EXPECT_TRUE(SocketSimChannel(socketPath()).call(op(proto::kStatus))) << "the first one still serves";
}

TEST_F(SimServerTest, StaleSocketFileIsReplacedButAnyOtherFileIsLeftAlone)
{
    // What a killed simulator leaves: a bound socket file nobody listens on.
    ASSERT_TRUE(QDir().mkpath(runtime()));
    {
        // bind() creates the file and close() does not unlink it, which leaves the path occupied
        // with no listener behind it.
        const int fd = testing_support::bindSocketFile(socketPath());
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
    }
    {
        SimServerThread server(runtime());
        EXPECT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        EXPECT_TRUE(SocketSimChannel(socketPath()).call(op(proto::kStatus)));
    }
    // The inner scope has ended, so the server's destructor has already run on its own thread and
    // been waited for.
    EXPECT_FALSE(QFile::exists(socketPath())) << "a server removes its socket when it goes";

    QFile squatter(socketPath());
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.write("notes");
    squatter.close();
    SimServerThread refused(runtime());
    EXPECT_FALSE(refused.error().isEmpty());
    // Five bytes is the length of "notes": the refused server neither removed nor truncated the
    // file.
    EXPECT_EQ(QFile(socketPath()).size(), 5);
}

TEST_F(SimServerTest, IdleExitWaitsForTheLastClientToGo)
{
    // The five seconds are counted on the manual scheduler, so they pass only through advance()
    // and the test never waits for them in real time.
    SimServerThread server(runtime(), 5s);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    bool stopped = false;
    // The direct connection sets the flag on the server's thread, inside the task that advance()
    // blocks on, so the test can read it as soon as advance() returns.
    QObject::connect(
        server.server(), &sim::SimServer::stopped, server.server(), [&] { stopped = true; }, Qt::DirectConnection);
    int clients = 0;
    Waiter waiter;
    // Lives on the test thread, so the count arrives there through the event loop that
    // waiter.until() runs. Declared after clients and waiter, it is destroyed before them and
    // takes the connection that refers to them with it.
    QObject context;
    QObject::connect(server.server(), &sim::SimServer::clientCountChanged, &context, [&](int count) {
        clients = count;
        waiter.wake();
    });

    {
        LineSocket client = connectRaw(socketPath());
        ASSERT_TRUE(waiter.until([&] { return clients == 1; }));
        server.advance(60s);
        EXPECT_FALSE(stopped) << "never while a client is connected";
    }
    // The server notices the hang-up in its own time. Advancing before it has would spend the time
    // while the client still counted as connected.
    ASSERT_TRUE(waiter.until([&] { return clients == 0; }));
    // 4900 ms and then 100 ms make exactly 5 s since the last client left; the 60 s that passed
    // during the connection must not count.
    server.advance(4900ms);
    EXPECT_FALSE(stopped);
    server.advance(100ms);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(SocketSimChannel::isServing(socketPath()));
}

TEST_F(SimServerTest, ShutdownRepliesThenStopsServing)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    bool stopped = false;
    QObject::connect(
        server.server(), &sim::SimServer::stopped, server.server(), [&] { stopped = true; }, Qt::DirectConnection);
    SocketSimChannel channel(socketPath());
    ASSERT_TRUE(channel.call(op(proto::kShutdown)));
    // The reply can arrive while the server's thread is still stopping. An empty blocking task
    // returns only once that thread is back in its event loop.
    server.run([] {});
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(channel.call(op(proto::kStatus)));
    EXPECT_FALSE(QFile::exists(socketPath()));
}

TEST_F(SimServerTest, EventNamesAClientSendsAreEscapedInTheLog)
{
    // The mutex and the list are declared before the server so that they outlive it: the sink
    // refers to both and runs on the server's thread.
    std::mutex mutex;
    QStringList lines;
    SimServerThread server(runtime(), std::nullopt, [&](const QString& line) {
        std::lock_guard lock(mutex);
        lines << line;
    });
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket socket = connectRaw(socketPath());
    const QByteArray request = R"({"id": 1, "op": "subscribe", "events": ["a\nfake line", "b\u202Eevil", "c\\d"]})";
    ASSERT_EQ(exchange(socket, request).value("ok"), true);

    server.run([] {});
    // Declared last, the lock is released before the server is destroyed, so a line logged during
    // shutdown could still take the mutex.
    std::lock_guard lock(mutex);
    // Exactly one entry, so the newline in the first name did not start a log line of its own.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("a client subscribed to a\\nfake line, b\\u{202E}evil, c\\\\d"));
}

} // namespace
