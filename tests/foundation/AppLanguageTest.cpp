/*
 * Checks how AppLanguage resolves a language choice to a code, a native name and a flag. The
 * choice `system` is resolved against a list of preferred languages passed in by the caller, while
 * a concrete choice answers for itself. Two tests cover that resolution, one walks the whole
 * language table, and the last shows that name and flag go through the same resolution. The tests
 * share no state.
 */
#include "foundation/AppLanguage.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {

TEST(AppLanguage, SystemChoiceTakesTheFirstPreferredLanguageThatStartsWithAnOfferedCode)
{
    struct Case {
        QStringList preferred;
        const char* expected;
    };
    // The preferred list decides before the order of the offered codes: `de` precedes `fr` in the
    // table, yet fr-CA followed by de-DE gives `fr`. A bare `zh` is not offered, so zh-Hant-TW and
    // zh-HK match nothing and the next entry is tried. Letter case is ignored, but the result
    // keeps the table's spelling, as ZH-HANS shows. With no match or an empty list the answer is
    // `en`.
    const Case cases[] = {
        {{QStringLiteral("fr-CA"), QStringLiteral("de-DE")}, "fr"},
        {{QStringLiteral("zh-Hant-TW"), QStringLiteral("ja-JP")}, "ja"},
        {{QStringLiteral("zh-HK"), QStringLiteral("ko-KR")}, "ko"},
        {{QStringLiteral("nl-NL")}, "en"},
        {{}, "en"},
        {{QStringLiteral("pt-PT")}, "pt"},
        {{QStringLiteral("pt-BR")}, "pt"},
        {{QStringLiteral("zh-Hans-CN")}, "zh-Hans"},
        {{QStringLiteral("ZH-HANS")}, "zh-Hans"},
        {{QStringLiteral("EN-gb"), QStringLiteral("de")}, "en"},
        // A plain prefix: no separator is required after the code.
        {{QStringLiteral("esperanto")}, "es"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppLanguage(AppLanguage::system).effectiveCode(c.preferred), QString::fromLatin1(c.expected))
            << c.preferred.join(u',').toStdString();
}

TEST(AppLanguage, ConcreteChoiceIgnoresThePreferredLanguages)
{
    // Japanese is itself an offered language, so a preference that leaked into a concrete choice
    // would change both results.
    const QStringList preferred{QStringLiteral("ja-JP")};
    EXPECT_EQ(AppLanguage(AppLanguage::de).effectiveCode(preferred), QStringLiteral("de"));
    EXPECT_EQ(AppLanguage(AppLanguage::zhHans).effectiveCode(preferred), QStringLiteral("zh-Hans"));
}

TEST(AppLanguage, RawValuesNamesAndFlagsFollowTheTable)
{
    struct Row {
        AppLanguage language;
        const char* code;
        QString nativeName;
        QString flag;
    };
    const Row rows[] = {
        {AppLanguage::en, "en", QStringLiteral("English"), QStringLiteral("🇺🇸")},
        {AppLanguage::de, "de", QStringLiteral("Deutsch"), QStringLiteral("🇩🇪")},
        {AppLanguage::fr, "fr", QStringLiteral("Fran\u00E7ais"), QStringLiteral("🇫🇷")},
        {AppLanguage::es, "es", QStringLiteral("Espa\u00F1ol"), QStringLiteral("🇪🇸")},
        {AppLanguage::zhHans, "zh-Hans", QStringLiteral("简体中文"), QStringLiteral("🇨🇳")},
        {AppLanguage::ko, "ko", QStringLiteral("한국어"), QStringLiteral("🇰🇷")},
        {AppLanguage::it, "it", QStringLiteral("Italiano"), QStringLiteral("🇮🇹")},
        {AppLanguage::ja, "ja", QStringLiteral("日本語"), QStringLiteral("🇯🇵")},
        {AppLanguage::pt, "pt", QStringLiteral("Portugu\u00EAs"), QStringLiteral("🇧🇷")},
        {AppLanguage::ru, "ru", QStringLiteral("Русский"), QStringLiteral("🇷🇺")},
    };
    // Ten rows plus `system` make 11. This is an ASSERT because the loop indexes allCases() up to
    // 10 and must not run on a shorter table.
    ASSERT_EQ(AppLanguage::allCases().size(), 11u);
    EXPECT_EQ(AppLanguage::allCases().front(), AppLanguage::system);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(AppLanguage::allCases()[i + 1], row.language) << "table order";
        EXPECT_EQ(row.language.rawValue(), QString::fromLatin1(row.code));
        EXPECT_EQ(AppLanguage::fromRawValue(QString::fromLatin1(row.code)), row.language);
        EXPECT_EQ(row.language.nativeName({}), row.nativeName);
        EXPECT_EQ(row.language.flagEmoji({}), row.flag);
    }
    EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("system")), AppLanguage::system);
    // Raw values must match exactly, case included, unlike the preferred languages.
    EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("zh-hans")), std::nullopt);
    EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("DE")), std::nullopt);
}

TEST(AppLanguage, SystemChoiceShowsItsEffectiveLanguage)
{
    const QStringList portugal{QStringLiteral("pt-PT")};
    EXPECT_EQ(AppLanguage(AppLanguage::system).nativeName(portugal), QStringLiteral("Portugu\u00EAs"));
    // The region of the preference is dropped: pt-PT resolves to `pt`, which has one flag.
    EXPECT_EQ(AppLanguage(AppLanguage::system).flagEmoji(portugal), QStringLiteral("🇧🇷"));
    EXPECT_EQ(AppLanguage(AppLanguage::system).rawValue(), QStringLiteral("system"));
}

} // namespace
