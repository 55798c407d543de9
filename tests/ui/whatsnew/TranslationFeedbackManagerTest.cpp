#include "ui/whatsnew/TranslationFeedbackManager.h"

#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace foundation;
using namespace whatsnew;

namespace {

using platform::Value;

const QString kKey = TranslationFeedbackManager::kSubmittedLanguages.key();

class TranslationFeedbackManagerTest : public testing::Test {
protected:
    TranslationFeedbackManagerTest()
    {
        LogManager::Environment environment;
        environment.applicationSupportFolder = [] { return std::optional<QString>(); };
        logger = std::make_unique<LogManager>(std::move(environment));
    }

    // The language choice, the system's preferred languages and the stored record, then a fresh manager.
    TranslationFeedbackManager& make(AppLanguage language, std::optional<Value> stored = std::nullopt)
    {
        if (stored) defaults.set(kKey, *stored);
        defaults.set(QString::fromLatin1(LocalizationManager::kLanguage.name), Value(language.rawValue()));
        localization = std::make_unique<LocalizationManager>(defaults, *logger, [this] { return preferred; });
        manager = std::make_unique<TranslationFeedbackManager>(*localization, defaults, scheduler);
        return *manager;
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    std::unique_ptr<LogManager> logger;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    QStringList preferred{QStringLiteral("en-US")};
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<TranslationFeedbackManager> manager;
};

TEST_F(TranslationFeedbackManagerTest, AsksAboutTheTranslationInEffectUntilItIsRated)
{
    struct Case {
        const char* name;
        AppLanguage language;
        QStringList preferred;
        std::optional<Value> stored;
        std::optional<AppLanguage> expected;
    };
    const Case cases[] = {
        {"English", AppLanguage::en, {}, std::nullopt, std::nullopt},
        {"German, nothing rated", AppLanguage::de, {}, std::nullopt, AppLanguage::de},
        {"German, rated", AppLanguage::de, {}, Value::array({"de"}), std::nullopt},
        {"German, another rated", AppLanguage::de, {}, Value::array({"fr", "ja"}), AppLanguage::de},
        {"system following German asks about German",
         AppLanguage::system,
         {QStringLiteral("de-DE")},
         std::nullopt,
         AppLanguage::de},
        {"system following an unsupported language falls back to English",
         AppLanguage::system,
         {QStringLiteral("sv-SE")},
         std::nullopt,
         std::nullopt},
        {"system following Chinese",
         AppLanguage::system,
         {QStringLiteral("zh-Hans-CN")},
         Value::array({"de"}),
         AppLanguage::zhHans},
        {"a record that is not an array reads as empty", AppLanguage::de, {}, Value("de"), AppLanguage::de},
        {"an array with a non-string reads as empty", AppLanguage::de, {}, Value::array({"de", 3}), AppLanguage::de},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObject(kKey);
        preferred = c.preferred.isEmpty() ? QStringList{QStringLiteral("en-US")} : c.preferred;
        EXPECT_EQ(make(c.language, c.stored).languageToAsk(), c.expected);
    }
}

TEST_F(TranslationFeedbackManagerTest, MarkingALanguageStoresTheSortedSetAndAnnouncesTheChangeOnce)
{
    TranslationFeedbackManager& m = make(AppLanguage::fr, Value::array({"ko"}));
    int changes = 0;
    QObject::connect(&m, &TranslationFeedbackManager::changed, &m, [&changes] { ++changes; });

    m.markSubmitted(QStringLiteral("fr"));
    m.markSubmitted(QStringLiteral("de"));
    m.markSubmitted(QStringLiteral("fr"));

    EXPECT_EQ(changes, 2) << "recording a rated language again is no change";
    EXPECT_EQ(m.languageToAsk(), std::nullopt);
    EXPECT_EQ(defaults.object(kKey), Value::array({"de", "fr", "ko"}));
    // The next launch reads the record back.
    EXPECT_EQ(make(AppLanguage::fr).submittedLanguages(),
              (QSet<QString>{QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ko")}));

    // The developer tools' reset offers the invitation again.
    make(AppLanguage::fr).setSubmittedLanguages({});
    EXPECT_EQ(manager->languageToAsk(), AppLanguage::fr);
    EXPECT_EQ(defaults.object(kKey), Value(Value::Array{}));
}

TEST_F(TranslationFeedbackManagerTest, AStoredRecordReadAndWrittenBackLeavesTheFileByteForByte)
{
    const QByteArray fixture = R"({
    "translationFeedbackSubmittedLanguages": {
        "array": [
            {
                "string": "de"
            },
            {
                "string": "zh-Hans"
            }
        ]
    }
}
)";
    const QString path = home.file(QStringLiteral("older.json"));
    testing_support::writeBytes(path, fixture);
    platform::UserDefaults older(QStringLiteral("io.tarnwick.ambrel"), path);
    LocalizationManager localizationOfOlder(older, *logger, [] { return QStringList{QStringLiteral("en-US")}; });
    TranslationFeedbackManager m(localizationOfOlder, older, scheduler);
    const QSet<QString> read = m.submittedLanguages();

    m.setSubmittedLanguages({});
    m.setSubmittedLanguages(read);
    EXPECT_EQ(testing_support::readBytes(path), fixture);
}

TEST_F(TranslationFeedbackManagerTest, FeedbackWindowOpensForTheLanguageInEffectEvenWhenRated)
{
    struct Case {
        const char* name;
        AppLanguage language;
        std::optional<Value> stored;
        int requests;
    };
    const Case cases[] = {
        {"English opens nothing", AppLanguage::en, std::nullopt, 0},
        {"German", AppLanguage::de, std::nullopt, 1},
        {"German already rated", AppLanguage::de, Value::array({"de"}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObject(kKey);
        TranslationFeedbackManager& m = make(c.language, c.stored);
        std::vector<AppLanguage> requests;
        QObject::connect(&m, &TranslationFeedbackManager::feedbackWindowRequested, &m,
                         [&requests](AppLanguage language) { requests.push_back(language); });
        m.showFeedbackWindow();
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.requests));
        if (c.requests) {
            EXPECT_EQ(requests[0], c.language);
        }
    }
}

} // namespace
