/*
 * Drives the throttle on a hand-moved clock, so each deferral fires at an exact millisecond. The
 * fixture's callbacks count reloads, keep the stored counts and collect log lines, and the tests
 * compare these with the throttle's own counters. A request is urgent or ordinary; one that comes
 * too early becomes a single pending reload. Time moves only through scheduler.advance, so the
 * order of advance and request calls is each test's timeline.
 */
#include "widgets/bridge/WidgetReloadThrottle.h"

#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace widgetbridge;

namespace {

using namespace std::chrono_literals;

class WidgetReloadThrottleTest : public ::testing::Test {
protected:
    platform::ManualScheduler scheduler;
    int reloads = 0;
    std::vector<std::int64_t> storedCounts;
    QStringList lines;
    // Stands last because members are built in declaration order and destroyed in reverse: the
    // recorders its callbacks write to exist for its whole life.
    WidgetReloadThrottle throttle{scheduler,
                                  {[this] { ++reloads; },
                                   [this](std::int64_t n) { storedCounts.push_back(n); },
                                   [this](const QString& line) { lines << line; },
                                   {}}};

    // Ordinary reloads at once, each spaced by 120 s, until the log holds count entries.
    void fill(int count)
    {
        // Advancing before each request meets the 120 s spacing, so none is deferred. That holds
        // only up to 400 entries, where the spacing becomes 300 s.
        for (int i = 0; i < count; ++i) {
            scheduler.advance(120s);
            throttle.request(false, QStringLiteral("fill"));
        }
    }
};

TEST_F(WidgetReloadThrottleTest, FirstRequestReloadsAtOnceAndLogsIt)
{
    throttle.request(false, QStringLiteral("launch"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(throttle.reloadsLast24h(), 1);
    EXPECT_EQ(throttle.lastReloadDate(), scheduler.now());
    EXPECT_EQ(storedCounts, std::vector<std::int64_t>{1});
    EXPECT_EQ(lines, QStringList{QStringLiteral("🧩 Widgets: reload (launch) · 1 in 24h")});
}

TEST_F(WidgetReloadThrottleTest, UrgentSpacingIsEightSecondsAndAnEarlyRequestWaitsForIt)
{
    throttle.request(true, QStringLiteral("launch"));
    scheduler.advance(8s);
    throttle.request(true, QStringLiteral("wake"));
    EXPECT_EQ(reloads, 2) << "exactly 8 s after";

    scheduler.advance(7900ms);
    // 7.9 s after the reload at 8 s, so the request is held until 16 s on the test's clock. The 99
    // ms and 1 ms steps pin the firing to that millisecond.
    throttle.request(true, QStringLiteral("widget-button"));
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(throttle.hasPendingReload());
    scheduler.advance(99ms);
    EXPECT_EQ(reloads, 2);
    scheduler.advance(1ms);
    EXPECT_EQ(reloads, 3) << "deferred by 0.1 s";
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: reload (widget-button(deferred)) · 3 in 24h"));
    EXPECT_FALSE(throttle.hasPendingReload());
}

TEST_F(WidgetReloadThrottleTest, OrdinarySpacingGrowsAtFourHundredReloads)
{
    fill(399);
    // 400 reloads span 48,000 s, well inside 24 hours, so no entry has left the count.
    scheduler.advance(120s);
    throttle.request(false, QStringLiteral("change"));
    EXPECT_EQ(throttle.reloadsLast24h(), 400) << "399 entries: 120 s";

    scheduler.advance(299s);
    throttle.request(false, QStringLiteral("change"));
    EXPECT_EQ(throttle.reloadsLast24h(), 400) << "400 entries: 300 s";
    EXPECT_TRUE(throttle.hasPendingReload());
    scheduler.advance(1s);
    EXPECT_EQ(throttle.reloadsLast24h(), 401);
}

TEST_F(WidgetReloadThrottleTest, PendingReloadRules)
{
    throttle.request(false, QStringLiteral("launch"));
    scheduler.advance(10s);
    throttle.request(false, QStringLiteral("change"));
    scheduler.advance(10s);
    throttle.request(false, QStringLiteral("dev-bg"));
    EXPECT_EQ(throttle.pendingReason(), QStringLiteral("change")) << "an ordinary request leaves it alone";

    // Urgent and too early (less than 8 s since the last reload is impossible here: 20 s passed), so it reloads at
    // once and the ordinary deferral still fires later.
    throttle.request(true, QStringLiteral("wake"));
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(throttle.hasPendingReload());
    // The last reload was at 20 s, so the request at 23 s is 5 s early. It takes over the pending
    // slot, whose ordinary deferral was due at 120 s, and fires at 28 s.
    scheduler.advance(3s);
    throttle.request(true, QStringLiteral("widget-button"));
    EXPECT_EQ(throttle.pendingReason(), QStringLiteral("widget-button")) << "urgent and early: re-armed";
    scheduler.advance(5s);
    EXPECT_EQ(reloads, 3) << "8 s after the last reload";
    EXPECT_FALSE(throttle.hasPendingReload());
    EXPECT_EQ(lines.back(), QStringLiteral("🧩 Widgets: reload (widget-button(deferred)) · 3 in 24h"));
    scheduler.advance(10min);
    EXPECT_EQ(reloads, 3) << "the replaced ordinary deferral never fires";

    // Ten minutes have passed, so this is the fourth reload, at once; the request one second later
    // is deferred and then cancelled.
    throttle.request(false, QStringLiteral("change"));
    scheduler.advance(1s);
    throttle.request(false, QStringLiteral("change"));
    throttle.cancelPending();
    scheduler.advance(10min);
    EXPECT_EQ(reloads, 4) << "a cancelled deferral never fires";
}

TEST_F(WidgetReloadThrottleTest, LogWindowIsTwentyFourHoursInclusive)
{
    throttle.request(false, QStringLiteral("launch"));
    scheduler.advance(86400s);
    throttle.request(false, QStringLiteral("heartbeat"));
    EXPECT_EQ(throttle.reloadsLast24h(), 2) << "an entry exactly 24 h old stays";
    // The heartbeat is now 24 h and 1 ms old, so both earlier entries drop out and only the new
    // one counts.
    scheduler.advance(86400s);
    scheduler.advance(1ms);
    throttle.request(false, QStringLiteral("heartbeat"));
    EXPECT_EQ(throttle.reloadsLast24h(), 1);
}

TEST_F(WidgetReloadThrottleTest, ChangeLinesAreSampledEveryTwentyFifthReload)
{
    // From 23 entries, the 28 change requests take the count from 24 to 51, passing 25 and 50.
    fill(23);
    lines.clear();
    for (int i = 0; i < 28; ++i) {
        scheduler.advance(120s);
        throttle.request(false, QStringLiteral("change"));
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("🧩 Widgets: reload (change) · 25 in 24h"),
                                  QStringLiteral("🧩 Widgets: reload (change) · 50 in 24h")}));

    lines.clear();
    scheduler.advance(10s);
    throttle.request(false, QStringLiteral("change"));
    scheduler.advance(110s);
    EXPECT_TRUE(lines.isEmpty()) << "change(deferred) at 52 is not logged either";
    // Other reasons are not sampled: these are reloads 53, 54 and 55, and each writes its line.
    for (const char* reason : {"heartbeat", "wake", "dev-refresh"}) {
        scheduler.advance(120s);
        throttle.request(false, QString::fromLatin1(reason));
    }
    EXPECT_EQ(lines.size(), 3);
}

} // namespace
