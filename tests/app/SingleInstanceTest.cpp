/*
 * Checks that one home has one running instance, using real lock files and local sockets in a
 * throw-away runtime folder. claim() either takes the lock, which makes a start the instance, or
 * sends its request over the socket to the lock's holder; listen() then opens that socket and
 * watches the files. Sockets and file changes move with the Qt event loop, which spinUntil()
 * turns, while the instance's timeouts, retries and log limits follow the manual scheduler and
 * move with advance(). Later starts run on threads of their own, since the instance answers from
 * the test's event loop.
 */
#include "app/SingleInstance.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "support/LogLines.h"
#include "support/SpentDescriptors.h"
#include "support/TempHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace app;
using namespace foundation;

namespace {

using Request = SingleInstance::Request;
using DecodeError = SingleInstance::DecodeError;
using namespace std::chrono_literals;

const Request kLinks{{QStringLiteral("ambrel://widget/devices")}};

// Builds a well-formed request with one link too many: the loop runs to kMaxURLs inclusive, so a
// limit of 16 gives 17 entries. At 112 bytes it stays far below the length limit, so only the
// number of links can be the reason for refusing it.
QByteArray tooManyURLs()
{
    QByteArray line = "{\"urls\":[";
    for (int i = 0; i <= SingleInstance::kMaxURLs; ++i)
        line += (i ? ",\"a:b\"" : "\"a:b\"");
    return line + "]}";
}

TEST(SingleInstanceRequest, ReadsBackWhatItWritesAndNamesWhatIsWrongWithEverythingElse)
{
    // A request without links is valid and means something of its own, so it must survive the
    // round trip as well.
    const Request reopen;
    // The links travel as written: the running instance compares their scheme and host exactly.
    const Request two{{QStringLiteral("ambrel://widget/devices"), QStringLiteral("AMBREL://WIDGET/open")}};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(reopen)).value(), reopen);
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(two)).value(), two);

    // An empty list is accepted but a missing "urls" key is not. The last entry is valid JSON
    // behind a run of spaces, so it is refused as tooLong only if the length is checked before the
    // content.
    const std::pair<QByteArray, DecodeError> rejected[] = {
        {"", DecodeError::malformed},
        {"not json", DecodeError::malformed},
        {"[]", DecodeError::malformed},
        {"{}", DecodeError::malformed},
        {"{\"urls\":\"ambrel://widget/open\"}", DecodeError::malformed},
        {"{\"urls\":[1]}", DecodeError::malformed},
        {"{\"urls\":[\"a\", null]}", DecodeError::malformed},
        {tooManyURLs(), DecodeError::tooManyURLs},
        {QByteArray(SingleInstance::kMaxRequestBytes + 1, ' ') + "{\"urls\":[]}", DecodeError::tooLong},
    };
    for (const auto& [line, error] : rejected) {
        const auto decoded = SingleInstance::decode(line);
        ASSERT_FALSE(decoded) << line.left(60).constData();
        EXPECT_EQ(decoded.error(), error) << line.left(60).constData();
    }
}

// Runs the event loop until done() holds or three seconds pass, for the other end of a real socket.
void spinUntil(const std::function<bool()>& done)
{
    // Returns without turning the loop when the condition already holds, so events waiting at that
    // moment stay undelivered.
    if (done()) return;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    // A timeout ends the wait without reporting anything. Callers therefore check the condition
    // again themselves.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
}

// A later start of the program: its own SingleInstance on its own thread, deciding with claim().
std::future<platform::Result<SingleInstance::Role, QString>> laterStart(const QString& runtime, Request request,
                                                                        std::chrono::milliseconds patience)
{
    // Everything is captured by value, so the thread does not depend on the caller's arguments
    // staying alive.
    return std::async(std::launch::async, [runtime, request, patience] {
        // Nobody advances this scheduler, so the patience given to claim() has to run out in real
        // time.
        platform::ManualScheduler unused;
        SingleInstance start(runtime, unused);
        return start.claim(request, patience);
    });
}

std::unique_ptr<LogManager> memoryLog()
{
    LogManager::Environment environment;
    // Answers that there is no support folder, so the log has nowhere to put a file; tests read
    // its messages from the object.
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return std::make_unique<LogManager>(environment);
}

