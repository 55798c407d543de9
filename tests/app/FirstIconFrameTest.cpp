/*
 * Tests two pieces that order the start of the app around the first painted icon: a watch that
 * reports the first paint of a widget that had its image, and a holder that keeps work back until
 * it is released or a deadline passes. The watch tests paint on demand with grab(), and the holder
 * tests run on a manual scheduler, so held work can run only inside runPending() or advance().
 */
#include "app/FirstIconFrame.h"
#include "app/HeldUntilFirstFrame.h"

#include "platform/ManualScheduler.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace app;

namespace {

using namespace std::chrono_literals;

// A bar that paints its item once it has an image, and records what was on it when the watch heard of the frame.
class Bar final : public QWidget {
public:
    bool hasImage = false;
    int paintedWithImage = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::lightGray);
        // The count rises only for paints with the image. A callback that reads 1 therefore ran
        // after the paint; one that ran ahead of it would read 0.
        if (hasImage) ++paintedWithImage;
    }
};

TEST(FirstIconFrame, TellsOnceRightAfterTheFirstPaintThatDrewTheImage)
{
    Bar bar;
    bar.resize(80, 24);
    std::vector<int> heard;
    // Declared after the bar and the vector that its callbacks capture by reference, so it is
    // destroyed before them.
    FirstIconFrame watch(
        bar, [&bar] { return bar.hasImage; }, [&] { heard.push_back(bar.paintedWithImage); });

    // A grab paints the bar through the same paint events a frame sends, without waiting for a window system.
    static_cast<void>(bar.grab());
    EXPECT_TRUE(heard.empty()) << "a bar without the image yet is not the first frame";

    bar.hasImage = true;
    static_cast<void>(bar.grab());
    static_cast<void>(bar.grab());
    EXPECT_EQ(heard, std::vector<int>{1}) << "heard after the image was painted, and once";
    EXPECT_TRUE(watch.hasDrawn());
    EXPECT_EQ(bar.paintedWithImage, 2) << "each paint reached the bar once";
}

TEST(FirstIconFrame, ABarDestroyedFirstLeavesTheWatchHarmless)
{
    auto bar = std::make_unique<Bar>();
    FirstIconFrame watch(
        *bar, [] { return true; }, [] {});
    // The widget goes while the watch still exists. The condition is true throughout, so
    // hasDrawn() can stay false only because no paint took place.
    bar.reset();
    EXPECT_FALSE(watch.hasDrawn());
}

TEST(HeldUntilFirstFrame, PostsWhatItHeldInOrderOnceReleasedAndLaterWorkAtOnce)
{
    platform::ManualScheduler scheduler;
    HeldUntilFirstFrame held(scheduler);
    std::vector<int> ran;
    held.add([&] { ran.push_back(1); });
    held.add([&] { ran.push_back(2); });
    scheduler.runPending();
    EXPECT_TRUE(ran.empty());

    held.release();
    EXPECT_TRUE(ran.empty()) << "posted, not run inside the paint that released it";
    held.add([&] { ran.push_back(3); });
    scheduler.runPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    held.release();
    scheduler.runPending();
    EXPECT_EQ(ran.size(), 3u) << "a second release posts nothing again";
}

TEST(HeldUntilFirstFrame, ABarThatNeverPaintsHoldsTheWorkNoLongerThanTheDeadline)
{
    struct Case {
        const char* name;
        bool paintsBeforeDeadline;
    };
    for (const Case c : {Case{"never painted: the deadline releases", false},
                         Case{"painted first: the deadline adds nothing", true}}) {
        SCOPED_TRACE(c.name);
        platform::ManualScheduler scheduler;
        HeldUntilFirstFrame held(scheduler);
        int ran = 0;
        held.add([&] { ++ran; });
        held.releaseAfter(1s);
        // One millisecond short of the deadline, so neither case may have run anything yet.
        scheduler.advance(999ms);
        EXPECT_EQ(ran, 0);
        if (c.paintsBeforeDeadline) held.release();
        // Reaches 2999 ms in all. Without a release the work runs as the 1 s deadline passes; with
        // one, the posted work runs here and the deadline that follows must not run it again.
        scheduler.advance(2s);
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(held.isReleased());
        EXPECT_EQ(scheduler.pendingTimers(), 0u);
    }
}

} // namespace
