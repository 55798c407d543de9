/*
 * Checks how shares over a time window, together with live energy rows, become an ordered list of
 * findings with texts and actions. The helpers make small rows with predictable ids, run the
 * builder and reduce its result to ids, so that the threshold table can compare both which
 * findings appear and their order. Later tests look at severity, symbols, wording and the
 * callbacks behind the actions. Several of them read element 0 directly, which relies on inputs
 * chosen so that the wanted finding comes first.
 */
#include "ui/energy/EnergyInsight.h"

#include "ScriptedSampler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Comparisons such as < and >= with this value are false, so a share holding it can't pass a
// threshold from either side.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Aggregates "a0", "a1", … named "App 0", "App 1", … with the given shares, in order.
std::vector<EnergyAppAggregate> aggregates(std::vector<double> shares)
{
    // Shares are used as given, neither sorted nor scaled to add up to 1, so a case must list them
    // in the order it wants the builder to see. The battery cost is left at its default, and tests
    // that need one set it afterwards.
    std::vector<EnergyAppAggregate> rows;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        EnergyAppAggregate row;
        row.bundleId = QStringLiteral("a%1").arg(i);
        row.displayName = QStringLiteral("App %1").arg(i);
        row.appPath = QStringLiteral("/Applications/App %1.app").arg(i);
        row.share = shares[i];
        rows.push_back(row);
    }
    return rows;
}

// Keeps the builder's order, so comparing the result also checks which finding comes first.
std::vector<QString> ids(const std::vector<EnergyInsight>& insights)
{
    std::vector<QString> out;
    for (const EnergyInsight& insight : insights)
        out.push_back(insight.id);
    return out;
}

// Passes no details callback and no running apps, for tests that look only at the findings and
// their texts.
std::vector<EnergyInsight> build(const std::vector<EnergyAppAggregate>& rows, const std::vector<LiveEnergyRow>& live,
                                 EnergyTimeWindow window = EnergyTimeWindow::last24h)
{
    return EnergyInsight::build(rows, live, window, {}, {});
}

struct BuildCase {
    const char* name;
    std::vector<double> shares;
    std::vector<LiveEnergyRow> live;
    std::vector<const char*> expected;
};

TEST(EnergyInsightBuildTest, FollowsTheThresholdsOfEachFinding)
{
    // A top share of 0.35 or more dominates and rules out concentration. Below that the three
    // largest are added: 0.24 + 0.24 + 0.23 = 0.71 concentrates, 0.25 + 0.20 + 0.10 = 0.55
    // doesn't. The quiet finding needs a top share under 0.25 and no other finding, so 0.25 itself
    // falls in a gap and yields nothing, and a spike replaces it. Without window rows the list
    // stays empty. A third share that isn't a number spoils the sum but not the test of the top
    // share.
    const BuildCase cases[] = {
        {"nothing at all", {}, {}, {}},
        {"a top share of exactly 0.35 dominates", {0.35, 0.2, 0.1}, {}, {"dominator-a0"}},
        {"one app alone dominates", {1.0}, {}, {"dominator-a0"}},
        {"just under the dominator share, three apps concentrate", {0.3499, 0.3, 0.2}, {}, {"concentration"}},
        {"0.30 0.25 0.20 concentrate", {0.30, 0.25, 0.20}, {}, {"concentration"}},
        {"0.24 0.24 0.23 concentrate rather than stay quiet", {0.24, 0.24, 0.23}, {}, {"concentration"}},
        {"0.24 0.20 0.10 are quiet", {0.24, 0.20, 0.10}, {}, {"all-quiet"}},
        {"0.25 0.20 0.10 give nothing", {0.25, 0.20, 0.10}, {}, {}},
        {"two apps without a dominator give nothing", {0.30, 0.20}, {}, {}},
        {"a top share that is not a number gives nothing", {kNaN, 0.1, 0.1}, {}, {}},
        {"a third share that is not a number keeps the quiet finding", {0.2, 0.2, kNaN}, {}, {"all-quiet"}},
        {"live 0.40 against 0.20 spikes", {0.20, 0.20, 0.15}, {liveRow("a0", 0.40)}, {"spike-a0"}},
        {"live 0.75 against 0.50 (exactly 1.5) follows the dominator",
         {0.50, 0.2},
         {liveRow("a0", 0.75)},
         {"dominator-a0", "spike-a0"}},
        {"live 0.80 against 0.50: both findings for one app",
         {0.50, 0.2},
         {liveRow("a0", 0.80)},
         {"dominator-a0", "spike-a0"}},
        {"a ratio of 1.49 is no spike", {0.50, 0.2}, {liveRow("a0", 0.745)}, {"dominator-a0"}},
        {"a live share just under 0.40 is not looked at", {0.1, 0.1, 0.05}, {liveRow("a0", 0.3999)}, {"all-quiet"}},
        {"a live app missing from the window", {0.20, 0.20, 0.10}, {liveRow("zz", 0.9)}, {"all-quiet"}},
        {"a live app whose window share is 0", {0.20, 0.20, 0.0}, {liveRow("a2", 0.9)}, {"all-quiet"}},
        {"only the first live row counts",
         {0.20, 0.20, 0.10},
         {liveRow("a1", 0.30), liveRow("a0", 0.60)},
         {"all-quiet"}},
        {"live rows alone give nothing", {}, {liveRow("a0", 0.9)}, {}},
    };
    for (const BuildCase& c : cases) {
        std::vector<QString> expected;
        for (const char* id : c.expected)
            expected.push_back(QString::fromLatin1(id));
        // Length and order both have to match, so an extra finding fails a case just as a missing
        // one does.
        EXPECT_THAT(ids(build(aggregates(c.shares), c.live)), ElementsAreArray(expected)) << c.name;
    }
}

