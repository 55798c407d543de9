/*
 * Runs SoftwareUpdateManager over fakes of the updater, the app's activation, the notification
 * permission and the notification centre, and checks what it asks of each. A test builds the
 * manager through manager(), then plays the other sides itself: showUpdate() and finishSession()
 * for the updater, answer() for the permission prompt, advance() for the clock. Results are read
 * from what the fakes recorded, from the defaults store and from the log. The manager acts as soon
 * as it is built, so stored values and switches on the fakes have to be set before the first
 * manager() call.
 */
#include "app/SoftwareUpdateManager.h"

#include "fakes/FakeApplicationActivation.h"
#include "fakes/FakeNotificationAuthorization.h"
#include "fakes/FakeUpdater.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/UserNotificationCenter.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace app;
using namespace foundation;

using namespace std::chrono_literals;
using platform::ActivationPolicy;
using testing::Contains;

namespace {

// Keeps requests in the order they were posted and never merges them, so a post that reuses an
// identifier still adds an entry. Replacement is therefore tested by comparing identifiers, not by
// the count.
class RecordingNotifications final : public platform::UserNotificationCenter {
public:
    void add(const platform::UserNotificationRequest& request) override { requests.push_back(request); }
    std::vector<platform::UserNotificationRequest> requests;
};

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The driver over fakes, created on demand as the process services create it.
class SoftwareUpdateTest : public testing::Test {
protected:
    // Members are built in declaration order, so home_ and scheduler_ have to stand above
    // platform_, and home_ above log_, because their initialisers use them.
    SoftwareUpdateTest()
        : platform_(home_.paths(), scheduler_, {}),
          log_(testing_support::testLogEnvironment(home_.paths().applicationSupport()))
    {
    }
    ~SoftwareUpdateTest() override
    {
        // The manager goes first, while the log and the fakes it was given still exist. The log is
        // then drained while home_, whose path it was built on, has not yet been destroyed.
        manager_.reset();
        log_.drain();
    }

    platform::UserDefaults& defaults() { return platform_.standardUserDefaults(); }
    // Builds the manager on the first call and returns that same one until manager_ is reset.
    // After a reset the next call makes a new manager over the same defaults and fakes, which acts
    // like a second start of the app.
    SoftwareUpdateManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<SoftwareUpdateManager>(SoftwareUpdateManager::Services{
                updater_, activation_, authorization_, notifications_, defaults(), scheduler_, log_});
        return *manager_;
    }

    testing_support::TempHome home_;
    platform::ManualScheduler scheduler_;
    platform::Platform platform_;
    LogManager log_;
    FakeUpdater updater_;
    FakeApplicationActivation activation_;
    FakeNotificationAuthorization authorization_;
    RecordingNotifications notifications_;
    std::unique_ptr<SoftwareUpdateManager> manager_;
};

TEST_F(SoftwareUpdateTest, StartsTheUpdaterAtOnceWithGentleRemindersAndTheBundlesFeed)
{
    manager();
    // Read without advancing the scheduler, so a start that was merely queued would fail here.
    EXPECT_EQ(updater_.startCalls, 1);
    ASSERT_TRUE(updater_.configuration());
    EXPECT_TRUE(updater_.configuration()->supportsGentleReminders);
    EXPECT_FALSE(updater_.configuration()->feedURLOverride) << "no feed overrides the bundle's";
}

