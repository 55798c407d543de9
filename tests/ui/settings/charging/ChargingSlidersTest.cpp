/*
 * Checks that the slider sections of the charging page and the charging service stay in step. A
 * press on the slider is clamped to the range, rounded to the step and written to the service, and
 * the badge shows the stored value. Tests then read the service, the badge, the count of config
 * notifications and the scheduler's next deadline, which tells whether a debounced pass is
 * waiting. Where notifications or deadlines are checked after other changes, those changes are
 * settled first so that they don't count.
 */
#include "ui/settings/charging/ChargingSliders.h"

#include "battery/ChargeControlSettings.h"
#include "charging/ChargingHarness.h"
#include "ui/kit/ModernSlider.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace battery;
using namespace chargingpage;
using namespace charging;

namespace {

// A started service over the fakes, with a counter of the config notifications.
class ChargingSlidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = &harness.start();
        token = harness.notifications.addObserver(QString::fromUtf8(kChargeConfigDidChangeNotification), nullptr,
                                                  [this](const auto&) { ++configChanges; });
    }

    // Drives the slider as a press at `fraction` of a 200 pt wide track.
    void press(ChargingSliderSection& section, double fraction)
    {
        // The fixed width turns a fraction into a position: 0.3 is x = 60. Fractions outside 0 to
        // 1 land beyond the ends of the track, such as -0.5 at x = -100.
        section.slider()->resize(200, 20);
        section.slider()->deliverAt(200 * fraction);
    }

    // Takes ownership of a section made by one of the factory functions. Null passes through, so
    // the caller can still assert on it.
    std::unique_ptr<ChargingSliderSection> watch(ChargingSliderSection* section)
    {
        return std::unique_ptr<ChargingSliderSection>(section);
    }

    // True when the next deadline is exactly one debounce from now, so it has to be asked right
    // after the press, before time is advanced.
    bool reevaluationPending() const
    {
        const auto next = harness.mac.scheduler.nextDeadline();
        return next && *next == harness.mac.scheduler.elapsed() + ChargingService::kDebounce;
    }

    ChargingHarness harness;
    ChargingService* service = nullptr;
    // Declared after the harness, so it is destroyed before the notification centre that issued
    // it.
    platform::ObserverToken token;
    int configChanges = 0;
};

TEST_F(ChargingSlidersTest, LimitInMacOSModeShowsStoredValueAndWritesAStepOfFiveWithinItsRange)
{
    service->setLimitPercent(83);
    harness.settle();
    // Drops notifications caused by the setup above.
    configChanges = 0;
    auto section = watch(limitSliderSection(*service, true, 80, 100));
    EXPECT_EQ(section->badge()->text(), "83%");
    EXPECT_EQ(section->scaleLabels().front()->text(), "80%");

    // 80 + 0.3 × 20 = 86, and the nearest step of 5 is 85.
    press(*section, 0.3); // 86 → 85
    EXPECT_EQ(service->limitPercent(), 85);
    EXPECT_EQ(section->badge()->text(), "85%");
    EXPECT_EQ(configChanges, 1);

    // The same value again is written, but the service sees no change.
    press(*section, 0.31);
    // 0.31 gives 86.2, which also rounds to 85, so the count stays at 1.
    EXPECT_EQ(configChanges, 1);
}

TEST_F(ChargingSlidersTest, TheBadgeFollowsALimitWrittenElsewhere)
{
    auto section = watch(limitSliderSection(*service, false, 50, 100));
    service->settings().limitPercent.set(65); // the alert store's write
    EXPECT_EQ(section->badge()->text(), "65%");
    // Written straight to the defaults, past both the service and its settings object; the badge
    // still has to follow.
    harness.mac.defaults->set(QStringLiteral("chargingLimitPercent"), platform::Value(70));
    EXPECT_EQ(section->badge()->text(), "70%");
}

TEST_F(ChargingSlidersTest, LimitBelowTheMacOSRangeIsLeftUntilTheSliderMoves)
{
    service->setLimitPercent(60);
    harness.settle();
    auto section = watch(limitSliderSection(*service, true, 80, 100));
    EXPECT_EQ(section->badge()->text(), "60%");
    EXPECT_EQ(service->limitPercent(), 60);
    // Left of the track, so the value is clamped to the lower bound of 80.
    press(*section, -0.5);
    EXPECT_EQ(service->limitPercent(), 80);
}

TEST_F(ChargingSlidersTest, SailingThresholdWritesThroughTheServiceWithoutNotifying)
{
    auto section = watch(sailingThresholdSection(*service));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->badge()->text(), "5%");
    press(*section, 1.4);
    EXPECT_EQ(service->sailingThresholdPercent(), 20);
    EXPECT_EQ(section->badge()->text(), "20%");
    // Unlike the limit, this threshold raises no config notification, yet it still queues a
    // re-evaluation.
    EXPECT_EQ(configChanges, 0);
    EXPECT_TRUE(reevaluationPending());
}

TEST_F(ChargingSlidersTest, HeatThresholdSchedulesTheDebouncedPassOnlyWhenItChanged)
{
    service->setHeatProtectionEnabled(true);
    harness.settle();
    auto section = watch(heatThresholdSection(*service, *harness.battery));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->temperatureLabel()->text(), QString::fromUtf8("Now: 30°C"));

    press(*section, 0.5); // 40
    EXPECT_EQ(service->heatThresholdCelsius(), 40);
    EXPECT_EQ(section->badge()->text(), QString::fromUtf8("40°C"));
    EXPECT_TRUE(reevaluationPending());

    // Lets the pending pass run, so a deadline seen afterwards would have to come from the second
    // press.
    harness.advance(ChargingService::kDebounce);
    press(*section, 0.5);
    EXPECT_FALSE(reevaluationPending());
    EXPECT_EQ(configChanges, 0);
}

TEST_F(ChargingSlidersTest, ThresholdSectionsAreAbsentWhileTheirFeatureIsOff)
{
    // Sailing has to be switched off here because a fresh harness has it on; heat protection
    // starts off.
    service->setSailingModeEnabled(false);
    harness.settle();
    EXPECT_EQ(sailingThresholdSection(*service), nullptr);
    EXPECT_EQ(heatThresholdSection(*service, *harness.battery), nullptr);
}

} // namespace
