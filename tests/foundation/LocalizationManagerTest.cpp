/*
 * Drives the localization manager over a defaults file in a temporary home and checks which
 * language is in force, what it stores and which text a lookup answers. A choice enters through
 * setLanguage(), through a write to the store, or from the value found at construction; the tests
 * then read the store, the signals, the log and the looked-up texts. Some tests use the shipped
 * tables, others write small ones to provoke a fault. Where the first table is parsed by a task,
 * the test holds that task and decides when it runs, before, during or after a lookup.
 */
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "support/LogLines.h"

#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;

namespace {

using platform::Value;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TempHome;

const QString kStorageKey = QString::fromLatin1(LocalizationManager::kLanguage.name);
const QString kAppleLanguagesKey = LocalizationManager::kAppleLanguages.key();

// The managers made here refer to the defaults, the logger and the preferred list of the fixture,
// so each test keeps its manager in a local that ends before these members do.
class LocalizationManagerTest : public testing::Test {
protected:
    // The body runs after the members are initialised, so home can already be asked for its paths.
    // The folder is copied into the callback, which therefore does not depend on the fixture.
    LocalizationManagerTest()
    {
        LogManager::Environment environment;
        const QString folder = home.paths().applicationSupport();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
    }

    // A manager over the shipped tables unless a folder is given.
    std::unique_ptr<LocalizationManager>
    makeManager(QString tables = QString::fromLatin1(LocalizationManager::kBundledTablesFolder))
    {
        // The preferred languages are read through a callback, not copied, so a test can change
        // the list and have applyLanguage() see the new one.
        return std::make_unique<LocalizationManager>(
            defaults, *logger, [this] { return preferred; }, std::move(tables));
    }

    // A manager whose first table is parsed by the tasks it hands to `held`, when the test runs them.
    std::unique_ptr<LocalizationManager> makeManagerLoadingElsewhere(const QString& tables,
                                                                     std::vector<std::function<void()>>& held)
    {
        // The tasks are collected and not run, so held must outlive the manager, and a first
        // lookup needs its task run by someone, here or on another thread.
        return std::make_unique<LocalizationManager>(
            defaults, *logger, [this] { return preferred; }, tables, nullptr,
            [&held](std::function<void()> task) { held.push_back(std::move(task)); });
    }

    std::vector<std::string> logLines() { return testing_support::loggedMessageStrings(*logger); }

    // German chosen, with a German table and the given French one; the tables' folder.
    QString germanAndFrenchTables(const QByteArray& french)
    {
        // The French table and the stored choice are in place before the folder is returned, so a
        // manager made from the result starts in German with both tables on disk.
        writeTable(QStringLiteral("fr"), french);
        defaults.set(kStorageKey, Value("de"));
        return writeTable(QStringLiteral("de"), "\"Red\" = \"Rot\";\n");
    }

