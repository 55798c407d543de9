/*
 * Tests running a tool with privileges on a simulated Mac. The runner first asks the simulator for
 * authorization and only after a grant calls the start function it was given, which here records
 * the call and returns a prepared exit. The outcome combines both parts, so the tests vary the
 * scripted answer and the prepared exit and compare what was started, what was prompted and what
 * was reported.
 */
#include "platform/sim/SimPrivilegedRunner.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::ChildExit;
using Authorization = platform::PrivilegedRunOutcome::Authorization;
namespace auth = platform::simproto::auth;

class SimPrivilegedRunnerTest : public testing::Test {
protected:
    // One call of the start function; an empty list shows that no tool was started.
    struct Started {
        QString program;
        QStringList arguments;
    };

    void answer(const char* name)
    {
        ASSERT_TRUE(
            channel.call(QString::fromLatin1(auth::kSetAnswer), {{QLatin1String(auth::kAnswer), QLatin1String(name)}}));
    }
    QJsonObject authorizationStatus()
    {
        const auto status = channel.call(QStringLiteral("status"));
        // A failed request gives an empty object, from which a count reads as 0 and a text as
        // empty.
        return status ? status.value().toObject().value(QStringLiteral("authorization")).toObject() : QJsonObject{};
    }

    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    std::vector<Started> started;
    // Read when a tool is started and not when the runner is built, so a test can change it
    // between runs. The default is a successful exit.
    ChildExit childExit{ChildExit::End::exited, 0, {}};
    // The tools are looked up under /run/x, so a request for /usr/bin/pmset starts /run/x/pmset.
    platform::SimPrivilegedRunner runner{channel,
                                         platform::SimPrivilegedRunner::simulatorTools(QStringLiteral("/run/x")),
                                         [this](const QString& program, const QStringList& arguments, int) {
                                             started.push_back({program, arguments});
                                             return childExit;
                                         }};
    const QStringList on{QStringLiteral("-a"), QStringLiteral("lowpowermode"), QStringLiteral("1")};
};

TEST_F(SimPrivilegedRunnerTest, GrantedRunStartsTheMacsOwnPmsetAndEveryRunPrompts)
{
    const auto first = runner.run(QStringLiteral("/usr/bin/pmset"), on);
    const auto second = runner.run(QStringLiteral("/usr/bin/pmset"), on);

    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(second.succeeded());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, QStringLiteral("/run/x/pmset"));
    EXPECT_EQ(started[0].arguments, on);
    // Two runs give two prompts: a grant is not remembered for the next run.
    EXPECT_EQ(authorizationStatus().value(QLatin1String(auth::kPrompts)).toInt(), 2);
    // The prompt names the path that was asked for, not the one under /run/x that was started.
    EXPECT_EQ(authorizationStatus().value(QLatin1String(auth::kLastTool)).toString(), QStringLiteral("/usr/bin/pmset"));
}

TEST_F(SimPrivilegedRunnerTest, ScriptedAnswersAndTheToolsExitReachTheOutcome)
{
    struct Case {
        const char* answer;
        ChildExit exit;
        Authorization authorization;
        std::optional<int> exitStatus;
        bool started;
    };
    // A refused or failed authorization starts nothing, so the exit in those rows is never used.
    // Only a tool that really exited has a status: the row with 1 passes it on, while the -1 of a
    // timeout or a failed start becomes no value.
    const Case cases[] = {
        {auth::kCancel, {}, Authorization::cancelled, std::nullopt, false},
        {auth::kFail, {}, Authorization::failed, std::nullopt, false},
        {auth::kGrant, {ChildExit::End::exited, 1, QStringLiteral("word")}, Authorization::granted, 1, true},
        {auth::kGrant, {ChildExit::End::timedOut, -1, {}}, Authorization::granted, std::nullopt, true},
        {auth::kGrant,
         {ChildExit::End::failedToStart, -1, QStringLiteral("No such file")},
         Authorization::granted,
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1, end %2").arg(QLatin1String(c.answer)).arg(static_cast<int>(c.exit.end)).toStdString());
        answer(c.answer);
        childExit = c.exit;
        // Cleared for each case, so that the count below is 0 or 1 for that case alone.
        started.clear();

        const auto outcome = runner.run(QStringLiteral("/usr/bin/pmset"), on);

        EXPECT_EQ(outcome.authorization, c.authorization);
        EXPECT_EQ(outcome.exitStatus, c.exitStatus);
        EXPECT_FALSE(outcome.succeeded());
        // An unsuccessful run always explains itself here, even where the prepared exit has no
        // text, as with the timeout.
        EXPECT_FALSE(outcome.standardError.isEmpty());
        EXPECT_EQ(started.size(), c.started ? 1u : 0u);
    }
}

TEST_F(SimPrivilegedRunnerTest, ToolsTheMacLacksFailWithoutAPrompt)
{
    // The simulated Mac has no such tool, so the run fails before anyone is asked and the prompt
    // count stays 0.
    const auto outcome = runner.run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("id")});

    EXPECT_EQ(outcome.authorization, Authorization::failed);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(authorizationStatus().value(QLatin1String(auth::kPrompts)).toInt(), 0);
}

TEST_F(SimPrivilegedRunnerTest, MalformedPromptsAndAnswersAreRefused)
{
    // A bare tool name is refused where a full path is accepted, and so is a prompt that names no
    // tool.
    EXPECT_FALSE(
        channel.call(QString::fromLatin1(auth::kPrompt), {{QLatin1String(auth::kTool), QStringLiteral("pmset")}}));
    EXPECT_FALSE(channel.call(QString::fromLatin1(auth::kPrompt), {}));
    EXPECT_FALSE(
        channel.call(QString::fromLatin1(auth::kSetAnswer), {{QLatin1String(auth::kAnswer), QStringLiteral("maybe")}}));
    // An unknown word gives no authorization value at all, so it cannot pass for a grant.
    EXPECT_EQ(platform::toAuthorization(QJsonObject{{QLatin1String(auth::kAuthorization), QStringLiteral("yes")}}),
              std::nullopt);
    // The refused "maybe" did not replace the answer in force, which is still the initial grant.
    EXPECT_EQ(authorizationStatus().value(QLatin1String(auth::kAnswer)).toString(), QStringLiteral("grant"));
}

} // namespace
