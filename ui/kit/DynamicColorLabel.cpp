/*
 * Turns a light/dark colour pair into the label's own palette. Construction, a new colour, palette
 * or parent changes and showing all lead to apply(), which resolves the pair for the current
 * scheme and writes the palette only when needed.
 */
#include "ui/kit/DynamicColorLabel.h"

#include "ui/kit/ColorScheme.h"

#include <QtCore/QEvent>

namespace kit {

DynamicColorLabel::DynamicColorLabel(const QString& text, const QFont& font, DynamicColor color, QWidget* parent)
    : QLabel(text, parent), color_(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    apply();
}

void DynamicColorLabel::setColor(DynamicColor color)
{
    color_ = color;
    apply();
}

void DynamicColorLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) apply();
}

void DynamicColorLabel::showEvent(QShowEvent* event)
{
    apply();
    QLabel::showEvent(event);
}

void DynamicColorLabel::apply()
{
    const QColor color = color_.resolve(colorSchemeOf(this));
    // Setting the palette sends a PaletteChange: only a real change does, so this ends.
    if (palette().color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
    // Also reached when an inherited colour already matches but the label has no palette of its
    // own yet.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

} // namespace kit
