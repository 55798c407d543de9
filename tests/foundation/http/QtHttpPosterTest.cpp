/*
 * Runs the HTTP poster against servers on the loopback interface and compares both ends: what the
 * server received and what the caller got back. Each test builds a request with requestTo, adjusts
 * it, sends it through postAndWait and reads the reply. The reply keeps two outcomes apart: an
 * answer of any status tested has a status and no error text, while a failed transfer has an error
 * text and no status.
 */
#include "foundation/http/QtHttpPoster.h"

#include "foundation/LoopbackHttpServer.h"

#include <QtNetwork/QTcpServer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;

namespace {

using testing::IsEmpty;

// Sets only the URL; the headers, body, reply bound and timeout keep the request's defaults unless
// a test changes them.
HttpPostRequest requestTo(const QString& url)
{
    HttpPostRequest request;
    request.url = QUrl(url);
    return request;
}

TEST(QtHttpPosterTest, SendsTheRequestAsGivenAndHandsBackTheAnswer)
{
    // 201 and not 200, so a poster that reported a fixed success status would fail.
    LoopbackHttpServer server(201, "created");
    QtHttpPoster poster;
    HttpPostRequest request = requestTo(server.origin() + QStringLiteral("/log"));
    request.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
    request.body = R"({"event":"x"})";

    const HttpPostReply reply = postAndWait(poster, request);

    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpServer::Request& received = server.requests().front();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/log");
    // The server keeps header names in lower case, so they are looked up that way although they
    // were sent in mixed case.
    EXPECT_EQ(received.headers.at("authorization"), "Bearer abc");
    EXPECT_EQ(received.headers.at("content-type"), "application/json");
    EXPECT_EQ(received.body, request.body);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, "created");
    EXPECT_FALSE(reply.bodyWasCut);
    EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
}

TEST(QtHttpPosterTest, KeepsTheBodyUpToTheBoundAndCutsOnlyALongerOne)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray kept;
        bool cut;
    };
    // With a bound of 16, a body of 16 bytes is kept whole and not marked as cut, while one of 17
    // keeps its first 16 and is marked.
    const QByteArray bound(16, 'a');
    const Case cases[] = {
        {"exactly the bound is whole", 200, bound, bound, false},
        {"one byte over is cut at the bound", 200, bound + "b", bound, true},
        {"an error status keeps its body, and Qt's own error for it is no failure", 500, "oops", "oops", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.status, c.body);
        QtHttpPoster poster;
        HttpPostRequest request = requestTo(server.origin());
        request.maxReplyBytes = bound.size();

        const HttpPostReply reply = postAndWait(poster, request);

        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.kept);
        EXPECT_EQ(reply.bodyWasCut, c.cut);
        // Holds for the 500 as well: once the server has answered, the status tells the outcome
        // and the error text stays empty.
        EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
    }
}

TEST(QtHttpPosterTest, ARedirectIsReportedAsItsStatusAndNeverFollowed)
{
    // Would record any request that followed the redirect; its own answer does not matter.
    LoopbackHttpServer elsewhere(200);
    // The extra header is passed as raw text, so it needs its own line ending.
    LoopbackHttpServer redirecting(302, {}, "Location: " + elsewhere.origin().toLatin1() + "/log\r\n");
    QtHttpPoster poster;
    HttpPostRequest request = requestTo(redirecting.origin() + QStringLiteral("/log"));
    request.headers = {{"Authorization", "Bearer abc"}};

    const HttpPostReply reply = postAndWait(poster, request);

    EXPECT_EQ(reply.status, 302);
    EXPECT_THAT(elsewhere.requests(), IsEmpty()) << "the token went where the redirect pointed";
}

TEST(QtHttpPosterTest, ATransferThatFailsHasNoStatusAndSaysWhy)
{
    // Accepts connections (the kernel does, for its backlog) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    struct Case {
        const char* name;
        QString url;
        int timeoutMilliseconds;
    };
    // The refused case has a timeout of a minute, so it is the refusal that ends it; the silent
    // server can only end by its 200 milliseconds.
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort()), 60'000},
        {"no answer within the timeout", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtHttpPoster poster;
        HttpPostRequest request = requestTo(c.url);
        request.timeoutMilliseconds = c.timeoutMilliseconds;

        const HttpPostReply reply = postAndWait(poster, request);

        // No status at all, not 0, is how a caller tells a failed transfer from an answer.
        EXPECT_EQ(reply.status, std::nullopt);
        EXPECT_FALSE(reply.errorText.isEmpty());
    }
}

} // namespace
