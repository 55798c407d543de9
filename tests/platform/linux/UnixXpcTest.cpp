/*
 * Runs the Unix-socket listener and its client against each other in one process, adding raw
 * sockets and forked children where the bytes or the sender must differ. The fixture's handlers
 * record what the listener asks and reports in fixture fields. Tests start work, pump Qt's events
 * and the manual scheduler with runUntil, then read those fields. Time-outs and log intervals pass
 * when a test advances the scheduler. The last tests leave the fixture and check the peer lookup
 * on bare descriptors.
 */
#include "platform/ManualScheduler.h"
#include "platform/XpcMessage.h"
#include "platform/XpcPeer.h"
#include "platform/linux/UnixXpcConnection.h"
#include "platform/linux/UnixXpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Value;
using platform::XpcError;
using platform::XpcPeer;
using Reply = platform::Result<Value::Array, XpcError>;

// Every reply a call's handler was given, so "exactly once" can be checked.
struct Replies {
    std::vector<Reply> got;
    // The handler keeps a pointer to this object, so the object must stay in place until the call
    // has been answered or dropped.
    platform::XpcReplyHandler handler()
    {
        return [this](Reply r) { got.push_back(std::move(r)); };
    }
};

// A socket bound at path, listening when asked; the caller closes it.
int boundSocket(const QString& path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The address was zeroed, which supplies the NUL after the copied path.
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && ::listen(fd, 8) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A blocking connection to the socket at path, or -1.
int connectedSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    // On a Unix stream socket connect returns once the connection is queued, before anyone accepts
    // it. A test can therefore call this on the very thread that serves the listener.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Uses lstat, so a symbolic link to a socket does not count. The inode lets a caller tell the same
// file from another one under the same name.
bool socketFileAt(const QString& path, ino_t* inode = nullptr)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    if (inode) *inode = st.st_ino;
    return true;
}

class UnixXpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("io.tarnwick.ambrel.helper.sock"));
    }

    // Socket I/O needs Qt's event loop, and sender checks hop back through the scheduler; this runs
    // both until the condition holds, for a bounded time.
    bool runUntil(const std::function<bool()>& condition)
    {
        // The condition is tested before each pump, so one that already holds returns at once. On
        // false the caller's assertion reports the failure after about 5 s.
        const QDeadlineTimer deadline(5000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler.runPending();
        }
        return true;
    }

    // The service echoes the method number followed by the arguments: method 5 with ACLC and 4
    // answers 5, ACLC, 4. A reply thus shows which call it belongs to.
    platform::XpcListener::Handlers handlers()
    {
        platform::XpcListener::Handlers h;
        h.acceptPeer = [this](const XpcPeer& peer) {
            // Recorded before the decision, so refused peers appear in the list too and its size
            // counts how often acceptPeer was asked.
            peers.push_back(peer);
            return accept && (onlyPid == 0 || peer.pid == onlyPid);
        };
        h.handle = [this](const XpcPeer&, std::int32_t method, const Value::Array& args) {
            ++handled;
            Value::Array reply{Value(method)};
            reply.insert(reply.end(), args.begin(), args.end());
            return reply;
        };
        h.connectionsChanged = [this](int live) { counts.push_back(live); };
        h.log = [this](const QString& line) { logLines.push_back(line); };
        return h;
    }

    // Returns void because gtest's fatal assertions need that. A failure here ends this helper,
    // not the test that called it.
    void startListening()
    {
        listener = std::make_unique<platform::UnixXpcListener>(handlers(), scheduler);
        const auto started = listener->listen(path);
        ASSERT_TRUE(started.ok()) << started.error().toStdString();
    }

    // Needs no service yet, so a test may create a client before anything listens. Both counters
    // are shared by every client made here.
    std::unique_ptr<platform::UnixXpcConnection> client(const QString& at)
    {
        auto c = std::make_unique<platform::UnixXpcConnection>(at, scheduler);
        QObject::connect(c.get(), &platform::XpcConnection::interrupted, [this] { ++interruptions; });
        QObject::connect(c.get(), &platform::XpcConnection::invalidated, [this] { ++invalidations; });
        return c;
    }

    QTemporaryDir dir;
    QString path;
    platform::ManualScheduler scheduler;
    std::unique_ptr<platform::UnixXpcListener> listener;
    // Read through the fixture at each check, not copied into the handler.
    bool accept = true;
    pid_t onlyPid = 0; // when set, the one pid accepted
    std::vector<XpcPeer> peers;
    int handled = 0;
    // The live count after each change: one connection that came and went leaves 1, 0.
    std::vector<int> counts;
    std::vector<QString> logLines;
    int interruptions = 0;
    int invalidations = 0;
};

