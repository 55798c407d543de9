/*
 * Builds and runs the form that rates a translation. The constructor lays out two sibling blocks
 * that fill the view, the form and a hidden thank-you message, and wires their signals. Stars,
 * chips, comment box and buttons keep no decisions of their own: their input goes to the view,
 * which changes its state and then calls refresh(), the one place that pushes state back into the
 * widgets. sendFeedback() hands the answers to the submit callback and waits for a completion,
 * which leads either back to the form with an error line or to the thank-you block and a delayed
 * dismissal. The free functions hold the rules for labels, sending and issue order.
 */
#include "ui/whatsnew/TranslationFeedbackView.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/OverlayScrollBar.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace whatsnew {

namespace {

// Resolves the accent for the scheme the widget has at the moment of the call. The paint handlers
// call it each time they draw, so no color is cached.
QColor blue(const QWidget* widget)
{
    return systemColor(SystemColor::blue, colorSchemeOf(widget));
}

// The parent owns the returned label. Plain text is forced because QLabel otherwise guesses the
// format, and a text that looks like markup would be rendered instead of shown as written.
QLabel* label(const QString& text, const QFont& font, SystemColor color, double opacity, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    setTextSystemColor(l, color, opacity);
    return l;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return label(text, systemFont(12, FontWeight::semibold), SystemColor::label, 0.85, parent);
}

// A fixed 48 by 48 tile: the accent at 18 % fills the rounded square and the same accent at full
// strength draws the symbol on top.
class Badge final : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), withOpacity(blue(this), 0.18));
        SymbolProvider::shared().paint(painter, QRectF(rect()), "globe"_sym,
                                       SymbolStyle{22, FontWeight::medium, blue(this)});
    }
};

// One star of the row; it reports the pointer and clicks to the form.
class StarView final : public QWidget {
public:
    // Keeps a reference to the form, which is also its ancestor in the widget tree, and stores
    // nothing but its number. Rating and hover are read back from the form whenever the star
    // paints.
    StarView(int number, TranslationFeedbackView& form, QWidget* parent) : QWidget(parent), number_(number), form_(form)
    {
        setObjectName(QStringLiteral("star%1").arg(number));
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Enter and leave both pass the star's own number, so the form can tell a leave of the current
    // star from a late one of a neighbor.
    void enterEvent(QEnterEvent*) override { form_.hoverStar(number_, true); }
    void leaveEvent(QEvent*) override { form_.hoverStar(number_, false); }
    void mouseReleaseEvent(QMouseEvent*) override { form_.setRating(number_); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The larger of rating and hover decides, so hovering previews a higher rating but never
        // hides the one already set. With rating 2 and the pointer on star 4, stars 1 to 4 are
        // filled; with rating 4 and the pointer on star 2, it is still 1 to 4.
        const bool filled = number_ <= std::max(form_.rating(), form_.hoveredStar());
        const ColorScheme scheme = colorSchemeOf(this);
        const SymbolStyle style{24, FontWeight::regular,
                                filled ? systemColor(SystemColor::yellow, scheme)
                                       : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.4)};
        const qreal scale = form_.hoveredStar() == number_ ? 1.08 : 1.0;
        // Moving the origin to the center before scaling, and back after it, makes the hovered
        // star grow evenly on all sides. Scaling alone would push it away from the top left
        // corner.
        painter.translate(rect().center());
        painter.scale(scale, scale);
        painter.translate(-rect().center());
        SymbolProvider::shared().paint(painter, QRectF(rect()), filled ? "star.fill"_sym : "star"_sym, style);
    }

private:
    int number_;
    TranslationFeedbackView& form_;
};

// An issue chip: a capsule that turns blue while selected.
class IssueChip final : public QWidget {
public:
    // The text is looked up once, here, and must be set before the body runs, because sizeHint()
    // measures it.
    IssueChip(TranslationIssueTag tag, TranslationFeedbackView& form, QWidget* parent)
        : QWidget(parent), tag_(tag), form_(form), text_(translationIssueDisplayName(tag))
    {
        setObjectName(QStringLiteral("chip-") + translationIssueRawValue(tag));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    // Called by the form's refresh() for every chip, changed or not. The selected font is heavier,
    // so the chip's width can change and the flow layout may wrap differently. The explicit
    // update() covers the case where the size stays the same and only the colors differ.
    void setSelected(bool selected)
    {
        selected_ = selected;
        setFixedSize(sizeHint());
        update();
    }
    bool isSelected() const { return selected_; }
    // Text plus 10 of room left and right and 5 above and below, rounded up so that a fraction
    // never clips the text: an advance of 61.3 gives 81.3 and so a width of 82.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 20)),
                static_cast<int>(std::ceil(metrics.height() + 10))};
    }

