/*
 * Builds the battery icon tutorial, a single step and the help popover as real widgets, and checks
 * their layout, their texts and what they open. The fixture's environment records links instead of
 * opening them, and its resources folder decides whether the video area holds a player view or a
 * notice. Where content sits in an AnchoredPopover, the popover owns it and takes it down with
 * itself. Positions are read from child geometry, so a layout pass has to come before such checks.
 */
#include "ui/tutorial/RemoveBatteryIconTutorial.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/tutorial/CompactInstructionStep.h"
#include "ui/tutorial/MenuBarHelpPopover.h"
#include "ui/tutorial/SafeVideoPlayerView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

using namespace foundation;
using namespace tutorial;
using namespace kit;

namespace {

class TutorialTest : public ::testing::Test {
protected:
    TutorialEnvironment env(const QString& resources)
    {
        // The opener reports success, so a link that passes the check makes openLink return true.
        // It captures the fixture, so the environment must not be used after the test ends.
        return TutorialEnvironment{scheduler, log, {15, 2, 0}, resources, [this](const QUrl& url) {
                                       opened.push_back(url);
                                       return true;
                                   }};
    }
    // A resources folder holding a (stand-in) tutorial video.
    QString resourcesWithVideo()
    {
        const QString folder = home.file(QStringLiteral("Resources"));
        QDir().mkpath(folder);
        // The file is closed when this object goes out of scope at the return, so the bytes are
        // written before a caller uses the folder. The name matters, as the tutorial looks for its
        // video under it, while the content is not a playable movie.
        QFile video(QDir(folder).filePath(QStringLiteral("ambrel-remove-battery.mp4")));
        EXPECT_TRUE(video.open(QIODevice::WriteOnly));
        video.write("movie");
        return folder;
    }
    // The tutorial's own children, top to bottom.
    static QList<QWidget*> rows(const QWidget& tutorial)
    {
        QList<QWidget*> out;
        // Direct children keep the labels inside a step out of the list. Child windows are skipped
        // because their y is not measured within the tutorial.
        for (QWidget* child : tutorial.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) out << child;
        // The order of findChildren follows the object tree, not the layout, so the rows are
        // sorted by their vertical position.
        std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return out;
    }
    static void save(QWidget& widget, const char* name)
    {
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        widget.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name));
    }

    testing_support::TempHome home;
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    platform::ManualScheduler scheduler;
    std::vector<QUrl> opened;
};

