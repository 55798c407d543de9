/*
 * Takes the help card's manager through a card's whole life on a clock moved by hand: the request,
 * the recheck 600 ms later, the card with its one-second heartbeat, the celebration and the
 * closing. The fake status window's occlusion says whether the icon can be seen, and the tests
 * look at the panel, the view, the log and the timers still pending. Card timers move only with
 * scheduler.advance(), while the look at running applications happens on a worker that has to be
 * waited for. Animations run on a second scheduler, so frames and card timers can be moved apart.
 */
#include "ui/iconhelp/MenuBarIconHelpManager.h"

#include "fakes/FakeStatusBar.h"
#include "fakes/FakeWorkspace.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/AnimationTestClock.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "ui/iconhelp/MenuBarIconHelpPanel.h"
#include "ui/iconhelp/MenuBarIconHelpView.h"
#include "ui/iconhelp/MenuBarMockView.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace menubar;
using namespace kit;
using namespace iconhelp;

namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;

class HelpCardManagerTest : public testing::Test {
protected:
    HelpCardManagerTest()
    {
        LogManager::Environment environment;
        // Copied into the callback below, which sends the log into the temporary home and not into
        // the user's own folder.
        const QString folder = home.paths().applicationSupport();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
        visibility = std::make_unique<MenuBarIconVisibility>(
            bar, workspace, defaults, *logger, scheduler, work,
            [] { return platform::Result<void, QString>::success(); }, [](const QString&) {});
        // The icon starts out hidden, which is the state the card exists for; a test that needs it
        // visible sets the occlusion itself.
        window =
            bar.addWindow(QString::fromLatin1(platform::kStatusBarWindowClassName), QRectF(1400, 958, 34, 24), false);
        // Has to follow addWindow(), or there would be no window to capture.
        visibility->captureStatusWindow();
        manager = std::make_unique<MenuBarIconHelpManager>(
            MenuBarIconHelpManager::Services{*visibility, bar, defaults, *logger, scheduler,
                                             [] { return std::optional<QRect>(QRect(0, 24, 1512, 944)); }});
    }
    ~HelpCardManagerTest() override
    {
        // The manager goes first, while the services it refers to still exist. Its widgets may
        // only be marked for deletion by then, and since no event loop runs here, the posted
        // deletions have to be sent by hand.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList log() { return testing_support::loggedMessages(*logger); }
    // The trigger, and the look at the running applications it asks for done on the worker.
    void showIfNeeded()
    {
        manager->showIfNeeded(MenuBarIconHelpTrigger::manualLaunch, [this] { ++settingsOpened; });
        // Without the wait a test could move the clock before the worker is done, and its outcome
        // would depend on thread timing.
        work.waitUntilIdle();
    }
    void presentRescue()
    {
        MenuBarIconHelpManager::Card card;
        // The removal actions are what makes this a rescue card. Unlike showIfNeeded(),
        // presentCard() puts it up at once, with no recheck.
        card.removal = MenuBarIconRemovalActions{[this] { ++restores; }, [] {}};
        manager->presentCard(std::move(card));
    }
    QAbstractButton* button(const char* name) const
    {
        // Gives null when there is no card or no button of that name, so a result that is in doubt
        // has to be checked before it is clicked.
        return manager->panel() ? manager->panel()->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }

    testing_support::TempHome home;
    std::unique_ptr<LogManager> logger;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Takes the address of defaults, so it has to be declared after it.
    FakeStatusBar bar{&defaults};
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler}; // after the workspace it reads
    std::unique_ptr<MenuBarIconVisibility> visibility;
    FakeStatusBarWindow* window = nullptr;
    // Declared after everything it is given, so that even without the explicit reset it would be
    // destroyed before its services.
    std::unique_ptr<MenuBarIconHelpManager> manager;
    int settingsOpened = 0;
    int restores = 0;
};

