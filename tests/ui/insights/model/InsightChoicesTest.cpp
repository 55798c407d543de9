/*
 * Checks the stored names of the page's choices, the rounding and equality of the battery fields,
 * and the throttled snapshot that keeps those fields current. A change event goes through the
 * throttle, which captures the fields at once after a quiet spell and otherwise at the end of a 2
 * s interval; the snapshot is replaced only if the capture compares unequal. The scheduler's clock
 * is moved by hand, so deliveries happen at exact times without waiting. The last case runs the
 * same path from the real battery service over fake hardware.
 */
#include "ui/insights/model/InsightChoices.h"

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace battery;

using namespace std::chrono_literals;

namespace {

TEST(InsightChoices, RawValuesAreExactAndTempScaleUsesItsDisplayKeys)
{
    EXPECT_EQ(insights::levelRangeFromRaw(u"day"), BatteryLevelRange::day);
    EXPECT_EQ(insights::levelRangeFromRaw(u"Day"), std::nullopt);
    // The raw value of today is the text "24h", so the enumerator's own name is not accepted.
    EXPECT_EQ(insights::tempScaleFromRaw(u"24h"), TempScale::today);
    EXPECT_EQ(insights::tempScaleFromRaw(u"today"), std::nullopt);
    EXPECT_EQ(insights::trendWindowFromRaw(u"quarter"), BatteryTrendWindow::quarter);
    // Each range must survive the trip to its raw value and back, or a stored choice would be lost
    // on reading.
    for (BatteryLevelRange range : insights::kLevelRanges)
        EXPECT_EQ(insights::levelRangeFromRaw(insights::rawValue(range)), range);
}

TEST(InsightChoices, RangesSpanTheirHoursAndWindowsTheirDays)
{
    std::vector<double> hours;
    for (BatteryLevelRange range : insights::kLevelRanges)
        hours.push_back(insights::hours(range));
    EXPECT_EQ(hours, (std::vector<double>{6, 12, 24, 168, 336}));
    EXPECT_EQ(insights::days(BatteryTrendWindow::month), 30);
    EXPECT_EQ(insights::displayName(BatteryLevelRange::fortnight), QStringLiteral("14d"));
    EXPECT_EQ(insights::displayName(TempScale::trend), QStringLiteral("Trend"));
}

TEST(InsightBatteryFields, TemperatureIsHeldToOneDecimalWithHalvesAwayFromZero)
{
    // Rounding works on tenths: 36.25 becomes 362.5, then 363, then 36.3, and -0.05 becomes -0.5,
    // then -1, then -0.1.
    const struct {
        double in;
        double out;
    } cases[] = {{36.25, 36.3}, {36.24, 36.2}, {-0.05, -0.1}, {36.21, 36.2}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InsightBatteryFields::roundedTemperature(c.in), c.out) << c.in;
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(InsightBatteryFields::roundedTemperature(std::nan(""))));
    EXPECT_EQ(InsightBatteryFields::roundedTemperature(1e300), 1e300); // never squeezed through an integer
}

TEST(InsightBatteryFields, PlaceholderAndNaNEquality)
{
    // The placeholder reports a health of 100 while hasHealthData is false, so the flag has to be
    // read before the number.
    const InsightBatteryFields placeholder;
    EXPECT_FALSE(placeholder.hasHealthData);
    EXPECT_EQ(placeholder.batteryHealth, 100);
    EXPECT_EQ(placeholder.temperature, 0.0);
    InsightBatteryFields nan;
    nan.temperature = std::numeric_limits<double>::quiet_NaN();
    // The comparison follows floating-point rules, so one NaN temperature makes the fields unequal
    // even to themselves. The snapshot's replace-on-difference step depends on this result.
    EXPECT_FALSE(nan == nan);
    InsightBatteryFields other = placeholder;
    other.isCharging = true;
    EXPECT_NE(other, placeholder);
}

// A battery whose values the test changes, behind the page's live snapshot on the manual scheduler.
class InsightLiveFieldsTest : public testing::Test {
protected:
    // The lambda stands in for reading a battery: it counts each capture, notes its time and
    // returns whatever the test has put in values.
    InsightLiveFieldsTest()
        : live(
              [this] {
                  ++captures;
                  capturedAt.push_back(scheduler.elapsed().count());
                  return values;
              },
              scheduler)
    {
    }

    // The order of these members matters. The snapshot is given the scheduler and a lambda that
    // uses the other members, so it is declared last, which builds it after them and destroys it
    // before them.
    platform::ManualScheduler scheduler;
    InsightBatteryFields values;
    int captures = 0;
    std::vector<std::int64_t> capturedAt; // elapsed milliseconds
    InsightLiveFields live;
};