QStringList singleInstanceLines(LogManager& log)
{
    // Waits for messages still on their way, so that a count of lines is complete.
    log.drain();
    return testing_support::loggedMessages(log).filter(QStringLiteral("Single instance"));
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&running, &SingleInstance::requestReceived,
                         [this](const Request& request) { received.push_back(request); });
    }

    // Makes `running` the instance, as main() does.
    void becomeInstance()
    {
        // Claiming takes the lock but does not listen yet; a later start that arrives between the
        // two calls has to wait. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        const auto claimed = running.claim({}, 1s);
        ASSERT_TRUE(claimed) << claimed.error().toStdString();
        ASSERT_EQ(claimed.value(), SingleInstance::Role::instance);
        const auto listening = running.listen();
        ASSERT_TRUE(listening) << listening.error().toStdString();
    }

    // Lets the folder watcher report what changed on disk (the kernel queued it before the change returned).
    static void noticeFileChanges()
    {
        // Several turns, since handling one event may queue another. Used where nothing is
        // expected to happen, so there is no condition to wait for.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A later start with kLinks reaches `running`, which receives them once.
    void expectHandedOver(std::chrono::milliseconds patience = 3s)
    {
        // Counted from the current size, so a test may call this more than once.
        const std::size_t before = received.size();
        // The later start has to run while this thread turns the loop, because `running` accepts
        // and reads here. Calling get() first would block the very loop that must answer.
        auto start = laterStart(runtime, kLinks, patience);
        spinUntil([&] { return received.size() > before; });
        const auto claimed = start.get();
        ASSERT_TRUE(claimed) << claimed.error().toStdString();
        EXPECT_EQ(claimed.value(), SingleInstance::Role::handedOver);
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back(), kLinks);
    }

    // Sends raw bytes as a misbehaving peer would, and waits until the instance hangs up.
    void sendRaw(const QByteArray& payload)
    {
        QLocalSocket peer;
        // Peer and instance share this thread. The connection can still complete before the
        // instance accepts it, because the system queues it for the listener.
        peer.connectToServer(SingleInstance::socketPath(runtime));
        ASSERT_TRUE(peer.waitForConnected(1000));
        // Nothing is added to the payload: a caller that wants a complete line ends it with a
        // newline itself.
        peer.write(payload);
        peer.flush();
        spinUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; });
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState) << "the instance hangs up";
    }

    // Order matters: `running` is built from the runtime path, the scheduler and the log, so they
    // are declared before it and outlive it.
    testing_support::TempHome home;
    const QString runtime = home.paths().runtime();
    platform::ManualScheduler scheduler;
    std::unique_ptr<LogManager> log = memoryLog();
    SingleInstance running{runtime, scheduler, log.get()};
    std::vector<Request> received;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsLinksToTheLockHolderAndEnds)
{
    becomeInstance();
    EXPECT_TRUE(running.holdsLock());
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &folder), 0);
    // The mask also covers the set-id and sticky bits, so the mode must be exactly read, write and
    // enter for the owner and nothing for others.
    EXPECT_EQ(folder.st_mode & 07777, 0700u) << "the runtime folder is private";
    expectHandedOver();
    EXPECT_TRUE(running.isListening());
}

TEST_F(SingleInstanceTest, ALaterStartWaitsForAHolderThatHasNotListenedYet)
{
    // Takes the lock without listening, which holds open the gap between claim() and listen() that
    // a starting instance passes through.
    ASSERT_TRUE(running.tryLock().value());
    // Nobody ever listens: the later start gives up with the reason, and leaves everything as it was.
    const auto gaveUp = laterStart(runtime, kLinks, 300ms).get();
    ASSERT_FALSE(gaveUp);
    EXPECT_TRUE(gaveUp.error().contains(SingleInstance::lockPath(runtime))) << gaveUp.error().toStdString();
    EXPECT_TRUE(running.holdsLock());

    // The holder listens a moment after the later start began to wait.
    QTimer::singleShot(300, &running, [this] { ASSERT_TRUE(running.listen()); });
    // The timer above fires inside the loop turned here. Its 300 ms lie well within both the 5 s
    // patience of the later start and the 3 s limit of spinUntil().
    expectHandedOver(5s);
}

TEST_F(SingleInstanceTest, ExactlyOneOfTwoStartsRacingOnAFreeHomeTakesTheLock)
{
    platform::ManualScheduler other;
    SingleInstance a(runtime, other);
    SingleInstance b(runtime, other);
    // tryLock() answers at once, whereas claim() would wait for the other side to listen, and here
    // neither ever does.
    auto first = std::async(std::launch::async, [&] { return a.tryLock().value(); });
    auto second = std::async(std::launch::async, [&] { return b.tryLock().value(); });
    // Of two booleans that differ, exactly one is true: not two holders, and not none.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(a.holdsLock(), b.holdsLock());
}

