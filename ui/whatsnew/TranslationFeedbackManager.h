#pragma once

#include "foundation/AppLanguage.h"
#include "platform/Setting.h"
#include "ui/whatsnew/TranslationFeedbackView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace foundation {
class LocalizationManager;
} // namespace foundation
namespace platform {
class Scheduler;
} // namespace platform

namespace whatsnew {

class FloatingPanelWindow;

// Whether to invite the user to rate the translation in effect, and the record of the languages already rated.
//
// The record is the set of language codes ("de", "zh-Hans") for which feedback was sent, stored in the standard
// defaults under kSubmittedLanguages as an array of those codes sorted ascending and rewritten whole on every change. A
// missing value, or one that is not an array of strings only, reads as the empty set (the latter logged once); the next
// change replaces it.
//
// A language counts as rated only once the event service confirmed the post (an HTTP success): a failed post, or
// no service at all, records nothing and leaves the form open with its error.
//
// One per process, shared by the dropdown and the settings window. Main thread only; the references must outlive
// the manager.
class TranslationFeedbackManager : public QObject {
    Q_OBJECT

public:
    static inline const platform::SettingKey<QStringList> kSubmittedLanguages{
        "translationFeedbackSubmittedLanguages", QStringList(), platform::settingread::textArrayOnly};

    // One rating as the event service takes it.
    struct Submission {
        QString languageCode; // "de", "zh-Hans"
        QString nativeName;
        QString flagEmoji;
        int rating = 0;
        QString comment;
        QStringList issues; // raw values, in table order
    };
    // Posts a submission and answers, on the main thread, whether it arrived (true only for an HTTP success).
    using Sender = std::function<void(const Submission&, std::function<void(bool sent)> completion)>;

    // sender: the event service's post; empty when none is configured, so every submission fails.
    TranslationFeedbackManager(foundation::LocalizationManager& localization, platform::UserDefaults& defaults,
                               platform::Scheduler& scheduler, Sender sender = {}, QObject* parent = nullptr);
    ~TranslationFeedbackManager() override;

    const QSet<QString>& submittedLanguages() const { return submitted_; }
    // Replaces the record (the developer tools' reset assigns the empty set) and stores it.
    void setSubmittedLanguages(QSet<QString> codes);
    // Records that feedback for `code` was sent.
    void markSubmitted(const QString& code);

    // The application's language in effect when it is a translation, names a language of the application and has
    // not been rated yet; none for English.
    std::optional<foundation::AppLanguage> languageToAsk() const;

    // Opens the feedback form of the language in effect in a floating window of 460 × 600, closing one opened
    // before; nothing with English in effect. The rated set is not consulted, so a rated language can be rated
    // again.
    void showFeedbackWindow();
    // Sends one rating; on success records the language. completion gets the outcome.
    void submit(foundation::AppLanguage language, int rating, const QString& comment,
                const std::vector<TranslationIssueTag>& issues, std::function<void(bool sent)> completion);
    // Closes the form's window, if one is open, and forgets it.
    void closeFeedbackWindow();
    // The form's window while it is open; closing it by its title bar forgets it.
    FloatingPanelWindow* feedbackWindow() const;

Q_SIGNALS:
    // The feedback form for `language` is about to open.
    void feedbackWindowRequested(foundation::AppLanguage language);
    void submittedLanguagesChanged(const QSet<QString>& codes);
    // After any published change.
    void changed();

private:
    // The concrete language in effect, none for English or a code that names no language.
    std::optional<foundation::AppLanguage> languageInEffect() const;
    void store();

    foundation::LocalizationManager& localization_;
    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    Sender sender_;
    QSet<QString> submitted_;
    QPointer<FloatingPanelWindow> window_;
};

} // namespace whatsnew
