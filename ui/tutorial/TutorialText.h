#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>

namespace tutorial {

// Labels of the preview card, its popovers and the video placeholders: plain or inline-Markdown text in a kit font
// and colour, and symbol images. Internal to this folder.

// Plain text (never interpreted as rich text or Markdown).
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// Inline Markdown (**bold** and [title](target) links; raw HTML is shown as text), laid out as rich text. Links are
// not opened by the label; connect linkActivated.
QLabel* markdownLabel(const QString& markdown, const QFont& font, const QColor& color, QWidget* parent);
// The symbol at its natural size, drawn for the screen's pixel ratio.
QLabel* symbolLabel(const kit::SymbolName& name, const kit::SymbolStyle& style, QWidget* parent);

} // namespace tutorial