TEST(EnergyInsightBuildTest, ASpikeComparesWithTheFirstAggregateOfThatApp)
{
    std::vector<EnergyAppAggregate> rows = aggregates({0.2, 0.2, 0.1, 0.1});
    rows[2].bundleId = QStringLiteral("dup");
    rows[2].share = 0;
    rows[3].bundleId = QStringLiteral("dup");
    EXPECT_THAT(ids(build(rows, {liveRow("dup", 0.9)})), ElementsAre(QStringLiteral("all-quiet")));
}

TEST(EnergyInsightBuildTest, DominatorSeverityTurnsCriticalAtSixtyPercent)
{
    // The boundary belongs to the upper side: 0.60 is already critical while 0.5999 is still a
    // warning.
    const std::pair<double, EnergyInsight::Severity> cases[] = {
        {0.35, EnergyInsight::Severity::warning},
        {0.5999, EnergyInsight::Severity::warning},
        {0.60, EnergyInsight::Severity::critical},
        {0.95, EnergyInsight::Severity::critical},
    };
    for (const auto& [share, severity] : cases) {
        const auto insights = build(aggregates({share}), {});
        // Stops the test before element 0 is read from an empty list.
        ASSERT_EQ(insights.size(), 1u);
        EXPECT_EQ(insights[0].severity, severity) << share;
    }
}

