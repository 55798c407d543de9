/*
 * Tests the closing sequence of onboarding, from the choices made to the stored settings, toast,
 * sound and completion callback. The sequence runs straight through within the call, apart from
 * the login item: its registration goes to the background worker and its answer comes back through
 * the scheduler, so what is true before settleWork() differs from what is true after it. Order is
 * followed in one shared list, `events`, fed by the fixture's hooks and by observers on the
 * settings store, so a stored value takes its place among the hook calls.
 */
#include "ui/onboarding/OnboardingCompletion.h"

#include "OnboardingFixture.h"
#include "foundation/OnboardingSettingKeys.h"
#include "ui/onboarding/OnboardingRules.h"
#include "ui/settings/GeneralSettingsRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;

using namespace battery;
using namespace onboarding;
using namespace settings;

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using Status = platform::LoginItemStatus;

class OnboardingCompletionTest : public testing::Test {
protected:
    OnboardingCompletionTest()
    {
        // Each step that leaves a trace in the store is recorded as it happens.
        observers_.push_back(f.defaults().observe(QString::fromLatin1(AlertManager::alertsKey),
                                                  [this](const QString&, const platform::Value&) {
                                                      // Looked for before the write's own event is added,
                                                      // so a request made earlier lands ahead of it in
                                                      // `events`.
                                                      noteLoginRequest();
                                                      f.events << QStringLiteral("alerts saved");
                                                  }));
        observers_.push_back(
            f.defaults().observe(settings::kOpenAtLogin.key(), [this](const QString&, const platform::Value& value) {
                noteLoginRequest();
                f.events << QStringLiteral("openAtLogin=") +
                                (value.asBool().value_or(false) ? QStringLiteral("true") : QStringLiteral("false"));
            }));
        observers_.push_back(f.defaults().observe(onboardingsettings::kHasCompletedOnboarding.key(),
                                                  [this](const QString&, const platform::Value&) {
                                                      noteLoginRequest();
                                                      f.events << QStringLiteral("hasCompletedOnboarding");
                                                  }));
    }

    // The registration is asked for on the worker; its request shows as its first log line.
    void noteLoginRequest()
    {
        // The line stays in the log, so without this flag each later store write would add the
        // event again.
        if (loginRequestNoted_) return;
        if (!f.harness().logLines().contains(QStringLiteral("🚀 Setting Launch at Login to: true (from Onboarding)")))
            return;
        loginRequestNoted_ = true;
        f.events << QStringLiteral("login item asked");
    }

    OnboardingChoices choices(bool openAtLogin, bool telemetry = true)
    {
        OnboardingChoices c;
        c.alerts = onboarding::defaultAlerts(*f.harness().registry);
        c.openAtLogin = openAtLogin;
        c.telemetryOptIn = telemetry;
        // The level and charging state have to turn up unchanged in the toast.
        c.level = 42;
        c.isCharging = true;
        return c;
    }

    void finish(const OnboardingChoices& c)
    {
        completeOnboarding(c, f.completionServices(), [this] { f.events << QStringLiteral("complete"); });
    }

    OnboardingFixture f;
    // Declared after `f` and so destroyed before it: the tokens are let go while the store they
    // observe still exists.
    std::vector<platform::ObserverToken> observers_;
    bool loginRequestNoted_ = false;
};

TEST_F(OnboardingCompletionTest, RunsEveryStepInOrderAndStoresTheLoginOutcomeWhenItArrives)
{
    const OnboardingChoices c = choices(true);
    f.harness().markLog();
    finish(c);
    // Checked before settleWork(), so these eight entries come from the call itself. No
    // openAtLogin entry is among them: with the choice on, that value waits for the system's
    // answer, while hasCompletedOnboarding does not.
    EXPECT_THAT(f.events,
                ElementsAre(QStringLiteral("telemetry(on)"), QStringLiteral("alerts saved"),
                            QStringLiteral("login item asked"), QStringLiteral("hasCompletedOnboarding"),
                            QStringLiteral("toast"), QStringLiteral("sound play ambrel-charging.wav"),
                            QStringLiteral("stdout 🎉 Ambrel onboarding completed!"), QStringLiteral("complete")));
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].level, 42);
    EXPECT_TRUE(f.toasts[0].isCharging);
    EXPECT_FALSE(f.toasts[0].alert.has_value());
    EXPECT_FALSE(f.toasts[0].customTitle.has_value());
    EXPECT_FALSE(f.toasts[0].timeRemaining.has_value());
    EXPECT_FALSE(f.toasts[0].useHollowBorder);

    // The stored list: the three prepared alerts, then the charged one.
    const auto& stored = f.store().batteryAlerts();
    // The choices hold three alerts and the sequence appends a charged one at 80 %, which makes
    // four.
    ASSERT_EQ(stored.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(stored[i], c.alerts[i]);
    EXPECT_EQ(stored[3].type, AlertType::charged);
    EXPECT_EQ(stored[3].percentage, 80);
    EXPECT_FALSE(stored[3].showGlow);

    EXPECT_FALSE(f.defaults().contains(settings::kOpenAtLogin.key())) << "not before the system answered";
    f.settleWork();
    EXPECT_EQ(f.loginItem.registrations, 1);
    EXPECT_TRUE(settings::kOpenAtLogin.readFrom(f.defaults()));
    EXPECT_TRUE(f.notices.isEmpty());
    const QStringList lines = f.harness().newLogLines();
    // Keeps the login block by its leading signs, so that log lines from other steps do not
    // disturb the exact comparison.
    const QStringList login = lines.filter(QRegularExpression(QStringLiteral("^(🚀|├─|✅|└─)")));
    EXPECT_THAT(login, ElementsAre(QStringLiteral("🚀 Setting Launch at Login to: true (from Onboarding)"),
                                   QStringLiteral("├─ Current status: 0"),
                                   QStringLiteral("✅ Successfully registered as login item from onboarding"),
                                   QStringLiteral("└─ New status: 1")));
}

