#include "platform/sim/SocketSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/QtScheduler.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimServer.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::LineSocket;
using platform::SocketSimChannel;
namespace proto = platform::simproto;

namespace {

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// Runs the test thread's event loop until done() holds, failing after limit. Handlers that
// change what done() reads run on the test thread and call wake().
class Waiter {
public:
    ::testing::AssertionResult until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
    {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(limit);
        loop_ = &loop;
        while (!done() && deadline.isActive())
            loop.exec();
        loop_ = nullptr;
        return done() ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure() << "timed out after " << limit.count() << " ms";
    }
    void wake()
    {
        if (loop_) loop_->quit();
    }

private:
    QEventLoop* loop_ = nullptr;
};

// A SimServer over the default scenario on a thread of its own, so that the test's
// blocking calls are answered. Its physics moves only when the test advances its
// manual scheduler.
class ServerThread {
public:
    explicit ServerThread(const QString& runtime, std::optional<platform::Duration> idleExit = std::nullopt,
                          sim::SimServer::LogSink log = {})
    {
        auto loaded = sim::loadScenario(QString::fromLatin1(sim::kDefaultScenario));
        if (!loaded) {
            error_ = loaded.error();
            return;
        }
        machine_ = std::move(loaded).value();
        service_ = std::make_unique<sim::MachineService>(*machine_);
        thread_.start();
        context_->moveToThread(&thread_);
        run([&] {
            sim::SimServer::Options options;
            options.runtimeFolder = runtime;
            options.idleExit = idleExit;
            options.log = log;
            server_ = std::make_unique<sim::SimServer>(*service_, scheduler_, options);
            if (auto started = server_->start(); !started) error_ = started.error();
        });
    }

    ~ServerThread()
    {
        if (thread_.isRunning()) {
            run([&] { server_.reset(); });
            thread_.quit();
            thread_.wait();
        }
    }

    // Empty when serving.
    const QString& error() const { return error_; }
    sim::SimServer* server() const { return server_.get(); }

    void run(const std::function<void()>& task)
    {
        QMetaObject::invokeMethod(context_.get(), task, Qt::BlockingQueuedConnection);
    }
    void advance(platform::Duration d)
    {
        run([&] { scheduler_.advance(d); });
    }

private:
    QString error_;
    std::unique_ptr<sim::Machine> machine_;
    std::unique_ptr<sim::MachineService> service_;
    QThread thread_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    platform::ManualScheduler scheduler_;
    std::unique_ptr<sim::SimServer> server_;
};

class SocketSimChannelTest : public ::testing::Test {
protected:
    QString runtime() const { return home.paths().runtime(); }
    QString socketPath() const { return SocketSimChannel::socketPath(runtime()); }

    // One line to the server on a raw connection, and its reply.
    QJsonObject exchange(LineSocket& socket, const QByteArray& line)
    {
        const auto deadline = LineSocket::Clock::now() + 2s;
        EXPECT_TRUE(socket.writeLine(line, deadline));
        const auto reply = socket.readLine(deadline);
        EXPECT_TRUE(reply) << (reply ? "" : reply.error().toStdString());
        return reply ? QJsonDocument::fromJson(reply.value()).object() : QJsonObject{};
    }

    LineSocket connectRaw()
    {
        auto socket = LineSocket::connectTo(socketPath());
        EXPECT_TRUE(socket);
        return socket ? std::move(socket).value() : LineSocket{};
    }

    testing_support::TempHome home;
};

TEST_F(SocketSimChannelTest, CallsReachTheMachineAndItsRefusalsComeBackAsFailures)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    SocketSimChannel channel(socketPath());

    const auto status = channel.call(op(proto::kStatus));
    ASSERT_TRUE(status) << status.error().toStdString();
    EXPECT_TRUE(status.value().isObject());

    ASSERT_TRUE(channel.call(op(proto::kLevel), {{"percent", 15}}));
    platform::QtScheduler scheduler;
    platform::SimPowerSources sources(channel, scheduler);
    const auto snapshot = sources.copySnapshot();
    ASSERT_TRUE(snapshot);
    ASSERT_FALSE(snapshot->descriptions.empty());
    ASSERT_TRUE(snapshot->descriptions.front());
    EXPECT_EQ(snapshot->descriptions.front()->at(QStringLiteral("Current Capacity")).asInt64(), 15);

