/*
 * Checks that the poster takes up its HTTP module at the first post and not before, and that a
 * module it cannot use turns posts into failures delivered later. One test posts to a loopback
 * server and looks at the process's memory map before and after; the other points posters at
 * folders without a usable module and reads the log and the replies. Both share a fixture whose
 * scheduler runs by hand, which lets a test look at the state between post() and its completion.
 */
#include "foundation/LazyHttpPoster.h"

#include "LoopbackHttpServer.h"
#include "foundation/LogManager.h"
#include "foundation/http/HttpPosterModule.h"
#include "platform/ManualScheduler.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

const QString kModuleFolder = QStringLiteral(AMBREL_HTTP_MODULE_DIR);

// Whether the module is mapped in this process (it is loaded from a memory file of that name).
bool moduleMapped()
{
    // A map that cannot be opened also answers false, the same as a module that is not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/memfd:ambrel_http");
}

class LazyHttpPosterTest : public testing::Test {
protected:
    std::vector<std::string> logLines() { return testing_support::loggedMessageStrings(*log); }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    // Held by pointer so that a test can start a case with an empty log.
    std::unique_ptr<LogManager> log = std::make_unique<LogManager>(testing_support::memoryLogEnvironment());
};

// This is the one test here that loads the module, so nothing else in the process has mapped it before.
TEST_F(LazyHttpPosterTest, LoadsTheBuiltModuleAtTheFirstPostAndForwardsEveryPostToIt)
{
    // Status 201 and a body of its own show that the reply came from this server and not from a
    // default.
    LoopbackHttpServer server(201, "created");
    LazyHttpPoster poster(kModuleFolder, *log, scheduler);
    EXPECT_FALSE(moduleMapped()) << "loaded before any post";

    // The bodies are "0" and "1", so finding "1" in the second request proves that the second post
    // was forwarded as well, and in order.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        HttpPostRequest request;
        request.url = QUrl(server.origin() + QStringLiteral("/log"));
        request.body = QByteArray::number(i);
        const HttpPostReply reply = postAndWait(poster, request);
        EXPECT_EQ(reply.status, 201);
        EXPECT_EQ(reply.body, "created");
    }

    EXPECT_TRUE(moduleMapped());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].body, "1");
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(LazyHttpPosterTest, AModuleThatCannotBeUsedIsLoggedOnceAndEveryPostFailsLater)
{
    const QString empty = home.file(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // The module with one byte more: what a swapped file looks like.
    const QString changed = home.file(QStringLiteral("changed"));
    ASSERT_TRUE(QDir().mkpath(changed));
    const QString changedModule = QDir(changed).filePath(QString::fromLatin1(http::kFileName));
    ASSERT_TRUE(QFile::copy(QDir(kModuleFolder).filePath(QString::fromLatin1(http::kFileName)), changedModule));
    QFile grown(changedModule);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("x");
    // Closing writes the extra byte to disk before a poster reads the file.
    grown.close();

    struct Case {
        const char* name;
        QString folder;
        const char* why;
    };
    const Case cases[] = {
        {"no module in the folder", empty, "libambrel_http.so"},
        {"changed since the build", changed, "is not the one this program was built with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's poster has gone out of scope by now, so no poster still refers to
        // the log replaced here.
        log = std::make_unique<LogManager>(testing_support::memoryLogEnvironment());
        LazyHttpPoster poster(c.folder, *log, scheduler);
        EXPECT_THAT(logLines(), IsEmpty()) << "nothing is tried before the first post";

        std::vector<HttpPostReply> replies;
        for (int i = 0; i < 2; ++i)
            poster.post(HttpPostRequest{}, [&replies](HttpPostReply reply) { replies.push_back(std::move(reply)); });
        EXPECT_THAT(replies, IsEmpty()) << "completed inside post()";
        const std::vector<std::string> lines = logLines();
        // Two posts were made, so a single line shows that the second failure is not logged again.
        ASSERT_THAT(lines, ElementsAre(StartsWith("⚠️ HTTP module not loaded, so outside requests fail: ")));
        EXPECT_THAT(lines[0], HasSubstr(c.why));

        // The completions wait in the scheduler until this call, which is why replies was still
        // empty above.
        scheduler.runPending();
        ASSERT_EQ(replies.size(), 2u);
        for (const HttpPostReply& reply : replies) {
            // An empty status tells a post that got no HTTP answer from one the server answered
            // with an error code.
            EXPECT_EQ(reply.status, std::nullopt);
            EXPECT_EQ(reply.errorText, QString::fromLatin1(LazyHttpPoster::kUnavailableError));
        }
    }

    // A poster destroyed with a completion still pending must drop it: the callback refers to a
    // local of its caller, which may be gone by then.
    auto gone = std::make_unique<LazyHttpPoster>(empty, *log, scheduler);
    int late = 0;
    gone->post(HttpPostRequest{}, [&late](HttpPostReply) { ++late; });
    gone.reset();
    scheduler.runPending();
    EXPECT_EQ(late, 0) << "a completion outlived its poster";
}

} // namespace