TEST_F(SingleInstanceTest, ASocketFileLeftByAnEndedInstanceIsTakenOverAtOnce)
{
    // An instance that was killed: its lock file stays (unlocked now) and so does its bound socket file.
    {
        // The scope ends the object and so frees its lock before the new instance claims it.
        platform::ManualScheduler other;
        SingleInstance killed(runtime, other);
        ASSERT_TRUE(killed.tryLock().value());
    }
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath(runtime));
    // A plain socket is used because closing its descriptor leaves the bound file behind, as a
    // killed process would; stopListening() removes the file.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(SingleInstance::socketPath(runtime)));

    // claim() has a patience of 1 s, so staying under 500 ms shows that the free lock decided and
    // the dead socket was not waited for.
    const auto started = std::chrono::steady_clock::now();
    becomeInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms) << "no waiting for an instance that is gone";
    expectHandedOver();
}

TEST_F(SingleInstanceTest, ARemovedRuntimeFolderIsMadeAgainWithANewLockAndSocket)
{
    becomeInstance();
    // Both files go. The instance still holds its old lock, but on a file no longer reachable by
    // path, so a new start could make and lock another one. That is why the lock has to be taken
    // again, not just the socket.
    ASSERT_TRUE(QDir(runtime).removeRecursively());
    spinUntil([&] { return QFile::exists(SingleInstance::socketPath(runtime)); });

    EXPECT_TRUE(running.isListening());
    EXPECT_TRUE(QFile::exists(SingleInstance::socketPath(runtime)));
    EXPECT_EQ(scheduler.pendingTimers(), 0U) << "nothing wakes an instance whose files are in place";
    platform::ManualScheduler other;
    SingleInstance rival(runtime, other);
    // tryLock() succeeds with false when another holds the lock; an error would be a different
    // outcome.
    EXPECT_EQ(rival.tryLock().value(), false) << "the new lock file is held";
    expectHandedOver();
    // Gives the watcher a chance to report the instance's own new files. A second recovery set off
    // by them would show as an extra log line.
    noticeFileChanges();
    EXPECT_EQ(singleInstanceLines(*log).size(), 1) << singleInstanceLines(*log).join('\n').toStdString();
    EXPECT_TRUE(singleInstanceLines(*log).value(0).contains(QStringLiteral("listening there again")));
}

TEST_F(SingleInstanceTest, ARemovedSocketFileAloneIsBoundAgain)
{
    becomeInstance();
    ASSERT_TRUE(QFile::remove(SingleInstance::socketPath(runtime)));
    // The lock file is untouched here, so binding the socket again is all that is needed.
    spinUntil([&] { return QFile::exists(SingleInstance::socketPath(runtime)); });
    expectHandedOver();
    EXPECT_EQ(singleInstanceLines(*log).size(), 1);
}

TEST_F(SingleInstanceTest, AnInstanceThatLostItsFolderToAnotherStandsDownWithoutTouchingItsSocket)
{
    becomeInstance();
    // The event loop is not turned until the successor listens, so `running` learns of the removal
    // only when its place is already taken.
    ASSERT_TRUE(QDir(runtime).removeRecursively());
    // Another start got there before the check: it holds the new lock and listens.
    platform::ManualScheduler other;
    SingleInstance successor(runtime, other);
    ASSERT_TRUE(successor.tryLock().value());
    ASSERT_TRUE(successor.listen());

    spinUntil([&] { return !running.holdsLock(); });
    EXPECT_FALSE(running.isListening());
    EXPECT_FALSE(running.holdsLock());
    EXPECT_TRUE(successor.isListening());
    EXPECT_TRUE(QFile::exists(SingleInstance::socketPath(runtime)));
    // The path now names the successor's socket. An instance that has stood down must not delete
    // by path, even when told to stop.
    running.stopListening();
    EXPECT_TRUE(QFile::exists(SingleInstance::socketPath(runtime))) << "the successor's socket stays";
    EXPECT_TRUE(singleInstanceLines(*log).value(0).contains(QStringLiteral("another instance took over")));
}

