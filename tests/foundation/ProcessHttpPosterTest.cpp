/*
 * Checks ProcessHttpPoster, which hands a post to a child process: first its byte encoding of
 * requests and replies, then what the caller gets when the child gives no usable reply. The
 * children are small shell scripts in a temporary home, run as real processes, while the timeouts
 * are stepped through a ManualScheduler. A test therefore waits in waitFor for what a child does,
 * but moves past a deadline with advance().
 */
#include "foundation/ProcessHttpPoster.h"

#include "platform/ManualScheduler.h"
#include "support/EventLoopWait.h"
#include "support/TempHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using foundation::HttpPostReply;
using foundation::HttpPostRequest;
using foundation::ProcessHttpPoster;

HttpPostRequest sampleRequest()
{
    HttpPostRequest request;
    request.url = QUrl(QStringLiteral("https://example.invalid/v1/log?channel=a%20b"));
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer s3cr3t"}};
    // The explicit length 19 counts 13 bytes of JSON, the newline, the NUL and the four of "tail".
    // Without it the array would end at the NUL, and a codec that cuts a body there would still
    // pass.
    request.body = QByteArray("{\"event\":\"x\"}\n\0tail", 19);
    request.timeoutMilliseconds = 12'345;
    request.maxReplyBytes = 777;
    return request;
}

TEST(ProcessHttpPosterCodecTest, RequestsAndRepliesCrossWhole)
{
    const HttpPostRequest request = sampleRequest();
    const auto decoded = ProcessHttpPoster::decodeRequest(ProcessHttpPoster::encode(request));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->url, request.url);
    EXPECT_EQ(decoded->headers, request.headers);
    EXPECT_EQ(decoded->body, request.body);
    EXPECT_EQ(decoded->timeoutMilliseconds, 12'345);
    EXPECT_EQ(decoded->maxReplyBytes, 777);

    // One reply carries a status and a cut body, the other just an error text, so the optional
    // status crosses both set and empty.
    HttpPostReply answered;
    answered.status = 302;
    answered.body = "moved";
    answered.bodyWasCut = true;
    HttpPostReply failed;
    failed.errorText = QStringLiteral("Connection refused");
    for (const HttpPostReply& reply : {answered, failed}) {
        const auto back = ProcessHttpPoster::decodeReply(ProcessHttpPoster::encode(reply));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->status, reply.status);
        EXPECT_EQ(back->body, reply.body);
        EXPECT_EQ(back->bodyWasCut, reply.bodyWasCut);
        EXPECT_EQ(back->errorText, reply.errorText);
    }
}

TEST(ProcessHttpPosterCodecTest, RefusesWhatIsNotAWholeEncoding)
{
    const QByteArray request = ProcessHttpPoster::encode(sampleRequest());
    const QByteArray reply = ProcessHttpPoster::encode(HttpPostReply{});
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"cut short", request.left(request.size() - 3)},
        {"with more behind it", request + "x"},
        {"another magic", QByteArray("XXXX") + request.mid(4)},
        {"a reply where a request goes", reply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ProcessHttpPoster::decodeRequest(c.bytes).has_value());
    }
    // The refusal holds in both directions: a request does not decode as a reply, and a reply one
    // byte short is no reply.
    EXPECT_FALSE(ProcessHttpPoster::decodeReply(request).has_value()) << "a request where a reply goes";
    EXPECT_FALSE(ProcessHttpPoster::decodeReply(reply.chopped(1)).has_value());
}

// The children are real processes: the tests wait for the completion they need.
bool waitFor(platform::ManualScheduler& scheduler, const std::function<bool()>& done)
{
    return testing_support::turnEventsUntil(done, &scheduler);
}

QString script(const testing_support::TempHome& home, const QString& name, const QByteArray& body)
{
    const QString path = home.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    // Closing writes out the buffered text, so the child finds the whole script when it starts.
    file.close();
    // The owner's execute bit is needed, or the script could not be started as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ProcessHttpPosterTest, AChildThatGivesNoReplyFailsThePostOnceAndLater)
{
    testing_support::TempHome home;
    // cat hands its input back and exits with 0, so its output is no reply and the error names the
    // exit code. kill -KILL $$ makes the shell kill itself, which is reported as a crash.
    const struct {
        const char* name;
        QString program;
        const char* error;
    } cases[] = {
        {"no such program", home.file(QStringLiteral("missing")), "the request process could not start"},
        {"an answer that is no reply", script(home, QStringLiteral("echo"), "cat"),
         "the request process stopped (it exited with 0)"},
        {"a crash", script(home, QStringLiteral("crash"), "kill -KILL $$"), "the request process stopped (it crashed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualScheduler scheduler;
        ProcessHttpPoster poster(c.program, scheduler);
        std::vector<HttpPostReply> replies;
        poster.post(sampleRequest(), [&replies](HttpPostReply reply) { replies.push_back(std::move(reply)); });
        EXPECT_TRUE(replies.empty()) << "never inside post()";
        ASSERT_TRUE(waitFor(scheduler, [&] { return !replies.empty(); }));
        EXPECT_FALSE(replies[0].status.has_value());
        EXPECT_TRUE(replies[0].errorText.startsWith(QString::fromLatin1(c.error)))
            << replies[0].errorText.toStdString();
        // Five minutes is well beyond the request's 12.345 s timeout, so a deadline left running
        // after the failure would add a second reply here.
        scheduler.advance(std::chrono::minutes(5));
        EXPECT_EQ(replies.size(), 1u) << "once";
    }
}

TEST(ProcessHttpPosterTest, AChildThatHangsIsStoppedAfterTheRequestsTimeoutAndAGoneOneNeverCompletes)
{
    testing_support::TempHome home;
    // exec replaces the shell with sleep, so stopping the child stops sleep itself and leaves no
    // orphan behind.
    const QString hangs = script(home, QStringLiteral("hangs"), "exec sleep 600");
    platform::ManualScheduler scheduler;
    std::vector<HttpPostReply> replies;
    {
        // The inner block ends the poster's life while its second post is still waiting.
        ProcessHttpPoster poster(hangs, scheduler);
        poster.post(sampleRequest(), [&replies](HttpPostReply reply) { replies.push_back(std::move(reply)); });
        // The deadline is the request's 12,345 ms plus the grace period. This stops one
        // millisecond short of it, and the next step of 1 ms reaches it.
        scheduler.advance(std::chrono::milliseconds(12'345 + ProcessHttpPoster::kGraceMilliseconds - 1));
        EXPECT_TRUE(replies.empty());
        scheduler.advance(std::chrono::milliseconds(1));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].errorText, QStringLiteral("the request process did not answer"));

        poster.post(sampleRequest(), [&replies](HttpPostReply reply) { replies.push_back(std::move(reply)); });
    }
    scheduler.advance(std::chrono::minutes(5));
    EXPECT_EQ(replies.size(), 1u) << "a poster that has gone completes nothing";
}

} // namespace
