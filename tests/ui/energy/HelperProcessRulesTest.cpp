#include "ui/energy/HelperProcessRules.h"
#include "tests/ui/energy/EnergyDashboardTestSupport.h"

#include <gtest/gtest.h>

using namespace energyui;
using namespace helperprocesses;

namespace {

HelperInfo process(std::int32_t pid, const char* name, Category category, std::optional<std::uint64_t> nj = {},
                   std::optional<QString> detail = {}, std::optional<QString> title = {})
{
    return {pid, pid, QString::fromUtf8(name), category, std::move(title), std::move(detail), nj};
}

std::vector<QString> primaries(const std::vector<HelperGroup>& groups)
{
    std::vector<QString> out;
    for (const HelperGroup& g : groups)
        out.push_back(g.primary);
    return out;
}

class HelperProcessRules : public testing::Test {
protected:
    EnglishTables english;
};

} // namespace

TEST_F(HelperProcessRules, SummarySentenceNamesTheTwoLargestKindsAndCountsEveryProcess)
{
    const struct {
        const char* name;
        std::vector<HelperInfo> helpers;
        const char* expected;
    } cases[] = {
        {"only main processes, whatever their number",
         {process(1, "Browser", Category::main), process(2, "Browser", Category::main)},
         "Browser is running as a single process."},
        {"one other kind: one phrase, main counted in the total",
         {process(1, "Browser", Category::main), process(2, "Net", Category::network)},
         "Browser is running 2 background processes, mostly network service (1)."},
        {"two phrases, largest first, the third kind left out",
         {process(1, "Browser", Category::main), process(2, "R", Category::renderer),
          process(3, "R", Category::renderer), process(4, "R", Category::renderer), process(5, "G", Category::gpu),
          process(6, "G", Category::gpu), process(7, "U", Category::utility)},
         "Browser is running 7 background processes, mostly open tabs / windows (3) and graphics rendering (2)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helperSummary(QStringLiteral("Browser"), c.helpers), QString::fromUtf8(c.expected)) << c.name;
}

TEST_F(HelperProcessRules, GroupsSortByEnergyThenTotalThenSizeThenNameWithoutCase)
{
    const std::vector<HelperInfo> helpers = {
        process(1, "zeta", Category::utility, 100), process(2, "Alpha", Category::utility, 100),
        process(3, "beta", Category::utility, 900), process(4, "small", Category::other),
        process(5, "pair", Category::other),        process(6, "pair", Category::other),
        process(7, "Omega", Category::other),       process(8, "alpha2", Category::utility, 0),
    };
    // Energy data first (beta 900, then Alpha/zeta tied at 100 by name without case, then alpha2 with a zero
    // figure); then the groups without data: the pair before the singles, singles by name.
    EXPECT_EQ(primaries(helperGroups(helpers, std::nullopt)),
              (std::vector<QString>{"beta", "Alpha", "zeta", "alpha2", "pair", "Omega", "small"}));
}

TEST_F(HelperProcessRules, GroupBuildsTotalsAndSortsMembersStably)
{
    const HelperGroup g = makeGroup(QStringLiteral("R"), std::nullopt, HelperGroup::Key::name,
                                    {process(1, "R", Category::renderer), process(2, "R", Category::renderer, 5),
                                     process(3, "R", Category::renderer, 0), process(4, "R", Category::renderer, 9)});
    EXPECT_EQ(g.category, Category::renderer);
    EXPECT_TRUE(g.hasEnergyData);
    EXPECT_EQ(g.totalEnergyNJ, 14u);
    std::vector<std::int32_t> order;
    for (const HelperInfo& m : g.members)
        order.push_back(m.pid);
    EXPECT_EQ(order, (std::vector<std::int32_t>{4, 2, 1, 3})); // 1 and 3 both count as 0 and keep their order

    const HelperGroup none =
        makeGroup(QStringLiteral("x"), std::nullopt, HelperGroup::Key::name, {process(9, "x", Category::other)});
    EXPECT_FALSE(none.hasEnergyData);
    EXPECT_EQ(none.totalEnergyNJ, 0u);
}

TEST_F(HelperProcessRules, PluginFilterGroupsByDetailWithUniqueIds)
{
    // "adblock" is both a plugin's detail and another plugin executable's name.
    const std::vector<HelperInfo> helpers = {
        process(1, "Host (Plugin)", Category::plugin, 10, QStringLiteral("adblock")),
        process(2, "Other (Plugin)", Category::plugin, 30, QStringLiteral("adblock")),
        process(3, "adblock", Category::plugin, 5),
        process(4, "Host (Plugin)", Category::plugin, 1, QString()), // an empty detail groups by name
        process(5, "Main", Category::main, 100),
    };
    const std::vector<HelperGroup> plugins = helperGroups(helpers, Category::plugin);
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_EQ(plugins[0].primary, QStringLiteral("adblock"));
    EXPECT_EQ(plugins[0].secondary, QStringLiteral("Host (Plugin)")); // the first process's name, not the largest
    EXPECT_EQ(plugins[0].members.size(), 2u);
    EXPECT_EQ(plugins[1].primary, QStringLiteral("adblock"));
    EXPECT_EQ(plugins[1].secondary, std::nullopt);
    EXPECT_NE(plugins[0].id(), plugins[1].id());
    EXPECT_EQ(plugins[2].primary, QStringLiteral("Host (Plugin)"));

    // Without a selection the same processes group by name alone, across categories.
    EXPECT_EQ(primaries(helperGroups(helpers, std::nullopt)),
              (std::vector<QString>{"Main", "Other (Plugin)", "Host (Plugin)", "adblock"}));
    EXPECT_TRUE(helperGroups(helpers, Category::gpu).empty());
}

TEST_F(HelperProcessRules, ListHeaderFollowsTheSelection)
{
    EXPECT_EQ(listHeaderTitle(std::nullopt), QStringLiteral("ALL PROCESSES"));
    EXPECT_EQ(listHeaderTitle(Category::plugin), QStringLiteral("PLUGINS & EXTENSIONS"));
    EXPECT_EQ(listHeaderTitle(Category::renderer), QStringLiteral("RENDERERS"));
    EXPECT_EQ(chipTooltip(Category::gpu), QStringLiteral("Tap to filter and learn what gpu processes do"));
}

TEST_F(HelperProcessRules, GroupFigureAndMemberSharesWithAndWithoutATotal)
{
    const HelperGroup energetic =
        makeGroup(QStringLiteral("R"), std::nullopt, HelperGroup::Key::name,
                  {process(1, "R", Category::renderer, 2'500'000'000), process(2, "R", Category::renderer)});
    const HelperGroup badge = makeGroup(
        QStringLiteral("U"), std::nullopt, HelperGroup::Key::name,
        {process(3, "U", Category::utility), process(4, "U", Category::utility), process(5, "U", Category::utility)});
    const HelperGroup single =
        makeGroup(QStringLiteral("S"), std::nullopt, HelperGroup::Key::name, {process(42, "S", Category::other)});
    const struct {
        const char* name;
        const HelperGroup& group;
        std::uint64_t total;
        GroupFigure expected;
    } cases[] = {
        {"share of the total", energetic, 10'000'000'000, {GroupFigure::Kind::energy, "25%", "×2", "2.50 J"}},
        {"a zero total shows the raw energy", energetic, 0, {GroupFigure::Kind::energy, "2.50 J", "×2", "2.50 J"}},
        {"all of the energy is 100%", energetic, 2'500'000'000, {GroupFigure::Kind::energy, "100%", "×2", "2.50 J"}},
        {"no data, three members", badge, 10, {GroupFigure::Kind::countBadge, "×3", std::nullopt, {}}},
        {"no data, one member", single, 10, {GroupFigure::Kind::pid, "PID 42", std::nullopt, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupFigure(c.group, c.total), c.expected) << c.name;

    const HelperInfo measured = process(1, "R", Category::renderer, 5'000'000);
    const HelperInfo unmeasured = process(2, "R", Category::renderer);
    EXPECT_EQ(memberShareText(measured, 20'000'000), QStringLiteral("25%"));
    EXPECT_EQ(memberShareText(measured, 0), QStringLiteral("—"));
    EXPECT_EQ(memberEnergyText(measured), QStringLiteral("5.0 mJ"));
    EXPECT_EQ(memberShareText(unmeasured, 20'000'000), QStringLiteral("—"));
    EXPECT_EQ(memberEnergyText(unmeasured), std::nullopt);
}

TEST_F(HelperProcessRules, MemberLabelIsTheDetailOrNameAndNeverTheRawArgument)
{
    const struct {
        const char* name;
        HelperInfo info;
        const char* expected;
    } cases[] = {
        {"detail wins over the title", process(1, "Helper", Category::plugin, {}, "adblock", "Helper: adblock --x"),
         "adblock"},
        {"no detail: the executable name, not the title",
         process(1, "Helper", Category::utility, {}, {}, "Helper --api-key=sk_live_abc"), "Helper"},
        {"empty detail", process(1, "Helper", Category::utility, {}, "", "t"), "Helper"},
        {"a token-like detail is masked", process(1, "Helper", Category::other, {}, "password=hunter2 sync"),
         "password=••• sync"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memberLabel(c.info), QString::fromUtf8(c.expected)) << c.name;
}

TEST_F(HelperProcessRules, SecretsAreMaskedAndPlainTextIsKept)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"Network Service", "Network Service"},
        {"Orbit Helper (Renderer)", "Orbit Helper (Renderer)"},
        {"Keychain: sync", "Keychain: sync"},
        {"--token=abc123 --mode=fast", "--token=••• --mode=fast"},
        {"api_key: 'q w e'", "api_key: •••"},
        {"sessionid=42;x=1", "sessionid=•••;x=1"},
        {"Authorization Bearer eyJhbGci", "Authorization Bearer •••"},
        {"sync 9f86d081884c7d659a2feaa0c55ad015", "sync •••"},
        {"id AbC123dEf456GhI789jKl012mNo", "id •••"},
        {"https://jane:s3cret@example.com/x", "https://•••@example.com/x"},
        {"open /Users/jane/Documents/plan.txt", "open ~/Documents/plan.txt"},
        {"ExtraordinarilyLongExecutableName", "ExtraordinarilyLongExecutableName"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskSecrets(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}
