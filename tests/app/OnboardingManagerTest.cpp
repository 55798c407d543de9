#include "app/OnboardingManager.h"

#include "ShellHarness.h"
#include "app/RegisteredDefaults.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/IOBluetoothKVCSource.h"
#include "fakes/FakeApplicationActivation.h"
#include "support/DeviceServiceFixture.h"
#include "support/TestLogEnvironment.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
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
    OnboardingTest() : run_(shell_.start())
    {
        run_.construct();
        manager_ = std::make_unique<OnboardingManager>(
            OnboardingManager::Services{run_.app->battery(), run_.app->alertManager(), devices_.service,
                                        run_.defaults(), run_.scheduler, activation_, *run_.log, followUps()});
    }
    ~OnboardingTest() override { manager_.reset(); }

    OnboardingManager::FollowUps followUps()
    {
        return {[this] { events_ << QStringLiteral("signal"); }, [this] { events_ << QStringLiteral("whatsNewSeen"); },
                [this](MenuBarIconHelpTrigger trigger, std::function<void()> openSettings) {
                    events_ << (trigger == MenuBarIconHelpTrigger::onboardingCompleted
                                    ? QStringLiteral("help(onboardingCompleted)")
                                    : QStringLiteral("help(other)"));
                    openSettings_ = std::move(openSettings);
                },
                [this] { events_ << QStringLiteral("settings"); }, [this] { events_ << QStringLiteral("updater"); }};
    }

    ShellHarness shell_;
    ShellRun& run_;
    // The device service's own log, so the manager's lines stay apart from the readers'.
    LogManager devicesLog_{testing_support::memoryLogEnvironment()};
    DeviceServiceFixture devices_{run_.defaults(), run_.scheduler, devicesLog_};
    FakeApplicationActivation activation_;
    QStringList events_;
    std::function<void()> openSettings_;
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
    QPointer<QWidget> first = manager_->onboardingWindow();
    run_.newLogLines();
    manager_->showOnboarding();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "only one onboarding window at a time";
    ASSERT_NE(manager_->onboardingWindow(), nullptr);
    EXPECT_THAT(run_.newLogLines(), ElementsAre(QStringLiteral("Closing onboarding window..."),
                                                QStringLiteral("Showing onboarding window...")));
}

TEST_F(OnboardingTest, AWindowTheUserClosedIsRebuiltByTheNextReFront)
{
    manager_->showOnboarding();
    manager_->reFrontOnboardingWindow();
    EXPECT_THAT(run_.logLines(),
                Contains(QStringLiteral("Re-fronting existing onboarding window (user reopened app)")));
    EXPECT_EQ(activation_.activations, 2);

    manager_->onboardingWindow()->close();
    EXPECT_EQ(manager_->onboardingWindow(), nullptr);
    EXPECT_NE(manager_->windowDelegate(), nullptr) << "the delegate stays";
    EXPECT_THAT(run_.logLines(), Contains(QStringLiteral("Onboarding window was closed by user")));
    EXPECT_FALSE(manager_->isOnboardingCompleted()) << "closing is not completing";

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
    devices_.service.setIsEnabled(false);
    manager_->completeOnboarding();
    EXPECT_FALSE(devices_.service.kvcSource().isStarted());
}

TEST_F(OnboardingTest, TheAboutPageIsAskedForOnlyWhenTheUserTakesTheHelpCardsSettingsAction)
{
    manager_->completeOnboarding();
    run_.scheduler.advance(OnboardingManager::kIconHelpDelay);
    ASSERT_TRUE(openSettings_);
    EXPECT_FALSE(run_.defaults().hasStoredValue(key(opensettingsonce::kAbout.name)));
    EXPECT_THAT(events_, Not(Contains(QStringLiteral("settings"))));

    openSettings_();
    EXPECT_TRUE(run_.defaults().boolForKey(key(opensettingsonce::kAbout.name)));
    EXPECT_THAT(events_, Contains(QStringLiteral("settings")));
}

TEST_F(OnboardingTest, TheFlagFollowsEveryWriterOfTheStoredKey)
{
    std::vector<bool> published;
    QObject::connect(manager_.get(), &OnboardingManager::isOnboardingCompletedChanged,
                     [&published](bool completed) { published.push_back(completed); });
    run_.defaults().set(key(onboardingsettings::kHasCompletedOnboarding.name), true); // the onboarding pages
    manager_->setOnboardingCompleted(false);                                          // the developer tools' reset
    EXPECT_FALSE(run_.defaults().boolForKey(key(onboardingsettings::kHasCompletedOnboarding.name)));
    EXPECT_EQ(published, (std::vector<bool>{true, false}));
}

} // namespace
