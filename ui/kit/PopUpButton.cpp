/*
 * Draws a button that shows one row out of a list and opens that list as a PopUpMenu laid over
 * itself. Edits to the rows go through itemsChanged(), the choice through setCurrentIndex(). A
 * press or key leads to openMenu(), which hands the menu a copy of the rows and the title's screen
 * position; the menu's chosen signal comes back to set the index and emit activated. While menu_
 * is non-null the button paints as pressed and opens no second menu. sizeHint(), titleLeft(),
 * indicatorRect() and paintEvent() rely on the same paddings, so a change to one must be carried
 * to the others.
 */
#include "ui/kit/PopUpButton.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace kit {

namespace {

// The accent square's width and its inset from the bezel's edges.
qreal indicatorWidth(ControlSize size)
{
    return size == ControlSize::small ? 14 : 16;
}
constexpr qreal kIndicatorInset = 2.5;
// Between the title's end and the chevrons.
constexpr qreal kTitleGap = 6;

// The double chevron (chevron.up.chevron.down) as two strokes, crisp at any size, centred on `center`.
void drawDoubleChevron(QPainter& painter, QPointF center, qreal height, const QColor& color)
{
    // All offsets scale with the height. For a height of 20, half is 5.6, rise 3.8 and gap 2, so
    // each arm spans 11.2 across and the tips lie 2 + 3.8 * 1.3 = 6.94 above and below the centre.
    const qreal half = height * 0.28;
    const qreal rise = height * 0.19;
    const qreal gap = height * 0.1;
    QPainterPath path;
    path.moveTo(center + QPointF(-half, -gap));
    path.lineTo(center + QPointF(0, -gap - rise * 1.3));
    path.lineTo(center + QPointF(half, -gap));
    path.moveTo(center + QPointF(-half, gap));
    path.lineTo(center + QPointF(0, gap + rise * 1.3));
    path.lineTo(center + QPointF(half, gap));
    // The floor of 1.2 keeps the stroke visible on small controls; it gives way to the scaled
    // width at heights above about 11.
    QPen pen(color, std::max(1.2, height * 0.11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(path, pen);
    painter.restore();
}

} // namespace

PopUpButton::PopUpButton(QWidget* parent) : PopUpButton(Style::bordered, ControlSize::regular, parent) {}

// TabFocus lets the Tab key reach the button but not a click. The Fixed policy makes layouts
// follow sizeHint(), which is why changes to rows, style or size have to call updateGeometry().
PopUpButton::PopUpButton(Style style, ControlSize size, QWidget* parent) : QWidget(parent), style_(style), size_(size)
{
    setFont(controlFont(size));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

PopUpButton::~PopUpButton()
{
    // Possibly from inside the menu's own choice (a host that rebuilds itself on activated): it goes once that
    // returns.
    if (menu_) {
        // Disconnecting comes first because hide() makes the menu emit closed, whose handler would
        // otherwise run on a button already being destroyed. deleteLater() is needed because
        // PopUpMenu::choose() may still be on the stack.
        menu_->disconnect(this);
        menu_->hide();
        menu_->deleteLater();
    }
}

void PopUpButton::setStyle(Style style)
{
    style_ = style;
    itemsChanged();
}

// The font is set before the geometry is refreshed because sizeHint() measures titles with it.
// itemsChanged() is still needed, as the bezel metrics depend on size_ and not on the font alone.
void PopUpButton::setControlSize(ControlSize size)
{
    size_ = size;
    setFont(controlFont(size));
    itemsChanged();
}

void PopUpButton::addItem(const QString& text, const QVariant& value, const QString& description,
                          const SymbolName& symbol)
{
    PopUpItem item;
    item.text = text;
    item.data = value;
    item.description = description;
    item.symbol = symbol;
    items_.push_back(std::move(item));
    itemsChanged();
}

void PopUpButton::addHeading(const QString& text)
{
    PopUpItem item;
    item.kind = PopUpItem::Kind::heading;
    item.text = text;
    items_.push_back(std::move(item));
    itemsChanged();
}

void PopUpButton::addSeparator()
{
    PopUpItem item;
    item.kind = PopUpItem::Kind::separator;
    items_.push_back(std::move(item));
    itemsChanged();
}

// The menu closes first, since the indices it would report refer to rows about to go. current_ is
// stale between the clearing and the last line; that does no harm because itemsChanged() only
// schedules the repaint. currentIndexChanged(-1) goes out only if something was chosen.
void PopUpButton::clear()
{
    hideMenu();
    items_.clear();
    itemsChanged();
    setCurrentIndex(-1);
}

// An index out of range yields a shared default row, so itemText(-1) and currentText() with no
// choice return an empty text without a check of their own. A reference to a real row lasts only
// until the rows change, because the vector may move them.
const PopUpItem& PopUpButton::item(int index) const
{
    static const PopUpItem none;
    return index >= 0 && index < count() ? items_[index] : none;
}

QString PopUpButton::itemText(int index) const
{
    return item(index).text;
}

// Changing the text of the current row changes the title shown but emits nothing, as the index
// stays the same.
void PopUpButton::setItemText(int index, const QString& text)
{
    if (index < 0 || index >= count()) return;
    items_[index].text = text;
    itemsChanged();
}

QVariant PopUpButton::itemData(int index) const
{
    return item(index).data;
}

QString PopUpButton::itemDescription(int index) const
{
    return item(index).description;
}

void PopUpButton::setItemDescription(int index, const QString& description)
{
    if (index < 0 || index >= count()) return;
    items_[index].description = description;
    itemsChanged();
}

void PopUpButton::setItemSwatch(int index, std::optional<QColor> swatch)
{
    if (index < 0 || index >= count()) return;
    items_[index].swatch = swatch;
    itemsChanged();
}

// Disabling the current row leaves it chosen; only its look and its use in a menu opened later
// change.
void PopUpButton::setItemEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count()) return;
    items_[index].enabled = enabled;
    itemsChanged();
}

// Headings and separators hold default data, so without the kind test a search for an invalid
// QVariant could stop at one of them. With duplicates the lowest index wins.
int PopUpButton::findData(const QVariant& value) const
{
    for (int i = 0; i < count(); ++i)
        if (items_[i].kind == PopUpItem::Kind::item && items_[i].data == value) return i;
    return -1;
}

int PopUpButton::findText(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (items_[i].kind == PopUpItem::Kind::item && items_[i].text == text) return i;
    return -1;
}

void PopUpButton::setCurrentIndex(int index)
{
    // The enabled flag isn't looked at, so code may choose a disabled item. With three rows, an
    // index of 5 becomes -1, and so does the index of a separator.
    const int next = index >= 0 && index < count() && items_[index].kind == PopUpItem::Kind::item ? index : -1;
    if (next == current_) return;
    current_ = next;
    update();
    // Emitted after current_ is stored, so a slot that asks for currentText() or currentData()
    // gets the new row.
    Q_EMIT currentIndexChanged(current_);
}

QVariant PopUpButton::currentData() const
{
    return itemData(current_);
}

QString PopUpButton::currentText() const
{
    return itemText(current_);
}

void PopUpButton::itemsChanged()
{
    updateGeometry();
    update();
}

// The bezel takes the full width inside the margin but keeps its standard height: a taller widget
// centres it, a shorter one squeezes it.
QRectF PopUpButton::bezelRect() const
{
    const qreal height = std::min(rect().height() - 2 * kControlMargin, controlMetrics(size_).bezelHeight);
    const QRectF inner = QRectF(rect()).adjusted(kControlMargin, kControlMargin, -kControlMargin, -kControlMargin);
    return {inner.left(), inner.center().y() - height / 2, inner.width(), height};
}

QRectF PopUpButton::indicatorRect() const
{
    const QRectF bezel = bezelRect();
    const qreal width = indicatorWidth(size_);
    // Borderless chevrons sit flush with the right edge at full bezel height. The bordered square
    // is inset on three sides: in a bezel 100 by 24 starting at x 0, the regular size gives left
    // 100 - 2.5 - 16 = 81.5 and height 19.
    if (style_ == Style::borderless) return {bezel.right() - width, bezel.top(), width, bezel.height()};
    return {bezel.right() - kIndicatorInset - width, bezel.top() + kIndicatorInset, width,
            bezel.height() - 2 * kIndicatorInset};
}

qreal PopUpButton::titleLeft() const
{
    const qreal padding = style_ == Style::borderless ? 2 : controlMetrics(size_).horizontalPadding - 3;
    return bezelRect().left() + padding;
}

// Measures every item and not just the chosen one, so the button keeps its width when the choice
// changes. Headings are left out because they can't become the title. A borderless regular button
// whose widest item takes 80 needs 2 + 80 + 6 + 16 = 104 plus the margins, rounded up so that a
// fraction lost doesn't elide the title.
QSize PopUpButton::sizeHint() const
{
    const ControlMetrics metrics = controlMetrics(size_);
    const QFontMetricsF fontMetrics(font());
    qreal widest = 0;
    for (const PopUpItem& row : items_) {
        if (row.kind != PopUpItem::Kind::item) continue;
        qreal width = fontMetrics.horizontalAdvance(row.text);
        // A swatch takes the place of a symbol when a row has both, the same precedence
        // paintEvent() uses.
        if (row.swatch)
            width += kPopUpSwatchSide + kPopUpSwatchSpacing;
        else if (!row.symbol.isEmpty())
            width +=
                SymbolProvider::shared().naturalSize(row.symbol, {font().pointSizeF()}).width() + metrics.symbolSpacing;
        widest = std::max(widest, width);
    }
    const qreal padding = style_ == Style::borderless ? 2 : metrics.horizontalPadding - 3;
    const qreal trailing = style_ == Style::borderless ? 0 : kIndicatorInset;
    const qreal bezel = padding + widest + kTitleGap + indicatorWidth(size_) + trailing;
    return {static_cast<int>(std::ceil(bezel + 2 * kControlMargin)),
            static_cast<int>(std::ceil(metrics.bezelHeight + 2 * kControlMargin))};
}

// Leaves 40 points of bezel, where the title is elided. Under the Fixed policy layouts hold the
// widget at sizeHint(), so this counts once a host sets a policy that can shrink.
QSize PopUpButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {static_cast<int>(std::ceil(2 * kControlMargin + 40)), hint.height()};
}

