/*
 * Measures and paints a push button from the same font and control metrics, so the symbol, spacing
 * and title that sizeHint() adds up are the ones paintEvent() lays out. Setters that can alter the
 * measured size ask for a new layout as well as a repaint, while a new tint only repaints. Colours
 * are looked up at paint time and not stored. The focus events record whether focus came from the
 * keyboard, and showsFocusRing() combines that with the live focus state.
 */
#include "ui/kit/PushButton.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>

#include <cmath>

namespace kit {

PushButton::PushButton(const QString& title, QWidget* parent)
    : PushButton(title, Style::bordered, ControlSize::regular, parent)
{
}

PushButton::PushButton(const QString& title, Style style, ControlSize size, QWidget* parent)
    : QAbstractButton(parent), style_(style), size_(size)
{
    setText(title);
    setFont(controlFont(size));
    // Focus arrives by Tab but not by a click, so pressing the button with the mouse leaves the
    // focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PushButton::setStyle(Style style)
{
    if (style == style_) return;
    style_ = style;
    updateGeometry();
    update();
}

void PushButton::setControlSize(ControlSize size)
{
    // There is no early return for an unchanged size: the call still replaces a font set on the
    // widget with the size's own.
    size_ = size;
    setFont(controlFont(size));
    updateGeometry();
    update();
}

void PushButton::setSymbol(const SymbolName& symbol)
{
    if (symbol == symbol_) return;
    symbol_ = symbol;
    updateGeometry();
    update();
}

void PushButton::setTint(std::optional<SystemColor> tint)
{
    tint_ = tint;
    update();
}

void PushButton::setDefault(bool isDefault)
{
    // Keeps one pair of shortcuts per button. A second pair on the same keys would make the key
    // press ambiguous, and QShortcut does not emit activated then.
    if (isDefault == this->isDefault()) return;
    if (!isDefault) {
        // isDefault() tests the first pointer, so the pointers are cleared along with the deletion
        // and a later setDefault(true) can build a new pair.
        for (QShortcut*& shortcut : defaultShortcuts_) {
            delete shortcut;
            shortcut = nullptr;
        }
        return;
    }
    // Qt reports the main Return key and the keypad's Enter as different keys, hence two
    // shortcuts.
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter};
    for (int i = 0; i < 2; ++i) {
        defaultShortcuts_[i] = new QShortcut(QKeySequence(keys[i]), this);
        defaultShortcuts_[i]->setContext(Qt::WindowShortcut);
        connect(defaultShortcuts_[i], &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) animateClick();
        });
    }
}

bool PushButton::showsFocusRing() const
{
    return keyboardFocus_ && hasFocus();
}

QSize PushButton::sizeHint() const
{
    const ControlMetrics metrics = controlMetrics(size_);
    const QFontMetricsF fontMetrics(font());
    qreal content = text().isEmpty() ? 0 : fontMetrics.horizontalAdvance(text());
    if (!symbol_.isEmpty()) {
        const qreal symbol = SymbolProvider::shared().naturalSize(symbol_, {font().pointSizeF()}).width();
        // The spacing counts only between a symbol and a title, so a button with a symbol alone is
        // not widened by it.
        content += symbol + (text().isEmpty() ? 0 : metrics.symbolSpacing);
    }
    const qreal padding = style_ == Style::plain ? 2 : metrics.horizontalPadding;
    // A bordered button with a short title keeps the Mac's minimum bezel width.
    qreal bezelWidth = content + 2 * padding;
    // The minimum is twice the bezel's height: with a height of 22, content of 10 and padding of 8
    // a side, the 26 is raised to 44. A borderless button would stay at 26.
    if (style_ == Style::bordered || style_ == Style::borderedProminent)
        bezelWidth = std::max(bezelWidth, metrics.bezelHeight * 2);
    const qreal height = std::max(metrics.bezelHeight, std::ceil(fontMetrics.height()) + 2);
    return {static_cast<int>(std::ceil(bezelWidth + 2 * kControlMargin)),
            static_cast<int>(std::ceil(height + 2 * kControlMargin))};
}

QRectF PushButton::bezelRect() const
{
    const ControlMetrics metrics = controlMetrics(size_);
    const QRectF inner = QRectF(rect()).adjusted(kControlMargin, kControlMargin, -kControlMargin, -kControlMargin);
    // A taller font grows the bezel; a taller widget does not.
    const qreal wanted = std::max(metrics.bezelHeight, std::ceil(QFontMetricsF(font()).height()) + 2);
    // With a wanted height of 22, an inner height of 40 leaves 9 above and below the bezel, while
    // an inner height of 18 shrinks the bezel to 18.
    const qreal height = std::min(inner.height(), wanted);
    return {inner.left(), inner.center().y() - height / 2, inner.width(), height};
}

