/*
 * Drives a real ChargerChainView in a shown window with synthetic clicks and pointer events, and
 * checks its popover, hover state, colours and fades. The fixture builds a window and a chain for
 * each test, and its helpers send events to single chips. Expected popover contents come from
 * ChargerChainRules, so these tests cover the wiring and not the wording. The motion test does
 * without the fixture: it needs a manual scheduler in place before the view exists, so that it can
 * stop a fade half way.
 */
#include "ui/power/ChargerChainView.h"

#include "platform/ManualScheduler.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/power/ChargerLinkDetail.h"

#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace power;
using namespace powerui;
using namespace kit;

namespace {

using Snapshot = ChargerCheckSnapshot;
using Link = ChargerChainView::Link;
using namespace std::chrono_literals;

// A 60 W charger behind a 3 A cable that the verdict blames, on a Mac that takes 96 W.
ChargerChainInputs weakCable()
{
    // The weak link is set by hand because the view only shows the verdict it is given. The Mac's
    // maximum is present so that all three chips exist at the start.
    ChargerChainInputs inputs;
    inputs.snapshot.connector = Snapshot::Connector::usbC;
    inputs.snapshot.charger.options = {{5, 3}, {20, 3}};
    inputs.snapshot.charger.menuMaxWatts = 60;
    inputs.snapshot.cable.kind = Snapshot::CableKind::of(Snapshot::CableKind::Case::threeAmp);
    inputs.snapshot.macMaxWatts = 96;
    inputs.weakLink = ChargerWeakLink::cable;
    return inputs;
}

// Pixels of `image` close to `color` (the chip's orange texts and outline).
int pixelsNear(const QImage& image, const QColor& color)
{
    // A pixel counts when it is nearly opaque and each channel differs by less than 40: a target
    // channel of 200 accepts 161 to 239. That leaves room for smoothed edges but drops the faint
    // ones.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

// The window owns the chain through the Qt parent link, so `chain` is a plain pointer that must
// not be used once the window is reset.
class ChargerChainViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        // The scheme is fixed before the chain is created, so the colours do not follow the system
        // setting and the pixel test can look up the light orange.
        setWindowColorScheme(window.get(), ColorScheme::light);
        window->setAutoFillBackground(true);
        chain = new ChargerChainView(weakCable(), window.get());
        chain->setGeometry(10, 10, 320, chain->sizeHint().height());
        window->resize(340, 200);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The popover is closed while the chain still exists; after the reset below, the chain is
        // gone and this call would use a dangling pointer.
        chain->closePopover();
        window.reset();
        QApplication::processEvents();
    }

    void click(Link link)
    {
        QWidget* target = chain->chip(link);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QApplication::processEvents();
    }
    void enter(Link link)
    {
        // Sent straight to the chip, so the real pointer plays no part. No leave is made for the
        // chip entered before, which lets a test choose the order of the two.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(chain->chip(link), &event);
    }
    void leave(Link link)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(chain->chip(link), &event);
    }

    std::unique_ptr<QWidget> window;
    ChargerChainView* chain = nullptr;
};

} // namespace

TEST_F(ChargerChainViewTest, AClickOpensOnePopoverAnotherChipMovesItAndASecondClickClosesIt)
{
    click(Link::cable);
    // ASSERT stops the test here, since the lines below dereference the popover and its detail.
    ASSERT_EQ(chain->openLink(), Link::cable);
    ASSERT_NE(chain->popoverDetail(), nullptr);
    EXPECT_EQ(chain->popoverDetail()->content(), ChargerChainRules::cableDetail(chain->inputs()));
    EXPECT_TRUE(chain->popover()->isVisible());
    // Anchored under the chip: its top lies at the chip's bottom edge, give or take the shadow's room.
    const QRect chip(chain->chip(Link::cable)->mapToGlobal(QPoint(0, 0)), chain->chip(Link::cable)->size());
    EXPECT_NEAR(chain->popover()->geometry().top(), chip.bottom(), 16);

    click(Link::mac);
    EXPECT_EQ(chain->openLink(), Link::mac);
    ASSERT_NE(chain->popoverDetail(), nullptr);
    EXPECT_EQ(chain->popoverDetail()->content().title, QStringLiteral("Your Mac"));
    int shown = 0;
    // Looks through the application's top-level widgets and not just the chain's own pointer, so a
    // popover left on screen after the move from cable to Mac would be counted. Hidden ones are
    // ignored.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("ChargerLinkPopover") && top->isVisible()) ++shown;
    EXPECT_EQ(shown, 1) << "one popover at a time";

    click(Link::mac);
    EXPECT_EQ(chain->openLink(), std::nullopt);
    EXPECT_EQ(chain->popover(), nullptr);
}

