/*
 * Follows onboarding from the first show of its window to completion, at two levels. One fixture
 * puts its own OnboardingManager over the harness's services and records the follow-ups in a list,
 * so a test can move the scheduler's clock by hand and read what ran and when. The other launches
 * the whole application and presses the pager's real buttons, then reads what reached the
 * defaults, the alert store and the recorded toasts, sounds and notifications. Both work on a
 * ShellRun that shares its log and defaults with the code under test, so tests that compare log
 * lines exactly first drain the earlier ones with newLogLines().
 */
#include "app/OnboardingManager.h"

#include "ShellHarness.h"
#include "app/RegisteredDefaults.h"
#include "battery/AlertManager.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/IOBluetoothKVCSource.h"
#include "fakes/FakeApplicationActivation.h"
#include "foundation/OnboardingSettingKeys.h"
#include "support/DeviceServiceFixture.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/onboarding/AmbrelCompletionPage.h"
#include "ui/onboarding/OnboardingActionsCard.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/StartAtLoginNudgePopover.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace foundation;
using namespace battery;

using namespace std::chrono_literals;
using namespace onboarding;
using namespace settings;
using namespace menubar;
using namespace kit;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A manager of its own over the application's battery service and alert manager, with every follow-up recorded in
// the order it runs.
class OnboardingTest : public testing::Test {
protected:
    // construct() has to run before the manager is made, because battery() and alertManager() are
    // taken from the application it builds.
    OnboardingTest() : run_(shell_.start())
    {
        run_.construct();
        manager_ = std::make_unique<OnboardingManager>(
            OnboardingManager::Services{run_.app->battery(), run_.app->alertManager(), devices_.service,
                                        run_.defaults(), run_.scheduler, activation_, *run_.log, followUps()});
    }
    // Drops the manager while the device fixture, the event list and the stored callback are still
    // alive, since its follow-ups write into this object.
    ~OnboardingTest() override { manager_.reset(); }

    // The callbacks are matched by position, not by name: signal, What's New, icon help, settings,
    // updater. Swapping two of the same signature would still compile and would record the wrong
    // name.
    OnboardingManager::FollowUps followUps()
    {
        return {[this] { events_ << QStringLiteral("signal"); }, [this] { events_ << QStringLiteral("whatsNewSeen"); },
                [this](MenuBarIconHelpTrigger trigger, std::function<void()> openSettings) {
                    events_ << (trigger == MenuBarIconHelpTrigger::onboardingCompleted
                                    ? QStringLiteral("help(onboardingCompleted)")
                                    : QStringLiteral("help(other)"));
                    // Kept instead of run, so that a test decides whether the user takes the
                    // settings action of the help card.
                    openSettings_ = std::move(openSettings);
                },
                [this] { events_ << QStringLiteral("settings"); }, [this] { events_ << QStringLiteral("updater"); }};
    }

    // Members are built in the order they are declared: run_ refers to what shell_.start()
    // returns, and devices_ needs the defaults and scheduler of run_ as well as devicesLog_.
    // Moving one of them up would hand out a reference to something not yet built.
    ShellHarness shell_;
    ShellRun& run_;
    // The device service's own log, so the manager's lines stay apart from the readers'.
    LogManager devicesLog_{testing_support::memoryLogEnvironment()};
    DeviceServiceFixture devices_{run_.defaults(), run_.scheduler, devicesLog_};
    FakeApplicationActivation activation_;
    QStringList events_;
    std::function<void()> openSettings_;
    // Declared last, as it depends on the members above; it is filled in the constructor's body,
    // once the application exists.
    std::unique_ptr<OnboardingManager> manager_;
};

TEST_F(OnboardingTest, TheWindowIsAFixedFloatingWindowWithOnlyACloseButton)
{
    manager_->showOnboarding();
    QWidget* window = manager_->onboardingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(950, 630));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "no resizing";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Ambrel"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(activation_.activations, 1) << "the application comes forward with it";
}

TEST_F(OnboardingTest, ShowingAgainClosesTheFirstWindowWithoutItsCloseNotice)
{
    manager_->showOnboarding();
    // A QPointer turns null when its widget is destroyed, which a raw pointer could not show.
    QPointer<QWidget> first = manager_->onboardingWindow();
    // Drains the lines of the first show, so the exact comparison below sees just those of the
    // second.
    run_.newLogLines();
    manager_->showOnboarding();
    // A widget released with deleteLater() lives until its DeferredDelete event is delivered. A
    // null receiver delivers these events for all objects, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "only one onboarding window at a time";
    ASSERT_NE(manager_->onboardingWindow(), nullptr);
    // ElementsAre allows no further line, so "Onboarding window was closed by user" must be
    // absent: replacing a window does not count as the user closing it.
    EXPECT_THAT(run_.newLogLines(), ElementsAre(QStringLiteral("Closing onboarding window..."),
                                                QStringLiteral("Showing onboarding window...")));
}

