/*
 * Stacks a self-drawn question button above an answer label that starts hidden. A click runs
 * toggle(), which flips the state, shows or hides the answer and animates turn_; each change of
 * that value repaints the question line, which reads it back through chevronTurn(). The answer's
 * markdown is turned into rich text once, in the constructor, and clicks on its links are passed
 * on as the row's own signal.
 */
#include "ui/settings/devices/FAQRow.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"
#include "ui/settings/devices/InlineMarkdown.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;

namespace devicespage {

namespace {

// Shared by question and answer, so that both texts start at the same left edge.
constexpr double kPaddingX = 16;
constexpr double kPaddingY = 12;
constexpr double kChevronBox = 14;

// The question line: the text wrapping to the width left of the chevron, the chevron turned by the row's turn.
class QuestionLine final : public QAbstractButton {
public:
    // The row is still being constructed when it passes itself in, so the reference is only stored
    // here and first read when painting.
    QuestionLine(const QString& question, const FAQRow& row, QWidget* parent) : QAbstractButton(parent), row_(row)
    {
        setText(question);
        setFont(systemFont(13, FontWeight::medium));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setObjectName(QStringLiteral("faqQuestion"));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QFontMetricsF metrics(font());
        // Wraps at the same textWidth() that paintEvent() uses, so the measured lines are the
        // drawn ones; 10000 is just a height no question reaches.
        const QRectF text = metrics.boundingRect(QRectF(0, 0, textWidth(width), 10000), Qt::TextWordWrap, text_());
        // One 16 high line gives 16 + 24 = 40 and two give 56. The chevron's 14 is the least
        // content height, even for an empty question.
        return static_cast<int>(std::ceil(std::max(text.height(), kChevronBox) + 2 * kPaddingY));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        if (isDown()) painter.setOpacity(0.7);
        painter.setPen(systemColor(SystemColor::label, scheme));
        painter.setFont(font());
        painter.drawText(QRectF(kPaddingX, kPaddingY, textWidth(width()), height() - 2 * kPaddingY),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text_());
        const QRectF chevron(width() - kPaddingX - kChevronBox, (height() - kChevronBox) / 2, kChevronBox, kChevronBox);
        // Moves the origin to the chevron's centre so that it turns in place; otherwise it would
        // swing around the widget's corner. The painter stays transformed, so the text has to be
        // drawn before this. A turn of 0.5 is 90 degrees, 1 points the chevron up.
        painter.translate(chevron.center());
        painter.rotate(180.0 * row_.chevronTurn());
        SymbolProvider::shared().paint(
            painter, chevron.translated(-chevron.center()), "chevron.down"_sym,
            SymbolStyle{10, FontWeight::semibold, systemColor(SystemColor::secondaryLabel, scheme)});
    }

private:
    QString text_() const { return text(); }
    // The 8 is the gap before the chevron. At width 300 the text gets 300 - 32 - 8 - 14 = 246 and
    // ends at 262, while the chevron starts at 270. The floor of 10 keeps the width positive in a
    // very narrow row.
    double textWidth(int width) const { return std::max(10.0, width - 2 * kPaddingX - 8 - kChevronBox); }
    const FAQRow& row_;
};

} // namespace

FAQRow::FAQRow(const QString& question, const QString& answer, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("faqRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    question_ = new QuestionLine(question, *this, this);
    connect(question_, &QAbstractButton::clicked, this, &FAQRow::toggle);
    column->addWidget(question_);

    answer_ = new QLabel(this);
    answer_->setObjectName(QStringLiteral("faqAnswer"));
    answer_->setTextFormat(Qt::RichText);
    answer_->setText(inlinemarkdown::toRichText(inlinemarkdown::read(answer),
                                                systemColor(SystemColor::link, ColorScheme::light).name()));
    answer_->setWordWrap(true);
    answer_->setFont(systemFont(12));
    // The label reports a clicked link instead of opening it, which leaves the decision to whoever
    // listens to the row's linkActivated().
    answer_->setOpenExternalLinks(false);
    answer_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // No top margin: the question line's own bottom padding already separates the two.
    answer_->setContentsMargins(static_cast<int>(kPaddingX), 0, static_cast<int>(kPaddingX), 14);
    setTextSystemColor(answer_, SystemColor::secondaryLabel);
    connect(answer_, &QLabel::linkActivated, this, &FAQRow::linkActivated);
    // Matches the initial expanded_ of false. A hidden widget takes no space in the layout, so a
    // collapsed row is only as tall as its question.
    answer_->hide();
    column->addWidget(answer_);
    turn_.onChange([this](double) { question_->update(); });
}

void FAQRow::toggle()
{
    expanded_ = !expanded_;
    // The answer appears or vanishes at once; only the chevron is animated.
    answer_->setVisible(expanded_);
    turn_.animateTo(expanded_ ? 1.0 : 0.0, AnimationCurve::easeInOut(0.2));
}

} // namespace devicespage