protected:
    // The chip does not flip itself. The form changes its set and refresh() hands the new state
    // back through setSelected().
    void mouseReleaseEvent(QMouseEvent*) override { form_.toggleIssue(tag_); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = blue(this);
        // A pen one unit wide is centered on its path, so half of it falls outside. The inset of
        // 0.5 keeps the whole outline within the widget.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(capsulePath(shape), selected_ ? withOpacity(tint, 0.18) : withOpacity(Qt::white, 0.06));
        painter.setPen(QPen(selected_ ? withOpacity(tint, 0.5) : withOpacity(Qt::white, 0.12), 1));
        painter.drawPath(capsulePath(shape));
        painter.setFont(font());
        painter.setPen(selected_ ? tint : systemColor(SystemColor::secondaryLabel, colorSchemeOf(this)));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    // Hides QWidget::font() on purpose of both callers: measuring and painting must use the same
    // weight, or the text would not fit the size computed for it.
    QFont font() const { return systemFont(11, selected_ ? FontWeight::semibold : FontWeight::regular); }

    TranslationIssueTag tag_;
    TranslationFeedbackView& form_;
    QString text_;
    // A copy of the form's selection for this tag, written only by setSelected().
    bool selected_ = false;
};

// The translucent dark glass behind the form.
class FormBackground final : public QWidget {
public:
    // Takes no mouse events, as it spans the whole view and has nothing to click.
    explicit FormBackground(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPainterPath all;
        all.addRect(QRectF(rect()));
        paintMaterial(painter, all, VisualEffectMaterial::regular, VisualEffectBlendingMode::behindWindow,
                      ColorScheme::dark);
        // Painted after the material, so it darkens the glass instead of lying under it.
        painter.fillRect(rect(), withOpacity(Qt::black, 0.38));
    }
};

} // namespace

// These strings are identifiers, not display text: they are not localized, they name the chip
// objects, and translationIssueFromRawValue() compares against them. The switch has no default, so
// compilers that check enum switches can point out a tag added without a string.
QString translationIssueRawValue(TranslationIssueTag tag)
{
    switch (tag) {
    case TranslationIssueTag::unnatural:
        return QStringLiteral("sounds-unnatural");
    case TranslationIssueTag::tooFormal:
        return QStringLiteral("too-formal");
    case TranslationIssueTag::wrongMeaning:
        return QStringLiteral("wrong-meaning");
    case TranslationIssueTag::typo:
        return QStringLiteral("typo-grammar");
    case TranslationIssueTag::cutOff:
        return QStringLiteral("text-cut-off");
    }
    return {};
}

// Inverts translationIssueRawValue() by trying each tag, so the strings are written down in one
// place only. The match is exact and case-sensitive: "typo-grammar" gives typo, "Typo-grammar"
// gives nullopt.
std::optional<TranslationIssueTag> translationIssueFromRawValue(const QString& raw)
{
    for (TranslationIssueTag tag : kAllTranslationIssueTags)
        if (translationIssueRawValue(tag) == raw) return tag;
    return std::nullopt;
}

QString translationIssueDisplayName(TranslationIssueTag tag)
{
    switch (tag) {
    case TranslationIssueTag::unnatural:
        return localized(QStringLiteral("Sounds unnatural"), "Translation issue: the wording is awkward or unnatural");
    case TranslationIssueTag::tooFormal:
        return localized(QStringLiteral("Too formal"), "Translation issue: the register is too formal");
    case TranslationIssueTag::wrongMeaning:
        return localized(QStringLiteral("Wrong meaning"), "Translation issue: the translation says the wrong thing");
    case TranslationIssueTag::typo:
        return localized(QStringLiteral("Typo / grammar"), "Translation issue: an error of orthography or grammar");
    case TranslationIssueTag::cutOff:
        return localized(QStringLiteral("Text cut off"),
                         "Translation issue: the text is truncated or does not fit the layout");
    }
    return {};
}