TEST_F(ChargerChainViewTest, DismissingThePopoverClearsTheOpenLinkAndNewInputsReachIt)
{
    chain->openPopover(Link::charger);
    ChargerChainInputs inputs = chain->inputs();
    inputs.deliveringWatts = 30;
    // The inputs change while the popover is open. Its detail must show the new 30 W reading
    // without being reopened.
    chain->setInputs(inputs);
    ASSERT_NE(chain->popoverDetail(), nullptr);
    EXPECT_EQ(chain->popoverDetail()->content(), ChargerChainRules::chargerDetail(inputs));

    // Hides the popover behind the chain's back, without closePopover(). The chain has to notice
    // this itself, or openLink() would keep naming a popover that is no longer on screen.
    chain->popover()->hide(); // a click elsewhere or Escape
    QApplication::processEvents();
    EXPECT_EQ(chain->openLink(), std::nullopt);
}

TEST_F(ChargerChainViewTest, HoverFollowsThePointerAndALateLeaveKeepsTheNextChip)
{
    enter(Link::charger);
    EXPECT_EQ(chain->hoveredLink(), Link::charger);
    enter(Link::cable); // the next chip's enter arrives before the first one's leave
    // A leave may clear the hover only if it comes from the chip that is hovered now. The
    // charger's late leave therefore changes nothing, while the cable's own leave below resets it.
    leave(Link::charger);
    EXPECT_EQ(chain->hoveredLink(), Link::cable);
    leave(Link::cable);
    EXPECT_EQ(chain->hoveredLink(), std::nullopt);
}

TEST_F(ChargerChainViewTest, TheWeakChipIsOrangeAndTheMacChipGoesWithoutAKnownMaximum)
{
    const QColor orange = systemColor(SystemColor::orange, ColorScheme::light);
    // More than 10 matching pixels are required on the weak chip, so a few stray ones do not pass,
    // and exactly none on the other. After the verdict moves to the charger the two counts must
    // swap.
    EXPECT_GT(pixelsNear(chain->chip(Link::cable)->grab().toImage(), orange), 10);
    EXPECT_EQ(pixelsNear(chain->chip(Link::charger)->grab().toImage(), orange), 0);

    ChargerChainInputs inputs = chain->inputs();
    inputs.weakLink = ChargerWeakLink::charger;
    inputs.snapshot.macMaxWatts.reset();
    chain->hide(); // hidden: the change lands at once instead of fading
    chain->setInputs(inputs);
    chain->show();
    QApplication::processEvents();
    EXPECT_GT(pixelsNear(chain->chip(Link::charger)->grab().toImage(), orange), 10);
    EXPECT_EQ(pixelsNear(chain->chip(Link::cable)->grab().toImage(), orange), 0);
    EXPECT_FALSE(chain->chip(Link::mac)->isVisible());
}

// The chips' two fades on the manual scheduler: each stands at its curve's value half way through, then lands.
TEST(ChargerChainMotionTest, WeakAndHoverFadesFollowTheirCurves)
{
    // Declared before the clock, which is built on it, and before the window. Locals are destroyed
    // in reverse, so the view goes first, while its clock and scheduler still exist.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    QWidget window;
    auto* chain = new ChargerChainView(weakCable(), &window);
    chain->resize(320, chain->sizeHint().height());
    window.show();

    struct Case {
        const char* what;
        std::function<void()> change;
        Link link;
        const char* property;
        platform::Duration halfWay;
        // A symmetric ease-in-out stands at 0.5 half way. The ease-out is already at 0.875, which
        // is 1 - 0.5 cubed, so a linear fade would fail the hover case.
        double atHalfWay; // the curve's value at half its duration
        double end;
    };
    const Case cases[] = {
        {"the weak mark leaves the cable (0.3 s ease-in-out)",
         [&] {
             ChargerChainInputs inputs = chain->inputs();
             inputs.weakLink = ChargerWeakLink::allGood;
             chain->setInputs(inputs);
         },
         Link::cable, "weakAmount", 150ms, 0.5, 0},
        {"the pointer lights the charger (0.12 s ease-out)",
         [&] {
             QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
             QApplication::sendEvent(chain->chip(Link::charger), &event);
         },
         Link::charger, "hoverAmount", 60ms, 0.875, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the change, because the expected value is measured from here: a fade from 0
        // to 1 with 0.875 gives 0 + (1 - 0) * 0.875 = 0.875. The cases share one chain and run in
        // order, so the second starts with the weak mark already gone.
        const double start = chain->chip(c.link)->property(c.property).toDouble();
        c.change();
        clock.advance(c.halfWay);
        EXPECT_NEAR(chain->chip(c.link)->property(c.property).toDouble(), start + (c.end - start) * c.atHalfWay, 1e-3);
        // Runs the rest of the fade. The property must then equal the end value, not just lie near
        // it, and the clock must stop ticking, so no finished fade keeps asking for frames.
        clock.settle();
        EXPECT_DOUBLE_EQ(chain->chip(c.link)->property(c.property).toDouble(), c.end);
        EXPECT_FALSE(clock.clock().isTicking());
    }
}
