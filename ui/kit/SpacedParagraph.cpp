/*
 * Lays out and paints one wrapped paragraph. Measuring and painting both go through lay(), which
 * fills a fresh QTextLayout from the widget's current font and the given width, so the reported
 * height matches what is drawn at that width. The colour is resolved only while painting.
 */
#include "ui/kit/SpacedParagraph.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SpacedTextLayout.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace kit {

SpacedParagraph::SpacedParagraph(QString text, const QFont& font, DynamicColor color, qreal lineSpacing,
                                 QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color), lineSpacing_(lineSpacing)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

int SpacedParagraph::heightForWidth(int width) const
{
    QTextLayout layout;
    // Rounded up so the last line is not cut: a layout 40.2 points tall reports 41.
    return static_cast<int>(std::ceil(lay(layout, width)));
}

QSize SpacedParagraph::sizeHint() const
{
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize SpacedParagraph::minimumSizeHint() const
{
    return {kMinimumWidth, heightForWidth(kPreferredWidth)};
}

void SpacedParagraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_.resolve(colorSchemeOf(this)));
    QTextLayout layout;
    lay(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

qreal SpacedParagraph::lay(QTextLayout& layout, int width) const
{
    return layOutSpacedText(layout, text_, font(), width, lineSpacing_);
}

} // namespace kit