// With rating 2 and star 4 hovered the larger value, 4, yields "Pretty good". A 0 for both, like
// any value outside 1 to 5, falls to the prompt.
QString ratingLabel(int rating, int hoveredStar)
{
    switch (std::max(rating, hoveredStar)) {
    case 1:
        return localized(QStringLiteral("Needs work"), "Translation rating: 1 star");
    case 2:
        return localized(QStringLiteral("Not great"), "Translation rating: 2 stars");
    case 3:
        return localized(QStringLiteral("Okay"), "Translation rating: 3 stars");
    case 4:
        return localized(QStringLiteral("Pretty good"), "Translation rating: 4 stars");
    case 5:
        return localized(QStringLiteral("Feels native"), "Translation rating: 5 stars");
    default:
        return localized(QStringLiteral("Click a star to rate"), "Translation rating: no star chosen");
    }
}

// Trimming serves the test only; the caller still hands over the comment as typed. A rating of 3
// with a comment of two spaces and a newline is refused.
bool canSend(int rating, const QString& comment)
{
    return rating > 0 && !comment.trimmed().isEmpty();
}

// Walks the table and not the set, so the table alone fixes the order: choosing cutOff and then
// unnatural gives unnatural, cutOff.
std::vector<TranslationIssueTag> orderedIssues(const std::set<TranslationIssueTag>& selected)
{
    std::vector<TranslationIssueTag> issues;
    for (TranslationIssueTag tag : kAllTranslationIssueTags)
        if (selected.count(tag)) issues.push_back(tag);
    return issues;
}

ChipFlowLayout::ChipFlowLayout(qreal spacing, QWidget* parent) : QLayout(parent), spacing_(spacing)
{
    // Measuring and placing both work on the bare width and rectangle without subtracting margins,
    // so the margins have to stay at zero for the two to agree.
    setContentsMargins(0, 0, 0, 0);
}

// A QLayout owns its items, so they are deleted here. The widgets behind them belong to their
// parent widget and are not touched.
ChipFlowLayout::~ChipFlowLayout()
{
    for (QLayoutItem* item : items_)
        delete item;
}

// Takes ownership of the item. QLayout::addWidget() wraps a widget in an item and ends up here.
void ChipFlowLayout::addItem(QLayoutItem* item)
{
    items_.push_back(item);
}

// Qt walks a layout by raising the index until it gets null, so an index out of range has to
// return null instead of reaching into the vector.
QLayoutItem* ChipFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

// Ownership passes to the caller: once erased from the vector, the item is no longer deleted by
// the destructor.
QLayoutItem* ChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

// Replays the placement without moving anything. With spacing 6, width 200 and items 90, 100 and
// 80 wide, the second starts at 96 and ends at 196, which fits; the third would start at 202, so
// it opens a new line. Two lines of height 24 then need 24 + 6 + 24 = 54.
QSizeF ChipFlowLayout::sizeThatFits(std::optional<qreal> width) const
{
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize ideal = item->sizeHint();
        // The test on x lets the first item of a line stay there even if it is too wide; without
        // it such an item would leave an empty line above itself.
        if (width && x > 0 && x + ideal.width() > *width) {
            y += lineHeight + spacing_;
            x = 0;
            lineHeight = 0;
        }
        x += ideal.width() + spacing_;
        lineHeight = std::max<qreal>(lineHeight, ideal.height());
    }
    // x has already moved past the gap after the last item, so one spacing is taken off. The lower
    // bound of 0 covers a layout with no items.
    return {width ? *width : std::max<qreal>(0, x - spacing_), y + lineHeight};
}

QSize ChipFlowLayout::sizeHint() const
{
    return sizeThatFits(std::nullopt).toSize();
}

// The largest width and the largest height, taken separately: items of 90 by 24 and 60 by 26 give
// 90 by 26. That is enough for each item on a line of its own width-wise; the height for several
// lines comes from heightForWidth().
QSize ChipFlowLayout::minimumSize() const
{
    QSize smallest;
    for (QLayoutItem* item : items_)
        smallest = smallest.expandedTo(item->sizeHint());
    return smallest;
}

// Rounds up, so a fractional height never cuts into the last line.
int ChipFlowLayout::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(sizeThatFits(width).height()));
}

