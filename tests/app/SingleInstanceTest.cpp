#include "app/SingleInstance.h"

#include "support/TempHome.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

TEST(SingleInstanceRequest, ReadsBackWhatItWritesAndRejectsEverythingElse)
{
    const SingleInstance::Request reopen;
    const SingleInstance::Request links{{QUrl(QStringLiteral("ambrel://widget/devices")),
                                         QUrl(QStringLiteral("ambrel://widget/open"))}};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(reopen)), reopen);
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(links)), links);

    QByteArray tooMany = "{\"urls\":[";
    for (int i = 0; i <= SingleInstance::kMaxURLs; ++i) tooMany += (i ? ",\"a:b\"" : "\"a:b\"");
    tooMany += "]}";
    const QByteArray rejected[] = {
        "", "not json", "[]", "{}", "{\"urls\":\"ambrel://widget/open\"}", "{\"urls\":[1]}",
        "{\"urls\":[\"a\", null]}", tooMany, QByteArray(SingleInstance::kMaxRequestBytes + 1, ' ') + "{\"urls\":[]}",
    };
    for (const QByteArray& line : rejected) EXPECT_EQ(SingleInstance::decode(line), std::nullopt) << line.left(60).constData();
}

// Runs the event loop until done() holds or two seconds pass, for the other end of a real socket.
void spinUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(SingleInstance, ASecondStartHandsItsLinksToTheRunningOne)
{
    testing_support::TempHome home;
    const QString runtime = home.paths().runtime();
    EXPECT_FALSE(SingleInstance::forward(runtime, {}, 200)) << "nobody is listening yet";

    SingleInstance running(runtime);
    ASSERT_TRUE(running.listen());
    std::vector<SingleInstance::Request> received;
    QObject::connect(&running, &SingleInstance::requestReceived, [&](const SingleInstance::Request& r) {
        received.push_back(r);
    });

    const SingleInstance::Request links{{QUrl(QStringLiteral("ambrel://widget/devices"))}};
    auto forwarded = std::async(std::launch::async, [&] { return SingleInstance::forward(runtime, links).ok(); });
    spinUntil([&] { return !received.empty(); });
    EXPECT_TRUE(forwarded.get());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], links);
}

TEST(SingleInstance, AMalformedOrEndlessRequestIsDroppedAndTheInstanceGoesOn)
{
    testing_support::TempHome home;
    const QString runtime = home.paths().runtime();
    SingleInstance running(runtime);
    ASSERT_TRUE(running.listen());
    int received = 0;
    QObject::connect(&running, &SingleInstance::requestReceived, [&] { ++received; });

    for (const QByteArray& payload : {QByteArray("{\"urls\":[7]}\n"), QByteArray(SingleInstance::kMaxRequestBytes + 10, 'x')}) {
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::socketPath(runtime));
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(payload);
        peer.flush();
        spinUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; });
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState) << "the instance hangs up";
    }
    EXPECT_EQ(received, 0);

    auto forwarded = std::async(std::launch::async, [&] { return SingleInstance::forward(runtime, {}).ok(); });
    spinUntil([&] { return received == 1; });
    EXPECT_TRUE(forwarded.get());
}

TEST(SingleInstance, TakesOverASocketFileLeftByAProcessThatIsGone)
{
    testing_support::TempHome home;
    const QString runtime = home.paths().runtime();
    {
        SingleInstance crashed(runtime);
        ASSERT_TRUE(crashed.listen());
        // A killed process leaves its socket file behind; QLocalServer::close() would remove it.
    }
    QFile stale(SingleInstance::socketPath(runtime));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)) << "a leftover file where the socket goes";
    stale.close();
    SingleInstance next(runtime);
    EXPECT_TRUE(next.listen());
    EXPECT_TRUE(next.isListening());
}

} // namespace