TEST_F(OnboardingCompletionTest, StartAtLoginOffStoresFalseAndAsksTheSystemNothing)
{
    finish(choices(false, false));
    f.settleWork();
    // With the choice off there is no answer to wait for: false is stored directly after the
    // alerts, at the point where the other path asks for the login item.
    EXPECT_EQ(f.events.mid(0, 3), (QStringList{QStringLiteral("telemetry(off)"), QStringLiteral("alerts saved"),
                                               QStringLiteral("openAtLogin=false")}));
    EXPECT_EQ(f.loginItem.registrations, 0);
    EXPECT_EQ(f.loginItem.unregistrations, 0);
    EXPECT_EQ(f.loginItem.statusQueries, 0);
    EXPECT_THAT(f.events, Not(Contains(QStringLiteral("login item asked"))));
}

TEST_F(OnboardingCompletionTest, TheAnswerIsDroppedWhenItsOwnerHasGone)
{
    // An empty afterRegister makes the registration fail, which would normally store false and
    // raise a notice. The absence of both below therefore shows that the answer was dropped.
    f.loginItem.afterRegister.reset();
    finish(choices(true));
    // Has to stand between the two calls: finish() has already passed on a WorkOwner made from
    // this pointer, and settleWork() is what delivers the answer.
    f.loginItemOwner.reset();
    f.settleWork();
    EXPECT_FALSE(f.defaults().contains(settings::kOpenAtLogin.key()));
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST_F(OnboardingCompletionTest, DeviceAlertsStoredBeforeSurviveAndTheSavedListIsTheOneHeld)
{
    BatteryAlert mouse;
    mouse.id = QUuid::createUuid();
    mouse.percentage = 10;
    mouse.deviceIdentifier = QStringLiteral("mouse-1");
    std::vector<BatteryAlert> before = f.store().batteryAlerts();
    ASSERT_FALSE(before.empty()) << "the store starts with its own Mac defaults";
    before.push_back(mouse);
    f.store().setBatteryAlerts(before);

    finish(choices(false));
    const auto& stored = f.store().batteryAlerts();
    // Three prepared alerts, the charged one and the mouse make 5. The Mac defaults in `before`
    // are replaced, not added to, while the alert with a deviceIdentifier is kept and goes last.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back(), mouse);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(stored[i].isMacAlert());
    // What was saved is what the store holds.
    const auto saved = decodeAlertList(f.defaults().dataForKey(QString::fromLatin1(AlertManager::alertsKey)).value());
    // A failed decode stops the test here, before value() is read from it.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().alerts, stored);
}

// One fixture at a time: each owns the process's animation clock.
TEST(OnboardingCompletionOutcome, ALoginItemThatDidNotTakeIsStoredAsOffAndToldOnce)
{
    struct Case {
        const char* name;
        // Empty stands for a registration that is refused; otherwise this is the status reported
        // after it.
        std::optional<Status> afterRegister;
        bool stored;
        int notices;
    };
    // The resulting status decides, not just whether the call succeeded. Waiting for approval is
    // stored as on without a notice; notRegistered after an accepted call ends like a refusal,
    // stored as off with one notice.
    const Case cases[] = {
        {"refused", std::nullopt, false, 1},
        {"waiting for approval", Status::requiresApproval, true, 0},
        {"accepted but not registered", Status::notRegistered, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        fixture.loginItem.afterRegister = c.afterRegister;
        fixture.harness().markLog();
        OnboardingChoices choices;
        choices.alerts = onboarding::defaultAlerts(*fixture.harness().registry);
        choices.openAtLogin = true;
        completeOnboarding(choices, fixture.completionServices(), [] {});
        // Read before settleWork(), so the flag is set without waiting for the answer.
        EXPECT_TRUE(onboardingsettings::kHasCompletedOnboarding.readFrom(fixture.defaults()))
            << "the sequence goes on whatever the system answers";
        fixture.settleWork();
        EXPECT_EQ(settings::kOpenAtLogin.readFrom(fixture.defaults()), c.stored);
        EXPECT_EQ(fixture.notices.size(), c.notices);
        // The error lines below belong to the refusal; in the other two cases the registration
        // call itself succeeds.
        if (c.afterRegister) continue;
        EXPECT_THAT(fixture.harness().newLogLines(),
                    testing::IsSupersetOf({QStringLiteral("❌ Failed to register login item from onboarding: "
                                                          "Operation not permitted"),
                                           QStringLiteral("├─ Error code: 1"),
                                           QStringLiteral("├─ Error domain: SMAppServiceErrorDomain"),
                                           QStringLiteral("└─ New status: 0")}));
    }
}

} // namespace
