/*
 * Checks what an open energy list shows for values that the test publishes through a scripted
 * sampler: rows, dividers, bars, percentages, the empty state and the button that opens App Usage.
 * The fixture stores the expanded setting before a list is built, and make() shows the list, so
 * isVisible() gives real answers. Sampler values set later reach a list that already exists, and
 * the checks follow at once with no event loop run in between.
 */
#include "ui/energy/MenuBarEnergyTopList.h"

#include "ScriptedSampler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

using testing::ElementsAre;

class MenuBarEnergyRowsTest : public testing::Test {
protected:
    // The setting has to be stored before make(), because a new list takes its state from it and
    // would otherwise start collapsed, with its rows out of sight.
    MenuBarEnergyRowsTest() { defaults.set(QStringLiteral("menuBarEnergyExpanded"), platform::Value(true)); }

    std::unique_ptr<MenuBarEnergyTopList> make()
    {
        auto list = std::make_unique<MenuBarEnergyTopList>(sampler, defaults, notifications, 3);
        // Qt reports a child as visible only when its parents are shown too, so without this each
        // isVisible() check that expects true would fail.
        list->show();
        return list;
    }
    static std::vector<QString> bundleIds(const MenuBarEnergyTopList& list)
    {
        std::vector<QString> ids;
        for (const EnergyRow* row : list.rows())
            ids.push_back(row->row().bundleId);
        return ids;
    }
    // The dividers between the rows, not the one above Open App Usage.
    static int rowDividers(const MenuBarEnergyTopList& list)
    {
        // The search goes through all descendants by object name. A divider left over from an
        // earlier refresh would be counted as well, so the counts also show that old dividers are
        // gone.
        return static_cast<int>(list.findChildren<QWidget*>(QStringLiteral("rowDivider")).size());
    }
    std::optional<platform::Value> openOnceFlag() const
    {
        return defaults.object(QStringLiteral("ambrel_openSettingsToEnergyOnce"));
    }

    // Must stay above defaults, whose file lies in this folder: members are built in this order
    // and destroyed in reverse.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    ScriptedSampler sampler;
};

