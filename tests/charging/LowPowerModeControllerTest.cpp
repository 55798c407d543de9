/*
 * Tests how Low Power Mode is switched: through the helper when it is ready, otherwise by a pmset
 * run behind the password prompt, with a one-time offer to install the helper after such a run
 * succeeds. With the restore setting on, turning on first reads the display brightness on a
 * worker, and turning off puts it back a second later. The fixture tests call start() first,
 * because the controller does not exist before it, then toggle(), which runs the worker, the pmset
 * queue and the main thread until they are idle. Log lines are used up by reading them, so a
 * second read shows later lines.
 */
#include "charging/LowPowerModeController.h"
#include "ChargingHarness.h"
#include "charging/ChargingStateKeys.h"
#include "charging/PrivilegedPmset.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePrivilegedRunner.h"
#include "foundation/DisplayBrightness.h"
#include "platform/BackgroundWork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace charging;

namespace {

using Authorization = platform::PrivilegedRunOutcome::Authorization;
using helperproto::Method;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Counts what the controller asks of the offer window.
class FakeOfferWindow final : public LowPowerModeController::OfferWindow {
public:
    int shows = 0;
    int closes = 0;
    void show() override { ++shows; }
    void close() override { ++closes; }
};

constexpr platform::DisplayId kBuiltIn = 1;

class LowPowerModeControllerTest : public testing::Test {
protected:
    // The charging service started with a helper of the given protocol (0: no helper registered at all).
    void start(std::int64_t helperProtocol = 7)
    {
        // The helper's state is set before h.start(), so the service finds it while starting. The
        // default protocol 7 counts as ready, 6 as too old.
        if (helperProtocol == 0) {
            h.services.setStatus(platform::DaemonStatus::notRegistered);
        } else {
            h.helper.info = {helperProtocol, QStringLiteral("1.4.0")};
        }
        h.start();
        // 0.456 is shown as 46% in the log, so a test can tell the exact remembered value from the
        // rounded text.
        displays.addDisplay(kBuiltIn, true, 0.456f);
        controller = std::make_unique<LowPowerModeController>(LowPowerModeController::Dependencies{
            *h.service, pmset, brightness, *h.mac.defaults, h.mac.scheduler, work, *h.mac.logger, [this] {
                ++dropdownCloses;
                return 1;
            }});
        controller->setOfferWindow(&window);
        settle();
        h.mac.newLogLines();
    }

    // The toggle, run to its end: whether it failed, or none while it has not completed.
    std::optional<bool> toggle(bool on)
    {
        std::optional<bool> failed;
        controller->setLowPowerMode(on, *h.battery, [&failed](bool f) { failed = f; });
        settle();
        return failed;
    }

    // Repeats until the scheduler has nothing due, because work finished in one place can queue
    // more in another. Time does not move: the restore due after one second and the delayed
    // closing of the offer window still need h.advance().
    void settle()
    {
        // The harness drains the main thread, which may queue a run for pmset: drain pmset's queue after it too.
        do {
            work.waitUntilIdle();
            // An empty block run with sync serves as a barrier: it returns after the runs queued
            // before it.
            pmset.queue().sync([] {});
            h.settle();
            pmset.queue().sync([] {});
        } while (h.mac.scheduler.runPending() > 0);
    }

    void setRestoreBrightness(bool on)
    {
        h.mac.defaults->set(charging::state::kLowPowerRestoreBrightness.key(), platform::Value(on));
    }

    // Two prefixes are needed because the success line of the password path begins with Low Power
    // Mode set, without the LowPowerMode: tag. Other lines are dropped here and cannot be read
    // again.
    QStringList lowPowerLines()
    {
        QStringList out;
        for (const QString& line : h.mac.newLogLines()) {
            if (line.startsWith(QStringLiteral("LowPowerMode: ")) ||
                line.startsWith(QStringLiteral("Low Power Mode set")))
                out << line;
        }
        return out;
    }