TEST_F(SoftwareUpdateTest, TheFirstLaunchFlagIsStoredOnlyWhenAbsentAndTheLastCheckTimeNeverSurvives)
{
    struct Case {
        const char* name;
        std::optional<platform::Value> stored;
        platform::Value expected;
    };
    // Presence alone decides: an absent flag becomes true, a stored false stays false, and the
    // string "yes" is left as it is although it is no Boolean.
    const Case cases[] = {
        {"a fresh account", std::nullopt, platform::Value(true)},
        {"a stored false", platform::Value(false), platform::Value(false)},
        {"a value of another type", platform::Value(QStringLiteral("yes")), platform::Value(QStringLiteral("yes"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset manager() would hand back the previous case's object, and the
        // start-up work under test would not run again.
        manager_.reset();
        defaults().removeObject(key(SoftwareUpdateManager::kFirstLaunchFlag.name));
        if (c.stored) defaults().set(key(SoftwareUpdateManager::kFirstLaunchFlag.name), *c.stored);
        // The time must be stored before the manager starts, so that finding no stored value
        // afterwards proves a removal.
        defaults().set(key(SoftwareUpdateManager::kLastCheckTime.name),
                       platform::Value(QDateTime(QDate(2026, 1, 4), QTime(8, 0), Qt::UTC)));
        manager();
        EXPECT_EQ(defaults().object(key(SoftwareUpdateManager::kFirstLaunchFlag.name)), c.expected);
        EXPECT_FALSE(defaults().hasStoredValue(key(SoftwareUpdateManager::kLastCheckTime.name)));
    }
}

TEST_F(SoftwareUpdateTest, AnUpdateFoundInTheBackgroundBringsTheAppForwardAndAnnouncesIt)
{
    manager();
    updater_.showUpdate(QStringLiteral("3.2"), false);
    EXPECT_EQ(activation_.policy, ActivationPolicy::regular) << "a Dock icon, so it can own the update window";
    EXPECT_EQ(activation_.activations, 1);
    ASSERT_EQ(authorization_.requests.size(), 1u);
    EXPECT_TRUE(authorization_.requests[0].alert);
    EXPECT_TRUE(authorization_.requests[0].badge);
    EXPECT_FALSE(authorization_.requests[0].sound);
    EXPECT_TRUE(notifications_.requests.empty()) << "nothing before the answer";

    authorization_.answer(true);
    ASSERT_EQ(notifications_.requests.size(), 1u);
    // A copy, not a reference: the second announcement appends to the same vector, which may
    // reallocate, and this request is read again after that.
    const platform::UserNotificationRequest posted = notifications_.requests[0];
    EXPECT_EQ(posted.identifier, QStringLiteral("software-update"));
    EXPECT_EQ(posted.title, QStringLiteral("Ambrel Update Available"));
    EXPECT_EQ(posted.body, QStringLiteral("Version 3.2 is ready to install."));
    EXPECT_FALSE(posted.defaultSound);

    // A second announcement in the same run takes the first one's place.
    updater_.showUpdate(QStringLiteral("3.3"), false);
    authorization_.answer(true);
    // The recorder keeps both posts, so the size goes from 1 to 2; the equal identifiers are what
    // make the second replace the first.
    ASSERT_EQ(notifications_.requests.size(), 2u);
    EXPECT_EQ(notifications_.requests[1].identifier, posted.identifier);
    EXPECT_EQ(notifications_.requests[1].body, QStringLiteral("Version 3.3 is ready to install."));
}

TEST_F(SoftwareUpdateTest, ARefusedPermissionShowsNothingAndLeavesTheAppForward)
{
    manager();
    updater_.showUpdate(QStringLiteral("3.2"), false);
    // The policy was already changed when the update appeared, before this answer. A refusal stops
    // the notification but does not undo that change.
    authorization_.answer(false, platform::NotificationAuthorizationError::unavailable);
    EXPECT_TRUE(notifications_.requests.empty());
    EXPECT_EQ(activation_.policy, ActivationPolicy::regular);

    // An answer that arrives after the driver has gone finds nothing to post to.
    updater_.showUpdate(QStringLiteral("3.3"), false);
    // The permission request is still open when the manager is destroyed, so its callback has to
    // cope with an owner that no longer exists.
    manager_.reset();
    authorization_.answer(true);
    EXPECT_TRUE(notifications_.requests.empty());
}

TEST_F(SoftwareUpdateTest, ACheckTheUserStartedChangesNothingOfTheApp)
{
    manager().checkForUpdates();
    EXPECT_EQ(updater_.userChecks, 1);
    // The second argument marks a session the user started. With false, as in the tests above, the
    // same call changes the policy and asks for permission.
    updater_.showUpdate(QStringLiteral("3.2"), true);
    EXPECT_TRUE(activation_.changes.empty());
    EXPECT_EQ(activation_.activations, 0);
    EXPECT_TRUE(authorization_.requests.empty());
    EXPECT_TRUE(notifications_.requests.empty());
}

TEST_F(SoftwareUpdateTest, TheAppIsAMenuBarAppAgainHalfASecondAfterEverySession)
{
    manager();
    updater_.showUpdate(QStringLiteral("3.2"), false);
    updater_.finishSession();
    // Checks both sides of the delay: at 499 ms the Dock icon is still there, and 1 ms later, at
    // 500 ms, it is gone.
    scheduler_.advance(499ms);
    EXPECT_EQ(activation_.policy, ActivationPolicy::regular);
    scheduler_.advance(1ms);
    EXPECT_EQ(activation_.policy, ActivationPolicy::accessory);

    // Also after a session the user started, in which the policy never changed.
    activation_.changes.clear();
    updater_.showUpdate(QStringLiteral("3.2"), true);
    updater_.finishSession();
    scheduler_.advance(500ms);
    // The policy was accessory already, yet one change is recorded: the manager sets it after a
    // session without comparing it first. The list was cleared above, so it holds this session's
    // changes alone.
    EXPECT_EQ(activation_.changes, std::vector<ActivationPolicy>{ActivationPolicy::accessory});
}

TEST_F(SoftwareUpdateTest, WithoutAnUpdateFrameworkAUserCheckIsOnlyLogged)
{
    // Has to precede manager(), which starts the updater while it is being built.
    updater_.unsupported = true;
    manager().checkForUpdates();
    EXPECT_EQ(updater_.userChecks, 0);
    EXPECT_THAT(testing_support::loggedMessages(log_),
                Contains(QStringLiteral("🔄 Check for updates: this build checks no update feed")));
}

} // namespace
