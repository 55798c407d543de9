/*
 * Tests how SimHotKeys registers key combinations with a simulator and turns its press events into
 * signals. A registration leaves from a serial queue and is answered through the ManualScheduler,
 * and presses arrive through that scheduler too, so tests run the queue first and the scheduler
 * second. Three values must be kept apart: the caller's HotKeyId, the ref the object hands out,
 * and the simulator's own number, which changes when the simulator restarts. Most behaviour is
 * checked on a simulated Mac; restarts and failures use scripted replies.
 */
#include "platform/sim/SimHotKeys.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace platform;
namespace hk = platform::simproto::hotkeys;

namespace {

// The caller's own identifier, which comes back with every press; the simulator's number for the
// registration is a different value.
constexpr HotKeyId kId{fourCharSignature("AMBR"), 1};
// Key code 0 is a real key, so a zero must not be read as no key.
constexpr MacKeyCombo kControlOptionA{0, kCarbonControl | kCarbonOption};

using Registered = Result<HotKeyRef, HotKeyError>;

// A registration and its answer: the request goes out from the queue, the answer comes back through the scheduler.
Registered registerAndWait(SimHotKeys& hotKeys, SerialQueue& queue, ManualScheduler& scheduler,
                           const MacKeyCombo& combo, HotKeyId id)
{
    std::optional<Registered> answer;
    hotKeys.registerHotKey(combo, id, [&answer](Registered registered) { answer = std::move(registered); });
    EXPECT_FALSE(answer) << "never answered inside the call";
    // The queue has to finish the request before the scheduler has an answer to deliver.
    queue.sync([] {});
    scheduler.runPending();
    EXPECT_TRUE(answer) << "answered once the request came back";
    // With no answer the check above has already failed; the substitute error only keeps the empty
    // optional from being dereferenced.
    return answer ? std::move(*answer) : Registered::failure(HotKeyError::unavailable);
}

QJsonObject comboArguments(const MacKeyCombo& combo)
{
    // QJsonValue has no constructor for unsigned integers, so the cast chooses the qint64 one.
    return {{QLatin1String(hk::kKeyCode), combo.keyCode},
            {QLatin1String(hk::kModifiers), static_cast<qint64>(combo.carbonModifiers)}};
}

// One app's hot keys on a simulated Mac in this process; the user presses keys through the control requests.
struct SimHotKeysTest : ::testing::Test {
    SimHotKeysTest()
    {
        QObject::connect(hotKeys.get(), &HotKeys::pressed, [this](HotKeyId id) { presses.push_back(id); });
    }

    // `ambrel-sim key …`: whether the press reached a registration.
    bool press(const MacKeyCombo& combo)
    {
        const auto reply = channel.call(QString::fromLatin1(hk::kPress), comboArguments(combo));
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        // False means that no registration matched the press. A refused request also gives false,
        // but it is reported as a test failure first.
        return reply && reply.value().toObject().value(QLatin1String(hk::kDelivered)).toBool();
    }

    Registered registered(SimHotKeys& keys, const MacKeyCombo& combo, HotKeyId id)
    {
        return registerAndWait(keys, *queue, scheduler, combo, id);
    }
    Registered registered(const MacKeyCombo& combo, HotKeyId id) { return registered(*hotKeys, combo, id); }

    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("test.hotkeys"));
    // Held by pointer so that a test can destroy the object while a press is still waiting in the
    // scheduler.
    std::unique_ptr<SimHotKeys> hotKeys = std::make_unique<SimHotKeys>(channel, scheduler, nullptr, queue);
    std::vector<HotKeyId> presses;
};

TEST_F(SimHotKeysTest, APressOfTheRegisteredCombinationArrivesOnTheMainThread)
{
    ASSERT_TRUE(registered(kControlOptionA, kId));

    // The request itself already tells that the press was delivered, while the signal waits for
    // the scheduler.
    EXPECT_TRUE(press(kControlOptionA));
    EXPECT_TRUE(presses.empty()) << "not on the channel's thread";
    scheduler.runPending();
    EXPECT_EQ(presses, std::vector<HotKeyId>{kId});

    // Another modifier set, or another key, is another combination.
    EXPECT_FALSE(press({0, kCarbonControl}));
    // Same modifiers with key 1 instead of 0: a match needs both parts to be equal.
    EXPECT_FALSE(press({1, kControlOptionA.carbonModifiers}));
    scheduler.runPending();
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(SimHotKeysTest, AnUnregisteredHotKeyNoLongerFires)
{
    const auto ref = registered(kControlOptionA, kId);
    ASSERT_TRUE(ref);
    hotKeys->unregisterHotKey(ref.value());
    // Unregistering also goes out from the queue; without this wait the press could still find the
    // registration.
    queue->sync([] {});
    EXPECT_FALSE(press(kControlOptionA));
    // Registering again after the release works: nothing of the old one is left behind.
    EXPECT_TRUE(registered(kControlOptionA, kId));
}

TEST_F(SimHotKeysTest, AHotKeyUnregisteredBeforeItsAnswerIsLetGoOnTheSimulatorAndNeverAnswered)
{
    bool answered = false;
    hotKeys->registerHotKey(kControlOptionA, kId, [&answered](Registered) { answered = true; });
    // The ref is the first this object hands out; its caller gives it up before the answer arrives.
    hotKeys->unregisterHotKey(1);
    // First the registration reaches the simulator, then its answer lands and finds that nobody
    // wants it any more. The second sync waits for a release that handling this answer may have
    // put on the queue.
    queue->sync([] {});
    scheduler.runPending();
    queue->sync([] {});
    EXPECT_FALSE(answered);
    EXPECT_FALSE(press(kControlOptionA)) << "the simulator holds nothing for it";
    // Would be refused if the abandoned registration were still held.
    EXPECT_TRUE(registered(kControlOptionA, kId));
}

TEST_F(SimHotKeysTest, ACombinationAnotherProgramHoldsCannotBeRegistered)
{
    ASSERT_TRUE(channel.call(QString::fromLatin1(hk::kHold), comboArguments(kControlOptionA)));
    const auto refused = registered(kControlOptionA, kId);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HotKeyError::taken);

    ASSERT_TRUE(channel.call(QString::fromLatin1(hk::kRelease), comboArguments(kControlOptionA)));
    // The earlier refusal leaves nothing behind: the same combination and id succeed as soon as
    // the other holder lets go.
    EXPECT_TRUE(registered(kControlOptionA, kId));
}