// Must wrap by the same rule as sizeThatFits(), or the height reserved would not match the lines
// drawn. Change the two together.
void ChipFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    qreal x = rect.left();
    qreal y = rect.top();
    qreal lineHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize ideal = item->sizeHint();
        // Uses left plus width because QRect::right() is one less than that sum, which would wrap
        // an item that fits exactly.
        if (x > rect.left() && x + ideal.width() > rect.left() + rect.width()) {
            x = rect.left();
            y += lineHeight + spacing_;
            lineHeight = 0;
        }
        item->setGeometry(QRect(QPoint(static_cast<int>(x), static_cast<int>(y)), ideal));
        x += ideal.width() + spacing_;
        lineHeight = std::max<qreal>(lineHeight, ideal.height());
    }
}

TranslationFeedbackView::TranslationFeedbackView(AppLanguage language, OnSubmit onSubmit,
                                                 std::function<void()> onDismiss, platform::Scheduler& scheduler,
                                                 QWidget* parent)
    : QWidget(parent), language_(language), onSubmit_(std::move(onSubmit)), onDismiss_(std::move(onDismiss)),
      scheduler_(scheduler)
{
    setObjectName(QStringLiteral("TranslationFeedbackView"));
    // Fixed first, since the background, the form and the thank-you block take their geometry from
    // rect() further down. The view has no layout of its own that would resize them later.
    setFixedSize(kWidth, kHeight);
    setWindowColorScheme(this, ColorScheme::dark);
    // Created before the other children, so it lies beneath them in the stacking order.
    auto* background = new FormBackground(this);
    background->setGeometry(rect());

    const QString name = language.nativeName();
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("feedbackForm"));
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(24, 34, 24, 20);
    column->setSpacing(0);
    column->addWidget(new Badge(form_));
    column->addSpacing(14);
    QLabel* title = label(formatLocalized(localized(QStringLiteral("Ambrel now speaks %@!"),
                                                    "Translation feedback: title, %@ is the language's own name"),
                                          {name}),
                          systemFont(18, FontWeight::bold), SystemColor::label, 1.0, form_);
    title->setObjectName(QStringLiteral("feedbackTitle"));
    column->addWidget(title);
    column->addSpacing(6);
    QLabel* subtitle = label(
        formatLocalized(localized(QStringLiteral("We just translated Ambrel into %@. If anything reads a bit off or "
                                                 "funny — sorry, we're trying our best! Help us make it better."),
                                  "Translation feedback: subtitle, %@ is the language's own name"),
                        {name}),
        systemFont(13), SystemColor::secondaryLabel, 1.0, form_);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(20);

    column->addWidget(sectionTitle(
        localized(QStringLiteral("Rate the current translation"), "Translation feedback: stars section"), form_));
    column->addSpacing(8);
    auto* starsRow = new QHBoxLayout;
    starsRow->setSpacing(8);
    // Numbers run from 1 to 5, the range setRating() clamps to and ratingLabel() has texts for; 0
    // stands for no star.
    for (int n = 1; n <= 5; ++n) {
        auto* star = new StarView(n, *this, form_);
        stars_.push_back(star);
        starsRow->addWidget(star);
    }
    starsRow->addSpacing(6);
    ratingLabel_ = new QLabel(form_);
    ratingLabel_->setObjectName(QStringLiteral("ratingLabel"));
    ratingLabel_->setFont(systemFont(12, FontWeight::medium));
    starsRow->addWidget(ratingLabel_);
    starsRow->addStretch(1);
    column->addLayout(starsRow);
    column->addSpacing(20);

    column->addWidget(
        sectionTitle(localized(QStringLiteral("What's the issue?"), "Translation feedback: issues section"), form_));
    column->addSpacing(8);
    // The chips get a holder of their own so that the column can ask it for the height its wrapped
    // lines need at the given width.
    auto* chipsHolder = new QWidget(form_);
    auto* chips = new ChipFlowLayout(6, chipsHolder);
    // chips_ is filled in table order; refresh() relies on chip i belonging to tag i.
    for (TranslationIssueTag tag : kAllTranslationIssueTags) {
        auto* chip = new IssueChip(tag, *this, chipsHolder);
        chips_.push_back(chip);
        chips->addWidget(chip);
    }
    column->addWidget(chipsHolder);
    column->addSpacing(20);

    column->addWidget(sectionTitle(
        localized(QStringLiteral("What could be better?"), "Translation feedback: comment section"), form_));
    column->addSpacing(8);
    // Gives the editor and the placeholder a common origin: the editor fills it through the
    // layout, the placeholder floats above it at a fixed position.
    auto* editorHolder = new QWidget(form_);
    editorHolder->setFixedHeight(88);
    auto* editorLayout = new QVBoxLayout(editorHolder);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    comment_ = new QPlainTextEdit(editorHolder);
    comment_->setObjectName(QStringLiteral("feedbackComment"));
    comment_->setFont(systemFont(12.5));
    comment_->setFrameShape(QFrame::NoFrame);
    comment_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(255,255,255,15); color: white; "
                                           "border: 1px solid rgba(255,255,255,31); border-radius: 8px; "
                                           "padding: 6px; }"));
    // The text wraps, so it only ever scrolls down, with the overlay scroller.
    comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    installOverlayScrollBar(comment_, Qt::Vertical);
    editorLayout->addWidget(comment_);
    placeholder_ = label(localized(QStringLiteral("Which text? Where did you see it? What would sound better?"),
                                   "Translation feedback: placeholder of the comment"),
                         systemFont(12.5), SystemColor::secondaryLabel, 0.6, editorHolder);
    placeholder_->setObjectName(QStringLiteral("feedbackPlaceholder"));
    // Lets a click on the hint through to the editor beneath it, so that the click sets the cursor
    // there.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The vertical offset repeats the 6 px padding and 1 px border of the style sheet above;
    // change them together.
    placeholder_->move(11, 6 + 1);
    column->addWidget(editorHolder);
    column->addSpacing(10);

    QLabel* disclosure = label(localized(QStringLiteral("An anonymous device ID is sent with your rating."),
                                         "Translation feedback: what goes with the rating"),
                               systemFont(11), SystemColor::secondaryLabel, 0.8, form_);
    disclosure->setObjectName(QStringLiteral("feedbackDisclosure"));
    disclosure->setWordWrap(true);
    column->addWidget(disclosure);
    error_ = label(localized(QStringLiteral("Couldn't send your feedback. Please try again later."),
                             "Translation feedback: the post failed"),
                   systemFont(11.5, FontWeight::medium), SystemColor::red, 1.0, form_);
    error_->setObjectName(QStringLiteral("feedbackError"));
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);
    // The stretch takes up the free height, which holds the buttons at the bottom and gives the
    // error line room to appear.
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new PushButton(localized(QStringLiteral("Cancel"), ""), PushButton::Style::bordered,
                                  ControlSize::regular, form_);
    cancel->setObjectName(QStringLiteral("feedbackCancel"));
    send_ = new PushButton(localized(QStringLiteral("Send Feedback"), "Translation feedback: send button"),
                           PushButton::Style::borderedProminent, ControlSize::regular, form_);
    send_->setObjectName(QStringLiteral("feedbackSend"));
    send_->setTint(SystemColor::blue);
    send_->setSymbol("paperplane.fill"_sym);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(send_);
    column->addLayout(buttons);
    form_->setGeometry(rect());

    thanks_ = new QWidget(this);
    thanks_->setObjectName(QStringLiteral("feedbackThanks"));
    auto* thanksColumn = new QVBoxLayout(thanks_);
    thanksColumn->setContentsMargins(40, 40, 40, 40);
    thanksColumn->setSpacing(12);
    thanksColumn->addStretch(1);
    auto* seal = new QLabel(thanks_);
    // Rendered once for the dark scheme and the pixel ratio at construction, unlike the stars and
    // the badge, which draw their symbols on every paint.
    seal->setPixmap(SymbolProvider::shared().pixmap(
        "checkmark.seal.fill"_sym,
        SymbolStyle{42, FontWeight::regular, systemColor(SystemColor::green, ColorScheme::dark)}, devicePixelRatioF()));
    seal->setAlignment(Qt::AlignCenter);
    thanksColumn->addWidget(seal);
    QLabel* thanksTitle = label(localized(QStringLiteral("Thanks for your feedback!"), "Translation feedback: sent"),
                                systemFont(17, FontWeight::bold), SystemColor::label, 1.0, thanks_);
    thanksTitle->setAlignment(Qt::AlignCenter);
    thanksColumn->addWidget(thanksTitle);
    QLabel* thanksLine =
        label(localized(QStringLiteral("Your feedback was sent to the team."), "Translation feedback: sent"),
              systemFont(12.5), SystemColor::secondaryLabel, 1.0, thanks_);
    thanksLine->setAlignment(Qt::AlignCenter);
    thanksLine->setWordWrap(true);
    thanksColumn->addWidget(thanksLine);
    thanksColumn->addStretch(1);
    thanks_->setGeometry(rect());
    thanks_->hide();

    // Each edit can change both the placeholder and whether Send is enabled, so the whole state is
    // applied again.
    connect(comment_, &QPlainTextEdit::textChanged, this, &TranslationFeedbackView::refresh);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (onDismiss_) onDismiss_();
    });
    connect(send_, &QAbstractButton::clicked, this, &TranslationFeedbackView::sendFeedback);
    // Has to come last: refresh() dereferences the label, editor, button and both blocks without
    // checking them. It also sets the first texts and visibilities.
    refresh();
}

