#include "ui/kit/FoldingBox.h"

#include "support/AnimationTestClock.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kit;

namespace {

// A solid block 100 × 80 points: what shows of it tells the clip, the fade and the scale apart.
class Block final : public QWidget {
public:
    QSize sizeHint() const override { return {100, 80}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// The box in a column over a fixed footer, as the views hold it: the footer's place shows the layout following.
class FoldingBoxTest : public testing::Test {
protected:
    FoldingBoxTest()
    {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setAlignment(Qt::AlignTop);
        box = new FoldingBox(0.5, &window);
        block = new Block;
        box->setContent(block);
        column->addWidget(box);
        footer = new QWidget(&window);
        footer->setFixedSize(100, 10);
        column->addWidget(footer);
        window.resize(100, 200);
        window.show();
    }

    // Lets the column lay out what changed.
    void layOut() { window.layout()->activate(); }

    // The alpha the window shows at a point of the box, 0…255.
    int alphaAt(QPoint point)
    {
        layOut();
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qAlpha(image.pixel(point));
    }

    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    QWidget window;
    FoldingBox* box = nullptr;
    Block* block = nullptr;
    QWidget* footer = nullptr;
};

TEST_F(FoldingBoxTest, OpensAlongItsCurveFadingAndScalingTheViewFromItsTopEdge)
{
    EXPECT_TRUE(box->isHidden()) << "closed, the box takes no room";
    bool opened = false;
    box->setOpen(true, AnimationCurve::linear(0.2), [&] { opened = true; });
    EXPECT_TRUE(box->isOpen());

    clock.advance(100ms);
    layOut();
    EXPECT_NEAR(box->openAmount(), 0.5, 1e-3);
    EXPECT_EQ(box->height(), 40);
    EXPECT_EQ(footer->y(), 40) << "what stands below slides along";
    EXPECT_EQ(block->height(), 80) << "the view is clipped, not squeezed";
    // Half faded, at 75 % of its width about the middle of its top edge: 12.5 points in from either side.
    EXPECT_NEAR(alphaAt({50, 20}), 128, 3);
    EXPECT_EQ(alphaAt({5, 20}), 0);
    EXPECT_FALSE(opened);

    clock.settle();
    layOut();
    EXPECT_TRUE(opened);
    EXPECT_EQ(box->height(), 80);
    EXPECT_EQ(footer->y(), 80);
    EXPECT_EQ(alphaAt({2, 20}), 255);
    EXPECT_FALSE(block->graphicsEffect()->isEnabled()) << "fully open, the view draws straight to the screen";
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(FoldingBoxTest, ClosingHidesTheBoxAtTheEndAndAChangeOfMindTakesOverWhereItStood)
{
    box->setOpenAtOnce(true);
    layOut();
    ASSERT_EQ(box->height(), 80);

    int closed = 0;
    box->setOpen(false, AnimationCurve::linear(0.2), [&] { ++closed; });
    clock.advance(100ms);
    EXPECT_NEAR(box->openAmount(), 0.5, 1e-3);
    box->setOpen(true, AnimationCurve::linear(0.2));
    clock.advance(50ms);
    // The reopening takes its whole duration from where the closing stood: a quarter of the way from 0.5 to 1.
    EXPECT_NEAR(box->openAmount(), 0.625, 1e-3);
    clock.settle();
    EXPECT_EQ(closed, 0) << "the closing that was overtaken never finishes";
    EXPECT_FALSE(box->isHidden());

    box->setOpen(false, AnimationCurve::linear(0.2), [&] { ++closed; });
    clock.advance(150ms);
    EXPECT_FALSE(box->isHidden()) << "still folding";
    clock.settle();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(box->isHidden());
    layOut();
    EXPECT_EQ(footer->y(), 0);
}

TEST_F(FoldingBoxTest, WithoutMotionEveryChangeLandsAtOnce)
{
    clock.clock().setDurationFactor(0);
    bool done = false;
    box->setOpen(true, AnimationCurve::easeInOut(0.25), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(box->openAmount(), 1);
    box->setOpen(false, AnimationCurve::easeInOut(0.25));
    EXPECT_TRUE(box->isHidden());
    clock.advance(16ms);
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(FoldingBoxTest, ANewViewTakesThePlaceOfTheOldWhichGoesLater)
{
    box->setOpenAtOnce(true);
    const QPointer<QWidget> old = block;
    auto* next = new Block;
    box->setContent(next);
    EXPECT_EQ(box->content(), next);
    EXPECT_TRUE(old->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    box->setContent(nullptr);
    layOut();
    EXPECT_EQ(box->height(), 0) << "an empty box takes no height even while open";
}

} // namespace