bool PopUpButton::showsFocusRing() const
{
    return keyboardFocus_ && hasFocus();
}

void PopUpButton::showMenu()
{
    openMenu(std::nullopt);
}

void PopUpButton::hideMenu()
{
    if (menu_) menu_->close();
}

void PopUpButton::openMenu(std::optional<QPoint> pressAt)
{
    // An empty list stops here, so the menu can rely on having a row to anchor to.
    if (menu_ || !isEnabled() || items_.empty()) return;
    auto* menu = new PopUpMenu(items_, current_, size_, colorSchemeOf(this));
    // The menu has no parent to delete it, so it deletes itself when closed and the QPointer then
    // turns null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_ = menu;
    connect(menu, &PopUpMenu::chosen, this, [this](int index) {
        // The index is set before activated goes out, so its listeners already see the new choice.
        // Choosing the current row again emits activated alone.
        setCurrentIndex(index);
        Q_EMIT activated(index);
    });
    connect(menu, &PopUpMenu::closed, this, [this] { update(); });
    // Only a mouse press is passed on; opened from the keyboard, the menu has no pending release
    // to ignore.
    if (pressAt) menu->setOpeningPress(*pressAt);
    const QRectF bezel = bezelRect();
    // The point is the middle of the title's left end in screen coordinates. The bezel's right
    // edge goes along so that the menu is at least wide enough to cover the button.
    const QPointF titleStart = mapToGlobal(QPointF(titleLeft(), bezel.center().y()));
    menu->popUp(current_, titleStart, mapToGlobal(bezel.topRight()).x());
    update();
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const ControlMetrics metrics = controlMetrics(size_);
    const QRectF bezel = bezelRect();
    // The Mac shows the button pressed while its menu tracks.
    const bool pressed = !menu_.isNull();
    const bool enabled = isEnabled();

    const QRectF indicator = indicatorRect();
    QColor content = systemColor(enabled ? SystemColor::label : SystemColor::tertiaryLabel, scheme);
    if (style_ == Style::bordered) {
        paintBorderedBezel(painter, bezel, metrics.cornerRadius, scheme, {pressed, enabled});
        const QPainterPath square = continuousRoundedRect(indicator, metrics.cornerRadius - 2);
        if (enabled) {
            QColor accent = systemColor(SystemColor::controlAccent, scheme);
            if (pressed) accent = accent.darker(115);
            painter.fillPath(square, standardGradient(accent, indicator.topLeft(), indicator.bottomLeft()));
        } else {
            painter.fillPath(square, withOpacity(systemColor(SystemColor::label, scheme), 0.12));
        }
        drawDoubleChevron(painter, indicator.center(), indicator.height(),
                          enabled ? QColor(Qt::white) : systemColor(SystemColor::tertiaryLabel, scheme));
    } else {
        if (pressed)
            painter.fillPath(continuousRoundedRect(bezel, metrics.cornerRadius),
                             withOpacity(systemColor(SystemColor::label, scheme), 0.1));
        // The borderless indicator is as high as the bezel, so the chevrons are scaled to 0.8 of
        // it here.
        drawDoubleChevron(painter, indicator.center(), bezel.height() * 0.8,
                          systemColor(enabled ? SystemColor::secondaryLabel : SystemColor::tertiaryLabel, scheme));
    }

    if (current_ >= 0) {
        // The index is in range: setCurrentIndex() admits only existing items, and clear(), which
        // alone removes rows, resets it.
        const PopUpItem& chosen = items_[current_];
        qreal x = titleLeft();
        const qreal right = indicator.left() - kTitleGap;
        if (chosen.swatch) {
            x = paintPopUpSwatch(painter, *chosen.swatch, x, bezel.center().y());
        } else if (!chosen.symbol.isEmpty()) {
            const SymbolStyle style{font().pointSizeF(), FontWeight::regular, content};
            const QSizeF symbol = SymbolProvider::shared().naturalSize(chosen.symbol, style);
            SymbolProvider::shared().paint(
                painter, QRectF(QPointF(x, bezel.center().y() - symbol.height() / 2), symbol), chosen.symbol, style);
            x += symbol.width() + metrics.symbolSpacing;
        }
        const QFontMetricsF fontMetrics(font());
        painter.setFont(font());
        painter.setPen(content);
        // Centres the font's ascent and descent on the bezel: with an ascent of 12 and a descent
        // of 4 the baseline lies 4 below the centre, so the text spans 8 above to 8 below it.
        const qreal baseline = bezel.center().y() + (fontMetrics.ascent() - fontMetrics.descent()) / 2;
        // In a very narrow button the swatch or symbol can pass the indicator's left side, which
        // makes right - x negative; the width is held at zero.
        const QString title = fontMetrics.elidedText(chosen.text, Qt::ElideRight, std::max<qreal>(0, right - x));
        painter.drawText(QPointF(x, std::round(baseline)), title);
    }
    if (showsFocusRing()) paintFocusRing(painter, bezel, metrics.cornerRadius, scheme);
}

void PopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    openMenu(event->globalPosition().toPoint());
}

void PopUpButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        showMenu();
        return;
    default:
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void PopUpButton::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = keyboardFocusAfter(event->reason(), true, keyboardFocus_);
    update();
    QWidget::focusInEvent(event);
}

void PopUpButton::focusOutEvent(QFocusEvent* event)
{
    // The menu takes focus while open; the ring comes back with it.
    keyboardFocus_ = keyboardFocusAfter(event->reason(), false, keyboardFocus_);
    update();
    QWidget::focusOutEvent(event);
}

void PopUpButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) update();
    // The titles are measured in the widget's font, so a new font changes sizeHint(); palette and
    // enabled changes affect only the painting.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace kit
