/*
 * Shows a list of rows in a popup window, tracks one highlighted row and reports the row the user
 * picks. popUp() and pullDown() work out the size and position and hand over to showAt(), which
 * keeps the window on the screen. Mouse and keyboard both move the highlight through
 * setHighlightedIndex() and pick through choose(), which emits chosen and then closes; hideEvent()
 * reports closed. The window is larger than the visible body by kShadowMargin on each side, so the
 * row geometry in rowRect(), used for painting and hit testing alike, starts inside that margin.
 */
#include "ui/kit/PopUpMenu.h"

#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The check mark's column, before every title.
constexpr qreal kCheckColumn = 20;
constexpr qreal kTrailingPadding = 20;
constexpr qreal kSeparatorHeight = 11;
constexpr qreal kDescriptionGap = 1;
// A press that moves less than this before its release is a click.
constexpr int kDragThreshold = 4;

// The mark is nearly centred on `center`: at size 10 it runs from (-4.2, 0.2) down to (-1.2, 3.4)
// and up to (4.2, -3.6). strokePath() takes its own pen, so the painter's pen and brush stay as
// they were.
void drawCheckMark(QPainter& painter, QPointF center, qreal size, const QColor& color)
{
    QPainterPath path;
    path.moveTo(center + QPointF(-0.42 * size, 0.02 * size));
    path.lineTo(center + QPointF(-0.12 * size, 0.34 * size));
    path.lineTo(center + QPointF(0.42 * size, -0.36 * size));
    QPen pen(color, std::max(1.4, size * 0.16));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

} // namespace

// Returns the x where the title starts, so callers can go on drawing from it. The painter's state
// is restored for them.
qreal paintPopUpSwatch(QPainter& painter, const QColor& color, qreal left, qreal centreY)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(QColor(128, 128, 128), 0.3), 1));
    painter.setBrush(color);
    // The half-point inset keeps the 1-point outline, which is centred on the ellipse's edge,
    // inside the swatch's side.
    painter.drawEllipse(
        QRectF(left + 0.5, centreY - kPopUpSwatchSide / 2 + 0.5, kPopUpSwatchSide - 1, kPopUpSwatchSide - 1));
    painter.restore();
    return left + kPopUpSwatchSide + kPopUpSwatchSpacing;
}

// checked_ is tested against items_.size() because `items` has already been moved from. Members
// are initialised in the order the class declares them, so items_ must stay ahead of checked_
// there.
PopUpMenu::PopUpMenu(std::vector<PopUpItem> items, int checked, ControlSize size, ColorScheme scheme, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), items_(std::move(items)),
      checked_(checked >= 0 && checked < static_cast<int>(items_.size()) ? checked : -1), size_(size), scheme_(scheme)
{
    setObjectName(QStringLiteral("popUpMenu"));
    // The shadow margin and the area outside the rounded corners have to show what lies behind the
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    // The press that closes the menu by landing on its button must not reach the button and open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    // Without tracking, move events arrive only while a button is held, and the highlight wouldn't
    // follow the pointer after a plain click.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowColorScheme(this, scheme);
    // Starting on the checked row lets the arrow keys move from it and Return confirm it.
    if (checked_ >= 0 && items_[checked_].isChoosable()) highlighted_ = checked_;
}

// The same font the button sets for its size, so the row's title matches the title it covers.
QFont PopUpMenu::titleFont() const
{
    return controlFont(size_);
}

QFont PopUpMenu::descriptionFont() const
{
    return systemFont(controlMetrics(size_).fontSize - 2);
}

// sizeFor(), rowRect() and so painting and hit testing all build on this height. With a line of 24
// and a description font 13.2 high, a two-line row takes 24 + 14 + 1 = 39.
qreal PopUpMenu::rowHeight(const PopUpItem& item) const
{
    if (item.kind == PopUpItem::Kind::separator) return kSeparatorHeight;
    const qreal line = controlMetrics(size_).bezelHeight;
    if (item.kind == PopUpItem::Kind::item && !item.description.isEmpty())
        return line + std::ceil(QFontMetricsF(descriptionFont()).height()) + kDescriptionGap;
    return line;
}

// Rows are stacked without gaps, so the top is the sum of the heights before it. The width comes
// from the window, so it is right only once the menu has been resized. An index out of range gives
// an empty rectangle.
QRectF PopUpMenu::rowRect(int index) const
{
    if (index < 0 || index >= count()) return {};
    qreal top = kShadowMargin + kInset;
    for (int i = 0; i < index; ++i)
        top += rowHeight(items_[i]);
    return {kShadowMargin + kInset, top, width() - 2.0 * (kShadowMargin + kInset), rowHeight(items_[index])};
}

