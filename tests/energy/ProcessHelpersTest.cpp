/*
 * Checks how process file names are sorted into categories, how titles and raw argument areas are
 * decoded, and how an app's processes are picked out of a process table, grouped and compared. The
 * search tests fill a FakeProcessList and pass it to helpers(), which learns about paths,
 * arguments and energy only through the fake's overrides. The fake counts table listings and
 * argument reads, so a test can assert that work was skipped and not just that the result is
 * right. Each search test builds its own table, so the tests share no state.
 */
#include "energy/ProcessHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace energy;

namespace {

using ProcessHelpers::Category;
using ProcessHelpers::HelperInfo;

// A process table set up by each test; counts the reads that the dashboard's cost depends on.
class FakeProcessList final : public platform::ProcessList {
public:
    struct Process {
        std::optional<QByteArray> path;
        std::optional<QByteArray> area;
        std::optional<std::uint64_t> energy;
    };

    // Leaving argv out leaves the area unset, so argumentArea() later answers as if the arguments
    // could not be read. A pid added twice is listed twice, but its later entry replaces the
    // earlier one in the map.
    void add(std::int32_t pid, const char* path, QList<QByteArray> argv = {}, std::optional<std::uint64_t> energy = {})
    {
        order.push_back(pid);
        Process p{QByteArray(path), std::nullopt, energy};
        if (!argv.isEmpty()) p.area = platform::makeArgumentArea(QByteArray(path), argv);
        processes[pid] = p;
    }

    std::vector<std::int32_t> pids() override
    {
        ++listings;
        return order;
    }
    std::optional<QByteArray> executablePath(std::int32_t pid) override
    {
        const auto it = processes.find(pid);
        // An unknown pid and a known pid without a path give the same nullopt, so the caller
        // cannot tell a vanished process from an unreadable one.
        return it == processes.end() ? std::nullopt : it->second.path;
    }
    std::optional<QByteArray> argumentArea(std::int32_t pid) override
    {
        // Counted before the lookup, so a read that yields nothing still adds to the cost.
        ++argumentReads;
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.area;
    }
    std::optional<std::uint64_t> billedEnergy(std::int32_t pid) override
    {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.energy;
    }

