#include "ui/kit/Animation.h"

#include <QtCore/QVariantAnimation>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_NEAR(curve.value(0.25) + curve.value(0.75), 1, 1e-6);
    EXPECT_LT(curve.value(0.1), 0.1);
}

TEST(AnimationCurve, SpringsOvershootOnlyWhenUnderdamped)
{
    EXPECT_GT(peak(AnimationCurve::spring(0.3, 0.5)), 1.1);
    EXPECT_LE(peak(AnimationCurve::spring(0.3, 1.0)), 1.0 + 1e-9);
    EXPECT_LE(peak(AnimationCurve::spring(0.3, 1.4)), 1.0 + 1e-9);
}

TEST(AnimationCurve, SpringDurationIsItsSettlingTime)
{
    const AnimationCurve stiff = AnimationCurve::spring(0.2, 0.9);
    const AnimationCurve soft = AnimationCurve::spring(0.6, 0.9);

    EXPECT_GT(stiff.duration(), 0.1);
    EXPECT_GT(soft.duration(), stiff.duration());
    EXPECT_NEAR(soft.value(0.999), 1, 0.002);
}

TEST(AnimateProperty, ReplacesARunningAnimationOfTheSameProperty)
{
    QObject target;
    target.setProperty("level", 0.0);

    QVariantAnimation* first = animateProperty(&target, "level", 1.0, AnimationCurve::easeInOut(1));
    QVariantAnimation* second = animateProperty(&target, "level", 0.5, AnimationCurve::spring());

    EXPECT_EQ(first->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(second->state(), QAbstractAnimation::Running);
    EXPECT_EQ(second->endValue(), QVariant(0.5));
    EXPECT_EQ(target.findChildren<QVariantAnimation*>(QStringLiteral("ambrel.animation.level")).size(), 1);
}

} // namespace
