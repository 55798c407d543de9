/*
 * Sizes and draws a button made of a symbol and a text on a rounded plate. The size hint and the
 * painting measure both parts the same way, with the same symbol style and the widget's font, so
 * the fixed size policy leaves the content the room it is drawn in. A hover change starts the
 * fade, and each paint reads the fade's current value for the plate's opacity.
 */
#include "ui/settings/SettingsPlateButton.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace settings {

SettingsPlateButton::SettingsPlateButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)), hover_(new HoverTracker(this))
{
    // From here on the look is read from look_, because the parameter has been moved from.
    setText(text);
    setFont(systemFont(look_.fontSize, FontWeight::medium));
    setCursor(Qt::PointingHandCursor);
    // The Tab key can focus the button, but a click does not take the focus away from another
    // control.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(hover_, &HoverTracker::hoveredChanged, this,
            [this](bool hovered) { hoverFade_.animateTo(hovered ? 1 : 0, Motion::hoverFade()); });
}

bool SettingsPlateButton::isHovered() const
{
    return hover_->isHovered();
}

SymbolStyle SettingsPlateButton::symbolStyle(const QColor& color) const
{
    return {look_.fontSize, FontWeight::medium, color};
}

QSize SettingsPlateButton::sizeHint() const
{
    const QSizeF symbol = SymbolProvider::shared().naturalSize(look_.symbol, symbolStyle(Qt::black));
    const QFontMetricsF metrics(font());
    const double width =
        look_.paddingX + symbol.width() + look_.spacing + metrics.horizontalAdvance(text()) + look_.paddingX;
    const double height = look_.paddingY + std::max(symbol.height(), metrics.height()) + look_.paddingY;
    // Rounded up so a fraction is not cut off. With the default paddings and spacing, a symbol
    // 15.2 wide and a text 40.5 wide give 14 + 15.2 + 6 + 40.5 + 14 = 89.7, so 90.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void SettingsPlateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    // Halfway through the fade the opacity is 0.1 + 0.1 × 0.5 = 0.15.
    painter.fillPath(continuousRoundedRect(QRectF(rect()), look_.cornerRadius),
                     withOpacity(secondary, 0.1 + 0.1 * hoverFade_.value()));

    QColor content = systemColor(look_.contentColor, scheme);
    // Applied before the symbol and the text are drawn, so both weaken together while the button
    // is pressed.
    if (isDown()) content = withOpacity(content, 0.7);
    const QSizeF symbol = SymbolProvider::shared().naturalSize(look_.symbol, symbolStyle(content));
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    // Centred as a group, so a plate wider than its hint keeps its content in the middle.
    const double left = (width() - (symbol.width() + look_.spacing + textWidth)) / 2;
    const QRectF symbolRect(left, (height() - symbol.height()) / 2, symbol.width(), symbol.height());
    SymbolProvider::shared().paint(painter, symbolRect, look_.symbol, symbolStyle(content));
    painter.setFont(font());
    painter.setPen(content);
    // The extra pixel is slack against clipping the last glyph; as the text is left-aligned, it
    // does not shift.
    painter.drawText(QRectF(symbolRect.right() + look_.spacing, 0, std::ceil(textWidth) + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace settings
