#pragma once

#include "foundation/AppLanguage.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPlainTextEdit;
namespace kit {
class PushButton;
} // namespace kit

namespace whatsnew {

// The kinds of issue a rating can mark, in the order of the chips and of the issues handed over.
enum class TranslationIssueTag { unnatural, tooFormal, wrongMeaning, typo, cutOff };

inline constexpr TranslationIssueTag kAllTranslationIssueTags[] = {
    TranslationIssueTag::unnatural, TranslationIssueTag::tooFormal, TranslationIssueTag::wrongMeaning,
    TranslationIssueTag::typo, TranslationIssueTag::cutOff};

// "sounds-unnatural", "too-formal", "wrong-meaning", "typo-grammar", "text-cut-off".
QString translationIssueRawValue(TranslationIssueTag tag);
std::optional<TranslationIssueTag> translationIssueFromRawValue(const QString& raw);
// The chip's text, localized.
QString translationIssueDisplayName(TranslationIssueTag tag);

// The form's rules, apart from the widgets.
// The label of the larger of rating and hovered star: "Needs work" … "Feels native", else "Click a star to rate".
QString ratingLabel(int rating, int hoveredStar);
// Send needs a star and a comment that is not only blanks and newlines; the issues are optional.
bool canSend(int rating, const QString& comment);
// The selected issues in table order, whatever order they were chosen in.
std::vector<TranslationIssueTag> orderedIssues(const std::set<TranslationIssueTag>& selected);

// Which star the pointer is over. A star's leave clears it only while it is still that star, so moving straight from
// one star to the next keeps the new one however the events interleave.
struct StarHover {
    int hovered = 0;
    void enter(int star) { hovered = star; }
    void leave(int star)
    {
        if (hovered == star) hovered = 0;
    }
};

// Lays its items out left to right in lines that wrap, `spacing` between neighbours and between lines, each item at
// its ideal size, lines flush left and aligned at their tops. A line always takes at least one item, so an item wider
// than the line runs past its right edge. The height it asks for is the one its placement uses.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(qreal spacing, QWidget* parent = nullptr);
    ~ChipFlowLayout() override;

    // The size the items need for an available width; nullopt leaves the width open (one line, no trailing gap).
    QSizeF sizeThatFits(std::optional<qreal> width) const;

    // Interface: QLayout
    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    qreal spacing_;
    std::vector<QLayoutItem*> items_;
};

// The form that rates the translation in effect: stars, issue chips, a comment, Cancel and Send. Send hands the
// rating, the comment as typed and the issues in table order to onSubmit and waits for its answer: on success the
// thank-you block replaces the form and onDismiss runs 1.8 s later; on failure the form stays, with the error line,
// and can be sent again. It says that an anonymous device identifier goes with the rating. Dark, 460 × 600.
// Main thread; the scheduler must outlive the view.
class TranslationFeedbackView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 600;
    static constexpr platform::Duration kDismissDelay{1800};

    using Completion = std::function<void(bool sent)>;
    using OnSubmit =
        std::function<void(int rating, const QString& comment, const std::vector<TranslationIssueTag>&, Completion)>;

    TranslationFeedbackView(foundation::AppLanguage language, OnSubmit onSubmit, std::function<void()> onDismiss,
                            platform::Scheduler& scheduler, QWidget* parent = nullptr);
    ~TranslationFeedbackView() override;

    foundation::AppLanguage language() const { return language_; }
    int rating() const { return rating_; }
    int hoveredStar() const { return hover_.hovered; }
    bool isSending() const { return sending_; }
    bool isSent() const { return sent_; }
    bool showsError() const;
    bool canSend() const;

    void setRating(int stars);
    void hoverStar(int star, bool entered);
    void toggleIssue(TranslationIssueTag tag);
    // What Send does.
    void sendFeedback();

private:
    void refresh();

    foundation::AppLanguage language_;
    OnSubmit onSubmit_;
    std::function<void()> onDismiss_;
    platform::Scheduler& scheduler_;
    platform::TimerHandle dismissTimer_;

    int rating_ = 0;
    StarHover hover_;
    std::set<TranslationIssueTag> selected_;
    bool sending_ = false;
    bool sent_ = false;
    bool failed_ = false;

    QWidget* form_ = nullptr;
    QWidget* thanks_ = nullptr;
    std::vector<QWidget*> stars_;
    std::vector<QWidget*> chips_;
    QLabel* ratingLabel_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QLabel* error_ = nullptr;
    kit::PushButton* send_ = nullptr;
};

} // namespace whatsnew
