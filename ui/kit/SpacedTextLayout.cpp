/*
 * Breaks text into lines and stacks them from y = 0 with extra spacing in between.
 */
#include "ui/kit/SpacedTextLayout.h"

#include <QtGui/QTextOption>

#include <algorithm>

namespace kit {

qreal layOutSpacedText(QTextLayout& layout, const QString& text, const QFont& font, int width, qreal lineSpacing)
{
    if (text.isEmpty()) return 0;
    layout.setText(text);
    layout.setFont(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Spacing goes before every line but the first: three 16-point lines with spacing 4 sit at
        // 0, 20 and 40, total 56.
        if (!first) y += lineSpacing;
        first = false;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace kit