qreal PopUpMenu::titleLeft() const
{
    return kShadowMargin + kInset + kCheckColumn;
}

// minimumBodyWidth excludes the shadow margins, which are added at the end. The fonts and the
// swatch-before-symbol choice must match paintEvent(), or text would run past the body.
QSize PopUpMenu::sizeFor(qreal minimumBodyWidth) const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF description(descriptionFont());
    const QFontMetricsF heading(systemFont(controlMetrics(size_).fontSize - 2, FontWeight::semibold));
    qreal widest = 0;
    qreal height = 2 * kInset;
    for (const PopUpItem& item : items_) {
        height += rowHeight(item);
        qreal width = 0;
        if (item.kind == PopUpItem::Kind::heading) width = heading.horizontalAdvance(item.text);
        if (item.kind == PopUpItem::Kind::item) {
            width = title.horizontalAdvance(item.text);
            if (item.swatch)
                width += kPopUpSwatchSide + kPopUpSwatchSpacing;
            else if (!item.symbol.isEmpty())
                width += SymbolProvider::shared().naturalSize(item.symbol, {titleFont().pointSizeF()}).width() +
                         controlMetrics(size_).symbolSpacing;
            // The description has its own line, so the wider of the two counts and not their sum.
            width = std::max(width, description.horizontalAdvance(item.description));
        }
        widest = std::max(widest, width);
    }
    // With a widest row of 100 the body needs kInset + 20 + 100 + 20, unless the caller's minimum
    // is larger.
    const qreal body = std::max(minimumBodyWidth, kInset + kCheckColumn + widest + kTrailingPadding);
    return {static_cast<int>(std::ceil(body)) + 2 * kShadowMargin,
            static_cast<int>(std::ceil(height)) + 2 * kShadowMargin};
}

void PopUpMenu::popUp(int anchor, QPointF titleStart, qreal bodyRight)
{
    // Shifting the window left by its own title offset makes the menu's titles start where the
    // button's title does. The body begins kShadowMargin further right, hence the minimum width
    // measured from there to bodyRight.
    const qreal left = titleStart.x() - titleLeft();
    const QSize size = sizeFor(bodyRight - (left + kShadowMargin));
    resize(size);
    // With nothing chosen the first row goes over the button.
    const int row = anchor >= 0 && anchor < count() ? anchor : 0;
    // A two-line row puts its title line, not its middle, over the button's title.
    const qreal titleLine = rowRect(row).top() + controlMetrics(size_).bezelHeight / 2;
    // If the title line lies 52 below the window's top and titleStart.y() is 300, the window goes
    // to 248.
    showAt(QPoint(static_cast<int>(std::round(left)), static_cast<int>(std::round(titleStart.y() - titleLine))),
           titleStart.toPoint());
}

void PopUpMenu::pullDown(QPointF bodyTopLeft, qreal minimumBodyWidth)
{
    resize(sizeFor(minimumBodyWidth));
    // The window starts one shadow margin up and to the left so that the body's corner lands on
    // the given point.
    showAt((bodyTopLeft - QPointF(kShadowMargin, kShadowMargin)).toPoint(), bodyTopLeft.toPoint());
}