TranslationFeedbackView::~TranslationFeedbackView() = default;

// True from a failed submission until the next send that canSend() lets through; editing the form
// in between does not clear it.
bool TranslationFeedbackView::showsError() const
{
    return failed_;
}

// Adds the state of the submission to the rule for the input, so nothing can be sent twice while
// an answer is pending or after success. The qualified name is needed because this member hides
// the free function.
bool TranslationFeedbackView::canSend() const
{
    return !sending_ && !sent_ && whatsnew::canSend(rating_, comment_->toPlainText());
}

void TranslationFeedbackView::setRating(int stars)
{
    rating_ = std::clamp(stars, 0, 5);
    refresh();
}

void TranslationFeedbackView::hoverStar(int star, bool entered)
{
    if (entered)
        hover_.enter(star);
    else
        hover_.leave(star);
    refresh();
}

// erase() returns how many elements it removed: 1 means the tag was selected and is now gone, 0
// means it was not and gets inserted.
void TranslationFeedbackView::toggleIssue(TranslationIssueTag tag)
{
    if (!selected_.erase(tag)) selected_.insert(tag);
    refresh();
}

void TranslationFeedbackView::sendFeedback()
{
    // Checked again here because the method is public and can be called without going through the
    // button.
    if (!canSend()) return;
    // Set and shown before the callback runs. The completion may be called right away, inside
    // onSubmit_, and its result must not be overwritten afterwards.
    sending_ = true;
    failed_ = false;
    refresh();
    // The answer can arrive after the view is gone, for instance when it was cancelled meanwhile.
    // The QPointer is null by then and the completion returns without touching it.
    const QPointer<TranslationFeedbackView> self(this);
    const auto completion = [self](bool sent) {
        if (!self) return;
        self->sending_ = false;
        if (!sent) {
            self->failed_ = true;
            self->refresh();
            return;
        }
        self->sent_ = true;
        self->refresh();
        // The delayed call tests the pointer again, since the view may be destroyed between
        // success and the end of the delay.
        self->dismissTimer_ = self->scheduler_.schedule(kDismissDelay, [self] {
            if (self && self->onDismiss_) self->onDismiss_();
        });
    };
    // With no submit callback the attempt ends as a failure, so the user sees the error line and
    // not a form stuck in sending.
    if (!onSubmit_) return completion(false);
    onSubmit_(rating_, comment_->toPlainText(), orderedIssues(selected_), completion);
}