    // Kept apart from the map, which sorts by pid and holds each pid once. The listing has to be
    // able to be unsorted and to repeat a pid.
    std::vector<std::int32_t> order;
    std::map<std::int32_t, Process> processes;
    int listings = 0;
    int argumentReads = 0;
};

// Keeps the order and any repeats, so one comparison checks selection, order and duplicates
// together.
std::vector<std::int32_t> pidsOf(const std::vector<HelperInfo>& helpers)
{
    std::vector<std::int32_t> out;
    for (const HelperInfo& h : helpers)
        out.push_back(h.pid);
    return out;
}

// --- classification ------------------------------------------------------------------------------------------------

TEST(ProcessHelpersClassify, FollowsTheTagsThenTheWordsThenTheExactName)
{
    const struct {
        const char* fileName;
        // With nullopt no file name can equal the app's name, so "Foo" comes out as utility
        // instead of main.
        std::optional<QString> app;
        Category expected;
    } cases[] = {
        {"Foo Helper (Renderer)", QStringLiteral("Foo"), Category::renderer},
        {"Foo Helper (GPU)", QStringLiteral("Foo"), Category::gpu},
        {"Foo Helper (Plugin)", QStringLiteral("Foo"), Category::plugin},
        {"Foo Helper (Extension)", QStringLiteral("Foo"), Category::plugin},
        {"Foo Helper (Network)", QStringLiteral("Foo"), Category::network},
        {"Foo (Utility)", QStringLiteral("Foo"), Category::utility},
        {"Foo Helper", QStringLiteral("Foo"), Category::utility},
        {"Foo", QStringLiteral("Foo"), Category::main},
        {"Foo (Beta)", QStringLiteral("Foo"), Category::other},
        {"fooagent", QStringLiteral("Foo"), Category::utility},
        // Tags are matched without regard to case; the main executable only by the exact name.
        {"FOO HELPER (RENDERER)", QStringLiteral("Foo"), Category::renderer},
        {"foo", QStringLiteral("Foo"), Category::utility},
        {"Foo", std::nullopt, Category::utility},
        // A word test wins over the exact name.
        {"Node", QStringLiteral("Node"), Category::utility},
        {"Sparkle Updater", QStringLiteral("Foo"), Category::utility},
        {"chrome_crashpad_handler", QStringLiteral("Foo"), Category::utility},
        {"ShipIt", QStringLiteral("ShipIt"), Category::utility},
    };
    // The two fallbacks differ: "Foo (Beta)" ends as other, while "fooagent" and "foo" end as
    // utility. A change to the last steps of classify() has to keep both outcomes.
    for (const auto& c : cases)
        EXPECT_EQ(ProcessHelpers::classify(QString::fromUtf8(c.fileName), c.app), c.expected) << c.fileName;
}

TEST(ProcessHelpersCategory, DisplayTextsRoundTripAndNothingElseMakesACategory)
{
    // The round trip holds only while the display texts differ from each other; two categories
    // with one text could not both come back.
    for (Category category : ProcessHelpers::kAllCategories)
        EXPECT_EQ(ProcessHelpers::categoryFromDisplayText(ProcessHelpers::displayText(category)), category);
    // Pins the actual wording, which the round trip alone would let change unnoticed.
    EXPECT_EQ(ProcessHelpers::displayText(Category::renderer), QStringLiteral("Renderers"));
    EXPECT_FALSE(ProcessHelpers::categoryFromDisplayText(QStringLiteral("main")).has_value());
    EXPECT_FALSE(ProcessHelpers::categoryFromDisplayText(QString()).has_value());
}

// --- titles and details --------------------------------------------------------------------------------------------

TEST(ProcessHelpersDetail, TakesTheExtensionNameElseTheTextAfterTheColon)
{
    // For "Foo Helper: Service Worker [3]" the text after ": " is "Service Worker [3]"; dropping
    // the bracketed end and trimming leaves "Service Worker". With "Foo Helper: [3]" nothing is
    // left, which gives nullopt and not an empty text. An extension-host tag with no name after it
    // falls back to the colon rule, so the tag itself becomes the detail.
    const struct {
        const char* title;
        std::optional<QString> expected;
    } cases[] = {
        {"Foo Helper (Plugin): extension-host (user) my.ext [1-2]", QStringLiteral("my.ext")},
        {"Foo Helper: Service Worker [3]", QStringLiteral("Service Worker")},
        {"Foo Helper (Plugin): Extension-Host (user) my.ext", QStringLiteral("my.ext")}, // the tag in any case
        {"Foo Helper (Plugin): extension-host (user)", QStringLiteral("extension-host (user)")},
        {"Foo Helper", std::nullopt},
        {"Foo Helper: [3]", std::nullopt},
        {"Foo Helper:\tTabbed", std::nullopt}, // ": " is required; a tab after ":" is no separator
        {"x: \tService\t [9]", QStringLiteral("Service")},
        // The cut after the extension name is at any whitespace, a no-break space too.
        {"extension-host (user) ext\u00a0more", QStringLiteral("ext")},
        // Only spaces and tabs are trimmed: a line break stays text.
        {"x: line\n", QStringLiteral("line\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessHelpers::detailFromTitle(QString::fromUtf8(c.title)), c.expected) << c.title;
}

TEST(ProcessHelpersFirstArgument, ReadsArgvZeroFromTheArgumentArea)
{
    // The area holds a four-byte count, the executable path, zero bytes, then the arguments. The
    // answer must be "first", not the path in front of it.
    EXPECT_EQ(ProcessHelpers::firstArgumentOfArea(platform::makeArgumentArea("/bin/x", {"first", "second"})),
              QStringLiteral("first"));
    // The last argument may run to the end of the area without its zero byte.
    QByteArray unterminated = platform::makeArgumentArea("/bin/x", {"tail"});
    // Removes the closing zero byte, so "tail" ends exactly where the area ends.
    unterminated.chop(1);
    EXPECT_EQ(ProcessHelpers::firstArgumentOfArea(unterminated), QStringLiteral("tail"));

    QByteArray noArguments = platform::makeArgumentArea("/bin/x", {"a"});
    // Clears only the four count bytes. The argument "a" is still there, so the count alone must
    // cause the refusal.
    std::memset(noArguments.data(), 0, 4);
    const struct {
        const char* name;
        QByteArray area;
    } unreadable[] = {
        {"shorter than the count", QByteArray("\1\0", 2)},
        {"a count of zero", noArguments},
        {"a path without its end", QByteArray("\1\0\0\0/bin/x", 10)},
        {"nothing after the padding", QByteArray("\1\0\0\0/bin/x\0\0\0", 13)},
        {"an empty argument", QByteArray("\1\0\0\0/x\0\0\0\0\0\0", 12)},
        {"not UTF-8", platform::makeArgumentArea("/bin/x", {QByteArray("\xff\xfe")})},
    };
    for (const auto& c : unreadable)
        EXPECT_FALSE(ProcessHelpers::firstArgumentOfArea(c.area).has_value()) << c.name;
}

// --- finding the app's processes -----------------------------------------------------------------------------------

TEST(ProcessHelpersFind, WithoutPathOrNameTheTableIsNotRead)
{
    FakeProcessList table;
    table.add(10, "/Applications/Foo.app/Contents/MacOS/Foo");
    EXPECT_TRUE(ProcessHelpers::helpers(table, std::nullopt, std::nullopt).empty());
    // A null QString has to count as absent just like nullopt, since a prefix of no characters
    // would match every name.
    EXPECT_TRUE(ProcessHelpers::helpers(table, QString(), QString()).empty());
    EXPECT_EQ(table.listings, 0);
}

TEST(ProcessHelpersFind, MatchesByBundleFolderOrNamePrefixInTheKernelsOrder)
{
    FakeProcessList table;
    table.add(0, "/Applications/Foo.app/Contents/MacOS/Foo");  // not a process
    table.add(-3, "/Applications/Foo.app/Contents/MacOS/Foo"); // nor this
    table.add(30, "/Applications/Foo.app/Contents/MacOS/Foo");
    // Begins with the same text as the bundle path but lies in another folder, so a plain prefix
    // comparison without the separator would wrongly take it.
    table.add(31, "/Applications/Foo.app2/x");
    table.add(12, "/usr/local/bin/Foo Helper");
    table.add(13, "/opt/Foobar");
    // Differs from the prefix "Foo" only in case and must not match, while "Foobar" above does
    // match because no word boundary is asked for.
    table.add(14, "/opt/foo");
    table.add(15, "/Applications/Foo.app/Contents/Frameworks/x (Renderer)");
    // Written to the map directly because add() always stores a path; the pid then has to be put
    // into the order by hand.
    table.processes[16] = {std::nullopt, std::nullopt, std::nullopt}; // its path cannot be read
    table.order.push_back(16);
    table.order.push_back(30); // listed twice

    EXPECT_EQ(pidsOf(ProcessHelpers::helpers(table, QStringLiteral("/Applications/Foo.app"), std::nullopt)),
              (std::vector<std::int32_t>{30, 15}));
    EXPECT_EQ(pidsOf(ProcessHelpers::helpers(table, QStringLiteral("/Applications/Foo.app/"), std::nullopt)),
              (std::vector<std::int32_t>{30, 15}));
    EXPECT_EQ(pidsOf(ProcessHelpers::helpers(table, std::nullopt, QStringLiteral("Foo"))),
              (std::vector<std::int32_t>{30, 12, 13}));
    // Either test is enough to match. Pid 30 passes both and is listed twice, yet appears once,
    // and 12 stays behind 30 because the result follows the listing and is not sorted.
    EXPECT_EQ(pidsOf(ProcessHelpers::helpers(table, QStringLiteral("/Applications/Foo.app"), QStringLiteral("Foo"))),
              (std::vector<std::int32_t>{30, 12, 13, 15}));
}

TEST(ProcessHelpersFind, ReadsTitlesOnlyForThePluginNetworkUtilityAndOtherCategories)
{
    FakeProcessList table;
    table.add(1, "/A/Foo.app/Contents/MacOS/Foo", {"Foo"}, 100);
    table.add(2, "/A/Foo.app/x/Foo Helper (Renderer)", {"Foo Helper (Renderer): r [1]"});
    table.add(3, "/A/Foo.app/x/Foo Helper (GPU)", {"Foo Helper (GPU): g"});
    table.add(4, "/A/Foo.app/x/Foo Helper (Plugin)", {"Foo Helper (Plugin): extension-host (user) my.ext [1-2]"}, 7);
    table.add(5, "/A/Foo.app/x/Foo Helper", {"Foo Helper"});
    table.add(6, "/A/Foo.app/x/Foo (Beta)"); // arguments unreadable

    const auto found = ProcessHelpers::helpers(table, QStringLiteral("/A/Foo.app"), QStringLiteral("Foo"));
    // Stops the test on a wrong size, because the checks below index up to found[5].
    ASSERT_EQ(found.size(), 6u);
    // The first two fields both hold the pid. The energy of 100 is filled in even though this
    // category gets no title.
    EXPECT_EQ(found[0], (HelperInfo{1, 1, QStringLiteral("Foo"), Category::main, std::nullopt, std::nullopt, 100}));
    EXPECT_EQ(found[1].category, Category::renderer);
    EXPECT_EQ(found[2].category, Category::gpu);
    // All three have readable arguments in the table, so a missing title shows that the read was
    // skipped and not that it failed.
    for (int i : {0, 1, 2})
        EXPECT_FALSE(found[i].title || found[i].detail) << found[i].name.toStdString();
    EXPECT_EQ(found[3], (HelperInfo{4, 4, QStringLiteral("Foo Helper (Plugin)"), Category::plugin,
                                    QStringLiteral("Foo Helper (Plugin): extension-host (user) my.ext [1-2]"),
                                    QStringLiteral("my.ext"), 7}));
    // A title without ": " is kept as the title but gives no detail.
    EXPECT_EQ(found[4].title, QStringLiteral("Foo Helper"));
    EXPECT_FALSE(found[4].detail.has_value());
    EXPECT_EQ(found[5].category, Category::other);
    EXPECT_FALSE(found[5].title.has_value());
    EXPECT_FALSE(found[5].energyNJ.has_value());
    // Pids 4, 5 and 6 cost one read each, and the failed read for pid 6 counts too.
    EXPECT_EQ(table.argumentReads, 3); // plugin, utility, other
}

TEST(ProcessHelpersFind, RepairsAPathThatIsNotUtf8)
{
    FakeProcessList table;
    table.add(9, "/A/Foo.app/bad\xff"
                 "name");
    const auto found = ProcessHelpers::helpers(table, QStringLiteral("/A/Foo.app"), std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    // The one bad byte turns into one U+FFFD and the text around it survives, so the process is
    // still found by its folder.
    EXPECT_EQ(found[0].name, QStringLiteral("bad\ufffdname"));
}

// --- grouping ------------------------------------------------------------------------------------------------------

TEST(ProcessHelpersGroup, CountsPerCategoryLargestFirst)
{
    // Every helper gets pid 1, which shows that entries are counted and not distinct pids.
    auto helper = [](Category c) { return HelperInfo{1, 1, QStringLiteral("x"), c, {}, {}, {}}; };
    const std::vector<HelperInfo> helpers{helper(Category::utility), helper(Category::renderer), helper(Category::main),
                                          helper(Category::renderer), helper(Category::renderer)};
    const auto groups = ProcessHelpers::groupByCategory(helpers);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], std::make_pair(Category::renderer, 3));
    EXPECT_EQ(groups[1].second, 1);
    EXPECT_EQ(groups[2].second, 1);
    // The order of groups with equal counts is left open; utility and main may come either way
    // round.
    EXPECT_NE(groups[1].first, groups[2].first);
    EXPECT_TRUE(ProcessHelpers::groupByCategory({}).empty());
}

TEST(ProcessHelpersInfo, EqualInfosHashAlike)
{
    const HelperInfo a{1, 1, QStringLiteral("x"), Category::plugin, QStringLiteral("t"), std::nullopt, 5};
    HelperInfo b = a;
    EXPECT_EQ(ProcessHelpers::qHash(a), ProcessHelpers::qHash(b));
    // Only the energy differs now, so equality must include it. The hashes are not compared here,
    // because unequal infos may share one.
    b.energyNJ.reset();
    EXPECT_NE(a, b);
}

} // namespace
