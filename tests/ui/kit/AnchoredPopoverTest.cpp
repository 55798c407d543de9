/*
 * Shows popovers on a real window and checks where they stand, how they close and how they fade.
 * Fixture builds a small anchor window and hands back a presented popover that the test must see
 * through to its deletion. Closing takes two stages: hide() emits closed straight away, while the
 * object itself goes with the deferred deletes, which the tests flush by hand. The fade test runs
 * on a manually driven clock, which is set up before the first popover opens so that no real time
 * passes. It also follows the picture that a closed popover leaves among the children of the
 * anchor's window.
 */
#include "ui/kit/AnchoredPopover.h"

#include "support/AnimationTestClock.h"

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kit;

namespace {

using Edge = AnchoredPopover::ArrowEdge;
constexpr int kMargin = AnchoredPopover::kShadowMargin;

// A 120×40 content column and a 40×20 anchor in a window at `anchorTopLeft` on the screen.
struct Fixture {
    QWidget window;
    QWidget* anchor = new QWidget(&window);

    // The window is exactly as large as the anchor, so the anchor's place on the screen is the
    // window's own, and a case can pick the room left below it through the position alone.
    explicit Fixture(QPoint anchorTopLeft)
    {
        window.setGeometry(QRect(anchorTopLeft, QSize(40, 20)));
        anchor->setGeometry(0, 0, 40, 20);
        window.show();
    }
    QRect anchorRect() const { return {anchor->mapToGlobal(QPoint(0, 0)), anchor->size()}; }
    // Neither widget is kept by the fixture: the content goes to the popover, and the caller gets
    // a bare pointer. Tests hold it in a QPointer, because a hidden popover deletes itself later.
    AnchoredPopover* open(Edge edge)
    {
        auto* content = new QWidget;
        content->setFixedSize(120, 40);
        auto* popover = new AnchoredPopover(content, anchor, edge);
        popover->present();
        return popover;
    }
};

TEST(AnchoredPopoverTest, StandsAtTheAnchorOnTheEdgeItWasGiven)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        Edge edge;
        QPoint anchorAt;
        bool arrowOnTop;
    };
    // The low anchor starts 30 px above the screen's last row and is 20 px tall, which leaves 11
    // rows below it, too few for content 40 px high. Edge::top stays below the anchor even so;
    // topOrBottom moves above it, and the arrow then sits on the lower side.
    const Case cases[] = {
        {"top, with room below", Edge::top, screen.topLeft() + QPoint(200, 100), true},
        {"top, even without room below", Edge::top, QPoint(screen.left() + 200, screen.bottom() - 30), true},
        {"top or bottom, with room below", Edge::topOrBottom, screen.topLeft() + QPoint(200, 100), true},
        {"top or bottom, without room below", Edge::topOrBottom, QPoint(screen.left() + 200, screen.bottom() - 30),
         false},
        {"leading", Edge::leading, screen.topLeft() + QPoint(200, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture(c.anchorAt);
        QPointer<AnchoredPopover> popover = fixture.open(c.edge);
        const QRect anchor = fixture.anchorRect();
        // This rectangle includes the transparent shadow margin on all four sides, so the checks
        // below take kMargin off before they compare it with the anchor.
        const QRect window = popover->geometry();
        EXPECT_EQ(popover->arrowOnTop(), c.arrowOnTop);
        if (c.edge == Edge::leading) {
            // The arrow's tip touches the anchor's trailing edge; the body is centred on it vertically.
            EXPECT_EQ(window.left() + kMargin, anchor.right() + 1);
            EXPECT_NEAR(window.center().y(), anchor.center().y(), 1);
            EXPECT_EQ(window.size(), QSize(120 + 2 * kMargin + AnchoredPopover::kArrowHeight, 40 + 2 * kMargin));
        } else {
            EXPECT_NEAR(window.center().x(), anchor.center().x(), 1);
            // The arrow adds its height to one dimension alone: to the height here, to the width
            // for a leading popover. The other dimension is the content plus two margins.
            EXPECT_EQ(window.size(), QSize(120 + 2 * kMargin, 40 + 2 * kMargin + AnchoredPopover::kArrowHeight));
            if (c.arrowOnTop) {
                // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the
                // first row below the anchor. An anchor with top 100 and height 20 has bottom()
                // 119, and the visible popover starts at 120.
                EXPECT_EQ(window.top() + kMargin, anchor.bottom() + 1);
            } else {
                EXPECT_EQ(window.bottom() - kMargin, anchor.top() - 1);
            }
        }
        // Deleted while the fixture still stands, so the popover goes before its anchor does and
        // the next case starts with no popover open.
        delete popover;
    }
}

TEST(AnchoredPopoverTest, HidingClosesItOnceAndDeletesItWithItsContent)
{
    Fixture fixture(QPoint(200, 100));
    QPointer<AnchoredPopover> popover = fixture.open(Edge::top);
    QPointer<QWidget> content = popover->content();
    int closed = 0;
    QObject::connect(popover, &AnchoredPopover::closed, [&] { ++closed; });
    popover->hide(); // a click elsewhere or Escape
    EXPECT_EQ(closed, 1);
    // deleteLater() needs an event loop to act, and the test runs none, so the pending deletes are
    // delivered explicitly. The count is read again afterwards because destruction must not emit
    // closed a second time.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popover);
    EXPECT_FALSE(content);
    EXPECT_EQ(closed, 1);
}

TEST(AnchoredPopoverTest, DrawsInTheAnchorsAppearanceUnlessGivenOne)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Fixture fixture(QPoint(200, 100));
        setWindowColorScheme(&fixture.window, scheme);
        AnchoredPopover follows(new QWidget, fixture.anchor);
        EXPECT_EQ(colorSchemeOf(follows.content()), scheme);
        // The opposite of the window's scheme, so a popover that ignored its own setting and
        // followed the anchor would fail here.
        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        AnchoredPopover pinned(new QWidget, fixture.anchor, Edge::topOrBottom, other);
        EXPECT_EQ(colorSchemeOf(pinned.content()), other);
    }
}