TEST_F(UnixXpc, EachCallGetsItsOwnReplyAndThePeerComesFromTheKernel)
{
    startListening();
    auto connection = client(path);
    // Both calls are made before any event is processed, so they are outstanding together and each
    // reply has to find its own handler.
    Replies first, second;
    connection->call(5, {Value("ACLC"), Value(4)}, first.handler());
    connection->call(9, {}, second.handler());
    ASSERT_TRUE(runUntil([&] { return !first.got.empty() && !second.got.empty(); }));

    ASSERT_EQ(first.got.size(), 1u);
    ASSERT_TRUE(first.got[0].ok());
    EXPECT_EQ(first.got[0].value(), (Value::Array{Value(5), Value("ACLC"), Value(4)}));
    ASSERT_TRUE(second.got[0].ok());
    EXPECT_EQ(second.got[0].value(), (Value::Array{Value(9)}));

    // Two calls share one connection, and acceptPeer was asked once. Client and listener live in
    // this process, so the expected peer is the test itself.
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].uid, ::getuid());
    EXPECT_EQ(peers[0].pid, ::getpid());
    EXPECT_EQ(peers[0].executablePath, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    EXPECT_EQ(peers[0].executableSha256, QCryptographicHash::hash(self.readAll(), QCryptographicHash::Sha256));
    EXPECT_EQ(counts, std::vector<int>{1});

    connection.reset();
    // The listener learns of the close through the event loop, so the count drops only after
    // pumping.
    ASSERT_TRUE(runUntil([&] { return listener->liveConnections() == 0; }));
    EXPECT_EQ(counts, (std::vector<int>{1, 0}));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(UnixXpc, RefusedPeerIsClosedUnreadUnansweredAndLogged)
{
    accept = false;
    startListening();
    auto connection = client(path);
    Replies replies;
    connection->call(1, {Value(false)}, replies.handler());
    ASSERT_TRUE(runUntil([&] { return !replies.got.empty(); }));

    ASSERT_EQ(replies.got.size(), 1u);
    ASSERT_FALSE(replies.got[0].ok());
    // Interrupted, not invalid: the connection had been made and was then closed by the other
    // side.
    EXPECT_EQ(replies.got[0].error(), XpcError::connectionInterrupted);
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(handled, 0);
    // A refused peer never becomes a live connection, so no change of the count is reported.
    EXPECT_TRUE(counts.empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("refused peer"))) << logLines[0].toStdString();
}

TEST_F(UnixXpc, APrescreenedStrangerIsRefusedBeforeItsImageIsDigested)
{
    std::vector<XpcPeer> screened;
    listener = std::make_unique<platform::UnixXpcListener>(
        [&] {
            auto h = handlers();
            // Added here alone; handlers() leaves this hook unset, and the other tests are decided
            // by acceptPeer.
            h.prescreenPeer = [&](const XpcPeer& peer) {
                screened.push_back(peer);
                return false;
            };
            return h;
        }(),
        scheduler);
    ASSERT_TRUE(listener->listen(path).ok());
    auto connection = client(path);
    Replies replies;
    connection->call(1, {Value(false)}, replies.handler());
    ASSERT_TRUE(runUntil([&] { return !replies.got.empty(); }));

    ASSERT_FALSE(replies.got[0].ok());
    EXPECT_EQ(handled, 0);
    ASSERT_EQ(screened.size(), 1u);
    EXPECT_EQ(screened[0].pid, ::getpid());
    EXPECT_TRUE(screened[0].executableSha256.isEmpty());
    EXPECT_FALSE(screened[0].executablePath.isEmpty());
    EXPECT_TRUE(peers.empty()); // acceptPeer, which needs the digest, was never asked
}

