#pragma once

#include "platform/ManualScheduler.h"
#include "platform/sim/LineSocket.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimServer.h"
#include "support/TempHome.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

// Runs the test thread's event loop until done() holds, failing after limit. Handlers that
// change what done() reads run on the test thread and call wake().
class Waiter {
public:
    ::testing::AssertionResult until(const std::function<bool()>& done,
                                     std::chrono::milliseconds limit = std::chrono::seconds(5))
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
class SimServerThread {
public:
    // configure fills in what else the server needs (a daemon registry, say).
    explicit SimServerThread(const QString& runtime, std::optional<platform::Duration> idleExit = std::nullopt,
                             sim::SimServer::LogSink log = {},
                             std::function<void(sim::SimServer::Options&)> configure = {})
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
            if (configure) configure(options);
            server_ = std::make_unique<sim::SimServer>(*service_, scheduler_, options);
            if (auto started = server_->start(); !started) error_ = started.error();
        });
    }

    ~SimServerThread()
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

// A protocol name from platform/sim/SimProtocol.h as the channel takes it.
inline QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// A test whose simulator serves the runtime folder of a home of its own.
class SimSocketTest : public ::testing::Test {
protected:
    QString runtime() const { return home.paths().runtime(); }
    QString socketPath() const { return platform::SocketSimChannel::socketPath(runtime()); }

    TempHome home;
};

// A Unix socket bound at path that nobody accepts on yet, as a killed simulator leaves
// one: its descriptor, which the caller closes, or -1 with errno set.
inline int bindSocketFile(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (static_cast<std::size_t>(native.size()) >= sizeof address.sun_path) {
        ::close(fd);
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A raw client connection to the simulator at socketPath, or a closed socket (and a failure).
inline platform::LineSocket connectRaw(const QString& socketPath)
{
    auto socket = platform::LineSocket::connectTo(socketPath);
    EXPECT_TRUE(socket) << (socket ? "" : socket.error().message.toStdString());
    return socket ? std::move(socket).value() : platform::LineSocket{};
}

// One line to the server on a raw connection, and the next line back as an object.
inline QJsonObject exchange(platform::LineSocket& socket, const QByteArray& line)
{
    const auto deadline = platform::LineSocket::Clock::now() + std::chrono::seconds(2);
    EXPECT_TRUE(socket.writeLine(line, deadline));
    const auto reply = socket.readLine(deadline);
    EXPECT_TRUE(reply) << (reply ? "" : reply.error().message.toStdString());
    return reply ? QJsonDocument::fromJson(reply.value()).object() : QJsonObject{};
}

} // namespace testing_support
