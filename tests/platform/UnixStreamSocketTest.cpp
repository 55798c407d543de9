/*
 * Drives an event-loop socket against a raw peer that uses plain blocking system calls on a Unix
 * socket in a temporary folder. A test listens, starts the connect, and runs the event loop until
 * the signals it waits for have been counted. Signals are expected only from the loop, never from
 * inside connectTo, so a count checked right after the call must still be zero. The cases cover
 * the order of data and close, failed connects, a full backlog and an abort.
 */
#include "platform/UnixStreamSocket.h"
#include "platform/UnixSocketListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using platform::UnixStreamSocket;

// Socket I/O needs the event loop; this runs it until the condition holds, for a time a loaded machine outlasts.
bool runUntil(const std::function<bool()>& condition)
{
    // The limit is reached only when a test fails, as the loop returns as soon as the condition
    // holds.
    const QDeadlineTimer deadline(30000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A socket and a count of each of its connection signals.
struct CountedSocket {
    CountedSocket()
    {
        QObject::connect(&socket, &UnixStreamSocket::connected, [this] { ++connected; });
        QObject::connect(&socket, &UnixStreamSocket::disconnected, [this] { ++disconnected; });
    }
    UnixStreamSocket socket;
    int connected = 0;
    int disconnected = 0;
};

// The raw peer: a listener, and the connections taken off it with plain blocking calls.
class UnixStreamSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("s.sock"));
    }
    void TearDown() override
    {
        // A value of -1 means nothing is held. A test that closes peer itself must set it back to
        // -1, or the descriptor would be closed twice.
        if (listener >= 0) ::close(listener);
        if (peer >= 0) ::close(peer);
    }

    void listen(int backlog = 8)
    {
        // ASSERT needs a function returning void, so the descriptor is handed on through the
        // member, which TearDown closes.
        auto fd = platform::listenOnUnixSocket(path, backlog, platform::StaleSocketFile::removeSocketOnly);
        ASSERT_TRUE(fd) << fd.error().toStdString();
        listener = fd.value();
    }
    // The next connection waiting on the listener, made blocking.
    int acceptPeer()
    {
        pollfd p{listener, POLLIN, 0};
        // The bounded wait turns a connection that never comes into -1 instead of a hang in
        // accept4.
        if (::poll(&p, 1, 30000) != 1) return -1;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return fd;
    }
    // Everything the peer is sent until the other end closes.
    static QByteArray readToEnd(int fd)
    {
        QByteArray all;
        char chunk[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The limit applies to each chunk. On a timeout the bytes so far are returned, and the
            // caller notices by comparing them.
            if (::poll(&p, 1, 30000) != 1) return all;
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return all;
            all.append(chunk, n);
        }
    }

    QTemporaryDir dir;
    QString path;
    int listener = -1;
    int peer = -1;
};

TEST_F(UnixStreamSocketTest, ConnectsFromTheEventLoopAndCarriesBytesBothWays)
{
    listen();
    CountedSocket counted;
    UnixStreamSocket& socket = counted.socket;
    QByteArray received;
    // A stream may deliver the six bytes in several pieces, so they are added up and not compared
    // per signal.
    QObject::connect(&socket, &UnixStreamSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectTo(path);
    EXPECT_EQ(counted.connected, 0) << "never inside the call";
    ASSERT_TRUE(runUntil([&] { return counted.connected == 1; }));
    EXPECT_EQ(socket.state(), UnixStreamSocket::State::connected);

    // The kernel completes a connect once it is queued in the backlog, so the socket can report
    // connected before the peer accepts it.
    peer = acceptPeer();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "hello\n", 6), 6);
    ASSERT_TRUE(runUntil([&] { return received == "hello\n"; }));
}

