// The first-run window of the real application, built in this process over a real `ambrel-sim`, driven as a user
// does: the pager stores every choice at Finish, keeps the device alerts stored before it, and a login item the
// simulated Mac refuses ends as "openAtLogin" false with one notice in the simulated notification centre.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "app/OnboardingManager.h"
#include "battery/AlertManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/onboarding/AmbrelCompletionPage.h"
#include "ui/onboarding/OnboardingActionsCard.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/StartAtLoginNudgePopover.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace battery;
using namespace onboarding;
using namespace overlays;
using namespace kit;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;

// The simulator runs as its own process for the whole test, while each test builds the application
// as a local variable. The application is therefore destroyed at the end of the test body, before
// TearDown stops the simulator it talks to.
class OnboardingEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }
    void TearDown() override { testing_support::stop(sim_); }

    // The notifications the simulated notification centre holds whose title is `title`.
    QJsonArray notificationsTitled(const QString& title) const
    {
        // Each call runs a new ambrel-sim command in the test home's environment, so it asks the
        // simulator of this test. A timeout or output that isn't a JSON array gives an empty
        // array, the same as no match, so wait for a non-empty result before counting.
        QProcess p;
        p.setProcessEnvironment(home_.environment());
        p.start(testing_support::programPath(QStringLiteral("ambrel-sim")), {QStringLiteral("notifications")});
        QJsonArray matching;
        if (!p.waitForFinished(10000)) return matching;
        for (const QJsonValue& n : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
            if (n.toObject().value(QStringLiteral("title")).toString() == title) matching.append(n);
        return matching;
    }

    // Waits for the first-run window and answers its pager.
    OnboardingView* pager(InProcessApp& ambrel)
    {
        // Set again on each poll, so it never keeps a view from a window that has gone. The wait's
        // own result is dropped: after 10 s without a window the caller gets null and must check
        // for it.
        OnboardingView* found = nullptr;
        testing_support::waitFor(
            [&] {
                QWidget* window = ambrel.app->onboardingManager().onboardingWindow();
                found = window ? window->findChild<OnboardingView*>() : nullptr;
                return found != nullptr;
            },
            10000);
        return found;
    }

    // Declared before the process, so it is destroyed after it.
    SystemHome home_;
    QProcess sim_;
};

TEST_F(OnboardingEndToEndTest, ARefusedLoginItemEndsAsOffWithOneNoticeAndOnboardingStillCompletes)
{
    // The refusal has to be in place before the pager finishes, since that is when the login item
    // is registered.
    ASSERT_EQ(
        home_.simulator({QStringLiteral("set"), QStringLiteral("loginItem.registerFails"), QStringLiteral("true")}), 0);
    // Declared before the application because the callback holds a reference to it: the
    // application goes first at the end of the test.
    std::vector<ToastContent> toasts;
    InProcessApp ambrel(home_, [&toasts](const ToastContent& toast) { toasts.push_back(toast); });
    ASSERT_TRUE(ambrel.error.isEmpty()) << ambrel.error.toStdString();
    OnboardingView* view = pager(ambrel);
    ASSERT_NE(view, nullptr) << home_.logTail();
    // A QPointer turns null if the window is deleted on closing, so the check after Finish can't
    // read a dangling pointer.
    QPointer<QWidget> window = ambrel.app->onboardingManager().onboardingWindow();

    // A device alert stored before onboarding.
    AlertManager& store = ambrel.app->alertManager();
    BatteryAlert mouse;
    mouse.id = QUuid::createUuid();
    mouse.percentage = 10;
    mouse.deviceIdentifier = QStringLiteral("mouse-1");
    // Works on a copy with the new alert appended, then sets the whole list, so alerts already in
    // the store stay. This happens while the pager is open, so Finish has to keep an alert it
    // didn't create.
    std::vector<BatteryAlert> stored = store.batteryAlerts();
    stored.push_back(mouse);
    store.setBatteryAlerts(stored);
    store.saveAlerts();

    view->findChild<SettingsSwitch*>(QStringLiteral("startAtLoginSwitch"))->click();
    // The third press is Finish. The button is looked up for each press, so the loop doesn't
    // depend on one button object lasting across page changes.
    for (int press = 0; press < 3; ++press)
        view->findChild<QAbstractButton*>(QStringLiteral("onboardingPrimary"))->click();

    // Closed means that the manager has let go of the window and the widget is either deleted or
    // hidden.
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            return ambrel.app->onboardingManager().onboardingWindow() == nullptr &&
                   (window.isNull() || !window->isVisible());
        },
        10000))
        << "the window closes";
    EXPECT_TRUE(ambrel.app->onboardingManager().isOnboardingCompleted());
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("❌ Failed to register login item from onboarding: "), 10000))
        << home_.logTail();
    platform::UserDefaults& defaults = ambrel.machine->standardUserDefaults();
    // Waits for a stored value first, so that the false checked next is one that was written and
    // not just a key that is absent.
    ASSERT_TRUE(
        testing_support::waitFor([&] { return defaults.hasStoredValue(QStringLiteral("openAtLogin")); }, 10000));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("openAtLogin")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("hasCompletedOnboarding")));
    // The first wait ends as soon as one notice is there; the count after it then catches a
    // duplicate.
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !notificationsTitled(QStringLiteral("Start at Login is off")).isEmpty(); }, 10000));
    EXPECT_EQ(notificationsTitled(QStringLiteral("Start at Login is off")).size(), 1);

    const auto& alerts = store.batteryAlerts();
    // Four alerts come first, from 3 % at index 0 to 80 % at index 3, and the mouse alert stays
    // whole at index 4, which makes five.
    ASSERT_EQ(alerts.size(), 5u);
    EXPECT_EQ(alerts[0].percentage, 3);
    EXPECT_EQ(alerts[3].percentage, 80);
    EXPECT_EQ(alerts[4], mouse);
    EXPECT_FALSE(toasts.empty()) << "the first toast";

    // Asks the simulated Mac itself, so the stored "openAtLogin" is compared with the real state
    // of the login item.
    const QJsonObject status = home_.simulatorJson({QStringLiteral("status")});
    EXPECT_EQ(status.value(QStringLiteral("loginItem")).toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("notRegistered"));
}

} // namespace
