/*
 * Checks how the outcome of a privileged pmset run becomes a result, and that runs take place on
 * the object's own queue. The fake runner is given an authorization, an exit status and error
 * text, and records the tool and arguments it was asked to run. runPmset() returns its result
 * directly; run() hands it to a callback.
 */
#include "charging/PrivilegedPmset.h"
#include "fakes/FakePrivilegedRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace charging;

namespace {

using Authorization = platform::PrivilegedRunOutcome::Authorization;

// One outcome of the runner and the result it must turn into.
struct PmsetCase {
    const char* name;
    Authorization authorization;
    int exitStatus;
    const char* standardError;
    std::optional<PrivilegedPmsetError> error; // none: switched
    const char* message;
};

// The cancelled and refused cases carry exit status 0, so the authorization has to be judged
// before the status, or they would pass as switched. A tool failure puts the status in the message
// and adds a colon and text only if there is any.
const PmsetCase kCases[] = {
    {"granted, pmset exits 0 → switched", Authorization::granted, 0, "", std::nullopt, ""},
    {"prompt cancelled", Authorization::cancelled, 0, "The user cancelled", PrivilegedPmsetError::cancelled,
     "The user cancelled"},
    {"right refused", Authorization::failed, 0, "Refused", PrivilegedPmsetError::notAuthorized, "Refused"},
    {"granted, pmset exits 1 with its words → failed, never switched", Authorization::granted, 1, "word",
     PrivilegedPmsetError::toolFailed, "pmset exited with status 1: word"},
    {"granted, pmset exits 2 silently", Authorization::granted, 2, "", PrivilegedPmsetError::toolFailed,
     "pmset exited with status 2"},
};

TEST(PrivilegedPmsetTest, OnlyAGrantedRunThatExitsZeroSwitches)
{
    for (const PmsetCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FakePrivilegedRunner runner;
        runner.answer(c.authorization, c.exitStatus, QString::fromUtf8(c.standardError));
        PrivilegedPmset pmset(runner);

        const PrivilegedPmsetResult result = pmset.runPmset(PrivilegedPmset::lowPowerModeArguments(true));

        EXPECT_EQ(static_cast<bool>(result), !c.error);
        if (c.error) {
            EXPECT_EQ(result.error().error, *c.error);
            EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
        }
        ASSERT_EQ(runner.runs().size(), 1u);
        EXPECT_EQ(runner.runs()[0].tool, QStringLiteral("/usr/bin/pmset"));
        EXPECT_EQ(runner.runs()[0].arguments,
                  (QStringList{QStringLiteral("-a"), QStringLiteral("lowpowermode"), QStringLiteral("1")}));
    }
}

TEST(PrivilegedPmsetTest, RunsOnItsQueueAndAsksAgainEveryTime)
{
    FakePrivilegedRunner runner;
    PrivilegedPmset pmset(runner);
    EXPECT_EQ(pmset.queue().label(), QStringLiteral("io.tarnwick.ambrel.pmset"));

    for (const bool on : {true, false}) {
        // The callback runs on the queue, so the test waits for the future, which also keeps the
        // captured promise alive until the value is set.
        std::promise<bool> ranOnQueue;
        pmset.run(PrivilegedPmset::lowPowerModeArguments(on), [&](const PrivilegedPmsetResult& result) {
            ranOnQueue.set_value(result && pmset.queue().isCurrent());
        });
        EXPECT_TRUE(ranOnQueue.get_future().get());
    }
    // Nothing is kept from the first prompt: the second run prompted as well.
    EXPECT_EQ(runner.prompts(), 2);
    // The last argument is the switch itself: "1" for on, "0" for off.
    EXPECT_EQ(runner.runs()[1].arguments.last(), QStringLiteral("0"));
}

} // namespace
