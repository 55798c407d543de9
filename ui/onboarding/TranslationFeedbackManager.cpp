/*
 * Holds the rated language codes in memory, loaded from the defaults at construction, and checks
 * the language in effect against them. Changes go through setSubmittedLanguages, which replaces
 * the set, stores it and then signals. Both languageToAsk and showFeedbackWindow start from
 * languageInEffect, so English and unknown codes are ruled out in one place.
 */
#include "ui/onboarding/TranslationFeedbackManager.h"

#include "foundation/LocalizationManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// All or nothing: one element that is not a string discards the whole list, so an array of "de"
// and 5 reads as empty, not as "de" alone.
QSet<QString> readSubmitted(const platform::UserDefaults& defaults)
{
    const std::optional<platform::Value::Array> stored =
        defaults.arrayForKey(QString::fromLatin1(TranslationFeedbackManager::kSubmittedKey));
    if (!stored) return {};
    QSet<QString> codes;
    for (const platform::Value& item : *stored) {
        const std::optional<QString> code = item.asString();
        if (!item.isString() || !code) return {};
        codes.insert(*code);
    }
    return codes;
}

} // namespace

TranslationFeedbackManager::TranslationFeedbackManager(LocalizationManager& localization,
                                                       platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), localization_(localization), defaults_(defaults), submitted_(readSubmitted(defaults))
{
}

// Stores even an equal set, which replaces a malformed stored value, but signals only a real
// difference. The comparison has to come before the move overwrites the old set.
void TranslationFeedbackManager::setSubmittedLanguages(QSet<QString> codes)
{
    const bool differs = codes != submitted_;
    submitted_ = std::move(codes);
    store();
    if (!differs) return;
    Q_EMIT submittedLanguagesChanged(submitted_);
    Q_EMIT changed();
}

void TranslationFeedbackManager::markSubmitted(const QString& code)
{
    // Works on a copy: inserting into submitted_ directly would make the comparison in
    // setSubmittedLanguages find no difference, and no signal would be sent.
    QSet<QString> next = submitted_;
    next.insert(code);
    setSubmittedLanguages(std::move(next));
}

std::optional<AppLanguage> TranslationFeedbackManager::languageToAsk() const
{
    const std::optional<AppLanguage> language = languageInEffect();
    if (!language || submitted_.contains(language->rawValue())) return std::nullopt;
    return language;
}

void TranslationFeedbackManager::showFeedbackWindow()
{
    if (const std::optional<AppLanguage> language = languageInEffect()) Q_EMIT feedbackWindowRequested(*language);
}

std::optional<AppLanguage> TranslationFeedbackManager::languageInEffect() const
{
    const QString code = localization_.effectiveCode();
    if (code == QLatin1String("en")) return std::nullopt;
    const std::optional<AppLanguage> language = AppLanguage::fromRawValue(code);
    // effectiveCode never answers "system", but a stray one must not be asked about.
    if (!language || language->value() == AppLanguage::system) return std::nullopt;
    return language;
}

void TranslationFeedbackManager::store()
{
    QStringList codes(submitted_.begin(), submitted_.end());
    // QSet has no defined iteration order; sorting makes equal sets store equal arrays.
    std::sort(codes.begin(), codes.end());
    platform::Value::Array array;
    array.reserve(codes.size());
    for (const QString& code : codes)
        array.emplace_back(code);
    defaults_.set(QString::fromLatin1(kSubmittedKey), platform::Value(std::move(array)));
}
