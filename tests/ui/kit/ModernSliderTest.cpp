/*
 * Checks how a pointer position becomes a slider's value, first in plain functions and then
 * through mouse events sent to a widget. The position is taken as a fraction of the width, scaled
 * to the range, rounded to a multiple of the step and held within the bounds. The drag tests keep
 * the value outside the slider, in DragFixture, whose two closures let the slider read it and
 * record what it writes.
 */
#include "ui/kit/ModernSlider.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

using namespace kit;

namespace {

// The slider's width is not part of a case: the test fixes it at 1000, so x counts thousandths of
// the range.
struct MappingCase {
    const char* name;
    double x;
    double lower;
    double upper;
    double step;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MappingCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class ModernSliderMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ModernSliderMapping, TurnsPointerIntoSteppedClampedValue)
{
    const MappingCase& c = GetParam();
    EXPECT_DOUBLE_EQ(modernSliderValue(c.x, 1000, c.lower, c.upper, c.step), c.expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Multiples of the step count from zero, not from the lower bound: 98 in steps of 5 is 19.6, which
// rounds to 20 and so to 100, then comes down to the upper bound 98. Counting from 1 would give
// 96. Halves go away from zero: 82.5 is 16.5 steps and becomes 17, where rounding to even would
// give 80. The case names become part of the test names, so they must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModernSliderMapping,
    ::testing::Values(MappingCase{"RoundsUpPastHalfAStep", 504, 1, 100, 1, 51},     // 1 + 99 × 0.504 = 50.896
                      MappingCase{"RoundsDownBelowHalfAStep", 300, 80, 100, 5, 85}, // 86
                      MappingCase{"HalfwayGoesAwayFromZero", 125, 80, 100, 5, 85},  // 82.5
                      MappingCase{"HalfwayOnAWholeStep", 250, 0, 2, 1, 1},          // 0.5
                      MappingCase{"LeftEndBelowFirstMultipleRaisedToLower", 0, 1, 100, 5, 1},
                      MappingCase{"RightEnd", 1000, 1, 100, 5, 100},
                      MappingCase{"RoundingAboveUpperLoweredToIt", 1000, 1, 98, 5, 98}, // 98 rounds to 100
                      MappingCase{"LeftOfTheSliderHoldsLower", -250, 50, 100, 1, 50},
                      MappingCase{"RightOfTheSliderHoldsUpper", 1600, 30, 50, 1, 50},
                      MappingCase{"NotANumberCountsAsLeftEnd", kNaN, 50, 100, 1, 50}),
    [](const ::testing::TestParamInfo<MappingCase>& param) { return std::string(param.param.name); });

TEST(ModernSliderMappingEdges, ZeroWidthGivesABoundNotNaN)
{
    // 0 / 0 is not a number and counts as the left end; a pointer right of a zero-width slider is past its end.
    EXPECT_DOUBLE_EQ(modernSliderValue(0, 0, 50, 100, 1), 50);
    EXPECT_DOUBLE_EQ(modernSliderValue(5, 0, 50, 100, 1), 100);
}

TEST(ModernSliderMappingEdges, FractionIsTakenAsItComes)
{
    EXPECT_DOUBLE_EQ(modernSliderFraction(90, 80, 100), 0.5);
    // The fraction is not clamped: (60 − 80) / 20 is −1.
    EXPECT_DOUBLE_EQ(modernSliderFraction(60, 80, 100), -1.0);
    // An empty range would divide 0 by 0, and counts as 0 instead.
    EXPECT_DOUBLE_EQ(modernSliderFraction(5, 5, 5), 0.0);
}

// Delivers the event before it returns, so its effect can be checked right away. The buttons
// argument holds what is down once the event has happened: the left button for a press or a drag,
// none for a release. A move has no button that caused it.
void sendMouse(QWidget& widget, QEvent::Type type, double x, Qt::MouseButtons buttons)
{
    const QPointF local(x, widget.height() / 2.0);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The slider's closures use bound and writes, so both are declared before it and outlive it. They
// capture this, so a fixture must not be copied or moved.
struct DragFixture {
    double bound = 90;
    std::vector<double> writes;
    ModernSlider slider{{[this] { return bound; },
                         [this](double value) {
                             writes.push_back(value);
                             bound = value;
                         }},
                        80,
                        100,
                        5,
                        SystemColor::green};

    // 200 points over a range of 20 make 10 points worth 1: x = 60 stands for 86.
    DragFixture() { slider.resize(200, 20); }
};

TEST(ModernSliderDrag, WritesOnPressAndOnEveryMoveAlsoWhenTheValueRepeats)
{
    DragFixture f;
    sendMouse(f.slider, QEvent::MouseButtonPress, 60, Qt::LeftButton); // 86 → 85
    sendMouse(f.slider, QEvent::MouseMove, 62, Qt::LeftButton);        // 86.2 → 85 again
    sendMouse(f.slider, QEvent::MouseMove, 150, Qt::LeftButton);       // 95
    sendMouse(f.slider, QEvent::MouseMove, 400, Qt::LeftButton);       // past the end: 100
    sendMouse(f.slider, QEvent::MouseButtonRelease, 400, Qt::NoButton);
    // Five events give four writes: the second 85 is not filtered out, and the release adds none.
    EXPECT_EQ(f.writes, (std::vector<double>{85, 85, 95, 100}));
    EXPECT_DOUBLE_EQ(f.slider.value(), 100);
}

TEST(ModernSliderDrag, HoverWithoutPressWritesNothing)
{
    DragFixture f;
    sendMouse(f.slider, QEvent::MouseMove, 150, Qt::NoButton);
    sendMouse(f.slider, QEvent::MouseButtonPress, 0, Qt::LeftButton);
    sendMouse(f.slider, QEvent::MouseButtonRelease, 0, Qt::NoButton);
    sendMouse(f.slider, QEvent::MouseMove, 200, Qt::NoButton);
    // The one write comes from the press at the left end. The moves before it and after the
    // release leave no trace.
    EXPECT_EQ(f.writes, (std::vector<double>{80}));
}

TEST(ModernSliderDrag, ShowsTheBoundValueChangedElsewhere)
{
    DragFixture f;
    f.bound = 60; // outside the range: drawn as it comes, never rewritten by the slider itself
    EXPECT_DOUBLE_EQ(f.slider.value(), 60);
    // Forces a paint while the value lies outside the range, at fraction −1, to show that drawing
    // writes nothing back.
    f.slider.grab();
    EXPECT_TRUE(f.writes.empty());
}

} // namespace
