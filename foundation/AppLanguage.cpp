/*
 * Maps each language choice to its code, native name and flag through one table indexed by the
 * enum value. Names, flags and the effective code all go through concrete(), which turns the
 * system choice into a real language before the table is read.
 */
#include "foundation/AppLanguage.h"

#include <QtCore/QLocale>

namespace foundation {

namespace {

struct LanguageRow {
    const char* code;
    const char* nativeName; // UTF-8
    // Two letters and the terminating zero that flagOf() stops at.
    char region[3];         // the flag's two letters
};

// Indexed by AppLanguage::Case; the system row's names come from its effective language.
constexpr LanguageRow kRows[AppLanguage::kCaseCount] = {
    {"system", "", ""},
    {"en", "English", "US"},
    {"de", "Deutsch", "DE"},
    {"fr",
     "Fran\xC3\xA7"
     "ais",
     "FR"},
    {"es", "Espa\xC3\xB1ol", "ES"},
    {"zh-Hans", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", "CN"},
    {"ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "KR"},
    {"it", "Italiano", "IT"},
    {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "JP"},
    {"pt", "Portugu\xC3\xAAs", "BR"},
    {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "RU"},
};

const LanguageRow& rowOf(AppLanguage language)
{
    // No bounds check: the rows must keep the order of the enum, and a new case needs its row at
    // the same position.
    return kRows[language.value()];
}

// The two regional-indicator symbols that spell region.
QString flagOf(const char* region)
{
    QString flag;
    for (const char* letter = region; *letter; ++letter) {
        // Works for 'A' to 'Z' only. For "DE", 'D' is 3 past 'A' and gives U+1F1E9, 'E' is 4 past
        // and gives U+1F1EA.
        const char32_t symbol = U'\U0001F1E6' + static_cast<char32_t>(*letter - 'A');
        flag += QString::fromUcs4(&symbol, 1);
    }
    return flag;
}

} // namespace

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString& text)
{
    for (AppLanguage language : allCases())
        if (text == QLatin1String(rowOf(language).code)) return language;
    return std::nullopt;
}

const std::array<AppLanguage, AppLanguage::kCaseCount>& AppLanguage::allCases()
{
    static constexpr std::array<AppLanguage, kCaseCount> cases = {system, en, de, fr, es, zhHans, ko, it, ja, pt, ru};
    return cases;
}

QStringList AppLanguage::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

QString AppLanguage::rawValue() const
{
    return QString::fromLatin1(rowOf(*this).code);
}

AppLanguage AppLanguage::concrete(const QStringList& preferredLanguages) const
{
    if (case_ != system) return *this;
    // The user's order outranks the table's: with "sv-SE", "it-IT", "de-DE" the result is Italian,
    // although German is tried earlier within each entry.
    for (const QString& entry : preferredLanguages) {
        const QString lowered = entry.toLower();
        for (AppLanguage candidate : allCases()) {
            // Skipped so that the result is never the system row, whose name and region are empty.
            if (candidate == system) continue;
            if (lowered.startsWith(candidate.rawValue().toLower())) return candidate;
        }
    }
    return en;
}

QString AppLanguage::effectiveCode(const QStringList& preferredLanguages) const
{
    return concrete(preferredLanguages).rawValue();
}

QString AppLanguage::nativeName(const QStringList& preferredLanguages) const
{
    return QString::fromUtf8(rowOf(concrete(preferredLanguages)).nativeName);
}

QString AppLanguage::flagEmoji(const QStringList& preferredLanguages) const
{
    return flagOf(rowOf(concrete(preferredLanguages)).region);
}

} // namespace foundation
