/*
 * Exercises the queries behind the widgets' device and selection pickers: listing, resolving
 * stored ids, searching and choosing a default. The queries get their snapshot through a loader
 * from loaderOf, so the tests work on fixed values in memory and read no file. Results are mostly
 * reduced to their ids by ids(), which keeps order and duplicates, so a wrong order fails as
 * surely as a wrong member. The household() snapshot is shared by the listing, resolving and
 * search tests; changing its keys, names or times shifts the expected lists in several of them.
 */
#include "ExtensionTestData.h"

#include <gtest/gtest.h>

using namespace widgetext;

using namespace exttest;

namespace {

QStringList ids(const std::vector<DeviceEntity>& list)
{
    QStringList out;
    for (const DeviceEntity& e : list)
        out << e.id;
    return out;
}

// Passed explicitly so that comparisons with English texts don't depend on the locale of the
// machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Mac M, devices a and b, known devices k (10:00), a (09:00, present) and p (11:00).
widgetmodel::WidgetSnapshot household()
{
    widgetmodel::WidgetSnapshot s = snapshot();
    s.devices = {device(QStringLiteral("a"), QStringLiteral("AirPods")),
                 device(QStringLiteral("b"), QStringLiteral("Keyboard"), {QStringLiteral("alias-k")})};
    // The entry "alias-k" does two jobs: it equals an alias of device b, and it shares its 10:00
    // time with k, which sets up the tie. The entry "a" repeats the key of a present device and
    // must therefore not be listed a second time.
    s.knownDevices = {known(QStringLiteral("k"), QStringLiteral("K"), kNow.addSecs(-7200)),
                      known(QStringLiteral("a"), QStringLiteral("A"), kNow.addSecs(-10800)),
                      known(QStringLiteral("p"), QStringLiteral("P"), kNow.addSecs(-3600)),
                      known(QStringLiteral("alias-k"), QStringLiteral("Old keyboard"), kNow.addSecs(-7200))};
    return s;
}

TEST(DeviceEntityQueryTest, ListsThisMacThenDevicesThenKnownDevicesMostRecentFirst)
{
    const DeviceEntityQuery query(loaderOf(household()));
    const auto all = query.allEntities(kEnglish);
    // A known device matching only an alias of a present one is listed; equal lastSeen keeps snapshot order.
    EXPECT_EQ(ids(all), (QStringList{"mac:this", "a", "b", "p", "k", "alias-k"}));
    EXPECT_EQ(all[0].name, QStringLiteral("M"));
    EXPECT_EQ(all[0].subtitle, QStringLiteral("This Mac"));
    EXPECT_EQ(all[1].subtitle, std::nullopt);
    EXPECT_EQ(all[3].subtitle, QStringLiteral("Not connected"));
}

TEST(DeviceEntityQueryTest, QueryTextsFollowTheLocaleOfTheMoment)
{
    // The locale is an argument of each call and not of the constructor, so one query can answer
    // in different languages.
    const DeviceEntityQuery query(loaderOf(household()));
    const auto all = query.allEntities(QLocale(QStringLiteral("de")));
    // Only a difference from the English text is asserted. The translation can be reworded freely,
    // but falling back to English fails the test.
    EXPECT_NE(all[0].subtitle, QStringLiteral("This Mac"));
    EXPECT_NE(query.entitiesForIdentifiers({QStringLiteral("x")}, QLocale(QStringLiteral("de")))[0].name,
              QStringLiteral("Forgotten device"));
}

TEST(DeviceEntityQueryTest, ResolvingKeepsEveryIdInOrderWithPlaceholdersForUnknownOnes)
{
    const DeviceEntityQuery query(loaderOf(household()));
    // The result has one entity per requested id at the same index, so the repeated "b" stays
    // repeated. "A" differs from the key "a" only in case and gets a placeholder.
    const auto resolved = query.entitiesForIdentifiers({"b", "gone", "b", "A"}, kEnglish);
    EXPECT_EQ(ids(resolved), (QStringList{"b", "gone", "b", "A"}));
    EXPECT_EQ(resolved[0].name, QStringLiteral("Keyboard"));
    EXPECT_EQ(resolved[1].name, QStringLiteral("Forgotten device"));
    EXPECT_EQ(resolved[1].symbolName, QStringLiteral("questionmark.circle"));
    EXPECT_EQ(resolved[3].name, QStringLiteral("Forgotten device")) << "ids match with case";
}

TEST(DeviceEntityQueryTest, SearchTrimsBlanksAndMatchesNamesOnly)
{
    const DeviceEntityQuery query(loaderOf(household()));
    struct Case {
        const char* text;
        QStringList expected;
    };
    // Text is trimmed first and then compared without regard to case. Blank text becomes empty and
    // lists everything, while "key" finds both "Keyboard" and "Old keyboard", in listing order.
    const Case cases[] = {
        {"  air\t", {"a"}},
        {"AIR", {"a"}},
        {"   ", {"mac:this", "a", "b", "p", "k", "alias-k"}},
        {"Mac", {}}, // "This Mac" is a subtitle, which is not searched
        {"key", {"b", "alias-k"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(query.entitiesMatchingText(QString::fromUtf8(c.text), kEnglish)), c.expected) << c.text;
}

TEST(DeviceEntityQueryTest, DefaultPrefersADeviceOtherThanThisMac)
{
    // Here k comes first but was seen 60 s ago, and p comes second but was seen 30 s ago.
    // Expecting p proves that the time decides and not the position.
    widgetmodel::WidgetSnapshot onlyKnown = snapshot();
    onlyKnown.knownDevices = {known(QStringLiteral("k"), QStringLiteral("K"), kNow.addSecs(-60)),
                              known(QStringLiteral("p"), QStringLiteral("P"), kNow.addSecs(-30))};
    struct Case {
        const char* name;
        std::optional<widgetmodel::WidgetSnapshot> snapshot;
        std::optional<QString> expected;
    };
    // The rows run down the order of preference, each one taking away what the row before relied
    // on. In the first, "a" wins although the full list starts with "mac:this".
    const Case cases[] = {
        {"the first snapshot device", household(), QStringLiteral("a")},
        {"else the most recently seen known device", onlyKnown, QStringLiteral("p")},
        {"else this Mac", snapshot(), QStringLiteral("mac:this")},
        {"no Mac either: none", snapshot(false), std::nullopt},
        {"no snapshot: none", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = DeviceEntityQuery(loaderOf(c.snapshot)).defaultEntity(kEnglish);
        // Reduces the entity to an optional id, so that a missing default can be compared with
        // std::nullopt without dereferencing an empty result.
        EXPECT_EQ(result ? std::optional(result->id) : std::nullopt, c.expected) << c.name;
    }
}

TEST(DeviceEntityQueryTest, WithoutASnapshotOnlyResolvingAnswers)
{
    const DeviceEntityQuery query(loaderOf(std::nullopt));
    EXPECT_TRUE(query.allEntities(kEnglish).empty());
    EXPECT_TRUE(query.entitiesMatchingText(QStringLiteral("air"), kEnglish).empty());
    // Even "mac:this" needs a snapshot to get its name; without one it is a placeholder like any
    // other id. The ids themselves survive, so a stored choice is not lost.
    const auto resolved = query.entitiesForIdentifiers({"mac:this", "a"}, kEnglish);
    EXPECT_EQ(ids(resolved), (QStringList{"mac:this", "a"}));
    EXPECT_EQ(resolved[0].name, QStringLiteral("Forgotten device"));
}

TEST(DeviceSelectionQueryTest, OffersThePinsOnlyWhileThereArePins)
{
    widgetmodel::WidgetSnapshot pinned = snapshot();
    // A single pinned key is enough for the third option to appear.
    pinned.pinnedKeys = {QStringLiteral("a")};
    auto optionIds = [](const std::optional<widgetmodel::WidgetSnapshot>& s) {
        QStringList out;
        for (const auto& e : DeviceSelectionQuery(loaderOf(s)).options())
            out << e.id;
        return out;
    };
    EXPECT_EQ(optionIds(snapshot()), (QStringList{"automatic", "custom"}));
    EXPECT_EQ(optionIds(std::nullopt), (QStringList{"automatic", "custom"}));
    EXPECT_EQ(optionIds(pinned), (QStringList{"automatic", "custom", "menuBarPins"}));
}

TEST(DeviceSelectionQueryTest, ResolvesRawValuesOnlyAndShowsAnythingElseAsAutomatic)
{
    QStringList resolved;
    // recognised is static and needs no loader. It drops "pins", which is not a raw value, instead
    // of replacing it, and keeps the order and the second "custom".
    for (const auto& e : DeviceSelectionQuery::recognised({"custom", "pins", "automatic", "custom"}))
        resolved << e.id;
    EXPECT_EQ(resolved, (QStringList{"custom", "automatic", "custom"}));
    EXPECT_EQ(DeviceSelectionEntity{QStringLiteral("menuBarPins")}.display().title, QStringLiteral("Same as menu bar"));
    EXPECT_EQ(DeviceSelectionEntity{QStringLiteral("custom")}.display().symbol, QStringLiteral("checklist"));
    // Display is more lenient than recognised: the wrongly capitalised id is still shown, with the
    // title and symbol of the automatic choice.
    const auto other = DeviceSelectionEntity{QStringLiteral("Custom")}.display();
    EXPECT_EQ(other.title, QStringLiteral("Automatic"));
    EXPECT_EQ(other.symbol, QStringLiteral("wand.and.stars"));
    // The default doesn't depend on a snapshot, so there is a result to dereference even when the
    // loader returns nothing.
    EXPECT_EQ(DeviceSelectionQuery(loaderOf(std::nullopt)).defaultResult(kEnglish)->id, QStringLiteral("automatic"));
}

} // namespace