// Derives everything visible from the state and changes none of it, so it may run after any
// change, in any number. Each method that alters rating, hover, selection or submission state has
// to call it.
void TranslationFeedbackView::refresh()
{
    const QString text = ratingLabel(rating_, hover_.hovered);
    ratingLabel_->setText(text);
    const bool active = rating_ > 0 || hover_.hovered > 0;
    setTextSystemColor(ratingLabel_, active ? SystemColor::yellow : SystemColor::secondaryLabel, active ? 1.0 : 0.7);
    // Stars keep no state that could be set, so a repaint is what makes them read the new rating
    // and hover.
    for (QWidget* star : stars_)
        star->update();
    // The cast holds because the constructor puts only IssueChip objects into chips_; the member
    // is typed as QWidget because the chip class is local to the implementation.
    for (std::size_t i = 0; i < chips_.size(); ++i)
        static_cast<IssueChip*>(chips_[i])->setSelected(selected_.count(kAllTranslationIssueTags[i]) > 0);
    placeholder_->setVisible(comment_->toPlainText().isEmpty());
    error_->setVisible(failed_);
    send_->setEnabled(canSend());
    // The two blocks cover the same area and depend on the same flag in opposite ways, so exactly
    // one is meant to show at a time.
    form_->setVisible(!sent_);
    thanks_->setVisible(sent_);
}

} // namespace whatsnew