    const auto refused = channel.call(QStringLiteral("no.such.op"));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_FALSE(channel.call(op(proto::kLevel), {{"percent", "lots"}}));
    EXPECT_TRUE(channel.call(op(proto::kStatus))) << "a refusal leaves the connection usable";
}

TEST_F(SocketSimChannelTest, SubscriberInAnotherThreadReceivesExactlyOneNotificationPerPlugOrUnplug)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();

    // A raw subscriber counts what the server sends: a request's events are on the wire before its reply.
    LineSocket raw = connectRaw();
    ASSERT_EQ(exchange(raw, R"({"id": 1, "op": "subscribe", "events": ["powerSourcesChanged"]})").value("ok"), true);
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

    ASSERT_TRUE(channel.call(op(proto::kPlug), {{"watts", 96}}));
    EXPECT_EQ(sentSoFar(), 1);
    ASSERT_TRUE(waiter.until([&] { return changes >= 1; }));

    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    EXPECT_EQ(sentSoFar(), 1);
    ASSERT_TRUE(waiter.until([&] { return changes >= 2; }));

    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    EXPECT_EQ(sentSoFar(), 0) << "unplugging an unplugged Mac changes nothing";
    ASSERT_TRUE(channel.call(op(proto::kPlug)));
    EXPECT_EQ(sentSoFar(), 1);
    ASSERT_TRUE(waiter.until([&] { return changes >= 3; }));
    EXPECT_EQ(changes, 3);
}

TEST_F(SocketSimChannelTest, CallsFromTwoThreadsEachGetTheirOwnReplies)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    SocketSimChannel channel(socketPath());

    // Each op's reply has a shape of its own, so a reply handed to the wrong caller shows.
    auto hammer = [&channel](const char* name, const char* field) {
        int right = 0;
        for (int i = 0; i < 200; ++i) {
            const auto reply = channel.call(op(name));
            if (reply && reply.value().toObject().contains(QLatin1String(field))) ++right;
        }
        return right;
    };
    int fromOtherThread = 0;
    std::thread other([&] { fromOtherThread = hammer(proto::kSystemInfo, "versionString"); });
    const int fromThisThread = hammer(proto::kPowerSourcesSnapshot, "descriptions");
    other.join();
    EXPECT_EQ(fromThisThread, 200);
    EXPECT_EQ(fromOtherThread, 200);
}

TEST_F(SocketSimChannelTest, SubscriptionComesBackWithARestartedSimulator)
{
    SocketSimChannel channel(socketPath());
    platform::QtScheduler scheduler;
    {
        ServerThread server(runtime());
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

    // The reader tries again every second; the restarted server logs the subscription.
    QObject context;
    ServerThread restarted(runtime(), std::nullopt, [&](const QString& line) {
        if (!line.contains(QStringLiteral("subscribed"))) return;
        QMetaObject::invokeMethod(&context, [&] {
            subscribed = true;
            waiter.wake();
        });
    });
    ASSERT_TRUE(restarted.error().isEmpty()) << restarted.error().toStdString();
    ASSERT_TRUE(waiter.until([&] { return subscribed; }));
    ASSERT_TRUE(channel.call(op(proto::kPlug)));
    EXPECT_TRUE(waiter.until([&] { return changes == 1; }));
}

TEST_F(SocketSimChannelTest, MalformedRequestsGetErrorRepliesAndTheConnectionStays)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket socket = connectRaw();

    struct Case {
        const char* line;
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

TEST_F(SocketSimChannelTest, OversizedRequestClosesOnlyItsConnection)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    LineSocket flooding = connectRaw();
    LineSocket other = connectRaw();

    const QByteArray huge(sim::SimServer::kMaxRequestBytes + 1024, 'x');
    (void)flooding.writeLine(huge, LineSocket::Clock::now() + 5s);
    const auto answer = flooding.readLine(LineSocket::Clock::now() + 5s);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error(), QString::fromLatin1(LineSocket::kTimedOut));

    EXPECT_EQ(exchange(other, R"({"id": 1, "op": "status"})").value("ok"), true);
}

