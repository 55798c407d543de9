#include "WhatsNewFixture.h"

#include "ui/kit/SystemColor.h"
#include "ui/whatsnew/WhatsNewPalette.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace whatsnew;
using namespace kit;

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

TEST(WhatsNewVersionRules, ComparesDottedVersionsNumerically)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},     {"1.6", "1.6.0", false},
        {"1.6.0", "1.6", false},   {"1.6.1", "1.6", true},
        {"1.6b", "1.6", false},    {"1.6", "1.6b", true},
        {"1.6", "", true},         {"", "", false},
        {"1.6.2", "1.6.2", false}, {"r2.1", "1", false},
        {"1..2", "1.2", false},    {"1.+2", "1.1", true},
        {"1.-1", "1", false},      {"1.99999999999999999999", "1.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVersionNewer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer)
            << c.a << " against " << c.b;
}

TEST(WhatsNewVersionRules, AFeatureReleaseHasNoPatchNumber)
{
    for (const char* feature : {"1.6", "1.5.0", "2", "1.6b.0"})
        EXPECT_TRUE(isFeatureRelease(QString::fromLatin1(feature))) << feature;
    for (const char* patch : {"1.6.2", "1.5.1x.2.1"})
        EXPECT_FALSE(isFeatureRelease(QString::fromLatin1(patch))) << patch;
}

TEST(WhatsNewTable, HoldsFourteenVersionsAndSixtySixItemsNewestFirst)
{
    WhatsNewFixture f;
    const std::vector<WhatsNewVersion>& table = f.manager->versionHistory();
    ASSERT_EQ(table.size(), 14u);
    EXPECT_THAT(f.manager->allVersionNumbers(),
                ElementsAre("1.6.2", "1.6.1", "1.6", "1.5.6", "1.5.5", "1.5.4", "1.5.3", "1.5.0", "1.4.0", "1.3.0",
                            "1.2.1", "1.2.0", "1.1.0", "1.0.0"));
    int items = 0;
    int limited = 0;
    std::set<QUuid> ids;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const WhatsNewVersion& v = table[i];
        SCOPED_TRACE(v.version.toStdString());
        items += static_cast<int>(v.items.size());
        // This build is the direct one: every item is shown.
        EXPECT_EQ(v.visibleItems().size(), v.items.size());
        EXPECT_TRUE(v.extraSections.empty());
        EXPECT_EQ(v.releaseDate.time(), QTime(12, 0)) << "noon, local time";
        EXPECT_EQ(v.releaseDate.timeSpec(), Qt::TimeZone);
        ids.insert(v.id);
        for (const WhatsNewItem& item : v.items) {
            ids.insert(item.id);
            EXPECT_TRUE(item.targets.count(WhatsNewTarget::direct) && item.targets.count(WhatsNewTarget::setapp));
            if (!item.targets.count(WhatsNewTarget::mas)) ++limited;
            EXPECT_EQ(item.iconColor.alpha(), 255);
            EXPECT_FALSE(item.title.isEmpty());
            EXPECT_FALSE(item.description.isEmpty());
        }
        if (i > 0) {
            EXPECT_TRUE(isVersionNewer(table[i - 1].version, v.version));
            EXPECT_GT(table[i - 1].releaseDate, v.releaseDate);
        }
    }
    EXPECT_EQ(items, 66);
    EXPECT_EQ(limited, 17);
    EXPECT_EQ(ids.size(), 80u) << "every record has an id of its own";
    EXPECT_EQ(table.front().releaseDate.date(), QDate(2026, 10, 9));
    EXPECT_EQ(table.back().title, QStringLiteral("Welcome to Ambrel!"));
    EXPECT_EQ(entry(*f.manager, QStringLiteral("1.5.0")).title, QStringLiteral("What's New in Ambrel 1.5"));
    EXPECT_EQ(entry(*f.manager, QStringLiteral("1.2.1")).items.front().iconColor, colorFromHex(u"84CC16"));
}