TEST_F(UnixStreamSocketTest, AWriteLargerThanTheSocketTakesArrivesWholeBeforeTheCloseAfterIt)
{
    listen();
    CountedSocket counted;
    UnixStreamSocket& socket = counted.socket;
    socket.connectTo(path);
    ASSERT_TRUE(runUntil([&] { return counted.connected == 1; }));
    peer = acceptPeer();
    ASSERT_GE(peer, 0);

    // Far beyond a socket buffer, so most of it waits for the peer to read.
    QByteArray payload(8 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power-of-two chunk, so a lost
    // or swapped chunk would show. Byte 9, for example, is 279 % 251 = 28.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 31 % 251);
    socket.write(payload);
    EXPECT_GT(socket.bytesToWrite(), 0);
    // The close is asked for while most of the payload is still queued. It must wait for the queue
    // to drain, yet refuse the write that follows.
    socket.disconnectFromPeer();
    socket.write("ignored once closing");

    QByteArray got;
    // The peer reads on a thread of its own because this thread has to run the event loop that
    // sends the rest.
    std::thread reader([&] { got = readToEnd(peer); });
    const bool closed = runUntil([&] { return counted.disconnected == 1; });
    // The join comes before the assertion: leaving the test with a joinable thread would terminate
    // the program, and got may be read only once the thread is done.
    reader.join();
    ASSERT_TRUE(closed);
    EXPECT_EQ(got.size(), payload.size());
    EXPECT_TRUE(got == payload) << "every byte, in order, and nothing after the close";
    EXPECT_EQ(socket.state(), UnixStreamSocket::State::unconnected);
}

TEST_F(UnixStreamSocketTest, ThePeerClosingDeliversItsLastBytesThenTheDisconnect)
{
    listen();
    UnixStreamSocket socket;
    QStringList events;
    QObject::connect(&socket, &UnixStreamSocket::connected, [&] { events << QStringLiteral("connected"); });
    QObject::connect(&socket, &UnixStreamSocket::readyRead,
                     [&] { events << QStringLiteral("read ") + QString::fromLatin1(socket.readAll()); });
    QObject::connect(&socket, &UnixStreamSocket::disconnected, [&] { events << QStringLiteral("disconnected"); });
    socket.connectTo(path);
    // No event has been processed yet, so the connect, the bytes and the close are all waiting
    // when the loop first runs. The signals must still come in that order.
    peer = acceptPeer();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "bye", 3), 3);
    ::close(peer);
    peer = -1;
    ASSERT_TRUE(runUntil([&] { return events.contains(QStringLiteral("disconnected")); }));
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("connected"), QStringLiteral("read bye"), QStringLiteral("disconnected")}));
    EXPECT_EQ(socket.descriptor(), -1);
}

TEST_F(UnixStreamSocketTest, AConnectThatCannotSucceedEndsInADisconnectFromTheEventLoop)
{
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"nobody listening", path},
        {"no such folder", dir.filePath(QStringLiteral("missing/s.sock"))},
        {"too long for a socket address", dir.filePath(QString(200, u'x'))},
    };
    for (const auto& c : cases) {
        CountedSocket counted;
        counted.socket.connectTo(c.path);
        // Even a failure known at once is held back until the loop runs, so callers get one order
        // of events for every outcome.
        EXPECT_EQ(counted.disconnected, 0) << c.name;
        EXPECT_TRUE(runUntil([&] { return counted.disconnected == 1; })) << c.name;
        EXPECT_EQ(counted.connected, 0) << c.name;
        EXPECT_EQ(counted.socket.state(), UnixStreamSocket::State::unconnected) << c.name;
    }
}

TEST_F(UnixStreamSocketTest, AFullBacklogIsTriedAgainUntilTheListenerTakesTheConnection)
{
    // Backlog 0 holds one waiting connection; the socket's own connect then finds it full.
    listen(0);
    auto first = UnixStreamSocket::connectDescriptor(path);
    ASSERT_TRUE(first);
    const int waiting = first.value();
    // This probe proves the premise: the backlog is full and a direct connect gets EAGAIN, the
    // error the socket must retry and not report.
    auto refused = UnixStreamSocket::connectDescriptor(path);
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.error(), EAGAIN);

    CountedSocket counted;
    counted.socket.connectTo(path);
    EXPECT_EQ(counted.socket.state(), UnixStreamSocket::State::connecting);
    // The listener takes the waiting connection: the backlog has room again.
    const int accepted = acceptPeer();
    ASSERT_GE(accepted, 0);
    EXPECT_TRUE(runUntil([&] { return counted.connected == 1; }));
    EXPECT_EQ(counted.disconnected, 0);
    ::close(accepted);
    ::close(waiting);
}

TEST_F(UnixStreamSocketTest, AnAbortedSocketTellsNothingMoreAndCanConnectAgain)
{
    listen();
    CountedSocket counted;
    counted.socket.connectTo(path);
    counted.socket.abort();
    // Several passes give a notice left over from the aborted attempt the chance to appear.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(counted.connected, 0) << "the connect's outcome was for the aborted attempt";
    EXPECT_EQ(counted.disconnected, 0);

    counted.socket.connectTo(path);
    // The count was still zero after the abort, so this one signal belongs to the second attempt.
    ASSERT_TRUE(runUntil([&] { return counted.connected == 1; }));
    EXPECT_EQ(counted.disconnected, 0);
}

} // namespace