TEST_F(OnboardingTest, AWindowTheUserClosedIsRebuiltByTheNextReFront)
{
    manager_->showOnboarding();
    // With a window already up, the call brings that one forward. The show made the first
    // activation and this makes the second, hence the count of 2 below.
    manager_->reFrontOnboardingWindow();
    EXPECT_THAT(run_.logLines(),
                Contains(QStringLiteral("Re-fronting existing onboarding window (user reopened app)")));
    EXPECT_EQ(activation_.activations, 2);

    // close() takes the path of the title bar's button, so the manager hears of it through its
    // delegate and lets go of the window, while the completion flag stays false.
    manager_->onboardingWindow()->close();
    EXPECT_EQ(manager_->onboardingWindow(), nullptr);
    EXPECT_NE(manager_->windowDelegate(), nullptr) << "the delegate stays";
    EXPECT_THAT(run_.logLines(), Contains(QStringLiteral("Onboarding window was closed by user")));
    EXPECT_FALSE(manager_->isOnboardingCompleted()) << "closing is not completing";

    // The same call now finds no window and an unset flag, and so builds a new one. After
    // completeOnboarding() below, the set flag makes it do nothing.
    manager_->reFrontOnboardingWindow();
    EXPECT_NE(manager_->onboardingWindow(), nullptr) << "a new window starts the pages afresh";

    manager_->completeOnboarding();
    manager_->reFrontOnboardingWindow();
    EXPECT_EQ(manager_->onboardingWindow(), nullptr) << "nothing to bring back once done";
}

TEST_F(OnboardingTest, CompletingStoresTheFlagAndRunsItsStepsInOrderAndOnTime)
{
    manager_->showOnboarding();
    run_.newLogLines();
    // No time passes on the scheduler before the checks that follow, so the flag, the closed
    // window, the device start and the first two follow-ups must all be done when this call
    // returns.
    manager_->completeOnboarding();
    EXPECT_TRUE(run_.defaults().boolForKey(key(onboardingsettings::kHasCompletedOnboarding.name)));
    EXPECT_TRUE(manager_->isOnboardingCompleted());
    EXPECT_EQ(manager_->onboardingWindow(), nullptr);
    EXPECT_TRUE(devices_.service.kvcSource().isStarted()) << "the classic poller waited for onboarding";
    EXPECT_THAT(events_, ElementsAre(QStringLiteral("signal"), QStringLiteral("whatsNewSeen")));
    EXPECT_THAT(run_.newLogLines(), ElementsAre(QStringLiteral("Onboarding completed"),
                                                QStringLiteral("Marked current version as seen for What's New"),
                                                QStringLiteral("Closing onboarding window...")))
        << "the delegate is detached before the window closes";

    // The delays are pinned to the millisecond. At 1499 ms only the two immediate events exist,
    // and at 1500 the help card is asked for. Another 3499 makes 4999 with still three events, and
    // one more reaches 5000 and the updater. Had the updater's delay been counted from the help
    // card, it would come at 6500.
    run_.scheduler.advance(1499ms);
    EXPECT_EQ(events_.size(), 2);
    run_.scheduler.advance(1ms);
    EXPECT_EQ(events_.last(), QStringLiteral("help(onboardingCompleted)"));
    run_.scheduler.advance(3499ms);
    EXPECT_EQ(events_.size(), 3);
    run_.scheduler.advance(1ms);
    EXPECT_EQ(events_.last(), QStringLiteral("updater")) << "5 s after completion, counted from the same moment";
}

TEST_F(OnboardingTest, DeviceMonitoringSwitchedOffStartsNoBluetooth)
{
    // The switch is off before completion, so the call that starts the classic poller in the
    // previous test has to leave it alone here.
    devices_.service.setIsEnabled(false);
    manager_->completeOnboarding();
    EXPECT_FALSE(devices_.service.kvcSource().isStarted());
}