TEST_F(MenuBarEnergyRowsTest, ShowsTheFirstRowsInTheSamplersOrderWithDividersBetween)
{
    sampler.setLiveTop({liveRow("a", 0.3), liveRow("b", 0.2)});
    sampler.setLastSampleAt(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    auto list = make();
    EXPECT_THAT(bundleIds(*list), ElementsAre(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(rowDividers(*list), 1);
    EXPECT_TRUE(list->findChild<QAbstractButton*>(QStringLiteral("openAppUsage"))->isVisible());
    EXPECT_FALSE(list->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());

    // Ten rows: only the first three, unsorted, and the bars measured against the largest of those three.
    std::vector<LiveEnergyRow> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(liveRow(qPrintable(QStringLiteral("app%1").arg(i)), i == 1 ? 0.2 : (i == 9 ? 0.9 : 0.1)));
    sampler.setLiveTop(ten);
    EXPECT_THAT(bundleIds(*list), ElementsAre(QStringLiteral("app0"), QStringLiteral("app1"), QStringLiteral("app2")));
    // The largest of the three shown shares is app1's 0.2, so app0 gets 0.1 / 0.2 = 0.5. Had
    // app9's 0.9 counted, app1 would stand at about 0.22 instead of 1.
    EXPECT_DOUBLE_EQ(list->rows()[0]->fraction(), 0.5);
    EXPECT_DOUBLE_EQ(list->rows()[1]->fraction(), 1.0);
    EXPECT_EQ(rowDividers(*list), 2);
}

TEST_F(MenuBarEnergyRowsTest, RowsOfTheLastRowsAppGetNoDividerAfterThem)
{
    // The divider depends on the bundle id, not on the position. The last row is "a", so the first
    // "a" gets none either and only "b" has one; counting by position would give 2.
    sampler.setLiveTop({liveRow("a", 0.3), liveRow("b", 0.2), liveRow("a", 0.1)});
    auto list = make();
    EXPECT_EQ(rowDividers(*list), 1) << "after b only";
}

TEST_F(MenuBarEnergyRowsTest, BarColourFollowsTheRowsOwnShareAndItsLengthTheLargestShown)
{
    struct Case {
        double share;
        double maxShare;
        SystemColor color;
        double fraction;
        const char* percent;
    };
    // Colour depends on the share alone: 0.1 is still yellow and 0.099 is green, whatever the
    // maximum. The last two cases are the edges of the length: 0 of 0 gives 0 rather than the NaN
    // of a plain division, and 0.3 of 0.2 is 1.5, held at 1. The text gains decimals as the share
    // shrinks, but an exact zero has none.
    const Case cases[] = {
        {0.5, 0.5, SystemColor::red, 1.0, "50%"},         {0.25, 0.5, SystemColor::orange, 0.5, "25%"},
        {0.1, 0.5, SystemColor::yellow, 0.2, "10%"},      {0.099, 0.5, SystemColor::green, 0.198, "9.9%"},
        {0.004, 0.5, SystemColor::green, 0.008, "0.40%"}, {0.0, 0.5, SystemColor::green, 0.0, "0%"},
        {0.0, 0.0, SystemColor::green, 0.0, "0%"},        {0.3, 0.2, SystemColor::orange, 1.0, "30%"},
    };
    for (const Case& c : cases) {
        const EnergyRow row(liveRow("a", c.share), c.maxShare);
        SCOPED_TRACE(testing::Message() << c.share << " of " << c.maxShare);
        EXPECT_EQ(row.barColor(), c.color);
        EXPECT_NEAR(row.fraction(), c.fraction, 1e-12);
        EXPECT_EQ(row.percentText(), QString::fromLatin1(c.percent));
    }
    // No rows give 1, but rows that are all zero give 0, so a row really can be built with a
    // maximum of 0, as in the table above.
    EXPECT_DOUBLE_EQ(energytoplist::maxShare({}), 1.0);
    const std::vector<LiveEnergyRow> zeros{liveRow("a", 0), liveRow("b", 0)};
    EXPECT_DOUBLE_EQ(energytoplist::maxShare(energytoplist::shownRows(zeros, 3)), 0.0);
}

TEST_F(MenuBarEnergyRowsTest, EmptyStateSaysCollectingOnlyBeforeTheFirstSample)
{
    auto list = make();
    EXPECT_TRUE(list->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("collecting"))->isVisible());
    EXPECT_FALSE(list->findChild<QWidget*>(QStringLiteral("energyList"))->isVisible());

    // A sample time without rows means that sampling has happened and found nothing: the title
    // stays and only the collecting line goes.
    sampler.setLastSampleAt(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("emptyTitle"))->isVisible());
    EXPECT_FALSE(list->findChild<QLabel*>(QStringLiteral("collecting"))->isVisible());
}

TEST_F(MenuBarEnergyRowsTest, OpenAppUsageSwitchesAnOpenWindowAtOnceAndOtherwiseLeavesTheFlagForTheNewOne)
{
    sampler.setLiveTop({liveRow("a", 0.3)});
    for (const bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown ? "settings window on screen" : "no settings window");
        defaults.removeObject(QStringLiteral("ambrel_openSettingsToEnergyOnce"));
        std::vector<QString> calls;
        auto list = make();
        // The callbacks record the order in which the click reaches them. The third one reads the
        // flag at the moment of opening, which proves that the flag is written before the window
        // opens and not after. They hold references to calls, which is declared before the list
        // and so outlives it.
        list->setAppUsageOpening(
            {[&] { calls.push_back(QStringLiteral("close")); }, [&] { return windowShown; },
             [&] { calls.push_back(openOnceFlag() ? QStringLiteral("open with flag") : QStringLiteral("open")); },
             [&] { calls.push_back(QStringLiteral("navigate")); }});
        list->findChild<QAbstractButton*>(QStringLiteral("openAppUsage"))->click();
        if (windowShown) {
            EXPECT_THAT(calls,
                        ElementsAre(QStringLiteral("close"), QStringLiteral("open"), QStringLiteral("navigate")));
            // An open window is told to navigate directly. A flag left behind would send some
            // later opening to the energy page as well.
            EXPECT_EQ(openOnceFlag(), std::nullopt) << "no flag left for the next opening";
        } else {
            EXPECT_THAT(calls, ElementsAre(QStringLiteral("close"), QStringLiteral("open with flag")));
            EXPECT_EQ(openOnceFlag(), platform::Value(true));
        }
    }
}

} // namespace
