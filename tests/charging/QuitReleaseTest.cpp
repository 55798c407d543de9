/*
 * Checks when prepareForQuit() reports that the app may go: at once with no discharge to release,
 * otherwise on the helper's confirmation or after 2 s, whichever is first. The helper is silenced
 * and the clock moved by hand, so each moment is exact.
 */
#include "ChargingHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using helperproto::Method;
using Answer = ScriptedHelper::Answer;
using testing::ElementsAre;
using namespace std::chrono_literals;

const QString kDischargeOff = QStringLiteral("setBatteryDischarge(false)");

TEST(QuitReleaseTest, QuittingWaitsForTheDischargeReleaseOrTwoSeconds)
{
    struct Case {
        const char* name;
        bool discharging;
        bool helperAnswers;
        std::optional<platform::Duration> doneAfter; // from the call
    };
    const Case cases[] = {
        {"the release is confirmed at 1 s", true, true, 1s},
        {"the helper stays silent", true, false, 2s},
        {"nothing to release", false, false, 0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChargingHarness harness;
        harness.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        harness.mac.defaults->set(QStringLiteral("chargingForceDischargeActive"), c.discharging);
        // The cable light's own pause at quit is the light's test.
        harness.mac.defaults->set(QStringLiteral("chargingCableLEDEnabled"), false);
        harness.start({70});
        // Silenced only after the start, so that the release stays open until the test answers it.
        harness.helper.set(Method::setBatteryDischarge, Answer::silent);
        // Drops the writes made while starting, leaving only the release for the check below.
        harness.helper.takeWrites();

        int done = 0;
        const platform::Duration from = harness.mac.scheduler.elapsed();
        std::optional<platform::Duration> doneAt;
        harness.service->prepareForQuit([&] {
            ++done;
            doneAt = harness.mac.scheduler.elapsed() - from;
        });
        if (c.discharging) {
            EXPECT_THAT(harness.helper.takeWrites(), ElementsAre(kDischargeOff));
            EXPECT_EQ(done, 0);
        }
        if (c.helperAnswers) {
            harness.advance(1s);
            harness.answer(Method::setBatteryDischarge, helperproto::statusReply(true, QStringLiteral("CHIE")));
        }
        // Goes past the 2 s limit in each case. Where the helper confirmed at 1 s, a timeout still
        // running would call back a second time, and the count of 1 rules that out.
        harness.advance(5s);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(doneAt, c.doneAfter);
    }
}

} // namespace
