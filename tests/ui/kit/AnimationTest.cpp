/*
 * Checks the curves as plain functions first, then the motions that run on them. A curve maps
 * progress from 0 to 1 onto a value, and a spring also works out its own duration, which is
 * compared with an independent closed-form solution. The clock tests advance a manual scheduler
 * and read the animated value or property at chosen instants, so they depend on no real time. The
 * last test brings the duration factor to zero in two ways and expects the end value and the
 * callback before the call returns.
 */
#include "ui/kit/Animation.h"

#include "platform/InterfacePreferences.h"
#include "support/AnimationTestClock.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;
using namespace kit;

namespace {

// Samples the curve at 1001 evenly spaced points and keeps the highest value. A peak between two
// samples is missed by very little, which is enough for the bounds used here.
double peak(const AnimationCurve& curve)
{
    double highest = 0;
    for (int i = 0; i <= 1000; ++i) {
        highest = std::max(highest, curve.value(i / 1000.0));
    }
    return highest;
}

TEST(AnimationCurve, EveryCurveRunsFromStartToEnd)
{
    // The springs cover damping below, at and above 1. A spring's duration ends when it is within
    // a thousandth of its target, so the 1e-9 tolerance at progress 1 demands that the curve lands
    // on 1 and does not stop at the last computed distance.
    for (const AnimationCurve& curve :
         {AnimationCurve::linear(0.35), AnimationCurve::easeIn(0.2), AnimationCurve::easeOut(0.8),
          AnimationCurve::easeInOut(0.4), AnimationCurve::spring(0.3, 0.7), AnimationCurve::spring(0.5, 1.0),
          AnimationCurve::spring(0.4, 1.5)}) {
        EXPECT_NEAR(curve.value(0), 0, 1e-9);
        EXPECT_NEAR(curve.value(1), 1, 1e-9);
    }
}

TEST(AnimationCurve, EaseInOutIsSymmetricAndGentleAtItsEnds)
{
    const AnimationCurve curve = AnimationCurve::easeInOut(0.3);

    EXPECT_NEAR(curve.value(0.5), 0.5, 1e-6);
    // Symmetry about the midpoint means that the values at p and 1 - p add up to 1.
    EXPECT_NEAR(curve.value(0.25) + curve.value(0.75), 1, 1e-6);
    EXPECT_LT(curve.value(0.1), 0.1);
}

TEST(AnimationCurve, SpringsOvershootOnlyWhenUnderdamped)
{
    // A spring's first overshoot is exp(-πd / sqrt(1 - d²)) for damping d. For 0.5 that is about
    // 0.163, so the peak lies near 1.16, clear of the 1.1 asked for.
    EXPECT_GT(peak(AnimationCurve::spring(0.3, 0.5)), 1.1);
    EXPECT_LE(peak(AnimationCurve::spring(0.3, 1.0)), 1.0 + 1e-9);
    EXPECT_LE(peak(AnimationCurve::spring(0.3, 1.4)), 1.0 + 1e-9);
}

// A damped spring's distance from its target at t seconds, from the closed form of the oscillator.
double springDistance(double response, double damping, double t)
{
    const double omega = 2 * std::numbers::pi / response;
    if (damping < 1) {
        const double omegaD = omega * std::sqrt(1 - damping * damping);
        return std::exp(-damping * omega * t) *
               (std::cos(omegaD * t) + damping * omega / omegaD * std::sin(omegaD * t));
    }
    // Critical damping needs its own formula: omegaD would be 0 in the branch above, and r1 and r2
    // would coincide below, so both would divide by zero. The exact comparison works because the
    // table passes the literal 1.0.
    if (damping == 1) return std::exp(-omega * t) * (1 + omega * t);
    const double root = std::sqrt(damping * damping - 1);
    // Both rates are negative, as the root is smaller than the damping. With damping 1.5 the root
    // is about 1.118, giving -0.38 and -2.62 times omega; the slower r1 decides how long the
    // spring takes to settle.
    const double r1 = -omega * (damping - root);
    const double r2 = -omega * (damping + root);
    return (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

TEST(AnimationCurve, SpringDurationIsTheLastMillisecondStepOutsideATenthOfAPercent)
{
    struct Case {
        double response;
        double damping;
    };
    // Underdamped to overdamped, the critical case, a spring that rings past the 10 s the search covers.
    for (const Case c : {Case{0.3, 0.7}, Case{0.2, 0.9}, Case{0.55, 0.825}, Case{0.05, 0.3}, Case{2.0, 0.5},
                         Case{0.5, 1.0}, Case{0.4, 1.5}, Case{1.0, 3.0}, Case{0.3, 0.01}}) {
        // Ends as the step after the last one still outside the tolerance. The first step inside
        // would be too early, since an under-damped spring crosses its target and leaves the band
        // again. With response 0.3 and damping 0.01 the swing is still about 12% wide after 10 s,
        // so there the loop's end sets the result.
        double everyStep = 0;
        // Adding 0.001 repeatedly gathers rounding error, and EXPECT_DOUBLE_EQ tolerates just 4
        // units in the last place. Computing t another way, such as i * 0.001, could break the
        // match.
        for (double t = 0; t < 10; t += 0.001)
            if (std::abs(springDistance(c.response, c.damping, t)) > 0.001) everyStep = t + 0.001;
        EXPECT_DOUBLE_EQ(AnimationCurve::spring(c.response, c.damping).duration(), everyStep)
            << c.response << ", " << c.damping;
    }
}

TEST(AnimationCurve, SpringDurationIsItsSettlingTime)
{
    const AnimationCurve stiff = AnimationCurve::spring(0.2, 0.9);
    const AnimationCurve soft = AnimationCurve::spring(0.6, 0.9);

    EXPECT_GT(stiff.duration(), 0.1);
    // With equal damping, the settling time grows in proportion to the response, so 0.6 takes
    // about three times as long as 0.2.
    EXPECT_GT(soft.duration(), stiff.duration());
    EXPECT_NEAR(soft.value(0.999), 1, 0.002);
}

TEST(AnimateProperty, ReplacesARunningAnimationOfTheSameProperty)
{
    QObject target;
    target.setProperty("level", 0.0);

    QVariantAnimation* first = animateProperty(&target, "level", 1.0, AnimationCurve::easeInOut(1));
    QVariantAnimation* second = animateProperty(&target, "level", 0.5, AnimationCurve::spring());

    // The replaced animation is stopped but can still be read at this point, while the lookup by
    // name below already finds a single animation for the property.
    EXPECT_EQ(first->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(second->state(), QAbstractAnimation::Running);
    EXPECT_EQ(second->endValue(), QVariant(0.5));
    EXPECT_EQ(target.findChildren<QVariantAnimation*>(QStringLiteral("ambrel.animation.level")).size(), 1);
}

// The motions a view starts, on the manual scheduler: each stands at its curve's value for the time that passed.
class AnimationOnTheClock : public ::testing::Test {
protected:
    // The declaration order matters: the clock refers to the scheduler and must be destroyed
    // before it, and the owner goes first of the three.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    QWidget owner;
};

TEST_F(AnimationOnTheClock, AHoverFadeIsHalfWayAtHalfItsDuration)
{
    AnimatedValue hover(&owner);
    hover.animateTo(1, Motion::hoverFade());
    // Two steps of 50 ms make up the whole fade. Half the time gives half the value because the
    // curve is symmetric about its midpoint.
    clock.advance(50ms);
    EXPECT_NEAR(hover.value(), 0.5, 1e-3);
    clock.advance(50ms);
    EXPECT_DOUBLE_EQ(hover.value(), 1);
    EXPECT_FALSE(hover.isMoving());
}

TEST_F(AnimationOnTheClock, ASpringStandsWhereItsFunctionSays)
{
    const AnimationCurve spring = AnimationCurve::spring(0.3, 0.7);
    owner.setProperty("offset", 0.0);
    animateProperty(&owner, "offset", 100.0, spring);
    platform::Duration at{0};
    for (const platform::Duration instant : {40ms, 120ms, 250ms}) {
        // advance() takes a step, not an instant, so the loop passes the differences: 40, 80 and
        // 130 ms.
        clock.advance(instant - at);
        at = instant;
        const double seconds = std::chrono::duration<double>(instant).count();
        // The curve takes progress, so the elapsed seconds are divided by the spring's own
        // settling time first.
        EXPECT_NEAR(owner.property("offset").toDouble(), 100 * spring.value(seconds / spring.duration()), 0.05)
            << seconds << " s";
    }
    // The under-damped spring passes its target on the way.
    EXPECT_GT(100 * spring.value(0.25 / spring.duration()), 100);
}

TEST_F(AnimationOnTheClock, TicksOnlyWhileSomethingMoves)
{
    EXPECT_FALSE(clock.clock().isTicking());
    EXPECT_EQ(scheduler.pendingTimers(), 0u);

    AnimatedValue fade(&owner);
    bool done = false;
    fade.animateTo(1, AnimationCurve::easeOut(0.25), [&] { done = true; });
    clock.advance(16ms);
    EXPECT_TRUE(clock.clock().isTicking());

    clock.settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(clock.clock().isTicking());
    // An idle clock holds no timer at all, so an application at rest is not woken for animation.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(AnimationOnTheClock, ANewMotionTakesOverWhereTheOldOneStood)
{
    AnimatedValue level(&owner);
    int finished = 0;
    level.animateTo(1, AnimationCurve::linear(0.2), [&] { ++finished; });
    clock.advance(100ms);
    // The second motion starts from 0.5, where the first one stood, and takes its full 0.2 s from
    // there. After another 100 ms it is half way from 0.5 to 0, hence 0.25. The first motion's
    // callback is dropped, not called early.
    level.animateTo(0, AnimationCurve::linear(0.2), [&] { ++finished; });
    EXPECT_NEAR(level.value(), 0.5, 1e-3);
    clock.advance(100ms);
    EXPECT_NEAR(level.value(), 0.25, 1e-3);
    clock.settle();
    // Only the motion that arrived finished.
    EXPECT_EQ(finished, 1);
    EXPECT_DOUBLE_EQ(level.value(), 0);
}

// Preferences whose flag the test flips after the clock has been built, so the clock must notice
// the change and not rely on what it read at construction.
class ReducedMotion final : public platform::InterfacePreferences {
public:
    platform::ScrollerStyle preferredScrollerStyle() const override { return platform::ScrollerStyle::overlay; }
    bool reduceMotion() const override { return reduce; }
    bool reduce = false;
};

TEST(AnimationDurationFactor, ZeroJumpsToTheEndAndFinishesAtOnce)
{
    platform::ManualScheduler scheduler;
    ReducedMotion preferences;
    AnimationClock clock(scheduler, &preferences);
    QWidget owner;
    owner.setProperty("opacity", 0.0);

    struct Case {
        const char* what;
        bool reduceMotion;
        double factor;
    };
    // Either cause alone is enough: Reduce Motion wins over a factor of 1, and a factor of 0 works
    // with Reduce Motion off.
    for (const Case c : {Case{"Reduce Motion", true, 1}, Case{"the review shots", false, 0}}) {
        SCOPED_TRACE(c.what);
        preferences.reduce = c.reduceMotion;
        clock.setDurationFactor(c.factor);
        EXPECT_EQ(animationDurationFactor(), 0);

        bool done = false;
        // Reset for each pass; otherwise the 1 left by the previous pass would satisfy the check
        // without any jump.
        owner.setProperty("opacity", 0.0);
        // No animation object exists to return, hence null. Callers that keep the result have to
        // allow for that. The callback has already run by the time the call returns.
        EXPECT_EQ(animateProperty(&owner, "opacity", 1.0, AnimationCurve::spring(), [&] { done = true; }), nullptr);
        EXPECT_DOUBLE_EQ(owner.property("opacity").toDouble(), 1);
        EXPECT_TRUE(done);

        AnimatedValue value(&owner);
        done = false;
        value.animateTo(3, AnimationCurve::easeInOut(1), [&] { done = true; });
        EXPECT_DOUBLE_EQ(value.value(), 3);
        EXPECT_TRUE(done);
        EXPECT_FALSE(clock.isTicking());
    }
}

} // namespace
