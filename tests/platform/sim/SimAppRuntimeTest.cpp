/*
 * Checks the simulated app runtime: the updater, the activation policy and the notification
 * permission. Requests leave through a serial queue to a simulated machine in this process, and
 * answers and notices come back through the scheduler. Nothing reaches a callback until the test
 * lets the scheduler run, so each test can look at the state before and after that turn. The last
 * test also puts a scripted channel in the machine's place to give a malformed reply.
 */
#include "platform/sim/SimAppRuntime.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace platform;
namespace ar = platform::simproto::appruntime;

namespace {

// One app's runtime on a simulated Mac in this process; the framework's offers come through the control requests.
struct SimAppRuntimeTest : ::testing::Test {
    SimAppRuntimeTest()
    {
        QObject::connect(updater.get(), &Updater::willShowUpdate,
                         [this](const QString& version, bool user) { shown.emplace_back(version, user); });
        QObject::connect(updater.get(), &Updater::sessionFinished, [this] { ++finished; });
    }

    // Acts on the simulator directly, past the queue. A failed request marks the test as failed
    // and gives an empty object, so the caller can go on.
    QJsonObject control(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }
    // What the queue sent has arrived, and what hopped back has run.
    void settle()
    {
        // The queue runs its jobs in order, so this empty one returns only when those before it
        // are done. Running the scheduler first would miss what they are about to post.
        queue->sync([] {});
        scheduler.runPending();
    }
    // Asks for the status anew at each call, so it shows only what has arrived by then; settle
    // first.
    QJsonObject firstApplication()
    {
        return control(ar::kStatus).value(QLatin1String(ar::kApplications)).toArray().first().toObject();
    }

    // The order matters: the updater is built from the channel, the scheduler and the queue, and
    // is destroyed before them.
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("test-app-runtime"));
    std::unique_ptr<SimUpdater> updater = std::make_unique<SimUpdater>(channel, scheduler, queue);
    std::vector<std::pair<QString, bool>> shown;
    int finished = 0;
};

TEST_F(SimAppRuntimeTest, TheFrameworksNoticesReachOnlyAStartedUpdaterOnTheMainThread)
{
    control(ar::kUpdaterOffer, {{QLatin1String(ar::kVersion), QStringLiteral("3.1")}});
    settle();
    EXPECT_TRUE(shown.empty()) << "an updater that has not started shows nothing";

    ASSERT_TRUE(updater->start({std::nullopt, true}));
    // The start has to reach the simulator before the next offer is made, or that offer would be
    // lost like the first.
    settle();
    control(ar::kUpdaterOffer, {{QLatin1String(ar::kVersion), QStringLiteral("3.2")}});
    EXPECT_TRUE(shown.empty()) << "not before the main thread's turn";
    scheduler.runPending();
    // One entry, not two: the offer of 3.1 made before the start was dropped, not kept for later.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(QStringLiteral("3.2"), false));

    control(ar::kUpdaterOffer,
            {{QLatin1String(ar::kVersion), QStringLiteral("3.2")}, {QLatin1String(ar::kUserInitiated), true}});
    // Both notices wait for the same turn of the scheduler, and one run delivers the two.
    control(ar::kUpdaterFinish);
    scheduler.runPending();
    EXPECT_EQ(shown.back(), std::make_pair(QStringLiteral("3.2"), true));
    EXPECT_EQ(finished, 1);

    updater->checkForUpdates();
    settle();
    const QJsonObject recorded = firstApplication().value(QLatin1String(ar::kUpdater)).toObject();
    EXPECT_TRUE(recorded.value(QLatin1String(ar::kGentleReminders)).toBool());
    // Only the call to checkForUpdates counts; the offer marked as started by the user does not
    // add to it.
    EXPECT_EQ(recorded.value(QLatin1String(ar::kUserChecks)).toInt(), 1);
}

TEST_F(SimAppRuntimeTest, ThePolicyIsKnownAtOnceAndShownByTheSimulator)
{
    SimApplicationActivation activation(channel, queue);
    EXPECT_EQ(activation.activationPolicy(), ActivationPolicy::accessory);
    activation.setActivationPolicy(ActivationPolicy::regular);
    activation.activateIgnoringOtherApps();
    // Read before settle, so the value comes from the object itself and not from the simulator,
    // which is only asked below.
    EXPECT_EQ(activation.activationPolicy(), ActivationPolicy::regular);
    settle();
    EXPECT_EQ(firstApplication().value(QLatin1String(ar::kPolicy)).toString(), QLatin1String(ar::kRegular));
    EXPECT_EQ(firstApplication().value(QLatin1String(ar::kActivations)).toInt(), 1);
}

TEST_F(SimAppRuntimeTest, ThePermissionIsTheSimulatedUsersAnswerAndAnUnreachableMacIsUnavailable)
{
    struct Answer {
        bool granted = false;
        std::optional<NotificationAuthorizationError> error;
    };
    std::vector<Answer> answers;
    const auto record = [&answers](bool granted, std::optional<NotificationAuthorizationError> error) {
        answers.push_back({granted, error});
    };

    SimNotificationAuthorization authorization(channel, scheduler, queue);
    // The answer is set before the request, because the simulated user replies as soon as it
    // arrives.
    control(ar::kSetAuthorizationAnswer, {{QLatin1String(ar::kAnswer), QLatin1String(ar::kDeny)}});
    authorization.requestAuthorization({true, true, false}, record);
    EXPECT_TRUE(answers.empty()) << "never from inside the call";
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].granted);
    // A refusal is a proper answer, so it comes without an error. This sets it apart from the
    // unavailable case below.
    EXPECT_FALSE(answers[0].error);

    FakeSimChannel broken;
    // The request succeeds, but "granted" is a string where a boolean belongs. Such a reply must
    // never be taken as permission.
    broken.reply(QString::fromLatin1(ar::kRequestAuthorization), QJsonObject{{QStringLiteral("granted"), "yes"}});
    // It shares the queue and the scheduler with the first object, so the same settle drains its
    // work too.
    SimNotificationAuthorization malformed(broken, scheduler, queue);
    malformed.requestAuthorization({true, true, false}, record);
    settle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].granted);
    EXPECT_EQ(answers[1].error, NotificationAuthorizationError::unavailable);
}

} // namespace
