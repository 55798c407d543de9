/*
 * Checks when the watch reports the application at rest, which is while the menu bar's window is
 * the only one shown. The fixture records every report of the callback in order, so the tests
 * compare whole histories and would notice a repeated or missing one. Waking is checked straight
 * after the event that causes it, while a return to rest is checked after settle(), as it comes
 * with posted work.
 */
#include "app/RestingMainThread.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using app::RestingMainThread;

namespace {

// Runs what the shows and hides posted.
void settle()
{
    // The second pass takes up whatever the first left in the queue.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class RestingMainThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(200, 24);
        // windowHandle() is null until the native window exists, so the bar has to be shown before
        // it is handed to the watch.
        bar.show();
        watch.setMenuBarWindow(bar.windowHandle());
    }

    // Declared before the watch, so the list outlives the callback that writes to it.
    std::vector<bool> heard;
    QWidget bar;
    RestingMainThread watch{[this](bool resting) { heard.push_back(resting); }};
};

TEST_F(RestingMainThreadTest, RestsWhileOnlyTheBarIsShownAndWakesForAnyOtherWindow)
{
    settle();
    EXPECT_TRUE(heard.empty()) << "nothing before the watch starts";
    watch.start();
    EXPECT_EQ(heard, std::vector<bool>{true}) << "only the bar is shown";

    QWidget dropdown;
    dropdown.resize(300, 400);
    dropdown.show();
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "told at the show, before the window's first frame";
    EXPECT_FALSE(watch.isResting());

    QWidget settings;
    settings.show();
    dropdown.hide();
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "another window is still shown";

    settings.hide();
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(watch.isResting());

    // The bar's own shows and hides, and a child widget's, leave the app at rest.
    bar.hide();
    bar.show();
    QWidget child(&bar);
    child.show();
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

TEST_F(RestingMainThreadTest, APressOnTheBarWakesItForTheWorkThatFollowsAndRestsAgainIfNoWindowShows)
{
    watch.start();
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() handles the press before it returns, with no turn of the event loop, so the wake
    // must already be recorded on the next line.
    QCoreApplication::sendEvent(&bar, &press);
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "free while the press is handled";
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true})) << "the press opened nothing";

    // A press whose handling shows a window keeps it free.
    QWidget dropdown;
    QCoreApplication::sendEvent(&bar, &press);
    // Shown before the posted check runs, so settle() finds a window and adds no fourth change
    // back to rest.
    dropdown.show();
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(watch.isResting());
}

TEST_F(RestingMainThreadTest, AWindowDestroyedWhileShownEndsItsPart)
{
    watch.start();
    auto overlay = std::make_unique<QWidget>();
    overlay->show();
    ASSERT_FALSE(watch.isResting());
    // Destroyed without a hide() first, so the watch must not go on counting a window that no
    // longer exists.
    overlay.reset();
    settle();
    EXPECT_TRUE(watch.isResting());
}

TEST_F(RestingMainThreadTest, StartedWithAWindowShownItDoesNotRest)
{
    QWidget onboarding;
    onboarding.show();
    // start() reports the state at once even when it is not resting, so the first entry is false.
    watch.start();
    EXPECT_EQ(heard, std::vector<bool>{false});
    onboarding.close();
    settle();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

} // namespace