TEST_F(UnixXpc, TimedOutCallIsAnsweredOnceAndItsLateReplyDropped)
{
    startListening();
    auto connection = client(path);
    Replies late, after;
    connection->call(2, {}, late.handler(), std::chrono::seconds(1));
    // No event is processed between the call and this step, so no reply can have been read before
    // the limit passes.
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_EQ(late.got.size(), 1u);
    EXPECT_EQ(late.got[0].error(), XpcError::timedOut);

    // Replies come in order, so once the next call is answered the late reply has been read too.
    connection->call(9, {}, after.handler());
    ASSERT_TRUE(runUntil([&] { return !after.got.empty(); }));
    // Both calls reached the service, so a reply to the timed-out one was really produced and had
    // to be dropped by the client.
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(late.got.size(), 1u);
    EXPECT_TRUE(after.got[0].ok());
}

TEST_F(UnixXpc, InvalidateFailsPendingAndLaterCallsAndSignalsOnce)
{
    startListening();
    auto connection = client(path);
    Replies pending, later;
    connection->call(9, {}, pending.handler());
    connection->invalidate();
    // The repeat must change nothing. Nothing is pumped before the checks below, so the pending
    // call is answered inside invalidate() itself.
    connection->invalidate();
    ASSERT_EQ(pending.got.size(), 1u);
    EXPECT_EQ(pending.got[0].error(), XpcError::connectionInvalid);
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(interruptions, 0);

    connection->call(9, {}, later.handler());
    EXPECT_TRUE(later.got.empty()); // never from inside call()
    // The failure of a call made after invalidation is queued on the scheduler and delivered here.
    scheduler.runPending();
    ASSERT_EQ(later.got.size(), 1u);
    EXPECT_EQ(later.got[0].error(), XpcError::connectionInvalid);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(UnixXpc, NoServiceFailsCallsAsInvalidAndTheNextCallTriesAgain)
{
    auto connection = client(path);
    Replies before, after;
    connection->call(9, {}, before.handler());
    ASSERT_TRUE(runUntil([&] { return !before.got.empty(); }));
    // With no service there was never a connection to interrupt, hence the other error and no
    // interrupted signal.
    EXPECT_EQ(before.got[0].error(), XpcError::connectionInvalid);
    EXPECT_EQ(interruptions, 0);

    startListening();
    // The same client object is used again: one failed attempt does not end it, unlike
    // invalidate().
    connection->call(9, {}, after.handler());
    ASSERT_TRUE(runUntil([&] { return !after.got.empty(); }));
    EXPECT_TRUE(after.got[0].ok());
}

TEST_F(UnixXpc, ServiceGoingAwayInterruptsPendingCallsOnce)
{
    startListening();
    auto connection = client(path);
    connection->resume();
    // Waits until the listener has counted the connection. Without this the service could vanish
    // before it was reached, which is the no-service case instead.
    ASSERT_TRUE(runUntil([&] { return !counts.empty(); }));
    Replies a, b;
    connection->call(9, {}, a.handler());
    connection->call(9, {}, b.handler());
    // Goes away before any event is processed, so neither call can have been answered.
    listener.reset();
    ASSERT_TRUE(runUntil([&] { return !a.got.empty() && !b.got.empty(); }));
    EXPECT_EQ(a.got[0].error(), XpcError::connectionInterrupted);
    EXPECT_EQ(b.got[0].error(), XpcError::connectionInterrupted);
    // The signal belongs to the connection, not to its calls: two failed calls, one interruption.
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(connection->pendingCalls(), 0u);
}

TEST_F(UnixXpc, MalformedFrameClosesOnlyThatConnection)
{
    startListening();
    QLocalSocket raw;
    raw.connectToServer(path);
    ASSERT_TRUE(runUntil([&] { return raw.state() == QLocalSocket::ConnectedState; }));
    // Four prefix bytes ending in 2, then two bytes whose brackets do not match. The explicit size
    // is needed because the literal starts with a NUL and would otherwise read as empty.
    raw.write(QByteArray("\x00\x00\x00\x02{]", 6));
    ASSERT_TRUE(runUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("malformed"))) << logLines[0].toStdString();

    auto connection = client(path);
    Replies replies;
    connection->call(9, {}, replies.handler());
    ASSERT_TRUE(runUntil([&] { return !replies.got.empty(); }));
    EXPECT_TRUE(replies.got[0].ok());
}

