/*
 * Checks a scroll bar that floats over the content, first its arithmetic and then the widget
 * inside a ScrollArea. overlayThumb() turns range, page and value into a thumb's start and length,
 * and overlayThumbValue() turns a start back into the value. The value itself lives in the area's
 * own QScrollBar: tests set it there to see the overlay react, and read it there to see what the
 * mouse did. Time moves only when a test advances the clock, so lingering and fading need no real
 * waiting.
 */
#include "ui/kit/OverlayScrollBar.h"

#include "support/AnimationTestClock.h"
#include "ui/kit/ScrollArea.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kit;

namespace {

TEST(OverlayThumbTest, LiesAlongTheTrackInProportionToWhatShows)
{
    // The content's length is the range plus one page: 0…300 with a page of 100 makes 400, of
    // which a quarter shows, so the thumb is 25 of 100. With a range of 9900 that share would be 1
    // point, so the thumb is raised to 24, and its last start is 100 − 24 = 76.
    struct Case {
        const char* name;
        int minimum, maximum, pageStep, value;
        OverlayThumb thumb;
    };
    // A 100-point track with a 24-point shortest thumb.
    const Case cases[] = {
        {"a quarter of the content shows, at the top", 0, 300, 100, 0, {0, 25}},
        {"the same at the end", 0, 300, 100, 300, {75, 25}},
        {"half way", 0, 300, 100, 150, {37.5, 25}},
        {"long content keeps the shortest thumb", 0, 9900, 100, 9900, {76, 24}},
        {"a value past the end pins the thumb there", 0, 300, 100, 900, {75, 25}},
        {"a value before the start pins it there", 10, 310, 100, -50, {0, 25}},
        {"nothing to scroll: the whole track", 0, 0, 100, 0, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlayThumb(100, c.minimum, c.maximum, c.pageStep, c.value, 24), c.thumb);
    }
    // A track shorter than the shortest thumb is filled by it: 10 points, not 24.
    EXPECT_EQ(overlayThumb(10, 0, 300, 100, 0, 24), (OverlayThumb{0, 10}));
}

TEST(OverlayThumbTest, ADraggedThumbGivesTheValueItStandsFor)
{
    // Free track 75 over 0…300: each point of travel is 4 of value.
    EXPECT_EQ(overlayThumbValue(0, 100, 0, 300, 100, 24), 0);
    EXPECT_EQ(overlayThumbValue(37.5, 100, 0, 300, 100, 24), 150);
    EXPECT_EQ(overlayThumbValue(200, 100, 0, 300, 100, 24), 300);
    EXPECT_EQ(overlayThumbValue(-5, 100, 0, 300, 100, 24), 0);
    // NaN fails every comparison, so it can slip through a plain clamp, and converting it to an
    // integer is undefined. It must give the start of the range.
    EXPECT_EQ(overlayThumbValue(std::nan(""), 100, 0, 300, 100, 24), 0);
    // The start has to keep its fraction for the way back to work: 17 lies at 4.25, and a start
    // rounded to 4 would return 16.
    for (const int value : {0, 17, 150, 299, 300})
        EXPECT_EQ(overlayThumbValue(overlayThumb(100, 0, 300, 100, value, 24).start, 100, 0, 300, 100, 24), value);
}

// A kit scroll area over content three times its height, on the manual scheduler's animation clock.
class OverlayScrollBarOnTheClock : public ::testing::Test {
protected:
    // 900 points of content in a 300-point viewport give a scroll range of 0…600, so 600 is the
    // end in the tests below.
    OverlayScrollBarOnTheClock()
    {
        auto* content = new QWidget;
        content->setMinimumSize(200, 900);
        area.setWidget(content);
        area.resize(200, 300);
        area.show();
        bar = area.overlayBar(Qt::Vertical);
    }

    // Order matters here: members are destroyed in reverse, so the area and its bar go before the
    // clock, and the clock before the scheduler it was given.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    ScrollArea area{Qt::Vertical};
    OverlayScrollBar* bar = nullptr;
};

TEST_F(OverlayScrollBarOnTheClock, TakesThePlaceOfQtsBarsAtTheViewportsEdge)
{
    ASSERT_NE(bar, nullptr);
    // The area was made for vertical scrolling only, so it has no bar for the other direction.
    EXPECT_EQ(area.overlayBar(Qt::Horizontal), nullptr);
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The content takes the whole width, the scroller floats over its right edge.
    EXPECT_EQ(area.viewport()->width(), 200);
    EXPECT_EQ(bar->geometry(), QRect(200 - OverlayScrollBar::kStrip, 0, OverlayScrollBar::kStrip, 300));
    // Being visible and being seen are separate: the widget is there while the content can scroll,
    // and its opacity alone shows or hides it.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_DOUBLE_EQ(bar->opacity(), 0);
}

TEST_F(OverlayScrollBarOnTheClock, AScrollShowsItAndItFadesAfterALinger)
{
    // The bar must be fully opaque at once, before the clock moves. At the end of the range the
    // thumb's bottom stops kInset short of the viewport's.
    area.verticalScrollBar()->setValue(600);
    EXPECT_DOUBLE_EQ(bar->opacity(), 1);
    EXPECT_DOUBLE_EQ(bar->thumbRect().bottom(), 300 - OverlayScrollBar::kInset);
    clock.advance(700ms);
    EXPECT_DOUBLE_EQ(bar->opacity(), 1);
    // By 1.7 seconds after the scroll both the linger and the fade must be over.
    clock.advance(1s);
    EXPECT_DOUBLE_EQ(bar->opacity(), 0);
    // Nothing ticks once it has gone.
    clock.settle();
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(OverlayScrollBarOnTheClock, StaysWhileHoveredAndFadesOnceThePointerLeaves)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(bar, &enter);
    area.verticalScrollBar()->setValue(100);
    // Well past the time in which the bar would fade if the pointer were elsewhere.
    clock.advance(3s);
    EXPECT_DOUBLE_EQ(bar->opacity(), 1);
    // Leaving must start the fade by itself, as no further scroll follows.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar, &leave);
    clock.advance(3s);
    EXPECT_DOUBLE_EQ(bar->opacity(), 0);
}

TEST_F(OverlayScrollBarOnTheClock, APressBesideTheThumbJumpsThereAndADragMovesTheContent)
{
    // Track 296 (2-point insets), thumb a third of it: a press at 250 centres the thumb there.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 250), QPointF(5, 250), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    // With these insets the thumb is about 98.7 long and its centre gets no lower than about
    // 248.7. The press therefore takes the content to its end, and the tolerance below covers the
    // difference.
    const int jumped = area.verticalScrollBar()->value();
    EXPECT_GT(jumped, 400);
    // Within a step of the value, which is whole.
    EXPECT_NEAR(bar->thumbRect().center().y(), 250, 2);
    // No release came in between, so this move continues the press. It pulls the thumb beyond the
    // top, where it is held at the start.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 0), QPointF(5, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &drag);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST_F(OverlayScrollBarOnTheClock, GoesAwayWhenTheContentFits)
{
    area.widget()->setMinimumSize(200, 100);
    // A resize to the same size does nothing, so the height changes by one point to make the area
    // lay out again. Layout requests that were posted run in processEvents().
    area.resize(200, 301);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->thumbRect().isEmpty());
}

} // namespace
