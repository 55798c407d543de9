/*
 * Checks the simulated save panel, the file revealer and the save-panel command against a
 * simulated Mac in this process. A test scripts the next answer through a control request and then
 * runs a panel, whose request leaves from a serial queue and whose answer returns through the
 * ManualScheduler. The callback runs only when both have been settled, in that order. The reply
 * parser and the command parser are also tested alone, without a channel.
 */
#include "platform/sim/SimFilePanels.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace platform;
namespace sp = platform::simproto::savepanel;

namespace {

// A save panel and Finder over a simulated Mac in this process, with the queue their requests go from at hand.
class SimFilePanelsTest : public ::testing::Test {
protected:
    // The empty job returns once the jobs queued before it are done, and only then is there an
    // answer for the scheduler to deliver. The other way round, the answer would be left pending.
    void settle()
    {
        queue->sync([] {});
        scheduler.runPending();
    }
    // What the panel answered for one request, once it has landed on the main thread.
    std::optional<std::optional<QString>> ask(const SavePanelRequest& asked)
    {
        // The outer optional tells whether the callback ran at all, the inner one whether it
        // brought a path or a cancellation.
        std::optional<std::optional<QString>> answer;
        // Has to live until after settle(), because an answer whose owner has gone is dropped.
        auto owner = std::make_shared<int>(0);
        panel.run(asked, owner, [&](std::optional<QString> path) { answer = std::move(path); });
        EXPECT_FALSE(answer.has_value()) << "answered inside run()";
        settle();
        return answer;
    }
    QJsonValue call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error().toStdString());
        return reply.ok() ? reply.value() : QJsonValue();
    }

    // The channel owns the machine. This pointer must be declared before the channel, whose
    // initialiser sets it: placed after it, the nullptr here would overwrite the address.
    sim::Machine* machine = nullptr;
    sim::InProcessChannel channel{[this] {
        auto owned = std::make_unique<sim::Machine>();
        machine = owned.get();
        return owned;
    }()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("test-file-panels"));
    SimSavePanel panel{channel, scheduler, queue};
    // Answered, with no place.
    const std::optional<std::optional<QString>> kCancelled{std::in_place, std::nullopt};
    const SavePanelRequest request{QStringLiteral("ambrel-energy-export-1-5-26.json"), {QStringLiteral("json")}};
};

TEST_F(SimFilePanelsTest, APanelIsCancelledUnlessTheScriptAnswersItAndTheAnswerServesOnePanel)
{
    EXPECT_EQ(ask(request), kCancelled);

    call(sp::kAnswer, {{QLatin1String(sp::kPath), QStringLiteral("/Users/me/Desktop/report")}});
    // The panel adds the allowed extension to a name without it, as the system's does.
    EXPECT_EQ(ask(request), std::optional<std::optional<QString>>(QStringLiteral("/Users/me/Desktop/report.json")));
    // The scripted answer was used up by the panel before, so this one falls back to being
    // cancelled.
    EXPECT_EQ(ask(request), kCancelled);

    call(sp::kAnswer, {{QLatin1String(sp::kPath), QStringLiteral("/tmp/a.json")}});
    // A cancel replaces the answer still waiting, so /tmp/a.json is never given out.
    call(sp::kCancel);
    EXPECT_EQ(ask(request), kCancelled);

    // Every panel shown is recorded with what it offered.
    const QJsonObject state = call(sp::kList).toObject();
    // The four panels are the unscripted one, the answered one, the one after the answer was used
    // up and the cancelled one.
    ASSERT_EQ(state.value(QLatin1String(sp::kShown)).toArray().size(), 4);
    const QJsonObject first = state.value(QLatin1String(sp::kShown)).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QLatin1String(sp::kProposedName)).toString(), request.proposedName);
    EXPECT_EQ(first.value(QLatin1String(sp::kAllowedExtensions)).toArray(), QJsonArray{QStringLiteral("json")});
    // Nothing is left waiting for a next panel.
    EXPECT_TRUE(state.value(QLatin1String(sp::kNext)).isNull());
}

TEST_F(SimFilePanelsTest, TheScriptRefusesARelativePlace)
{
    // Goes to the channel directly, since the fixture's call() would report the expected refusal
    // as a test failure.
    EXPECT_FALSE(
        channel.call(QString::fromLatin1(sp::kAnswer), {{QLatin1String(sp::kPath), QStringLiteral("a.json")}}).ok());
}