// The launch's question: onboarding done, a version seen before, and a newer latest one.
TEST(WhatsNewManager, ShowsOncePerUpdateAndNeverToANewUser)
{
    struct Case {
        const char* name;
        bool onboardingDone;
        std::optional<QString> lastSeen;
        std::optional<QString> running;
        bool shows;
    };
    const Case cases[] = {
        {"updated user", true, QStringLiteral("1.5.6"), QStringLiteral("1.6.2"), true},
        {"up to date", true, QStringLiteral("1.6.2"), QStringLiteral("1.6.2"), false},
        {"new user, nothing seen", true, std::nullopt, QStringLiteral("1.6.2"), false},
        {"onboarding not finished", false, QStringLiteral("1.0.0"), QStringLiteral("1.6.2"), false},
        {"running older than every entry", true, QStringLiteral("0.1"), QStringLiteral("0.9"), false},
        {"running newer than every entry", true, QStringLiteral("1.6.1"), QStringLiteral("1.7"), true},
        {"no bundle version reads 1.0", true, QStringLiteral("0.9"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhatsNewFixture f;
        f.setOnboardingDone(c.onboardingDone);
        if (c.lastSeen) f.setLastSeen(*c.lastSeen);
        f.running = c.running;
        int changes = 0;
        QObject::connect(f.manager.get(), &WhatsNewManager::changed, [&changes] { ++changes; });
        f.manager->checkShouldShow();
        EXPECT_EQ(f.manager->shouldShowWhatsNew(), c.shows);
        EXPECT_EQ(changes, c.shows ? 1 : 0);
    }
}

TEST(WhatsNewManager, MarkingAsSeenStoresTheRunningVersionAndEndsTheShowing)
{
    WhatsNewFixture f;
    f.setOnboardingDone(true);
    f.setLastSeen(QStringLiteral("1.5.6"));
    f.running = QStringLiteral("1.9"); // newer than every entry: still what is stored
    f.manager->checkShouldShow();
    ASSERT_TRUE(f.manager->shouldShowWhatsNew());
    f.manager->markAsSeen();
    f.manager->markAsSeen();
    EXPECT_FALSE(f.manager->shouldShowWhatsNew());
    EXPECT_EQ(WhatsNewManager::kLastSeenVersion.readFrom(f.defaults), QStringLiteral("1.9"));
    EXPECT_EQ(f.logLines().count(QStringLiteral("Marked What's New as seen for version 1.9")), 2);

    // The next launch has nothing new, and checking again never clears what was set.
    f.restart().checkShouldShow();
    EXPECT_FALSE(f.manager->shouldShowWhatsNew());
}

TEST(WhatsNewManager, LatestVersionIsTheNewestEntryNotAfterTheRunningOne)
{
    struct Case {
        std::optional<QString> running;
        std::optional<QString> latest;
    };
    const Case cases[] = {
        {QStringLiteral("1.6.2"), QStringLiteral("1.6.2")},
        {QStringLiteral("1.6.0"), QStringLiteral("1.6")},
        {QStringLiteral("1.5.5"), QStringLiteral("1.5.5")},
        {QStringLiteral("1.7"), QStringLiteral("1.6.2")},
        {std::nullopt, QStringLiteral("1.0.0")},
        {QStringLiteral("0.9"), std::nullopt},
    };
    for (const Case& c : cases) {
        WhatsNewFixture f;
        f.running = c.running;
        const std::optional<WhatsNewVersion> latest = f.manager->latestVersion();
        EXPECT_EQ(latest ? std::optional(latest->version) : std::nullopt, c.latest)
            << c.running.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(WhatsNewManager, SkippedReleasesFoldIntoOneSheetHeadedByTheFirstFeatureRelease)
{
    WhatsNewFixture f;
    f.setLastSeen(QStringLiteral("1.5.6"));
    const std::optional<WhatsNewVersion> sheet = f.manager->versionToPresent();
    ASSERT_TRUE(sheet);
    const WhatsNewVersion& head = entry(*f.manager, QStringLiteral("1.6"));
    const WhatsNewVersion& latest = entry(*f.manager, QStringLiteral("1.6.2"));
    EXPECT_EQ(sheet->version, QStringLiteral("1.6.2"));
    EXPECT_EQ(sheet->title, head.title);
    EXPECT_EQ(sheet->items.size(), head.items.size());
    EXPECT_EQ(sheet->items.front().id, head.items.front().id);
    EXPECT_EQ(sheet->releaseDate, latest.releaseDate);
    EXPECT_THAT(sectionVersions(*sheet), ElementsAre("1.6.2", "1.6.1"));
    EXPECT_NE(sheet->id, head.id);
    EXPECT_NE(sheet->extraSections.front().id, latest.id);
    // 4 of 1.6, 7 of 1.6.2, 3 of 1.6.1: the window's height counts them all.
    EXPECT_EQ(sheet->totalVisibleItemCount(), 14);
    EXPECT_THAT(
        f.logLines(),
        Contains(QStringLiteral("What's New: merging 3 unseen versions (1.6.2, 1.6.1, 1.6) for a user last on 1.5.6")));
}

TEST(WhatsNewManager, OneUnseenReleaseOrOnlyPatchReleasesNeedNoFeatureHead)
{
    struct Case {
        const char* name;
        QString lastSeen;
        QString running;
        QString title; // the sheet's title comes from this entry
        QStringList sections;
        bool logged;
    };
    const Case cases[] = {
        {"one unseen", QStringLiteral("1.6.1"), QStringLiteral("1.6.2"), QStringLiteral("1.6.2"), {}, false},
        {"patches only: latest heads",
         QStringLiteral("1.5.4"),
         QStringLiteral("1.5.6"),
         QStringLiteral("1.5.6"),
         {QStringLiteral("1.5.5")},
         true},
        {"nothing seen: latest unmerged", QString(), QStringLiteral("1.6.2"), QStringLiteral("1.6.2"), {}, false},
        {"seen after latest", QStringLiteral("1.8"), QStringLiteral("1.6.2"), QStringLiteral("1.6.2"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhatsNewFixture f;
        if (!c.lastSeen.isEmpty()) f.setLastSeen(c.lastSeen);
        f.running = c.running;
        const std::optional<WhatsNewVersion> sheet = f.manager->versionToPresent();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->version, c.running);
        EXPECT_EQ(sheet->title, entry(*f.manager, c.title).title);
        EXPECT_EQ(sectionVersions(*sheet), c.sections);
        EXPECT_EQ(f.logLines().filter(QStringLiteral("What's New: merging")).size(), c.logged ? 1 : 0);
    }
}

TEST(WhatsNewManager, PreviewShowsWhatAUserLastOnAVersionWouldGet)
{
    WhatsNewFixture f;
    const std::optional<WhatsNewVersion> all = f.manager->previewVersion(QString());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->title, entry(*f.manager, QStringLiteral("1.6")).title);
    const QStringList sections = sectionVersions(*all);
    ASSERT_EQ(sections.size(), 13);
    EXPECT_EQ(sections.front(), QStringLiteral("1.6.2"));
    EXPECT_EQ(sections.back(), QStringLiteral("1.0.0"));
    EXPECT_THAT(sections, Not(Contains(QStringLiteral("1.6"))));

    EXPECT_FALSE(f.manager->previewVersion(QStringLiteral("1.6.2")));
    EXPECT_FALSE(f.manager->previewVersion(QStringLiteral("2.0")));
    const std::optional<WhatsNewVersion> one = f.manager->previewVersion(QStringLiteral("1.6.1"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->id, entry(*f.manager, QStringLiteral("1.6.2")).id) << "the entry itself for one unseen version";
    EXPECT_TRUE(f.logLines().filter(QStringLiteral("merging")).isEmpty()) << "the preview logs nothing";
    EXPECT_EQ(WhatsNewManager::kLastSeenVersion.storedIn(f.defaults), std::nullopt);
}

TEST(WhatsNewManager, AnEmptyTableShowsNothing)
{
    WhatsNewFixture f;
    WhatsNewManager& empty = f.restart({});
    f.setOnboardingDone(true);
    f.setLastSeen(QStringLiteral("1.0"));
    empty.checkShouldShow();
    EXPECT_FALSE(empty.shouldShowWhatsNew());
    EXPECT_FALSE(empty.latestVersion());
    EXPECT_FALSE(empty.versionToPresent());
    EXPECT_FALSE(empty.previewVersion(QString()));
    EXPECT_TRUE(empty.historyVersions().empty());
    EXPECT_TRUE(empty.allVersionNumbers().isEmpty());
}

TEST(WhatsNewManager, HistoryKeepsEveryReleaseWithItemsWhateverTheRunningVersion)
{
    WhatsNewFixture f;
    f.running = QStringLiteral("1.0.0");
    const std::vector<WhatsNewVersion> history = f.manager->historyVersions();
    ASSERT_EQ(history.size(), 14u);
    EXPECT_EQ(history.front().version, QStringLiteral("1.6.2"));

    // A release with nothing for this build drops out of the history, the latest choice and the merge.
    std::vector<WhatsNewVersion> table = whatsNewVersionHistory();
    for (WhatsNewItem& item : table[1].items) // 1.6.1
        item.targets = {WhatsNewTarget::mas};
    WhatsNewManager& m = f.restart(std::move(table));
    f.running = QStringLiteral("1.6.1");
    EXPECT_EQ(m.historyVersions().size(), 13u);
    EXPECT_EQ(m.latestVersion()->version, QStringLiteral("1.6"));
    EXPECT_EQ(m.allVersionNumbers().size(), 14);
}

TEST(WhatsNewPalette, SpreadsAListEvenlyFromLimeToIndigo)
{
    struct Case {
        int index;
        int count;
        QColor expected;
    };
    const auto hex = [](const char* digits) { return colorFromHex(QString::fromLatin1(digits)); };
    const Case cases[] = {
        {0, 1, hex("84CC16")},
        {0, 5, hex("84CC16")},
        {4, 5, hex("6366F1")},
        {2, 5, hex("06B6D4")},
        {1, 4, interpolateColor(hex("10B981"), hex("14B8A6"), 8.0 / 3 - 2)},
        {1, 3, hex("06B6D4")},
        {3, 5, hex("3B82F6")},
        {1, 5, hex("10B981")},
        // The eighth colour, between its neighbours.
        {7, 9, hex("4F6BF6")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whatsNewGradientColor(c.index, c.count).rgb(), c.expected.rgb()) << c.index << " of " << c.count;
        // The changelog's cards take their accents from the same spread.
        EXPECT_EQ(changelogAccentColor(c.index, c.count).rgb(), c.expected.rgb()) << c.index << " of " << c.count;
    }
    EXPECT_EQ(kWhatsNewGradientHex[7], std::string("4F6BF6"));
}

TEST(WhatsNewPalette, InterpolationIsOpaqueAndCountsAColourWithoutSrgbAsWhite)
{
    const QColor from(10, 20, 30, 128);
    const QColor to(210, 120, 230);
    EXPECT_EQ(interpolateColor(from, to, 0), QColor(10, 20, 30));
    EXPECT_EQ(interpolateColor(from, to, 1), QColor(210, 120, 230));
    EXPECT_EQ(interpolateColor(from, to, 0.5).alpha(), 255);
    EXPECT_EQ(interpolateColor(QColor(), QColor(0, 0, 0), 0), QColor(Qt::white));
    EXPECT_NEAR(interpolateColor(QColor(0, 0, 0), QColor(), 0.5).redF(), 0.5, 0.01);
}

} // namespace