    // Writes <home>/tables/<code>.lproj/Localizable.strings.
    QString writeTable(const QString& code, const QByteArray& bytes)
    {
        // The folder returned is the same for each code, so calls for several languages fill one
        // set of tables. The file is closed on return, so a manager made next reads all the bytes.
        const QString folder = home.file(QStringLiteral("tables"));
        QDir().mkpath(folder + u'/' + code + QStringLiteral(".lproj"));
        QFile file(folder + u'/' + code + QStringLiteral(".lproj/Localizable.strings"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder;
    }

    // Must stay ahead of defaults, whose file path is taken from it during initialisation.
    TempHome home;
    std::unique_ptr<LogManager> logger;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    QStringList preferred{QStringLiteral("en-US")};
};

TEST_F(LocalizationManagerTest, StoredChoiceIsReadStrictlyAndNotWrittenBack)
{
    struct Case {
        const char* name;
        std::optional<Value> stored;
        AppLanguage expected;
    };
    // Matching is exact: "zh-hans" does not find zh-Hans, and a number is not converted to text.
    // Whatever is not a known code reads as the system choice.
    const Case cases[] = {
        {"a code", Value("ja"), AppLanguage::ja},
        {"the system choice", Value("system"), AppLanguage::system},
        {"a code in the wrong case", Value("zh-hans"), AppLanguage::system},
        {"no code", Value("klingon"), AppLanguage::system},
        {"not text", Value(5), AppLanguage::system},
        {"nothing stored", std::nullopt, AppLanguage::system},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by the cases, so the one with nothing stored has to remove what the
        // case before it left.
        if (c.stored)
            defaults.set(kStorageKey, *c.stored);
        else
            defaults.removeObject(kStorageKey);
        const auto manager = makeManager();
        EXPECT_EQ(manager->language(), c.expected);
        // Compared as optionals, so the last case also checks that making a manager stores
        // nothing.
        EXPECT_EQ(defaults.object(kStorageKey), c.stored) << "a damaged value stays until the user chooses";
    }
}

TEST_F(LocalizationManagerTest, ChoosingALanguageStoresItAndSetsTheApplicationsLanguages)
{
    const auto manager = makeManager();
    manager->setLanguage(AppLanguage::de);
    EXPECT_EQ(defaults.object(kStorageKey), Value("de"));
    EXPECT_EQ(defaults.object(kAppleLanguagesKey), Value::array({Value("de")}));

    // The system choice is stored as a value of its own, while the list of application languages
    // is removed, so that the system's own order applies again.
    manager->setLanguage(AppLanguage::system);
    EXPECT_EQ(defaults.object(kStorageKey), Value("system"));
    EXPECT_FALSE(defaults.contains(kAppleLanguagesKey));
}

TEST_F(LocalizationManagerTest, TheApplicationsLanguagesAreWrittenAgainByteForByte)
{
    // The comparison is by byte, so the indentation, the order of the keys and the final line feed
    // all count.
    const QByteArray fixture = R"({
    "AppleLanguages": {
        "array": [
            {
                "string": "zh-Hans"
            }
        ]
    },
    "appLanguage": {
        "string": "zh-Hans"
    }
}
)";
    testing_support::writeBytes(defaults.filePath(), fixture);
    // The file was written past the store, which must read it again before a manager is made over
    // it.
    defaults.reload();
    const auto manager = makeManager();
    // Without this removal the file would match the fixture even if applyLanguage() wrote nothing.
    LocalizationManager::kAppleLanguages.removeFrom(defaults);
    manager->applyLanguage();
    EXPECT_EQ(testing_support::readBytes(defaults.filePath()), fixture);
}

TEST_F(LocalizationManagerTest, StartingWithAConcreteChoiceAppliesIt)
{
    // The choice is stored before the manager exists, so its construction alone must set the
    // application's languages, the table and the locale.
    defaults.set(kStorageKey, Value("zh-Hans"));
    const auto manager = makeManager();
    EXPECT_EQ(defaults.object(kAppleLanguagesKey), Value::array({Value("zh-Hans")}));
    EXPECT_EQ(manager->localizedString(QStringLiteral("Green"), QStringLiteral("Green")), QStringLiteral("绿色"));
    EXPECT_EQ(manager->locale().language(), QLocale::Chinese);
    EXPECT_EQ(manager->locale().script(), QLocale::SimplifiedHanScript);
}

TEST_F(LocalizationManagerTest, SwitchingAtRunTimeAnnouncesOnceAndTheNextLookupAnswersInTheNewLanguage)
{
    const auto manager = makeManager();
    // localized() asks the installed manager, so the installation has to last as long as the
    // lookups below.
    const auto installed = ProcessWide<LocalizationManager>::install(*manager);
    manager->setLanguage(AppLanguage::de);
    EXPECT_EQ(localized(QStringLiteral("Red"), "AlertColor.red displayName"), QStringLiteral("Rot"));

    std::vector<AppLanguage> announced;
    QString seenByObserver;
    // Connected after the switch to German, so that one is not in the list. The handler does a
    // lookup of its own to catch an announcement sent while the old table is still attached.
    QObject::connect(manager.get(), &LocalizationManager::languageChanged, manager.get(), [&](AppLanguage language) {
        announced.push_back(language);
        seenByObserver = localized(QStringLiteral("Red"), "AlertColor.red displayName");
    });
    manager->setLanguage(AppLanguage::fr);
    // The same language a second time must announce nothing; the list below holds French once.
    manager->setLanguage(AppLanguage::fr);

    EXPECT_THAT(announced, ElementsAre(AppLanguage::fr));
    EXPECT_EQ(seenByObserver, QStringLiteral("Rouge")) << "the new table is attached before the announcement";
    EXPECT_EQ(localized(QStringLiteral("Red"), "AlertColor.red displayName"), QStringLiteral("Rouge"));
    // A key that the table lacks is answered with the key itself.
    EXPECT_EQ(localized(QStringLiteral("Not in any table"), "test"), QStringLiteral("Not in any table"));
}

TEST_F(LocalizationManagerTest, AWriteFromElsewhereIsAppliedAndAnnouncedButNotWrittenBack)
{
    const auto manager = makeManager();
    const auto installed = ProcessWide<LocalizationManager>::install(*manager);
    std::vector<AppLanguage> announced;
    QObject::connect(manager.get(), &LocalizationManager::languageChanged, manager.get(),
                     [&](AppLanguage language) { announced.push_back(language); });

    // Another process's "defaults write … appLanguage fr", as the file watcher hands it on.
    platform::UserDefaults other(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json")));
    // The second store writes the same file, and reload() makes the first one notice. The manager
    // has to follow that change without a call to setLanguage().
    other.set(kStorageKey, Value("fr"));
    defaults.reload();
    EXPECT_EQ(manager->language(), AppLanguage::fr);
    EXPECT_EQ(localized(QStringLiteral("Red"), "AlertColor.red displayName"), QStringLiteral("Rouge"));
    EXPECT_EQ(defaults.object(kAppleLanguagesKey), Value::array({Value("fr")}));

    // A value naming no language reads as the system choice; it stays as written.
    defaults.set(kStorageKey, Value("klingon"));
    EXPECT_EQ(manager->language(), AppLanguage::system);
    EXPECT_EQ(defaults.object(kStorageKey), Value("klingon"));
    EXPECT_FALSE(defaults.contains(kAppleLanguagesKey));

    // The manager's own write also passes through the store it watches, so a careless handler
    // would announce German twice, once for the call and once for the change in the store.
    manager->setLanguage(AppLanguage::de);
    EXPECT_THAT(announced, ElementsAre(AppLanguage::fr, AppLanguage::system, AppLanguage::de))
        << "our own write is announced once";
}

TEST_F(LocalizationManagerTest, SameLanguageAgainChangesNothing)
{
    const auto manager = makeManager();
    int changes = 0;
    QObject::connect(manager.get(), &LocalizationManager::changed, manager.get(), [&] { ++changes; });
    // Nothing is stored, which already reads as the system choice. Choosing it again is therefore
    // no change and must not create a stored value.
    manager->setLanguage(AppLanguage::system);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaults.hasStoredValue(kStorageKey));
}

TEST_F(LocalizationManagerTest, SystemChoiceAnswersFromThePreferredLanguagesTable)
{
    // The first preference has no table: the Simplified Chinese one does not stand in for
    // Traditional. The search goes on to ko-KR, which the table for ko serves.
    preferred = {QStringLiteral("zh-Hant-TW"), QStringLiteral("ko-KR")};
    const auto manager = makeManager();
    EXPECT_EQ(manager->effectiveCode(), QStringLiteral("ko"));
    EXPECT_FALSE(defaults.contains(kAppleLanguagesKey));
    EXPECT_EQ(manager->localizedString(QStringLiteral("Green"), QStringLiteral("Green")), QStringLiteral("초록색"));

    // No table matches Dutch, so lookups fall back to English. applyLanguage() is needed because
    // changing the list alone tells the manager nothing.
    preferred = {QStringLiteral("nl-NL")};
    manager->applyLanguage();
    EXPECT_EQ(manager->localizedString(QStringLiteral("Green"), QStringLiteral("Green")), QStringLiteral("Green"));
    EXPECT_EQ(manager->locale().language(), QLocale::English);
}

TEST_F(LocalizationManagerTest, WithoutAnInstalledManagerLookupsAnswerTheKey)
{
    {
        const auto manager = makeManager();
        manager->setLanguage(AppLanguage::de);
        // Declared after the manager, so it is destroyed first and the process is never left with
        // an installation pointing at a manager that is gone.
        const auto installed = ProcessWide<LocalizationManager>::install(*manager);
        EXPECT_EQ(localized(QStringLiteral("Green"), "AlertColor.green displayName"), QStringLiteral("Grün"));
    }
    EXPECT_EQ(ProcessWide<LocalizationManager>::get(), nullptr) << "the manager's installation ended with it";
    EXPECT_EQ(localized(QStringLiteral("Green"), "AlertColor.green displayName"), QStringLiteral("Green"));
}

TEST_F(LocalizationManagerTest, MalformedTableIsLoggedAndLeavesEnglish)
{
    QString tables = writeTable(QStringLiteral("de"), "/* fine */\n\"Red\" = \"Rot\";\n\"Green\" = \"Grün\"\n");
    tables = writeTable(QStringLiteral("fr"), "\"Red\" = \"Rouge\";\n");
    defaults.set(kStorageKey, Value("de"));
    const auto manager = makeManager(tables);

    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Red"));
    EXPECT_THAT(logLines(), ElementsAre("⚠️ Localization: de.lproj/Localizable.strings is malformed "
                                        "(line 3: expected ';' after the value); showing English"));

    // A bad table does not hold up later choices: French loads normally and the log stays at the
    // single line about German.
    manager->setLanguage(AppLanguage::fr);
    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Rouge"));
    manager->setLanguage(AppLanguage::it); // no folder: English, and nothing to report
    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QString()), QStringLiteral("Red"));
    EXPECT_EQ(logLines().size(), 1u);
}

