#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

namespace kit {

// Lays text out in layout at width, wrapped at word boundaries (anywhere within a word too long for the line), with
// lineSpacing points between lines, and returns its height; empty text is 0 tall. For paragraphs that need line
// spacing, which QLabel cannot set. The layout is then drawn at (0, 0).
qreal layOutSpacedText(QTextLayout& layout, const QString& text, const QFont& font, int width, qreal lineSpacing);

} // namespace kit
