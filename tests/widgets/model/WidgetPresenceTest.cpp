/*
 * Checks the rules that turn an age into a presence step for a device and into a freshness class
 * for a snapshot. Ages are measured from the fixed kNow instead of the clock, so the results do
 * not depend on when the tests run.
 */
#include "widgets/model/WidgetPresence.h"

#include "widgets/model/WidgetSnapshot.h"

#include <gtest/gtest.h>

#include <limits>

using namespace widgetmodel;

namespace {

const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-14T12:00:00Z"), Qt::ISODate);

TEST(WidgetPresenceTest, EachBoundBelongsToTheLowerStep)
{
    struct Case {
        double ageSeconds;
        WidgetPresence expected;
    };
    // The steps end at 300 and 1800 seconds with the bound included: 300.0 is still present, 300.5
    // is missing. A sighting after now has a negative age and counts as present.
    const Case cases[] = {
        {-3600.0, WidgetPresence::present}, {0.0, WidgetPresence::present},    {300.0, WidgetPresence::present},
        {300.5, WidgetPresence::missing},   {1800.0, WidgetPresence::missing}, {1800.5, WidgetPresence::gone},
        {1e12, WidgetPresence::gone},
    };
    for (const Case& c : cases) {
        // Milliseconds keep the half second: 300.5 becomes 300500 ms before kNow. Both overloads
        // must then agree on the row.
        const QDateTime lastSeen = kNow.addMSecs(-static_cast<qint64>(c.ageSeconds * 1000.0));
        EXPECT_EQ(widgetPresence(lastSeen, kNow), c.expected) << c.ageSeconds;
        EXPECT_EQ(widgetPresence(c.ageSeconds), c.expected) << c.ageSeconds;
    }
}

TEST(WidgetPresenceTest, AnAgeThatIsNotANumberIsGone)
{
    // NaN compares false with both bounds, so the outcome hangs on how they are tested; it must
    // end in gone, not in present.
    EXPECT_EQ(widgetPresence(std::numeric_limits<double>::quiet_NaN()), WidgetPresence::gone);
    EXPECT_EQ(widgetPresence(QDateTime(), kNow), WidgetPresence::gone);
    EXPECT_EQ(widgetPresence(kNow, QDateTime()), WidgetPresence::gone);
}

TEST(WidgetPresenceTest, TheMacIsPresentAtAnyTime)
{
    WidgetMacBattery mac;
    // This moment has to lie so late that even the end of year 9999 is at most 300 seconds past
    // it.
    const QDateTime lastSeen = mac.asDevice().lastSeen;
    for (const QDateTime& now : {kNow, QDateTime::fromString(QStringLiteral("9999-12-31T23:59:59Z"), Qt::ISODate)})
        EXPECT_EQ(widgetPresence(lastSeen, now), WidgetPresence::present);
}

TEST(WidgetFreshnessTest, AgeClassesWithStrictBoundsAndNotRunningFirst)
{
    struct Case {
        bool appIsRunning;
        double ageSeconds;
        WidgetFreshness expected;
    };
    // With the app not running the age is not considered: 0 seconds gives notRunning. Otherwise
    // 1500 and 3600 still belong to the earlier class.
    const Case cases[] = {
        {true, -60.0, WidgetFreshness::fresh},     {true, 0.0, WidgetFreshness::fresh},
        {true, 1500.0, WidgetFreshness::fresh},    {true, 1500.001, WidgetFreshness::aging},
        {true, 3600.0, WidgetFreshness::aging},    {true, 3600.001, WidgetFreshness::stale},
        {false, 0.0, WidgetFreshness::notRunning}, {false, 99999.0, WidgetFreshness::notRunning},
    };
    for (const Case& c : cases) {
        WidgetSnapshot snapshot;
        snapshot.appIsRunning = c.appIsRunning;
        snapshot.generatedAt = kNow.addMSecs(-static_cast<qint64>(c.ageSeconds * 1000.0));
        EXPECT_EQ(widgetFreshness(snapshot, kNow), c.expected) << c.appIsRunning << " " << c.ageSeconds;
    }
}

TEST(WidgetFreshnessTest, AnUnreadableAgeIsStale)
{
    WidgetSnapshot snapshot;
    // Set so that the age decides; with false the answer would be notRunning.
    snapshot.appIsRunning = true;
    EXPECT_EQ(widgetFreshness(snapshot, kNow), WidgetFreshness::stale);
}

} // namespace