// Start-up applies the language the manager already applied when it was made: the table is read once, not again for
// each apply, and again only after another language was in force.
TEST_F(LocalizationManagerTest, ApplyingTheLanguageInForceAgainDoesNotReadItsTableAgain)
{
    // The table is malformed on purpose: each read of it adds a line to the log, so the number of
    // lines counts the reads. French has no table here and adds none.
    const QString tables = writeTable(QStringLiteral("de"), "\"Red\" = \"Rot\"\n");
    defaults.set(kStorageKey, Value("de"));
    const auto manager = makeManager(tables);
    ASSERT_EQ(logLines().size(), 1u);

    manager->applyLanguage();
    EXPECT_EQ(logLines().size(), 1u) << "the malformed table was read again";

    manager->setLanguage(AppLanguage::fr);
    manager->setLanguage(AppLanguage::de);
    EXPECT_EQ(logLines().size(), 2u) << "coming back to a language reads its table again";
}

TEST_F(LocalizationManagerTest, AFirstTableParsedElsewhereAnswersTheFirstLookupAndReportsItsFaultThen)
{
    std::vector<std::function<void()>> held;
    const QString tables = germanAndFrenchTables("\"Red\" = \"Rouge\"\n"); // the French one is malformed
    const auto manager = makeManagerLoadingElsewhere(tables, held);
    // Construction hands over a single task and does not parse by itself.
    ASSERT_EQ(held.size(), 1u);

    // The lookup waits for the parse running on another thread.
    std::thread parser(held.front());
    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Rot"));
    parser.join();

    // Only the first table: a later language loads at once, and its fault is reported as before.
    manager->setLanguage(AppLanguage::fr);
    // No second task was handed over, and the line in the log is the fault in the French table.
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(logLines().size(), 1u);

    defaults.set(kStorageKey, Value("fr"));
    // Drops the German task, which has already run, so that the next count covers the second
    // manager alone.
    held.clear();
    const auto malformed = makeManagerLoadingElsewhere(tables, held);
    ASSERT_EQ(held.size(), 1u);
    // Run on the test's own thread this time, so the parse has surely ended before the log is
    // looked at.
    held.front()();
    EXPECT_EQ(logLines().size(), 1u) << "the fault is reported by the lookup that takes the table";
    EXPECT_EQ(malformed->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Red"));
    // The second lookup must not report the fault again: the log goes from one line to two, not
    // three.
    EXPECT_EQ(malformed->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Red"));
    EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(LocalizationManagerTest, ALanguageChosenWhileTheFirstTableStillParsesIsTheOneInForce)
{
    std::vector<std::function<void()>> held;
    const auto manager = makeManagerLoadingElsewhere(germanAndFrenchTables("\"Red\" = \"Rouge\";\n"), held);
    ASSERT_EQ(held.size(), 1u);

    // The German task has not run yet. The lookup that follows must not wait for it, or the test
    // would hang, since nothing else runs it.
    manager->setLanguage(AppLanguage::fr);
    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Rouge"));
    held.front()(); // the German parse ends late
    // The late result belongs to a language no longer in force and must not replace the French
    // table.
    EXPECT_EQ(manager->localizedString(QStringLiteral("Red"), QStringLiteral("Red")), QStringLiteral("Rouge"));
    EXPECT_THAT(logLines(), IsEmpty());
}

} // namespace