TEST_F(UnixXpc, ListenCreatesAPrivateSocketAndReplacesOnlyAStaleOne)
{
    // A stale socket file (bound, never served) is replaced.
    {
        // Closing a bound Unix socket leaves its file behind. As listen() was never called on it,
        // connecting to that file is refused.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    startListening();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask keeps the set-id and sticky bits as well, so the mode must be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A live listener is not taken over, and a file that is not a socket is left alone.
    platform::UnixXpcListener second(handlers(), scheduler);
    EXPECT_FALSE(second.listen(path).ok());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    EXPECT_FALSE(second.listen(plain).ok());
    EXPECT_TRUE(QFile::exists(plain));
    // The parent folder does not exist, and listen() reports an error rather than creating it.
    EXPECT_FALSE(second.listen(dir.filePath(QStringLiteral("missing/x.sock"))).ok());
}

TEST_F(UnixXpc, AdoptedDescriptorIsServed)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    listener = std::make_unique<platform::UnixXpcListener>(handlers(), scheduler);
    // The descriptor must already be bound and listening. Ownership passes to the listener, so the
    // test does not close it.
    ASSERT_TRUE(listener->adopt(fd).ok());

    auto connection = client(path);
    Replies replies;
    connection->call(8, {Value(true)}, replies.handler());
    ASSERT_TRUE(runUntil([&] { return !replies.got.empty(); }));
    ASSERT_TRUE(replies.got[0].ok());
    EXPECT_EQ(replies.got[0].value(), (Value::Array{Value(8), Value(true)}));
}

// The process that connected was accepted; a child that inherited the socket is judged as itself.
TEST_F(UnixXpc, BytesFromAProcessThatInheritedTheConnectionAreRefusedUnanswered)
{
    onlyPid = ::getpid();
    startListening();
    const int fd = connectedSocket(path);
    ASSERT_GE(fd, 0);
    // The connection must be accepted under this process's pid before the fork, so that the
    // refusal can only come from who sends the bytes.
    ASSERT_TRUE(runUntil([&] { return listener->liveConnections() == 1; }));
    // Encoded before the fork, because encoding allocates memory and the child may not.
    const QByteArray frame =
        platform::encodeXpcMessage({1, platform::XpcMessage::Kind::call, 1, Value::Array{Value(false)}});

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls here: the parent has threads. 0 = closed without a reply.
        ::alarm(10);
        // The listener's end of the connection came along too; it must close with the listener's copy.
        if (fd > 3) ::close_range(3, static_cast<unsigned>(fd) - 1, 0);
        ::close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
        // Exit code 2 means the write failed or was cut short. Afterwards an end of stream gives
        // 0, while a byte or a read error gives 1.
        if (::write(fd, frame.constData(), static_cast<std::size_t>(frame.size())) != frame.size()) ::_exit(2);
        char byte = 0;
        ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    ::close(fd);
    int status = -1;
    // Polls instead of blocking: the listener runs on this thread, and the child waits for it to
    // close the connection.
    ASSERT_TRUE(runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child's call was answered";
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(runUntil([&] { return listener->liveConnections() == 0; }));
    ASSERT_EQ(logLines.size(), 1u);
    // The log names the child that sent the bytes, not the process that connected.
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("refused peer uid=%1 pid=%2").arg(::getuid()).arg(child)))
        << logLines[0].toStdString();
}