TEST_F(InsightLiveFieldsTest, ABurstCapturesOnceAtOnceAndOnceMoreWithTheLatestValuesAfterTheInterval)
{
    // Ten changes come at 0 to 900 ms and carry the counts 100 to 109. The loop ends at 1000 ms,
    // still inside the first interval.
    for (int i = 0; i < 10; ++i) {
        values.cycleCount = 100 + i;
        live.batteryChanged();
        if (i == 0) {
            // Runs what is due now without moving the clock, which shows that the first delivery
            // does not wait for the interval.
            scheduler.runPending();
            EXPECT_EQ(captures, 1) << "the first change after a quiet period is delivered at once";
        }
        scheduler.advance(100ms);
    }
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(live.live().cycleCount, 100);

    scheduler.advance(1000ms); // 2 s after the first delivery
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(live.live().cycleCount, 109) << "the merged delivery reads the values after the last change";

    // A further interval with no change must not capture again.
    scheduler.advance(10s);
    EXPECT_EQ(captures, 2) << "nothing is left pending";
}

TEST_F(InsightLiveFieldsTest, ChangesKeepDeliveriesAtLeastTheIntervalApart)
{
    // Steady changes must not keep pushing the delivery back: one still comes every 2000 ms while
    // they go on.
    for (int tick = 0; tick < 100; ++tick) { // a change every 100 ms for 10 s
        live.batteryChanged();
        scheduler.advance(100ms);
    }
    // The changes of the last interval (up to 9.9 s) are delivered at its end, and then nothing more.
    scheduler.advance(5s);
    EXPECT_EQ(capturedAt, (std::vector<std::int64_t>{0, 2000, 4000, 6000, 8000, 10000}));
}

TEST_F(InsightLiveFieldsTest, AnEqualCaptureLeavesLiveAloneWhileNaNReplacesItEveryTime)
{
    // The first capture is assigned even though values still holds its defaults.
    live.appeared();
    EXPECT_EQ(live.assignments(), 1);
    live.batteryChanged(); // a change of something outside the seven fields
    // Three seconds outlast the interval, so the next change starts from a quiet period again.
    scheduler.advance(3s);
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(live.assignments(), 1);

    values.temperature = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 3; ++i) {
        live.batteryChanged();
        scheduler.advance(3s);
    }
    // One assignment from appearing plus one for each of the three NaN captures.
    EXPECT_EQ(live.assignments(), 4);
}

TEST(LatestEventThrottle, DestroyedBeforeItsDeliveryDeliversNothing)
{
    platform::ManualScheduler scheduler;
    int delivered = 0;
    {
        // Neither event has run when the scope ends, because the scheduler has not been advanced.
        // Moving the clock past the interval afterwards would run a leftover delivery and count
        // it.
        LatestEventThrottle throttle(scheduler, 2s, [&] { ++delivered; });
        throttle.event();
        throttle.event();
    }
    scheduler.advance(5s);
    EXPECT_EQ(delivered, 0);
}

// The real battery service over the fake Mac: the snapshot copies its published values and follows its changes.
TEST(InsightLiveFieldsOnBatteryService, CapturesThePublishedValuesAndFollowsChanges)
{
    // The fake registry gives the temperature in hundredths of a degree, so 3025 is 30.25 °C.
    FakeMac mac;
    const auto smartBattery = mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                                                     {"NominalChargeCapacity", 4600},
                                                                                     {"AppleRawCurrentCapacity", 3000},
                                                                                     {"CycleCount", 120},
                                                                                     {"Temperature", 3025}});
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    // An empty job run through the read queue waits for the reads queued before it, and
    // runPending() then handles what they posted. That work may queue more reads, so the loop goes
    // on until a pass finds nothing to run.
    const auto settle = [&] {
        do
            battery.readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    };
    // The first reads must be finished before the snapshot appears, or it would capture values
    // that are not yet filled in.
    settle();

    InsightLiveFields live(battery, mac.scheduler);
    live.appeared();
    EXPECT_EQ(live.live(), InsightBatteryFields::capture(battery));
    EXPECT_EQ(live.live().cycleCount, 120);
    EXPECT_EQ(live.live().designCapacity, 5000);
    EXPECT_DOUBLE_EQ(live.live().temperature, 30.3) << "30.25 °C is held as 30.3";

    // A published change that leaves the seven values as they are assigns nothing.
    Q_EMIT battery.changed();
    mac.scheduler.runPending();
    EXPECT_EQ(live.assignments(), 1);

    // The next health refresh reads a warmer battery; the snapshot follows through the throttle.
    mac.registry.setProperty(smartBattery, QStringLiteral("Temperature"), 3100);
    // Steps through at most six minutes of fake time and stops as soon as the new value arrives,
    // so the test does not rely on the exact refresh period.
    for (int i = 0; i < 12 && live.live().temperature != 31.0; ++i) {
        mac.scheduler.advance(std::chrono::seconds(30));
        settle();
    }
    EXPECT_DOUBLE_EQ(live.live().temperature, 31.0);
    // One assignment from appearing and one for the warmer reading; refreshes that change nothing
    // add none.
    EXPECT_EQ(live.assignments(), 2);
}

} // namespace
