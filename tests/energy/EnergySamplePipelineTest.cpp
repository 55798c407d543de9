/*
 * Checks the steps that turn raw energy windows into named rows. The fullest window is chosen,
 * identifiers missing from the metadata cache are collected and resolved through the workspace,
 * and the results are merged into the cache. Entries are then filtered down to user-facing apps
 * and made into live rows with their shares. Each step is tested alone with small hand-made
 * inputs, and a fake workspace stands in for the installed bundles.
 */
#include "energy/EnergySamplePipeline.h"

#include "fakes/FakeWorkspace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QStringList>

using namespace energy;

namespace {

namespace pipeline = EnergySamplePipeline;
using SystemStatsBridge::RawEntry;
using SystemStatsBridge::RawWindow;
using Dictionary = platform::Value::Dictionary;

RawEntry entry(const char* id, double impact = 1)
{
    return RawEntry{QString::fromUtf8(id), std::nullopt, impact, std::nullopt};
}

EnergyAppMeta app(const char* id, const char* name, std::optional<QString> path)
{
    return EnergyAppMeta{QString::fromUtf8(id), QString::fromUtf8(name), std::move(path)};
}

QStringList ids(const std::vector<RawEntry>& entries)
{
    QStringList out;
    for (const RawEntry& e : entries)
        out << e.bundleId;
    return out;
}

// --- choosing the window ------------------------------------------------------------------------------------------

struct ChooseCase {
    const char* name;
    std::vector<std::size_t> entryCounts;
    std::optional<std::size_t> chosen;
    // GoogleTest finds this function by argument type and prints the description when a case
    // fails, instead of the raw bytes of the struct.
    friend void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.name; }
};

class ChooseWindowTest : public testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseWindowTest, TakesTheEarliestOfTheFullestWindows)
{
    std::vector<RawWindow> windows;
    for (std::size_t count : GetParam().entryCounts) {
        RawWindow w{static_cast<std::int64_t>(windows.size()), {}};
        for (std::size_t i = 0; i < count; ++i)
            w.entries.push_back(entry("com.a"));
        windows.push_back(w);
    }
    const RawWindow* chosen = pipeline::chooseWindow(windows);
    if (!GetParam().chosen) {
        EXPECT_EQ(chosen, nullptr);
    } else {
        ASSERT_NE(chosen, nullptr);
        // The result points into the vector passed in, so subtracting its start gives the index.
        // Comparing indices tells two equally full windows apart: for 3, 5, 5 the answer has to be
        // 1 and not 2.
        EXPECT_EQ(chosen - windows.data(), static_cast<std::ptrdiff_t>(*GetParam().chosen));
    }
}

// Test names may hold only letters, digits and underscores, so the suffix is the index and the
// readable description stays in the printed parameter.
INSTANTIATE_TEST_SUITE_P(Cases, ChooseWindowTest,
                         testing::Values(ChooseCase{"3, 5, 5: the first five", {3, 5, 5}, 1},
                                         ChooseCase{"0, 0: no data", {0, 0}, std::nullopt},
                                         ChooseCase{"no windows: no data", {}, std::nullopt},
                                         ChooseCase{"0, 2: the one with entries", {0, 2}, 1},
                                         ChooseCase{"4, 2: the first", {4, 2}, 0}),
                         [](const auto& c) { return "case" + std::to_string(c.index); });

TEST(EnergySamplePipeline, MissingIdentifiersKeepEntryOrderAndRepeats)
{
    // com.b is listed twice because repeats are not removed at this step. That does no harm
    // further on: resolving yields a map, which holds one entry for each identifier.
    const pipeline::MetaMap cache{{"com.known", app("com.known", "Known", QStringLiteral("/Applications/K.app"))}};
    EXPECT_EQ(pipeline::missingIdentifiers({entry("com.b"), entry("com.known"), entry("com.a"), entry("com.b")}, cache),
              (std::vector<QString>{"com.b", "com.a", "com.b"}));
}

// --- names and paths ----------------------------------------------------------------------------------------------

struct DisplayNameCase {
    const char* name;
    QString path;
    std::optional<Dictionary> info;
    QString expected;
    friend void PrintTo(const DisplayNameCase& c, std::ostream* os) { *os << c.name; }
};

class BundleDisplayNameTest : public testing::TestWithParam<DisplayNameCase> {};