TEST_F(SimFilePanelsTest, AnAnswerForAnOwnerThatHasGoneIsDropped)
{
    call(sp::kAnswer, {{QLatin1String(sp::kPath), QStringLiteral("/tmp/a.json")}});
    bool answered = false;
    {
        // This is the only strong reference and it ends with the block, before the answer lands.
        // If the panel kept one of its own, the callback would still run.
        auto owner = std::make_shared<int>(0);
        panel.run(request, owner, [&](std::optional<QString>) { answered = true; });
    }
    settle();
    EXPECT_FALSE(answered);
}

TEST(SimSavePanelReply, OnlyAnAbsolutePathIsAChoice)
{
    const SavePanelRequest json{QStringLiteral("x.json"), {QStringLiteral("json")}};
    struct Case {
        const char* reply;
        std::optional<QString> expected;
    };
    // The extension is compared without regard to case, so b.JSON stays as it is, while b.txt has
    // a foreign one and becomes b.txt.json. A relative path, a path that is no string and a
    // missing path all count as cancelled, and so does a reply marked cancelled even when it has a
    // valid path.
    const Case cases[] = {
        {R"({"path": "/a/b.json"})", QStringLiteral("/a/b.json")},
        {R"({"path": "/a/b.JSON"})", QStringLiteral("/a/b.JSON")},
        {R"({"path": "/a/b.txt"})", QStringLiteral("/a/b.txt.json")},
        {R"({"path": "b.json"})", std::nullopt},
        {R"({"path": 3})", std::nullopt},
        {R"({"cancelled": true, "path": "/a/b.json"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toSavePanelAnswer(QJsonDocument::fromJson(c.reply).object(), json), c.expected) << c.reply;
}

TEST(SimFileRevealerTest, EachRevealIsRecordedByTheSimulatedMac)
{
    auto owned = std::make_unique<sim::Machine>();
    // Taken before the pointer is moved; the machine itself stays where it is, and the channel
    // keeps it alive for the checks below.
    sim::Machine& machine = *owned;
    sim::InProcessChannel channel(std::move(owned));
    {
        SimFileRevealer revealer(channel);
        revealer.reveal(QStringLiteral("/Users/me/Library/Application Support/Ambrel/energy.db"));
        revealer.reveal(QStringLiteral("relative/file"));
    } // waits for the queued requests
    // Two reveals were asked for, but the relative path is not recorded.
    ASSERT_EQ(machine.system().revealedFiles().size(), 1U);
    EXPECT_EQ(machine.system().revealedFiles().front(),
              QStringLiteral("/Users/me/Library/Application Support/Ambrel/energy.db"));
    // The status holds this list under one flat key that contains the dot, not in a nested object.
    EXPECT_EQ(machine.status().value(QStringLiteral("workspace.revealedFiles")).toArray().size(), 1);
}

TEST(SavePanelCommandTest, AnswersCancelsAndListsTakingARelativePlaceFromTheWorkingFolder)
{
    const auto list = sim::parseSimCommand({QStringLiteral("save-panel")});
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value().op, QString::fromLatin1(sp::kList));
    const auto cancel = sim::parseSimCommand({QStringLiteral("save-panel"), QStringLiteral("cancel")});
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel.value().op, QString::fromLatin1(sp::kCancel));
    const auto answer =
        sim::parseSimCommand({QStringLiteral("save-panel"), QStringLiteral("answer"), QStringLiteral("out/a.json")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.value().op, QString::fromLatin1(sp::kAnswer));
    // The command resolves the path itself, because the simulator refuses a relative one.
    EXPECT_EQ(answer.value().arguments.value(QLatin1String(sp::kPath)).toString(),
              QDir::current().absoluteFilePath(QStringLiteral("out/a.json")));
    // An answer without a path and an unknown word after save-panel both fail to parse.
    EXPECT_FALSE(sim::parseSimCommand({QStringLiteral("save-panel"), QStringLiteral("answer")}));
    EXPECT_FALSE(sim::parseSimCommand({QStringLiteral("save-panel"), QStringLiteral("open")}));
}

} // namespace