TEST_F(HelpCardManagerTest, SuppressionIsReadFirstAndLogged)
{
    defaults.set(QString::fromLatin1(MenuBarIconHelpManager::kSuppressed.name), true);
    // A visible icon would be a reason of its own to show nothing. The message about suppression
    // therefore proves that the preference was looked at before the icon.
    window->setOcclusionVisible(true);
    showIfNeeded();
    EXPECT_THAT(log(),
                Contains(QStringLiteral(
                    "Menu bar help card: suppressed by user preference (trigger: manual launch with hidden icon)")));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(HelpCardManagerTest, AutoHidingMenuBarSchedulesNothing)
{
    bar.setAutoHidePreference(platform::Value(true));
    showIfNeeded();
    EXPECT_THAT(
        log(),
        Contains(QStringLiteral(
            "Menu bar help card: skipped, menu bar is set to auto-hide (trigger: manual launch with hidden icon)")));
    // Well past the 600 ms recheck, so a card that had been scheduled after all would be up by
    // now.
    scheduler.advance(1s);
    EXPECT_EQ(manager->panel(), nullptr);
}

TEST_F(HelpCardManagerTest, ShowsAfterTheRecheckOnlyWhenTheIconStaysHidden)
{
    showIfNeeded();
    // 599 + 1 ms hits the recheck exactly; a shorter or longer delay would fail one of the two
    // checks.
    scheduler.advance(599ms);
    EXPECT_EQ(manager->panel(), nullptr);
    scheduler.advance(1ms);
    ASSERT_NE(manager->panel(), nullptr);
    EXPECT_THAT(log(), Contains(QStringLiteral(
                           "Menu bar help card: showing (trigger: manual launch with hidden icon; under notch: no)")));
    // With the frame given in the constructor the card's left edge is 1512 - 114 - 372 = 1026. The
    // height depends on the content, so it is compared with itself here and only bounded in the
    // next check.
    EXPECT_EQ(manager->panel()->geometry(), QRect(1026, 24, 372, manager->panel()->height()));
    EXPECT_GT(manager->panel()->height(), 300) << "measured from its content";

    // Needed before the second request, because a normal card on screen would make the manager
    // ignore it.
    manager->dismissCard();
    showIfNeeded();
    // The icon appears between the request and the recheck, which is the short-lived hiding that
    // the delay is there to filter out.
    window->setOcclusionVisible(true);
    scheduler.advance(600ms);
    EXPECT_EQ(manager->panel(), nullptr);
    EXPECT_THAT(log(),
                Contains(QStringLiteral(
                    "Menu bar help card: skipped, occlusion was transient (trigger: manual launch with hidden icon)")));
}

TEST_F(HelpCardManagerTest, ASecondAskWhileANormalCardIsShownSchedulesNothing)
{
    showIfNeeded();
    scheduler.advance(600ms);
    MenuBarIconHelpPanel* first = manager->panel();
    ASSERT_NE(first, nullptr);
    // Compared with a count taken earlier and not with zero, because the card on screen keeps its
    // heartbeat timer pending.
    const std::size_t timers = scheduler.pendingTimers();
    showIfNeeded();
    EXPECT_EQ(scheduler.pendingTimers(), timers);
    scheduler.advance(600ms);
    EXPECT_EQ(manager->panel(), first);
}

TEST_F(HelpCardManagerTest, TheRescueCardGivesWayToTheNormalCardWhileTheIconIsHidden)
{
    presentRescue();
    ASSERT_TRUE(manager->isShowingRemovalRescue());
    EXPECT_EQ(manager->view()->variant(), MenuBarIconHelpVariant::rescue);
    showIfNeeded();
    scheduler.advance(600ms);
    ASSERT_NE(manager->view(), nullptr);
    EXPECT_FALSE(manager->isShowingRemovalRescue());
    // Neither a notch nor a known manager application is set up here, so the choice falls through
    // to the general manager variant.
    EXPECT_EQ(manager->view()->variant(), MenuBarIconHelpVariant::manager);
}

TEST_F(HelpCardManagerTest, TheCelebrationClosesItselfButNeverTheCardThatReplacedIt)
{
    window->setOcclusionVisible(true);
    manager->celebrateIconRestored();
    ASSERT_NE(manager->view(), nullptr);
    EXPECT_TRUE(manager->view()->state().found);
    // A card opened as a celebration stays for 3.5 s; one that turns into a celebration through
    // the heartbeat stays for 3 s.
    scheduler.advance(3499ms);
    EXPECT_NE(manager->panel(), nullptr);
    scheduler.advance(1ms);
    EXPECT_EQ(manager->panel(), nullptr);

    manager->celebrateIconRestored();
    scheduler.advance(1s);
    // Hidden again before the rescue card comes up, or that card's own heartbeat would see a
    // visible icon and start to celebrate.
    window->setOcclusionVisible(false);
    presentRescue();
    // The first card had 2.5 s left when it was replaced, so a dismissal that was still alive
    // would have fired long before this.
    scheduler.advance(10s);
    EXPECT_NE(manager->panel(), nullptr) << "the user's only way back to a removed icon stays";
    EXPECT_TRUE(manager->isShowingRemovalRescue());
}

TEST_F(HelpCardManagerTest, TheHeartbeatCelebratesAtTheSecondVisibleTickAndClosesThreeSecondsLater)
{
    showIfNeeded();
    scheduler.advance(600ms);
    ASSERT_NE(manager->view(), nullptr);
    // The icon was hidden until now, so the count starts at zero: the tick after one second makes
    // it 1 and the next makes it 2, which celebrates.
    window->setOcclusionVisible(true);
    scheduler.advance(1s);
    EXPECT_FALSE(manager->view()->state().found);
    scheduler.advance(1s);
    EXPECT_TRUE(manager->view()->state().found);
    EXPECT_THAT(log(), Contains(QStringLiteral("Menu bar help card: icon became visible, celebrating")));
    scheduler.advance(2999ms);
    EXPECT_NE(manager->panel(), nullptr);
    scheduler.advance(1ms);
    EXPECT_EQ(manager->panel(), nullptr);
}

// On the clock: the help card gives way to the celebration along the spring, the celebration's buttons come out once
// it has settled with nothing left ticking, and "Back" runs the change in reverse.
TEST_F(HelpCardManagerTest, TheCelebrationSpringsInOverTheHelpCardAndBack)
{
    // Separate from the fixture's scheduler, so moving the animation on doesn't also fire the
    // heartbeat or a dismissal.
    platform::ManualScheduler frames;
    AnimationTestClock clock{frames};
    MenuBarIconHelpManager::Card card;
    card.showsTestControls = true;
    // Keeps the heartbeat from celebrating by itself, so the button below is the only way into the
    // celebration.
    card.minTicksBeforeCelebrate = MenuBarIconHelpCardState::kNeverCelebrate;
    manager->presentCard(std::move(card));
    MenuBarIconHelpView* view = manager->view();
    ASSERT_TRUE(view && view->isVisible());

    button("showSuccessButton")->click();
    auto* celebration = view->findChild<QWidget*>(QStringLiteral("celebration"));
    ASSERT_NE(celebration, nullptr);
    EXPECT_TRUE(view->isChangingContent());
    EXPECT_FALSE(celebration->isVisible()) << "its picture stands in while it moves";
    const AnimationCurve spring = MenuBarIconHelpView::contentChangeCurve();
    clock.advance(80ms);
    // 80 ms is 0.08 s. Divided by the spring's duration it gives the share of time passed, which
    // the spring turns into progress and at() into opacities and scales.
    const HelpCardContentTransition expected =
        HelpCardContentTransition::at(spring.value(0.08 / spring.duration()), true);
    EXPECT_NEAR(view->contentTransition().enteringScale, expected.enteringScale, 1e-3);
    EXPECT_NEAR(view->contentTransition().leavingOpacity, expected.leavingOpacity, 1e-3);
    // Makes sure that the sample was taken in the middle of the change. Near the end the leaving
    // opacity would be 0 on both sides, and the comparison above would prove little.
    ASSERT_GT(expected.leavingOpacity, 0.05);

    clock.settle();
    EXPECT_FALSE(view->isChangingContent());
    EXPECT_TRUE(celebration->isVisible());
    EXPECT_FALSE(clock.clock().isTicking());

    button("backButton")->click();
    EXPECT_TRUE(view->isChangingContent());
    clock.settle();
    // Until this runs, contents marked for deletion are still children of the view, and the
    // searches below could find them instead of the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the contents that went
    EXPECT_FALSE(view->isChangingContent());
    EXPECT_TRUE(button("showSuccessButton") && button("showSuccessButton")->isVisible());
    // What ticks on is the help card's own pulse.
    EXPECT_TRUE(view->findChild<MenuBarMockView*>()->isPulsing());
}

// The ring's pulse swings on while the picture is shown and rests while it is hidden, so a hidden card ticks nothing.
TEST(MenuBarMockViewTest, ThePulseRunsOnlyWhileThePictureIsShown)
{
    platform::ManualScheduler frames;
    AnimationTestClock clock{frames};
    MenuBarMockView mock(MenuBarIconHelpView::ambrelGreen());
    mock.show();
    // Half of the 1.2 s swing, so the expected opacity lies between the resting and the pulsed
    // value at the share the curve gives for 0.5.
    clock.advance(600ms);
    const AnimationCurve pulse = AnimationCurve::easeInOut(1.2);
    EXPECT_NEAR(mock.ringOpacity(),
                MenuBarMockView::kRestingOpacity +
                    (MenuBarMockView::kPulsedOpacity - MenuBarMockView::kRestingOpacity) * pulse.value(0.5),
                1e-3);
    mock.hide();
    // One more frame, in which the clock can notice that nothing is left to animate.
    clock.advance(16ms);
    EXPECT_FALSE(clock.clock().isTicking());
    // Hiding puts the ring back to its resting opacity; it doesn't stay where the swing was
    // stopped.
    EXPECT_DOUBLE_EQ(mock.ringOpacity(), MenuBarMockView::kRestingOpacity);
    // isPulsing() tells whether the picture is meant to pulse, not whether it is ticking now, and
    // this is what lets show() start it again.
    EXPECT_TRUE(mock.isPulsing()) << "the card's state stays";
    mock.show();
    clock.advance(16ms);
    EXPECT_TRUE(clock.clock().isTicking());
}

TEST_F(HelpCardManagerTest, ClosingACardCancelsItsTimers)
{
    showIfNeeded();
    scheduler.advance(600ms);
    window->setOcclusionVisible(true);
    // Two heartbeats with the icon visible start the celebration, which also sets the 3 s
    // dismissal that must not reach the next card.
    scheduler.advance(2s);
    ASSERT_TRUE(manager->view()->state().found);
    // The icon goes again (dragged off) and the rescue card replaces the celebrating one.
    window->setOcclusionVisible(false);
    presentRescue();
    scheduler.advance(5s);
    EXPECT_TRUE(manager->isShowingRemovalRescue()) << "the old card's 3 s dismissal died with it";
    manager->dismissCard();
    // Zero covers both kinds of timer, the heartbeat of the card just dismissed and anything left
    // by the one it replaced.
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "no heartbeat outlives its card";
}

TEST_F(HelpCardManagerTest, ButtonsReachTheirActions)
{
    presentRescue();
    ASSERT_NE(button("trailingButton"), nullptr);
    button("trailingButton")->click();
    EXPECT_EQ(restores, 1);
    EXPECT_NE(manager->panel(), nullptr) << "restoring is the shell's business";

    showIfNeeded();
    scheduler.advance(600ms);
    // Calls the callback that was handed over with showIfNeeded(). Opening the settings doesn't
    // close the card, and the next click relies on that.
    button("leadingButton")->click();
    EXPECT_EQ(settingsOpened, 1);
    button("suppressButton")->click();
    EXPECT_EQ(manager->panel(), nullptr);
    // The same key that a request reads first, so from now on the card stays away.
    EXPECT_TRUE(defaults.boolForKey(QString::fromLatin1(MenuBarIconHelpManager::kSuppressed.name)));
    EXPECT_THAT(log(), Contains(QStringLiteral("Menu bar help card: user chose don't show again")));
}

TEST_F(HelpCardManagerTest, ANamedManagerIsOfferedAndOpened)
{
    // The capitals in this bundle id are unusual on purpose to the test: the manager has to be
    // recognised all the same.
    const std::int64_t pid = workspace.addApp(QStringLiteral("COM.SurteesStudios.Bartender"));
    workspace.setBundlePath(pid, QStringLiteral("/Applications/Bartender 5.app"));
    showIfNeeded();
    scheduler.advance(600ms);
    ASSERT_EQ(manager->view()->variant(), MenuBarIconHelpVariant::namedManager);
    ASSERT_NE(button("trailingButton"), nullptr);
    // The title leaves out the 5 from the bundle's file name, so the name shown isn't simply taken
    // from the path.
    EXPECT_EQ(button("trailingButton")->text(), QStringLiteral("Open Bartender"));
    button("trailingButton")->click();
    // The click's work passes between the worker and the scheduler, so the two are drained in turn
    // before the opened applications are read.
    work.waitUntilIdle();
    scheduler.runPending();
    work.waitUntilIdle();
    EXPECT_EQ(workspace.openedApplications(), std::vector<QString>{QStringLiteral("/Applications/Bartender 5.app")});
    EXPECT_THAT(log(), Contains(QStringLiteral("Menu bar help card: opening Bartender")));
}

TEST_F(HelpCardManagerTest, ACardStartedCelebratingIsOnlyAsTallAsTheCelebration)
{
    manager->celebrateIconRestored();
    // Measured before the dismissal, since there is no panel to ask afterwards.
    const int celebrating = manager->panel()->height();
    manager->dismissCard();
    showIfNeeded();
    scheduler.advance(600ms);
    const int helpCard = manager->panel()->height();
    EXPECT_LT(celebrating, helpCard);
    window->setOcclusionVisible(true);
    scheduler.advance(2s);
    ASSERT_TRUE(manager->view()->state().found);
    // The window doesn't shrink under the change of contents; only a card that opens as a
    // celebration is measured for it.
    EXPECT_EQ(manager->panel()->height(), helpCard) << "a card that turns into the celebration keeps its height";
}

} // namespace
