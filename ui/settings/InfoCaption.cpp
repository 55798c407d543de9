/*
 * Builds a caption row from two parts: a custom-painted glyph and a word-wrapping label, both set
 * from one font so that they line up on the first line of text. The glyph takes its size once at
 * construction and its colour at every paint, while the label keeps the text that text() reads
 * back.
 */
#include "ui/settings/InfoCaption.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace kit;

namespace settings {

namespace {

// The "info.circle" glyph, sized to sit on the text's first line.
class InfoGlyph final : public QWidget {
public:
    InfoGlyph(const QFont& textFont, QWidget* parent) : QWidget(parent)
    {
        const QSizeF natural = SymbolProvider::shared().naturalSize("info.circle"_sym, {10});
        // As tall as the text's first line, so the glyph's centre meets the line's middle.
        const int height = std::max(static_cast<int>(std::ceil(natural.height())), QFontMetrics(textFont).height());
        // Rounded up, since a fraction cut off the width would clip the glyph's edge.
        setFixedSize(static_cast<int>(std::ceil(natural.width())), height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved here rather than stored, so a repaint after a change of colour scheme picks up
        // the new colour.
        const QColor color = withOpacity(systemColor(SystemColor::secondaryLabel, colorSchemeOf(this)), 0.7);
        SymbolProvider::shared().paint(painter, rect(), "info.circle"_sym, {10, FontWeight::regular, color});
    }
};

} // namespace

InfoCaption::InfoCaption(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    const QFont font = systemFont(11);
    line->addWidget(new InfoGlyph(font, this), 0, Qt::AlignTop);
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("infoCaptionText"));
    // Without this QLabel guesses the format, and a caption that looks like markup would be
    // rendered as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(font);
    label_->setWordWrap(true);
    setTextSystemColor(label_, SystemColor::secondaryLabel, 0.95);
    line->addWidget(label_, 1, Qt::AlignTop);
}

QString InfoCaption::text() const
{
    return label_->text();
}

} // namespace settings