QColor PushButton::tintColor() const
{
    const ColorScheme scheme = colorSchemeOf(this);
    if (tint_) return systemColor(*tint_, scheme);
    return systemColor(SystemColor::controlAccent, scheme);
}

QColor PushButton::contentColor() const
{
    const ColorScheme scheme = colorSchemeOf(this);
    // Being disabled overrides both style and tint, so it is tested before the switch.
    if (!isEnabled()) return systemColor(SystemColor::tertiaryLabel, scheme);
    switch (style_) {
    case Style::borderedProminent:
        return Qt::white;
    case Style::borderless:
        // QColor::darker() with a factor below 100 lightens, so a pressed title gets lighter in
        // the dark scheme and darker in the light one.
        return isDown() ? tintColor().darker(scheme == ColorScheme::dark ? 80 : 120) : tintColor();
    case Style::plain: {
        const QColor color = tint_ ? tintColor() : systemColor(SystemColor::label, scheme);
        return isDown() ? withOpacity(color, 0.5) : color;
    }
    case Style::bordered:
        break;
    }
    return systemColor(SystemColor::label, scheme);
}

void PushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const ControlMetrics metrics = controlMetrics(size_);
    const QRectF bezel = bezelRect();
    const bool prominent = style_ == Style::borderedProminent && isEnabled();

    // A disabled prominent button takes the plain bordered bezel and loses its tint, which matches
    // the gray title contentColor() gives it.
    if (style_ == Style::bordered || (style_ == Style::borderedProminent && !isEnabled())) {
        paintBorderedBezel(painter, bezel, metrics.cornerRadius, scheme, {isDown(), isEnabled()});
    } else if (prominent) {
        const QPainterPath shape = continuousRoundedRect(bezel, metrics.cornerRadius);
        QColor fill = tintColor();
        if (isDown()) fill = fill.darker(118);
        // The shadow is the same shape half a point lower, filled first so that only its lower
        // edge shows below the bezel.
        if (scheme == ColorScheme::light) painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 30));
        painter.fillPath(shape, standardGradient(fill, bezel.topLeft(), bezel.bottomLeft()));
    } else if (style_ == Style::borderless && isDown()) {
        painter.fillPath(continuousRoundedRect(bezel, metrics.cornerRadius),
                         withOpacity(systemColor(SystemColor::label, scheme), 0.1));
    }

    const QColor color = contentColor();
    const QFontMetricsF fontMetrics(font());
    const SymbolStyle symbolStyle{font().pointSizeF(), FontWeight::regular, color};
    const QSizeF symbol = symbol_.isEmpty() ? QSizeF() : SymbolProvider::shared().naturalSize(symbol_, symbolStyle);
    const qreal textWidth = text().isEmpty() ? 0 : fontMetrics.horizontalAdvance(text());
    const qreal spacing = symbol_.isEmpty() || text().isEmpty() ? 0 : metrics.symbolSpacing;
    // Symbol, spacing and title are centred as one block. With the centre at 50 and widths of 12,
    // 4 and 40, the symbol starts at 22 and the title at 38.
    qreal x = bezel.center().x() - (symbol.width() + spacing + textWidth) / 2;
    if (!symbol_.isEmpty()) {
        SymbolProvider::shared().paint(painter, QRectF(QPointF(x, bezel.center().y() - symbol.height() / 2), symbol),
                                       symbol_, symbolStyle);
        x += symbol.width() + spacing;
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(color);
        // Centred on the cap height, as the Mac sets a control's title.
        const qreal baseline = bezel.center().y() + (fontMetrics.ascent() - fontMetrics.descent()) / 2;
        // drawText takes the baseline, not the top. With the centre at 14, an ascent of 12 and a
        // descent of 3, it is 18.5, rounded to 19 so the text sits on a whole coordinate.
        painter.drawText(QPointF(x, std::round(baseline)), text());
    }
    if (showsFocusRing()) paintFocusRing(painter, bezel, metrics.cornerRadius, scheme);
}

void PushButton::focusInEvent(QFocusEvent* event)
{
    // The previous value is passed in along with the reason, so the result can depend on both.
    keyboardFocus_ = keyboardFocusAfter(event->reason(), true, keyboardFocus_);
    QAbstractButton::focusInEvent(event);
}

void PushButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = keyboardFocusAfter(event->reason(), false, keyboardFocus_);
    QAbstractButton::focusOutEvent(event);
}

void PushButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) update();
    // The title's width and the bezel's height follow the font, so a new font needs a new layout;
    // palette and enabled changes affect colours only.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}

} // namespace kit
