/*
 * Builds a settings-like row of icon, two texts and an optional control, and supplies the text
 * widget that fits a string into a limited number of lines. FittingText keeps no result of its
 * fitting: its size functions and its paint each call fittedFont for their width, so the height
 * reported and the text drawn agree as long as both go through it. The row itself only assembles
 * children and leaves all placing to its layouts.
 */
#include "ui/onboarding/OnboardingActionRow.h"

#include "ui/kit/SymbolGlyph.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;

namespace onboarding {

namespace {

// The lines of `text` laid out at `width`; `limit` lines at most.
int layoutLines(const QString& text, const QFont& font, double width, int limit = 1000)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks inside a word when the word alone is wider than the line. paintEvent must use the
    // same mode, or the lines counted here differ from those drawn.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (lines < limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where this line ends, so it has to be set before the next createLine
        // continues from there.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

FittingText::FittingText(QString text, QFont font, SystemColor color, int maxLines, double minimumScale,
                         QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), maxLines_(maxLines),
      minimumScale_(minimumScale)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FittingText::lineCount(const QFont& font, double width) const
{
    // Holds the width at 1 or more, so a widget not yet given any width can still be measured.
    return layoutLines(text_, font, std::max(1.0, width));
}

QFont FittingText::fittedFont(double width) const
{
    if (lineCount(font_, width) <= maxLines_) return font_;
    // Steps of 2 % down to the smallest size allowed; the first that fits wins.
    QFont font = font_;
    // Each step scales the original size, so the steps don't compound. With a minimum of 0.8 the
    // last step is 0.80, and the 1e-9 keeps it from being lost to rounding in the repeated
    // subtraction. With 0.85 the loop ends after 0.86.
    for (double scale = 0.98; scale >= minimumScale_ - 1e-9; scale -= 0.02) {
        font.setPointSizeF(font_.pointSizeF() * scale);
        if (lineCount(font, width) <= maxLines_) return font;
    }
    // Nothing tried above fitted, so the smallest size is returned unchecked; paintEvent cuts
    // whatever is still left over.
    font.setPointSizeF(font_.pointSizeF() * minimumScale_);
    return font;
}

int FittingText::heightForWidth(int width) const
{
    const QFont font = fittedFont(width);
    // Text that needs three lines even at the smallest size still gets the height of two when
    // maxLines_ is 2. The lower bound of 1 keeps a line's height in any case.
    const int lines = std::min(lineCount(font, width), maxLines_);
    return static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing() * std::max(1, lines)));
}

QSize FittingText::sizeHint() const
{
    const double natural = QFontMetricsF(font_).horizontalAdvance(text_);
    // A text 300 wide asks for only 180 and the height of its wrapped lines, so a long string
    // doesn't push the row wide; one of 90.4 asks for 91.
    const int width = static_cast<int>(std::ceil(std::min(natural, 180.0)));
    return {width, heightForWidth(width)};
}

QSize FittingText::minimumSizeHint() const
{
    return {20, heightForWidth(20)};
}

void FittingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = fittedFont(width());
    painter.setFont(font);
    painter.setPen(dynamicColor(color_).resolve(colorSchemeOf(this)));
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    QFontMetricsF metrics(font);
    for (int i = 0; i < maxLines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    // The last line shown ends in an ellipsis when text was left over.
    const int shown = layout.lineCount();
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        // With 60 characters and a last shown line that starts at 25 and holds 24, the line ends
        // at 49, short of 60, so it counts as cut.
        const bool cut = i == shown - 1 && line.textStart() + line.textLength() < text_.size();
        if (!cut) {
            line.draw(&painter, QPointF());
            continue;
        }
        // Takes everything from the line's start to the text's end, not just the line's own part:
        // elidedText adds the ellipsis only when the string is too wide, and the wrapped part
        // alone would fit.
        const QString rest = text_.mid(line.textStart());
        painter.drawText(QPointF(0, line.y() + metrics.ascent()), metrics.elidedText(rest, Qt::ElideRight, width()));
    }
}

OnboardingActionRow::OnboardingActionRow(SymbolName icon, SystemColor iconColor, const QString& title,
                                         const QString& subtitle, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    icon_ = new SymbolGlyph(std::move(icon), SymbolStyle{16}, iconColor, SymbolGlyph::Fill::plain, this);
    // A fixed width lets the titles of stacked rows start at the same x, however wide each glyph
    // is.
    icon_->setFixedWidth(24);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QFont titleFont = textStyleFont(TextStyle::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    title_ = new FittingText(title, titleFont, SystemColor::label, 2, 0.8, this);
    title_->setObjectName(QStringLiteral("actionRowTitle"));
    subtitle_ =
        new FittingText(subtitle, textStyleFont(TextStyle::caption1), SystemColor::secondaryLabel, 2, 0.85, this);
    subtitle_->setObjectName(QStringLiteral("actionRowSubtitle"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // The stretch of 1 gives the texts the spare width, while the icon and the control have none
    // and stay at their own sizes.
    row->addLayout(texts, 1);

    if (control_) {
        // As a child the control is deleted with the row. It may be null, and then the row ends
        // with its texts.
        control_->setParent(this);
        // The control takes the secondary colour as its foreground.
        QPalette palette = control_->palette();
        palette.setColor(QPalette::WindowText, dynamicColor(SystemColor::secondaryLabel).dark);
        palette.setColor(QPalette::ButtonText, dynamicColor(SystemColor::secondaryLabel).dark);
        control_->setPalette(palette);
        row->addWidget(control_, 0, Qt::AlignVCenter);
    }
}

} // namespace onboarding
