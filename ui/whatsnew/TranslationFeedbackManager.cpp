/*
 * Decides whether to ask for a rating of the current translation, runs the form's window and
 * records which languages were rated. A rating travels from the form's callback to submit(), then
 * to the sender; its answer comes back through one closure that records the language on success
 * and then informs the form. The record lives in submitted_ and is written to the defaults on
 * every assignment through setSubmittedLanguages.
 */
#include "ui/whatsnew/TranslationFeedbackManager.h"

#include "foundation/LocalizationManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/whatsnew/FloatingPanelWindow.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace kit;
using namespace foundation;

namespace whatsnew {

namespace {

// Called from the constructor's initialiser list, so the record is loaded before any other method
// can run. Duplicate codes in the stored array merge in the set.
QSet<QString> readSubmitted(const platform::UserDefaults& defaults)
{
    const QStringList codes = TranslationFeedbackManager::kSubmittedLanguages.readFrom(defaults);
    return QSet<QString>(codes.begin(), codes.end());
}

} // namespace

TranslationFeedbackManager::TranslationFeedbackManager(LocalizationManager& localization,
                                                       platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                                                       Sender sender, QObject* parent)
    : QObject(parent), localization_(localization), defaults_(defaults), scheduler_(scheduler),
      sender_(std::move(sender)), submitted_(readSubmitted(defaults))
{
}

TranslationFeedbackManager::~TranslationFeedbackManager()
{
    delete window_.data();
}

// Stores even when the set is unchanged, which replaces a malformed stored value that was read as
// empty. The signals go out only on a real difference, and after the member and the store are
// updated, so slots see the new record.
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
    const std::optional<AppLanguage> language = languageInEffect();
    if (!language) return;
    Q_EMIT feedbackWindowRequested(*language);
    closeFeedbackWindow();

    // The form's callbacks check this pointer because they could be called after the manager is
    // gone; a submission is then answered with false.
    const QPointer<TranslationFeedbackManager> self(this);
    // Fixed when the form opens, so a rating is filed under the language the form asked about even
    // if the application's language changes meanwhile.
    const AppLanguage rated = *language;
    auto* form = new TranslationFeedbackView(
        rated,
        [self, rated](int rating, const QString& comment, const std::vector<TranslationIssueTag>& issues,
                      TranslationFeedbackView::Completion completion) {
            if (!self) return completion(false);
            self->submit(rated, rating, comment, issues, std::move(completion));
        },
        [self] {
            if (self) self->closeFeedbackWindow();
        },
        scheduler_);
    auto* window = new FloatingPanelWindow(form, QString(), true);
    window->setObjectName(QStringLiteral("TranslationFeedbackWindow"));
    setWindowColorScheme(window, ColorScheme::dark);
    // However it closes, the window goes and the manager forgets it: nothing is sent from a closed form.
    connect(window, &FloatingPanelWindow::closing, this, [this, window] {
        // closeFeedbackWindow() has already cleared the pointer when it closes the window; the
        // comparison also keeps an older window from clearing a newer one.
        if (window_ == window) window_.clear();
        window->deleteLater();
    });
    window_ = window;
    window->present();
}

void TranslationFeedbackManager::submit(AppLanguage language, int rating, const QString& comment,
                                        const std::vector<TranslationIssueTag>& issues,
                                        std::function<void(bool sent)> completion)
{
    Submission submission{language.rawValue(), language.nativeName(), language.flagEmoji(), rating, comment, {}};
    for (TranslationIssueTag tag : issues)
        submission.issues << translationIssueRawValue(tag);
    // Holds its own copy of the code and a guarded pointer, since the answer may come after
    // submit() has returned. For "de" and true, "de" is recorded first and the completion runs
    // second, so the caller already finds it in the record. If the manager is gone, nothing is
    // recorded but the completion still runs.
    const auto done = [self = QPointer<TranslationFeedbackManager>(this), code = submission.languageCode,
                       completion = std::move(completion)](bool sent) {
        if (sent && self) self->markSubmitted(code);
        if (completion) completion(sent);
    };
    // Without a sender the failure is reported at once, before submit() returns.
    if (!sender_) return done(false);
    sender_(submission, done);
}

FloatingPanelWindow* TranslationFeedbackManager::feedbackWindow() const
{
    return window_;
}

void TranslationFeedbackManager::closeFeedbackWindow()
{
    if (!window_) return;
    FloatingPanelWindow* window = window_;
    window_.clear();
    window->close();
}

std::optional<AppLanguage> TranslationFeedbackManager::languageInEffect() const
{
    const QString code = localization_.effectiveCode();
    // English is the language translated from, so there is nothing to rate. A code that names no
    // known language also gives none.
    if (code == QLatin1String("en")) return std::nullopt;
    const std::optional<AppLanguage> language = AppLanguage::fromRawValue(code);
    // effectiveCode never answers "system", but a stray one must not be asked about.
    if (!language || language->value() == AppLanguage::system) return std::nullopt;
    return language;
}

void TranslationFeedbackManager::store()
{
    // A QSet has no defined order, so sorting makes equal sets produce the same stored array:
    // "zh-Hans" and "de" are written as "de", "zh-Hans".
    QStringList codes(submitted_.begin(), submitted_.end());
    std::sort(codes.begin(), codes.end());
    kSubmittedLanguages.writeTo(defaults_, codes);
}

} // namespace whatsnew