    ChargingHarness h;
    FakeDisplays displays;
    DisplayBrightness brightness{displays, *h.mac.logger};
    platform::BackgroundWork work{h.mac.scheduler}; // after what its brightness calls use
    FakePrivilegedRunner runner;
    PrivilegedPmset pmset{runner};
    FakeOfferWindow window;
    int dropdownCloses = 0;
    // Declared last, so it is destroyed first, while the service, pmset, worker and window it was
    // given still exist.
    std::unique_ptr<LowPowerModeController> controller;
};

TEST_F(LowPowerModeControllerTest, ReadyHelperSwitchesWithoutAPrompt)
{
    start();

    // The result says whether the switch failed, so false is success; an unfinished switch would
    // be none and not match.
    EXPECT_EQ(toggle(true), false);

    EXPECT_EQ(h.helper.argumentsOf(Method::setLowPowerMode),
              (std::vector<platform::Value::Array>{{platform::Value(true)}}));
    EXPECT_EQ(runner.prompts(), 0);
    EXPECT_EQ(window.shows, 0);
}

TEST_F(LowPowerModeControllerTest, FailingHelperFallsBackToThePasswordWithoutTheOffer)
{
    start();
    h.helper.set(Method::setLowPowerMode, ScriptedHelper::Answer::refuse, QStringLiteral("pmset exited with status 1"));

    EXPECT_EQ(toggle(false), false);

    EXPECT_EQ(runner.prompts(), 1);
    EXPECT_EQ(runner.runs()[0].arguments.last(), QStringLiteral("0"));
    EXPECT_THAT(lowPowerLines(),
                ElementsAre(QStringLiteral("LowPowerMode: helper path failed (pmset exited with status 1) — falling "
                                           "back to password prompt"),
                            QStringLiteral("Low Power Mode set to OFF (password path)")));
    EXPECT_EQ(window.shows, 0);
}

// 0: no helper registered at all; 6: a running helper too old for the switch.
class LowPowerModeWithoutReadyHelperTest : public LowPowerModeControllerTest,
                                           public testing::WithParamInterface<std::int64_t> {};

TEST_P(LowPowerModeWithoutReadyHelperTest, ThePasswordPathRuns)
{
    start(GetParam());

    EXPECT_EQ(toggle(true), false);

    // This holds for protocol 6 too: the running helper is not asked first, so no refusal is
    // needed to reach the prompt.
    EXPECT_THAT(h.helper.argumentsOf(Method::setLowPowerMode), IsEmpty());
    EXPECT_EQ(runner.prompts(), 1);
    EXPECT_THAT(lowPowerLines(), Contains(QStringLiteral("Low Power Mode set to ON (password path)")));
    // The offer only when nothing is installed.
    EXPECT_EQ(window.shows, GetParam() == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(HelperProtocols, LowPowerModeWithoutReadyHelperTest, testing::Values(0, 6));

TEST_F(LowPowerModeControllerTest, PasswordFailuresReportFailedAndNeverOffer)
{
    start(0);
    // The first two cases fail on the authorization although the status is 0; in the third the
    // prompt is granted but pmset exits with 1. The caller is told of a failure each time.
    for (const auto& [authorization, status] :
         {std::pair{Authorization::cancelled, 0}, std::pair{Authorization::failed, 0},
          std::pair{Authorization::granted, 1}}) {
        runner.answer(authorization, status, QStringLiteral("word"));
        EXPECT_EQ(toggle(false), true);
        // A failed switch-off must not leave this state standing, as no restore follows to end it.
        EXPECT_FALSE(controller->isTurningOffViaAmbrel());
    }
    EXPECT_THAT(lowPowerLines(), Contains(QStringLiteral("LowPowerMode: password path failed (pmset exited with "
                                                         "status 1: word)")));
    EXPECT_THAT(lowPowerLines(), Not(Contains(QStringLiteral("Low Power Mode set to OFF (password path)"))));
    EXPECT_EQ(window.shows, 0);
}

TEST_F(LowPowerModeControllerTest, OfferIsShownOnceAfterASuccessfulPasswordSwitch)
{
    start(0);

    EXPECT_EQ(toggle(true), false);
    EXPECT_EQ(window.shows, 1);
    EXPECT_TRUE(controller->isOfferWindowOpen());
    EXPECT_EQ(dropdownCloses, 1);
    EXPECT_TRUE(h.mac.defaults->boolForKey(charging::state::kLowPowerHelperNudgeShown.key()));
    EXPECT_THAT(lowPowerLines(),
                Contains(QStringLiteral("LowPowerMode: password toggle succeeded with no helper installed — showing "
                                        "the one-time install offer")));

    // The window is reported closed first, so its absence later is due to the stored flag and not
    // to a window still open.
    controller->offerWindowClosedByUser();
    EXPECT_EQ(toggle(false), false);
    EXPECT_EQ(toggle(true), false);
    EXPECT_EQ(window.shows, 1);
}

TEST_F(LowPowerModeControllerTest, InstallingFromTheOfferEndsDoneAndClosesTheWindowLater)
{
    start(0);
    // Brings the offer up before the phases are recorded, so the list below holds just those of
    // the installation.
    toggle(true);
    std::vector<NudgePhase> phases;
    QObject::connect(controller.get(), &LowPowerModeController::nudgePhaseChanged,
                     [&phases](const NudgePhase& phase) { phases.push_back(phase); });

    h.services.setRegisterLeadsTo(platform::DaemonStatus::enabled);
    controller->installHelperFromOffer();
    settle();

    EXPECT_TRUE(h.mac.defaults->boolForKey(charging::state::kLowPowerHelperOptIn.key()));
    EXPECT_EQ(h.services.registerCalls(), 1);
    ASSERT_TRUE(h.service->isHelperReady());
    EXPECT_EQ(phases, (std::vector<NudgePhase>{{NudgePhase::Kind::installing, {}}, {NudgePhase::Kind::done, {}}}));
    EXPECT_THAT(lowPowerLines(),
                Contains(QStringLiteral("LowPowerMode: helper ready — future toggles skip the password")));

    // Bounds the closing delay between 2100 ms and 2200 ms after the installation; settle() adds
    // no time.
    h.advance(platform::Duration{2100});
    EXPECT_EQ(window.closes, 0);
    h.advance(platform::Duration{100});
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(controller->isOfferWindowOpen());
}

TEST_F(LowPowerModeControllerTest, BrightnessIsRememberedAndRestoredOneSecondAfterTurningOff)
{
    start();
    setRestoreBrightness(true);

    toggle(true);
    EXPECT_EQ(controller->rememberedBrightness(), 0.456f);
    EXPECT_THAT(lowPowerLines(), ElementsAre(QStringLiteral("LowPowerMode: brightness remembered 46%")));

    // Stands for a display dimmed while the mode is on, and lies far enough from 0.456 to need a
    // restore.
    displays.setBrightnessValue(kBuiltIn, 0.2f);
    toggle(false);
    EXPECT_TRUE(controller->isTurningOffViaAmbrel());
    // 999 ms leave the restore pending and one more makes it due, so the delay is pinned to
    // exactly 1000 ms.
    h.advance(platform::Duration{999});
    EXPECT_EQ(displays.brightnessValue(kBuiltIn), 0.2f);
    h.advance(platform::Duration{1});
    settle(); // the restore runs on the worker

    EXPECT_EQ(displays.brightnessValue(kBuiltIn), 0.456f);
    EXPECT_FALSE(controller->isTurningOffViaAmbrel());
    EXPECT_EQ(controller->rememberedBrightness(), std::nullopt);
    EXPECT_THAT(lowPowerLines(), ElementsAre(QStringLiteral("LowPowerMode: brightness restored 20% → 46%")));
}

TEST_F(LowPowerModeControllerTest, ControllerGoneBeforeTheBrightnessReadTellsTheCallerItFailed)
{
    start();
    setRestoreBrightness(true);
    std::optional<bool> failed;
    controller->setLowPowerMode(true, *h.battery, [&failed](bool f) { failed = f; });
    // The switch waits for the read, which runs on the worker: nothing has been asked yet.
    EXPECT_TRUE(h.helper.argumentsOf(Method::setLowPowerMode).empty());
    // Destroys the controller while the read is still pending. The callback must run all the same,
    // or the caller would wait for an answer without end.
    controller.reset();
    settle();

    EXPECT_EQ(failed, true);
    EXPECT_TRUE(h.helper.argumentsOf(Method::setLowPowerMode).empty());
}

TEST_F(LowPowerModeControllerTest, BrightnessWithinTheToleranceIsLeftAlone)
{
    start();
    setRestoreBrightness(true);
    toggle(true);
    // 0.46 is 0.004 away from the remembered 0.456, a difference too small to write back.
    displays.setBrightnessValue(kBuiltIn, 0.46f);
    lowPowerLines();

    toggle(false);
    // Counted after the toggle, so the one further call belongs to the delayed restore.
    const int callsBefore = displays.brightnessCalls();
    h.advance(platform::Duration{1000});
    settle();

    EXPECT_EQ(displays.brightnessValue(kBuiltIn), 0.46f);
    EXPECT_EQ(displays.brightnessCalls(), callsBefore + 1); // the read only
    EXPECT_THAT(lowPowerLines(),
                ElementsAre(QStringLiteral("LowPowerMode: brightness already at 46%, nothing to restore")));
}

TEST_F(LowPowerModeControllerTest, NoMemoryWithoutTheSettingOrADisplayAndNoneRestoredWhenTheSettingGoesOff)
{
    start();
    toggle(true);
    EXPECT_EQ(controller->rememberedBrightness(), std::nullopt);

    setRestoreBrightness(true);
    toggle(true);
    ASSERT_EQ(controller->rememberedBrightness(), 0.456f);
    // The setting counts when turning off as well: with it off by then, the remembered value is
    // dropped unused and the display stays at 0.2, even after twice the delay.
    setRestoreBrightness(false);
    displays.setBrightnessValue(kBuiltIn, 0.2f);
    toggle(false);
    h.advance(platform::Duration{2000});

    EXPECT_EQ(displays.brightnessValue(kBuiltIn), 0.2f);
    EXPECT_EQ(controller->rememberedBrightness(), std::nullopt);
    EXPECT_FALSE(controller->isTurningOffViaAmbrel());

    setRestoreBrightness(true);
    displays.setLibraryMissing(true);
    toggle(true);
    EXPECT_EQ(controller->rememberedBrightness(), std::nullopt);
}

TEST_F(LowPowerModeControllerTest, TurnedOffElsewhereForgetsTheBrightness)
{
    start();
    setRestoreBrightness(true);
    h.mac.systemInfo.setLowPowerMode(true);
    toggle(true);
    // The battery must already report the mode as on, since it is the change from on to off that
    // the controller reacts to.
    ASSERT_TRUE(h.battery->isLowPowerMode());
    lowPowerLines();

    h.mac.systemInfo.setLowPowerMode(false);
    h.battery->refresh();
    settle();

    EXPECT_EQ(controller->rememberedBrightness(), std::nullopt);
    EXPECT_THAT(lowPowerLines(), ElementsAre(QStringLiteral(
                                     "LowPowerMode: turned off outside Ambrel, forgetting remembered brightness")));
}

TEST(LowPowerModeControllerTextTest, BrightnessPercentText)
{
    EXPECT_EQ(LowPowerModeController::brightnessPercentText(0.456f), QStringLiteral("46%"));
    // 0.125 is exact in binary, so 12.5 is a true tie and shows that halves round up.
    EXPECT_EQ(LowPowerModeController::brightnessPercentText(0.125f), QStringLiteral("13%"));
    EXPECT_EQ(LowPowerModeController::brightnessPercentText(1.0f), QStringLiteral("100%"));
    EXPECT_EQ(LowPowerModeController::brightnessPercentText(std::nullopt), QStringLiteral("?"));
}

} // namespace
