/*
 * Checks that a notification centre calls its observers inside post(), in the order they were
 * added, filtered by name and by the sender's address. addObserver() returns a token that owns the
 * registration, so the tests hold the tokens in locals: a token that is dropped ends delivery to
 * its handler. The later tests remove or add observers, post again or destroy the centre from
 * inside a running handler. Most results are read from a list of calls, whose order matters as
 * much as its content.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::NotificationCenter;
using platform::ObserverToken;
using platform::Value;

namespace {

const QString kChanged = QStringLiteral("PowerSourceChanged");
const QString kOther = QStringLiteral("SomethingElse");

class NotificationCenterTest : public ::testing::Test {
protected:
    // The handler holds a pointer to the fixture and its own copy of the name, so it may be kept
    // by the centre for the length of the test.
    NotificationCenter::Handler record(std::string name)
    {
        return [this, name = std::move(name)](const platform::Notification&) { calls.push_back(name); };
    }

    NotificationCenter center;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(NotificationCenterTest, DeliversSynchronouslyInAddOrderToMatchingNamesOnly)
{
    // "b" is added before "a", so that the order of adding cannot be confused with an alphabetical
    // one.
    auto b = center.addObserver(kChanged, nullptr, record("b"));
    auto other = center.addObserver(kOther, nullptr, record("other"));
    auto a = center.addObserver(kChanged, nullptr, record("a"));

    center.post(kChanged);

    EXPECT_EQ(calls, (Calls{"b", "a"}));
}

TEST_F(NotificationCenterTest, PassesSenderAndUserInfoThrough)
{
    const int sender = 0;
    platform::Notification seen;
    // Copies the notification, because the checks run after post() has returned.
    auto token = center.addObserver(kChanged, nullptr, [&](const platform::Notification& n) { seen = n; });

    center.post(kChanged, &sender, {{QStringLiteral("level"), Value(42)}});

    EXPECT_EQ(seen.name, kChanged);
    EXPECT_EQ(seen.object, &sender);
    EXPECT_EQ(seen.userInfo.at(QStringLiteral("level")), Value(42));
}

TEST(NotificationCenterObjectFilter, MatchesSenderByIdentity)
{
    const int first = 1;
    const int twin = 1; // equal value, different object
    struct Case {
        const char* name;
        const void* observed;
        const void* posted;
        bool delivered;
    };
    const Case cases[] = {
        {"any sender, named sender", nullptr, &first, true},
        {"any sender, no sender", nullptr, nullptr, true},
        {"this sender, same object", &first, &first, true},
        {"this sender, equal but other object", &first, &twin, false},
        {"this sender, no sender", &first, nullptr, false},
    };
    for (const auto& c : cases) {
        // A new centre for each row keeps the rows independent of each other.
        NotificationCenter center;
        bool delivered = false;
        auto token = center.addObserver(kChanged, c.observed, [&](const platform::Notification&) { delivered = true; });
        center.post(kChanged, c.posted);
        EXPECT_EQ(delivered, c.delivered) << c.name;
    }
}

TEST_F(NotificationCenterTest, TokenRemovesItsObserverWhenResetOrDestroyed)
{
    auto reset = center.addObserver(kChanged, nullptr, record("reset"));
    {
        // This token ends with the block, before anything is posted, so "scoped" is missing from
        // the calls.
        auto scoped = center.addObserver(kChanged, nullptr, record("scoped"));
    }
    auto original = center.addObserver(kChanged, nullptr, record("moved"));
    // The move hands the registration over: the emptied original no longer controls it, and the
    // handler stays registered.
    ObserverToken moved = std::move(original);
    ObserverToken replaced = center.addObserver(kChanged, nullptr, record("replaced"));
    // Assigning to a token that is in use first gives up the registration it held, so only
    // "replacement" is called.
    replaced = center.addObserver(kChanged, nullptr, record("replacement"));
    reset.reset();

    center.post(kChanged);

    EXPECT_EQ(calls, (Calls{"moved", "replacement"}));
    EXPECT_FALSE(reset.isActive());
    EXPECT_TRUE(moved.isActive());
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards)
{
    // Both tokens are declared before the handlers, which capture them by reference and reset them
    // while a post is running.
    ObserverToken second;
    ObserverToken self;
    auto first = center.addObserver(kChanged, nullptr, [&](const platform::Notification&) {
        calls.push_back("first");
        // "second" is registered and next in line when this runs. The centre must therefore look
        // again before each call and not work through a fixed list of handlers.
        second.reset();
    });
    second = center.addObserver(kChanged, nullptr, record("second"));
    self = center.addObserver(kChanged, nullptr, [&](const platform::Notification&) {
        calls.push_back("self");
        self.reset(); // the handler being run goes away while it runs
        calls.push_back("self after reset");
    });

    center.post(kChanged);
    center.post(kChanged);

    // The first post gives "first", "self" and "self after reset". The second finds only "first"
    // still registered, and resetting the empty token again does nothing.
    EXPECT_EQ(calls, (Calls{"first", "self", "self after reset", "first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost)
{
    // The token has to live outside the handler, or the new registration would end when the
    // handler returns.
    std::vector<ObserverToken> added;
    auto adder = center.addObserver(kChanged, nullptr, [&](const platform::Notification&) {
        calls.push_back("adder");
        // Adds one observer at most, so the second post does not register another "late".
        if (added.empty()) added.push_back(center.addObserver(kChanged, nullptr, record("late")));
    });

    center.post(kChanged);
    EXPECT_EQ(calls, (Calls{"adder"}));
    center.post(kChanged);
    EXPECT_EQ(calls, (Calls{"adder", "adder", "late"}));
}

TEST_F(NotificationCenterTest, HandlerMayPostAnotherNotification)
{
    auto relay = center.addObserver(kChanged, nullptr, [&](const platform::Notification&) {
        calls.push_back("relay");
        // The inner post() is delivered completely before the outer one goes on, which puts
        // "other" ahead of "tail".
        center.post(kOther);
    });
    auto end = center.addObserver(kOther, nullptr, record("other"));
    auto tail = center.addObserver(kChanged, nullptr, record("tail"));

    center.post(kChanged);

    EXPECT_EQ(calls, (Calls{"relay", "other", "tail"}));
}

TEST(NotificationCenterLifetime, TokensOutliveTheCentre)
{
    ObserverToken token;
    {
        NotificationCenter center;
        // The token is declared outside the block, so the centre is destroyed first.
        token = center.addObserver(kChanged, nullptr, [](const platform::Notification&) {});
    }
    // An active token says that it still holds a registration, not that the centre exists.
    // Resetting it must work without reaching into the destroyed centre.
    EXPECT_TRUE(token.isActive());
    token.reset();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenterLifetime, DestroyingTheCentreDuringDeliveryStopsThatDelivery)
{
    // Held by pointer so that a handler can destroy it in the middle of a delivery.
    auto center = std::make_unique<NotificationCenter>();
    std::vector<std::string> calls;
    auto killer = center->addObserver(kChanged, nullptr, [&](const platform::Notification&) {
        calls.push_back("killer");
        // The centre's post() is still on the call stack here. Once the handler returns, it may
        // not touch the centre's members and must not go on to "after".
        center.reset();
    });
    auto after =
        center->addObserver(kChanged, nullptr, [&](const platform::Notification&) { calls.push_back("after"); });

    center->post(kChanged);

    EXPECT_EQ(calls, (std::vector<std::string>{"killer"}));
}

} // namespace