TEST(EnergyInsightBuildTest, EachFindingCarriesItsSymbolColourAndApp)
{
    // The finding is copied out of the returned vector. A reference to its element would dangle
    // once the statement ends.
    const EnergyInsight dominator = build(aggregates({0.5}), {})[0];
    EXPECT_EQ(dominator.icon, QStringLiteral("flame.fill"));
    EXPECT_EQ(dominator.iconColor, SystemColor::orange);
    EXPECT_EQ(dominator.appBundleId, QStringLiteral("a0"));
    EXPECT_EQ(dominator.appPath, QStringLiteral("/Applications/App 0.app"));

    // A top share of 0.2 keeps a dominator from coming first, and 0.5 / 0.2 = 2.5 makes the spike
    // element 0.
    const EnergyInsight spike = build(aggregates({0.2, 0.2, 0.2}), {liveRow("a0", 0.5)})[0];
    EXPECT_EQ(spike.severity, EnergyInsight::Severity::critical);
    EXPECT_EQ(spike.icon, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(spike.iconColor, SystemColor::orange);
    EXPECT_EQ(spike.appBundleId, QStringLiteral("a0"));
    EXPECT_EQ(spike.appPath, std::nullopt) << "the live row's path, which it lacks";

    const EnergyInsight concentration = build(aggregates({0.3, 0.25, 0.2}), {})[0];
    EXPECT_EQ(concentration.severity, EnergyInsight::Severity::warning);
    EXPECT_EQ(concentration.icon, QStringLiteral("rectangle.3.group.fill"));
    EXPECT_EQ(concentration.iconColor, SystemColor::blue);
    // This finding is about three apps at once, so there is no single app to name, open or quit.
    EXPECT_EQ(concentration.appBundleId, std::nullopt);
    EXPECT_FALSE(concentration.primaryAction || concentration.secondaryAction);

    const EnergyInsight quiet = build(aggregates({0.2, 0.2, 0.1}), {})[0];
    EXPECT_EQ(quiet.severity, EnergyInsight::Severity::info);
    EXPECT_EQ(quiet.icon, QStringLiteral("leaf.fill"));
    EXPECT_EQ(quiet.iconColor, SystemColor::green);
    EXPECT_FALSE(quiet.primaryAction || quiet.secondaryAction);
}

TEST(EnergyInsightTextTest, DominatorDetailUsesTheBatteryCostFromOneMinute)
{
    struct Case {
        std::optional<double> cost;
        EnergyTimeWindow window;
        const char* detail;
    };
    // The cost is compared before rounding: 1.0 is shown as 1m, but 0.6 falls back to the plain
    // share text even though it would round to one minute. A missing cost takes the same path.
    const Case cases[] = {
        {1.0, EnergyTimeWindow::last24h,
         "Cost you ~1m of battery in the last 24h (50% of your apps' energy). If you're not actively using it, "
         "closing it could meaningfully extend battery life."},
        {90.0, EnergyTimeWindow::last7d,
         "Cost you ~1h 30m of battery in the last 7d (50% of your apps' energy). If you're not actively using it, "
         "closing it could meaningfully extend battery life."},
        {0.6, EnergyTimeWindow::last24h,
         "50% of your apps' total energy in the last 24h. If you're not actively using it, closing it could "
         "meaningfully extend battery life."},
        {std::nullopt, EnergyTimeWindow::last30d,
         "50% of your apps' total energy in the last 30d. If you're not actively using it, closing it could "
         "meaningfully extend battery life."},
    };
    for (const Case& c : cases) {
        std::vector<EnergyAppAggregate> rows = aggregates({0.5});
        rows[0].batteryMinutesCost = c.cost;
        const EnergyInsight insight = build(rows, {}, c.window)[0];
        EXPECT_EQ(insight.title, QStringLiteral("App 0 is dominating your battery"));
        // A failure in the case without a cost prints -1.
        EXPECT_EQ(insight.detail, QString::fromUtf8(c.detail)) << c.cost.value_or(-1);
    }
}

TEST(EnergyInsightTextTest, SpikeConcentrationAndQuietTextsFillTheirPlaceholders)
{
    // The live row has its own name, so the title shows that a spike takes its name from there and
    // not from the aggregate "App 0". The ratio in the text is 0.4 / 0.2 = 2.0.
    const EnergyInsight spike = build(aggregates({0.2, 0.2, 0.2}), {liveRow("a0", 0.4, "Orbit")})[0];
    EXPECT_EQ(spike.title, QStringLiteral("Orbit is unusually active right now"));
    EXPECT_EQ(spike.detail, QString::fromUtf8("It's drawing about 2.0× more energy than its typical share. It may be "
                                              "stuck in a loop or doing background work. Restart it if you're not "
                                              "actively using it."));

    // The fourth app is there to be left out: the text names three, and their sum is 0.30 + 0.25 +
    // 0.20 = 75%, not 85%.
    const EnergyInsight concentration = build(aggregates({0.30, 0.25, 0.20, 0.1}), {}, EnergyTimeWindow::last7d)[0];
    EXPECT_EQ(concentration.title, QStringLiteral("Three apps drive most of your energy use"));
    EXPECT_EQ(concentration.detail,
              QStringLiteral("App 0, App 1, App 2 together account for 75% of your apps' energy in the last 7d."));

    const EnergyInsight quiet = build(aggregates({0.2, 0.2, 0.1}), {}, EnergyTimeWindow::last30d)[0];
    EXPECT_EQ(quiet.title, QStringLiteral("Your Mac is running efficiently"));
    EXPECT_EQ(quiet.detail, QStringLiteral("No single app is dominating energy use over the last 30d."));
}

TEST(EnergyInsightTextTest, RatioKeepsOneDecimalBelowTenThenItsWholePart)
{
    // The format is picked from the unrounded ratio. 9.96 is below ten, so it keeps a decimal and
    // rounds to 10.0, while 10.0 itself drops it. From ten on the fraction is cut off, not
    // rounded: 12.9 gives 12.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5×"}, {2.0, "2.0×"}, {2.34, "2.3×"}, {9.96, "10.0×"}, {10.0, "10×"}, {12.9, "12×"}, {250.7, "250×"},
    };
    for (const auto& [ratio, text] : cases)
        EXPECT_EQ(EnergyInsight::ratioText(ratio), QString::fromUtf8(text)) << ratio;

    // Neither value fits a 64-bit integer, and converting such a double directly is undefined in
    // C++. The text must still be a whole number that toLongLong() can read back once the
    // one-character sign is removed.
    for (const double huge : {1e30, std::numeric_limits<double>::infinity()}) {
        const QString text = EnergyInsight::ratioText(huge);
        ASSERT_TRUE(text.endsWith(QStringLiteral("×"))) << huge;
        bool whole = false;
        text.chopped(1).toLongLong(&whole);
        EXPECT_TRUE(whole) << text.toStdString();
    }
}