TEST_F(SocketSimChannelTest, ASecondServerRefusesTheSameRuntimeFolder)
{
    ServerThread first(runtime());
    ASSERT_TRUE(first.error().isEmpty()) << first.error().toStdString();
    ServerThread second(runtime());
    EXPECT_TRUE(second.error().contains(QStringLiteral("another ambrel-sim is serving")))
        << second.error().toStdString();
    EXPECT_TRUE(SocketSimChannel(socketPath()).call(op(proto::kStatus))) << "the first one still serves";
}

TEST_F(SocketSimChannelTest, StaleSocketFileIsReplacedButAnyOtherFileIsLeftAlone)
{
    // What a killed simulator leaves: a bound socket file nobody listens on.
    ASSERT_TRUE(QDir().mkpath(runtime()));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    {
        ServerThread server(runtime());
        EXPECT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        EXPECT_TRUE(SocketSimChannel(socketPath()).call(op(proto::kStatus)));
    }
    EXPECT_FALSE(QFile::exists(socketPath())) << "a server removes its socket when it goes";

    QFile squatter(socketPath());
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.write("notes");
    squatter.close();
    ServerThread refused(runtime());
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(QFile(socketPath()).size(), 5);
}

TEST_F(SocketSimChannelTest, ADroppedOrSilentSimulatorGivesFailuresNotHangs)
{
    SocketSimChannel channel(socketPath(), 300ms);
    const auto none = channel.call(op(proto::kStatus));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), QStringLiteral("no simulator is serving %1").arg(runtime()));

    {
        ServerThread server(runtime());
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        EXPECT_TRUE(channel.call(op(proto::kStatus)));
    }
    EXPECT_FALSE(channel.call(op(proto::kStatus))) << "the daemon went away";
    EXPECT_FALSE(channel.call(op(proto::kStatus)));

    // A listener that accepts and never answers.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    const auto started = std::chrono::steady_clock::now();
    const auto silent = channel.call(op(proto::kStatus));
    const auto waited = std::chrono::steady_clock::now() - started;
    ::close(fd);
    ASSERT_FALSE(silent);
    EXPECT_TRUE(silent.error().contains(QStringLiteral("within 300 ms"))) << silent.error().toStdString();
    EXPECT_LT(waited, 2s);
}

TEST_F(SocketSimChannelTest, IdleExitWaitsForTheLastClientToGo)
{
    ServerThread server(runtime(), 5s);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    bool stopped = false;
    QObject::connect(
        server.server(), &sim::SimServer::stopped, server.server(), [&] { stopped = true; }, Qt::DirectConnection);
    int clients = 0;
    Waiter waiter;
    QObject context;
    QObject::connect(server.server(), &sim::SimServer::clientCountChanged, &context, [&](int count) {
        clients = count;
        waiter.wake();
    });

    {
        LineSocket client = connectRaw();
        ASSERT_TRUE(waiter.until([&] { return clients == 1; }));
        server.advance(60s);
        EXPECT_FALSE(stopped) << "never while a client is connected";
    }
    ASSERT_TRUE(waiter.until([&] { return clients == 0; }));
    server.advance(4900ms);
    EXPECT_FALSE(stopped);
    server.advance(100ms);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(SocketSimChannel::isServing(socketPath()));
}

TEST_F(SocketSimChannelTest, ShutdownRepliesThenStopsServing)
{
    ServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    bool stopped = false;
    QObject::connect(
        server.server(), &sim::SimServer::stopped, server.server(), [&] { stopped = true; }, Qt::DirectConnection);
    SocketSimChannel channel(socketPath());
    ASSERT_TRUE(channel.call(op(proto::kShutdown)));
    server.run([] {});
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(channel.call(op(proto::kStatus)));
    EXPECT_FALSE(QFile::exists(socketPath()));
}

} // namespace
