#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

namespace foundation {

// A language offered inside the application: the choice that follows the system,
// or one of ten concrete languages. The raw value is the language code ("de",
// "zh-Hans"; "system" for the system choice), which is what is stored and what names
// the translation folder ("<code>.lproj"). Two values are equal when their raw values
// are; the order of allCases() is the order pickers list and the order in which the
// system choice tries the codes.
class AppLanguage {
public:
    enum Case { system, en, de, fr, es, zhHans, ko, it, ja, pt, ru };
    static constexpr std::size_t kCaseCount = 11;

    constexpr AppLanguage(Case value = system) : case_(value) {}

    // The case whose raw value equals text exactly (case-sensitive): "zh-Hans" gives
    // zhHans, "zh-hans" gives nothing.
    static std::optional<AppLanguage> fromRawValue(const QString& text);
    static const std::array<AppLanguage, kCaseCount>& allCases();

    // The user's preferred languages as the system reports them, most preferred first
    // (BCP 47 tags such as "de-DE").
    static QStringList systemPreferredLanguages();

    constexpr Case value() const { return case_; }
    QString rawValue() const;
    QString id() const { return rawValue(); }

    // The code of the concrete language in effect, never "system". A concrete case gives
    // its own code. The system choice walks preferredLanguages in order and takes the
    // first entry that, lower-cased, begins with the lower-cased code of a concrete case
    // (tried in allCases() order): "pt-PT" gives "pt", "zh-Hans-CN" gives "zh-Hans",
    // "zh-Hant-TW" matches none and the walk goes on; "en" when nothing matches.
    QString effectiveCode(const QStringList& preferredLanguages = systemPreferredLanguages()) const;
    // The name of the language in that language ("Deutsch"), never translated; the
    // system choice gives that of its effective language.
    QString nativeName(const QStringList& preferredLanguages = systemPreferredLanguages()) const;
    // The flag of the region chosen for the language (Portuguese shows Brazil's, English
    // the United States'); the system choice gives that of its effective language.
    QString flagEmoji(const QStringList& preferredLanguages = systemPreferredLanguages()) const;

    friend constexpr bool operator==(AppLanguage a, AppLanguage b) { return a.case_ == b.case_; }

private:
    AppLanguage concrete(const QStringList& preferredLanguages) const;

    Case case_;
};

// Hashes alike exactly when the raw values are equal.
inline size_t qHash(AppLanguage language, size_t seed = 0)
{
    return qHash(language.rawValue(), seed);
}

} // namespace foundation