TEST_F(SingleInstanceTest, ARecoveryThatFailsIsTriedAgainOnTheCheckIntervalUntilItWorks)
{
    becomeInstance();
    EXPECT_EQ(scheduler.pendingTimers(), 0U) << "an idle instance only watches";
    // A file where the folder was: nothing can be made there yet.
    ASSERT_TRUE(QDir(runtime).removeRecursively());
    // A plain file at the folder's path keeps the folder from being created, so the recovery fails
    // for as long as it lies there.
    QFile blocker(runtime);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The retry timer sits on the manual scheduler, so its presence shows that a recovery was
    // tried and failed.
    spinUntil([&] { return scheduler.pendingTimers() > 0; });
    ASSERT_EQ(scheduler.pendingTimers(), 1U) << "the failed recovery is retried";

    ASSERT_TRUE(QFile::remove(runtime));
    // The retry alone brings it back, without the watcher's help.
    scheduler.advance(SingleInstance::kCheckInterval);
    // Looked at right after advance(), with no turn of the event loop in between, so the timer's
    // own attempt did the work.
    EXPECT_TRUE(running.isListening());
    EXPECT_EQ(scheduler.pendingTimers(), 0U) << "back to watching only";
    expectHandedOver();
    const QStringList lines = singleInstanceLines(*log);
    // One line for the failure and one for the recovery.
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(0).contains(QStringLiteral("trying again")));
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral("listening there again")));
}

TEST_F(SingleInstanceTest, StoppingForARelaunchKeepsTheLockSoTheNewProcessWaitsForThisOne)
{
    becomeInstance();
    running.stopListening();
    EXPECT_FALSE(QFile::exists(SingleInstance::socketPath(runtime)));
    EXPECT_TRUE(running.holdsLock());
    // The lock is taken and nobody listens, so the later start can become neither role and runs
    // out of patience after 200 ms.
    const auto waited = laterStart(runtime, kLinks, 200ms).get();
    EXPECT_FALSE(waited) << "neither handed to a stopping instance nor running beside it";
    // Removing the folder would wake a listening instance. Both ways back are tried, the watcher
    // through the event loop and the timer through advance(), and neither may revive it.
    ASSERT_TRUE(QDir(runtime).removeRecursively());
    noticeFileChanges();
    scheduler.advance(SingleInstance::kCheckInterval);
    EXPECT_FALSE(running.isListening()) << "a stopped instance does not come back on its own";
}

TEST_F(SingleInstanceTest, MisuseIsDroppedAndLoggedEscapedAtMostOncePerKindAMinute)
{
    becomeInstance();
    sendRaw("{\"urls\":[7]}\x1b[31m\n");
    // The second malformed request within the interval is not logged, only counted; the count
    // appears in the later line.
    sendRaw("not json\n");
    // Sent without a newline: the instance must hang up on length alone instead of collecting
    // bytes until a line ends.
    sendRaw(QByteArray(SingleInstance::kMaxRequestBytes + 10, 'x'));
    sendRaw(tooManyURLs() + '\n');
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(
        singleInstanceLines(*log),
        QStringList({QStringLiteral("⚠️ Single instance: malformed request ignored: {\"urls\":[7]}\\u{1B}[31m"),
                     QStringLiteral("⚠️ Single instance: request longer than 16384 bytes, connection closed: ") +
                         QString(120, u'x') + QChar(0x2026),
                     QStringLiteral("⚠️ Single instance: request with more than 16 URLs ignored: ") +
                         QString::fromLatin1(tooManyURLs())}));

    scheduler.advance(SingleInstance::kMisuseLogInterval);
    // Once the interval has passed the kind is logged again, and the line adds the one left out
    // before.
    sendRaw("[]\n");
    EXPECT_EQ(singleInstanceLines(*log).value(3),
              QStringLiteral("⚠️ Single instance: malformed request ignored: [] (1 more like it not logged)"));
    expectHandedOver();
}