// Expects the window to be resized already, since it clamps with the current size. The screen is
// the one holding screenPoint, or else the primary one; with neither, the position is used as
// given.
void PopUpMenu::showAt(QPoint topLeft, QPoint screenPoint)
{
    const QSize size = this->size();
    if (QScreen* screen = QGuiApplication::screenAt(screenPoint) ? QGuiApplication::screenAt(screenPoint)
                                                                 : QGuiApplication::primaryScreen()) {
        // The body stays on the available area; the shadow may fall off it.
        const QRect area =
            screen->availableGeometry().adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
        // QRect::right() is one less than the true edge, hence the + 1: for an area from 0 that is
        // 1000 wide, a window of 300 may go as far as x 700. The inner max keeps the upper bound
        // from dropping below the lower one, as std::clamp requires; a menu too large for the area
        // is pinned to its left or top.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    move(topLeft);
    show();
    setFocus(Qt::PopupFocusReason);
}

// Tells the menu that a mouse button is still down from opening it. Without this, the release of
// that same click would choose the row that popUp() has just put under the pointer.
void PopUpMenu::setOpeningPress(QPoint globalPos)
{
    openingPress_ = true;
    openingPressAt_ = globalPos;
}

void PopUpMenu::setHighlightedIndex(int index)
{
    // A row that can't be chosen clears the highlight, so moving onto a heading leaves nothing
    // highlighted.
    const int next = index >= 0 && index < count() && items_[index].isChoosable() ? index : -1;
    if (next == highlighted_) return;
    highlighted_ = next;
    update();
}

int PopUpMenu::rowAt(QPointF position) const
{
    for (int i = 0; i < count(); ++i)
        if (rowRect(i).contains(position)) return i;
    return -1;
}

// Skips rows that can't be chosen and stops at the ends without wrapping. With a separator at 1
// between items 0 and 2, a step of 1 goes from 0 to 2 and then stays at 2. `from` may lie just
// outside the list, -1 going down or count() going up, to begin at that end.
int PopUpMenu::nextChoosable(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (items_[i].isChoosable()) return i;
    return from;
}

void PopUpMenu::choose(int index)
{
    if (index < 0 || index >= count() || !items_[index].isChoosable()) return;
    // A slot on chosen may delete the menu, so it is touched again only if it still exists.
    // Listeners run while the menu is open and get chosen before closed.
    const QPointer<PopUpMenu> self(this);
    Q_EMIT chosen(index);
    if (self) close();
}

void PopUpMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
        setHighlightedIndex(nextChoosable(highlighted_, 1));
        return;
    case Qt::Key_Up:
        // With no row highlighted, Up starts from the bottom. If nothing can be chosen, count()
        // comes back and setHighlightedIndex() turns it into -1.
        setHighlightedIndex(highlighted_ < 0 ? nextChoosable(count(), -1) : nextChoosable(highlighted_, -1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (highlighted_ >= 0) choose(highlighted_);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.front().isLetterOrNumber()) {
        // The next item after the highlighted one starting with the letter, wrapping around.
        for (int step = 1; step <= count(); ++step) {
            // With five rows and row 3 highlighted the search visits 4, 0, 1, 2 and 3, so repeated
            // presses cycle through the matches and a single match keeps its highlight. With none
            // highlighted it starts at row 0.
            const int i = ((highlighted_ < 0 ? -1 : highlighted_) + step) % count();
            if (items_[i].isChoosable() && items_[i].text.startsWith(typed, Qt::CaseInsensitive)) {
                setHighlightedIndex(i);
                break;
            }
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopUpMenu::mouseMoveEvent(QMouseEvent* event)
{
    // A move of 2 across and 2 down has a Manhattan length of 4 and is already a drag. The flag
    // isn't set again, so going back to the starting point and releasing over a row chooses it.
    if (openingPress_ && (event->globalPosition().toPoint() - openingPressAt_).manhattanLength() >= kDragThreshold)
        openingPress_ = false;
    const int row = rowAt(event->position());
    // Over the inset or the shadow margin the last highlight stays, so it doesn't flicker at the
    // body's edge; outside the window it is cleared.
    if (row >= 0 || !rect().contains(event->position().toPoint())) setHighlightedIndex(row);
}

void PopUpMenu::mousePressEvent(QMouseEvent* event)
{
    // Any new press ends the opening click, so the release that follows it may choose. The press
    // itself chooses nothing.
    openingPress_ = false;
    // Qt closes a popup on a press outside it, but only when the press lands in another window of ours; a press
    // in the shadow margin is outside the body, too.
    const QPainterPath body = continuousRoundedRect(
        QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin), kCornerRadius);
    if (!body.contains(event->position())) close();
}

void PopUpMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // The flag is read before it is cleared because the test below needs its old value. Releases
    // of other buttons return earlier and leave it set.
    const bool opening = openingPress_;
    openingPress_ = false;
    // The release of a plain click keeps the menu open, waiting for a second click or a key.
    if (opening && (event->globalPosition().toPoint() - openingPressAt_).manhattanLength() < kDragThreshold) return;
    const int row = rowAt(event->position());
    if (row >= 0) {
        // Releasing over a heading, a separator or a disabled row does nothing and leaves the menu
        // open.
        if (items_[row].isChoosable()) choose(row);
        return;
    }
    // A drag that ends off the menu chooses nothing and closes it, as the Mac's press-and-hold does.
    if (opening) close();
}

void PopUpMenu::leaveEvent(QEvent* event)
{
    // With the highlight gone, Return, Enter and Space choose nothing until a row is highlighted
    // again.
    setHighlightedIndex(-1);
    QWidget::leaveEvent(event);
}

// Closing by choose(), by Escape, by Qt or by the button's destructor hides the window, so closed
// is sent from here. It goes out once in the object's life: a menu shown a second time wouldn't
// report it again.
void PopUpMenu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (closedSent_) return;
    closedSent_ = true;
    Q_EMIT closed();
}

void PopUpMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bodyRect = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const QPainterPath body = continuousRoundedRect(bodyRect, kCornerRadius);
    // Painted from the back forwards: the shadow, the material over it, the outline and then the
    // rows.
    paintShadow(painter, body, {QColor(0, 0, 0, scheme_ == ColorScheme::dark ? 110 : 60), 16, QPointF(0, 4)});
    paintMaterial(painter, body, VisualEffectMaterial::menu, VisualEffectBlendingMode::behindWindow, scheme_);
    if (scheme_ == ColorScheme::dark) {
        // Dark menus carry a dark outer line and a faint light inner one, as the Mac draws them.
        strokeRoundedRect(painter, bodyRect, kCornerRadius, QColor(0, 0, 0, 150), 0.5, StrokePlacement::centered);
        // The inner line's radius shrinks by the same 0.5 as its rectangle, so the two curves stay
        // parallel at the corners.
        strokeRoundedRect(painter, bodyRect.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5,
                          withOpacity(Qt::white, 0.16), 0.5);
    } else {
        strokeRoundedRect(painter, bodyRect, kCornerRadius, QColor(0, 0, 0, 40), 0.5, StrokePlacement::centered);
    }

    const QFont title = titleFont();
    const QFont description = descriptionFont();
    const QFont heading = systemFont(controlMetrics(size_).fontSize - 2, FontWeight::semibold);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF descriptionMetrics(description);
    const qreal line = controlMetrics(size_).bezelHeight;
    const QColor label = systemColor(SystemColor::label, scheme_);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme_);
    const QColor disabled = systemColor(SystemColor::tertiaryLabel, scheme_);
    for (int i = 0; i < count(); ++i) {
        const PopUpItem& item = items_[i];
        const QRectF row = rowRect(i);
        if (item.kind == PopUpItem::Kind::separator) {
            // Rounding keeps the 1-point line on a whole coordinate: a separator 11 high whose top
            // is 100 has its centre at 105.5 and is drawn at 106.
            painter.fillRect(QRectF(row.left() + 5, std::round(row.center().y()), row.width() - 10, 1),
                             systemColor(SystemColor::separator, scheme_));
            continue;
        }
        // Uses the title line's height and not the row's, so a title with a description below
        // stays in the upper part. With a top of 100, a line of 24, an ascent of 12 and a descent
        // of 4, the baseline is 100 + 12 + 4 = 116.
        const qreal baseline = row.top() + line / 2 + (titleMetrics.ascent() - titleMetrics.descent()) / 2;
        if (item.kind == PopUpItem::Kind::heading) {
            painter.setFont(heading);
            painter.setPen(secondary);
            painter.drawText(QPointF(row.left() + 7, std::round(baseline)), item.text);
            continue;
        }
        const bool highlighted = i == highlighted_;
        if (highlighted)
            painter.fillPath(continuousRoundedRect(row, 4), systemColor(SystemColor::controlAccent, scheme_));
        const QColor primary = highlighted ? QColor(Qt::white) : item.enabled ? label : disabled;
        // The check mark follows checked_, which stays fixed while the highlight moves, and takes
        // the title's colour so that it shows on the accent fill too.
        if (i == checked_)
            drawCheckMark(painter, QPointF(row.left() + kCheckColumn / 2 + 1, row.top() + line / 2),
                          titleMetrics.capHeight() * 1.15, primary);
        qreal x = titleLeft();
        if (item.swatch) {
            x = paintPopUpSwatch(painter, *item.swatch, x, row.top() + line / 2);
        } else if (!item.symbol.isEmpty()) {
            const SymbolStyle style{title.pointSizeF(), FontWeight::regular, primary};
            const QSizeF symbol = SymbolProvider::shared().naturalSize(item.symbol, style);
            SymbolProvider::shared().paint(
                painter, QRectF(QPointF(x, row.top() + (line - symbol.height()) / 2), symbol), item.symbol, style);
            x += symbol.width() + controlMetrics(size_).symbolSpacing;
        }
        painter.setFont(title);
        painter.setPen(primary);
        painter.drawText(QPointF(x, std::round(baseline)), item.text);
        if (!item.description.isEmpty()) {
            painter.setFont(description);
            painter.setPen(highlighted ? withOpacity(Qt::white, 0.85) : item.enabled ? secondary : disabled);
            // Starts at titleLeft() and not at x, so it lines up with the swatch or symbol. The 3
            // pulls it up towards the title: with a top of 100, a line of 24 and an ascent of 10
            // the baseline is 131.
            painter.drawText(QPointF(titleLeft(), std::round(row.top() + line - 3 + descriptionMetrics.ascent())),
                             item.description);
        }
    }
}

} // namespace kit