TEST_F(OnboardingTest, TheAboutPageIsAskedForOnlyWhenTheUserTakesTheHelpCardsSettingsAction)
{
    manager_->completeOnboarding();
    // Advancing by the manager's own constant is enough to have the help follow-up run and hand
    // over its callback.
    run_.scheduler.advance(OnboardingManager::kIconHelpDelay);
    // An assertion and not an expectation, because calling an empty std::function further down
    // would throw.
    ASSERT_TRUE(openSettings_);
    // Asks whether a value is stored at all: boolForKey() would also answer false for a key that
    // was never written, and could not tell the two apart.
    EXPECT_FALSE(run_.defaults().hasStoredValue(key(opensettingsonce::kAbout.name)));
    EXPECT_THAT(events_, Not(Contains(QStringLiteral("settings"))));

    // Plays the user's choice on the help card. This one call has to produce both the stored About
    // request and the settings follow-up.
    openSettings_();
    EXPECT_TRUE(run_.defaults().boolForKey(key(opensettingsonce::kAbout.name)));
    EXPECT_THAT(events_, Contains(QStringLiteral("settings")));
}

TEST_F(OnboardingTest, TheFlagFollowsEveryWriterOfTheStoredKey)
{
    std::vector<bool> published;
    QObject::connect(manager_.get(), &OnboardingManager::isOnboardingCompletedChanged,
                     [&published](bool completed) { published.push_back(completed); });
    // Writes the defaults directly and bypasses the manager, so the published true proves that it
    // observes the key.
    run_.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), true); // the onboarding pages
    manager_->setOnboardingCompleted(false);                                          // the developer tools' reset
    EXPECT_FALSE(run_.defaults().boolForKey(key(onboardingsettings::kHasCompletedOnboarding.name)));
    // Exactly one notice for each change. The manager's own setter also writes the observed key,
    // and a second false here would mean that it published the same change twice.
    EXPECT_EQ(published, (std::vector<bool>{true, false}));
}

// The application's own onboarding window, driven as a user does: its whole content is the pager.
class OnboardingWindowTest : public testing::Test {
protected:
    // The 62 passed to start() is the level that the last toast has to show once onboarding is
    // finished.
    OnboardingWindowTest() : run_(shell_.start(62))
    {
        run_.launch();
        run_.settleBatteryReads();
    }

    // Looked up afresh on each call, since the window goes away when onboarding is closed or
    // completed; the answer is null when there is no window or it holds no pager.
    OnboardingView* pager()
    {
        QWidget* window = run_.app->onboardingManager().onboardingWindow();
        return window ? window->findChild<OnboardingView*>() : nullptr;
    }
    // Finds a button by its object name. It needs an open window, because pager() is used without
    // a null check. A failed assertion leaves just this helper, and the calling test runs on.
    void click(const char* name)
    {
        auto* button = pager()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    ShellHarness shell_;
    ShellRun& run_;
};

TEST_F(OnboardingWindowTest, AScriptedRunStoresEveryChoiceKeepsDeviceAlertsAndClosesTheWindow)
{
    // A device alert stored before onboarding, as a re-run from the developer tools finds it.
    AlertManager& store = run_.app->alertManager();
    // The device identifier is what sets this alert apart from the Mac's own, which Finish
    // replaces.
    BatteryAlert mouse;
    mouse.id = QUuid::createUuid();
    mouse.percentage = 10;
    mouse.deviceIdentifier = QStringLiteral("mouse-1");
    // A copy to append to, so the alerts already in the store stay in the list that is written
    // back.
    std::vector<BatteryAlert> stored = store.batteryAlerts();
    stored.push_back(mouse);
    store.setBatteryAlerts(stored);
    store.saveAlerts();

    QWidget* window = run_.app->onboardingManager().onboardingWindow();
    ASSERT_NE(window, nullptr) << "a first launch shows onboarding";
    ASSERT_NE(pager(), nullptr);
    EXPECT_EQ(pager()->size(), window->size()) << "the pager is the window's whole content";
    EXPECT_EQ(colorSchemeOf(pager()), ColorScheme::dark);
    QPointer<QWidget> shown = window;

    // The completion message goes to standard output, so the capture has to begin before the
    // clicks and end after the last one.
    testing::internal::CaptureStdout();
    // Two clicks turn the pages and the third is Finish. Start at login is off, so it is answered
    // with the nudge and does not complete.
    click("onboardingPrimary");
    click("onboardingPrimary");
    click("onboardingPrimary");
    ASSERT_TRUE(pager()->showStartAtLoginNudge()) << "the first Finish offers the nudge";
    AnchoredPopover* nudge = pager()->completionPage()->actionsCard()->nudge();
    ASSERT_NE(nudge, nullptr);
    qobject_cast<StartAtLoginNudgePopover*>(nudge->content())->notNowButton()->click();
    EXPECT_NE(run_.app->onboardingManager().onboardingWindow(), nullptr) << "Not Now does not finish";
    // The nudge is offered once: after Not Now, the same button completes onboarding.
    click("onboardingPrimary");
    const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
    // Delivers the pending deletions, without which the QPointer to the window could still be set
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run_.settleBatteryReads();

    EXPECT_TRUE(output.contains(QStringLiteral("🎉 Ambrel onboarding completed!"))) << output.toStdString();
    EXPECT_TRUE(run_.app->onboardingManager().isOnboardingCompleted());
    EXPECT_TRUE(run_.defaults().boolForKey(key(onboardingsettings::kHasCompletedOnboarding.name)));
    EXPECT_EQ(run_.app->onboardingManager().onboardingWindow(), nullptr);
    EXPECT_TRUE(shown.isNull()) << "the window is gone";
    EXPECT_FALSE(run_.defaults().boolForKey(QStringLiteral("openAtLogin")));

    // Finish writes four Mac alerts and keeps the device's, which makes five. The list is ordered
    // with the Mac's first: 3, 5, 15 and 80, then the mouse at index 4.
    const auto& alerts = store.batteryAlerts();
    ASSERT_EQ(alerts.size(), 5u);
    const std::int64_t thresholds[] = {3, 5, 15, 80};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(alerts[i].percentage, thresholds[i]);
        EXPECT_TRUE(alerts[i].isMacAlert());
    }
    // Of the four, the one at 80 is of the charged type.
    EXPECT_EQ(alerts[3].type, AlertType::charged);
    EXPECT_EQ(alerts[4], mouse) << "the device alert stays";

    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(run_.presentation.toasts.empty());
    EXPECT_EQ(run_.presentation.toasts.back().level, 62);
    // The toast carries no alert, so it was not one of the stored alerts that raised it.
    EXPECT_FALSE(run_.presentation.toasts.back().alert.has_value());
    EXPECT_THAT(run_.sounds->events, Contains(QStringLiteral("play ambrel-charging.wav")));
    EXPECT_TRUE(run_.presentation.notifications.empty());
}