TEST(EnergyInsightActionTest, SeeDetailsOpensTheAppEvenAfterTheRowsAreGone)
{
    // Declared outside the inner block because the callback writes to it by reference after that
    // block has ended.
    std::vector<QString> opened;
    std::optional<EnergyInsightAction> action;
    {
        // The rows and the returned findings are gone before perform() runs, so the action has to
        // own its copy of the bundle id and of the callback.
        const auto rows = aggregates({0.5});
        action = EnergyInsight::build(rows, {}, EnergyTimeWindow::last24h,
                                      [&](const QString& id) { opened.push_back(id); }, {})[0]
                     .primaryAction;
    }
    ASSERT_TRUE(action);
    EXPECT_EQ(action->label, QStringLiteral("See details"));
    EXPECT_EQ(action->systemImage, QStringLiteral("chart.bar.xaxis"));
    EXPECT_FALSE(action->isDestructive);
    action->perform();
    EXPECT_THAT(opened, ElementsAre(QStringLiteral("a0")));
}

TEST(EnergyInsightActionTest, QuitIsOfferedOnlyForAnAppTheTerminatorWouldFind)
{
    const auto running = [](std::vector<std::pair<const char*, const char*>> apps) {
        std::vector<platform::RunningApplication> out;
        // Gives each app its own pid, counting up from 100. The list keeps the order it was
        // written in, which the last check depends on.
        std::int64_t pid = 100;
        for (const auto& [id, name] : apps)
            out.push_back({pid++, QString::fromLatin1(id), QString::fromLatin1(name), {}});
        return out;
    };
    std::vector<QString> quit;
    const auto quitting = [&](std::vector<platform::RunningApplication> apps) {
        return EnergyInsightQuitting{std::move(apps), [&](const QString& id) { quit.push_back(id); }};
    };
    // A live share of 0.9 against 0.5 is a ratio of 1.8, so each call yields a dominator and a
    // spike for "a0" and the Quit rules are checked on both.
    const auto secondary = [&](const EnergyInsightQuitting& q) {
        return EnergyInsight::build(aggregates({0.5}), {liveRow("a0", 0.9)}, EnergyTimeWindow::last24h, {}, q);
    };

    // The details callback is empty here, yet the primary action is still expected. Only Quit
    // depends on what is running.
    for (const EnergyInsight& insight : secondary(quitting(running({{"other", "Other"}})))) {
        EXPECT_FALSE(insight.secondaryAction) << insight.id.toStdString() << ": not running, no Quit";
        EXPECT_TRUE(insight.primaryAction);
    }

    // The helper comes first in the list, so a search that took the first related app would name
    // it. The exact id has to win wherever it stands, leaving no other apps to mention.
    const auto exact = secondary(quitting(running({{"a0.Helper", "Helper"}, {"a0", "App 0"}})));
    ASSERT_EQ(exact.size(), 2u);
    for (const EnergyInsight& insight : exact) {
        ASSERT_TRUE(insight.secondaryAction) << insight.id.toStdString();
        EXPECT_EQ(insight.secondaryAction->label, QStringLiteral("Quit"));
        EXPECT_EQ(insight.secondaryAction->systemImage, QStringLiteral("xmark.circle"));
        EXPECT_TRUE(insight.secondaryAction->isDestructive);
        EXPECT_THAT(insight.secondaryAction->otherApps, IsEmpty()) << "the app itself runs";
    }
    // Element 1 is the spike, so its Quit is shown to pass on the same bundle id. The quitting
    // object was a temporary and no longer exists, so the action must hold its own copy of the
    // callback.
    exact[1].secondaryAction->perform();
    EXPECT_THAT(quit, ElementsAre(QStringLiteral("a0")));

    // Only a helper and a parent run: the Quit names them, since they are what will quit.
    std::vector<EnergyAppAggregate> rows = aggregates({0.5});
    rows[0].bundleId = QStringLiteral("com.x.Editor");
    // Ids are related when one continues the other after a dot: "com.x.Editor.Helper" lies below
    // "com.x.Editor" and "com.x" above it, while "com.y" shares only the first part and is left
    // out. The names keep the order of the running list.
    const auto related = EnergyInsight::build(
        rows, {}, EnergyTimeWindow::last24h, {},
        quitting(running({{"com.x.Editor.Helper", "Helper"}, {"com.y", "Other"}, {"com.x", "Suite"}})));
    ASSERT_TRUE(related[0].secondaryAction);
    EXPECT_EQ(related[0].secondaryAction->otherApps, QStringList({QStringLiteral("Helper"), QStringLiteral("Suite")}));
}

} // namespace