TEST_P(BundleDisplayNameTest, FallsBackFromDisplayNameToNameToFolder)
{
    FakeWorkspace workspace;
    // A nullopt info stands for a bundle that is installed but cannot be opened, so only its path
    // is left to name it.
    workspace.installBundle(QStringLiteral("com.x"), GetParam().path, GetParam().info);
    EXPECT_EQ(pipeline::bundleDisplayName(GetParam().path, workspace), GetParam().expected);
}

// The display name comes first, then the bundle name, then the folder. An empty value, or one that
// is not a string such as 7, is passed over like a missing one. Only the last extension is cut
// from the folder, so My.Tool.app gives My.Tool.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleDisplayNameTest,
    testing::Values(
        DisplayNameCase{"display name wins", "/Applications/Orbit.app",
                        Dictionary{{"CFBundleDisplayName", "Orbit Browser"}, {"CFBundleName", "Orbit"}},
                        "Orbit Browser"},
        DisplayNameCase{"empty display name gives the name", "/Applications/Orbit.app",
                        Dictionary{{"CFBundleDisplayName", ""}, {"CFBundleName", "Orbit"}}, "Orbit"},
        DisplayNameCase{"a display name that is no string gives the name", "/Applications/Orbit.app",
                        Dictionary{{"CFBundleDisplayName", 7}, {"CFBundleName", "Orbit"}}, "Orbit"},
        DisplayNameCase{"no names give the folder without its extension", "/Applications/Orbit Beta.app",
                        Dictionary{{"CFBundleName", ""}}, "Orbit Beta"},
        DisplayNameCase{"an unopenable bundle gives the folder", "/Applications/My.Tool.app", std::nullopt, "My.Tool"},
        DisplayNameCase{"a trailing slash still names the folder", "/Applications/Orbit.app/", std::nullopt, "Orbit"}),
    [](const auto& c) { return "case" + std::to_string(c.index); });

TEST(EnergySamplePipeline, ResolveNamesSystemProcessesInstalledAppsAndTheRest)
{
    FakeWorkspace workspace;
    workspace.installBundle(QStringLiteral("com.example.orbit"), QStringLiteral("/Applications/Orbit.app"),
                            Dictionary{{"CFBundleName", "Orbit"}});
    // A system process the workspace could also locate is still named from the table, without a path.
    workspace.installBundle(QStringLiteral("com.apple.WindowServer"), QStringLiteral("/System/Library/WS.app"),
                            Dictionary{{"CFBundleName", "WS"}});

    // The input covers each way out: the empty identifier is left out, the repeated one gives a
    // single entry, a system process takes its table name and no path although a bundle is
    // installed, and an unknown app uses its identifier as its name.
    const pipeline::MetaMap resolved = pipeline::resolveAppMeta(
        {"com.example.orbit", "", "com.apple.WindowServer", "com.unknown", "com.example.orbit"}, workspace);

    EXPECT_EQ(resolved,
              (pipeline::MetaMap{
                  {"com.example.orbit", app("com.example.orbit", "Orbit", QStringLiteral("/Applications/Orbit.app"))},
                  {"com.apple.WindowServer",
                   EnergyAppMeta{"com.apple.WindowServer", *systemDisplayName("com.apple.WindowServer"), std::nullopt}},
                  {"com.unknown", app("com.unknown", "com.unknown", std::nullopt)}}));
}

// --- user-facing entries and live rows ----------------------------------------------------------------------------

TEST(EnergySamplePipeline, UserFacingEntriesNeedAPathOutsideSystemLibraryAndAreNotTheAppItself)
{
    // Each entry but two fails a different condition: a path under /System/Library, no path, an
    // empty path, the application's own identifier, and com.unknown, which has no metadata. Mail
    // passes, as /System/Applications is not excluded.
    const pipeline::MetaMap meta{
        {"com.user", app("com.user", "User", QStringLiteral("/Applications/User.app"))},
        {"com.mail", app("com.mail", "Mail", QStringLiteral("/System/Applications/Mail.app"))},
        {"com.syslib", app("com.syslib", "Lib", QStringLiteral("/System/Library/CoreServices/Lib.app"))},
        {"com.nopath", app("com.nopath", "No path", std::nullopt)},
        {"com.emptypath", app("com.emptypath", "Empty", QString())},
        {"io.tarnwick.ambrel", app("io.tarnwick.ambrel", "Ambrel", QStringLiteral("/Applications/Ambrel.app"))},
    };
    const std::vector<RawEntry> entries{entry("com.syslib"), entry("com.mail"),           entry("com.unknown"),
                                        entry("com.nopath"), entry("io.tarnwick.ambrel"), entry("com.emptypath"),
                                        entry("com.user")};

    EXPECT_EQ(ids(pipeline::userFacingEntries(entries, meta, QStringLiteral("io.tarnwick.ambrel"))),
              (QStringList{"com.mail", "com.user"}));
    // Without a bundle identifier of its own the application's entry is like any other.
    EXPECT_EQ(ids(pipeline::userFacingEntries(entries, meta, QString())),
              (QStringList{"com.mail", "io.tarnwick.ambrel", "com.user"}));
    // Without metadata no entry has a known path, so nothing is left.
    EXPECT_TRUE(pipeline::userFacingEntries(entries, {}, QString()).empty());
}