// A process accepted for its image is refused once it runs another: each chunk's sender is checked against the
// image it was accepted with, not only its pid.
TEST_F(UnixXpc, ASenderThatExecsAnotherImageMidConnectionIsRefused)
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    listener = std::make_unique<platform::UnixXpcListener>(
        [&] {
            auto h = handlers();
            // Judges by the image path alone, so the same pid passes while it runs the test binary
            // and fails once it runs the shell.
            h.acceptPeer = [&](const XpcPeer& peer) {
                peers.push_back(peer);
                return peer.executablePath == self;
            };
            return h;
        }(),
        scheduler);
    ASSERT_TRUE(listener->listen(path).ok());
    const QByteArray first =
        platform::encodeXpcMessage({1, platform::XpcMessage::Kind::call, 1, Value::Array{Value(false)}});
    // The second call, as printf octal escapes for the shell the child becomes.
    QByteArray second;
    // Every byte becomes a backslash and three octal digits, so 10 turns into \012. A frame can
    // hold NUL bytes, which an exec argument can't carry as they are.
    for (const char c : platform::encodeXpcMessage({2, platform::XpcMessage::Kind::call, 1, Value::Array{}}))
        second += QByteArray("\\") + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
    // After sending, cat reads until the listener closes the connection, which lets the shell exit
    // with 0. If printf fails, the && makes the status nonzero.
    const QByteArray script = "printf '" + second + "' >&3 && cat <&3 >/dev/null";
    const QByteArray socketPath = QFile::encodeName(path);

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls here: the parent has threads. The alarm outlives the exec.
        ::alarm(10);
        ::close_range(3, ~0U, 0);
        // Not close-on-exec: the shell writes through it. With every other descriptor closed it is 3.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        char reply[256];
        // The first call has to be answered before the exec. This proves the sender was accepted
        // under its first image and accounts for the single handled call expected below.
        if (::write(fd, first.constData(), static_cast<std::size_t>(first.size())) != first.size() ||
            ::read(fd, reply, sizeof reply) <= 0)
            ::_exit(3);
        if (fd != 3 && ::dup2(fd, 3) != 3) ::_exit(4);
        ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char*>(nullptr));
        ::_exit(5);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_TRUE(runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(handled, 1) << "the call from the shell was answered";
    ASSERT_TRUE(runUntil([&] { return listener->liveConnections() == 0; }));
    // Asked twice for one connection: first for the test image, then again when bytes came from
    // the same pid running another.
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers[1].pid, child);
    EXPECT_NE(peers[1].executablePath, self);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("refused peer uid=%1 pid=%2").arg(::getuid()).arg(child)))
        << logLines[0].toStdString();
}

// The launcher keeps the socket it handed over: the next instance it starts must find it in place.
TEST_F(UnixXpc, AnAdoptedSocketOutlivesItsListener)
{
    const int launcherFd = boundSocket(path, true);
    ASSERT_GE(launcherFd, 0);
    listener = std::make_unique<platform::UnixXpcListener>(handlers(), scheduler);
    // The listener gets a duplicate and closes only that. The launcher's own descriptor keeps the
    // socket listening between instances, so the next one needs no new bind.
    ASSERT_TRUE(listener->adopt(::dup(launcherFd)).ok());
    listener.reset();
    EXPECT_TRUE(socketFileAt(path));

    listener = std::make_unique<platform::UnixXpcListener>(handlers(), scheduler);
    ASSERT_TRUE(listener->adopt(::dup(launcherFd)).ok());
    auto connection = client(path);
    Replies replies;
    connection->call(9, {}, replies.handler());
    ASSERT_TRUE(runUntil([&] { return !replies.got.empty(); }));
    EXPECT_TRUE(replies.got[0].ok());
    ::close(launcherFd);
}

TEST_F(UnixXpc, AListenerRemovesOnlyTheSocketFileItMade)
{
    startListening();
    listener.reset();
    EXPECT_FALSE(socketFileAt(path));

    // Another listener took the name over meanwhile: its file stays.
    startListening();
    // Unlinked while the first listener is still running, so a different file can take the same
    // name.
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    const int other = boundSocket(path, true);
    ASSERT_GE(other, 0);
    ino_t before = 0, after = 0;
    ASSERT_TRUE(socketFileAt(path, &before));
    listener.reset();
    ASSERT_TRUE(socketFileAt(path, &after));
    // An equal inode shows that the file is the other listener's own, neither removed nor made
    // anew.
    EXPECT_EQ(after, before);
    ::close(other);
}

