/*
 * Checks power assertions that are held as open lock descriptors. An injected function takes the
 * place of the call to logind and returns one end of a pipe, and the other end shows whether that
 * descriptor is still open. A created assertion owns its descriptor until it is released or the
 * whole object is destroyed. The last tests cover a refused type, a failed request and a missing
 * bus.
 */
#include "platform/linux/LogindPowerAssertions.h"

#include <QtDBus/QDBusConnection>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

using platform::LogindPowerAssertions;
using platform::PowerAssertionError;

// The far end of a pipe whose near end stands in for logind's lock descriptor: it reports a hang-up once every copy of
// the near end is closed, which is when logind ends the lock.
class Lock {
public:
    Lock()
    {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::pipe(fds), 0);
        // The read end is handed out and the write end stays here, because poll reports POLLERR on
        // a write end once its last reader is closed.
        held_ = fds[0];
        far_ = fds[1];
    }
    ~Lock() { ::close(far_); }
    // Ownership passes to the caller. The -1 left behind keeps a second call from handing out the
    // same descriptor again.
    int handOut() { return std::exchange(held_, -1); }
    bool ended() const
    {
        pollfd p{far_, POLLOUT, 0};
        // The zero timeout makes this a check, not a wait. An empty pipe with an open reader is
        // writable, so poll returns 1 then too; only POLLERR tells the ended lock apart.
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
    }

private:
    int held_ = -1;
    int far_ = -1;
};

TEST(LogindPowerAssertionsTest, TheIdleLockIsHeldUntilReleased)
{
    Lock lock;
    std::vector<LogindPowerAssertions::InhibitRequest> asked;
    auto assertions = std::make_unique<LogindPowerAssertions>(
        [&](const LogindPowerAssertions::InhibitRequest& request) {
            asked.push_back(request);
            return platform::Result<int, QString>::success(lock.handOut());
        },
        LogindPowerAssertions::LogSink{});

    const auto id = assertions->create(QString::fromLatin1(platform::kPreventUserIdleSystemSleep),
                                       QStringLiteral("Ambrel — charging to limit"));
    ASSERT_TRUE(id);
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].what, QStringLiteral("idle"));
    EXPECT_EQ(asked[0].who, QStringLiteral("Ambrel"));
    EXPECT_EQ(asked[0].why, QStringLiteral("Ambrel — charging to limit"));
    EXPECT_EQ(asked[0].mode, QStringLiteral("block"));
    EXPECT_FALSE(lock.ended());

    EXPECT_TRUE(assertions->release(id.value()));
    EXPECT_TRUE(lock.ended());
    // The first release used up the id. A second must not close again, as the descriptor number
    // may have been reused by then.
    EXPECT_FALSE(assertions->release(id.value()));
}

TEST(LogindPowerAssertionsTest, LocksStillHeldEndWithTheObject)
{
    Lock lock;
    auto assertions = std::make_unique<LogindPowerAssertions>(
        [&](const LogindPowerAssertions::InhibitRequest&) {
            return platform::Result<int, QString>::success(lock.handOut());
        },
        LogindPowerAssertions::LogSink{});
    ASSERT_TRUE(assertions->create(QString::fromLatin1(platform::kPreventUserIdleSystemSleep), QStringLiteral("x")));
    assertions.reset();
    EXPECT_TRUE(lock.ended());
}

TEST(LogindPowerAssertionsTest, OtherTypesAreRefusedAndAFailedInhibitIsLoggedAsUnavailable)
{
    int calls = 0;
    QStringList logged;
    LogindPowerAssertions assertions(
        [&](const LogindPowerAssertions::InhibitRequest&) {
            ++calls;
            return platform::Result<int, QString>::failure(QStringLiteral("Access denied"));
        },
        [&](const QString& line) { logged << line; });

    const auto other = assertions.create(QStringLiteral("PreventSystemSleep"), QStringLiteral("x"));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), PowerAssertionError::refused);
    // The type is checked before logind is asked, so a refused type makes no call, and the single
    // line expected below shows that it logs nothing either.
    EXPECT_EQ(calls, 0);

    const auto failed =
        assertions.create(QString::fromLatin1(platform::kPreventUserIdleSystemSleep), QStringLiteral("x"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), PowerAssertionError::unavailable);
    EXPECT_EQ(logged,
              QStringList{QStringLiteral("Power assertions: logind did not take the idle lock: Access denied")});
}

TEST(LogindPowerAssertionsTest, WithoutABusEveryCreationIsUnavailable)
{
    LogindPowerAssertions assertions(QDBusConnection(QStringLiteral("ambrel-test-no-bus")));
    const auto id = assertions.create(QString::fromLatin1(platform::kPreventUserIdleSystemSleep), QStringLiteral("x"));
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), PowerAssertionError::unavailable);
}

} // namespace
