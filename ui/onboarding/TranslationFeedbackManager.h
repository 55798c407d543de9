#pragma once

#include "foundation/AppLanguage.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

class LocalizationManager;

namespace platform {
class UserDefaults;
}

// Whether to invite the user to rate the translation in effect, and the record of the languages already rated.
//
// The record is the set of language codes ("de", "zh-Hans") for which feedback was sent, stored in the standard
// defaults under kSubmittedKey as an array of those codes sorted ascending and rewritten whole on every change. A
// missing value, or one that is not an array of strings only, reads as the empty set; the next change replaces it.
//
// One per process, shared by the dropdown and the settings window. Main thread only; both references must outlive
// the manager.
class TranslationFeedbackManager : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kSubmittedKey = "translationFeedbackSubmittedLanguages";

    TranslationFeedbackManager(LocalizationManager& localization, platform::UserDefaults& defaults,
                               QObject* parent = nullptr);

    const QSet<QString>& submittedLanguages() const { return submitted_; }
    // Replaces the record (the developer tools' reset assigns the empty set) and stores it.
    void setSubmittedLanguages(QSet<QString> codes);
    // Records that feedback for `code` was sent.
    void markSubmitted(const QString& code);

    // The application's language in effect when it is a translation, names a language of the application and has
    // not been rated yet; none for English.
    std::optional<AppLanguage> languageToAsk() const;

    // Asks for the feedback form of the language in effect; nothing with English in effect. The rated set is not
    // consulted, so a rated language can be rated again.
    void showFeedbackWindow();

Q_SIGNALS:
    // The feedback form for `language` should open (the window that hosts it closes any earlier one).
    void feedbackWindowRequested(AppLanguage language);
    void submittedLanguagesChanged(const QSet<QString>& codes);
    // After any published change.
    void changed();

private:
    // The concrete language in effect, none for English or a code that names no language.
    std::optional<AppLanguage> languageInEffect() const;
    void store();

    LocalizationManager& localization_;
    platform::UserDefaults& defaults_;
    QSet<QString> submitted_;
};