TEST_F(SimHotKeysTest, OnlyTheOwnerOfAHotKeyHearsItsPress)
{
    // Shares the channel, the scheduler and the queue with the fixture's object, so each can hear
    // the other's events and has to pick out its own.
    SimHotKeys other(channel, scheduler, nullptr, queue);
    int otherPresses = 0;
    QObject::connect(&other, &HotKeys::pressed, [&otherPresses] { ++otherPresses; });
    ASSERT_TRUE(registered(other, {11, kCarbonCommand | kCarbonShift}, {fourCharSignature("OTHR"), 7}));
    ASSERT_TRUE(registered(kControlOptionA, kId));

    EXPECT_TRUE(press({11, kCarbonCommand | kCarbonShift}));
    scheduler.runPending();
    EXPECT_EQ(otherPresses, 1);
    EXPECT_TRUE(presses.empty());
}

TEST_F(SimHotKeysTest, APressAfterTheObjectWentIsDropped)
{
    ASSERT_TRUE(registered(kControlOptionA, kId));
    // The press is posted to the main thread; the object goes before that thread runs it.
    EXPECT_TRUE(press(kControlOptionA));
    hotKeys.reset();
    // The posted press is still run here, so it has to notice that its object has gone and not
    // touch it.
    scheduler.runPending();
    EXPECT_TRUE(presses.empty());
}

TEST(SimHotKeysReattach, ARestartedSimulatorGetsTheRegistrationsAgain)
{
    FakeSimChannel channel;
    ManualScheduler scheduler;
    auto queue = std::make_shared<SerialQueue>(QStringLiteral("test.hotkeys"));
    SimHotKeys hotKeys(channel, scheduler, nullptr, queue);
    std::vector<HotKeyId> presses;
    QObject::connect(&hotKeys, &HotKeys::pressed, [&presses](HotKeyId id) { presses.push_back(id); });

    channel.reply(QString::fromLatin1(hk::kRegister), QJsonObject{{QLatin1String(hk::kHotKey), 5}});
    ASSERT_TRUE(registerAndWait(hotKeys, *queue, scheduler, kControlOptionA, kId));

    // The new simulator numbers its registrations afresh.
    channel.reply(QString::fromLatin1(hk::kRegister), QJsonObject{{QLatin1String(hk::kHotKey), 1}});
    channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent));
    // Three steps in order: the event reaches the object, the queue sends the registration again,
    // and the answer with the new number 1 lands.
    scheduler.runPending();
    queue->sync([] {});
    scheduler.runPending();
    EXPECT_EQ(channel.callCount(QString::fromLatin1(hk::kRegister)), 2);
    const QJsonObject again = channel.lastCall().arguments;
    EXPECT_EQ(again.value(QLatin1String(hk::kKeyCode)).toInt(), 0);
    // Control, 0x1000, and option, 0x0800, together make 0x1800: the restarted simulator is given
    // the full combination again.
    EXPECT_EQ(again.value(QLatin1String(hk::kModifiers)).toInt(), 0x1800);

    // Number 5 was valid before the restart and must now be ignored, while 1 leads to the same kId
    // as before. One press is therefore expected from two events.
    channel.emitEvent(QString::fromLatin1(hk::kEventPressed), {{QLatin1String(hk::kHotKey), 5}});
    channel.emitEvent(QString::fromLatin1(hk::kEventPressed), {{QLatin1String(hk::kHotKey), 1}});
    scheduler.runPending();
    EXPECT_EQ(presses, std::vector<HotKeyId>{kId}) << "only the new simulator's number is this registration";
}

TEST(SimHotKeysReattach, ARefusalOrALostSimulatorIsReportedAsSuch)
{
    FakeSimChannel channel;
    ManualScheduler scheduler;
    auto queue = std::make_shared<SerialQueue>(QStringLiteral("test.hotkeys"));
    SimHotKeys hotKeys(channel, scheduler, nullptr, queue);
    // The reply carries a status and no hot key number; this status must be reported as a
    // combination already taken.
    channel.reply(QString::fromLatin1(hk::kRegister), QJsonObject{{QLatin1String(hk::kStatus), -9878}});
    const auto taken = registerAndWait(hotKeys, *queue, scheduler, kControlOptionA, kId);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), HotKeyError::taken);

    // Here the request itself fails, so nothing is known about the combination and the error must
    // not be taken.
    channel.fail(QString::fromLatin1(hk::kRegister), QStringLiteral("no simulator"));
    const auto lost = registerAndWait(hotKeys, *queue, scheduler, kControlOptionA, kId);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), HotKeyError::unavailable);
}

} // namespace