TEST_F(TutorialTest, ShowsHeaderFourStepsInOrderAndTheVideoArea)
{
    // Allocated with new because the popover takes ownership. The reference below stays valid as
    // long as the popover lives.
    auto* content = new RemoveBatteryIconTutorial(env(resourcesWithVideo()));
    const RemoveBatteryIconTutorial& tutorial = *content;
    AnchoredPopover popover(content, nullptr, AnchoredPopover::ArrowEdge::topOrBottom, ColorScheme::dark);
    popover.present();
    scheduler.runPending();

    EXPECT_EQ(tutorial.width(), RemoveBatteryIconTutorial::kWidth);
    QStringList numbers;
    auto steps = tutorial.findChildren<CompactInstructionStep*>();
    std::sort(steps.begin(), steps.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (const auto* step : steps)
        numbers << step->number();
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4"}));
    // The step's text keeps its ** marks. They are turned into rich text in the instruction label,
    // as the wrapping test shows.
    EXPECT_EQ(steps.first()->text(), QStringLiteral("Hold **⌘ (Command)** key on your keyboard"));
    EXPECT_EQ(tutorial.findChildren<QWidget*>(QStringLiteral("divider")).size(), 2);

    ASSERT_NE(tutorial.videoView(), nullptr);
    EXPECT_EQ(tutorial.videoView()->size(), QSize(320, 180));
    EXPECT_EQ(tutorial.findChild<QLabel*>(QStringLiteral("videoMissing")), nullptr);
    // Header, divider, steps …, divider, video: the video comes last.
    EXPECT_EQ(rows(tutorial).last(), tutorial.videoView());
    save(popover, "tutorial.png");
}

TEST_F(TutorialTest, WithoutTheVideoOnlyTheVideoAreaChanges)
{
    // This folder is never created, so no video can be found in it.
    RemoveBatteryIconTutorial tutorial(env(home.file(QStringLiteral("Empty"))));
    // No popover presents this tutorial, so the layout is made to run here before rows are sorted
    // by position.
    tutorial.adjustSize();
    EXPECT_EQ(tutorial.videoView(), nullptr);
    const auto* missing = tutorial.findChild<QLabel*>(QStringLiteral("videoMissing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text(), QStringLiteral("Video not available"));
    EXPECT_EQ(rows(tutorial).last(), missing);
    EXPECT_EQ(tutorial.findChildren<CompactInstructionStep*>().size(), 4);
    EXPECT_EQ(tutorial.width(), RemoveBatteryIconTutorial::kWidth);
}

TEST_F(TutorialTest, ALongStepWrapsUnderItselfWithTheBadgeAtTheTop)
{
    CompactInstructionStep step(QStringLiteral("3"),
                                QStringLiteral("Drag it down until you see an **X** symbol, then keep holding the "
                                               "pointer still for a moment before you let go of the mouse button"));
    // The width is fixed first, so that adjustSize works out the height of the wrapped text for
    // 200 pixels. activate then places the children at once, without waiting for an event loop.
    step.setFixedWidth(200);
    step.adjustSize();
    step.layout()->activate();
    const QFontMetrics metrics(step.instructionLabel()->font());
    EXPECT_GT(step.instructionLabel()->height(), 2 * metrics.height()) << "wrapped over several lines";
    EXPECT_EQ(step.badge()->y(), 0);
    EXPECT_EQ(step.badge()->size(), QSize(16, 16));
    // The badge spans 0 to 16 and the text starts at 2, so both stay at the top however many lines
    // follow. A vertically centred badge would move down as the text grows.
    EXPECT_EQ(step.instructionLabel()->y(), 2);
    // "**X**" is set in bold.
    EXPECT_TRUE(step.instructionLabel()->text().contains(QStringLiteral("font-weight:700;\">X</span>")))
        << qPrintable(step.instructionLabel()->text());
}

TEST_F(TutorialTest, HelpPopoverOpensOnlyItsOwnLink)
{
    MenuBarHelpPopover help(env(QString()));
    EXPECT_EQ(help.width(), MenuBarHelpPopover::kWidth);
    EXPECT_TRUE(help.managerLabel()->text().contains(QStringLiteral("href=\"https://github.com/jordanbaird/Ice\"")));

    EXPECT_TRUE(help.openLink(QString::fromLatin1(MenuBarHelpPopover::kMenuBarManagerUrl)));
    // What a tampered translation could carry instead.
    EXPECT_FALSE(help.openLink(QStringLiteral("https://example.invalid/Ice")));
    // This one begins with the allowed address, so a comparison by prefix would let it through.
    EXPECT_FALSE(help.openLink(QStringLiteral("https://github.com/jordanbaird/Ice.evil")));
    EXPECT_FALSE(help.openLink(QStringLiteral("file:///etc/passwd")));
    // The refused links never reached the opener, which therefore recorded a single call.
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl(QString::fromLatin1(MenuBarHelpPopover::kMenuBarManagerUrl)));
    // Drained before the entries are read, so that the message about the last refusal is there for
    // back() to find.
    log.drain();
    EXPECT_TRUE(log.entries().back().message.contains(QStringLiteral("ignoring a link outside the allow-list")));

    // A second help widget is made because the popover deletes its content, and the first one
    // lives on the stack.
    AnchoredPopover popover(new MenuBarHelpPopover(env(QString())), nullptr, AnchoredPopover::ArrowEdge::topOrBottom,
                            ColorScheme::dark);
    popover.present();
    save(popover, "help-popover.png");
}

TEST_F(TutorialTest, ClosingThePopoverDismantlesTheVideoPlayer)
{
    // On the heap, since destroying the popover is part of the test.
    auto* popover = new AnchoredPopover(new RemoveBatteryIconTutorial(env(resourcesWithVideo())), nullptr);
    bool closed = false;
    QObject::connect(popover, &AnchoredPopover::closed, [&] { closed = true; });
    // Looked up before present, so the video view has to exist as soon as the tutorial is
    // constructed.
    QPointer<SafeVideoPlayerView> video = popover->findChild<SafeVideoPlayerView*>();
    popover->present();
    ASSERT_TRUE(video);
    popover->hide();
    // The signal has to arrive during hide itself, as no events are processed in between.
    EXPECT_TRUE(closed);
    delete popover;
    // The QPointer is null once the video view has been destroyed along with the popover that held
    // it.
    EXPECT_FALSE(video);
}

} // namespace