TEST_F(SingleInstanceTest, IdleConnectionsAreCappedAndDroppedSoALaterStartStillGetsThrough)
{
    becomeInstance();
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Fills the cap with connections that send nothing.
    for (std::size_t i = 0; i < SingleInstance::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SingleInstance::socketPath(runtime));
        ASSERT_TRUE(idle.back()->waitForConnected(1000));
    }
    QLocalSocket extra;
    extra.connectToServer(SingleInstance::socketPath(runtime));
    ASSERT_TRUE(extra.waitForConnected(1000));
    // These turns of the loop also let the instance accept the idle connections, so their request
    // timeouts are running before the scheduler is advanced below.
    spinUntil([&] { return extra.state() == QLocalSocket::UnconnectedState; });
    EXPECT_EQ(extra.state(), QLocalSocket::UnconnectedState) << "a connection beyond the cap is closed at once";
    for (const auto& peer : idle)
        EXPECT_EQ(peer->state(), QLocalSocket::ConnectedState);

    // The timeout follows the manual scheduler, but the hang-up travels over real sockets, so the
    // loop has to turn afterwards for the peers to notice.
    scheduler.advance(SingleInstance::kRequestTimeout);
    const auto allGone = [&] {
        return std::all_of(idle.begin(), idle.end(),
                           [](const auto& peer) { return peer->state() == QLocalSocket::UnconnectedState; });
    };
    spinUntil(allGone);
    EXPECT_TRUE(allGone()) << "connections that sent nothing are dropped";
    expectHandedOver();
    const QStringList lines = singleInstanceLines(*log);
    EXPECT_EQ(lines.filter(QStringLiteral("more than 4 connections at once")).size(), 1)
        << lines.join('\n').toStdString();
    // Four connections time out together, yet the once-per-kind limit leaves a single line.
    EXPECT_EQ(lines.filter(QStringLiteral("sent no request within 5 s")).size(), 1) << lines.join('\n').toStdString();
}

// Runs in a child process, whose descriptors it uses up; answers 0 when the instance paused accepting instead of
// spinning, and served the waiting start once descriptors were free again.
int serveAfterRunningOutOfDescriptors(SingleInstance& running, platform::ManualScheduler& scheduler,
                                      const QString& runtime, const std::vector<Request>& received)
{
    const std::size_t before = received.size();
    // The notifier is what tells the listener of waiting connections; whether it is enabled shows
    // if the instance is accepting or pausing.
    auto* notifier = running.findChild<QSocketNotifier*>();
    // Each failing step returns a number of its own, which the child prints and exits with, so the
    // output tells how far it got.
    if (!notifier || !notifier->isEnabled()) return 14;
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath(runtime));
    // Opened and connected before the descriptors are used up, since the start needs one of its
    // own.
    const int start = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    // Succeeds without the instance's help: the system completes the connection and keeps it, with
    // the request written next, until someone accepts.
    if (::connect(start, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return 10;
    const QByteArray request = SingleInstance::encode(kLinks);
    if (::write(start, request.constData(), static_cast<std::size_t>(request.size())) != request.size()) return 11;

    // The start now waits in the listener's backlog, which the instance cannot take it from.
    testing_support::SpentDescriptors spent;
    if (!spent.active()) return 12;

    // The waiting connection keeps the listener readable while accepting fails, so an enabled
    // notifier would fire on every turn. Switching it off is the pause being tested.
    spinUntil([&] { return !notifier->isEnabled(); });
    if (notifier->isEnabled()) return 2; // still accepting: every turn of the loop fails with EMFILE again

    // Descriptors are freed before the pause ends, so the first attempt after it can succeed.
    spent.release();
    scheduler.advance(SingleInstance::kAcceptPause);
    if (!notifier->isEnabled()) return 3;
    spinUntil([&] { return received.size() > before; });
    // The waiting request must arrive exactly once and unchanged: the pause may neither lose nor
    // repeat it.
    if (received.size() != before + 1 || received.back() != kLinks) return 4;
    return 0;
}

TEST_F(SingleInstanceTest, RunningOutOfDescriptorsPausesAcceptingAndServesTheWaitingStartLater)
{
    // In this style the child runs the test program afresh up to this test instead of going on
    // from a bare fork, which matters with other threads about.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so using up descriptors leaves the test process alone. The
    // child exits with the helper's number, with 5 if the pause was not logged exactly once, and
    // with 0 when all went well.
    EXPECT_EXIT(
        {
            becomeInstance();
            // Served once before, so what the sanitizers check on first use (with a pipe, which needs two
            // descriptors) is settled before the descriptors run out.
            expectHandedOver();
            sendRaw("not json\n");
            const int outcome = serveAfterRunningOutOfDescriptors(running, scheduler, runtime, received);
            const QStringList lines = singleInstanceLines(*log);
            std::fprintf(stderr, "outcome %d\n%s\n", outcome, qPrintable(lines.join('\n')));
            const bool loggedOnce = lines
                                        .filter(QStringLiteral("cannot accept a connection (Too many open files); "
                                                               "pausing for 1000 ms"))
                                        .size() == 1;
            home.exitChildProcess(outcome != 0 ? outcome : loggedOnce ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