TEST(EnergySamplePipeline, LiveRowsTakeNamesFromTheMetadataAndSharesOverTheGivenTotal)
{
    const pipeline::MetaMap meta{{"com.a", app("com.a", "A", QStringLiteral("/Applications/A.app"))},
                                 {"com.b", app("com.b", "B", QStringLiteral("/Applications/B.app"))}};
    // com.a appears twice on purpose: repeated entries stay separate rows in their original order.
    // With a total of 80 the shares are 0.375, 0.125 and 0.25; they add up to 0.75, because the
    // impacts here sum to only 60.
    const std::vector<RawEntry> entries{entry("com.a", 30), entry("com.b", 10), entry("com.a", 20)};

    // The total may hold entries beyond the rows (the eleventh and later kept ones).
    EXPECT_EQ(pipeline::makeLiveRows(entries, meta, 80),
              (std::vector<LiveEnergyRow>{{"com.a", "A", QStringLiteral("/Applications/A.app"), 30, 30.0 / 80},
                                          {"com.b", "B", QStringLiteral("/Applications/B.app"), 10, 10.0 / 80},
                                          {"com.a", "A", QStringLiteral("/Applications/A.app"), 20, 20.0 / 80}}));

    // With no impact at all the total is 0, and a plain division 0 / 0 would give NaN. The share
    // has to be exactly 0.
    const std::vector<RawEntry> idle{entry("com.a", 0), entry("com.b", 0)};
    for (const LiveEnergyRow& row : pipeline::makeLiveRows(idle, meta, pipeline::totalImpact(idle)))
        EXPECT_EQ(row.share, 0.0) << row.bundleId.toStdString();
}

TEST(EnergySamplePipeline, MergingReplacesResolvedAppsAndKeepsTheOthers)
{
    // Covers the three outcomes of a merge, which changes the cache in place: com.a is overwritten
    // with its new name and path, com.b stays although it was not resolved this time, and com.c is
    // added.
    pipeline::MetaMap cache{{"com.a", app("com.a", "Old A", std::nullopt)}, {"com.b", app("com.b", "B", std::nullopt)}};
    pipeline::mergeIntoMetaCache(cache, {{"com.a", app("com.a", "A", QStringLiteral("/Applications/A.app"))},
                                         {"com.c", app("com.c", "C", std::nullopt)}});
    EXPECT_EQ(cache, (pipeline::MetaMap{{"com.a", app("com.a", "A", QStringLiteral("/Applications/A.app"))},
                                        {"com.b", app("com.b", "B", std::nullopt)},
                                        {"com.c", app("com.c", "C", std::nullopt)}}));
}

TEST(LiveEnergyRow, EqualityAndHashCoverEveryFieldAndTellAnAbsentPathFromAnEmptyOne)
{
    // Both variants differ from the base in one field only. The path case matters because an
    // optional holding an empty string and an empty optional show the same blank path, yet must
    // differ in equality and in hash.
    const LiveEnergyRow base{"com.a", "A", std::nullopt, 1, 0.5};
    LiveEnergyRow emptyPath = base;
    emptyPath.appPath = QString();
    LiveEnergyRow otherShare = base;
    otherShare.share = 0.25;

    EXPECT_EQ(base, LiveEnergyRow(base));
    EXPECT_EQ(qHash(base), qHash(LiveEnergyRow(base)));
    EXPECT_NE(base, emptyPath);
    EXPECT_NE(qHash(base), qHash(emptyPath));
    EXPECT_NE(base, otherShare);
}

} // namespace
