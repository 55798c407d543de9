// The app's children, run as the app runs them: `ambrel --post` posts one request through the HTTP module and hands
// the reply back whole.

#include "foundation/LoopbackHttpServer.h"
#include "foundation/ProcessHttpPoster.h"
#include "platform/ManualScheduler.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

namespace {

TEST(ChildProcessesEndToEndTest, APostGoesOutFromTheChildAndItsReplyComesBackWhole)
{
    LoopbackHttpServer server(201, "accepted");
    platform::ManualScheduler scheduler;
    foundation::ProcessHttpPoster poster(QStringLiteral(AMBREL_BIN_DIR "/ambrel"), scheduler);
    foundation::HttpPostRequest request;
    request.url = QUrl(server.origin() + QStringLiteral("/v1/log"));
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer s3cr3t"}};
    request.body = "{\"event\":\"launch\"}";
    request.maxReplyBytes = 5;
    std::optional<foundation::HttpPostReply> reply;
    poster.post(request, [&reply](foundation::HttpPostReply r) { reply = std::move(r); });

    // The child is a real process: waited for.
    ASSERT_TRUE(testing_support::turnEventsUntil([&reply] { return reply.has_value(); }, &scheduler));
    EXPECT_EQ(reply->status, 201) << reply->errorText.toStdString();
    EXPECT_EQ(reply->body, QByteArray("accep")) << "cut at the request's bound";
    EXPECT_TRUE(reply->bodyWasCut);
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpServer::Request& seen = server.requests()[0];
    EXPECT_EQ(seen.method, QByteArray("POST"));
    EXPECT_EQ(seen.path, QByteArray("/v1/log"));
    EXPECT_EQ(seen.headers.at("authorization"), QByteArray("Bearer s3cr3t"));
    EXPECT_EQ(seen.body, request.body);
}

} // namespace