// On the clock: a presented popover fades in; a closed one leaves a picture that takes no input and fades out, then
// goes, with nothing left ticking; a deleted one, one whose anchor's window has gone, or any while motion is off, goes
// at once.
TEST(AnchoredPopoverMotionTest, FadesInWhenPresentedAndOutWhenClosed)
{
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    Fixture fixture(QPoint(200, 100));
    // Looks the picture up by object name below the anchor's window. findChild walks the object
    // tree and ignores visibility, so the lookup still works when that window is hidden.
    const auto afterimage = [&] { return fixture.window.findChild<QWidget*>(QStringLiteral("popoverAfterimage")); };

    QPointer<AnchoredPopover> popover = fixture.open(Edge::top);
    EXPECT_DOUBLE_EQ(popover->windowOpacity(), 0);
    clock.advance(100ms);
    // 100 ms is half of the 0.2 s fade, so the opacity has to match the curve at progress 0.5,
    // which for an ease-out is not 0.5 itself.
    EXPECT_NEAR(popover->windowOpacity(), AnimationCurve::easeOut(0.2).value(0.5), 0.01);
    clock.settle();
    EXPECT_DOUBLE_EQ(popover->windowOpacity(), 1);

    // Kept before hiding, since the picture must cover exactly the place the popover had.
    const QRect placed = popover->geometry();
    popover->hide(); // a click elsewhere or Escape
    QPointer<QWidget> picture = afterimage();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->geometry(), placed);
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowTransparentForInput));
    clock.advance(50ms);
    EXPECT_TRUE(picture && picture->isVisible()) << "still fading";
    clock.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picture);
    EXPECT_FALSE(popover);
    EXPECT_FALSE(clock.clock().isTicking());

    // Deleted without hide() and with its fade-in barely begun: destruction alone must not start a
    // fade-out.
    delete fixture.open(Edge::top);
    EXPECT_EQ(afterimage(), nullptr) << "a deleted popover leaves nothing behind";

    popover = fixture.open(Edge::top);
    // The order matters: the anchor's window is hidden first, so the popover finds no visible
    // window when it closes.
    fixture.window.hide();
    popover->hide();
    EXPECT_EQ(afterimage(), nullptr) << "nothing to fade over once the anchor's window has gone";
    fixture.window.show();

    // With a factor of 0 the popover is opaque as soon as it is presented, without any advance of
    // the clock, and closing it leaves no picture.
    clock.clock().setDurationFactor(0);
    popover = fixture.open(Edge::top);
    EXPECT_DOUBLE_EQ(popover->windowOpacity(), 1);
    popover->hide();
    EXPECT_EQ(afterimage(), nullptr);
    clock.clock().setDurationFactor(1);
}

} // namespace