TEST_F(OnboardingWindowTest, ClosingTheWindowWithoutFinishStoresNoneOfTheChoices)
{
    // Taken by value, so that later changes to the store cannot show up in the list it is compared
    // with.
    const std::vector<BatteryAlert> before = run_.app->alertManager().batteryAlerts();
    // Turns start at login on, then goes two pages ahead and closes before Finish. The choice
    // lives in the pages until then, so the key must not even be stored as false.
    pager()->findChild<SettingsSwitch*>(QStringLiteral("startAtLoginSwitch"))->click();
    click("onboardingPrimary");
    click("onboardingPrimary");
    run_.app->onboardingManager().onboardingWindow()->close();
    run_.settleBatteryReads();
    EXPECT_FALSE(run_.app->onboardingManager().isOnboardingCompleted());
    EXPECT_EQ(run_.app->alertManager().batteryAlerts(), before);
    EXPECT_FALSE(run_.defaults().hasStoredValue(QStringLiteral("openAtLogin")));
    EXPECT_FALSE(run_.defaults().hasStoredValue(QStringLiteral("menuBarIconType")))
        << "the registered style answers the key, so the page leaves it";
    EXPECT_TRUE(run_.presentation.toasts.empty());
}

TEST_F(OnboardingWindowTest, AStartAtLoginTheSystemRefusesIsStoredAsOffAndToldOnce)
{
    // This platform has no login items: every registration is refused.
    auto* switcher = pager()->findChild<SettingsSwitch*>(QStringLiteral("startAtLoginSwitch"));
    ASSERT_NE(switcher, nullptr);
    // With the switch on there is no nudge to answer, so the third click below completes at once.
    switcher->click();
    click("onboardingPrimary");
    click("onboardingPrimary");
    click("onboardingPrimary");
    run_.settleBatteryReads();
    EXPECT_TRUE(run_.app->onboardingManager().isOnboardingCompleted()) << "no nudge with start at login on";
    // The two checks belong together: the value reads false, and it is really stored. A key left
    // unwritten would pass the first one alone.
    EXPECT_FALSE(run_.defaults().boolForKey(QStringLiteral("openAtLogin")));
    EXPECT_TRUE(run_.defaults().hasStoredValue(QStringLiteral("openAtLogin")));
    // Exactly one notification; the assertion also guards the index below.
    ASSERT_EQ(run_.presentation.notifications.size(), 1u);
    EXPECT_EQ(run_.presentation.notifications[0].title, QStringLiteral("Start at Login is off"));
    EXPECT_THAT(run_.logLines(), Contains(QStringLiteral("❌ Failed to register login item from onboarding: Login "
                                                         "items are not available.")));
}

} // namespace
