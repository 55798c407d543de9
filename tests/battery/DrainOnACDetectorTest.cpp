/*
 * Feeds hand-written current samples, stamped with their own second, into a fresh detector and
 * checks the event each update returns. The detector keeps state between updates, so the outcome
 * of a sample depends on the ones before it and the steps of a case must stay in order. Time is
 * only the number passed in, so no case waits. Some cases also read what is left behind: the drain
 * flag, the pending candidacy and the last current seen while plugged in.
 */
#include "battery/DrainOnACDetector.h"

#include <gtest/gtest.h>

#include <limits>

using namespace battery;

namespace {

using Event = DrainOnACDetector::Event;
using std::chrono::seconds;

struct Step {
    int atSecond;
    double currentMA;
    Event expected;
};

// Feeds one sample a step, plugged in, as the 1 s live sampler does.
void run(DrainOnACDetector& detector, std::initializer_list<Step> steps)
{
    for (const Step& step : steps) {
        EXPECT_EQ(detector.update(step.currentMA, true, true, seconds(step.atSecond)).event, step.expected)
            << "at " << step.atSecond << " s with " << step.currentMA << " mA";
    }
}

TEST(DrainOnACDetector, ConfirmsOnlyAfterTheFullWindowAtOrBelowTheThreshold)
{
    DrainOnACDetector detector;
    // The window counts from the first draining sample at 0 s, so 9 s is too early and 10 s
    // confirms. The -100 still counts as draining. At 11 s the drain goes on, but its event is not
    // repeated.
    run(detector, {{0, -150, Event::none},
                   {5, -200, Event::none},
                   {9, -100, Event::none},
                   {10, -200, Event::confirmed},
                   {11, -300, Event::none}});
    EXPECT_TRUE(detector.isDrainingOnAC());
}

TEST(DrainOnACDetector, AClearingCurrentResetsTheCandidacy)
{
    DrainOnACDetector detector;
    // The -40 at 5 s drops the candidacy begun at 0 s. Counting starts anew at 6 s, so 15 s is
    // only 9 s in and 16 s confirms.
    run(detector, {{0, -200, Event::none},
                   {5, -40, Event::none},
                   {6, -200, Event::none},
                   {15, -200, Event::none},
                   {16, -200, Event::confirmed}});
}

TEST(DrainOnACDetector, IsReleasedByItsOwnWindow)
{
    DrainOnACDetector detector;
    // Clearing counts from 20 s and ends at 30 s. The -100 at 25 s does not restart it, whereas
    // -200 in the next case does.
    run(detector, {{0, -200, Event::none},
                   {10, -200, Event::confirmed},
                   {20, -40, Event::none},
                   {25, -100, Event::none},
                   {29, -40, Event::none},
                   {30, -40, Event::clearedByCurrent}});
    EXPECT_FALSE(detector.isDrainingOnAC());
    EXPECT_EQ(detector.lastPluggedCurrentMA(), -40);
}

TEST(DrainOnACDetector, ADrainingCurrentRestartsTheClearingWindow)
{
    DrainOnACDetector detector;
    run(detector, {{0, -200, Event::none},
                   {10, -200, Event::confirmed},
                   {20, -40, Event::none},
                   {25, -200, Event::none},
                   {26, -40, Event::none},
                   {35, -40, Event::none},
                   {36, -40, Event::clearedByCurrent}});
}

TEST(DrainOnACDetector, UnpluggingClearsAtOnceAndKeepsTheLastPluggedCurrent)
{
    DrainOnACDetector detector;
    run(detector, {{0, -500, Event::none}, {10, -500, Event::confirmed}});
    // The 0 mA comes with plugged-in false, so it must not replace the stored -500.
    EXPECT_EQ(detector.update(0, false, true, seconds(11)).event, Event::clearedByUnplugging);
    EXPECT_FALSE(detector.hasDrainCandidate());
    EXPECT_EQ(detector.lastPluggedCurrentMA(), -500);
    EXPECT_EQ(detector.update(0, false, true, seconds(12)).event, Event::none);
}

TEST(DrainOnACDetector, AsksForAProbeOnlyWhenACandidacyBeginsWithoutLiveSampling)
{
    DrainOnACDetector detector;
    EXPECT_TRUE(detector.update(-200, true, false, seconds(0)).wantsProbe);
    EXPECT_FALSE(detector.update(-200, true, false, seconds(2)).wantsProbe) << "the candidacy is already running";

    DrainOnACDetector live;
    EXPECT_FALSE(live.update(-200, true, true, seconds(0)).wantsProbe);
}

TEST(DrainOnACDetector, IgnoresANonFiniteCurrent)
{
    DrainOnACDetector detector;
    run(detector, {{0, -200, Event::none}});
    // By 10 s the window is full, so a real draining value would confirm here. NaN neither
    // confirms nor drops the candidacy.
    EXPECT_EQ(detector.update(std::numeric_limits<double>::quiet_NaN(), true, true, seconds(10)).event, Event::none);
    EXPECT_EQ(detector.lastPluggedCurrentMA(), -200);
    EXPECT_TRUE(detector.hasDrainCandidate());
}

} // namespace
