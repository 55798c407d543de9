/*
 * Draws the page's small controls by hand with QPainter. The setters store the new look or colour
 * and ask for a repaint, and each paintEvent works out its geometry and colours afresh from the
 * stored fields, so no drawn result is kept that could go stale. Symbols go through the shared
 * SymbolProvider; the capsule also asks it for the symbol's size, both to size itself and to place
 * its content. The two text labels at the end take their colour from the kit's system colours.
 */
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace kit;

namespace devicespage {

RoundSymbolButton::RoundSymbolButton(RowButtonLook look, double diameter, double pointSize, FontWeight weight,
                                     QWidget* parent)
    : QAbstractButton(parent), diameter_(diameter), pointSize_(pointSize), weight_(weight)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // Going through setLook() rather than the initialiser list gives the tooltip and the
    // "shownSymbol" property their values from the start.
    setLook(std::move(look));
}

void RoundSymbolButton::setLook(const RowButtonLook& look)
{
    // A new look never changes the size, which depends on diameter_ alone, so a repaint is enough
    // and no layout pass is asked for.
    look_ = look;
    setToolTip(look.toolTip);
    // A dynamic property makes the symbol readable by name through QObject, without knowing this
    // class.
    setProperty("shownSymbol", look.symbol.toString());
    update();
}

QSize RoundSymbolButton::sizeHint() const
{
    // Rounded up so that a fractional diameter is not cut off: 22.5 asks for 23, and paintEvent()
    // centres the circle in the spare half.
    const int side = static_cast<int>(std::ceil(diameter_));
    return {side, side};
}

void RoundSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // Set before anything is drawn, so the pressed state dims circle and symbol alike.
    if (isDown()) painter.setOpacity(0.7);
    // Centred in whatever size the layout gave: a 22 circle in a 30 wide button starts at 4. A
    // widget smaller than the diameter gets a negative offset and shows only the middle of the
    // circle.
    const QRectF circle((width() - diameter_) / 2, (height() - diameter_) / 2, diameter_, diameter_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look_.circleFill.resolve(scheme));
    painter.drawEllipse(circle);
    SymbolProvider::shared().paint(painter, circle, look_.symbol,
                                   SymbolStyle{pointSize_, weight_, look_.symbolColor.resolve(scheme)});
}

CapsuleButton::CapsuleButton(const QString& text, Look look, QColor fill, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)), fill_(std::move(fill))
{
    setText(text);
    setCursor(Qt::ArrowCursor);
    // sizeHint() and paintEvent() both measure with font(), so the size must be set here, before a
    // layout first asks for the hint.
    setFont(systemFont(look_.textSize, FontWeight::medium));
}

void CapsuleButton::setFill(const QColor& fill)
{
    fill_ = fill;
    update();
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSizeF symbol =
        SymbolProvider::shared().naturalSize(look_.symbol, SymbolStyle{look_.symbolSize, FontWeight::medium});
    // With the default paddings, a 12 wide symbol and 60 wide text need 12 + 6 + 60 = 78, and 106
    // with 14 on both sides. paintEvent() adds up the same three parts; change them together or
    // the content no longer fits the hint.
    const double contentWidth = symbol.width() + look_.spacing + metrics.horizontalAdvance(text());
    const double contentHeight = std::max(symbol.height(), metrics.height());
    return {static_cast<int>(std::ceil(contentWidth + 2 * look_.paddingX)),
            static_cast<int>(std::ceil(contentHeight + 2 * look_.paddingY))};
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) painter.setOpacity(0.8);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles at any height.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, standardGradient(fill_, bounds.topLeft(), bounds.bottomLeft()));

    const QFontMetricsF metrics(font());
    const SymbolStyle style{look_.symbolSize, FontWeight::medium, Qt::white};
    const QSizeF symbol = SymbolProvider::shared().naturalSize(look_.symbol, style);
    const double textWidth = metrics.horizontalAdvance(text());
    const double total = symbol.width() + look_.spacing + textWidth;
    // Symbol and text are centred as one block. For 78 of content in a 120 wide button, left is
    // 21: the symbol covers 21 to 33 and the text starts at 39, after the spacing of 6.
    const double left = (bounds.width() - total) / 2;
    SymbolProvider::shared().paint(painter, QRectF(left, 0, symbol.width(), bounds.height()), look_.symbol, style);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The extra 1 leaves slack for rounding, so the last letter is not clipped by a rectangle
    // exactly as wide as the measured text.
    painter.drawText(QRectF(left + symbol.width() + look_.spacing, 0, textWidth + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

SymbolGlyphView::SymbolGlyphView(SymbolName symbol, double pointSize, FontWeight weight, DynamicColor color,
                                 QSizeF frame, bool gradient, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), pointSize_(pointSize), weight_(weight), color_(color), frame_(frame),
      gradient_(gradient)
{
    // Reads frame_, which the initialiser list has already set. The size is fixed from here on,
    // whatever symbol is shown later.
    setFixedSize(sizeHint());
    setProperty("shownSymbol", symbol_.toString());
}

void SymbolGlyphView::setSymbol(const SymbolName& symbol, DynamicColor color)
{
    // Only symbol and colour change; point size, weight, frame and gradient stay, so a replacement
    // symbol has to suit the same frame.
    symbol_ = symbol;
    color_ = color;
    setProperty("shownSymbol", symbol_.toString());
    update();
}

QSize SymbolGlyphView::sizeHint() const
{
    return {static_cast<int>(std::ceil(frame_.width())), static_cast<int>(std::ceil(frame_.height()))};
}

void SymbolGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SymbolStyle style{pointSize_, weight_, color_.resolve(colorSchemeOf(this))};
    if (gradient_)
        SymbolProvider::shared().paintGradient(painter, QRectF(rect()), symbol_, style);
    else
        SymbolProvider::shared().paint(painter, QRectF(rect()), symbol_, style);
}

TailTruncatedLabel::TailTruncatedLabel(const QFont& font, SystemColor color, QWidget* parent) : QLabel(parent)
{
    // Without this QLabel would guess the format, and a text that looks like HTML would be
    // rendered as markup.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setTextSystemColor(this, color);
    // Ignored makes the layout disregard the text's natural width, so a long text is cut instead
    // of widening its row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TailTruncatedLabel::minimumSizeHint() const
{
    // A small fixed width lets the label shrink below its text; the height still comes from
    // QLabel.
    return {20, QLabel::minimumSizeHint().height()};
}

void TailTruncatedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // Elided again at every paint, so the cut follows the current width after a resize.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

QLabel* wrappingLabel(const QString& text, const QFont& font, SystemColor color, double opacity, QWidget* parent)
{
    QLabel* label = systemColorLabel(text, font, color, parent);
    label->setWordWrap(true);
    // Colours the label a second time, now with the opacity; at 1.0 the colour given by
    // systemColorLabel() stands.
    if (opacity < 1.0) setTextSystemColor(label, color, opacity);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace devicespage