TEST_F(UnixXpc, RefusalsAreLoggedAFewAtOnceThenCountedPerInterval)
{
    accept = false;
    startListening();
    constexpr int kBurst = platform::UnixXpcListener::kLogBurst;
    // Makes one connection and waits until acceptPeer has been asked about it, so refusals happen
    // one by one and can be counted exactly.
    const auto refuseOne = [&] {
        const std::size_t seen = peers.size();
        const int fd = connectedSocket(path);
        const bool refused = fd >= 0 && runUntil([&] { return peers.size() == seen + 1; });
        ::close(fd);
        return refused;
    };
    // The first kBurst refusals get a line each; the remaining 15 are held back and show up as one
    // summary line when the interval ends.
    for (int i = 0; i < kBurst + 15; ++i)
        ASSERT_TRUE(refuseOne());
    EXPECT_EQ(logLines.size(), std::size_t(kBurst));

    scheduler.advance(platform::UnixXpcListener::kLogInterval);
    ASSERT_EQ(logLines.size(), std::size_t(kBurst + 1));
    EXPECT_TRUE(logLines.back().contains(QStringLiteral("15 more"))) << logLines.back().toStdString();

    // A whole interval without refusals: the next ones are logged at once again.
    scheduler.advance(platform::UnixXpcListener::kLogInterval);
    ASSERT_TRUE(refuseOne());
    // The burst, one summary and this refusal. The quiet interval in between added no line of its
    // own.
    ASSERT_EQ(logLines.size(), std::size_t(kBurst + 2));
    EXPECT_TRUE(logLines.back().contains(QStringLiteral("refused peer"))) << logLines.back().toStdString();
}

TEST(PeerOfSocket, RefusesADescriptorThatIsNoConnectedSocket)
{
    // A pipe end is a valid descriptor but no socket, while -1 is no descriptor at all; both must
    // come back as errors.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(platform::peerOfSocket(pipeFds[0]).ok());
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_FALSE(platform::peerOfSocket(-1).ok());
}

// A digest remembered for an image (the registration record's) is trusted for that image: the check
// answers at once, on the caller's thread, without reading the executable.
TEST(PeerOfSocket, ARememberedDigestAnswersAtOnceWithoutReadingTheImage)
{
    // Both ends belong to this process, so the peer found through one end is the test itself.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const auto image = platform::detail::openImageOfProcess(::getpid());
    ASSERT_TRUE(image.ok()) << image.error().toStdString();
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // Computed up front so the true digest can be put back after the check. The remembered digests
    // belong to no object of this test, and a made-up one left behind could reach later checks in
    // this process.
    const QByteArray real = QCryptographicHash::hash(self.readAll(), QCryptographicHash::Sha256);

    // A digest no read of this image could give shows that none was made.
    const QByteArray remembered(32, '\x5a');
    platform::detail::rememberImageDigest(image.value().key, remembered);
    platform::ManualScheduler scheduler;
    platform::SerialQueue queue(QStringLiteral("io.tarnwick.ambrel.tests.peer-digests"));
    const auto owner = std::make_shared<int>(0);
    std::optional<platform::Result<XpcPeer, QString>> got;
    platform::peerOfSocketThen(pair[0], queue, scheduler, owner, [&](auto peer) { got = std::move(peer); });
    platform::detail::rememberImageDigest(image.value().key, real);
    ::close(pair[0]);
    ::close(pair[1]);

    // Neither the event loop nor the scheduler has run since the request, so a value here shows
    // the answer came during the call.
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(got->ok()) << got->error().toStdString();
    EXPECT_EQ(got->value().pid, ::getpid());
    EXPECT_EQ(got->value().executableSha256, remembered);
    EXPECT_EQ(got->value().image, image.value().key);
}

} // namespace
